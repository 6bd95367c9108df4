// The start and stop condition windows (pop-ups 43 and 49), the alarm
// set-up window (12), and the threshold (45), alarm threshold (19) and
// slope (44) windows they open.
#pragma once

class CustomUserControl;
struct UserControlClass;

CustomUserControl* MakeWndStart(const UserControlClass& type);
CustomUserControl* MakeWndStop(const UserControlClass& type);
CustomUserControl* MakeWndAlarme(const UserControlClass& type);
CustomUserControl* MakeWndSeuil(const UserControlClass& type);
CustomUserControl* MakeWndSeuilAlarme(const UserControlClass& type);
CustomUserControl* MakeWndPente(const UserControlClass& type);
