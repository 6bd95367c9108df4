// The FTP server's root and the USB drivers, chosen at every start. Nothing
// on the host serves FTP or loads the drivers: the values are only kept.
#include <cstring>

#include "core/device_files.h"
#include "platform/registry/registry.h"
#include "remote/network_settings.h"
#include "remote/registry_texts.h"
#include "remote/remote_services.h"
#include "core/file_layer.h"

uint8_t gFtpOnFlash = 0;

namespace {

constexpr char kFtpKey[] = "Comm\\ftpd";

struct DriverRow {
    const char* key;
    const char* dll;
};
// A leading underscore names a file that does not exist: from the next boot
// the on-the-go driver serves both roles.
const DriverRow kUsbDrivers[] = {
    {"Drivers\\BuiltIn\\USBEHCI1", "_libnvusbh.dll"},
    {"Drivers\\BuiltIn\\USBFN", "_libnvusbf.dll"},
    {"Drivers\\BuiltIn\\USBOTG", "libnvusbotg.dll"},
};

}  // namespace

void ReadFtpDefaultDir(char* text, size_t size) { ReadRegistryText(kFtpKey, "DefaultDir", text, size); }

void ConfigureFtpServer() {
    const char* root = gConfigFolder;
    if (gFtpOnFlash != 1) {
        char current[kRegistryTextChars];
        ReadFtpDefaultDir(current, sizeof current);
        if (strstr(current, "card")) return;
        root = gMediaRoots[0];
    }
    RegKey* key = nullptr;
    if (RegCreateKey(kRegLocalMachine, kFtpKey, &key) != kRegOk) return;
    RegSetMultiString(key, "DefaultDir", {root});
    RegSetNumber(key, "AllowAnonymousUpload", 1);
    RegCloseKey(key);
    FlushMachineRegistry();
}

void SelectUsbOtgDriver() {
    for (const DriverRow& row : kUsbDrivers) {
        RegKey* key = nullptr;
        if (RegCreateKey(kRegLocalMachine, row.key, &key) != kRegOk) continue;
        RegSetString(key, "Dll", row.dll);
        RegCloseKey(key);
    }
    FlushMachineRegistry();
}
