/*
 * Runs three service windows with the timer ticks and queued actions behind them. The first leads
 * to the adjustment page, switches demonstration mode and queues a calibration action once a
 * confirmation is answered. The second shows a bar that follows the clock while the adjustment
 * runs as a queued action. The third changes the battery coefficient or the minimum backlight, as
 * gReglageMode says, in the live configuration and saves it on closing. Timer callbacks receive no
 * window object of these classes, so the second and third windows are reached through global
 * pointers that their destructors clear.
 */
#include "ui/service/service_windows.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "acquisition/fpga_bringup.h"
#include "acquisition/sample_fifo.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "menus/backlight.h"
#include "menus/calibration_actions.h"
#include "platform/os/os_clock.h"
#include "core/clock_texts.h"
#include "texts/text_tables.h"
#include "ui/service/service_rules.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int32_t kAttentionWindow = 7;
constexpr int32_t kAdjustPage = 12;
constexpr uint32_t kEtalonnageTimer = 6;
constexpr uint32_t kEtalonnagePeriodMs = 1000;
constexpr uint32_t kReglageTimer = 5;
constexpr uint32_t kReglagePeriodMs = 330;
constexpr int kValueChild = 5;

// Stores one configuration byte as a single atomic write. The relaxed order promises nothing about
// neighbouring fields, so a change that needs two bytes to be seen together needs more than this.
template <class T>
void StoreConfigByte(T* byte, T value) {
    // The battery monitor reads the configuration on its own thread.
    std::atomic_ref<T>(*byte).store(value, std::memory_order_relaxed);
}

class Wnd_Ajustage : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdAjustage", &grdAjustage, "btngrdAjustage_0", &btngrdAjustage_0,
                                        "btngrdAjustage_2", &btngrdAjustage_2, "chkgrdSuppl_0", &chkgrdSuppl_0,
                                        "btngrdAjustage_4", &btngrdAjustage_4);
        for (IXRButton* button : {btngrdAjustage_0.Get(), btngrdAjustage_2.Get(), btngrdAjustage_4.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Ajustage::OnButton));
        if (chkgrdSuppl_0) chkgrdSuppl_0->AddClickEventHandler(CreateDelegate(this, &Wnd_Ajustage::OnDemoMode));
        OnRootLoaded();
        return hr;
    }

private:
    void OnRootLoaded() {
        SetChildText(grdAjustage, 1, Tr(kTxtSvRecuperationCoefsUsine), nullptr);
        OsDateTime at{};
        OsFileTimeToDateTime(gCalibrationFileTime, &at);
        ClockTime time{};
        ClockTimeFromDateTime(at, &time);
        // Both start empty because they are printed below even when FormatTimeAndDate is skipped.
        char timeText[kClockTimeTextSize] = "";
        char dateText[kClockDateTextSize] = "";
        // No calibration file loaded: no date to show.
        if (gCalibrationFileTime != 0) FormatTimeAndDate(time, timeText, dateText, kDateStyleMonthName);
        char when[64];
        std::snprintf(when, sizeof when, "%s %s", timeText, dateText);
        char text[100];
        std::snprintf(text, sizeof text, "%s Total\n%s %s", Tr(kTxtSvEtalonnage), Tr(kTxtSvDateCalibration), when);
        SetChildText(grdAjustage, 3, text, nullptr);
        SetChildText(grdAjustage, 4, Tr(kTxtModeDemo), nullptr);
        SetCheckBoxChecked(chkgrdSuppl_0, gAppConfig.demonstrationMode == 1 ? 1 : 0);
    }

    // Static and free of any capture, because this window is itself among the three popped; after
    // the loop only globals are used.
    static void OnFactoryConfirmed() {
        // The confirmation, this window and the supplementary window go at once.
        for (int i = 0; i < 3; ++i) PopPopup();
        if (gAttentionResult != 1) return;
        PostUiActionOnce(RestoreFactoryCalibrationAction);
    }

    HRESULT OnButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The choice rests on the button's position among its parent's children, not on the number
        // in its name, so moving elements in the layout changes which action runs.
        switch (IndexInParent(sender)) {
        case 0: {
            char text[200];
            std::snprintf(text, sizeof text, "%s %s", Tr(kTxtSvRecuperation), Tr(kTxtSvCoefficientsUsine));
            // The text is emptied first because the next call appends; without this an earlier
            // message would stay in front.
            gAttentionText[0] = 0;
            AppendNarrowText(gAttentionText, kAttentionTextLength, text);
            OpenWindowWithCompletion(kAttentionWindow, [] { OnFactoryConfirmed(); });
            break;
        }
        case 2:
            if (gAppConfig.demonstrationMode == 1 || gNoFpga == 1) {
                ShowErrorMessage(Tr(kTxtSvModeDemoImpossible));
                break;
            }
            // The page switch closes this window and those under it.
            ShowPage(kAdjustPage);
            break;
        case 5: ClosePopup(1); break;
        default: break;
        }
        return S_OK;
    }

    HRESULT OnDemoMode(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        bool checked = false;
        chkgrdSuppl_0->GetIsChecked(&checked);
        // The setting is held twice, in the configuration and in gDemoMode. Both change here
        // before the handler returns, and a new place that switches the mode must keep them equal
        // too.
        StoreConfigByte<uint8_t>(&gAppConfig.demonstrationMode, checked ? 1 : 0);
        gDemoMode = checked ? 1 : 0;
        SaveAppConfig();
        return S_OK;
    }

    XRPtr<IXRGrid> grdAjustage;
    XRPtr<IXRButton> btngrdAjustage_0, btngrdAjustage_2;
    XRPtr<IXRCheckBox> chkgrdSuppl_0;
    XRPtr<IXRButton> btngrdAjustage_4;
};

class Wnd_Etalonnage;
Wnd_Etalonnage* gEtalonnageWindow = nullptr;
int32_t gEtalonnageSeconds = 0;

class Wnd_Etalonnage : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Etalonnage() override {
        if (gEtalonnageWindow == this) gEtalonnageWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdEtalonnage", &grdEtalonnage);
        // Stops here because the grid is used without a test below. The window is registered only
        // after this point, so a tick never meets an unbound grid, and on failure no adjustment is
        // queued.
        if (FAILED(hr)) return hr;
        SetChildText(grdEtalonnage, 0, Tr(kTxtSvEtalonnageEnCours), nullptr);
        gEtalonnageWindow = this;
        KillUiTimer(kEtalonnageTimer);
        SetUiTimer(kEtalonnageTimer, kEtalonnagePeriodMs, OnEtalonnageProgressTimer);
        gEtalonnageSeconds = 0;
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRProgressBar> bar;
        if (SUCCEEDED(grdEtalonnage->GetChildren(&children)) && children &&
            SUCCEEDED(children->GetItem(1, &bar)) && bar) {
            // gAdjustDuration must be set before the window loads: the maximum is taken once here,
            // while each tick reads the duration again. With 20 the bar is full at the twentieth
            // tick.
            bar->SetMaximum(static_cast<float>(gAdjustDuration));
            bar->SetValue(0);
        }
        // Queued last, after the bar and timer are set up; calling it directly would hold up
        // OnLoaded until it returned.
        PostUiAction(RunAdjustmentAction);
        return hr;
    }

    void ShowSeconds(int32_t seconds) { SetChildRangeValue(grdEtalonnage, 1, static_cast<float>(seconds)); }

private:
    XRPtr<IXRGrid> grdEtalonnage;
};

class Wnd_Reglage;
Wnd_Reglage* gReglageWindow = nullptr;

class Wnd_Reglage : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Reglage() override {
        // Only the registered window stops the timer. A window in backlight mode never registers,
        // and an older window destroyed late must not stop the timer of its successor.
        if (gReglageWindow == this) {
            gReglageWindow = nullptr;
            KillUiTimer(kReglageTimer);
        }
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdReglage", &grdReglage, "rbtngrdReglage_3", &rbtngrdReglage_3,
                                        "rbtngrdReglage_4", &rbtngrdReglage_4, "btngrdReglage_5", &btngrdReglage_5);
        for (IXRRepeatButton* button : {rbtngrdReglage_3.Get(), rbtngrdReglage_4.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Reglage::OnStepButton));
        if (btngrdReglage_5) btngrdReglage_5->AddClickEventHandler(CreateDelegate(this, &Wnd_Reglage::OnClose));
        // The mode is read here for the layout and again at each step press, so gReglageMode must
        // not change while the window is open; otherwise the battery timer would keep overwriting
        // the text of the other setting.
        const bool battery = gReglageMode == 0;
        SetChildVisible(grdReglage, 0, battery ? 1 : 0);
        SetChildVisible(grdReglage, 1, battery ? 0 : 1);
        SetChildVisible(grdReglage, 2, 0);
        if (battery) {
            gReglageWindow = this;
            ShowBatteryCoefficient();
            KillUiTimer(kReglageTimer);
            SetUiTimer(kReglageTimer, kReglagePeriodMs, OnReglageBatteryTimer);
        } else {
            ShowMinBacklight();
        }
        return hr;
    }

    // Called on loading, at each timer tick and after each battery step. It brings the stored
    // coefficient back into -100..100 and writes it only if that changed it, so an ordinary tick
    // leaves the configuration alone. The range also makes the narrowing to int8_t exact.
    void ShowBatteryCoefficient() {
        const int8_t coefficient = static_cast<int8_t>(ClampBatteryCoefficient(gAppConfig.batteryCorrection));
        if (coefficient != gAppConfig.batteryCorrection) StoreConfigByte<int8_t>(&gAppConfig.batteryCorrection, coefficient);
        char text[100];
        FormatBatteryText(gBatteryFiltered, coefficient, text, sizeof text);
        SetChildText(grdReglage, kValueChild, text, nullptr);
    }

private:
    // Shows the minimum and applies it to the screen. The level passed to SetBacklightLevel is one
    // above the stored one, so 0..62 becomes 1..63 and the lowest setting still asks for level 1.
    void ShowMinBacklight() {
        const uint8_t level = static_cast<uint8_t>(ClampMinimumBacklight(gAppConfig.minimumBacklight));
        if (level != gAppConfig.minimumBacklight) StoreConfigByte<uint8_t>(&gAppConfig.minimumBacklight, level);
        char text[100];
        std::snprintf(text, sizeof text, "%s %d%%", Tr(kTxtSvMiniBacklight), level);
        SetChildText(grdReglage, kValueChild, text, nullptr);
        // The user sees the minimum at once.
        SetBacklightLevel(level + 1u);
    }

    HRESULT OnStepButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Each step changes the live configuration at once; in this class only OnClose saves it.
        // An index other than 3 or 4 merely redraws.
        const int index = IndexInParent(sender);
        if (gReglageMode == 0) {
            StoreConfigByte<int8_t>(&gAppConfig.batteryCorrection,
                                    static_cast<int8_t>(StepBatteryCoefficient(gAppConfig.batteryCorrection, index)));
            ShowBatteryCoefficient();
        } else {
            StoreConfigByte<uint8_t>(&gAppConfig.minimumBacklight,
                                     static_cast<uint8_t>(StepMinimumBacklight(gAppConfig.minimumBacklight, index)));
            ShowMinBacklight();
        }
        return S_OK;
    }

    HRESULT OnClose(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SaveAppConfig();
        KillUiTimer(kReglageTimer);
        ClosePopup(0);
        return S_OK;
    }

    XRPtr<IXRGrid> grdReglage;
    XRPtr<IXRRepeatButton> rbtngrdReglage_3, rbtngrdReglage_4;
    XRPtr<IXRButton> btngrdReglage_5;
};

}  // namespace

void RestoreFactoryCalibrationAction() {
    const uint32_t result = SaveCalibration();
    if (result == 0)
        PostUiCommand(kUiCommandInfoText, Tr(kTxtSvRecuperationEffectuee));
    else
        PostUiCommand(kUiCommandErrorText, Tr(kTxtSvRecuperationEchouee));
}

void OnEtalonnageProgressTimer(HostWindow*, uint32_t) {
    Wnd_Etalonnage* window = gEtalonnageWindow;
    if (!window) return;
    // The bar follows elapsed ticks, not the run's real progress: a run that outlasts
    // gAdjustDuration by more than a tick makes it start again from 0.
    gEtalonnageSeconds = NextProgressSecond(gEtalonnageSeconds, gAdjustDuration);
    window->ShowSeconds(gEtalonnageSeconds);
}

// The -1 keeps a missing window apart from a bar standing at 0.
int32_t EtalonnageProgressValue() { return gEtalonnageWindow ? gEtalonnageSeconds : -1; }

void OnReglageBatteryTimer(HostWindow*, uint32_t) {
    if (Wnd_Reglage* window = gReglageWindow) window->ShowBatteryCoefficient();
}

// Lack of memory gives null here instead of an exception, so the caller has to test the result.
CustomUserControl* MakeWndAjustage(const UserControlClass& type) { return new (std::nothrow) Wnd_Ajustage(type); }
CustomUserControl* MakeWndEtalonnage(const UserControlClass& type) { return new (std::nothrow) Wnd_Etalonnage(type); }
CustomUserControl* MakeWndReglage(const UserControlClass& type) { return new (std::nothrow) Wnd_Reglage(type); }
