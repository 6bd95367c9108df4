// The WLAN network window. The window itself is not built yet: what start-up
// and the WLAN notifications need of it is.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"
#include "platform/xaml/window_messages.h"

// Posted to the host window with the notification code in wParam.
constexpr uint32_t kWmWlanNotification = kWmUser + 0x156;

// The network chosen for a connection and the key typed for it.
extern char gWlanSelectedSsid[256];
extern char gWlanKeyText[256];
extern uint8_t gWlanAdHoc;
// 1 while a connection is known; 11 after a failed attempt, 0 after a request.
extern SharedWord<uint8_t> gWlanConnected;
extern SharedWord<uint32_t> gWlanLastFailure;

class Wnd_SSID {
public:
    // Forgets every stored network: 0 when the interfaces' profile lists
    // were cleared, 1 when the interfaces key cannot be opened or queried.
    static int ForgetNetworks();
    // On the user-interface thread: the outcome of a connection (codes 10,
    // 11, 21).
    static void ShowConnectionState(uint32_t code);
    // From any thread: hands a notification to the user-interface thread.
    static bool QueueConnectionState(uint32_t code);
};
