// The cover page: the host's first content and the root grid "grdPgGarde"
// that every later page goes into.
#pragma once

class CustomUserControl;
struct UserControlClass;

CustomUserControl* MakePageGarde(const UserControlClass& type);
