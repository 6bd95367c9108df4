#include "ui/system/wnd_ssid.h"

// Placeholder until the WLAN window is built: no profile is stored here.
void Wnd_SSID::ForgetNetworks() {}
