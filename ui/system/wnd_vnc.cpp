/*
 * Two pop-ups for remote access: one switches the Modbus server and sets its port, the other
 * changes the remote-screen password and restarts that server's program. Each opens a keypad whose
 * completion is a static function without an object, so each window registers itself in a global
 * pointer that the completion tests and its destructor clears. Modbus changes go into gSetup
 * through the locked setters, and the commit of the record is then queued. The typed password
 * stays in its window until OK writes it.
 */
#include "ui/system/wnd_vnc.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "platform/os/os_shell.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "remote/modbus_server.h"
#include "remote/remote_services.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/system/vnc_password.h"

namespace {

constexpr int kCaptionChild = 1;
constexpr int kStateChild = 2;
constexpr int kPortCaptionChild = 3;
constexpr int kPortButtonChild = 4;
constexpr int32_t kHighestPort = 65535;
// Pause between storing the password and starting the server program again.
constexpr uint32_t kRestartPauseMs = 250;

class Wnd_Modbus;
// Set once the root grid has loaded. OnPortEntered goes through it, as the window may be gone when
// the keypad answers.
Wnd_Modbus* gModbusWindow = nullptr;

class Wnd_Modbus : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Modbus() override {
        // The test keeps a newer window registered when an older one is destroyed after it.
        if (gModbusWindow == this) gModbusWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdModbus", &grdModbus, "chkgrdEnable", &chkgrdEnable, "btngrdPort",
                                        &btngrdPort, "btnInfo", &btnInfo);
        if (grdModbus) grdModbus->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Modbus::OnRootLoaded));
        if (chkgrdEnable) chkgrdEnable->AddClickEventHandler(CreateDelegate(this, &Wnd_Modbus::OnEnableClick));
        if (btngrdPort) btngrdPort->AddClickEventHandler(CreateDelegate(this, &Wnd_Modbus::OnPortClick));
        if (btnInfo) btnInfo->AddClickEventHandler(CreateDelegate(this, &Wnd_Modbus::OnCloseClick));
        return hr;
    }

    // Redraws the box and the port button from the stop flag and the stored port. The port can be
    // changed only while the server is stopped: flag 1 clears the box and enables the button,
    // another value does the reverse.
    void ShowServerState() {
        const bool stopped = gModbusStopFlag.load() == 1;
        SetCheckBoxChecked(chkgrdEnable, stopped ? 0 : 1);
        SetButtonEnabled(btngrdPort, stopped ? 1 : 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(Port()));
        if (btngrdPort) btngrdPort->SetContent(ToWide(text).c_str());
    }

private:
    // Widens byte by byte, which is right for ASCII such as the port's digits; the captions go
    // through ToWideScratch instead.
    static std::u16string ToWide(const char* text) { return std::u16string(text, text + std::strlen(text)); }
    // The lock covers just this read, so callers touch their elements without holding it.
    static uint32_t Port() {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        return gSetup.ModbusPort;
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        gModbusWindow = this;
        SetChildText(grdModbus, kCaptionChild, Tr(kTxtMbServeurModbus), nullptr);
        if (chkgrdEnable) chkgrdEnable->SetContent(ToWideScratch(Tr(kTxtMbEtatServeur)));
        SetChildText(grdModbus, kPortCaptionChild, Tr(kTxtMbPort), nullptr);
        ShowServerState();
        return E_NOTIMPL;
    }

    // A toggle of the server's actual state, not of the box.
    HRESULT OnEnableClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (gModbusStopFlag.load() == 0) {
            SetLockedByte(&gSetup.ModbusSwitch, 0);
            StopModbusServer();
        } else {
            SetLockedByte(&gSetup.ModbusSwitch, 1);
            StartModbusThread();
        }
        PostUiAction(CommitSetupRecord);
        // The click has already changed the box by itself; this sets it again from the server's
        // flag.
        ShowServerState();
        return E_NOTIMPL;
    }

    HRESULT OnPortClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Clears what an earlier use of the shared keypad record left, so it must come before the
        // fields below are filled.
        ResetNumericEntry();
        std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s", Tr(kTxtMbPort));
        // This text only informs the user; the range is enforced in OnPortEntered.
        std::snprintf(gNumericEntry.limitsText, sizeof gNumericEntry.limitsText, "%s", Tr(kTxtMbPortLimites));
        gNumericEntry.value = Port();
        gNumericEntry.unit[0] = '\0';
        gNumericEntry.unitGiven = 1;
        gNumericEntry.noPrefix = 1;
        gNumericEntry.integerOnly = 1;
        gNumericEntry.noSign = 1;
        gNumericEntry.multiplier = 1;
        OpenNumericKeypad(&Wnd_Modbus::OnPortEntered);
        return E_NOTIMPL;
    }

    static void OnPortEntered() {
        // Without an accepted entry the stored port stays as it is.
        if (gNumericEntry.result != 1) return;
        const int32_t port = AcceptedModbusPort(gNumericEntry.value);
        if (port == 0) {
            // A port the server cannot listen on is refused, not stored.
            ShowErrorMessage(Tr(kTxtMbPortRefuse));
            return;
        }
        // The setter wants an int32_t pointer. A port of 1 to 65535 reads the same signed or
        // unsigned, so the cast does not alter the value.
        SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.ModbusPort), port);
        PostUiAction(CommitSetupRecord);
        // The port is stored even when the window has gone; only the redraw needs it.
        if (gModbusWindow) gModbusWindow->ShowServerState();
    }

    HRESULT OnCloseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return E_NOTIMPL;
    }

    XRPtr<IXRGrid> grdModbus;
    XRPtr<IXRCheckBox> chkgrdEnable;
    XRPtr<IXRButton> btngrdPort, btnInfo;
};

class Wnd_VNC;
Wnd_VNC* gVncWindow = nullptr;

class Wnd_VNC : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    // Wipes the password on every way out, also when the window goes without OK or Cancel.
    ~Wnd_VNC() override {
        if (gVncWindow == this) gVncWindow = nullptr;
        Forget();
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdVNCPass", &grdVNCPass, "txtTitre", &txtTitre, "tbxMotPass", &tbxMotPass,
                                        "btnClavier", &btnClavier, "grdExit", &grdExit, "btnExitCancel", &btnExitCancel,
                                        "btnExitOK", &btnExitOK);
        if (btnClavier) btnClavier->AddClickEventHandler(CreateDelegate(this, &Wnd_VNC::OnKeyboardClick));
        if (btnExitCancel) btnExitCancel->AddClickEventHandler(CreateDelegate(this, &Wnd_VNC::OnCancelClick));
        if (btnExitOK) btnExitOK->AddClickEventHandler(CreateDelegate(this, &Wnd_VNC::OnOkClick));
        gVncWindow = this;
        char prompt[100];
        std::snprintf(prompt, sizeof prompt, "%s %s", Tr(kTxtVnSaisirMotDePasse), "VNC");
        SetTextBlockText(txtTitre, prompt, nullptr);
        // The stored password is loaded at once, so its length shows as bullets and OK without
        // typing writes the same password back.
        password_ = ReadVncPassword();
        ShowMasked();
        return hr;
    }

private:
    void ShowMasked() {
        if (tbxMotPass) tbxMotPass->SetText(MaskedText(password_).c_str());
    }
    // Overwrites the characters first, because clear() alone resets the length and leaves them in
    // the buffer.
    void Forget() {
        for (char& c : password_) c = '\0';
        password_.clear();
    }

    HRESULT OnKeyboardClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        char prompt[100];
        std::snprintf(prompt, sizeof prompt, "%s VNC", Tr(kTxtVnSaisirMotDePasse));
        OpenMaskedTextKeypad(prompt, static_cast<int32_t>(kVncPasswordLength), &Wnd_VNC::OnPasswordEntered);
        return E_NOTIMPL;
    }

    static void OnPasswordEntered() {
        // One byte more than the longest password, for the terminating zero.
        char typed[kVncPasswordLength + 1] = {};
        const bool taken = TakeTextKeypadText(typed, sizeof typed);
        // Done before the test below, so the keypad keeps no copy of the text even when the entry
        // was not taken.
        ForgetTextKeypadText();
        if (!taken || !gVncWindow) return;
        // The old password is wiped before the assignment, which could otherwise move to a new
        // buffer or leave the tail of a longer text behind.
        gVncWindow->Forget();
        gVncWindow->password_ = typed;
        for (char& c : typed) c = '\0';
        gVncWindow->ShowMasked();
    }

    HRESULT OnOkClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The server reads its password as it starts: stop, store, start.
        StopServer();
        // Written here and nowhere else in this window: until OK, a typed password exists only in
        // password_.
        WriteVncPassword(password_);
        OsSleep(kRestartPauseMs);
        OsShellExecute(kRemoteScreenProgram, "", false);
        Forget();
        ClosePopup(1);
        return E_NOTIMPL;
    }

    // Every process of the server's name in one snapshot of the list.
    static void StopServer() {
        // When the process list cannot be read, nothing is stopped and OnOkClick goes on with the
        // storing and the start.
        std::vector<std::string> names;
        if (!OsListProcessNames(&names)) return;
        for (const std::string& name : names) {
            // The comparison is case-sensitive and accepts these two spellings. Two processes of
            // the same name lead to two calls.
            if (name == "WINVNC.EXE" || name == "WINVNC.exe") OsTerminateProcessNamed(name.c_str());
        }
    }

    // Leaves the stored password and the running server untouched.
    HRESULT OnCancelClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        Forget();
        ClosePopup(1);
        return E_NOTIMPL;
    }

    XRPtr<IXRGrid> grdVNCPass;
    XRPtr<IXRTextBlock> txtTitre;
    XRPtr<IXRTextBox> tbxMotPass;
    XRPtr<IXRButton> btnClavier;
    XRPtr<IXRGrid> grdExit;
    XRPtr<IXRButton> btnExitCancel, btnExitOK;
    std::string password_;
};

}  // namespace

int32_t AcceptedModbusPort(double value) {
    // The negated test also refuses NaN, which fails every comparison. The range is checked before
    // rounding: 0.6 and 65535.4 are refused although they would round to 1 and 65535, while 502.4
    // gives 502.
    if (!(value >= 1) || value > kHighestPort) return 0;
    return static_cast<int32_t>(std::lround(value));
}

// Counts bytes, so a text of six ASCII characters gives six bullets and an empty one gives none.
std::u16string MaskedText(const std::string& text) { return std::u16string(text.size(), u'\u2022'); }

CustomUserControl* MakeWndModbus(const UserControlClass& type) { return new (std::nothrow) Wnd_Modbus(type); }
CustomUserControl* MakeWndVnc(const UserControlClass& type) { return new (std::nothrow) Wnd_VNC(type); }
