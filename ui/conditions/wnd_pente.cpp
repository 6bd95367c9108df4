// The slope window (pop-up 44): whether one channel's slope takes part in
// the slope condition, the slope amplitude (the channel's S1) and the one
// period over which every slope of the start and stop conditions is
// measured.
#include <cstdio>
#include <new>
#include <string>

#include "core/locked_setters.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/conditions/condition_sections.h"
#include "ui/conditions/condition_window.h"
#include "ui/conditions/condition_windows.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

namespace {

// Edits the slope settings of one channel and the shared period in a single grid. OnLoaded hooks
// the controls and OnPanelLoaded fills them from the setup. Participation is a bit in the edited
// trigger condition's S1Channels, the amplitude goes through the keypad and comes back in
// OnValueEntered, and the period is one setup field stored as a code. Each change is written at
// once and queued for commit, so closing the window has nothing left to save.
enum Child { kEnable = 1, kValue = 2, kPeriodLabel = 4, kFirstPeriod = 5, kLastPeriod = 22 };
// Radios 5 to 22 therefore cover codes 22 to 39. Captions, the checked radio and the click handler
// all use this offset.
constexpr int kCodeOfChild = 17;  // radio k stands for period code k + 17

class Wnd_Pente : public ConditionWindow<Wnd_Pente> {
public:
    using ConditionWindow::ConditionWindow;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = S_OK;
        BindGrid("grdPente", &root_, &hr);
        BindGrid("grdEtiquettePeriode", &label_, &hr);
        HookClick("chkgrdPente_1", &Wnd_Pente::OnEnableClick, &hr);
        HookClick("btngrdPente_2", &Wnd_Pente::OnValueClick, &hr);
        HookClicks("rbtgrdPente_%d", kFirstPeriod, kLastPeriod, &Wnd_Pente::OnPeriodClick, &hr);
        HookClick("btngrdPente_22", CloseOnExitClick, &hr);
        HookLoaded(root_, &Wnd_Pente::OnPanelLoaded);
        MarkShown();
        return hr;
    }

    // Formats S1 of the channel with its unit. The unit is cut at kUnitTextLength before it goes
    // into the reading, so that index must stay inside the 100-character buffer.
    void ShowSlopeValue() {
        const int c = Channel();
        char unit[100];
        FormatChannelUnit(c, unit, sizeof unit);
        unit[kUnitTextLength] = 0;
        char text[50];
        FormatReadingText(c, ReadThreshold(c, 0), unit, text, sizeof text);
        SetChildText(root_, kValue, text, nullptr);
    }

private:
    // Bounded at each use, so every handler works on a valid channel whatever gSlopeChannel holds.
    static int Channel() { return BoundedChannel(gSlopeChannel); }

    void ShowPeriod() {
        int32_t code = ReadSlopePeriod();
        // A code outside the range has no radio to check, so the first period is stored and shown
        // in its place.
        if (code < kFirstSlopePeriod || code > kLastSlopePeriod) {
            code = kFirstSlopePeriod;
            SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.SlopePeriodIndex), code);
        }
        QueueSetupCommitOnce();
        // The reverse of the click mapping: code 22 checks child 5.
        SetChildChecked(root_, code - kCodeOfChild, 1);
    }

    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetChildText(root_, kEnable, Tr(kTxtCdPenteOu), Tr(kTxtCdActive));
        SetChildText(label_, 1, Tr(kTxtCdPeriode), nullptr);
        for (int k = kFirstPeriod; k <= kLastPeriod; ++k) SetChildText(root_, k, PeriodCaption(k + kCodeOfChild), nullptr);
        const ConditionRecord rec = ReadCondition(EditedTriggerCondition());
        // Reads the same S1 set in which the threshold window keeps its S1 membership, so a tick
        // in either window shows in the other when both edit the same condition and channel.
        SetChildChecked(root_, kEnable, ChannelSetHasBit(rec.S1Channels, Channel()) ? 1 : 0);
        ShowSlopeValue();
        ShowPeriod();
        return S_OK;
    }

    HRESULT OnEnableClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        RunLockedChannelOp(&EditedTriggerCondition()->S1Channels, Channel(), SenderChecked(sender) ? 1 : 0);
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnValueClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int c = Channel();
        // Sized like the keypad's own title field, so a long channel label is cut here to a length
        // that fits there.
        char title[sizeof gNumericEntry.title];
        std::snprintf(title, sizeof title, "%s %s", Tr(kTxtCdPenteVoie), ChannelLabelText(c).c_str());
        // The keypad call is given no channel, so the active channel is set before it.
        gActiveChannel = static_cast<uint8_t>(c);
        OpenChannelValueKeypad(title, ReadThreshold(c, 0), false, &Wnd_Pente::OnValueEntered);
        return S_OK;
    }

    // Static, as the keypad calls it without a window; the amplitude is stored even when Shown()
    // is null.
    static void OnValueEntered() {
        if (gNumericEntry.result != 1) return;
        // The amplitude is the channel's S1: its raw code follows as the
        // threshold window's does, or conditions and alarms on S1 would
        // keep comparing with the old value.
        StoreThreshold(Channel(), 0, gNumericEntry.value);
        QueueSetupCommitOnce();
        if (Wnd_Pente* shown = Shown()) shown->ShowSlopeValue();
    }

    HRESULT OnPeriodClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // Radio 10 stores code 27. Positions outside the radios are ignored, which keeps the
        // stored code within the captions' range.
        if (index >= kFirstPeriod && index <= kLastPeriod)
            SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.SlopePeriodIndex), index + kCodeOfChild);
        QueueSetupCommitOnce();
        return S_OK;
    }

    XRPtr<IXRGrid> root_, label_;
};

}  // namespace

// Yields null if the allocation fails.
CustomUserControl* MakeWndPente(const UserControlClass& type) { return new (std::nothrow) Wnd_Pente(type); }
