/*
 * Implements the four message windows and the two timer callbacks that drive them. A window binds
 * its named elements in OnLoaded, and its grid's loaded handler then copies the global text into
 * the grid and sets up buttons, bar and timer. The question and the progress window register
 * themselves in a global pointer at that point, and the timer callbacks reach them through it.
 * Answers leave through gAttentionResult or the abort function before the window closes. Closing
 * may release the window, so shared state is settled first, and the destructors clean up what a
 * removal from outside leaves behind.
 */
#include "ui/shell/message_windows.h"

#include <new>
#include <string>

#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"

// Looks at the buffers as they stand now, so the text must be stored before this is asked. An id
// outside the table gives false.
bool IsMessageWindowWithoutText(int32_t id) {
    const struct {
        int32_t id;
        const char16_t* text;
    } kTexts[] = {{7, gAttentionText}, {16, gErrorText}, {17, gInfoText}, {50, gProgressText}};
    for (const auto& window : kTexts)
        if (window.id == id) return window.text[0] == 0;
    return false;
}

int32_t gAttentionSeconds = 0;
CustomUserControl* gAttentionWindow = nullptr;
CustomUserControl* gProgressWindow = nullptr;

namespace {

// The text starts at 10 and reaches 0 at tick 10; the window closes on tick 11, one second after
// the zero.
constexpr int kAttentionCountdownSeconds = 10;
// The child numbers are positions in a window's grid, which is also how the click handler tells
// the buttons apart.
constexpr int kTextChild = 0;
constexpr int kBarChild = 1;
constexpr int kFirstButtonChild = 2;
constexpr int kOkChild = 2;
constexpr int kCancelChild = 3;
constexpr int kMaxPercent = 100;
constexpr size_t kWideTextLength = 128;

std::u16string WideText(TextEntry entry) {
    char16_t wide[kWideTextLength];
    AnsiToWide(wide, kWideTextLength, Tr(entry));
    return wide;
}

// "%s \n%S %d %S": the question, then the seconds left before it closes.
std::u16string CountdownText() {
    std::u16string text(gAttentionText);
    // After 3 ticks this is 10 - 3, shown as 7. The number is plain ASCII, so widening it
    // character by character is enough.
    const std::string left = std::to_string(kAttentionCountdownSeconds - gAttentionSeconds);
    text += u" \n" + WideText(kTxtFermetureFenetreDans) + u" " + std::u16string(left.begin(), left.end()) + u" " +
            WideText(kTxtSecondes);
    return text;
}

// A message window stands on the message stack only when it is its top;
// below a pop-up answered meanwhile it is still a pop-up.
bool IsTopMessageWindow(const CustomUserControl* window) { return gMessageStack[gMessageDepth].Get() == window; }

// The question window. With gAttentionCountdown set when its grid loads, it runs the timer and
// counts; a button, the last tick or the destructor ends the count, and countingDown records
// whether this window still owns it.
class Wnd_Attention : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdAttention", &grdAttention, "btngrdAttention_2", &btngrdAttention_2,
                                        "btngrdAttention_3", &btngrdAttention_3);
        if (grdAttention) grdAttention->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Attention::OnGridLoaded));
        // An element that was not found is skipped, so the others still work while the failure
        // goes back in hr.
        for (IXRButton* button : {btngrdAttention_2.Get(), btngrdAttention_3.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Attention::OnButtonClick));
        return hr;
    }

    // Shows the countdown's text; at its last tick answers no and closes.
    HRESULT Tick() {
        SetChildString(grdAttention, kTextChild, CountdownText().c_str());
        if (gAttentionSeconds < kAttentionLastTick) return S_OK;
        // The timer and the flags are settled before Close, which may release this window; with
        // countingDown cleared the destructor has no countdown left to stop.
        KillUiTimer(kTimerAttentionCountdown);
        gAttentionResult = 0;
        gAttentionCountdown = 0;
        countingDown = false;
        return Close();
    }

protected:
    ~Wnd_Attention() override {
        // A later question may have registered itself already; its pointer and its countdown must
        // then stay untouched.
        if (gAttentionWindow != this) return;
        gAttentionWindow = nullptr;
        // Removed from outside while counting: the next question must not
        // inherit the countdown, nor its timer find no window.
        if (!countingDown) return;
        KillUiTimer(kTimerAttentionCountdown);
        gAttentionCountdown = 0;
    }

private:
    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        gAttentionWindow = this;
        if (!gAttentionCountdown) return SetChildString(grdAttention, kTextChild, gAttentionText);
        countingDown = true;
        // The count restarts here since the global still holds the last question's ticks.
        gAttentionSeconds = 0;
        SetUiTimer(kTimerAttentionCountdown, kAttentionCountdownMs, OnAttentionCountdownTimer);
        // The first tick comes a second later, so the starting text is set by hand.
        return SetChildString(grdAttention, kTextChild, CountdownText().c_str());
    }

    HRESULT OnButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        const bool answered = index == kOkChild || index == kCancelChild;
        // Stored before Close, because the opener's handler can run inside it and read the answer.
        if (answered) gAttentionResult = index == kOkChild ? 1 : 0;
        if (gAttentionCountdown) KillUiTimer(kTimerAttentionCountdown);
        gAttentionCountdown = 0;
        countingDown = false;
        return answered ? Close() : S_OK;
    }

    // On the message stack the opener's handler hears of the answer by the
    // window being disabled and enabled again, and removes it; as a pop-up
    // it closes with completion. Either may release this window.
    HRESULT Close() {
        // Holds a reference for the length of the call: disabling the window may make the opener
        // remove it, and it must still exist to be enabled again.
        const XRPtr<IXRCustomUserControl> keep(this);
        if (!IsTopMessageWindow(this)) {
            ClosePopup(1);
            return S_OK;
        }
        SetIsEnabled(false);
        return SetIsEnabled(true);
    }

    XRPtr<IXRGrid> grdAttention;
    XRPtr<IXRButton> btngrdAttention_2;
    XRPtr<IXRButton> btngrdAttention_3;
    bool countingDown = false;
};

// The error window, which stays until its button is pressed. It may stand on the message stack or
// be a pop-up, and it closes by the matching route.
class Wnd_Erreur : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdErreur", &grdErreur, "btnErreur", &btnErreur);
        if (grdErreur) grdErreur->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Erreur::OnGridLoaded));
        if (btnErreur) btnErreur->AddClickEventHandler(CreateDelegate(this, &Wnd_Erreur::OnCloseClick));
        return hr;
    }

private:
    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Ends the text inside the buffer whatever was written there, since the call below reads
        // up to a zero.
        gErrorText[kErrorTextLength - 1] = 0;
        return SetChildString(grdErreur, kTextChild, gErrorText);
    }

    HRESULT OnCloseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // An empty buffer marks window 16 as having no text, so IsMessageWindowWithoutText reports
        // it until the next error is stored.
        gErrorText[0] = 0;
        const XRPtr<IXRCustomUserControl> keep(this);
        if (IsTopMessageWindow(this)) PopMessageWindow();
        else ClosePopup(0);
        return S_OK;
    }

    XRPtr<IXRGrid> grdErreur;
    XRPtr<IXRButton> btnErreur;
};

// The information window, closed by its owner unless gInfoHasButton was set for it. The click
// handler is attached at grid load, when that choice is known, and not in OnLoaded.
class Wnd_Info : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdInfo", &grdInfo, "btnInfo", &btnInfo);
        if (grdInfo) grdInfo->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Info::OnGridLoaded));
        return hr;
    }

private:
    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        gInfoText[kInfoTextLength - 1] = 0;
        SetChildString(grdInfo, kTextChild, gInfoText);
        // The button is asked for one window at a time: a later window that
        // its owner closes must not offer a close of its own.
        const bool withButton = gInfoHasButton != 0;
        gInfoHasButton = 0;
        // Without the flag the button is hidden and gets no handler.
        if (!withButton) return SetChildVisible(grdInfo, kFirstButtonChild, 0);
        return btnInfo ? btnInfo->AddClickEventHandler(CreateDelegate(this, &Wnd_Info::OnCloseClick)) : E_FAIL;
    }

    HRESULT OnCloseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(0);
        return S_OK;
    }

    XRPtr<IXRGrid> grdInfo;
    XRPtr<IXRButton> btnInfo;
};

// The progress window. It polls the worker through gProgressValue at each timer tick and does not
// close itself at 100: the owner or the abort button does that.
class Wnd_Abort : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdAbort", &grdAbort, "btngrdAbort_2", &btngrdAbort_2);
        if (grdAbort) grdAbort->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Abort::OnGridLoaded));
        if (btngrdAbort_2) btngrdAbort_2->AddClickEventHandler(CreateDelegate(this, &Wnd_Abort::OnAbortClick));
        return hr;
    }

    // Moves the bar to the worker's present percent; 0 to 100 fits the signed byte it is converted
    // to.
    void Tick() {
        if (ProgressReader progress = gProgressValue)
            SetChildRangeValue(grdAbort, kBarChild, static_cast<int8_t>(progress()));
    }

protected:
    // The window's removal, whoever closed it: a later tick finds nothing.
    ~Wnd_Abort() override {
        // The reader and the abort function are dropped only while this window is the registered
        // one, so a newer progress window keeps its own.
        if (gProgressWindow != this) return;
        gProgressWindow = nullptr;
        gProgressAbort = nullptr;
        gProgressValue = nullptr;
        KillUiTimer(kTimerProgress);
    }

private:
    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetChildString(grdAbort, kTextChild, gProgressText);
        SetChildRangeValue(grdAbort, kBarChild, 0);
        gProgressWindow = this;
        // A null abort function means the work can't be stopped, so the button is hidden.
        SetChildVisible(grdAbort, kFirstButtonChild, gProgressAbort ? 1 : 0);
        // A caller without progress passes a value outside 0 to 100.
        ProgressReader progress = gProgressValue;
        // Decided once, at load: a first reading of 100 shows the bar, 101 or a missing reader
        // hides it for the window's whole life.
        SetChildVisible(grdAbort, kBarChild, progress && progress() <= kMaxPercent ? 1 : 0);
        // Started last, once the window is registered and its bar stands at 0; at 33 ms the bar
        // moves about 30 times a second.
        SetUiTimer(kTimerProgress, kProgressPeriodMs, OnProgressTimer);
        return S_OK;
    }

    HRESULT OnAbortClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Called before the pop-up closes, because the window's destructor clears gProgressAbort.
        if (void (*abort)() = gProgressAbort) abort();
        ClosePopup(0);
        return S_OK;
    }

    XRPtr<IXRGrid> grdAbort;
    XRPtr<IXRButton> btngrdAbort_2;
};

}  // namespace

void OnAttentionCountdownTimer(HostWindow*, uint32_t) {
    // Counted before Tick, which compares the new number with the last tick and shows the seconds
    // left from it.
    ++gAttentionSeconds;
    // The cast holds because Wnd_Attention's grid load is what stores this pointer.
    auto* window = static_cast<Wnd_Attention*>(gAttentionWindow);
    if (!window) {
        // No question to count for: a stray timer.
        KillUiTimer(kTimerAttentionCountdown);
        return;
    }
    window->Tick();
}

void OnProgressTimer(HostWindow*, uint32_t) {
    // A tick that arrives with no window registered or no reader set does nothing.
    if (gProgressWindow && gProgressValue) static_cast<Wnd_Abort*>(gProgressWindow)->Tick();
}

// The makers return null when memory runs out instead of throwing, so the caller has to check.
CustomUserControl* MakeWndAttention(const UserControlClass& type) { return new (std::nothrow) Wnd_Attention(type); }
CustomUserControl* MakeWndErreur(const UserControlClass& type) { return new (std::nothrow) Wnd_Erreur(type); }
CustomUserControl* MakeWndInfo(const UserControlClass& type) { return new (std::nothrow) Wnd_Info(type); }
CustomUserControl* MakeWndAbort(const UserControlClass& type) { return new (std::nothrow) Wnd_Abort(type); }
