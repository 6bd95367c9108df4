// The start (pop-up 43) and stop (pop-up 49) condition windows: how a
// recording starts or ends, and for a condition what is watched (one
// threshold of one channel, a combination of channels in a paged table,
// the logic inputs) or, for a wait, the delay or the date. The two windows
// are one class over their names and fields: the stop window's fields lie
// 176 bytes after the start window's, and its layout has a paper-length
// section where the start window has its pre-trigger. Every choice is
// stored at once; the exit button only closes.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/channel_programming.h"
#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/conditions/condition_sections.h"
#include "ui/conditions/condition_window.h"
#include "ui/conditions/condition_windows.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"

namespace {

// Children of the one-threshold panel and its summary line.
enum SingleChild { kStatus = 0, kChannelButton = 1, kS1 = 2, kS2 = 3, kAbove = 4, kBelow = 5, kRising = 6,
                   kFalling = 7, kValueButton = 8, kWarningIcon = 9, kWarningText = 10 };
// Positions of the children inside the summary line, used by ShowSummary. The sign and the two
// images share one role: a level condition shows the sign, an edge condition shows one of the
// images.
enum StatusChild { kSummary = 0, kSign = 1, kSummaryValue = 2, kRisingImage = 3, kFallingImage = 4 };
// Children of the channel tables.
constexpr int kLabel = 5, kS1Sign = 15, kS1Rising = 25, kS1Falling = 35, kS1Value = 45, kS2Sign = 55,
              kS2Rising = 65, kS2Falling = 75, kS2Value = 85, kRowButton = 95;
// The slope table starts its label column at kLabel like the threshold table. Row r of a column is
// the column's first cell plus r, so row 3 has its value in cell 18, its period in cell 28 and its
// button in cell 38.
constexpr int kSlopeValue = 15, kSlopePeriod = 25, kSlopeRowButton = 35;
// Exclusive ends of the cell loops in OnPanelLoaded, which run from kLabel up to cell 114 and cell
// 54.
constexpr int kThresholdCells = 115, kSlopeCells = 55;

// These values are at once the byte stored in the setup and the position of the radio in the kinds
// panel, so reordering the radios would change the meaning of stored setups. The last kind has no
// fixed meaning: for the stop window it is the paper length when AcquisitionModeOn is 0 and takes
// another caption when it is 1.
constexpr uint8_t kKindManual = 0, kKindCondition = 1, kKindWait = 2, kKindLast = 3;
// Bounds the percentage on both sides, -100 to 100, and the file pre-trigger, counted in thousands
// of samples, from above.
constexpr int kPreTriggerLimit = 100;
// The paper length is stored as a count of 10 mm steps, so 50 steps make the longest length 500
// mm.
constexpr int kPaperSteps = 50;

// Element names that differ between the two layouts. Names with %d are patterns that are filled
// with a child number when the clicks are hooked. The names serve for finding elements only: the
// click handlers go by the position of the sender in its parent, which is why one set of child
// constants serves both windows.
struct WindowNames {
    const char* root;
    const char* kinds;
    const char* kindRadio;
    const char* exit;
    const char* source;
    const char* sourceRadio;
    // Number of the last source radio, not a count: 2 for the start window, 3 for the stop window,
    // which has the glitch source as well.
    int lastSource;
    const char* single;
    const char* status;
    const char* channelButton;
    const char* valueButton;
    const char* singleRadio;
    // Number in the name of the S1 radio. Six radios follow one another from here: S1, S2, above,
    // below, rising, falling.
    int firstSingleRadio;
    const char* combination;
    const char* pair;
    const char* thresholdTable;
    const char* thresholdRow;
    const char* slopeTable;
    const char* slopeRow;
    const char* logic;
    const char* logicKey;
    const char* logicOption;
    const char* parasite;
    const char* waitKind;
    const char* waitRadio;
    const char* heureDate;
    const char* heure;
    const char* heureStep;
    const char* date;
    const char* dateStep;
    const char* dateBefore;  // the start window's past-date warning only
};

// The initialisers are matched by position. Nearly all of them are plain strings, so two swapped
// entries would still compile and bind the wrong elements; keep the order of WindowNames.
const WindowNames kStartNames = {
    "grdDepart", "grdStart", "rbtgrdStart_%d", "btnStartExit", "grdStartVoie", "rbtgrdStartVoie_%d", 2,
    "grdStartUnSeuil", "grdStartStatusSeuil", "btngrdStartUnSeuil_1", "btngrdStartUnSeuil_8",
    "rbtgrdStartUnSeuil_%d", 2, "grdStartCombinaison", "grdStartSeuilPente", "grdStartTableauSeuil",
    "btngrdStartTableauSeuil_%d", "grdStartTableauPente", "btngrdStartTableauPente_%d", "grdStartLogique",
    "btngrdStartLogique_%d", "rbtgrdStartLogique_%d", "grdStartParasite", "grdStartAttente",
    "rbtgrdStartAttente_%d", "grdStartHeureDate", "grdStartHeure", "rbtngrdStartHeure_%d", "grdStartDate",
    "rbtngrdStartDate_%d", "grdStartDatebefore"};

// The stop layout shifts the one-threshold names by one, spells its logic
// keys "Stopt" and keeps the start window's names for its two combination
// radios.
const WindowNames kStopNames = {
    "grdArret", "grdStop", "rbtgrdStop_%d", "btnStopExit", "grdStopVoie", "rbtgrdStopVoie_%d", 3,
    "grdStopUnSeuil", "grdStopStatusSeuil", "btngrdStopUnSeuil_0", "btngrdStopUnSeuil_7",
    "rbtgrdStopUnSeuil_%d", 1, "grdStopCombinaison", "grdStopSeuilPente", "grdStopTableauSeuil",
    "btngrdStopTableauSeuil_%d", "grdStopTableauPente", "btngrdStopTableauPente_%d", "grdStopLogique",
    "btngrdStoptLogique_%d", "rbtgrdStoptLogique_%d", "grdStopParasite", "grdStopAttente",
    "rbtgrdStopAttente_%d", "grdStopHeureDate", "grdStopHeure", "rbtngrdStopHeure_%d", "grdStopDate",
    "rbtngrdStopDate_%d", nullptr};

// The pre-trigger's duration as the recording set-up page writes it.
std::string PreTriggerDurationText(double milliseconds) {
    // FormatDuration fills a local buffer, and the return copies it into the string, so nothing
    // points at the buffer afterwards.
    char text[100];
    FormatDuration(milliseconds, text, sizeof text);
    return text;
}

// One window class for both conditions, chosen at compile time by Start. The methods use plain if
// (Start), so both branches are compiled for both windows and must name members that exist in
// both. The handlers follow one pattern: store the choice in gSetup, queue a commit, then redraw
// from gSetup, so the screen shows what was really stored, even when a lock was not obtained.
template <bool Start>
class Wnd_Condition : public ConditionWindow<Wnd_Condition<Start>> {
    using Base = ConditionWindow<Wnd_Condition<Start>>;
    static constexpr const WindowNames& n = Start ? kStartNames : kStopNames;

public:
    using Base::Base;

    // Finds the elements and hooks the handlers. A failure is collected in hr and the work goes
    // on, so one missing element does not leave the rest unbound. Nothing is filled in here; that
    // waits for OnPanelLoaded.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = S_OK;
        this->BindGrid(n.root, &root_, &hr);
        this->BindGrid(n.kinds, &kinds_, &hr);
        this->BindGrid(n.source, &source_, &hr);
        this->BindGrid(n.single, &single_, &hr);
        this->BindGrid(n.status, &status_, &hr);
        this->BindGrid(n.combination, &combination_, &hr);
        this->BindGrid(n.pair, &pair_, &hr);
        this->BindGrid("grdTab", &tab_, &hr);
        this->BindGrid(n.thresholdTable, &thresholdTable_, &hr);
        this->BindGrid(n.slopeTable, &slopeTable_, &hr);
        this->BindGrid(n.logic, &logic_, &hr);
        this->BindGrid("grdTrigLogique", &states_, &hr);
        this->BindGrid(n.parasite, &parasite_, &hr);
        this->BindGrid(n.waitKind, &waitKind_, &hr);
        this->BindGrid(n.heureDate, &heureDate_, &hr);
        this->BindGrid(n.heure, &heure_, &hr);
        this->BindGrid(n.date, &date_, &hr);
        // n.dateBefore is null in the stop names, so it may be used in this branch only.
        if (Start) {
            this->BindGrid("grdPreDecl", &preDecl_, &hr);
            this->BindGrid(n.dateBefore, &dateBefore_, &hr);
            this->HookClick("chkgrdPreDecl_0", &Wnd_Condition::OnInhibitClick, &hr);
            this->HookClick("btngrdPreDecl_1", &Wnd_Condition::OnPreTriggerClick, &hr);
        } else {
            this->BindGrid("grdStopPapier", &paper_, &hr);
            this->HookClicks("rbtngrdStopPapier_%d", 1, 2, &Wnd_Condition::OnPaperLengthClick, &hr);
            this->HookClick("btngrdStopParasite_0", &Wnd_Condition::OnGlitchChannelClick, &hr);
        }
        if (FAILED(this->FindElement(n.exit, &exit_))) hr = E_FAIL;
        if (exit_) exit_->AddClickEventHandler(CloseOnExitClick);
        this->HookClicks(n.kindRadio, 0, 3, &Wnd_Condition::OnKindClick, &hr);
        this->HookClicks(n.sourceRadio, 0, n.lastSource, &Wnd_Condition::OnSourceClick, &hr);
        this->HookClick(n.channelButton, &Wnd_Condition::OnThresholdButtonClick, &hr);
        this->HookClick(n.valueButton, &Wnd_Condition::OnThresholdButtonClick, &hr);
        // The first number differs by layout: names 2 to 7 in the start window, 1 to 6 in the stop
        // window. Both ends of the range are included.
        this->HookClicks(n.singleRadio, n.firstSingleRadio, n.firstSingleRadio + 5,
                         &Wnd_Condition::OnThresholdChoiceClick, &hr);
        this->HookClicks("rbtgrdStartSeuilPente_%d", 0, 1, &Wnd_Condition::OnCombinationClick, &hr);
        // The last number is included, hence the minus one: kTableRows buttons starting at 95.
        this->HookClicks(n.thresholdRow, kRowButton, kRowButton + kTableRows - 1, &Wnd_Condition::OnTableRowClick,
                         &hr);
        this->HookClicks(n.slopeRow, kSlopeRowButton, kSlopeRowButton + kTableRows - 1,
                         &Wnd_Condition::OnSlopeRowClick, &hr);
        this->HookClick("btngrdLeft", &Wnd_Condition::OnPageClick, &hr);
        this->HookClick("btngrdRight", &Wnd_Condition::OnPageClick, &hr);
        this->HookClicks(n.logicKey, 2, 6, &Wnd_Condition::OnLogicKeyClick, &hr);
        this->HookClicks(n.logicOption, 7, 10, &Wnd_Condition::OnLogicOptionClick, &hr);
        this->HookClicks(n.waitRadio, 0, 1, &Wnd_Condition::OnWaitKindClick, &hr);
        // Cells 0, 3 and 6 hold the values, and the two buttons of a value come right after it.
        // That leaves 1, 2, 4, 5, 7 and 8, the same numbers StepDateTime accepts.
        for (int k : {1, 2, 4, 5, 7, 8}) {
            char name[64];
            std::snprintf(name, sizeof name, n.heureStep, k);
            this->HookClick(name, &Wnd_Condition::OnTimeStepClick, &hr);
            std::snprintf(name, sizeof name, n.dateStep, k);
            this->HookClick(name, &Wnd_Condition::OnDateStepClick, &hr);
        }
        // The texts and visibilities are set from the Loaded event of the root panel, once the
        // elements above are bound.
        this->HookLoaded(root_, &Wnd_Condition::OnPanelLoaded);
        this->MarkShown();
        return hr;
    }

    // ---- the kinds

    void ShowKind() {
        // Redraws the whole window for the stored kind: first repairs the kind, then sets the
        // radios and panels, then lets the method of the visible part fill it in. Safe to repeat,
        // since it takes its state from gSetup.
        const uint8_t memory = ReadSetupByte(&gSetup.AcquisitionModeOn);
        uint8_t kind = ReadSetupByte(Kind());
        // A kind past the radios, or one the mode hides, would leave no
        // visible radio checked: it becomes the mode's first kind.
        const bool hidden = Start ? memory == 0 && kind == kKindLast
                                  : memory == 1 && (kind == kKindManual || kind == kKindWait);
        // Examples: a stop kind of 2 with AcquisitionModeOn 1 is hidden and becomes 3, while a
        // start kind of 3 with AcquisitionModeOn 0 becomes 0. The repaired value is written back,
        // so the recording uses the kind that the radios show.
        if (kind > kKindLast || hidden) {
            kind = Start || memory != 1 ? kKindManual : kKindLast;
            SetLockedByte(Kind(), kind);
        }
        for (int k = 0; k <= kKindLast; ++k) SetChildChecked(kinds_, k, k == kind ? 1 : 0);
        SetElementVisible(source_.Get(), kind == kKindCondition ? 1 : 0);
        // For a condition the section is left to ShowConditionSource below, which knows which of
        // the four to show.
        if (kind != kKindCondition) ShowSections(-1);
        SetElementVisible(waitKind_.Get(), kind == kKindWait ? 1 : 0);
        SetElementVisible(heureDate_.Get(), kind == kKindWait ? 1 : 0);
        if (Start) {
            // The pre-trigger applies when the recording goes to a file, or when AcquisitionModeOn
            // is 1 and the stop kind is the last one. It therefore depends on the stop window's
            // choice as well as on this one's.
            const bool p = (memory == 1 && ReadSetupByte(&gSetup.StopTriggerKind) == kKindLast) ||
                           ReadSetupByte(&gSetup.RecordToFile) == 1;
            SetElementVisible(preDecl_.Get(), kind != kKindLast && p ? 1 : 0);
        } else {
            SetElementVisible(paper_.Get(), kind == kKindLast && memory == 0 ? 1 : 0);
        }
        if (kind == kKindCondition) ShowConditionSource();
        if (kind == kKindWait) ShowWait();
        if (!Start && kind == kKindLast && memory == 0) ShowPaperLength();
        QueueSetupCommitOnce();
        // Fills the panel even when it was hidden above, so its texts are already right when it is
        // shown.
        if (Start) ShowPreTrigger();
    }

    // The condition section shown: 0 one threshold, 1 combination, 2 logic,
    // 3 glitch, -1 none.
    void ShowSections(int shown) {
        // Sets all four panels on each call, so the section shown before is hidden without having
        // to be remembered.
        SetElementVisible(single_.Get(), shown == 0 ? 1 : 0);
        SetElementVisible(combination_.Get(), shown == 1 ? 1 : 0);
        SetElementVisible(logic_.Get(), shown == 2 ? 1 : 0);
        SetElementVisible(parasite_.Get(), shown == 3 ? 1 : 0);
    }

    void ShowConditionSource() {
        // Works on one copy of the record, so the radio, the section and the logic texts agree
        // with each other. IsLogic is tested first: when it is 1, ChannelMode is ignored, whatever
        // an earlier choice left in it.
        const ConditionRecord rec = ReadCondition(Condition());
        int radio = -1, section = -1;
        if (rec.IsLogic == 1) {
            radio = 2, section = 2;
        } else if (rec.IsLogic == 0 && rec.ChannelMode <= 1) {
            // For channel conditions the stored mode, the radio and the section have the same
            // number: 0 one threshold, 1 combination.
            radio = rec.ChannelMode, section = rec.ChannelMode;
        } else if (!Start && rec.IsLogic == 0 && rec.ChannelMode == 2) {
            // The glitch source is stored as mode 2 but sits on radio 3, because radio 2 is the
            // logic source.
            radio = 3, section = 3;
        } else if (!Start && rec.IsLogic == 0) {
            SetElementVisible(logic_.Get(), 0);
            return;
        } else {
            return;
        }
        for (int k = 0; k <= n.lastSource; ++k) SetChildChecked(source_, k, k == radio ? 1 : 0);
        ShowSections(section);
        switch (section) {
        // ShowSingleThreshold sets the S1 and S2 radios but not the direction radios, so
        // ShowDirection has to follow it.
        case 0: ShowSingleThreshold(); ShowDirection(); break;
        case 1: ShowCombination(); break;
        case 2:
            ShowLogicOptions(rec);
            ShowLogicInputName(logic_);
            ShowLogicStates(states_, rec);
            break;
        // The glitch section watches the same Channel field as the one-threshold section, and
        // ShowSingleThreshold also writes the caption of the glitch panel's channel button.
        default: ShowSingleThreshold(); break;
        }
    }

    // ---- one threshold

    void ShowSingleThreshold() {
        // Shows the channel, the threshold number and its value, and warns when the threshold lies
        // outside the visible zone. It does not touch the direction radios.
        ConditionRecord* target = Condition();
        ConditionRecord rec = ReadCondition(target);
        // A threshold index is 0 or 1. Anything higher is put back to 0 both in the setup and in
        // the local copy, because the copy was taken before the repair and is used for the rest of
        // the method.
        if (rec.ThresholdIndex > 1) {
            SetLockedByte(&target->ThresholdIndex, 0);
            rec.ThresholdIndex = 0;
        }
        // The stored channel is brought into range before it is used to look up names and values.
        const int c = BoundedChannel(rec.Channel);
        // The S2 radio directly follows the S1 radio, so the index is added: index 1 checks child
        // 3.
        SetChildChecked(single_, kS1 + rec.ThresholdIndex, 1);
        char text[kAccessorTextLength];
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtVoie), ChannelLabelText(c).c_str());
        SetChildText(single_, kChannelButton, text, nullptr);
        if (!Start) SetChildText(parasite_, 0, text, nullptr);
        const float value = ReadThreshold(c, rec.ThresholdIndex);
        SetChildText(single_, kValueButton, ReadingWithUnit(c, value, Start ? 51 : 101).c_str(), nullptr);
        const bool inView = IsValueInView(c, rec.ThresholdIndex);
        // The text is emptied first so that an old warning does not stay behind. Otherwise the
        // number shown is the index plus one: index 1 is written as threshold 2.
        text[0] = 0;
        if (!inView) std::snprintf(text, sizeof text, "%s%d %s", Tr(kTxtCdSeuilS), rec.ThresholdIndex + 1, Tr(kTxtCdHorsZone));
        SetChildText(single_, kWarningText, text, nullptr);
        SetChildVisible(single_, kWarningIcon, inView ? 0 : 1);
        SetChildVisible(single_, kWarningText, inView ? 0 : 1);
        QueueSetupCommitOnce();
        // The summary repeats the channel, threshold and value, so it is redrawn with them.
        ShowSummary();
    }

    void ShowDirection() {
        // Turns the two stored fields back into one of four radios. A non-zero LevelMode starts
        // from "above" (4), zero from "rising" (6), and Below adds 0 or 1: LevelMode 0 with Below
        // 1 checks child 7, falling. OnThresholdChoiceClick does the reverse. A Below over 1
        // checks none.
        const ConditionRecord rec = ReadCondition(Condition());
        const int first = rec.LevelMode != 0 ? kAbove : kRising;
        if (rec.Below <= 1) SetChildChecked(single_, first + rec.Below, 1);
        ShowSummary();
    }

    void ShowSummary() {
        // Reads the record afresh, since it is also called straight after a click has changed it.
        const ConditionRecord rec = ReadCondition(Condition());
        const int c = BoundedChannel(rec.Channel);
        // The mask keeps the index at 0 or 1 whatever the stored byte holds, so the threshold read
        // below stays within the pair.
        const int s = rec.ThresholdIndex & 1;
        char text[kAccessorTextLength];
        std::snprintf(text, sizeof text, "%s %s, %s%d ", Tr(Start ? kTxtCdDepartSurVoie : kTxtCdArretSurVoie),
                      ChannelLabelText(c).c_str(), Tr(kTxtCdSeuilS), s + 1);
        SetChildText(status_, kSummary, text, nullptr);
        // Level and edge are shown by different children, so each branch also hides those of the
        // other. Otherwise a change from level to rising edge would leave the sign beside the
        // arrow.
        if (rec.LevelMode != 0) {
            SetChildText(status_, kSign, rec.Below == 0 ? ">" : "<", nullptr);
            SetChildVisible(status_, kSign, 1);
            SetChildVisible(status_, kRisingImage, 0);
            SetChildVisible(status_, kFallingImage, 0);
        } else {
            SetChildVisible(status_, kSign, 0);
            SetChildVisible(status_, kRisingImage, rec.Below == 0 ? 1 : 0);
            SetChildVisible(status_, kFallingImage, rec.Below == 0 ? 0 : 1);
        }
        // The leading space keeps the value apart from the sign or arrow before it.
        std::string value(" ");
        value.append(ReadingWithUnit(c, ReadThreshold(c, s), Start ? 49 : 100));
        SetChildText(status_, kSummaryValue, value.c_str(), nullptr);
    }

    // ---- the combination tables

    void ShowCombination() {
        // Chooses the table: combination 2 uses the slope table, any other value the threshold
        // table. The first two values have a radio each.
        ConditionRecord* target = Condition();
        ConditionRecord rec = ReadCondition(target);
        // In the stop window a value over 2 falls back to 0, in the setup and in the copy used
        // below.
        if (!Start && rec.Combination > 2) {
            SetLockedByte(&target->Combination, 0);
            rec.Combination = 0;
            QueueSetupCommitOnce();
        }
        // With combination 2 neither radio matches, so both are unchecked.
        for (int k = 0; k < 2; ++k) SetChildChecked(pair_, k, k == rec.Combination ? 1 : 0);
        if (rec.Combination == 2)
            ShowSlopeTable();
        else
            ShowThresholdTable();
    }

    void ShowThresholdTable() {
        // The two tables take turns in the same section, so showing one always hides the other.
        SetElementVisible(thresholdTable_.Get(), 1);
        SetElementVisible(pair_.Get(), 1);
        SetElementVisible(tab_.Get(), 1);
        SetElementVisible(slopeTable_.Get(), 0);
        // Bounds a copy of the page number and leaves the stored one alone; OnPageClick is the
        // method that corrects the stored page.
        const int page = BoundedTablePage(*Page());
        ShowTablePageLabel(tab_, page);
        const ConditionRecord rec = ReadCondition(Condition());
        // A page may have fewer channels than the table has rows. Rows past the last channel are
        // blanked below, since they may still hold the text of the page shown before.
        const int rows = TablePageRows(page), first = TablePageFirstChannel(page);
        for (int r = 0; r < kTableRows; ++r) {
            SetChildVisible(thresholdTable_, kRowButton + r, r < rows ? 1 : 0);
            if (r >= rows) {
                // Texts are emptied but arrows are hidden, because an image has no text to clear.
                for (int cell : {kLabel, kS1Sign, kS1Value, kS2Sign, kS2Value}) SetChildText(thresholdTable_, cell + r, "", nullptr);
                for (int cell : {kS1Rising, kS1Falling, kS2Rising, kS2Falling}) SetChildVisible(thresholdTable_, cell + r, 0);
                continue;
            }
            const int ch = first + r;
            // The columns lie ten cells apart, so the row is added to the first cell of the
            // column: row 3 has its label in cell 8.
            SetChildText(thresholdTable_, kLabel + r, ChannelLabelText(ch).c_str(), nullptr);
            ShowTableThreshold(rec, ch, r, 0);
            ShowTableThreshold(rec, ch, r, 1);
        }
    }

    // Fills one half of a table row, for threshold s of channel ch. A channel that is not a member
    // gets an empty sign, no arrow and no value, which also clears what an earlier page left in
    // these cells.
    void ShowTableThreshold(const ConditionRecord& rec, int ch, int r, int s) {
        const ChannelSet& members = s == 0 ? rec.S1Channels : rec.S2Channels;
        const ChannelSet& below = s == 0 ? rec.S1BelowChannels : rec.S2BelowChannels;
        // For S2 in row 2 the cells are 57 for the sign, 67 and 77 for the arrows and 87 for the
        // value.
        const int sign = (s == 0 ? kS1Sign : kS2Sign) + r, rising = (s == 0 ? kS1Rising : kS2Rising) + r;
        const int falling = (s == 0 ? kS1Falling : kS2Falling) + r, value = (s == 0 ? kS1Value : kS2Value) + r;
        const bool member = ChannelSetHas(members, ch) != 0, isBelow = ChannelSetHas(below, ch) != 0;
        const bool level = rec.LevelMode != 0;
        // LevelMode belongs to the whole record, so all members show signs or all show arrows; the
        // direction is chosen per channel and threshold by the "below" set.
        SetChildText(thresholdTable_, sign, member && level ? (isBelow ? "<" : ">") : "", nullptr);
        SetChildVisible(thresholdTable_, rising, member && !level && !isBelow ? 1 : 0);
        SetChildVisible(thresholdTable_, falling, member && !level && isBelow ? 1 : 0);
        const std::string text = member ? ReadingWithUnit(ch, ReadThreshold(ch, s), 100) : "";
        SetChildText(thresholdTable_, value, text.c_str(), nullptr);
    }

    void ShowSlopeTable() {
        // Similar to the threshold table, but a slope uses the first threshold alone: membership
        // comes from S1Channels and the value from threshold 0.
        SetElementVisible(thresholdTable_.Get(), 0);
        SetElementVisible(slopeTable_.Get(), 1);
        const int page = BoundedTablePage(*Page());
        ShowTablePageLabel(tab_, page);
        const ConditionRecord rec = ReadCondition(Condition());
        const int rows = TablePageRows(page), first = TablePageFirstChannel(page);
        // There is a single slope period for all channels, so it is read once and repeated on each
        // member's row.
        const char* period = PeriodCaption(ReadSlopePeriod());
        for (int r = 0; r < kTableRows; ++r) {
            SetChildVisible(slopeTable_, kSlopeRowButton + r, r < rows ? 1 : 0);
            const int ch = first + r;
            // The row test comes first, so that membership is not looked up for a channel past the
            // end of the page.
            const bool member = r < rows && ChannelSetHas(rec.S1Channels, ch) != 0;
            SetChildText(slopeTable_, kLabel + r, r < rows ? ChannelLabelText(ch).c_str() : "", nullptr);
            const std::string value = member ? ReadingWithUnit(ch, ReadThreshold(ch, 0), 100) : "";
            SetChildText(slopeTable_, kSlopeValue + r, value.c_str(), nullptr);
            SetChildText(slopeTable_, kSlopePeriod + r, member ? period : "", nullptr);
        }
    }

    // ---- the logic inputs

    void ShowLogicOptions(const ConditionRecord& rec) {
        // Two independent pairs of radios: 7 and 8 choose between all and any of the inputs, 9 and
        // 10 set LevelMode. LevelMode is the same field the threshold sections use for level or
        // edge, so a change here is seen there too.
        SetChildChecked(logic_, 7, rec.AnyLogicInput == 0 ? 1 : 0);
        SetChildChecked(logic_, 8, rec.AnyLogicInput == 1 ? 1 : 0);
        SetChildChecked(logic_, 9, rec.LevelMode == 0 ? 1 : 0);
        SetChildChecked(logic_, 10, rec.LevelMode == 1 ? 1 : 0);
    }

    // ---- the wait

    void ShowWait() {
        // The same six bytes serve as a delay or as a date with a time. For a delay the day, month
        // and year are hidden but kept.
        const uint8_t byDate = ReadSetupByte(WaitByDate());
        uint8_t t[6];
        ReadDateTime(t);
        SetChildChecked(waitKind_, byDate != 0 ? 1 : 0, 1);
        SetElementVisible(date_.Get(), byDate != 0 ? 1 : 0);
        char text[64];
        // The precision pads with a zero, so 7 is shown as "07 h".
        std::snprintf(text, sizeof text, "%.2d h", t[kDateTimeHour]);
        SetChildText(heure_, 0, text, nullptr);
        std::snprintf(text, sizeof text, "%.2d min", t[kDateTimeMinute]);
        SetChildText(heure_, 3, text, nullptr);
        std::snprintf(text, sizeof text, "%.2d s", t[kDateTimeSecond]);
        SetChildText(heure_, 6, text, nullptr);
        std::snprintf(text, sizeof text, "%.2d", t[kDateTimeDay]);
        SetChildText(date_, 0, text, nullptr);
        // A month past December has no name: its number is shown.
        if (t[kDateTimeMonth] < 12)
            std::snprintf(text, sizeof text, "%s", TrVariant(kTxtCdMonths, t[kDateTimeMonth]));
        else
            std::snprintf(text, sizeof text, "%d", t[kDateTimeMonth]);
        SetChildText(date_, 3, text, nullptr);
        // The year is stored as an offset from 2000: 24 is shown as 2024.
        std::snprintf(text, sizeof text, "%d", t[kDateTimeYear] + 2000);
        SetChildText(date_, 6, text, nullptr);
        // The past-date warning is bound in the start window only, so the stop window has nothing
        // more to fill.
        if (!Start) return;
        ClockTime now{};
        GetClockTime(&now);
        SetChildText(dateBefore_, 1, Tr(kTxtCdDatePassee), nullptr);
        // A delay is not a date: only a date can have passed.
        SetElementVisible(dateBefore_.Get(), byDate != 0 && IsWaitDatePast(t, now) ? 1 : 0);
    }

    void ArrangeDateFields() {
        // Moves the nine date cells to suit the chosen date format. The cells come in threes, a
        // value with its two buttons: day 0 to 2, month 3 to 5, year 6 to 8. Format 0 keeps that
        // order, and an unknown format leaves the layout untouched. Only the columns move, so the
        // child numbers used by the handlers stay the same.
        const uint8_t order = ReadSetupByte(&gSetup.DateFormat);
        if (order > 2) return;
        for (int i = 0; i < 9; ++i) {
            int column = i;
            // Swaps day and month: cell 1 goes to column 4 and cell 4 to column 1, giving month,
            // day, year.
            if (order == 1 && i < 6) column = i < 3 ? i + 3 : i - 3;
            // Swaps day and year while the month stays in the middle: cell 0 goes to column 6 and
            // cell 7 to column 1, giving year, month, day.
            if (order == 2 && (i < 3 || i >= 6)) column = i < 3 ? i + 6 : i - 6;
            SetChildGridColumn(date_, i, column);
        }
    }

    void ShowPaperLength() {
        char text[32];
        // One step is 10 mm, so a stored 12 is shown as "120 mm".
        std::snprintf(text, sizeof text, "%d mm", ReadSetupByte(&gSetup.StopTriggerCount) * 10);
        SetChildText(paper_, 0, text, nullptr);
    }

    // ---- the pre-trigger

    void ShowPreTrigger() {
        // The pre-trigger has two forms: a signed percentage when the recording does not go to a
        // file, and a number of thousands of samples with its duration when it does.
        const uint8_t file = ReadSetupByte(&gSetup.RecordToFile);
        // Starts empty, so any other value of RecordToFile clears the button's text.
        char text[kAccessorTextLength] = "";
        if (file == 0) {
            // The inhibit box is offered only while the stop kind is the last one.
            SetChildVisible(preDecl_, 0, ReadSetupByte(&gSetup.StopTriggerKind) == kKindLast ? 1 : 0);
            SetChildChecked(preDecl_, 0, ReadSetupByte(&gSetup.DisableTrigger) == 1 ? 1 : 0);
            std::snprintf(text, sizeof text, "%s %d %%", Tr(kTxtCdPreDeclenchement),
                          static_cast<int8_t>(ReadSetupByte(reinterpret_cast<uint8_t*>(&gSetup.PreTriggerPercent))));
        } else if (file == 1) {
            SetChildVisible(preDecl_, 0, 0);
            // The zeros stand if the lock is not obtained; the text then shows a pre-trigger of 0.
            uint32_t samples = 0, period = 0;
            {
                OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
                // Count and period are read under one lock so that the duration is not worked out
                // from an old count and a new period.
                if (hold.held()) samples = gSetup.FilePreTriggerLength, period = gSetup.SamplingPeriodIndex;
            }
            // The count is in thousands of samples, and the product is in milliseconds: a count of
            // 5 with a table entry of 20 gives 100 ms. A period index past the table uses entry 0
            // instead of reading beyond the end.
            const float ms = static_cast<float>(samples) * gSamplingPeriods[period < kSamplingPeriodCount ? period : 0];
            std::snprintf(text, sizeof text, "%s %d k%s (%s) ", Tr(kTxtCdPreDeclenchement), static_cast<int>(samples),
                          Tr(kTxtCdEchantillons), PreTriggerDurationText(ms).c_str());
        }
        SetChildText(preDecl_, 1, text, nullptr);
        QueueSetupCommitOnce();
    }

private:
    // These helpers give the address of this window's own fields in the shared setup. The data can
    // be changed by others at any time, so read and write through the locked functions rather than
    // through the pointer directly.
    static uint8_t* Kind() { return Start ? &gSetup.StartTriggerKind : &gSetup.StopTriggerKind; }
    static uint8_t* WaitByDate() { return Start ? &gSetup.StartTriggerOption : &gSetup.StopTriggerOption; }
    static uint8_t* DateTime() { return Start ? gSetup.StartDateTime : gSetup.StopDateTime; }
    static ConditionRecord* Condition() { return Start ? &gSetup.StartCondition : &gSetup.StopCondition; }
    // The page number lives outside the window object, separately for start and stop.
    static int32_t* Page() { return Start ? &gStartTablePage : &gStopTablePage; }
    static void ReadDateTime(uint8_t* t) {
        // Cleared first, so that without the lock the caller gets six zeros and not uninitialised
        // bytes.
        std::memset(t, 0, 6);
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held()) std::memcpy(t, DateTime(), 6);
    }
    // Used by the static callbacks of the keypad, the picker and the dialogs, which have no object
    // of their own. It can be null, so they store their result first and test this before they
    // redraw.
    static Wnd_Condition* Window() { return Base::Shown(); }

    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Must come first: for the stop window the caption of the last kind is replaced further
        // down.
        ShowCaptions();
        // One global is shared by the two windows, so it is set on every load to say which
        // condition is being edited.
        gEditStartCondition = Start ? 1 : 0;
        const uint8_t memory = ReadSetupByte(&gSetup.AcquisitionModeOn);
        if (Start) {
            // Hides the radios that do not apply in the current mode. ShowKind uses the same rules
            // to replace a stored kind whose radio is hidden here.
            SetChildVisible(kinds_, kKindLast, memory == 1 ? 1 : 0);
        } else if (memory <= 1) {
            SetChildVisible(kinds_, kKindManual, memory == 0 ? 1 : 0);
            SetChildVisible(kinds_, kKindWait, memory == 0 ? 1 : 0);
            // The last stop radio changes its meaning with the mode, so its caption does too: the
            // paper length when AcquisitionModeOn is 0, the regular fourth caption when it is 1.
            SetChildText(kinds_, kKindLast, memory == 0 ? Tr(kTxtCdLongueurPapier) : TrVariant(kTxtCdStopKinds, 3),
                         nullptr);
            SetElementVisible(paper_.Get(), memory == 0 ? 1 : 0);
        } else {
            SetChildText(kinds_, kKindLast, "", nullptr);
        }
        // Makes all the table cells visible before ShowKind runs, which then hides the arrows and
        // row buttons that are not needed. In the other order the hidden ones would come back.
        for (int cell = kLabel; cell < kThresholdCells; ++cell) SetChildVisible(thresholdTable_, cell, 1);
        for (int cell = kLabel; cell < kSlopeCells; ++cell) SetChildVisible(slopeTable_, cell, 1);
        if (Start) {
            ShowKind();
            ArrangeDateFields();
            const ConditionRecord rec = ReadCondition(Condition());
            // With a combination of channels selected at load, the exit button is moved to grid
            // row 4.
            if (rec.IsLogic == 0 && rec.ChannelMode == 1) SetGridRow(exit_.Get(), 4);
        } else {
            ArrangeDateFields();
            ShowKind();
        }
        return S_OK;
    }

    void ShowCaptions() {
        // The loop counter is both the child position and the text variant, so the order of the
        // texts must follow the order of the radios.
        for (int k = 0; k <= kKindLast; ++k)
            SetChildText(kinds_, k, TrVariant(Start ? kTxtCdStartKinds : kTxtCdStopKinds, k), nullptr);
        for (int k = 0; k <= n.lastSource; ++k)
            SetChildText(source_, k, TrVariant(Start ? kTxtCdStartSources : kTxtCdStopSources, k), nullptr);
        if (Start) SetChildText(preDecl_, 0, Tr(kTxtCdInhibition), nullptr);
        SetChildText(single_, kS1, Tr(kTxtCdSeuilS1), nullptr);
        SetChildText(single_, kS2, Tr(kTxtCdSeuilS2), nullptr);
        // The four direction texts must be in the order above, below, rising, falling, the order
        // of the children from kAbove on.
        for (int k = 0; k < 4; ++k) SetChildText(single_, kAbove + k, TrVariant(kTxtCdDirections, k), nullptr);
        for (int k = 0; k < 2; ++k) SetChildText(pair_, k, TrVariant(kTxtCdCombinations, k), nullptr);
        SetChildText(thresholdTable_, 2, Tr(kTxtVoie), nullptr);
        SetChildText(thresholdTable_, 3, Tr(kTxtCdSeuilS1), nullptr);
        SetChildText(thresholdTable_, 4, Tr(kTxtCdSeuilS2), nullptr);
        SetChildText(slopeTable_, 2, Tr(kTxtVoie), nullptr);
        SetChildText(slopeTable_, 3, Tr(Start ? kTxtCdPenteOu : kTxtCdPente), nullptr);
        SetChildText(slopeTable_, 4, Tr(kTxtCdPeriode), nullptr);
        for (int k = 0; k < 4; ++k) SetChildText(logic_, 7 + k, TrVariant(kTxtCdLogicOptions, k), nullptr);
        for (int k = 0; k < 2; ++k) SetChildText(waitKind_, k, TrVariant(kTxtCdWaitKinds, k), nullptr);
    }

    HRESULT OnKindClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The position of the radio is the kind to store. Anything outside 0 to 3 is not stored,
        // and ShowKind then simply redraws the current kind.
        const int index = IndexInParent(sender);
        if (index >= 0 && index <= kKindLast) SetLockedByte(Kind(), index);
        QueueSetupCommitOnce();
        ShowKind();
        return S_OK;
    }

    HRESULT OnInhibitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetLockedByte(&gSetup.DisableTrigger, SenderChecked(sender) ? 1 : 0);
        QueueSetupCommitOnce();
        ShowPreTrigger();
        return S_OK;
    }

    HRESULT OnSourceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ConditionRecord* rec = Condition();
        const int index = IndexInParent(sender);
        {
            // Source and mode change together for the trigger tick.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            // The setters run while this thread already holds gDataMutex, so they must accept
            // being called by its owner. Without the lock nothing is stored, and the redraw below
            // puts the radios back to the old source.
            if (hold.held()) {
                switch (index) {
                case 0: SetLockedByte(&rec->IsLogic, 0); SetLockedByteFromChar(&rec->ChannelMode, 0); break;
                case 1: SetLockedByte(&rec->IsLogic, 0); SetLockedByteFromChar(&rec->ChannelMode, 1); break;
                // ChannelMode is left as it is, since it has no effect while IsLogic is 1; going
                // back to a channel source sets both fields.
                case 2: SetLockedByte(&rec->IsLogic, 1); break;
                case 3: SetLockedByte(&rec->IsLogic, 0); SetLockedByteFromChar(&rec->ChannelMode, 2); break;
                default: break;
                }
            }
        }
        QueueSetupCommitOnce();
        ShowConditionSource();
        return S_OK;
    }

    HRESULT OnThresholdChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ConditionRecord* rec = Condition();
        const int index = IndexInParent(sender);
        if (index == kS1 || index == kS2) {
            SetLockedByte(&rec->ThresholdIndex, index - kS1);
            // The other threshold has its own value and warning, so the whole section is redrawn
            // and not just the summary.
            ShowSingleThreshold();
        } else if (index >= kAbove && index <= kFalling) {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) {
                // Even offsets from kAbove are above and rising, odd ones below and falling. Child
                // 7, falling, gives (7 - 4) % 2 = 1 for Below and 0 for LevelMode. Both change
                // under one lock so that a reader does not see half of the choice.
                SetLockedByte(&rec->Below, (index - kAbove) % 2);
                SetLockedByte(&rec->LevelMode, index <= kBelow ? 1 : 0);
            }
        }
        QueueSetupCommitOnce();
        ShowSummary();
        return S_OK;
    }

    HRESULT OnThresholdButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Opens the picker or the keypad and returns at once; the answer arrives later in
        // OnChannelPicked or OnValueEntered.
        const ConditionRecord rec = ReadCondition(Condition());
        const int index = IndexInParent(sender);
        if (index == kChannelButton) OpenChannelPicker(rec.Channel, &Wnd_Condition::OnChannelPicked);
        if (index == kValueButton) OpenThresholdKeypad(rec.Channel, rec.ThresholdIndex & 1, &Wnd_Condition::OnValueEntered);
        return S_OK;
    }

    HRESULT OnGlitchChannelClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The glitch condition has no channel field of its own, so it shares Channel and the
        // callback with the one-threshold section.
        OpenChannelPicker(ReadCondition(Condition()).Channel, &Wnd_Condition::OnChannelPicked);
        return S_OK;
    }

    static void OnChannelPicked() {
        SetLockedByteFromShort(&Condition()->Channel, PickedChannel());
        QueueSetupCommitOnce();
        // This redraw also updates the caption in the glitch panel, so it serves both sections
        // that open the picker.
        if (Window()) Window()->ShowSingleThreshold();
    }

    static void OnValueEntered() {
        // Any result other than 1 leaves the threshold unchanged.
        if (gNumericEntry.result != 1) return;
        // The value belongs to the channel, not to the condition: the condition only records which
        // channel and which threshold it watches.
        StoreThreshold(ReadCondition(Condition()).Channel, EnteredThreshold(), gNumericEntry.value);
        QueueSetupCommitOnce();
        if (Window()) Window()->ShowSingleThreshold();
    }

    HRESULT OnPreTriggerClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Clears what the previous use of the shared keypad entry left; the fields set below must
        // therefore come after it.
        ResetNumericEntry();
        // The duration of the pre-trigger under the keys waits for the
        // recording set-up page's duration texts.
        gNumericEntry.limitsText[0] = 0;
        std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s", Tr(kTxtCdPreDeclenchement));
        gNumericEntry.unitGiven = 1;
        if (ReadSetupByte(&gSetup.RecordToFile) == 0) {
            const int8_t percent = static_cast<int8_t>(ReadSetupByte(reinterpret_cast<uint8_t*>(&gSetup.PreTriggerPercent)));
            // The keypad takes sign and magnitude separately: a stored -25 becomes "-" and 25.
            std::snprintf(gNumericEntry.sign, sizeof gNumericEntry.sign, "%s", percent < 0 ? "-" : "+");
            gNumericEntry.value = percent < 0 ? -percent : percent;
            std::snprintf(gNumericEntry.unit, sizeof gNumericEntry.unit, "%%");
        } else {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            // A number of samples before the trigger has no sign, so the sign key is turned off
            // for the file form.
            gNumericEntry.noSign = 1;
            gNumericEntry.value = hold.held() ? gSetup.FilePreTriggerLength : 0;
            std::snprintf(gNumericEntry.unit, sizeof gNumericEntry.unit, " k%s", Tr(kTxtCdEchantillons));
        }
        gNumericEntry.integerOnly = 1;
        gNumericEntry.noPrefix = 1;
        gNumericEntry.durationHint = 1;
        // Opened after the block that holds the data lock has ended, so the lock is not kept while
        // the keypad comes up.
        OpenNumericKeypad(&Wnd_Condition::OnPreTriggerEntered);
        return S_OK;
    }

    static void OnPreTriggerEntered() {
        if (gNumericEntry.result == 1) {
            double value = gNumericEntry.value;
            const uint8_t file = ReadSetupByte(&gSetup.RecordToFile);
            if (file == 0) {
                // An entry out of range is clamped, not refused: 140 becomes 100 and -140 becomes
                // -100. This also keeps the value within the signed byte it is stored in.
                value = value > kPreTriggerLimit ? kPreTriggerLimit : value < -kPreTriggerLimit ? -kPreTriggerLimit : value;
                SetLockedSByteFromDouble(&gSetup.PreTriggerPercent, value);
            } else if (file == 1) {
                // Only the upper limit is applied here, as the keypad was opened without a sign
                // for this form.
                SetLockedIntFromDouble(&gSetup.FilePreTriggerLength, value > kPreTriggerLimit ? kPreTriggerLimit : value);
            }
        }
        QueueSetupCommitOnce();
        // Redrawn after a cancelled entry too, which just writes the stored value again.
        if (Window()) Window()->ShowPreTrigger();
    }

    HRESULT OnPaperLengthClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        const uint8_t length = ReadSetupByte(&gSetup.StopTriggerCount);
        // The two tests keep the buttons within 1 to 50 steps, 10 to 500 mm. At either end a press
        // changes nothing, and the redraw shows the same length.
        if (index == 1 && length > 1) SetLockedByteFromChar(&gSetup.StopTriggerCount, length - 1);
        if (index == 2 && length < kPaperSteps) SetLockedByteFromChar(&gSetup.StopTriggerCount, length + 1);
        ShowPaperLength();
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnCombinationClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // Only the two radio values are stored here. The redraw goes through ShowConditionSource,
        // which picks the table again.
        if (index == 0 || index == 1) SetLockedByte(&Condition()->Combination, index);
        QueueSetupCommitOnce();
        ShowConditionSource();
        return S_OK;
    }

    HRESULT OnTableRowClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Turns the button's position back into a row: button 97 is row 2, and on a page whose
        // first channel is 10 that means channel 12.
        const int r = IndexInParent(sender) - kRowButton;
        const int page = BoundedTablePage(*Page());
        // Also rejects a row past the last channel of a short page, so no channel that does not
        // exist is handed to the dialog.
        if (r < 0 || r >= TablePageRows(page)) return S_OK;
        const int ch = TablePageFirstChannel(page) + r;
        gThresholdChannel = static_cast<uint8_t>(ch);
        // The channel becomes the condition's own channel too, so the one-threshold section will
        // show the channel last opened from the table.
        SetLockedByteFromChar(&Condition()->Channel, static_cast<uint8_t>(ch));
        // The answer function captures nothing and asks for the window when it runs, so it does
        // not hold a pointer to a window that may have closed.
        OpenDialogForAnswer(kThresholdWindow, [] {
            if (Window()) Window()->ShowThresholdTable();
        });
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnSlopeRowClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Same steps as for the threshold table, with the slope table's button cells and the slope
        // dialog.
        const int r = IndexInParent(sender) - kSlopeRowButton;
        const int page = BoundedTablePage(*Page());
        if (r < 0 || r >= TablePageRows(page)) return S_OK;
        const int ch = TablePageFirstChannel(page) + r;
        gSlopeChannel = static_cast<uint8_t>(ch);
        SetLockedByteFromChar(&Condition()->Channel, static_cast<uint8_t>(ch));
        QueueSetupCommitOnce();
        OpenDialogForAnswer(kSlopeWindow, [] {
            if (Window()) Window()->ShowSlopeTable();
        });
        return S_OK;
    }

    HRESULT OnPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        int32_t* page = Page();
        *page = BoundedTablePage(*page);
        StepTablePage(page, IndexInParent(sender) == 2, ReadCondition(Condition()));
        ShowTablePageLabel(tab_, *page);
        // Which table to refill is decided by what is on the screen, not by the stored
        // combination.
        if (IsElementVisible(slopeTable_))
            ShowSlopeTable();
        else
            ShowThresholdTable();
        return S_OK;
    }

    HRESULT OnLogicKeyClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        PressLogicKey(Condition(), IndexInParent(sender), ButtonCaption(sender), logic_, states_);
        return S_OK;
    }

    HRESULT OnLogicOptionClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ConditionRecord* rec = Condition();
        // Only a radio that is now checked stores its value, so a click event from an unchecked
        // one cannot overwrite the choice.
        if (SenderChecked(sender)) {
            switch (IndexInParent(sender)) {
            case 7: SetLockedByteFromChar(&rec->AnyLogicInput, 0); break;
            case 8: SetLockedByteFromChar(&rec->AnyLogicInput, 1); break;
            case 9: SetLockedByteFromChar(&rec->LevelMode, 0); break;
            case 10: SetLockedByteFromChar(&rec->LevelMode, 1); break;
            default: break;
            }
        }
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnWaitKindClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // 0 waits for a delay, 1 for a date. The six date and time bytes are not converted, so the
        // same numbers are then read the other way.
        if (index == 0 || index == 1) SetLockedByte(WaitByDate(), index);
        QueueSetupCommitOnce();
        ShowWait();
        return S_OK;
    }

    // The six bytes of the date and time change in one store, so that the
    // trigger tick never compares a day that its month has not caught up with.
    template <class Step>
    void StepDateTime(IXRDependencyObject* sender, Step step) {
        // The button's position gives both the field and the direction. Index 5 is field 1 (5 / 3)
        // with the flag true (5 % 3 is 2); index 7 is field 2 with the flag false.
        const int index = IndexInParent(sender);
        // Multiples of 3 are the value cells, not buttons.
        if (index < 1 || index > 8 || index % 3 == 0) return;
        uint8_t t[6];
        ReadDateTime(t);
        // The step works on a private copy and may change several bytes at once; the copy is
        // stored as a whole afterwards.
        step(t, index / 3, index % 3 == 2);
        CopyLocked(DateTime(), t, sizeof t);
    }

    HRESULT OnTimeStepClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Fields 0, 1 and 2 are here the hour, the minute and the second.
        StepDateTime(sender, StepWaitTime);
        QueueSetupCommitOnce();
        ShowWait();
        return S_OK;
    }

    HRESULT OnDateStepClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Fields 0, 1 and 2 are here the day, the month and the year, whatever columns
        // ArrangeDateFields has put them in.
        StepDateTime(sender, StepWaitDate);
        QueueSetupCommitOnce();
        ShowWait();
        return S_OK;
    }

    // References to the bound elements, released with the window. Some exist in one layout only:
    // preDecl_ and dateBefore_ are bound for the start window and paper_ for the stop window, so
    // code that uses them belongs behind a test of Start.
    XRPtr<IXRGrid> root_, kinds_, source_, single_, status_, combination_, pair_, tab_, thresholdTable_,
        slopeTable_, logic_, states_, parasite_, waitKind_, heureDate_, heure_, date_, preDecl_, dateBefore_, paper_;
    XRPtr<IXRButton> exit_;
};

}  // namespace

// Allocation without exceptions: when memory runs out the result is null, which the caller has to
// test for. Otherwise the caller receives the new object.
CustomUserControl* MakeWndStart(const UserControlClass& type) { return new (std::nothrow) Wnd_Condition<true>(type); }
CustomUserControl* MakeWndStop(const UserControlClass& type) { return new (std::nothrow) Wnd_Condition<false>(type); }
