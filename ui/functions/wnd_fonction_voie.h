// The channel function window (pop-up 30): one function channel, FA1 to
// FJ4, as a formula of two channels, (a x op b y) + c, or as a one-input
// function of x (its RMS value, its frequency or a filtered copy), with
// its sources, operator, coefficients, unit and number format. Every
// choice is stored at once; the window closes only by its exit button.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kFunctionChannelWindow = 30;

// Which source the last pick of the single-channel picker was for: 0 x,
// 1 y.
extern int32_t gFunctionSourceTarget;

// The function channel the window edits, 204 to 243: gActiveChannel,
// or FA1 when the opener left another channel there.
int EditedFunctionChannel();

CustomUserControl* MakeWndFonctionVoies(const UserControlClass& type);
