#include "ui/shell/host_window_hook.h"

#include <cstdio>
#include <string>

#include "core/idle_time.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "menus/backlight.h"
#include "platform/os/os_time.h"
#include "core/file_layer.h"
#include "texts/text_tables.h"
#include "ui/shell/file_playback.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/progress_boxes.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/status_bar.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"
#include "core/melody_request.h"
#include "ui/shell/close_hook.h"
#include "core/instrument_locks.h"
#include "core/ui_command.h"
#include "core/ui_message_log.h"
#include "ui/shell/app.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/xy/page_xy.h"
#include "ui/system/wnd_ssid.h"
#include "ui/service/lock_windows.h"
#include "ui/files/wnd_fichier.h"

SharedWord<uint8_t> gPowerQuestionOpen = 0;

namespace {
constexpr uint8_t kKeyClickMelody = 6;

// The texts of posted UiCommands are copied into slots of their own: the
// poster's buffer may be written again (the next message of the same kind)
// while the user-interface thread still shows the first. Both sides copy
// under the lock; a slot is reused after 32 posts not yet handled.
constexpr int kPostedTextSlots = 32;
constexpr size_t kPostedTextSize = 1024;
char gPostedTexts[kPostedTextSlots][kPostedTextSize];
int gNextPostedText = 0;

OsCriticalSection* PostedTextLock() {
    static OsCriticalSection* section = OsCreateCriticalSection();
    return section;
}

intptr_t KeepPostedText(const char* text) {
    if (text == nullptr) return 0;
    OsEnterCriticalSection(PostedTextLock());
    const int slot = gNextPostedText;
    gNextPostedText = (slot + 1) % kPostedTextSlots;
    std::snprintf(gPostedTexts[slot], kPostedTextSize, "%s", text);
    OsLeaveCriticalSection(PostedTextLock());
    return slot + 1;
}
}  // namespace

std::string TakePostedUiText(intptr_t lParam, bool* present) {
    if (present != nullptr) *present = lParam > 0 && lParam <= kPostedTextSlots;
    if (lParam <= 0 || lParam > kPostedTextSlots) return std::string();
    OsEnterCriticalSection(PostedTextLock());
    std::string text(gPostedTexts[lParam - 1]);
    OsLeaveCriticalSection(PostedTextLock());
    return text;
}

bool PostUiCommandToHostWindow(uint32_t code, const char* text) {
    LogUiCommand(code, text);
    return PostMainWindowMessage(kWmUser, code, KeepPostedText(text));
}

bool PostCloseToHostWindow() { return PostMainWindowMessage(kWmClose, 0, 0); }

void RegisterHostWindowPosts() { RegisterUiCommandPosts(PostUiCommandToHostWindow, PostCloseToHostWindow); }

intptr_t MainWindowProc(void*, HostWindow*, uint32_t message, uintptr_t wParam, intptr_t lParam,
                        bool* handled) {
    *handled = true;
    switch (message) {
    case kWmClose:
        CloseInstrument();
        return 0;
    case kWmLButtonDown: {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gIdlePassCount = 0;
        if (gSavedState.AutoDimEnabled == 1) RestoreBacklight();
        if (gSavedState.SetupValidatedFlag == 1) gMelodyRequest = kKeyClickMelody;
        // The runtime still routes the touch into the page.
        *handled = false;
        return 0;
    }
    case kWmLButtonUp:
    case kWmMouseMove:
        *handled = false;
        return 0;
    case kWmPaint:
        return 0;
    case kWmRecolourBrushes:
        UpdateSharedBrushColours();
        return 0;
    case kWmNotifyTopPopup:
        NotifyTopPopup();
        return 0;
    case kWmWlanNotification:
        Wnd_SSID::ShowConnectionState(static_cast<uint32_t>(wParam));
        return 0;
    case kWmUser: {
        bool present = false;
        const std::string text = TakePostedUiText(lParam, &present);
        DispatchUiCommand(static_cast<uint32_t>(wParam), present ? text.c_str() : nullptr);
        return 0;
    }
    default:
        *handled = false;
        return 0;
    }
}

namespace {

constexpr uint32_t kPowerOffWaitMs = 500;
constexpr int kAttentionWindow = 7;
constexpr int kErrorWindow = 16;
// Setup byte 23449: the display kind the measurement page follows.
constexpr size_t kDisplayKindOffset = 23449;

// The token of OnPowerOffAnswer on the attention window, 0 when unhooked.
int gPowerAnswerToken = 0;

XRPtr<IXRCustomUserControlBase> TopMessageWindow() {
    XRPtr<IXRCustomUserControlBase> element;
    if (gMessageStack[gMessageDepth]) gMessageStack[gMessageDepth]->GetRuntimeControl(&element);
    return element;
}

// The answer of the power-off question: the attention window signals it by
// being disabled and enabled again; only the change to enabled carries it.
HRESULT OnPowerOffAnswer(IXRDependencyObject* sender, XRBoolChangedEventArgs* args) {
    if (!args || !args->newValue) return E_FAIL;
    if (auto* window = dynamic_cast<IXRCustomUserControlBase*>(sender)) {
        window->RemoveIsEnabledChangedEventHandler(gPowerAnswerToken);
    }
    gPowerAnswerToken = 0;
    const bool yes = gAttentionResult == 1;
    PopMessageWindow();
    if (!yes) {
        gPowerQuestionOpen = 0;
        return S_OK;
    }
    OsSleep(kPowerOffWaitMs);
    FlushInternalStore();
    OsSleep(kPowerOffWaitMs);
    PostCloseToMainWindow();
    return S_OK;
}

void AskPowerOff() {
    gPowerQuestionOpen = 1;
    AnsiToWide(gAttentionText, kAttentionTextLength, Tr(kTxtVoulezVousArreterLEnregistreur));
    gAttentionCountdown = 1;
    gAttentionResult = 0;
    const uint8_t depth = gMessageDepth;
    const bool hadWindow = static_cast<bool>(gMessageStack[depth]);
    OpenMessageWindow(kAttentionWindow);
    XRPtr<IXRCustomUserControlBase> window = TopMessageWindow();
    // No new window (before the first page, or refused): the question may
    // be asked again.
    if (!window || (hadWindow && gMessageDepth == depth)) {
        gPowerQuestionOpen = 0;
        return;
    }
    window->AddIsEnabledChangedEventHandler(OnPowerOffAnswer, &gPowerAnswerToken);
}

void ShowLowBatteryMessage() {
    AnsiToWide(gErrorText, kErrorTextLength, Tr(kTxtBatterieFaible));
    OpenMessageWindow(kErrorWindow);
}

void ShowMeasurementPage() {
    uint8_t kind = 0;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held()) kind = reinterpret_cast<const uint8_t*>(&gSetup)[kDisplayKindOffset];
    }
    ShowPage(kind == 1 ? 9 : kind == 2 ? 11 : 10);
}

// Code 24: a stepped review load has begun. It opens no wait window here,
// so the code 11 that ends it must close nothing: without this note it
// would close whatever window the user has opened meanwhile.
bool sReviewWaitNoted = false;

void NoteReviewWait() { sReviewWaitNoted = true; }

void CloseTopWindowUnlessReviewWait() {
    if (sReviewWaitNoted) {
        sReviewWaitNoted = false;
        return;
    }
    PopPopup();
}

}  // namespace

void DispatchUiCommand(uint32_t code, const char* text) {
    switch (code) {
    case 1: AskPowerOff(); break;
    case 2: case 3: case 5: case 6: case 7: RefreshStatusBar(); break;
    case 4: ShowStatusRemoteError(); break;
    case 8: ShowSaveProgressBox(); break;
    case 9: ShowCopyProgressBox(); break;
    case 10: ShowTraceProgressBox(); break;
    case 11: CloseTopWindowUnlessReviewWait(); break;
    case 13: ShowDiskTooSlowError(); break;
    case 14: ShowErrorMessage(Tr(kTxtErreurInconnu)); break;
    case 15: RefreshFileWindow(); break;
    case 16:
        if (text) ShowErrorMessage(text);
        break;
    case 18: case 25:
        if (code == 25) DispatchXyPageCommand(code);
        DispatchFtPageCommand(code);
        break;
    case 23: case 27: case 28: case 32: case 33: case 34:
        DispatchFtPageCommand(code);
        break;
    case 19: ShowPage(6); break;
    case 20: ShowPage(4); break;
    case 21: ShowPage(3); break;
    case 22: ShowMeasurementPage(); break;
    case 24: NoteReviewWait(); break;
    case 30: ReturnArgument(0); break;
    case 31: ShowLowBatteryMessage(); break;
    case 35: ShowPage(gCurrentPageId); break;
    case 36: OpenLockWindowUnlessOpen(); break;
    case 37: CloseLockWindow(); break;
    case 39: ResetFilePlayback(); break;
    case 40: ShowReplayOfRunningRun(); break;
    case 41: ShowReplayOfStoredRun(); break;
    case 38:
        if (text) {
            gInfoHasButton = 1;
            ShowInfoMessage(text);
        }
        break;
    // 12, 17, 26 and 29 are reserved.
    default: break;
    }
}
