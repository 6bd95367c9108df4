// Inside the WLAN stand-in: the simulated adapter and the stored
// configurations. Nothing outside platform/wlan includes this header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WlanAccessPoint {
    std::string ssid;
    std::string authentication;
    std::string encryption;
    std::string key;  // the access point's own, from board.json
    uint32_t quality = 0;
};

// A stored configuration, as the profile gave it; the key stays sealed.
struct WlanStoredProfile {
    std::string name;
    std::string ssid;
    std::string authentication;
    std::string encryption;
    std::string connectionType;
    std::string sealedKey;  // empty for no key
};

extern const uint8_t kWlanAdapterId[16];

// The adapter's view, for the board socket.
struct WlanAdapterView {
    bool present = false;
    bool connected = false;
    std::string ssid;
    uint32_t quality = 0;
    std::vector<std::string> stored;
};
WlanAdapterView WlanViewAdapter();
void WlanSetAccessPoints(bool present, std::vector<WlanAccessPoint> points);

// Registry storage of configurations and profiles (names in UTF-8).
std::vector<std::string> WlanStoredNames();
bool WlanLoadProfile(const std::string& name, WlanStoredProfile* profile);
bool WlanStoreProfile(const WlanStoredProfile& profile);
bool WlanDeleteProfile(const std::string& name);
// The profile text's fields; the key is sealed before the text is wiped.
bool WlanParseProfile(std::u16string* text, const std::string& name, WlanStoredProfile* profile);

std::string WlanUtf16ToUtf8(const std::u16string& text);
std::u16string WlanUtf8ToUtf16(const std::string& text);
