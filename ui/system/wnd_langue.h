// The language window (pop-up 2): six flags that set the interface
// language and, with it, the date order; and the brightness window (pop-up
// 58): the backlight level on a slider, applied as it moves and saved with
// every setting when the window is left.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kLanguageWindow = 2;
constexpr int32_t kBrightnessWindow = 58;

// A slider position as a backlight level 1 to 63.
uint8_t BacklightLevelFromSlider(float value);

CustomUserControl* MakeWndLangue(const UserControlClass& type);
CustomUserControl* MakeWndLumin(const UserControlClass& type);
