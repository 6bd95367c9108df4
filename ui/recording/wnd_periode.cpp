/*
 * Runs two pop-ups of radio buttons, one storing the recording period and the other the averaging
 * period of one channel. The shared base class finds the panel, the radios and the exit button by
 * name and connects their handlers. Once the panel has loaded, the derived window writes the texts
 * and marks the current choice; a click stores the new value, queues its application and closes
 * the window. A radio's position in the panel is its value, so the order of the panel's children
 * must match the constants and the table here.
 */
#include "ui/recording/wnd_periode.h"

#include <cstdio>
#include <new>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/value_format.h"
#include "ui/channels/page_voie.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"

namespace {

constexpr int kPeriodChoices = 20;
// Child 0 stands for period index 19, so the twenty choices cover indices 19 to 38.
constexpr int32_t kFirstChoiceIndex = 19;
// Counted from the first child: indices 19 to 26 are not offered in analysis mode.
constexpr int kAnalysisHiddenChoices = 8;
constexpr float kDimmedOpacity = 0.15f;
constexpr int kAveragingChoices = 7;
// The position in this table is the code stored in SamplingPeriodCode, so reordering it would
// change the meaning of stored setups.
const int kAveragingMs[kAveragingChoices] = {1, 2, 5, 10, 20, 50, 100};

int32_t* SamplingIndexField() { return reinterpret_cast<int32_t*>(&gSetup.SamplingSpeedIndex); }

// The radio choices of one panel and an exit button; the two period windows
// differ in their names, the number of choices and what a choice stores.
class PeriodWindow : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

protected:
    struct Names {
        const char* panel;
        const char* choiceFormat;  // with the choice's number, from 10
        int choices;
        const char* exit;
    };

    // A missing element makes the result E_FAIL but does not stop the loop, so the choices that do
    // exist still answer clicks.
    HRESULT BindChoices(const Names& names) {
        HRESULT hr = FindElement(names.panel, &panel_);
        char name[32];
        for (int k = 0; k < names.choices; ++k) {
            // Names count from 10: the first of twenty radios ends in 10 and the last in 29.
            std::snprintf(name, sizeof name, names.choiceFormat, k + 10);
            XRPtr<IXRRadioButton> radio;
            if (FAILED(FindElement(name, &radio))) {
                hr = E_FAIL;
                continue;
            }
            radio->AddClickEventHandler(CreateDelegate(this, &PeriodWindow::OnChoiceClick));
        }
        XRPtr<IXRButton> exit;
        if (FAILED(FindElement(names.exit, &exit)))
            hr = E_FAIL;
        else
            exit->AddClickEventHandler(CloseOnExitClick);
        // Texts and the checked mark wait for the panel's own loaded event; without a panel they
        // are never set, though the radios still take clicks.
        if (panel_) panel_->AddLoadedEventHandler(CreateDelegate(this, &PeriodWindow::OnPanelLoaded));
        return hr;
    }

    virtual HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) = 0;
    virtual HRESULT OnChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) = 0;

    XRPtr<IXRGrid> panel_;
};

class Wnd_Periode : public PeriodWindow {
public:
    using PeriodWindow::PeriodWindow;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        return BindChoices({"grdPeriode", "rbtgrdPeriode_%d", kPeriodChoices, "btnPeriodeExit"});
    }

private:
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) override {
        if (!sender || !args) return E_INVALIDARG;
        for (int k = 0; k < kPeriodChoices; ++k) SetChildText(panel_, k, PeriodText(k + kFirstChoiceIndex), nullptr);
        if (gSetup.AnalysisMode == 1) {
            // In this mode the external clock is turned off as soon as the panel loads, not only
            // when a period is clicked.
            SetLockedByte(&gSetup.ExternalClock, 0);
            for (int k = 0; k < kAnalysisHiddenChoices; ++k) SetChildVisible(panel_, k, 0);
            if (static_cast<int32_t>(gSetup.SamplingSpeedIndex) < kFirstChoiceIndex)
                SetLockedInt(SamplingIndexField(), kFirstChoiceIndex);
        } else {
            SetChildVisible(panel_, 0, 1);
            for (int k = 0; k < kPeriodChoices; ++k) {
                // With a minimum index of 22, children 0 to 2 (indices 19 to 21) are disabled and
                // faded, and child 3 is the first that can be chosen.
                if (k + kFirstChoiceIndex >= gMinSamplingPeriodIndex) continue;
                SetChildEnabled(panel_, k, 0);
                SetChildOpacity(panel_, k, kDimmedOpacity);
            }
        }
        QueueSetupCommitOnce();
        ShowPeriod();
        return S_OK;
    }

    void ShowPeriod() {
        int count = 0;
        GetChildCount(panel_, &count);
        const int32_t index = static_cast<int32_t>(gSetup.SamplingSpeedIndex);
        if (count < index - kFirstChoiceIndex) SetLockedInt(SamplingIndexField(), kFirstChoiceIndex);
        const int32_t shown = static_cast<int32_t>(gSetup.SamplingSpeedIndex) - kFirstChoiceIndex;
        // A stored index below 19 has no radio: 12 gives -7, and nothing is checked.
        if (shown >= 0 && shown < kPeriodChoices) SetChildChecked(panel_, shown, 1);
        QueueSetupCommitOnce();
    }

    HRESULT OnChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) override {
        if (!sender || !args) return E_INVALIDARG;
        // The window's own openers refuse it during a run; the power-analysis
        // page does not, so the window refuses a change itself.
        if (gAcquisitionState != kAcqIdle) return S_OK;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kPeriodChoices) return S_OK;
        SetLockedByte(&gSetup.ExternalClock, 0);
        // The clicked position is turned back into a table index: the third radio, position 2,
        // stores 21.
        SetLockedInt(SamplingIndexField(), index + kFirstChoiceIndex);
        QueueSetupCommitOnce();
        ClosePopup(1);
        return S_OK;
    }
};

class Wnd_SamplingPeriod : public PeriodWindow {
public:
    using PeriodWindow::PeriodWindow;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr =
            BindChoices({"grdSamplingPeriode", "rbtgrdSampPeriode_%d", kAveragingChoices, "btnSamplingPeriodeExit"});
        // The channel the window stores for, fixed as it opens: a channel
        // the command link selects meanwhile changes nothing here.
        channel = gSamplingDialogChannel;
        return hr;
    }

private:
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) override {
        if (!sender || !args) return E_INVALIDARG;
        const int active = gActiveChannel;
        // The slot test comes first because it guards the array reads after it. The result only
        // adds "(x2)" to the labels; the code stored by a click is the same either way.
        const bool doubled = active < kAnalogChannelSlots &&
                             (gSetup.ChannelType[active] == 2 || gSetup.ChannelType[active] == 7) &&
                             gSetup.ptWires[active] == 1;
        char text[32];
        for (int k = 0; k < kAveragingChoices; ++k) {
            std::snprintf(text, sizeof text, "%d ms %s", kAveragingMs[k], doubled ? " (x2) " : " ");
            char16_t wide[32];
            AnsiToWide(wide, 32, text);
            SetChildString(panel_, k, wide);
        }
        if (channel < kAnalogChannelSlots) {
            const uint8_t code = gSetup.SamplingPeriodCode[channel];
            // A stored code outside the table leaves every radio unchecked.
            if (code < kAveragingChoices) SetChildChecked(panel_, code, 1);
        }
        return S_OK;
    }

    HRESULT OnChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) override {
        if (!sender || !args) return E_INVALIDARG;
        const int code = IndexInParent(sender);
        // A channel beyond the analog slots has no averaging code, so the click stores nothing and
        // the window stays open.
        if (code < 0 || code >= kAveragingChoices || channel >= kAnalogChannelSlots) return S_OK;
        SetLockedByte(&gSetup.SamplingPeriodCode[channel], code);
        // Only this channel is queued for application, where the recording period queues a commit
        // of the setup.
        QueueChannelApply(channel);
        ClosePopup(1);
        return S_OK;
    }

    uint8_t channel = 0;
};

}  // namespace

// Gives null when memory runs out, as new does not throw here; the caller has to test for it.
CustomUserControl* MakeWndPeriode(const UserControlClass& type) { return new (std::nothrow) Wnd_Periode(type); }
CustomUserControl* MakeWndSamplingPeriod(const UserControlClass& type) {
    return new (std::nothrow) Wnd_SamplingPeriod(type);
}
