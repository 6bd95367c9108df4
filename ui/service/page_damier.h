// The test-pattern page (page 18): a checkerboard over the whole screen,
// covered in grey after four hours, with the end-of-test melody every
// second from 14,700 s on.
#pragma once
#include <cstdint>

#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;

// Timer 19.
void OnDamierTimer(HostWindow* window, uint32_t id);
// For the board socket and tests: 1 once the grey cover stands, 0 before,
// -1 while the page is not shown.
int DamierCovered();

CustomUserControl* MakePageDamier(const UserControlClass& type);
