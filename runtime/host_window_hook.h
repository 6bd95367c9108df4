// The host window's message hook: shutdown, touches and UiCommand messages.
#pragma once
#include <cstdint>

struct HostWindow;

// 1 while the power-off question is open.
extern volatile uint8_t gPowerQuestionOpen;

intptr_t MainWindowProc(void* context, HostWindow* window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam, bool* handled);
void DispatchUiCommand(uint32_t code, const char* text);
