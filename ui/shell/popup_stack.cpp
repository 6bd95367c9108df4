/*
 * Keeps two stacks of windows laid over the page, pop-ups that open and close on timer ticks and
 * message windows that appear at once, each window paired with the backdrop added to the grid just
 * before it. A pop-up is pushed transparent; one tick shows it and the next ends the opening, and
 * closing likewise hides it on one tick and removes it on the next. The page timers are paused
 * when a transition starts and resumed when it ends. gPopupOpening and gPopupClosing each hold
 * back the other transition's ticks, and the single close timer serves the slot gClosingPopupIndex
 * names.
 */
#include "ui/shell/popup_stack.h"

#include <cstring>
#include <memory>

#include "storage/low_battery_mark.h"
#include "ui/shell/app.h"
#include "ui/shell/host_window_hook.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/user_control_classes.h"

XRPtr<IXRCustomUserControl> gPopupStack[kPopupSlots];
XRPtr<IXRRectangle> gPopupBackdrops[kPopupSlots];
uint8_t gPopupDepth = 0;
// The slot the close timer works on. It falls below gPopupDepth when a window is opened over one
// still closing, and keeps its old value once the close is over.
uint8_t gClosingPopupIndex = 0;
uint8_t gPopupOpening = 0;
uint8_t gPopupClosing = 0;
XRPtr<IXRCustomUserControl> gMessageStack[kPopupSlots];
XRPtr<IXRRectangle> gMessageBackdrops[kPopupSlots];
uint8_t gMessageDepth = 0;

namespace {

constexpr uint32_t kTransitionPeriodMs = 1;
constexpr int kTopSlot = kPopupSlots - 1;

XRPtr<IXRCustomUserControlBase> ElementOf(IXRCustomUserControl* window) {
    XRPtr<IXRCustomUserControlBase> element;
    if (window) window->GetRuntimeControl(&element);
    return element;
}

void SetOpacities(int slot, float backdrop, float window) {
    if (gPopupBackdrops[slot]) gPopupBackdrops[slot]->SetOpacity(backdrop);
    if (XRPtr<IXRCustomUserControlBase> element = ElementOf(gPopupStack[slot].Get())) element->SetOpacity(window);
}

bool SlotFull(int slot) { return gPopupStack[slot] && gPopupBackdrops[slot]; }

// The opener's handler on the window's enabled state hears of the change
// back to enabled.
void SignalWindow(int slot) {
    if (!SlotFull(slot)) return;
    if (XRPtr<IXRCustomUserControlBase> element = ElementOf(gPopupStack[slot].Get())) {
        // Both calls are needed: enabling a window that is already enabled changes nothing, so no
        // handler would hear of it.
        element->SetIsEnabled(false);
        element->SetIsEnabled(true);
    }
}

// The window's position in its parent's children, -1 when it has none.
int PositionInParent(IXRCustomUserControl* window, XRPtr<IXRUIElementCollection>* children) {
    XRPtr<IXRCustomUserControlBase> element = ElementOf(window);
    if (!element) return -1;
    XRPtr<IXRDependencyObject> parent;
    if (FAILED(element->GetParent(&parent)) || !parent) return -1;
    auto* panel = dynamic_cast<IXRPanel*>(parent.Get());
    if (!panel || FAILED(panel->GetChildren(&*children)) || !*children) return -1;
    int position = -1;
    (*children)->IndexOf(static_cast<IXRDependencyObject*>(element.Get()), &position);
    return position;
}

// Takes the window of slot i and its backdrop out of the grid, the window
// at p and the backdrop just before it; false when the window is not
// placed above the page.
bool RemoveFromGrid(XRPtr<IXRCustomUserControl>* windows, XRPtr<IXRRectangle>* backdrops, int i,
                    void (*lowerStack)(int i)) {
    // On false the slots and the depth are untouched, which is what ends the loops that close a
    // whole stack.
    if (!windows[i] || !backdrops[i]) return false;
    XRPtr<IXRUIElementCollection> children;
    const int p = PositionInParent(windows[i].Get(), std::addressof(children));
    // The backdrop stands at p - 1, so the window must be at 1 or higher.
    if (p <= 0) return false;
    windows[i] = nullptr;
    backdrops[i] = nullptr;
    // The slots are already empty here, so lowerStack may move the windows above into the gap.
    lowerStack(i);
    // The higher index goes first: with the window at 4 and its backdrop at 3, removing 3 first
    // would shift the window down to 3.
    children->RemoveAt(p);
    children->RemoveAt(p - 1);
    return true;
}

void LowerDepth(uint8_t* depth) {
    // Stops at 0, where the depth stands both for one window and for an empty stack; slot 0 tells
    // which.
    if (*depth > 0) --*depth;
}

HRESULT AddCentred(IXRCustomUserControl* window, IXRUIElementCollection* children, float opacity) {
    XRPtr<IXRCustomUserControlBase> element = ElementOf(window);
    if (!element || !children) return E_FAIL;
    element->SetHorizontalAlignment(XRHorizontalAlignment_Center);
    element->SetVerticalAlignment(XRVerticalAlignment_Center);
    element->SetOpacity(opacity);
    // Added at the end, hence above what the grid already holds. The backdrop has to be added
    // before this call, as RemoveFromGrid looks for it just below the window.
    return children->Add(static_cast<IXRUIElement*>(element.Get()));
}

bool StackHolds(const XRPtr<IXRCustomUserControl>* windows, const char* className) {
    for (int i = 0; i < kPopupSlots; ++i) {
        XRPtr<IXRCustomUserControlBase> element = ElementOf(windows[i].Get());
        if (element && std::strcmp(element->TypeName(), className) == 0) return true;
    }
    return false;
}

}  // namespace

HRESULT CreatePopupBackdrop(IXRApplication* application, IXRUIElementCollection* children, float opacity,
                            XRPtr<IXRRectangle>* backdrop) {
    if (!application || !children) return E_FAIL;
    HRESULT hr = application->CreateObject(&*backdrop);
    if (FAILED(hr)) return hr;
    IXRRectangle* rectangle = backdrop->Get();
    rectangle->SetWidth(1024);
    rectangle->SetHeight(600);
    rectangle->SetHorizontalAlignment(XRHorizontalAlignment_Center);
    rectangle->SetVerticalAlignment(XRVerticalAlignment_Center);
    rectangle->SetStrokeThickness(0);
    rectangle->SetOpacity(opacity);
    rectangle->SetFill(gBackdropBrush.Get());
    return children->Add(rectangle);
}

HRESULT PushPopup(IXRApplication* application, IXRCustomUserControl* window, IXRUIElementCollection* children) {
    if (!window || !children) return E_FAIL;
    // The depth rises only over an occupied slot: the first window takes slot 0 with the depth
    // still 0, the second raises it to 1. The refusal comes before the pause, so that it leaves
    // the page timers running.
    if (gPopupStack[gPopupDepth]) {
        if (gPopupDepth >= kTopSlot) return E_FAIL;
        ++gPopupDepth;
    }
    PausePageTimers();
    gPopupStack[gPopupDepth] = window;
    CreatePopupBackdrop(application, children, 0.0f, std::addressof(gPopupBackdrops[gPopupDepth]));
    SetUiTimer(kTimerPopupOpen, kTransitionPeriodMs, OnPopupOpenTimer);
    return AddCentred(window, children, 0.0f);
}

void OnPopupOpenTimer(HostWindow*, uint32_t) {
    // The timer stays set, so the opening goes on at the first tick after the close has ended.
    if (gPopupClosing == 1) return;
    gPopupOpening = 1;
    float opacity = 1.0f;
    // First tick: the backdrop is at 0, below 0.5, and both elements are shown. Second tick: it is
    // at 0.5, so the opening ends below.
    if (SlotFull(gPopupDepth) && SUCCEEDED(gPopupBackdrops[gPopupDepth]->GetOpacity(&opacity)) &&
        opacity < kBackdropOpacity) {
        SetOpacities(gPopupDepth, kBackdropOpacity, 1.0f);
        RedrawMainWindow();
        return;
    }
    KillUiTimer(kTimerPopupOpen);
    gPopupOpening = 0;
    ResumePageTimers();
}

namespace {

// A window opened over one still fading out (a wait window a worker
// opens at once, say): that close ends now, before a removal here is
// taken for it. Its timer is one for both, so left running it would be
// killed as the top one's and the window below would stay for good.
void EndCloseBelowTop() {
    if (gClosingPopupIndex >= gPopupDepth || !SlotFull(gClosingPopupIndex)) return;
    // gClosingPopupIndex outlives its close, so only a close timer that was still set proves that
    // this slot is really closing.
    if (!KillUiTimer(kTimerPopupClose)) return;
    gPopupClosing = 0;
    RemoveClosingPopup();
}

}  // namespace

void ClosePopup(uint8_t completion) {
    EndCloseBelowTop();
    gClosingPopupIndex = gPopupDepth;
    if (gPopupOpening == 0) gPopupClosing = 1;
    SetOpacities(gClosingPopupIndex, kBackdropOpacity, 1.0f);
    // A close of this same window was pending, so it is removed now and the request passes to the
    // one below: two quick calls with windows in slots 0 and 1 close both. PopPopup finds the
    // timer already killed and so leaves gPopupClosing as it is.
    if (KillUiTimer(kTimerPopupClose)) {
        PopPopup();
        gClosingPopupIndex = gPopupDepth;
    }
    if (KillUiTimer(kTimerPopupOpen)) {
        // The window was still opening: finish its opening as its second
        // tick would, so that the page timers run again, then close it.
        gPopupOpening = 0;
        gPopupClosing = 1;
        SetOpacities(gClosingPopupIndex, kBackdropOpacity, 1.0f);
        ResumePageTimers();
    }
    // Comes after the steps above because both may have resumed the page timers.
    PausePageTimers();
    // Signalled before the close timer is set, while the window still holds its slot; SignalWindow
    // does nothing on an empty one.
    if (completion == 1) SignalWindow(gClosingPopupIndex);
    SetUiTimer(kTimerPopupClose, kTransitionPeriodMs, OnPopupCloseTimer);
}

void NotifyTopPopup() {
    if (!OnUserInterfaceThread()) {
        PostMainWindowMessage(kWmNotifyTopPopup, 0, 0);
        return;
    }
    SignalWindow(gPopupDepth);
}

void OnPopupCloseTimer(HostWindow*, uint32_t) {
    if (gPopupOpening == 1) return;
    gPopupClosing = 1;
    float opacity = 0.0f;
    // First tick: the backdrop is at 0.5 and both elements turn transparent. Second tick: it is at
    // 0, and the window is removed.
    if (SlotFull(gClosingPopupIndex) && SUCCEEDED(gPopupBackdrops[gClosingPopupIndex]->GetOpacity(&opacity)) &&
        opacity > 0.0f) {
        SetOpacities(gClosingPopupIndex, 0.0f, 0.0f);
        RedrawMainWindow();
        return;
    }
    KillUiTimer(kTimerPopupClose);
    RemoveClosingPopup();
    gPopupClosing = 0;
}

void CompactPopupStack(uint8_t from, uint8_t top) {
    // With from 1 and top 3, slots 2 and 3 move to 1 and 2 and the depth becomes 2. With from
    // equal to top nothing moves and only the depth drops.
    for (int i = from; i < top && i + 1 < kPopupSlots; ++i) {
        gPopupStack[i] = std::move(gPopupStack[i + 1]);
        gPopupBackdrops[i] = std::move(gPopupBackdrops[i + 1]);
    }
    LowerDepth(&gPopupDepth);
}

// Leaves gPopupClosing to its callers. The stack is compacted, not just lowered, because the
// closing window may have others above it.
void RemoveClosingPopup() {
    KillUiTimer(kTimerPopupClose);
    RemoveFromGrid(gPopupStack, gPopupBackdrops, gClosingPopupIndex,
                   [](int i) { CompactPopupStack(static_cast<uint8_t>(i), gPopupDepth); });
    ResumePageTimers();
}

// Removes the top window at once, without fading it or signalling its opener.
void PopPopup() {
    EndCloseBelowTop();
    // A close this cuts short has ended (see CloseAllPopups).
    if (KillUiTimer(kTimerPopupClose)) gPopupClosing = 0;
    RemoveFromGrid(gPopupStack, gPopupBackdrops, gPopupDepth, [](int) { LowerDepth(&gPopupDepth); });
    ResumePageTimers();
}

void CloseAllPopups() {
    // A close cut short here has ended with the removal: left set, its flag
    // would hold every later opening's fade, and the steps that wait for
    // the stack to settle, for good.
    if (KillUiTimer(kTimerPopupClose)) gPopupClosing = 0;
    gPowerQuestionOpen = 0;
    uint8_t before = 0;
    do {
        before = gPopupDepth;
        // With two windows the depth goes 1, 0, 0: the pass that leaves it unchanged is the one
        // that removes the last window.
        PopPopup();
    } while (gPopupDepth != before);
}

HRESULT PushMessageWindow(IXRApplication* application, IXRCustomUserControl* window,
                          IXRUIElementCollection* children) {
    if (!window || !children) return E_FAIL;
    if (gMessageStack[gMessageDepth] && gMessageDepth < kTopSlot) ++gMessageDepth;
    gMessageStack[gMessageDepth] = window;
    CreatePopupBackdrop(application, children, kBackdropOpacity, std::addressof(gMessageBackdrops[gMessageDepth]));
    return AddCentred(window, children, 1.0f);
}

HRESULT OpenMessageWindow(int32_t id) { return gApp ? gApp->OpenMessageWindow(id) : E_FAIL; }

HRESULT App::OpenMessageWindow(int32_t id) {
    if (pageReady == 0) {
        // Nothing is shown before the first page: the request may come again.
        gPowerQuestionOpen = 0;
        gLowBatteryLatched = 0;
        return S_OK;
    }
    gXamlFactory = nullptr;
    GetXamlApplication(&gXamlFactory);
    XRPtr<IXRUIElementCollection> children;
    // 1 is S_FALSE, which FAILED does not catch: a caller that must know whether the window was
    // shown has to compare with S_OK.
    if (!gXamlFactory || FAILED(GetRootGridChildren(&children))) return 1;
    const char* className = id == 7 ? "Wnd_Attention" : id == 16 ? "Wnd_Erreur" : nullptr;
    if (!className || IsMessageWindowWithoutText(id)) return 1;
    XRPtr<IXRCustomUserControl> window;
    if (FAILED(gXamlFactory->CreateObject(UserControlClassId(className), &window))) return 1;
    return PushMessageWindow(gXamlFactory.Get(), window.Get(), children.Get());
}

void PopMessageWindow() {
    RemoveFromGrid(gMessageStack, gMessageBackdrops, gMessageDepth, [](int) { LowerDepth(&gMessageDepth); });
}

void CloseAllMessageWindows() {
    gPowerQuestionOpen = 0;
    uint8_t before = 0;
    do {
        before = gMessageDepth;
        PopMessageWindow();
    } while (gMessageDepth != before);
}

// Searches from the bottom, so of two windows of the same class the lower one is found.
int PopupSlotOfClass(const char* className) {
    for (int i = 0; i < kPopupSlots; ++i) {
        XRPtr<IXRCustomUserControlBase> element = ElementOf(gPopupStack[i].Get());
        if (element && std::strcmp(element->TypeName(), className) == 0) return i;
    }
    return -1;
}

HRESULT CloseOnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    ClosePopup(1);
    return S_OK;
}

void ClosePopupOfClass(const char* className) {
    const int slot = PopupSlotOfClass(className);
    if (slot < 0) return;
    if (slot == gPopupDepth) {
        ClosePopup(1);
        return;
    }
    // Below the top there is no fade: the window goes at once, its opener is not signalled and the
    // page timers are not touched.
    RemoveFromGrid(gPopupStack, gPopupBackdrops, slot,
                   [](int i) { CompactPopupStack(static_cast<uint8_t>(i), gPopupDepth); });
}

bool IsWindowClassOpen(const char* className) {
    return StackHolds(gPopupStack, className) || StackHolds(gMessageStack, className);
}

void HookPopupCompletion(IXRCustomUserControlBase* window, std::function<void()> done) {
    if (!window) return;
    // The handler needs the token to unhook itself, but the value is known only once the handler
    // is added; the shared integer is filled in then and lives as long as the handler.
    auto token = std::make_shared<int>(0);
    window->AddIsEnabledChangedEventHandler(
        [token, done = std::move(done)](IXRDependencyObject* sender, XRBoolChangedEventArgs* args) {
            // The change to disabled is the first half of the signal and is ignored.
            if (!args || !args->newValue) return S_OK;
            if (auto* base = dynamic_cast<IXRCustomUserControlBase*>(sender))
                base->RemoveIsEnabledChangedEventHandler(*token);
            // Runs after the unhooking, so that enabling the window again from within done does
            // not call it twice.
            done();
            return S_OK;
        },
        token.get());
}

HRESULT OpenWindowWithCompletion(int32_t id, std::function<void()> done) {
    const uint8_t depth = gPopupDepth;
    const bool hadWindow = static_cast<bool>(gPopupStack[depth]);
    const HRESULT hr = OpenWindow(id);
    if (FAILED(hr)) return hr;
    // Refused (a full stack) or nothing new on top: nothing to hook.
    if (!gPopupStack[gPopupDepth] || (hadWindow && gPopupDepth == depth)) return S_OK;
    XRPtr<IXRCustomUserControlBase> window;
    if (SUCCEEDED(gPopupStack[gPopupDepth]->GetRuntimeControl(&window))) HookPopupCompletion(window.Get(), std::move(done));
    return S_OK;
}
