/*
 * Lets the user choose where the logic diagram goes, how high its trace is and how many screens
 * the chart has. Clicks write straight into gSetup through the locked setters and then queue
 * CommitSetupRecord; the outside-the-screens box is the exception, as it sets a separate flag and
 * queues nothing. The handlers tell their buttons apart by the place in the parent, so the order
 * of the children in the layout is part of the logic. The two Show methods read gSetup and are
 * called with gDataMutex held.
 */
#include "ui/chart/dialogs/wnd_diagramme.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/ft_page_state.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int kChartScreensMax = 10;

class Wnd_Diagramme : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        BindElements("grdDiagramme", &root_, "grdDiagrammeLogique", &logic_, "chkgrdDiagrammeLogique_0", &outside_,
                     "rbtgrdDiagrammeLogique_1", &top_, "rbtgrdDiagrammeLogique_2", &bottom_,
                     "rbtngrdDiagrammeLogique_4", &lower_, "rbtngrdDiagrammeLogique_5", &higher_,
                     "grdDiagrammeNbEcran", &screens_, "rbtngrdDiagrammeNbEcran_1", &fewer_,
                     "rbtngrdDiagrammeNbEcran_2", &more_, "btnDiagrammeExit", &exit_);
        if (outside_) outside_->AddClickEventHandler(CreateDelegate(this, &Wnd_Diagramme::OnOutsideCheck));
        for (IXRRadioButton* radio : {top_.Get(), bottom_.Get()})
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_Diagramme::OnPositionRadio));
        // A repeat button raises its click again and again while held down, so the handlers move
        // their value by one step a call.
        for (IXRRepeatButton* button : {lower_.Get(), higher_.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Diagramme::OnHeightRepeat));
        for (IXRRepeatButton* button : {fewer_.Get(), more_.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Diagramme::OnScreenCountRepeat));
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &Wnd_Diagramme::OnExit));
        SetChildText(logic_, 0, Tr(kTxtPdLogiqueDehors), nullptr);
        SetChildText(logic_, 1, Tr(kTxtPdEnHaut), nullptr);
        SetChildText(logic_, 2, Tr(kTxtPdEnBas), nullptr);
        // When the lock is not had in time the window still opens, with its captions but without
        // the stored values.
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) {
            ShowLogicGroup();
            ShowScreenCount();
        }
        return S_OK;
    }

    // Expects the caller to hold gDataMutex. With logic switched off the whole group is hidden and
    // its contents are left as they were.
    void ShowLogicGroup() {
        if (gSetup.LogicEnabled == 0) {
            SetElementVisible(logic_.Get(), 0);
            return;
        }
        SetElementVisible(logic_.Get(), 1);
        SetChildChecked(logic_, 0, gLogicOutsideScreens == 1);
        // Position 0 marks radio 1, any other value radio 2; OnPositionRadio stores the place less
        // one to match.
        SetChildChecked(logic_, gSetup.LogicPosition != 0 ? 2 : 1, 1);
        char text[100];
        std::snprintf(text, sizeof text, "%s %d%% %s", TrVariant(kTxtPdHauteurLogique, 0), gSetup.LogicTraceHeight,
                      TrVariant(kTxtPdHauteurLogique, 1));
        SetChildText(logic_, 3, text, nullptr);
    }

    // Does more than show: a stored count outside the allowed range is corrected in gSetup too.
    // With 8 screens stored and 3 channels recorded, 3 is written and shown; a stored 0 becomes 1.
    // Expects the caller to hold gDataMutex.
    void ShowScreenCount() {
        const int limit = MaxChartScreens(CountSelectedChannels(gSetup.RecordedChannels));
        int count = gSetup.ChartLayout.BandCount;
        if (count > limit) count = limit;
        if (count < 1) count = 1;
        if (count != gSetup.ChartLayout.BandCount) SetLockedByte(&gSetup.ChartLayout.BandCount, count);
        char text[64];
        std::snprintf(text, sizeof text, "%d %s", count, Tr(count == 1 ? kTxtPdEcran : kTxtPdEcrans));
        SetChildText(screens_, 0, text, nullptr);
        // Queued whether or not the count was corrected; OnScreenCountRepeat relies on this after
        // a step.
        PostUiAction(CommitSetupRecord);
    }

    HRESULT OnOutsideCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        bool checked = false;
        if (outside_) outside_->GetIsChecked(&checked);
        gLogicOutsideScreens = checked ? 1 : 0;
        return S_OK;
    }

    HRESULT OnPositionRadio(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == 1 || index == 2) SetLockedByte(&gSetup.LogicPosition, index - 1);
        PostUiAction(CommitSetupRecord);
        return S_OK;
    }

    HRESULT OnHeightRepeat(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // Taken before the height is read, so that the step is worked out and written under one
        // lock. Without the lock the click is dropped: nothing changes and no commit is queued.
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (!data.held()) return S_OK;
        const int height = gSetup.LogicTraceHeight;
        int next = height;
        // Keeps the height within 1..100. At either end next stays equal to height, so the setting
        // is not written again.
        if (index == 4 && height > 1) next = height - 1;
        if (index == 5 && height < 100) next = height + 1;
        if (next != height) {
            SetSettingU16(&gSetup.LogicTraceHeight, static_cast<uint16_t>(next));
            ShowLogicGroup();
        }
        PostUiAction(CommitSetupRecord);
        return S_OK;
    }

    HRESULT OnScreenCountRepeat(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (!data.held()) return S_OK;
        const int count = gSetup.ChartLayout.BandCount;
        const int limit = MaxChartScreens(CountSelectedChannels(gSetup.RecordedChannels));
        int next = count;
        // The limit is worked out afresh for each click, since it follows the recorded channels.
        // Going down does not test it: a stored 8 with a limit of 3 steps to 7, and
        // ShowScreenCount then cuts it to 3.
        if (index == 1 && count > 1) next = count - 1;
        if (index == 2 && count < limit) next = count + 1;
        if (next != count) {
            SetLockedByte(&gSetup.ChartLayout.BandCount, next);
            ShowScreenCount();
        } else {
            // The other branch gets its commit from ShowScreenCount, so this one is for a count
            // already at its end.
            PostUiAction(CommitSetupRecord);
        }
        return S_OK;
    }

    HRESULT OnExit(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> root_, logic_, screens_;
    XRPtr<IXRCheckBox> outside_;
    XRPtr<IXRRadioButton> top_, bottom_;
    XRPtr<IXRRepeatButton> lower_, higher_, fewer_, more_;
    XRPtr<IXRButton> exit_;
};

}  // namespace

// No channel still gives 1 screen, 4 channels give 4 and 14 give 10. The display and the buttons
// both take their limit from here, so they cannot disagree.
int MaxChartScreens(int recordedChannels) {
    // The chart has ten screens at most, whatever the record holds.
    return std::clamp(recordedChannels, 1, kChartScreensMax);
}

CustomUserControl* MakeWndDiagramme(const UserControlClass& type) { return new (std::nothrow) Wnd_Diagramme(type); }
