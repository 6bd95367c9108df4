// Pop-up windows over the page, each above its own translucent backdrop in
// the root grid, opened and closed in two ticks of a 1 ms timer with the
// page timers paused meanwhile; and the message windows that requests from
// the core put above everything at once.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/xaml/xaml_application.h"

constexpr int kPopupSlots = 8;
extern XRPtr<IXRCustomUserControl> gPopupStack[kPopupSlots];
extern XRPtr<IXRRectangle> gPopupBackdrops[kPopupSlots];
// The top slot's index; the stack is empty while slot 0 is.
extern uint8_t gPopupDepth;
extern uint8_t gClosingPopupIndex;
extern uint8_t gPopupOpening;
extern uint8_t gPopupClosing;

extern XRPtr<IXRCustomUserControl> gMessageStack[kPopupSlots];
extern XRPtr<IXRRectangle> gMessageBackdrops[kPopupSlots];
extern uint8_t gMessageDepth;

constexpr float kBackdropOpacity = 0.5f;

// Pushes window on the pop-up stack with its backdrop into the root grid's
// children and starts its opening. E_FAIL when all eight slots hold a
// window: a ninth is refused rather than hide the eighth.
HRESULT PushPopup(IXRApplication* application, IXRCustomUserControl* window, IXRUIElementCollection* children);
// Starts closing the top window; with completion 1 its opener's handler
// hears of it first (the window is disabled and enabled again).
void ClosePopup(uint8_t completion);
// The Click of an exit button whose window has nothing to settle on leaving:
// ClosePopup(1), so that its opener hears of it.
HRESULT CloseOnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
void PopPopup();
// The window on top of the pop-up stack is disabled and enabled again, so
// that its opener's handler hears that the work it waits for has ended. From
// another thread it is asked of the user-interface thread.
void NotifyTopPopup();
constexpr uint32_t kWmNotifyTopPopup = 1024 + 0x158;
void RemoveClosingPopup();
void CompactPopupStack(uint8_t from, uint8_t top);
void CloseAllPopups();
HRESULT CreatePopupBackdrop(IXRApplication* application, IXRUIElementCollection* children, float opacity,
                            XRPtr<IXRRectangle>* backdrop);
void OnPopupOpenTimer(HostWindow* window, uint32_t id);
void OnPopupCloseTimer(HostWindow* window, uint32_t id);

// Message windows: 7 the attention window, 16 the error window.
HRESULT OpenMessageWindow(int32_t id);
HRESULT PushMessageWindow(IXRApplication* application, IXRCustomUserControl* window,
                          IXRUIElementCollection* children);
void PopMessageWindow();
void CloseAllMessageWindows();

// The pop-up window factory: E_FAIL without the application, else
// App::OpenWindow.
HRESULT OpenWindow(int32_t id);
// The class of a pop-up id; null for 0, 31, 57 and ids past 72.
const char* PopupClassName(int32_t id);
constexpr int32_t kLastPopupId = 72;

// True while a window of that class stands on either stack.
bool IsWindowClassOpen(const char* className);
// The pop-up slot holding a window of that class, or -1.
int PopupSlotOfClass(const char* className);
// Closes that window wherever it stands on the pop-up stack: on top as
// ClosePopup(1) does, below at once; nothing when none is open.
void ClosePopupOfClass(const char* className);

// Runs done once the window signals its completion (disabled, then enabled
// again), and unhooks itself then.
void HookPopupCompletion(IXRCustomUserControlBase* window, std::function<void()> done);
// Opens pop-up id and, when a new window then stands on top of the pop-up
// stack, hooks done on its completion.
HRESULT OpenWindowWithCompletion(int32_t id, std::function<void()> done);
