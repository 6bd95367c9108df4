// The host window's message hook: shutdown, touches and UiCommand messages.
#pragma once
#include <cstdint>
#include <string>

#include "platform/os/os_shared_word.h"

struct HostWindow;

// The shared brushes recoloured on the user-interface thread, asked for by
// another thread (a setup received by the command link).
constexpr uint32_t kWmRecolourBrushes = 1024 + 0x157;

// 1 while the power-off question is open.
extern SharedWord<uint8_t> gPowerQuestionOpen;

intptr_t MainWindowProc(void* context, HostWindow* window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam, bool* handled);
void DispatchUiCommand(uint32_t code, const char* text);
// What PostUiCommand and PostCloseToMainWindow reach once registered.
bool PostUiCommandToHostWindow(uint32_t code, const char* text);
bool PostCloseToHostWindow();
// Start-up, before any thread posts: every layer's posts reach the host
// window from now on.
void RegisterHostWindowPosts();
// The text a posted UiCommand carries in its lParam (present false, and an
// empty text, when it carries none).
std::string TakePostedUiText(intptr_t lParam, bool* present = nullptr);
