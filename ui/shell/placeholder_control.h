// The stand-in of every class whose screen is not built yet.
#pragma once

class CustomUserControl;
struct UserControlClass;

CustomUserControl* MakePlaceholderControl(const UserControlClass& type);
