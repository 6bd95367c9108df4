// The WLAN window (pop-up 56): the networks in range with their signal,
// refreshed every 5 s (timer 21), the question to connect to one or to
// leave the connected one, the connection panel (security, encryption, ad
// hoc, the key typed masked) and the state line the WLAN notifications
// write; and the forgetting of every stored network.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/os_shared_word.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"
#include "remote/network_settings.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kSsidWindow = 56;
constexpr uint32_t kTimerSsidScan = 21;
constexpr uint32_t kSsidScanPeriodMs = 5000;
// The platform's longest SSID and pass phrase.
constexpr size_t kSsidMaxBytes = 32;
constexpr int32_t kWlanKeyMaxCharacters = 63;

// Posted to the host window with the notification code in wParam.
constexpr uint32_t kWmWlanNotification = kWmUser + 0x156;

// gWlanSelectedSsid, gWlanKeyText, gWlanAdHoc: remote/network_settings.h.
// 1 while a connection is known; 11 after a failed attempt, 0 after a request.
extern SharedWord<uint8_t> gWlanConnected;
extern SharedWord<uint32_t> gWlanLastFailure;
// 0 none, 1 a connection asked by the connect button, 2 a disconnection.
extern uint32_t gWlanRequest;
// The next request: network name, security and encryption keywords, key.
// They live as long as the program, so that a notification arriving after
// the window closed still reads the name; the key is wiped after each
// connect and when the window closes.
extern std::u16string gWlanProfileName;
extern std::u16string gWlanAuthentication;
extern std::u16string gWlanEncryption;
extern std::u16string gWlanKeyMaterial;
// The WLAN adapter's address as last read ("" means read it again).
extern char gWlanAddressText[32];
// What the state line shows (the last state the window or a notification
// wrote), kept while no window is open.
extern char gWlanStateLine[128];

// The signal icon of a quality 0 to 100.
const char* WlanSignalIcon(uint32_t quality);
// "connecté NAME\nIP ADDRESS"; sized for a 32-byte name in every language.
void FormatConnectedLine(const char* ssid, const char* address, char* out, size_t size);
// The question on a touched network: to connect to it while disconnected,
// else to leave the connected one, whichever was touched.
void FormatConnectQuestion(bool disconnected, const char* touched, const char* connected, char* out, size_t size);
// The key's prompt, "Veuillez saisir le mot de passe de  NAME".
void FormatKeyPrompt(const char* ssid, char* out, size_t size);
// What a network's default algorithms preset: the radio buttons checked
// (children of the panel, -1 none) and their keywords (null: unchanged).
struct WlanPreset {
    int securityButton;
    const char* security;
    int encryptionButton;
    const char* encryption;
};
WlanPreset WlanPresetFor(uint32_t authentication, uint32_t cipher);
// The SSID of a list entry as the window's 8-bit text (at most 32 bytes,
// up to the first zero).
std::string SsidText(const uint8_t* ssid, uint32_t length);
// The list item's text of a name: its 8-bit characters widened.
std::u16string SsidItemText(const std::string& name);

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
    // The WLAN adapter's address into gWlanAddressText, when it is empty.
    static void ReadWlanAddress();
};

void OnSsidScanTimer(HostWindow* window, uint32_t id);

CustomUserControl* MakeWndSsid(const UserControlClass& type);
