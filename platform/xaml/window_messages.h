// Window message numbers of the host window, as the original platform
// numbered them (the pages and workers post them by number).
#pragma once
#include <cstdint>

constexpr uint32_t kWmPaint = 15;
constexpr uint32_t kWmClose = 16;
constexpr uint32_t kWmTimer = 275;
constexpr uint32_t kWmMouseMove = 512;
constexpr uint32_t kWmLButtonDown = 513;
constexpr uint32_t kWmLButtonUp = 514;
constexpr uint32_t kWmUser = 1024;

// wParam of the button messages with which the screen tells the hook of a
// touch it routes into the element tree itself.
constexpr uintptr_t kHostTouchNotice = 0x54434855u;
