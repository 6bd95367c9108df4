// The windows that set one analog input: its type with the shunt,
// thermocouple, compensation, unit and probe wiring (pop-up 21), a
// resistance probe alone (pop-up 20), a sensor preset (pop-up 27, the one
// window with OK), its filter (pop-up 22) and its number format (pop-up 24). Each stores a choice at
// once for the channel it was opened for (gActiveChannel then) and queues
// the commit and that channel's apply.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

// The channel type of each type button (voltage, current, thermocouple,
// PT100, PT1000, resistance) and the button of a type, -1 for a type the
// window does not offer.
int32_t InputTypeOfButton(int button);
int InputButtonOfType(uint8_t type);
// The filter frequency an entry gives: within 0.01 to 10 Hz, anything not a
// number at least 0.01 becoming 0.01.
double BoundedFilterFrequency(double entered);

CustomUserControl* MakeWndTypeEntree(const UserControlClass& type);
CustomUserControl* MakeWndFiltre(const UserControlClass& type);
CustomUserControl* MakeWndPT100(const UserControlClass& type);
CustomUserControl* MakeWndCapteur(const UserControlClass& type);
// The scaling law, coefficients, unit and format of a channel (pop-up 23),
// the kind of a special input K1-K4 (pop-up 65) and the voltage
// transformer ratio of power analysis (pop-up 52).
CustomUserControl* MakeWndFonction(const UserControlClass& type);
CustomUserControl* MakeWndVoiesSpeciales(const UserControlClass& type);
CustomUserControl* MakeWndTransfo(const UserControlClass& type);
CustomUserControl* MakeWndFormatNombre(const UserControlClass& type);
