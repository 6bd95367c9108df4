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
