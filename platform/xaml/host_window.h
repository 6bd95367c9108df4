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
void HostDestroyWindow(HostWindow* window);
// Any thread may post; nothing waits. False when the window is closed or null.
bool HostPostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Runs on the calling thread until HostQuitLoop; returns its code.
int HostRunMessageLoop(HostWindow* window);
// Dispatches the messages already queued, without waiting; returns how many.
int HostDispatchPending(HostWindow* window);
// Ends the loop after the message being dispatched.
void HostQuitLoop(HostWindow* window, int code);

// Runs fn(context) on the thread that runs the window's loop
// (HostRunMessageLoop or HostDispatchPending) and waits for it; on that
// thread already, runs it at once. False when the window is null or its loop
// has been quit, or when the loop did not take the call within timeoutMs:
// fn is then never run, so context may live on the caller's stack. A call
// that the loop has begun is always waited for to its end.
bool HostInvoke(HostWindow* window, void (*fn)(void* context), void* context, uint32_t timeoutMs);
