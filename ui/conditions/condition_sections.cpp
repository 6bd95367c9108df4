/*
 * Turns key presses in the start, stop and alarm condition windows into setup changes, and the
 * setup back into text. The readers copy a setting out under gDataMutex and release it; the stores
 * take the lock again, so an edit is a locked read, a change to the copy and a locked store. Page
 * stepping, logic keys and wait steps work on what they are passed and take no lock themselves.
 * The keypad and the picker answer later: their openers leave a threshold index or a preset
 * channel in globals, which the done callback reads through EnteredThreshold or PickedChannel.
 */
#include "ui/conditions/condition_sections.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/trigger_conditions.h"
#include "core/module_record.h"
#include "core/locked_setters.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/shell/message_services.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"
#include "core/value_format.h"

uint8_t gEditStartCondition = 1;
uint8_t gLogicInputCursor = 0;
uint8_t gThresholdChannel = 0;
uint8_t gSlopeChannel = 0;
uint8_t gAlarmTableChannel = 0;
uint8_t gAlarmIndex = 0;
int32_t gStartTablePage = 0;
int32_t gStopTablePage = 0;
int32_t gAlarmTablePage = 0;

namespace {

constexpr int kAnalogPages = 20;
// With this base page 20 starts at 120 + 80 = 200, right after the last analog channel 199, and
// page 30 ends at 243.
constexpr int kFunctionPageBase = 120;  // the first function channel of page p is 120 + 4 p
constexpr int kYearFloor = 14;          // 2014
constexpr int kYearCeiling = 255;       // 2255
constexpr int kPeriodCaptionBase = 10;  // caption variant = code - 10

// One row found in either channel set is enough; page 21, for instance, tests channels 204 to 207.
bool PageUsesChannel(int page, const ConditionRecord& condition) {
    const int first = TablePageFirstChannel(page);
    for (int r = 0; r < TablePageRows(page); ++r)
        if (ChannelSetHas(condition.S1Channels, first + r) || ChannelSetHas(condition.S2Channels, first + r))
            return true;
    return false;
}

// A page outside the cycle goes to 0, so a stored page such as 7 is back in the cycle after one
// step.
int TenInputPageAfter(int page, bool functionChannels) {
    if (page == 0) return kSpecialPage;
    if (page == kSpecialPage) return functionChannels ? kSpecialPage + 1 : 0;
    return 0;
}

// Runs the cycle of TenInputPageAfter backwards, 0 to 21 to 20 to 0; the last return serves page
// 20 as well as pages outside the cycle.
int TenInputPageBefore(int page, bool functionChannels) {
    if (page == kSpecialPage + 1) return kSpecialPage;
    if (page == 0) return functionChannels ? kSpecialPage + 1 : kSpecialPage;
    return 0;
}

// The value comes as an int so that a step down from 0 arrives as -1 and is caught before it is
// narrowed to a byte.
uint8_t Wrapped(int value, int lowest, int highest) {
    if (value < lowest) return static_cast<uint8_t>(highest);
    if (value > highest) return static_cast<uint8_t>(lowest);
    return static_cast<uint8_t>(value);
}

}  // namespace

// The pointer leads into the live setup and is handed out without the lock; ReadCondition and
// StoreLogicWords lock around their own access through it.
ConditionRecord* EditedTriggerCondition() {
    return gEditStartCondition != 0 ? &gSetup.StartCondition : &gSetup.StopCondition;
}

ConditionRecord* EditedAlarmCondition() { return &gSetup.AlarmCondition[gAlarmIndex % kAlarmOutputs]; }

// A null condition gives the zeroed copy too. The lock ends with the function, so the caller can
// draw from its copy without holding up other threads.
ConditionRecord ReadCondition(const ConditionRecord* condition) {
    ConditionRecord copy{};
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (hold.held() && condition) copy = *condition;
    return copy;
}

uint8_t ReadSetupByte(const uint8_t* field) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    return hold.held() && field ? *field : 0;
}

float ReadThreshold(int channel, int index) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    return hold.held() ? SetupThreshold(gSetup, BoundedChannel(channel), index & 1) : 0.0f;
}

int32_t ReadSlopePeriod() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    // Without the lock the answer is 22 and not 0, because callers expect a code of the slope
    // range 22 to 39.
    return hold.held() ? static_cast<int32_t>(gSetup.SlopePeriodIndex) : kFirstSlopePeriod;
}

void StoreThreshold(int channel, int index, double value) {
    const int c = BoundedChannel(channel);
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    // A busy lock drops the whole entry, so the setup value and the raw code derived from it stay
    // in step.
    if (!hold.held()) return;
    SetSetupThreshold(gSetup, c, index & 1, static_cast<float>(value));
    SetChannelThreshold(static_cast<uint8_t>(c), static_cast<uint8_t>(index & 1), static_cast<float>(value));
}

void StoreLogicWords(ConditionRecord* condition, uint32_t levels, uint32_t ignore) {
    // The two words lie side by side: one copy, one hold of the lock.
    static_assert(offsetof(ConditionRecord, LogicIgnoreMask) == offsetof(ConditionRecord, LogicLevels) + 4);
    // The array order must follow the record, levels first and the ignore mask four bytes later,
    // since the copy runs from one field into the next.
    const uint32_t words[2] = {levels, ignore};
    CopyLocked(&condition->LogicLevels, words, sizeof words);
}

// An index outside the table becomes 0, not the nearest end: 250 gives channel 0, not 243.
int BoundedChannel(int channel) { return channel >= 0 && channel < kChannelSlots ? channel : 0; }

int TablePageFirstChannel(int page) {
    const int p = BoundedTablePage(page);
    // Page 3 starts at channel 30 and page 22 at 120 + 88 = 208.
    return p < kAnalogPages ? 10 * p : kFunctionPageBase + 4 * p;
}

int TablePageRows(int page) { return BoundedTablePage(page) < kAnalogPages ? kTableRows : 4; }

std::string TablePageLabel(int page) {
    const int first = TablePageFirstChannel(page);
    return ChannelLabelText(first) + "-" + ChannelLabelText(first + TablePageRows(page) - 1);
}

// A module brings two analog pages and one function page: with 3 modules pages 0 to 5 and 21 to 23
// exist, besides page 20, which needs no module.
bool TablePageInstalled(int page, int moduleCount) {
    if (page < kAnalogPages) return page >= 0 && page <= 2 * moduleCount - 1;
    if (page == kSpecialPage) return true;
    return page <= kSpecialPage + moduleCount;
}

int BoundedTablePage(int32_t page) { return page >= 0 && page <= kLastTablePage ? page : 0; }

int PreviousTablePage(int page, const ConditionRecord& condition, int moduleCount, bool tenInputs,
                      bool functionChannels) {
    int p = BoundedTablePage(page);
    if (tenInputs) return TenInputPageBefore(p, functionChannels);
    p = p == 0 ? kLastTablePage : p - 1;
    if (TablePageInstalled(p, moduleCount)) return p;
    // The bound is the last installed page of the same group, where the walk down ends at the
    // latest. With 2 modules a step back from page 20 tries 19 and goes down to the first page in
    // use, or to 3.
    const int bound = p < kAnalogPages ? 2 * moduleCount - 1 : kSpecialPage + moduleCount;
    while (!PageUsesChannel(p, condition) && p > bound) --p;
    return p;
}

int NextTablePage(int page, const ConditionRecord& condition, int moduleCount, bool tenInputs,
                  bool functionChannels) {
    int p = BoundedTablePage(page);
    if (tenInputs) return TenInputPageAfter(p, functionChannels);
    p = p == kLastTablePage ? 0 : p + 1;
    if (TablePageInstalled(p, moduleCount)) return p;
    // The walk up ends at page 20 at the latest, which is shown even when unused. With 2 modules,
    // a step on from page 3 with no higher analog channel in use gives 20.
    if (p < kAnalogPages) {
        while (!PageUsesChannel(p, condition) && p < kAnalogPages) ++p;
        return p;
    }
    // Page 30 is examined like the others: reached from page 29 it is not
    // shown when it is neither installed nor used.
    while (!PageUsesChannel(p, condition) && p < kLastTablePage) ++p;
    // The loop also ends on page 30 when nothing was found, so the page is tested once more and an
    // unused one wraps to 0.
    return PageUsesChannel(p, condition) ? p : 0;
}

const char* FormatLogicState(const ConditionRecord& condition, int input) {
    // Shifting a 32-bit word by 32 or more is undefined, so the range is checked before the bit is
    // formed.
    if (input < 0 || input >= 32) return "0";
    const uint32_t bit = 1u << input;
    // The ignore bit is tested first because the X key leaves the level bit as it was, and that
    // old level must not show.
    if ((condition.LogicIgnoreMask & bit) != 0) return "X";
    return (condition.LogicLevels & bit) != 0 ? "1" : "0";
}

void ApplyLogicKey(char key, int input, uint32_t* levels, uint32_t* ignore) {
    if (input < 0 || input >= 32) return;
    const uint32_t bit = 1u << input;
    // The keys 0 and 1 also clear the ignore bit, or the input would go on reading X. On input 2
    // the bit is 4: key 1 turns levels 0 and ignore 4 into levels 4 and ignore 0.
    switch (key) {
    case '0': *levels &= ~bit; *ignore &= ~bit; break;
    case '1': *levels |= bit; *ignore &= ~bit; break;
    case 'X': *ignore |= bit; break;
    default: break;
    }
}

// Each field wraps without a carry: minute 59 stepped up becomes 0 and the hour stays.
void StepWaitTime(uint8_t* dateTime, int which, bool up) {
    const int index = which == 0 ? kDateTimeHour : which == 1 ? kDateTimeMinute : kDateTimeSecond;
    const int highest = which == 0 ? 23 : 59;
    dateTime[index] = Wrapped(dateTime[index] + (up ? 1 : -1), 0, highest);
}

void StepWaitDate(uint8_t* dateTime, int which, bool up) {
    switch (which) {
    case 0: {
        // The day wraps at the end of its own month: a day past it would
        // start the run on a later month's first day.
        const int days = DaysInMonth(dateTime[kDateTimeMonth] % 12, dateTime[kDateTimeYear] + 2000);
        // The stored day is first brought into the month, then stepped: a 31 held for April counts
        // as 30, and a step up gives 1.
        dateTime[kDateTimeDay] = Wrapped(DayWithinMonth(dateTime) + (up ? 1 : -1), 1, days);
        break;
    }
    case 1: dateTime[kDateTimeMonth] = Wrapped(dateTime[kDateTimeMonth] + (up ? 1 : -1), 0, 11); break;
    default:
        // The year stops at its ends instead of wrapping; one more step on a byte holding 255
        // would fall to 0, the year 2000.
        if (up && dateTime[kDateTimeYear] < kYearCeiling) ++dateTime[kDateTimeYear];
        if (!up && dateTime[kDateTimeYear] > kYearFloor) --dateTime[kDateTimeYear];
        break;
    }
    // A month or year step can leave the day past the new month's end: 31 January stepped up
    // becomes 28 or 29 February. Stepping back does not bring the 31 back.
    dateTime[kDateTimeDay] = DayWithinMonth(dateTime);
}

uint8_t DayWithinMonth(const uint8_t* dateTime) {
    ClockTime t{};
    t.day = dateTime[kDateTimeDay];
    t.month = dateTime[kDateTimeMonth] % 12;
    // The stored year counts from 2000, hence the 100: 24 becomes 124.
    t.years = dateTime[kDateTimeYear] + 100;  // since 1900
    ClampDayOfMonth(&t);
    return static_cast<uint8_t>(t.day);
}

bool IsWaitDatePast(const uint8_t* dateTime, const ClockTime& now) {
    // Both arrays run from year to second, so the first field that differs decides. A stored
    // 10:59:59 against 11:00:00 on the same day is past, since 10 < 11 settles it before the
    // minutes are compared.
    const int stored[] = {dateTime[kDateTimeYear] + 2000, dateTime[kDateTimeMonth], dateTime[kDateTimeDay],
                          dateTime[kDateTimeHour], dateTime[kDateTimeMinute], dateTime[kDateTimeSecond]};
    const int current[] = {now.years + 1900, now.month, now.day, now.hours, now.minutes, now.seconds};
    for (int i = 0; i < 6; ++i)
        if (stored[i] != current[i]) return stored[i] < current[i];
    return false;
}

const char* PeriodCaption(int code) {
    // Codes from 10 up are accepted, below the slope range too; anything else shows the caption of
    // code 22, which is variant 12.
    const int c = code >= kPeriodCaptionBase && code <= kLastSlopePeriod ? code : kFirstSlopePeriod;
    return TrVariant(kTxtCdPeriods, c - kPeriodCaptionBase);
}

// A flag other than 1 removes the underline, which is how ShowLogicStates clears the input the
// cursor has left. A missing child or one that is no text block gives E_FAIL.
HRESULT SetChildUnderline(const XRPtr<IXRGrid>& grid, int index, int flag) {
    if (!grid) return E_FAIL;
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRUIElement> child;
    if (FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return E_FAIL;
    auto* block = dynamic_cast<IXRTextBlock*>(child.Get());
    if (!block) return E_FAIL;
    return block->SetTextDecorations(flag == 1 ? XRTextDecorations_Underline : XRTextDecorations_None);
}

HRESULT ShowChildElement(const XRPtr<IXRRadioButton>& radio, int flag) {
    if (!radio) return E_FAIL;
    return radio->SetVisibility(flag == 1 ? XRVisibility_Visible : XRVisibility_Collapsed);
}

HRESULT SetGridRow(IXRUIElement* element, int row) {
    auto* framework = dynamic_cast<IXRFrameworkElement*>(element);
    if (!framework) return E_FAIL;
    return framework->SetAttachedProperty("Grid.Row", row);
}

std::u16string ButtonCaption(IXRDependencyObject* sender) {
    auto* button = dynamic_cast<IXRContentControl*>(sender);
    XRValue content;
    if (!button || FAILED(button->GetContent(&content))) return u"";
    // The text is copied before FreeXRValue releases the content. Content that is no string gives
    // an empty caption, which PressLogicKey treats as a key without effect on the input.
    std::u16string text = content.type == XRValueType_String ? content.string : u"";
    FreeXRValue(&content);
    return text;
}

bool SenderChecked(IXRDependencyObject* sender) {
    auto* toggle = dynamic_cast<IXRToggleButton*>(sender);
    bool checked = false;
    return toggle && SUCCEEDED(toggle->GetIsChecked(&checked)) && checked;
}

namespace {
// Kept here because the done callback takes no argument that could tell it which threshold was
// entered.
int gEnteredThreshold = 0;
}  // namespace

void OpenThresholdKeypad(int channel, int s, void (*done)()) {
    // The buffer has the size of the keypad's own title field, and snprintf cuts a longer caption
    // to fit.
    char title[sizeof gNumericEntry.title];
    std::snprintf(title, sizeof title, "%s%d %s %s", Tr(kTxtCdSeuilS), (s & 1) + 1, Tr(kTxtVoie),
                  ChannelLabelText(BoundedChannel(channel)).c_str());
    // Threshold and channel are set before the keypad opens, so that both are in place whenever
    // done runs.
    gEnteredThreshold = s & 1;
    gActiveChannel = static_cast<uint8_t>(BoundedChannel(channel));
    OpenChannelValueKeypad(title, ReadThreshold(channel, s), false, done);
}

int EnteredThreshold() { return gEnteredThreshold; }

void OpenChannelPicker(int channel, void (*done)()) {
    // The two pickers have separate words for preset and result; PickedChannel repeats this test
    // to read from the pair written here.
    const bool ten = gTenChannelVariant.load() != 0;
    int16_t& current = ten ? gChannelChoiceCurrent10 : gChannelChoiceCurrent;
    int16_t& result = ten ? gChannelChoiceResult10 : gChannelChoiceResult;
    current = static_cast<int16_t>(channel);
    result = static_cast<int16_t>(channel);
    OpenDialogForAnswer(ten ? kChannelPickerWindowTenInputs : kChannelPickerWindow, done);
}

uint8_t PickedChannel() {
    const int16_t result = gTenChannelVariant.load() != 0 ? gChannelChoiceResult10 : gChannelChoiceResult;
    return static_cast<uint8_t>(result & 0xFF);
}

void ShowTablePageLabel(const XRPtr<IXRGrid>& tab, int page) {
    SetChildText(tab, 1, TablePageLabel(page).c_str(), nullptr);
}

void StepTablePage(int32_t* page, bool next, const ConditionRecord& condition) {
    const bool ten = gTenChannelVariant.load() != 0;
    // A busy lock reads as 0, so the ten-input cycle then passes over the function page for this
    // step.
    const bool functions = ReadSetupByte(&gSetup.RecordedChannels.FunctionFlag) == 1;
    *page = next ? NextTablePage(*page, condition, gModuleCount, ten, functions)
                 : PreviousTablePage(*page, condition, gModuleCount, ten, functions);
}

void ShowLogicInputName(const XRPtr<IXRGrid>& logic) {
    // Only the local copy is bounded, to keep the brush index inside the twelve inputs; the global
    // cursor is left alone.
    const int cursor = gLogicInputCursor < kLogicInputsShown ? gLogicInputCursor : kLogicInputsShown - 1;
    char name[kLogicNameLength + 1] = "";
    CopyLogicChannelName(cursor, name);
    SetChildText(logic, 0, name, nullptr);
    SetChildTextColour(logic, 0, gLogicBrushes[cursor].Get(), 0);
}

void ShowLogicStates(const XRPtr<IXRGrid>& states, const ConditionRecord& condition) {
    // All twelve inputs are rewritten each time, so the former cursor position need not be
    // remembered.
    for (int i = 0; i < kLogicInputsShown; ++i) {
        SetChildText(states, i, FormatLogicState(condition, i), nullptr);
        SetChildTextColour(states, i, gLogicBrushes[i].Get(), 0);
        SetChildUnderline(states, i, i == gLogicInputCursor ? 1 : 0);
    }
}

void PressLogicKey(ConditionRecord* condition, int index, const std::u16string& caption, const XRPtr<IXRGrid>& logic,
                   const XRPtr<IXRGrid>& states) {
    // The cursor serves below as a bit number and picks the input shown, so it is brought into
    // range before either use.
    if (gLogicInputCursor >= kLogicInputsShown) gLogicInputCursor = kLogicInputsShown - 1;
    ConditionRecord rec = ReadCondition(condition);
    switch (index) {
    case 2:
    case 3:
        // The cursor stops at both ends, 0 and 11, and does not wrap.
        if (index == 2 && gLogicInputCursor > 0) --gLogicInputCursor;
        if (index == 3 && gLogicInputCursor < kLogicInputsShown - 1) ++gLogicInputCursor;
        ShowLogicInputName(logic);
        ShowLogicStates(states, rec);
        break;
    case 4:
    case 5:
    case 6: {
        uint32_t levels = rec.LogicLevels, ignore = rec.LogicIgnoreMask;
        // An empty caption is passed as character 0, which ApplyLogicKey ignores; the cursor still
        // moves on.
        ApplyLogicKey(caption.empty() ? 0 : static_cast<char>(caption[0]), gLogicInputCursor, &levels, &ignore);
        StoreLogicWords(condition, levels, ignore);
        // The local copy takes the new words as well, so the redraw shows the key's effect without
        // a second locked read.
        rec.LogicLevels = levels;
        rec.LogicIgnoreMask = ignore;
        // Moving on after each key lets a pattern be typed in a row; on the last input the cursor
        // stays, and only the states need redrawing.
        if (gLogicInputCursor < kLogicInputsShown - 1) {
            ++gLogicInputCursor;
            ShowLogicInputName(logic);
        }
        ShowLogicStates(states, rec);
        break;
    }
    default: break;
    }
    // Every key index gets here, cursor moves included, and after a state key the new words have
    // already gone to the store.
    QueueSetupCommitOnce();
}

std::string ReadingWithUnit(int channel, float value, size_t limit) {
    const int c = BoundedChannel(channel);
    char unit[100];
    FormatChannelUnit(c, unit, sizeof unit);
    // Cuts the unit to the length a reading has room for, whatever the formatter wrote into the
    // larger buffer.
    unit[kUnitTextLength] = 0;
    char text[kAccessorTextLength];
    // A limit above the buffer's size is replaced by that size, so a caller cannot ask for more
    // than text holds.
    FormatReadingText(c, value, unit, text, limit < sizeof text ? limit : sizeof text);
    return text;
}

std::string EngineeringText(int channel, float value) {
    char text[kAccessorTextLength];
    // A channel outside the table is formatted as channel 0.
    FormatValueForChannel(text, value, BoundedChannel(channel), kValueStyleTrimmed);
    return TrimBlanks(text);
}
