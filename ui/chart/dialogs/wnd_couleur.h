// The colour window (pop-up 15): red, green and blue sliders, twenty
// palette colours and a preview. The opener puts the colour to edit into
// gColourChoice, opens the window and reads gColourChoice back when it is
// answered; the window stores no setting itself.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kColourWindow = 15;

// Opaque ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
extern uint32_t gColourChoice;

// The window's colour from its slider positions, each truncated to a whole
// number 0..255.
uint32_t ColourFromSliders(float red, float green, float blue);

CustomUserControl* MakeWndCouleur(const UserControlClass& type);
