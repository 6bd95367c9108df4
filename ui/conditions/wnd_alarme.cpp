// The alarm set-up window (pop-up 12) of one of the four alarm outputs:
// what the output signals and, for its own condition, one threshold of one
// channel, a combination of channel thresholds in a paged table, or a
// pattern of logic inputs. Alarm conditions always compare levels.
#include <cstdio>
#include <new>
#include <string>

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
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"

namespace {

// Edits one alarm output's kind and its own condition, redrawing the panels from the stored setup
// after most changes. OnLoaded finds the grids and hooks the handlers; OnPanelLoaded later fills
// in the captions and calls Refresh, which goes on to ShowConditionSection when the kind is 1.
// Most handlers turn the clicked element's position in its parent into a field value, write it
// through a locked setter, redraw and queue a commit. Keypad, channel picker and dialog answers
// arrive in plain functions, which reach the window through Shown() and still store their result
// when it is null. The enumerators are child positions in the single_ grid.
enum SingleChild { kSummary = 0, kChannelButton = 1, kS1 = 2, kS2 = 3, kAbove = 4, kBelow = 5, kValueButton = 6,
                   kWarningIcon = 7, kWarningText = 8 };
// Each value is the child position of row 0 in one column of table_, and the row number is added
// to it: the S2 value of row 3 is child 45 + 3 = 48. The columns start ten apart, so more than ten
// rows would make one column write into the next.
constexpr int kLabel = 5, kS1Sign = 15, kS1Value = 25, kS2Sign = 35, kS2Value = 45, kRowButton = 55;
// Row buttons are numbered from 57 in their element names but from 55 (kRowButton) by position in
// the grid. Hooking goes by name and click handling by position, so the two bases must not be
// swapped.
constexpr int kFirstRowButtonName = 57;
// The highest valid alarm kind, which also bounds the radio loop in Refresh and the index accepted
// by OnKindClick.
constexpr uint8_t kPaperErrorKind = 3;

class Wnd_Alarme : public ConditionWindow<Wnd_Alarme> {
public:
    using ConditionWindow::ConditionWindow;

    // A missing element does not stop the set-up: hr turns to E_FAIL, the remaining elements are
    // still bound and hooked, and the failure is returned at the end. Captions and values wait for
    // OnPanelLoaded.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = S_OK;
        BindGrid("grdAlarme", &root_, &hr);
        BindGrid("grdAlarmeType", &kinds_, &hr);
        BindGrid("grdAlarmeVoie", &source_, &hr);
        BindGrid("grdAlarmeSeuil", &single_, &hr);
        BindGrid("grdAlarmeCombinaison", &combination_, &hr);
        BindGrid("grdStartSeuilPente", &pair_, &hr);
        BindGrid("grdTab", &tab_, &hr);
        BindGrid("grdStartTableauSeuil", &table_, &hr);
        BindGrid("grdAlarmeLogique", &logic_, &hr);
        BindGrid("grdTrigLogique", &states_, &hr);
        HookClicks("rbtgrdAlarmeType_%d", 0, 3, &Wnd_Alarme::OnKindClick, &hr);
        HookClicks("rbtgrdAlarmeVoie_%d", 0, 2, &Wnd_Alarme::OnSourceClick, &hr);
        // Children 1 and 6 share one handler, which tells the channel button from the value button
        // by position.
        HookClick("btngrdAlarmeSeuil_1", &Wnd_Alarme::OnThresholdButtonClick, &hr);
        HookClick("btngrdAlarmeSeuil_6", &Wnd_Alarme::OnThresholdButtonClick, &hr);
        HookClicks("rbtgrdAlarmeSeuil_%d", 2, 5, &Wnd_Alarme::OnThresholdChoiceClick, &hr);
        HookClicks("rbtgrdAlarmeCombinaison_%d", 0, 1, &Wnd_Alarme::OnCombinationClick, &hr);
        HookClicks("btngrdAlarmeLogique_%d", 2, 6, &Wnd_Alarme::OnLogicKeyClick, &hr);
        HookClicks("rbtgrdAlarmeLogique_%d", 7, 8, &Wnd_Alarme::OnLogicCombinationClick, &hr);
        // CloseOnExitClick is passed as a ready handler, not a member of this class, so this call
        // takes the other HookClick overload.
        HookClick("btnAlarmeExit", CloseOnExitClick, &hr);
        HookClicks("btngrdAlarmeCombinaison_%d", kFirstRowButtonName, kFirstRowButtonName + kTableRows - 1,
                   &Wnd_Alarme::OnTableRowClick, &hr);
        HookClick("btngrdLeft", &Wnd_Alarme::OnPageClick, &hr);
        HookClick("btngrdRight", &Wnd_Alarme::OnPageClick, &hr);
        // Radio 3 is bound on its own because OnPanelLoaded shows or hides it according to the
        // acquisition mode.
        if (FAILED(FindElement("rbtgrdAlarmeType_3", &paperError_))) hr = E_FAIL;
        HookLoaded(root_, &Wnd_Alarme::OnPanelLoaded);
        // From here on Shown() returns this window, which the pop-up answers rely on to redraw it.
        MarkShown();
        return hr;
    }

    // Redraws from the stored kind down. A kind above 3 is replaced by 0 both in the setup and in
    // the local copy, so the radios and the stored byte agree.
    void Refresh() {
        uint8_t* kindField = &gSetup.AlarmKind[Output()];
        uint8_t kind = ReadSetupByte(kindField);
        if (kind > kPaperErrorKind) {
            kind = 0;
            SetLockedByte(kindField, 0);
            QueueSetupCommitOnce();
        }
        for (int k = 0; k <= kPaperErrorKind; ++k) SetChildChecked(kinds_, k, k == kind ? 1 : 0);
        // Kind 1 is the one with a condition of its own; for the other kinds the source radios and
        // all three condition panels are hidden.
        if (kind == 1) {
            SetElementVisible(source_.Get(), 1);
            ShowConditionSection();
            return;
        }
        for (IXRGrid* panel : {source_.Get(), single_.Get(), combination_.Get(), logic_.Get()}) SetElementVisible(panel, 0);
    }

    // Shows one of the three condition panels and fills it. It works on a copy of the record, so a
    // repair of IsLogic has to be made twice: in the stored record through target, and in rec for
    // the drawing below.
    void ShowConditionSection() {
        ConditionRecord* target = EditedAlarmCondition();
        ConditionRecord rec = ReadCondition(target);
        if (rec.IsLogic >= 2) {
            SetLockedByte(&target->IsLogic, 0);
            rec.IsLogic = 0;
            QueueSetupCommitOnce();
        }
        // IsLogic takes precedence over ChannelMode: with IsLogic 1 and ChannelMode 1 the result
        // is 2, the logic panel. With IsLogic 0, any nonzero ChannelMode gives 1, the combination,
        // and zero gives 0, the single threshold.
        const int radio = rec.IsLogic == 1 ? 2 : rec.ChannelMode != 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k) SetChildChecked(source_, k, k == radio ? 1 : 0);
        SetElementVisible(single_.Get(), radio == 0 ? 1 : 0);
        SetElementVisible(combination_.Get(), radio == 1 ? 1 : 0);
        SetElementVisible(logic_.Get(), radio == 2 ? 1 : 0);
        switch (radio) {
        case 2:
            // AnyLogicInput 0 checks child 7 and 1 checks child 8; OnLogicCombinationClick
            // subtracts the same 7 to get the value back.
            SetChildChecked(logic_, 7, rec.AnyLogicInput == 0 ? 1 : 0);
            SetChildChecked(logic_, 8, rec.AnyLogicInput == 1 ? 1 : 0);
            ShowLogicInputName(logic_);
            ShowLogicStates(states_, rec);
            break;
        case 1:
            SetElementVisible(pair_.Get(), 1);
            SetElementVisible(tab_.Get(), 1);
            SetElementVisible(table_.Get(), 1);
            ShowThresholdCombination();
            ShowThresholdTable();
            break;
        default:
            ShowSingleThreshold();
            ShowDirection();
            break;
        }
    }

    // Reads the record afresh, so it can be called straight after a setter. It ends with
    // ShowSummary, which keeps the sentence at the top in step with the channel, threshold and
    // value shown below.
    void ShowSingleThreshold() {
        const ConditionRecord rec = ReadCondition(EditedAlarmCondition());
        // The stored channel is bounded before it is used for the label, the threshold and the
        // view check.
        const int c = BoundedChannel(rec.Channel);
        char text[kAccessorTextLength];
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtVoie), ChannelLabelText(c).c_str());
        SetChildText(single_, kChannelButton, text, nullptr);
        // An index above 1 checks no radio and leaves the value button's text as it was, since kS1
        // plus that index would land on another child: 2 + 2 is kAbove.
        if (rec.ThresholdIndex <= 1) {
            SetChildChecked(single_, kS1 + rec.ThresholdIndex, 1);
            SetChildText(single_, kValueButton, EngineeringText(c, ReadThreshold(c, rec.ThresholdIndex)).c_str(), nullptr);
        }
        // Masking with 1 keeps the threshold argument at 0 or 1 whatever byte is stored. The
        // warning text and icon appear when the value is out of view.
        const bool inView = IsValueInView(c, rec.ThresholdIndex & 1);
        SetChildText(single_, kWarningText, inView ? "" : Tr(kTxtCdDeclHorsZone), nullptr);
        SetChildVisible(single_, kWarningIcon, inView ? 0 : 1);
        ShowSummary();
    }

    void ShowDirection() {
        const ConditionRecord rec = ReadCondition(EditedAlarmCondition());
        // Below 0 checks child 4 and 1 checks child 5; a larger value would reach the value button
        // at 6 and is skipped.
        if (rec.Below <= 1) SetChildChecked(single_, kAbove + rec.Below, 1);
        ShowSummary();
    }

    // Builds the one-line sentence from channel, threshold number, direction and value. With
    // ThresholdIndex 1 and Below 1 the threshold is printed as number 2, followed by "<" and the
    // S2 value of the channel.
    void ShowSummary() {
        const ConditionRecord rec = ReadCondition(EditedAlarmCondition());
        const int c = BoundedChannel(rec.Channel);
        const int s = rec.ThresholdIndex & 1;
        char text[100];
        std::snprintf(text, sizeof text, "%s %s, %s%d %s %s", Tr(kTxtCdAlarmeSurVoie), ChannelLabelText(c).c_str(),
                      Tr(kTxtCdSeuilS), s + 1, rec.Below == 0 ? ">" : "<", EngineeringText(c, ReadThreshold(c, s)).c_str());
        SetChildText(single_, kSummary, text, nullptr);
    }

    void ShowThresholdCombination() {
        const ConditionRecord rec = ReadCondition(EditedAlarmCondition());
        // Both radios are set explicitly, so a stored Combination other than 0 or 1 leaves both
        // unchecked.
        for (int k = 0; k < 2; ++k) SetChildChecked(pair_, k, k == rec.Combination ? 1 : 0);
    }

    // Fills the current page row by row. Row r stands for channel first + r, the same sum
    // OnTableRowClick uses to find the channel of a pressed button, so the two must change
    // together.
    void ShowThresholdTable() {
        const int page = BoundedTablePage(gAlarmTablePage);
        ShowTablePageLabel(tab_, page);
        const ConditionRecord rec = ReadCondition(EditedAlarmCondition());
        const int rows = TablePageRows(page), first = TablePageFirstChannel(page);
        for (int r = 0; r < kTableRows; ++r) {
            SetChildVisible(table_, kRowButton + r, r < rows ? 1 : 0);
            // A page with fewer channels than rows gets its spare rows blanked and their buttons
            // hidden; otherwise text from the page shown before would remain.
            if (r >= rows) {
                for (int cell : {kLabel, kS1Sign, kS1Value, kS2Sign, kS2Value}) SetChildText(table_, cell + r, "", nullptr);
                continue;
            }
            const int ch = first + r;
            SetChildText(table_, kLabel + r, ChannelLabelText(ch).c_str(), nullptr);
            for (int s = 0; s < 2; ++s) {
                // Sign and value are written only for a channel that belongs to the threshold's
                // set. For others both cells are set to empty text, which also clears what an
                // earlier page or choice left there.
                const bool member = ChannelSetHas(s == 0 ? rec.S1Channels : rec.S2Channels, ch) != 0;
                const bool below = ChannelSetHas(s == 0 ? rec.S1BelowChannels : rec.S2BelowChannels, ch) != 0;
                SetChildText(table_, (s == 0 ? kS1Sign : kS2Sign) + r, member ? (below ? "<" : ">") : "", nullptr);
                const std::string value = member ? EngineeringText(ch, ReadThreshold(ch, s)) : "";
                SetChildText(table_, (s == 0 ? kS1Value : kS2Value) + r, value.c_str(), nullptr);
            }
        }
    }

private:
    // The remainder keeps the index inside the AlarmKind array: with four outputs, an index of 5
    // selects output 1.
    static int Output() { return gAlarmIndex % kAlarmOutputs; }

    // Writes the captions once the root grid has loaded, then draws the stored state.
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int k = 0; k < 4; ++k) SetChildText(kinds_, k, TrVariant(kTxtCdAlarmKinds, k), nullptr);
        for (int k = 0; k < 3; ++k) SetChildText(source_, k, TrVariant(kTxtCdStopSources, k), nullptr);
        SetChildText(single_, kS1, Tr(kTxtCdSeuilS1), nullptr);
        SetChildText(single_, kS2, Tr(kTxtCdSeuilS2), nullptr);
        SetChildText(single_, kAbove, TrVariant(kTxtCdDirections, 0), nullptr);
        SetChildText(single_, kBelow, TrVariant(kTxtCdDirections, 1), nullptr);
        for (int k = 0; k < 2; ++k) SetChildText(pair_, k, TrVariant(kTxtCdCombinations, k), nullptr);
        SetChildText(table_, 2, Tr(kTxtVoie), nullptr);
        SetChildText(table_, 3, Tr(kTxtCdSeuilS1), nullptr);
        SetChildText(table_, 4, Tr(kTxtCdSeuilS2), nullptr);
        for (int k = 0; k < 2; ++k) SetChildText(logic_, 7 + k, TrVariant(kTxtCdLogicOptions, k), nullptr);
        const uint8_t memory = ReadSetupByte(&gSetup.AcquisitionModeOn);
        // Mode 0 shows the fourth kind radio and mode 1 hides it; any other value leaves its
        // visibility untouched.
        if (memory <= 1) ShowChildElement(paperError_, memory == 0 ? 1 : 0);
        // The page is reset before Refresh because Refresh may draw the table, which starts from
        // this page.
        gAlarmTablePage = 0;
        Refresh();
        return S_OK;
    }

    HRESULT OnKindClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index >= 0 && index <= kPaperErrorKind) SetLockedByte(&gSetup.AlarmKind[Output()], index);
        // The redraw reads the kind back from the setup, so the radios show what was stored rather
        // than what was clicked.
        Refresh();
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnSourceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ConditionRecord* rec = EditedAlarmCondition();
        const int index = IndexInParent(sender);
        {
            // The lock spans both writes, so code that takes the same mutex cannot see IsLogic
            // changed and ChannelMode not yet. If it is not obtained in time nothing is written,
            // and ShowConditionSection sets the radios back to the stored choice.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held() && index >= 0 && index <= 2) {
                SetLockedByteFromChar(&rec->IsLogic, index == 2 ? 1 : 0);
                // Choosing logic inputs (2) leaves ChannelMode as it was; 0 and 1 are stored as
                // they are.
                if (index < 2) SetLockedByte(&rec->ChannelMode, index);
            }
        }
        ShowConditionSection();
        QueueSetupCommitOnce();
        return S_OK;
    }

    // Opens the channel picker or the keypad for the current record; the answer is handled later
    // by OnChannelPicked or OnValueEntered.
    HRESULT OnThresholdButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const ConditionRecord rec = ReadCondition(EditedAlarmCondition());
        const int index = IndexInParent(sender);
        if (index == kChannelButton) OpenChannelPicker(rec.Channel, &Wnd_Alarme::OnChannelPicked);
        if (index == kValueButton) OpenThresholdKeypad(rec.Channel, rec.ThresholdIndex & 1, &Wnd_Alarme::OnValueEntered);
        QueueSetupCommitOnce();
        return S_OK;
    }

    // Static, because the answer is a plain function. The record is updated even if the window has
    // gone, and the redraw is skipped in that case.
    static void OnChannelPicked() {
        const uint8_t channel = PickedChannel();
        SetLockedByteFromShort(&EditedAlarmCondition()->Channel, channel);
        gActiveChannel = static_cast<uint8_t>(BoundedChannel(channel));
        if (Shown()) Shown()->ShowSingleThreshold();
        QueueSetupCommitOnce();
    }

    static void OnValueEntered() {
        // Any result other than 1 leaves the threshold unchanged.
        if (gNumericEntry.result != 1) return;
        // The channel is read from the record when the answer arrives, while the threshold number
        // comes from EnteredThreshold and not from the record's ThresholdIndex.
        StoreThreshold(ReadCondition(EditedAlarmCondition()).Channel, EnteredThreshold(), gNumericEntry.value);
        if (Shown()) Shown()->ShowSingleThreshold();
        QueueSetupCommitOnce();
    }

    HRESULT OnThresholdChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ConditionRecord* rec = EditedAlarmCondition();
        switch (IndexInParent(sender)) {
        case kS1: SetLockedByte(&rec->ThresholdIndex, 0); break;
        case kS2: SetLockedByte(&rec->ThresholdIndex, 1); break;
        case kAbove: SetLockedByte(&rec->Below, 0); break;
        case kBelow: SetLockedByte(&rec->Below, 1); break;
        default: break;
        }
        // Also refreshes the summary, so this one call covers a change of direction as well as a
        // change of threshold.
        ShowSingleThreshold();
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnCombinationClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == 0 || index == 1) SetLockedByte(&EditedAlarmCondition()->Combination, index);
        ShowThresholdCombination();
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnTableRowClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int r = IndexInParent(sender) - kRowButton;
        const int page = BoundedTablePage(gAlarmTablePage);
        // Ignores a position outside the rows the current page fills.
        if (r < 0 || r >= TablePageRows(page)) return S_OK;
        const int ch = TablePageFirstChannel(page) + r;
        // The alarm threshold window takes its channel from gAlarmTableChannel, so this must be
        // set before the dialog opens.
        gAlarmTableChannel = static_cast<uint8_t>(ch);
        SetLockedByteFromChar(&EditedAlarmCondition()->Channel, static_cast<uint8_t>(ch));
        // The answer looks the window up again through Shown() instead of capturing this, which
        // might no longer exist when the dialog closes.
        OpenDialogForAnswer(kAlarmThresholdWindow, [] {
            if (Shown()) Shown()->ShowThresholdTable();
            QueueSetupCommitOnce();
        });
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The page is bounded before it is stepped, so the step starts from a valid page.
        gAlarmTablePage = BoundedTablePage(gAlarmTablePage);
        // Both arrow buttons share this handler, and position 2 in the parent tells one from the
        // other. The record is passed along with the page.
        StepTablePage(&gAlarmTablePage, IndexInParent(sender) == 2, ReadCondition(EditedAlarmCondition()));
        ShowTablePageLabel(tab_, gAlarmTablePage);
        ShowThresholdTable();
        return S_OK;
    }

    HRESULT OnLogicKeyClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        PressLogicKey(EditedAlarmCondition(), IndexInParent(sender), ButtonCaption(sender), logic_, states_);
        return S_OK;
    }

    HRESULT OnLogicCombinationClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Children 7 and 8 become 0 and 1; any other position is not stored.
        const int index = IndexInParent(sender) - 7;
        if (index == 0 || index == 1) SetLockedByte(&EditedAlarmCondition()->AnyLogicInput, index);
        QueueSetupCommitOnce();
        return S_OK;
    }

    XRPtr<IXRGrid> root_, kinds_, source_, single_, combination_, pair_, tab_, table_, logic_, states_;
    XRPtr<IXRRadioButton> paperError_;
};

}  // namespace

// Returns null when memory runs out, because of the nothrow form of new.
CustomUserControl* MakeWndAlarme(const UserControlClass& type) { return new (std::nothrow) Wnd_Alarme(type); }
