#include "ui/system/wnd_ssid.h"

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/app.h"

char gWlanSelectedSsid[256] = {};
char gWlanKeyText[256] = {};
uint8_t gWlanAdHoc = 0;
SharedWord<uint8_t> gWlanConnected = 0;
SharedWord<uint32_t> gWlanLastFailure = 0;

namespace {

constexpr char kConnmgrKey[] = "\\Comm\\Connmgr\\Settings\\";
constexpr char kInterfacesKey[] = "\\SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\";
constexpr uint32_t kConnectionComplete = 10;
constexpr uint32_t kConnectionAttemptFail = 11;
constexpr uint32_t kDisconnected = 21;

void DeleteConnections() {
    RegKey* settings = nullptr;
    if (RegOpenKey(kRegLocalMachine, kConnmgrKey, &settings) != kRegOk) return;
    if (RegDeleteKey(settings, "Connections") == kRegOk) RegFlushKey(settings);
    RegCloseKey(settings);
}

void ClearInterface(const std::string& name) {
    std::string path = std::string(kInterfacesKey) + name;
    if (path.back() != '\\') path += '\\';
    RegKey* key = nullptr;
    if (RegOpenKey(kRegLocalMachine, path.c_str(), &key) != kRegOk) return;
    if (RegSetMultiString(key, "ProfileList", {}) == kRegOk) RegDeleteKey(key, "Profiles");
    RegFlushKey(key);
    RegCloseKey(key);
}

}  // namespace

// The disconnection of a current network (step 1) waits for the window,
// which alone knows of one.
int Wnd_SSID::ForgetNetworks() {
    DeleteConnections();
    RegKey* interfaces = nullptr;
    if (RegOpenKey(kRegLocalMachine, kInterfacesKey, &interfaces) != kRegOk) return 1;
    uint32_t count = 0;
    if (RegCountSubKeys(interfaces, &count) != kRegOk) {
        RegCloseKey(interfaces);
        return 1;
    }
    for (uint32_t index = 0; index < count; ++index) {
        std::string name;
        if (RegGetSubKeyName(interfaces, index, &name) != kRegOk) continue;
        ClearInterface(name.substr(0, 256));
    }
    RegFlushKey(interfaces);
    RegCloseKey(interfaces);
    return 0;
}

// Placeholder for the window's state line, texts and scan timer: only the
// connection state that other screens read is kept.
void Wnd_SSID::ShowConnectionState(uint32_t code) {
    if (code == kConnectionAttemptFail) {
        gWlanLastFailure = kConnectionAttemptFail;
        gWlanConnected = 0;
    } else if (code == kConnectionComplete && gWlanLastFailure != kConnectionAttemptFail) {
        gWlanConnected = 1;
    } else if (code == kDisconnected) {
        gWlanConnected = 0;
    }
}

bool Wnd_SSID::QueueConnectionState(uint32_t code) {
    return HostPostMessage(gMainWindow, kWmWlanNotification, code, 0);
}
