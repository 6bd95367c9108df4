// The host window: its message queue, its hook, and the loop that
// dispatches the messages on the user-interface thread.
#pragma once
#include <cstdint>

struct HostWindow;

// The hook sees every message first; *handled = false passes the message
// on to the default processing.
using HostWindowHook = intptr_t (*)(void* context, HostWindow* window, uint32_t message,
                                    uintptr_t wParam, intptr_t lParam, bool* handled);

HostWindow* HostCreateWindow(HostWindowHook hook, void* context);
// The window's own processing of what the hook leaves unhandled (the mouse
// messages, which the visual host routes into its tree).
void HostSetDefaultHandler(HostWindow* window, HostWindowHook handler, void* context);
void HostDestroyWindow(HostWindow* window);
// Any thread may post; nothing waits. False when the window is closed or null.
bool HostPostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Runs on the calling thread until HostQuitLoop; returns its code. Waits for
// messages only until the next timer or frame is due.
int HostRunMessageLoop(HostWindow* window);
// Dispatches the messages already queued, without waiting; returns how many.
// Runs no timer and no frame.
int HostDispatchPending(HostWindow* window);
// Ends the loop after the message being dispatched; from another thread,
// the waiting loop is woken.
void HostQuitLoop(HostWindow* window, int code);

// Window timers. A procedure runs on the thread of the window's loop
// (HostRunMessageLoop), one at a time, between the messages; without one the
// hook receives kWmTimer with wParam = id. Setting an id that is already set
// replaces that timer (period, procedure, and its next expiry, one period
// from now). A period under 1 ms runs as 1 ms; a late timer does not run
// twice to catch up. Any thread may set and kill timers.
using HostTimerProc = void (*)(HostWindow* window, uint32_t id);
bool HostSetTimer(HostWindow* window, uint32_t id, uint32_t periodMs, HostTimerProc proc);
// True when the timer existed.
bool HostKillTimer(HostWindow* window, uint32_t id);
// The period of timer id into *periodMs; false when it is not set.
bool HostTimerPeriod(HostWindow* window, uint32_t id, uint32_t* periodMs);
// Runs timer id's procedure once now, as its expiry would, on the calling
// thread (a test drives the user interface's ticks this way); false when
// the timer is not set.
bool HostFireTimer(HostWindow* window, uint32_t id);
// True on the thread that runs (or last ran) the window's loop.
bool HostIsLoopThread(HostWindow* window);
// True once a thread has run the window's loop or dispatched its messages.
bool HostLoopStarted(HostWindow* window);

// Called by HostRunMessageLoop on its thread once when the loop starts, then
// every periodMs for as long as it returns true: the user interface's input
// clock, layout, painting and screen pump. Once it returns false, no frame
// runs until HostRequestFrame asks for one; that frame comes when periodMs
// from the last one is over (at once when that is past), so that a busy
// screen is paced as one that never went idle. A null fn removes it.
using HostFrameCallback = bool (*)(void* context);
void HostSetFrameCallback(HostWindow* window, HostFrameCallback fn, void* context, uint32_t periodMs);
// Something changed that a frame must show (any thread; from another than
// the loop's, a waiting loop is woken). A request made during a frame asks
// for the next one.
void HostRequestFrame(HostWindow* window);

// Runs fn(context) on the thread that runs the window's loop
// (HostRunMessageLoop or HostDispatchPending) and waits for it; on that
// thread already, runs it at once. False when the window is null or its loop
// has been quit, or when the loop did not take the call within timeoutMs:
// fn is then never run, so context may live on the caller's stack. A call
// that the loop has begun is always waited for to its end.
bool HostInvoke(HostWindow* window, void (*fn)(void* context), void* context, uint32_t timeoutMs);
