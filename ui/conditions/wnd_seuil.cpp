// The threshold window (pop-up 45) of one channel of a start or stop
// combination, and its alarm twin (pop-up 19): for S1 and S2, whether the
// channel takes part, the value, and the direction. The trigger window
// also chooses level or edge, which belongs to the whole condition.
#include "ui/conditions/condition_windows.h"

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
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

namespace {

// Children of a threshold panel.
enum TriggerPanelChild { kEnable = 0, kValue = 1, kAbove = 2, kBelow = 3, kRising = 4, kFalling = 5,
                         kTriggerWarningIcon = 6, kTriggerWarningText = 7 };
// Here child 2 is below and child 3 above, the reverse of the trigger panel, and the warning
// follows at 4 and 5 because there are no edge radios. Using one enum on the other window's panel
// would check or read the wrong direction.
enum AlarmPanelChild { kAlarmBelow = 2, kAlarmAbove = 3, kAlarmWarningIcon = 4, kAlarmWarningText = 5 };

// The pointer forms reach into the stored record, for changes through RunLockedChannelOp; the
// const reference forms below serve for reading the copy that Refresh takes. In both, s is 0 for
// S1 and anything else means S2.
ChannelSet* Members(ConditionRecord* c, int s) { return s == 0 ? &c->S1Channels : &c->S2Channels; }
ChannelSet* BelowSet(ConditionRecord* c, int s) { return s == 0 ? &c->S1BelowChannels : &c->S2BelowChannels; }
const ChannelSet& Members(const ConditionRecord& c, int s) { return s == 0 ? c.S1Channels : c.S2Channels; }
const ChannelSet& BelowSet(const ConditionRecord& c, int s) { return s == 0 ? c.S1BelowChannels : c.S2BelowChannels; }

// The two windows differ in their names, their condition and channel, the
// trigger window's edge choice and the alarm window's below-first order.
struct PanelNames {
    const char* root;
    const char* panel;   // %d: 1 or 2
    const char* enable;
    const char* value;
    const char* sense;   // %d, then the radio's own number
    const char* exit;
};
// The patterns are filled in by OnLoaded: sense with panel 2 and radio 3 gives rbtgrdSeuilS2_3.
// Both sets of names must keep the same order and number of %d, as the same calls format them.
const PanelNames kTriggerNames = {"grdSeuil", "grdSeuilS%d", "chkgrdSeuilS%d_0", "btngrdSeuilS%d_1",
                                  "rbtgrdSeuilS%d_%d", "btngrdSeuil_2"};
const PanelNames kAlarmNames = {"grdSeuilAlarme", "grdAlarmeS%d", "chkgrdAlarmeS%d_0", "btngrdAlarmeS%d_1",
                                "rbtgrdAlarmeS%d_%d", "btngrdSeuilAlarme_2"};

// One body serves both windows, with Alarm choosing names, child positions, record and channel at
// compile time. Each instantiation has its own Shown() pointer, so an alarm window and a trigger
// window do not replace one another there. OnLoaded hooks both panels to shared handlers, which
// use PanelOf to find the threshold meant; Refresh then redraws both panels from the stored
// record.
template <bool Alarm>
class ThresholdWindow : public ConditionWindow<ThresholdWindow<Alarm>> {
    using Base = ConditionWindow<ThresholdWindow<Alarm>>;

public:
    using Base::Base;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const PanelNames& n = Alarm ? kAlarmNames : kTriggerNames;
        HRESULT hr = S_OK;
        this->BindGrid(n.root, &root_, &hr);
        char name[64];
        // s counts from 0 in the code and from 1 in the element names.
        for (int s = 0; s < 2; ++s) {
            std::snprintf(name, sizeof name, n.panel, s + 1);
            this->BindGrid(name, &panel_[s], &hr);
            std::snprintf(name, sizeof name, n.enable, s + 1);
            this->HookClick(name, &ThresholdWindow::OnEnableClick, &hr);
            std::snprintf(name, sizeof name, n.value, s + 1);
            this->HookClick(name, &ThresholdWindow::OnValueClick, &hr);
            // The radio numbers in the names match their child positions: 2 and 3 for the alarm
            // panel, 2 to 5 for the trigger panel.
            for (int k = 2; k <= (Alarm ? 3 : 5); ++k) {
                std::snprintf(name, sizeof name, n.sense, s + 1, k);
                this->HookClick(name, &ThresholdWindow::OnSenseClick, &hr);
            }
        }
        this->HookClick(n.exit, CloseOnExitClick, &hr);
        this->HookLoaded(root_, &ThresholdWindow::OnPanelLoaded);
        this->MarkShown();
        return hr;
    }

    // Reads the record once, so both panels are drawn from the same copy.
    void Refresh() {
        const int c = Channel();
        const ConditionRecord rec = ReadCondition(Condition());
        for (int s = 0; s < 2; ++s) {
            const XRPtr<IXRGrid>& p = panel_[s];
            const float value = ReadThreshold(c, s);
            const bool member = ChannelSetHas(Members(rec, s), c) != 0;
            const bool below = ChannelSetHas(BelowSet(rec, s), c) != 0;
            SetChildChecked(p, kEnable, member ? 1 : 0);
            // The out-of-view warning is given only for a threshold the channel takes part in. The
            // text buffer starts empty, so an earlier warning is cleared when it no longer
            // applies.
            const bool warn = member && !IsValueInView(c, s);
            char warning[100] = "";
            if (Alarm) {
                SetChildText(p, kValue, EngineeringText(c, value).c_str(), nullptr);
                SetChildChecked(p, below ? kAlarmBelow : kAlarmAbove, 1);
                if (warn) std::snprintf(warning, sizeof warning, "%s", Tr(kTxtCdDeclHorsZone));
                SetChildText(p, kAlarmWarningText, warning, nullptr);
                SetChildVisible(p, kAlarmWarningIcon, warn ? 1 : 0);
            } else {
                SetChildText(p, kValue, ReadingWithUnit(c, value, 101).c_str(), nullptr);
                // Direction and mode together pick one of four radios: a channel in the below set
                // gives child 3 when LevelMode is 1 and child 5, falling, otherwise.
                if (rec.LevelMode == 1)
                    SetChildChecked(p, below ? kBelow : kAbove, 1);
                else
                    SetChildChecked(p, below ? kFalling : kRising, 1);
                if (warn) std::snprintf(warning, sizeof warning, "%s%d %s", Tr(kTxtCdSeuilS), s + 1, Tr(kTxtCdHorsZone));
                SetChildText(p, kTriggerWarningText, warning, nullptr);
                SetChildVisible(p, kTriggerWarningIcon, warn ? 1 : 0);
            }
        }
    }

private:
    // Fetched anew on each call, so the static keypad answer can use it without a window.
    static ConditionRecord* Condition() { return Alarm ? EditedAlarmCondition() : EditedTriggerCondition(); }
    // The two windows read different globals; the alarm window's is set by the table row click in
    // the alarm set-up window.
    static int Channel() { return BoundedChannel(Alarm ? gAlarmTableChannel : gThresholdChannel); }

    // The panel (0 S1, 1 S2) the element sits in.
    int PanelOf(IXRDependencyObject* sender) const {
        auto* element = dynamic_cast<IXRUIElement*>(sender);
        // Only a parent equal to the S2 panel gives 1. Everything else, including an element that
        // fails the cast, counts as S1, so the handlers must be hooked only to direct children of
        // the two panels.
        return element && panel_[1] && element->Parent() == panel_[1].Get() ? 1 : 0;
    }

    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int s = 0; s < 2; ++s) {
            SetChildText(panel_[s], kEnable, Tr(s == 0 ? kTxtCdSeuilS1 : kTxtCdSeuilS2), nullptr);
            if (Alarm) {
                // Direction text 1 goes with below and 0 with above, so the indices are crossed
                // here to suit the alarm panel's child order.
                SetChildText(panel_[s], kAlarmBelow, TrVariant(kTxtCdDirections, 1), nullptr);
                SetChildText(panel_[s], kAlarmAbove, TrVariant(kTxtCdDirections, 0), nullptr);
            } else {
                // The trigger panel has the order of the texts, so text k goes to child 2 + k.
                for (int k = 0; k < 4; ++k) SetChildText(panel_[s], kAbove + k, TrVariant(kTxtCdDirections, k), nullptr);
            }
        }
        Refresh();
        return S_OK;
    }

    HRESULT OnEnableClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Sets or clears one channel's bit in the S1 or S2 set, leaving the other channels'
        // membership to the operation's own channel argument.
        RunLockedChannelOp(Members(Condition(), PanelOf(sender)), Channel(), SenderChecked(sender) ? 1 : 0);
        QueueSetupCommitOnce();
        // Ticking or clearing the box can bring up or remove the warning, which depends on
        // membership.
        Refresh();
        return S_OK;
    }

    HRESULT OnValueClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The panel decides which threshold is edited; OnValueEntered gets that number back from
        // EnteredThreshold.
        OpenThresholdKeypad(Channel(), PanelOf(sender), &ThresholdWindow::OnValueEntered);
        return S_OK;
    }

    static void OnValueEntered() {
        // Without a result of 1 neither the threshold nor the display changes.
        if (gNumericEntry.result != 1) return;
        StoreThreshold(Channel(), EnteredThreshold(), gNumericEntry.value);
        QueueSetupCommitOnce();
        if (ThresholdWindow* shown = Base::Shown()) shown->Refresh();
    }

    HRESULT OnSenseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int s = PanelOf(sender);
        const int index = IndexInParent(sender);
        ConditionRecord* rec = Condition();
        if (Alarm) {
            // The alarm panel changes the direction bit alone and leaves LevelMode as it is. The
            // new choice affects no other text or icon here, so there is no Refresh.
            if (index == kAlarmBelow || index == kAlarmAbove)
                RunLockedChannelOp(BelowSet(rec, s), Channel(), index == kAlarmBelow ? 1 : 0);
            QueueSetupCommitOnce();
            return S_OK;
        }
        if (index >= kAbove && index <= kFalling) {
            // The direction and the level-or-edge choice change together.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            // If the lock is not obtained in time neither value is written, and the Refresh below
            // puts the radios back to the stored state.
            if (hold.held()) {
                const bool below = index == kBelow || index == kFalling;
                RunLockedChannelOp(BelowSet(rec, s), Channel(), below ? 1 : 0);
                // Children 2 and 3 mean level, 4 and 5 edge: a click on falling (5) sets the below
                // bit and LevelMode 0. LevelMode is shared by S1 and S2, so a click in one panel
                // can move the checked radio in the other, which is why Refresh redraws both.
                SetLockedByte(&rec->LevelMode, index <= kBelow ? 1 : 0);
            }
        }
        QueueSetupCommitOnce();
        Refresh();
        return S_OK;
    }

    XRPtr<IXRGrid> root_;
    XRPtr<IXRGrid> panel_[2];
};

}  // namespace

// As with the alarm variant below, a failed allocation gives null.
CustomUserControl* MakeWndSeuil(const UserControlClass& type) { return new (std::nothrow) ThresholdWindow<false>(type); }
CustomUserControl* MakeWndSeuilAlarme(const UserControlClass& type) {
    return new (std::nothrow) ThresholdWindow<true>(type);
}
