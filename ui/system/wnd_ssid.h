// The WLAN network window.
#pragma once

class Wnd_SSID {
public:
    // Deletes the stored WLAN profiles and connection entries.
    static void ForgetNetworks();
};
