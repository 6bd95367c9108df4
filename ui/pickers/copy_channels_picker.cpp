// The choice of the channels that receive a copy of the edited channel's
// settings (pop-up 60, 70 on the ten-input model). Nothing changes until
// OK: the copy then runs on the main processing thread, under the data
// lock, with the scales applied again after it.
#include <cstring>

#include "acquisition/channel_scale_apply.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/pickers/channel_picker_base.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"

ChannelSet gCopyTargets = {};
int32_t gCopyTargetsTab = 0;
ChannelSet gCopyTargets10 = {};
int32_t gCopyTargetsTab10 = 0;

namespace {

constexpr float kUnreachableOpacity = 0.15f;
constexpr int kSelectGroupChild = 1;

// The targets OK hands to the main processing thread; guarded by
// gDataMutex.
ChannelSet gPendingCopyTargets = {};

class CopyChannelsPicker : public ChannelPickerBase {
public:
    CopyChannelsPicker(const UserControlClass& type, bool tenInputs, ChannelSet* targets, int32_t* tab)
        : ChannelPickerBase(type, tenInputs), targets_(targets), tab_(tab) {}

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindFamily(true);
        if (FAILED(BindElements("grdAcquisitionVoie", &root_, "grdGroupeSelection", &grdGroupeSelection,
                                "btnExitCancel", &cancel_, "btnExitOK", &ok_)))
            hr = E_FAIL;
        if (root_) root_->AddLoadedEventHandler(CreateDelegate(this, &CopyChannelsPicker::OnRootLoaded));
        HookTabs(this, &CopyChannelsPicker::OnGroupButton);
        Hook(grdGroupeSelection, kSelectGroupChild, CreateDelegate(this, &CopyChannelsPicker::OnSelectGroup));
        HookElements(grdVoieSelection, kTabElements, this, &CopyChannelsPicker::OnChannelBox);
        if (cancel_) cancel_->AddClickEventHandler(CreateDelegate(this, &CopyChannelsPicker::OnCancel));
        if (ok_) ok_->AddClickEventHandler(CreateDelegate(this, &CopyChannelsPicker::OnOk));
        return hr;
    }

private:
    static bool SpecialSource() { return gActiveChannel >= kSpecialChannelFirst; }

    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        SetChildText(grdGroupeSelection, kSelectGroupChild, Tr(kTxtPkSelectGroup), nullptr);
        std::memset(targets_, 0, sizeof *targets_);
        *tab_ = SpecialSource() ? kSpecialTab : 0;
        SetElementVisible(grdFonctionSelection.Get(), 0);
        SetElementVisible(grdGroupeSelection.Get(), 1);
        ShowTabBar();
        // An analog input's settings go to analog inputs only, a special
        // input's to special inputs only.
        if (!SpecialSource()) {
            if (!TenInputs()) ShowEnabled(grdGroupeOngletVoie, ButtonOfTab(kSpecialTab), false, kUnreachableOpacity);
        } else {
            // The ten-input layout disables its special tab too.
            for (int tab = 0; tab < kTabCount; ++tab) {
                const bool shown = !TenInputs() || tab == 0 || tab == kSpecialTab;
                if (shown && (tab != kSpecialTab || TenInputs()))
                    ShowEnabled(grdGroupeOngletVoie, ButtonOfTab(tab), false, kUnreachableOpacity);
            }
        }
        FillChannelBoxes(*tab_);
        return S_OK;
    }

    void FillChannelBoxes(int tab) {
        // The ten-input layout shows module A's tab beside the special one:
        // its special boxes stay out of reach of an analog source.
        const bool enabled = !(TenInputs() && !SpecialSource() && tab == kSpecialTab);
        for (int i = 0; i < kTabElements; ++i) {
            if (tab == kSpecialTab && i >= kSpecialElements) {
                SetChildVisible(grdVoieSelection, i, 0);
                continue;
            }
            SetChildVisible(grdVoieSelection, i, 1);
            const int channel = ChannelOfElement(tab, i);
            SetChildChecked(grdVoieSelection, i, ChannelSetHasBit(*targets_, channel));
            ShowCaption(grdVoieSelection, i, channel);
            if (TenInputs()) ShowEnabled(grdVoieSelection, i, enabled, enabled ? 1.0f : kDimmedOpacity);
        }
    }

    bool AllTicked() const {
        for (int i = 0; i < Elements(); ++i)
            if (!IsChildChecked(grdVoieSelection, i)) return false;
        return true;
    }

    void ReadBoxes() {
        for (int i = 0; i < kTabElements; ++i) {
            const int channel = ChannelOfElement(*tab_, i);
            if (IsChildChecked(grdVoieSelection, i)) {
                ChannelSetAdd(targets_, channel);
            } else {
                ChannelSetRemove(targets_, channel);
            }
        }
    }

    void ShowSelectCaption() {
        SetChildText(grdGroupeSelection, kSelectGroupChild, Tr(AllTicked() ? kTxtPkUnselectGroup : kTxtPkSelectGroup),
                     nullptr);
        SetChildChecked(grdGroupeSelection, kSelectGroupChild, 0);
    }

    HRESULT OnGroupButton(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        *tab_ = TabOfButton(sender);
        FillChannelBoxes(*tab_);
        return S_OK;
    }

    HRESULT OnChannelBox(IXRDependencyObject*, XRRoutedEventArgs*) {
        ReadBoxes();
        ShowSelectCaption();
        return S_OK;
    }

    HRESULT OnSelectGroup(IXRDependencyObject*, XRRoutedEventArgs*) {
        const int tick = AllTicked() ? 0 : 1;
        for (int i = 0; i < Elements(); ++i) SetChildChecked(grdVoieSelection, i, tick);
        ShowSelectCaption();
        ReadBoxes();
        return S_OK;
    }

    HRESULT OnOk(IXRDependencyObject*, XRRoutedEventArgs*) {
        // The walk reaches the special inputs through boxes 0-3 of their
        // tab only; a select-group tick of the collapsed boxes copies
        // nothing past 203.
        ChannelSet targets = {};
        for (int n = 0; n < kFunctionChannelFirst; ++n)
            if (ChannelSetHasBit(*targets_, n)) ChannelSetAdd(&targets, n);
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) gPendingCopyTargets = targets;
        }
        PostUiAction(CopyChannelSettingsToTargetsAction);
        ClosePopup(1);
        return S_OK;
    }

    HRESULT OnCancel(IXRDependencyObject*, XRRoutedEventArgs*) {
        ClosePopup(1);
        return S_OK;
    }

    ChannelSet* targets_;
    int32_t* tab_;
    XRPtr<IXRGrid> root_, grdGroupeSelection;
    XRPtr<IXRButton> cancel_, ok_;
};

}  // namespace

void CopyChannelSettingsToTargetsAction() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return;
    for (int n = 0; n < kFunctionChannelFirst; ++n) {
        if (!ChannelSetHasBit(gPendingCopyTargets, n)) continue;
        gCopyTargetChannel = static_cast<uint8_t>(n);
        CopyChannelSettings();
    }
    ChannelSetClear(&gPendingCopyTargets);
    ApplyAllChannelScales();
    // Already on the main processing thread: the commit runs here rather
    // than from the queue this action is part of.
    CommitSetupRecord();
}

CustomUserControl* MakeWndValidationVoieMultiple(const UserControlClass& type) {
    return MakePicker<CopyChannelsPicker>(type, false, &gCopyTargets, &gCopyTargetsTab);
}
CustomUserControl* MakeWndValidationVoieMultiple10Channels(const UserControlClass& type) {
    return MakePicker<CopyChannelsPicker>(type, true, &gCopyTargets10, &gCopyTargetsTab10);
}
