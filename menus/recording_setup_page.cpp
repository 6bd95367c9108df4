/*
 * Builds the recording setup page and formats the text lines drawn on it. ShowRecordingSetupMenu
 * prepares the screen and cursor, then BuildDirectRecordingPage appends its columns to those of
 * the paper page, leaving out the ones that the current save settings make pointless. Many items
 * point straight into gSetup, while the sampling period, start choice and sample limit go through
 * working values kept here. Handlers whose change alters which columns appear call
 * ShowTriggerMenu, and line items draw through the formatters. Setup writes made by the handlers
 * here take gDataMutex.
 */
#include "menus/recording_setup_page.h"

#include <cstdio>
#include <cstring>

#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "menus/memory_blocks.h"
#include "menus/menu_layout.h"
#include "menus/menu_model.h"
#include "menus/mode_paper_pages.h"
#include "core/setting_actions.h"
#include "menus/trigger_channel_items.h"
#include "platform/os/os_sync.h"
#include "core/clock_texts.h"
#include "storage/recorder.h"
#include "core/storage_media.h"
#include "texts/text_tables.h"

uint8_t gRecordingStartChoice = 0;
uint8_t gSamplingValueChoice = 0;
uint8_t gSamplingUnitChoice = 0;
uint16_t gSampleLimitEdit = 0;
uint8_t gSecondaryChannelsChoice = 0;

namespace {

constexpr uint8_t kTriggerScreen = 8;
// From this chart speed index up, a direct recording can't also be saved in memory unless
// NumericMode is set.
constexpr uint32_t kFastestMemorySpeed = 16;
constexpr uint16_t kLimitCeiling = 1000;
// The edited limit is unsigned, so stepping below 0 wraps to a value near 65535; anything above
// this mark is taken for such a wrap.
constexpr uint16_t kLimitWrapped = 10000;
constexpr uint8_t kSecondaryChoices = 3;
constexpr uint8_t kEndLoadsSetup = 2;
// Indexed by the setup's MemoryBlocks, which holds the power of two and not the count: 5 stands
// for 32 blocks.
constexpr uint8_t kBlockCounts[] = {1, 2, 4, 8, 16, 32, 64, 128};
constexpr const char* kPeriodValues[] = {"1", "2", "5", "10", "20", "50", "100", "200", "500",
                                         "1000", "2000", "5000", "10000"};
// The micro sign is the single Latin-1 byte B5, not its two-byte UTF-8 form.
constexpr const char* kPeriodUnits[] = {"\xB5s", "ms", " s", " min"};

MenuCursor gRecordingCursor = {};

void NoAction() {}
void SaveNone() {}
void SaveMemory() {}
// The argument is the stored start code, not the menu row: the page lists direct, manual, trigger
// in rows 0 to 2, but manual is code 2 and trigger code 1.
void StartDirect() { SetStartKind(0); }
void StartTrigger() { SetStartKind(1); }
void StartManual() { SetStartKind(2); }
void ClearBlocks() { ResetMemoryBlocksIfIdle(); }
// Goes through ShowTriggerMenu because the period rows are placed only while ExternalClock is 0,
// so a new clock source changes the layout.
void MarkAndCallHook() { ShowTriggerMenu(); }
// The formatters take the buffer size and cut what doesn't fit, which keeps a long translation
// within the 160 bytes.
void DrawLine(void (*format)(char*, size_t)) {
    char text[160];
    format(text, sizeof text);
    DrawTextAtCursor(text);
}
void DrawStartLine() { DrawLine(FormatStartLine); }
void DrawStopLine() { DrawTranslatedText(kTxtPgArret); }
void DrawStartKindLine() { DrawLine(FormatStartKindLine); }
void DrawSaveSummary() { DrawLine(FormatSaveSummary); }
void DrawRealTimeSave() { DrawLine(FormatRealTimeSaveLine); }
void DrawFileName() { DrawLine(FormatFileNameLine); }

MenuItem Choice(MenuHandler handler, void* value, uint8_t count, TextEntry label, TextEntry choices) {
    return {handler, value, kItemChoice, count, label, choices, nullptr, nullptr};
}
// Has no value to edit; the handler slot carries the routine that draws the line.
MenuItem Drawer(MenuHandler draw) { return {draw, nullptr, kItemCustom, 1, nullptr, nullptr, nullptr, nullptr}; }

const MenuItem kStartChoiceItem = Choice(NoAction, &gRecordingStartChoice, 3, kTxtPgDepart, kTxtPgDepartChoix);
const MenuItem kStartLineItem = Drawer(DrawStartLine);
const MenuItem kStopLineItem = Drawer(DrawStopLine);
// The item holds the address of the setup field itself, so an edit lands in gSetup without a
// handler having to copy it.
const MenuItem kConfigAfterItem = {NoAction, &gSetup.SetupSlot, kItemByte, 0, kTxtPgConfigurationItem, nullptr, nullptr,
                                   nullptr};
const MenuItem kSaveNoneItem = MakeActionItem(SaveNone, kTxtPgSansSauvegarde);
const MenuItem kSaveMemoryItem = MakeActionItem(SaveMemory, kTxtPgMemoireSave);
const MenuItem kSaveFileItem = MakeActionItem(OnFileSaveChosen, kTxtPgFichierSave);
const MenuItem kSaveSummaryItem = Drawer(DrawSaveSummary);
const MenuItem kClockSourceItem = Choice(MarkAndCallHook, &gSetup.ExternalClock, 2, kTxtPgPeriodeAcquisition,
                                         kTxtInterneExterne);
const MenuItem kPeriodValueItem = {NoAction, &gSamplingValueChoice, kItemByte, 0, kTxtPgPeriodeAcquisition, nullptr,
                                   nullptr, nullptr};
const MenuItem kPeriodUnitItem = {NoAction, &gSamplingUnitChoice, kItemByte, 0, kTxtPgPeriodeAcquisition, nullptr,
                                  nullptr, nullptr};
const MenuItem kFolderItem = MakeActionItem(NoAction, kTxtPgRepertoire);
// The 12 matches the number of prefix characters FormatFileNameLine copies.
const MenuItem kBaseNameItem = {NoAction, gSetup.RecordFilePrefix, kItemText, 12, kTxtPgFichierSave, nullptr, nullptr,
                                nullptr};
const MenuItem kBlocksItem = {NoAction, &gSetup.MemoryBlocks, kItemByte, 0, kTxtPgBlocs, nullptr, nullptr, nullptr};
const MenuItem kClearBlocksItem = MakeActionItem(ClearBlocks, kTxtPgRaz, kTxtPgBlocsLower);
const MenuItem kStartDirectItem = MakeActionItem(StartDirect, kTxtPgStartKind);
const MenuItem kStartManualItem = MakeActionItem(StartManual, kTxtPgStartKind);
const MenuItem kStartTriggerItem = MakeActionItem(StartTrigger, kTxtPgStartKind);
const MenuItem kPreTriggerItem = {NoAction, &gSetup.PreTriggerPercent, kItemSignedByte, 0, kTxtPgPreDecl, nullptr,
                                  nullptr, nullptr};
const MenuItem kStartKindLineItem = Drawer(DrawStartKindLine);
const MenuItem kSaveBlocksItem = Choice(NoAction, &gSetup.SaveFile, 2, kTxtPgSauverFichier, kTxtPgNonOui);
const MenuItem kFileNameItem = Drawer(DrawFileName);
const MenuItem kPlotItem = Choice(NoAction, &gSetup.PlotRun, 2, kTxtPgTracer, kTxtPgNonOui);
const MenuItem kRealTimeItem = Drawer(DrawRealTimeSave);
const MenuItem kRearmItem = Choice(NoAction, &gSetup.Rearm, 2, kTxtPgRelancer, kTxtPgNonOui);

// Positions past the grid are dropped, so the page builder can go on counting columns upwards
// without writing beyond the menu tables. Negative positions aren't checked and must not be
// passed.
void Place(int column, int row, const MenuItem* item) {
    if (column < kMenuColumns && row < kMenuRows) gMenuItems[column * kMenuRows + row] = item;
}

void Title(int column, TextEntry title) {
    if (column < kMenuColumns) gMenuColumnTitles[column] = title;
}

bool MediumAvailable() { return gMediaPresentCount != 0; }

// Adds to the text already there and cuts at the buffer's end, so buffer must hold a terminated
// string beforehand.
void Append(char* buffer, size_t size, const char* text) {
    const size_t used = std::strlen(buffer);
    if (used + 1 < size) std::snprintf(buffer + used, size - used, "%s", text);
}

}  // namespace

void FormatSamplingPeriodChoice(char* buffer, size_t size) {
    if (size == 0) return;
    // With the external clock the period choices mean nothing, so the text names the clock input.
    if (gSetup.ExternalClock != 0) {
        std::snprintf(buffer, size, "%s", Tr(kTxtPgExterneVl16));
        return;
    }
    // The bounds are the sizes of the two tables; an index outside them falls back to the first
    // entry. Value 3 with unit 1 gives "10ms".
    const uint8_t value = gSamplingValueChoice < 13 ? gSamplingValueChoice : 0;
    const uint8_t unit = gSamplingUnitChoice < 4 ? gSamplingUnitChoice : 0;
    std::snprintf(buffer, size, "%s%s", kPeriodValues[value], kPeriodUnits[unit]);
}

// Reads hours, minutes and seconds from bytes 0 to 2 and month, day and year from bytes 4 to 6;
// byte 3 is not used, and time must hold at least seven bytes. The long form gives time and date,
// the short one the time alone with its first two colons replaced, as in 12h34m56.
void FormatConditionTime(char* buffer, size_t size, const uint8_t* time, int longForm) {
    if (size == 0) return;
    ClockTime clock{};
    clock.hours = time[0];
    clock.minutes = time[1];
    clock.seconds = time[2];
    // ClockTime counts months from 0: a stored 12 becomes 11, and a value outside 1 to 12 is shown
    // as the first month.
    clock.month = time[4] >= 1 && time[4] <= 12 ? time[4] - 1 : 0;
    clock.day = time[5];
    clock.years = time[6];
    clock.milliseconds = -1;
    char timeText[kClockTimeTextSize] = "";
    char dateText[kClockDateTextSize] = "";
    FormatTimeAndDate(clock, timeText, dateText, kDateStyleMonthDigits);
    if (longForm != 0) {
        std::snprintf(buffer, size, "%s %s", timeText, dateText);
        return;
    }
    std::snprintf(buffer, size, "%s", timeText);
    char* first = std::strchr(buffer, ':');
    if (first != nullptr) {
        *first = 'h';
        // The first colon has already been overwritten, so searching from the same place finds the
        // second.
        char* second = std::strchr(first, ':');
        if (second != nullptr) *second = 'm';
    }
}

// More than a query: when the save is impossible it also clears gMenuPageCallback. Call it only
// where losing the callback is intended, as BuildDirectRecordingPage does after setting it.
int IsDirectMemorySaveImpossible() {
    if (gSetup.NumericMode != 0 || gSetup.ChartSpeedIndex < kFastestMemorySpeed) return 0;
    gMenuPageCallback = nullptr;
    return 1;
}

void OnSampleLimitEdited() {
    const uint16_t minimum = GetMinRecordingFileSize();
    uint16_t value = gSampleLimitEdit;
    // The order matters: a wrapped 65535 has to go to the minimum before the ceiling is applied,
    // or it would end at 1000. An edited 1200 isn't taken for a wrap and becomes 1000.
    if (value < minimum) value = minimum;
    if (value > kLimitWrapped) value = minimum;
    if (value > kLimitCeiling) value = kLimitCeiling;
    gSampleLimitEdit = value;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.FileSizeLimit = value;
    }
    gTouchDragState = 1;
}

void OnFileSaveChosen() {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // The item toggles, and SaveOption follows: the first press turns saving on with a file as
        // its target, the next turns saving off altogether instead of going back to memory.
        gSetup.SaveInDirectMode = gSetup.SaveInDirectMode == 0 ? 1 : 0;
        gSetup.SaveOption = gSetup.SaveInDirectMode;
    }
    // Called after the mutex is released, as the whole page is laid out again for the new save
    // choice.
    ShowTriggerMenu();
}

// The code is stored as given; FormatStartKindLine shows a code above 2 as kind 0.
void SetStartKind(uint8_t kind) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gSetup.ChartStartMode = kind;
}

void OnRecordToMaximum() {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.FileSizeMode = gSetup.FileSizeMode == 0 ? 1 : 0;
    }
    // The working value is loaded again from the setup, dropping a fraction, and passed through
    // the usual limits, so the edit field and the stored limit agree after the mode changes.
    gSampleLimitEdit = static_cast<uint16_t>(gSetup.FileSizeLimit);
    OnSampleLimitEdited();
}

void StepSecondaryChannelsChoice() {
    uint8_t next = gSecondaryChannelsChoice + 1 >= kSecondaryChoices ? 0 : gSecondaryChannelsChoice + 1;
    // Choice 1 is left out while AnalysisMode is 1: the steps then run 0, 2, 0 instead of 0, 1, 2,
    // 0.
    if (next == 1 && gSetup.AnalysisMode == 1) next = 2;
    gSecondaryChannelsChoice = next;
}

namespace {

// Row r of the first column keys channel r - 1 (the choice stands in row
// 0), row r of the second channel r + 10: twenty channels in all.
constexpr int kSecondaryRows = 20;
// Row 0 holds the choice item, which leaves one channel fewer than there are rows.
constexpr int kFirstColumnChannels = kMenuRows - 1;
void NoSecondaryChannelAction() {}
// Each press steps the choice.
const MenuItem kSecondaryChoiceItem = MakeActionItem(StepSecondaryChannelsChoice, kTxtPgVoiesChoix);
// One item serves a whole column, since the row on which it stands selects the channel. The fourth
// field shifts that selection so that the second column carries on where the first stops.
const MenuItem kSecondaryRowItems[2] = {
    {NoSecondaryChannelAction, &gSetup.ChartChannels, kItemChannelMember, 1, nullptr, kTxtPgVoieOff, nullptr, nullptr},
    {NoSecondaryChannelAction, &gSetup.ChartChannels, kItemChannelMember, kFirstColumnChannels + 2, nullptr,
     kTxtPgVoieOff, nullptr, nullptr},
};

}  // namespace

void BuildSecondaryChannelsColumn(int column) {
    // Two neighbouring columns are filled, so the one after column has to exist as well.
    if (column < 0 || column + 1 >= kMenuColumns) return;
    MenuLock lock;
    ClearMenuColumn(column);
    ClearMenuColumn(column + 1);
    Title(column, kTxtPgVoiesSupplementaire);
    Title(column + 1, kMenuPlaceholderTitle);
    Place(column, 0, &kSecondaryChoiceItem);
    for (int row = 1; row < kMenuRows; ++row) Place(column, row, &kSecondaryRowItems[0]);
    for (int row = 0; row < kSecondaryRows - kFirstColumnChannels; ++row) Place(column + 1, row, &kSecondaryRowItems[1]);
    // The count is only raised; columns further right stay visible when the pair is rebuilt in the
    // middle.
    if (gMenuColumnCount < column + 2) gMenuColumnCount = static_cast<uint8_t>(column + 2);
}

void OnSecondaryChannelsItem() {
    if (gMenuCursor == nullptr) return;
    // The pair goes after the last column in use; when fewer than two are left, it takes over the
    // last two of the grid.
    const int column = gMenuColumnCount < kMenuColumns - 1 ? gMenuColumnCount : kMenuColumns - 2;
    BuildSecondaryChannelsColumn(column);
    RefreshMenuScreen();
}

const MenuItem kSecondaryChannelsItem = MakeActionItem(OnSecondaryChannelsItem, kTxtPgVoiesSupplementaire);

void FormatStartLine(char* buffer, size_t size) {
    if (size == 0) return;
    // The percentage is padded on its right to two characters: 50 gives "50%" and 5 gives "5 %".
    std::snprintf(buffer, size, "%s%s  %s%-2d%%", Tr(kTxtPgDepart), TrVariant(kTxtPgDepartChoix, gRecordingStartChoice),
                  Tr(kTxtPgPreDeclenchement), gSetup.PreTriggerPercent);
}

void FormatStartKindLine(char* buffer, size_t size) {
    if (size == 0) return;
    // Keeps the variant within the three start kinds if the setup holds another value.
    const int kind = gSetup.ChartStartMode <= 2 ? gSetup.ChartStartMode : 0;
    std::snprintf(buffer, size, "%s %s %s%-2d%%", Tr(kTxtDeclencheur), TrVariant(kTxtPgStartKind, kind),
                  Tr(kTxtPgPreDeclenchement), gSetup.PreTriggerPercent);
}

void FormatSaveSummary(char* buffer, size_t size) {
    if (size == 0) return;
    std::snprintf(buffer, size, "%s ", Tr(kTxtPgSauvegarde));
    // With saving off the line ends here; period and blocks would describe a recording that isn't
    // kept.
    if (gSetup.SaveOption == 0) {
        Append(buffer, size, TrVariant(kTxtPgSaveKind, 0));
        return;
    }
    const bool toFile = gSetup.SaveInDirectMode != 0;
    Append(buffer, size, TrVariant(kTxtPgSaveKind, toFile ? 2 : 1));
    // A file needs a medium, memory a slow enough chart. The fields are tested directly because
    // IsDirectMemorySaveImpossible would clear the page callback, which drawing a line must not
    // do.
    const bool impossible = toFile ? !MediumAvailable() : gSetup.NumericMode == 0 && gSetup.ChartSpeedIndex >= kFastestMemorySpeed;
    if (impossible) Append(buffer, size, Tr(kTxtPgImpossibleSave));
    Append(buffer, size, Tr(kTxtPgPeriodeAcquisition));
    Append(buffer, size, " ");
    char period[32];
    FormatSamplingPeriodChoice(period, sizeof period);
    Append(buffer, size, period);
    // Blocks divide the memory, so a recording to a file ends without them.
    if (toFile) return;
    char blocks[32];
    // The mask keeps the index within the eight counts: 9 is read as 1 and gives 2 blocks.
    std::snprintf(blocks, sizeof blocks, " %s %d", Tr(kTxtPgBlocs), kBlockCounts[gSetup.MemoryBlocks & 7]);
    Append(buffer, size, blocks);
}

void FormatRealTimeSaveLine(char* buffer, size_t size) {
    if (size == 0) return;
    std::snprintf(buffer, size, "%s:", Tr(kTxtPgSauvegardeTempsReel));
    // Only a file save depends on the medium; without one the refusal takes the place of yes or
    // no.
    if (gSetup.SaveInDirectMode != 0 && gSetup.SaveOption != 0 && !MediumAvailable()) {
        Append(buffer, size, Tr(kTxtPgImpossibleSave));
        return;
    }
    Append(buffer, size, TrVariant(kTxtPgNonOui, gSetup.SaveOption != 0 ? 1 : 0));
}

void FormatFileNameLine(char* buffer, size_t size) {
    if (size == 0) return;
    // The prefix may fill all 12 characters without a terminator, so it is copied and terminated
    // here before printing. A prefix TEST on the card gives "SD card\TEST000x".
    char base[13];
    std::memcpy(base, gSetup.RecordFilePrefix, 12);
    base[12] = '\0';
    std::snprintf(buffer, size, "%s\\%s000x", gUsbKeyPresent != 0 ? "USB HD" : "SD card", base);
}

// Takes two rows, row and the one after it.
void PlaceFileNameItems(int column, int row) {
    Place(column, row, &kFolderItem);
    Place(column, row + 1, &kBaseNameItem);
}

// Returns the number of columns laid out. The paper page's columns come first and the rest follow
// from the count it leaves. The build ends early when nothing is saved, after the folder column
// for a file, or when memory can't take the recording; only a possible memory save gets blocks,
// trigger and block-saving columns.
int BuildDirectRecordingPage() {
    MenuLock lock;
    ClearAllMenuColumns();
    gMenuColumnCount = 0;
    BuildPaperPage();
    // Set before the memory check further down, which clears it again when the save is impossible.
    gMenuPageCallback = ShowTriggerMenu;
    int column = gMenuColumnCount;
    Title(column, kTxtPgDepart);
    Place(column, 0, &kStartChoiceItem);
    Place(column, 1, &kStartLineItem);
    Title(++column, kTxtPgArret);
    Place(column, 0, &kStopLineItem);
    Title(++column, kTxtPgApresFinTrace);
    if (gSetup.ChartStopKind == kEndLoadsSetup) Place(column, 0, &kConfigAfterItem);
    Title(++column, kTxtPgSauvegarde);
    Place(column, 0, &kSaveNoneItem);
    Place(column, 1, &kSaveMemoryItem);
    Place(column, 2, &kSaveFileItem);
    Place(column, 3, &kSaveSummaryItem);
    // Row 2 is the file item placed above, marked as selected to show the stored choice.
    if (gMenuCursor != nullptr && column < kMenuColumns && gSetup.SaveInDirectMode == 1) {
        gMenuCursor->selectedRow[column] = 2;
    }
    // Captures column by reference, so each exit reports the columns reached by then: a last index
    // of 6 gives a count of 7.
    const auto finish = [&column]() {
        gMenuColumnCount = static_cast<uint8_t>(column + 1);
        return static_cast<int>(gMenuColumnCount);
    };
    if (gSetup.SaveOption == 0) return finish();
    Title(++column, kTxtPgPeriodeAcquisition);
    Place(column, 0, &kClockSourceItem);
    if (gSetup.ExternalClock == 0) {
        Place(column, 1, &kPeriodValueItem);
        Place(column, 2, &kPeriodUnitItem);
    }
    if (gSetup.SaveInDirectMode == 1) {
        Title(++column, kTxtPgRepertoire);
        PlaceFileNameItems(column, 0);
        return finish();
    }
    if (IsDirectMemorySaveImpossible() != 0) return finish();
    Title(++column, kTxtPgBlocs);
    Place(column, 0, &kBlocksItem);
    Place(column, 1, &kClearBlocksItem);
    Title(++column, kTxtDeclencheur);
    Place(column, 0, &kStartDirectItem);
    Place(column, 1, &kStartManualItem);
    Place(column, 2, &kStartTriggerItem);
    Place(column, 3, &kPreTriggerItem);
    Place(column, 4, &kStartKindLineItem);
    Title(++column, kTxtPgSauverFichier);
    int row = 0;
    Place(column, row++, &kSaveBlocksItem);
    // The rows close up: without the file name the plot item moves from row 2 to row 1.
    if (gSetup.SaveFile != 0) Place(column, row++, &kFileNameItem);
    Place(column, row++, &kPlotItem);
    Place(column, row++, &kRealTimeItem);
    Place(column, row, &kRearmItem);
    return finish();
}

void ShowRecordingSetupMenu() {
    // BuildDirectRecordingPage takes the same lock while this one is held, so MenuLock has to
    // allow nesting.
    MenuLock lock;
    gMenuScreen = kTriggerScreen;
    gRecordingCursor = {};
    for (uint8_t& row : gRecordingCursor.selectedRow) row = kNoMenuRow;
    // The cursor is cleared and attached before the build, which marks the file row through
    // gMenuCursor; clearing it afterwards would lose that mark.
    gMenuCursor = &gRecordingCursor;
    // Power analysis and the memory modes have no page of their own here;
    // FFT analysis is never switched on.
    if (gSetup.AnalysisMode == 1 || gSetup.AcquisitionModeOn == 1 || gSetup.AcquisitionView == 1) return;
    BuildDirectRecordingPage();
}
