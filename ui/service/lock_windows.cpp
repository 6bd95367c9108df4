/*
 * Takes the recorder lock through its cycle of countdown, lock window and unlocking by quick
 * presses, and runs the supplementary settings window from which a lock is asked for. A confirmed
 * request starts the countdown, whose last tick sets gRecorderLocked, stores the state and opens
 * the lock window. Timer 16 serves both the countdown and the second allowed between unlock
 * presses, so it is killed before it is armed for either. LockCountdownTick and UnlockPress do the
 * counting, and the code here acts on what they return. OpenLockWindowUnlessOpen and
 * CloseLockWindow test gRecorderLocked first, so a request overtaken by a newer one does nothing.
 */
#include "ui/service/lock_windows.h"

#include <cstdio>
#include <new>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/melody_request.h"
#include "core/saved_state.h"
#include "core/text_lookup.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "remote/keyboard_lock.h"
#include "core/file_layer.h"
#include "texts/text_tables.h"
#include "ui/service/service_rules.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"

// Ticks of the countdown so far, advanced through LockCountdownTick and put back to 0 by
// StartLockCountdown.
uint32_t gLockCountdown = 0;
uint32_t gUnlockPresses = 0;

namespace {

constexpr uint32_t kLockTimer = 16;
constexpr uint32_t kLockPeriodMs = 1000;
constexpr int32_t kAdjustmentWindow = 6;
constexpr int32_t kAttentionWindow = 7;
constexpr int32_t kLockWindow = 54;
constexpr int32_t kBrightnessWindow = 58;
constexpr int32_t kModbusWindow = 67;
constexpr int32_t kCoverPage = 1;
constexpr int32_t kTestPatternPage = 18;
constexpr uint8_t kBeepMelody = 6;
constexpr char kLockWindowClass[] = "Wnd_Verrouillage";

// These two tell which use timer 16 is in: the one in use holds 16, the other 0. Arming the timer
// for one use clears the mark of the other.
uint32_t gLockCountdownTimer = 0;
uint32_t gUnlockTimer = 0;

// The state file's copy of the lock, written under the data lock.
void StoreLockState(int16_t locked) {
    // If the lock is not had in time, the saved copy keeps its earlier value; the code here goes
    // by gRecorderLocked.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (hold.held()) gSavedState.RemoteLockState = locked;
}

// A window already open keeps its count of presses; only a new one starts again from 0.
void OpenLockWindow() {
    if (IsWindowClassOpen(kLockWindowClass)) return;
    gUnlockPresses = 0;
    OpenWindow(kLockWindow);
}

class Wnd_Suppl : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdSuppl", &grdSuppl, "chkgrdSuppl_0", &chkgrdSuppl_0, "btngrdSuppl_1",
                                        &btngrdSuppl_1, "btngrdSuppl_3", &btngrdSuppl_3, "btngrdSuppl_5",
                                        &btngrdSuppl_5, "btngrdSuppl_6", &btngrdSuppl_6, "btngrdSuppl_7",
                                        &btngrdSuppl_7, "btngrdSuppl_8", &btngrdSuppl_8);
        if (chkgrdSuppl_0) chkgrdSuppl_0->AddClickEventHandler(CreateDelegate(this, &Wnd_Suppl::OnKeyBeep));
        for (IXRButton* button : {btngrdSuppl_1.Get(), btngrdSuppl_3.Get(), btngrdSuppl_6.Get(), btngrdSuppl_7.Get(),
                                  btngrdSuppl_8.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Suppl::OnButton));
        if (btngrdSuppl_5) btngrdSuppl_5->AddClickEventHandler(CreateDelegate(this, &Wnd_Suppl::OnClose));
        // Called directly once the elements are bound, since it writes through grdSuppl and the
        // check box.
        OnRootLoaded();
        return hr;
    }

private:
    void OnRootLoaded() {
        SetChildText(grdSuppl, 0, Tr(kTxtSvBipClavier), nullptr);
        SetChildText(grdSuppl, 2, Tr(kTxtSvVerrouillage), nullptr);
        SetChildText(grdSuppl, 4, Tr(kTxtSvAjustageElectrique), nullptr);
        SetChildText(grdSuppl, 7, Tr(kTxtFwLuminositeEcran), nullptr);
        SetChildText(grdSuppl, 9, Tr(kTxtSvEcranDemarrage), nullptr);
        SetChildText(grdSuppl, 11, Tr(kTxtMbServeurModbus), nullptr);
        // SetupValidatedFlag is used here as the key beep setting: this box shows it and OnKeyBeep
        // writes it. Just the value 1 shows as ticked.
        SetCheckBoxChecked(chkgrdSuppl_0, gSavedState.SetupValidatedFlag == 1 ? 1 : 0);
    }

    HRESULT OnKeyBeep(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        bool checked = false;
        chkgrdSuppl_0->GetIsChecked(&checked);
        // The host window reads it at every touch.
        SetLockedByte(&gSavedState.SetupValidatedFlag, checked ? 1 : 0);
        return S_OK;
    }

    // Runs when the attention window has been answered. A result other than 1 starts no countdown
    // and leaves the supplementary window open.
    static void OnLockConfirmed() {
        if (gAttentionResult != 1) return;
        // The confirmation, whose close has begun, goes at once; the
        // supplementary window under it closes after it.
        PopPopup();
        ClosePopup(1);
        StartLockCountdown();
    }

    HRESULT OnButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The cases are places in grdSuppl, not the numbers in the buttons' names: btngrdSuppl_7
        // is wired to this handler, yet there is no case 7.
        switch (IndexInParent(sender)) {
        case 1:
            // Emptied first because the warning is appended to whatever the text holds.
            gAttentionText[0] = 0;
            AppendNarrowText(gAttentionText, kAttentionTextLength, Tr(kTxtSvAvertissementVerrouillage));
            OpenWindowWithCompletion(kAttentionWindow, [] { OnLockConfirmed(); });
            break;
        case 3:
            if (RejectIfRunningPopup() == 0) OpenWindow(kAdjustmentWindow);
            break;
        case 6: OpenWindow(kBrightnessWindow); break;
        // IsFileMissing returns 0 when the marker is there, which leads to the test pattern, page
        // 18; otherwise the cover, page 1, is shown.
        case 8: ShowPage(IsFileMissing(kScreenTestMarker) == 0 ? kTestPatternPage : kCoverPage); break;
        case 10: OpenWindow(kModbusWindow); break;
        default: break;
        }
        return S_OK;
    }

    HRESULT OnClose(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grdSuppl;
    XRPtr<IXRCheckBox> chkgrdSuppl_0;
    XRPtr<IXRButton> btngrdSuppl_1, btngrdSuppl_3, btngrdSuppl_5, btngrdSuppl_6, btngrdSuppl_7, btngrdSuppl_8;
};

class Wnd_Verrouillage : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr =
            BindElements("grdVerrouillage", &grdVerrouillage, "btngrdVerrouillage_0", &btngrdVerrouillage_0);
        if (btngrdVerrouillage_0)
            btngrdVerrouillage_0->AddClickEventHandler(CreateDelegate(this, &Wnd_Verrouillage::OnUnlockPress));
        // Presses counted before this window opened do not count towards it.
        gUnlockPresses = 0;
        return hr;
    }

private:
    // Each press short of the last gives the next one a fresh second. Five presses 0.8 s apart
    // unlock, although they take 3.2 s in all; after a gap of 1.2 s OnUnlockTimer has put the
    // count back to 0 and the next press is the first again.
    HRESULT OnUnlockPress(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (UnlockPress(&gUnlockPresses)) {
            // The timer and the lock state are settled before the window is closed, and no member
            // is touched after that.
            KillUiTimer(kLockTimer);
            gUnlockTimer = 0;
            gLockCountdownTimer = 0;
            gRecorderLocked = 0;
            gLockWindowFlag = 0;
            StoreLockState(0);
            ClosePopupOfClass(kLockWindowClass);
            return S_OK;
        }
        // The second of the previous press may still be running; killing the timer first makes the
        // new second a whole one.
        KillUiTimer(kLockTimer);
        gLockCountdownTimer = 0;
        SetUiTimer(kLockTimer, kLockPeriodMs, OnUnlockTimer);
        gUnlockTimer = kLockTimer;
        return S_OK;
    }

    XRPtr<IXRGrid> grdVerrouillage;
    XRPtr<IXRButton> btngrdVerrouillage_0;
};

}  // namespace

// Called during a running countdown, this begins it again from 0 instead of adding a second one.
void StartLockCountdown() {
    KillUiTimer(kLockTimer);
    gUnlockTimer = 0;
    gLockCountdown = 0;
    SetUiTimer(kLockTimer, kLockPeriodMs, OnLockCountdownTimer);
    gLockCountdownTimer = kLockTimer;
}

void OnLockCountdownTimer(HostWindow*, uint32_t) {
    // The tick is told whether the recorder is already locked, so that a lock from elsewhere can
    // end the countdown without a second window.
    const LockTick tick = LockCountdownTick(&gLockCountdown, gRecorderLocked != 0);
    if (tick.beep) gMelodyRequest = kBeepMelody;
    if (!tick.stopTimer) return;
    KillUiTimer(kLockTimer);
    gLockCountdownTimer = 0;
    // Locked from outside meanwhile: its window stands already.
    if (!tick.openWindow) return;
    gRecorderLocked = 1;
    StoreLockState(1);
    OpenLockWindow();
}

void OnUnlockTimer(HostWindow*, uint32_t) {
    gUnlockPresses = 0;
    // The timer would go on firing every second, so it is stopped after its first run; the next
    // press arms it again.
    KillUiTimer(kLockTimer);
    gUnlockTimer = 0;
}

void OpenLockWindowUnlessOpen() {
    // The flag must be set by whoever asks for the lock: this function opens the window but does
    // not lock the recorder.
    if (gRecorderLocked == 0) return;  // unlocked again before this came
    OpenLockWindow();
}

void CloseLockWindow() {
    if (gRecorderLocked != 0) return;  // locked again before this came
    // Timer 16 is killed only in its unlock use. Without this test a countdown running under the
    // same number would be stopped too.
    if (gUnlockTimer != 0) {
        KillUiTimer(kLockTimer);
        gUnlockTimer = 0;
    }
    gUnlockPresses = 0;
    ClosePopupOfClass(kLockWindowClass);
}

CustomUserControl* MakeWndSuppl(const UserControlClass& type) { return new (std::nothrow) Wnd_Suppl(type); }
CustomUserControl* MakeWndVerrouillage(const UserControlClass& type) {
    return new (std::nothrow) Wnd_Verrouillage(type);
}
