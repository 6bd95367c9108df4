#include "runtime/shell_settings.h"

#include <cstring>

#include "platform/fs/instrument_fs.h"
#include "platform/os/os_process.h"
#include "platform/registry/registry.h"

namespace {

struct WebRootValue {
    const char* subkey;  // nullptr: the VROOTS key itself
    const char* name;
    const char* text;    // nullptr: a number
    uint32_t number;
};

// The web server's virtual roots: the instrument's pages, the SD card and
// the REST service's folder.
const WebRootValue kWebRoots[] = {
    {nullptr, "Default", "\\FlashDisk\\www\\index.html", 0},
    {nullptr, "UserList", "ADMIN", 0},
    {nullptr, "a", nullptr, 0},
    {"/", "Default", "$REDIRECT", 0},
    {"/", "Redirect", "\\WebService\\index.html", 0},
    {"/", "a", nullptr, 1},
    {"/FileSystem", "Default", "\\SD Card\\", 0},
    {"/FileSystem", "UserList", "ADMIN", 0},
    {"/FileSystem", "a", nullptr, 0},
    {"/WebService", "Default", "\\FlashDisk\\www\\", 0},
    {"/WebService", "UserList", "ADMIN", 0},
    {"/WebService", "A", nullptr, 0},
};

constexpr char kVroots[] = "\\Comm\\HTTPD\\VROOTS\\";

bool WriteValue(RegKey* key, const WebRootValue& value) {
    const RegError error = value.text ? RegSetString(key, value.name, value.text)
                                      : RegSetNumber(key, value.name, value.number);
    return error == kRegOk;
}

// Opens the key that a row of the table is written to: the VROOTS key is
// opened afresh before each subkey is created.
RegKey* OpenRowKey(const WebRootValue& value) {
    RegKey* vroots = nullptr;
    if (RegOpenKey(kRegLocalMachine, kVroots, &vroots) != kRegOk) return nullptr;
    if (!value.subkey) return vroots;
    RegKey* subkey = nullptr;
    const RegError error = RegCreateSubKey(vroots, value.subkey, &subkey);
    RegCloseKey(vroots);
    return error == kRegOk ? subkey : nullptr;
}

}  // namespace

int ConfigureWebRoots() {
    RegKey* key = nullptr;
    const char* keySubkey = "";
    for (const WebRootValue& value : kWebRoots) {
        const char* subkey = value.subkey ? value.subkey : "";
        if (!key || strcmp(subkey, keySubkey) != 0) {
            if (key) RegCloseKey(key);
            key = OpenRowKey(value);
            keySubkey = subkey;
            if (!key) return 1;
        }
        if (!WriteValue(key, value)) {
            RegCloseKey(key);
            return 1;
        }
    }
    RegFlushKey(key);
    RegCloseKey(key);
    return 0;
}

void ConfigureShellSettings() {
    RegKey* shell = nullptr;
    if (RegOpenKey(kRegLocalMachine, "\\SOFTWARE\\Microsoft\\Shell\\", &shell) != kRegOk) return;
    const struct { const char* subkey; uint32_t value; } kSettings[] = {{"AutoHide", 1}, {"OnTop", 0}};
    for (const auto& setting : kSettings) {
        RegKey* key = nullptr;
        if (RegCreateSubKey(shell, setting.subkey, &key) != kRegOk) continue;
        RegSetNumber(key, "Default", setting.value);
        RegFlushKey(key);
        RegCloseKey(key);
    }
    RegCloseKey(shell);
}

// The watchdog program lives outside this system; it is started when the
// application folder holds one that the host can run.
void LaunchWatchdog() {
    std::string hostPath;
    if (FsResolvePath("\\FlashDisk\\watchdog.exe", &hostPath) != kFsOk) return;
    if (!FsExists("\\FlashDisk\\watchdog.exe")) return;
    OsStartProcess(hostPath.c_str(), nullptr);
}
