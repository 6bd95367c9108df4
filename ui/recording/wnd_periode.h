// The recording period window (pop-up 42: twenty periods from 1 ms to
// 20 min, the external clock turned off) and one input's averaging period
// window (pop-up 68: seven periods from 1 to 100 ms).
#pragma once

class CustomUserControl;
struct UserControlClass;

CustomUserControl* MakeWndPeriode(const UserControlClass& type);
CustomUserControl* MakeWndSamplingPeriod(const UserControlClass& type);
