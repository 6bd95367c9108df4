// The wired adapter's TCP/IP values under "Comm\AX88772B1\Parms\TcpIp".
// Nothing on the host reads them: the instrument only keeps them.
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/wlan/net_adapters.h"
#include "remote/network_settings.h"
#include "remote/registry_texts.h"
#include "remote/remote_services.h"

// Holds three four-byte groups: IP address at 0, subnet mask at 4, gateway at 8.
// LoadEthernetSettings fills them; the registry write functions do not update them.
uint8_t gEthernetAddressBytes[12] = {};
uint8_t gEthernetDhcpEnabled = 0;
// A leading '0' means no lent address has been read; once another character stands there,
// ReadDhcpAddress leaves the text alone.
char gDhcpAddressText[32] = "0";

namespace {

constexpr char kTcpIpKey[] = "Comm\\AX88772B1\\Parms\\TcpIp";

void WriteTcpIpAddress(const char* name, const char* text) {
    RegKey* key = nullptr;
    if (RegCreateKey(kRegLocalMachine, kTcpIpKey, &key) != kRegOk) return;
    RegSetMultiString(key, name, {text ? text : ""});
    RegCloseKey(key);
    // The rebind follows the write so that the adapter takes the new value. A failed key open
    // skips both the rebind and the flush.
    RebindEthernetAdapter();
    FlushMachineRegistry();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ReadEthernetIpAddress(char* text, size_t size) { ReadRegistryText(kTcpIpKey, "IpAddress", text, size); }
void ReadEthernetSubnetMask(char* text, size_t size) { ReadRegistryText(kTcpIpKey, "SubNetMask", text, size); }
void ReadEthernetGateway(char* text, size_t size) { ReadRegistryText(kTcpIpKey, "DefaultGateway", text, size); }

void ReadEthernetDhcpFlag() {
    RegKey* key = nullptr;
    if (RegCreateKey(kRegLocalMachine, kTcpIpKey, &key) == kRegOk) {
        uint32_t enabled = 0;
        // If the number cannot be read, the flag keeps its earlier value.
        if (RegGetNumber(key, "EnableDHCP", &enabled) == kRegOk) gEthernetDhcpEnabled = static_cast<uint8_t>(enabled);
        RegCloseKey(key);
    }
    // Must follow the flag read, since it does nothing while DHCP is off.
    ReadDhcpAddress();
}

void ReadDhcpAddress() {
    if (gEthernetDhcpEnabled == 0 || gDhcpAddressText[0] != '0') return;
    ReadRegistryText(kTcpIpKey, "DhcpIPAddress", gDhcpAddressText, sizeof gDhcpAddressText);
}

void LoadEthernetSettings() {
    ReadEthernetDhcpFlag();
    char text[kRegistryTextChars];
    ReadEthernetIpAddress(text, sizeof text);
    ParseEthernetAddress(text, &gEthernetAddressBytes[0]);
    ReadEthernetSubnetMask(text, sizeof text);
    ParseEthernetAddress(text, &gEthernetAddressBytes[4]);
    ReadEthernetGateway(text, sizeof text);
    ParseEthernetAddress(text, &gEthernetAddressBytes[8]);
}

void WriteEthernetIpAddress(const char* text) { WriteTcpIpAddress("IpAddress", text); }
void WriteEthernetSubnetMask(const char* text) { WriteTcpIpAddress("SubNetMask", text); }
void WriteEthernetGateway(const char* text) { WriteTcpIpAddress("DefaultGateway", text); }

void WriteEthernetDhcpFlag() {
    RegKey* key = nullptr;
    if (RegCreateKey(kRegLocalMachine, kTcpIpKey, &key) != kRegOk) return;
    RegSetNumber(key, "EnableDHCP", gEthernetDhcpEnabled);
    RegCloseKey(key);
    FlushMachineRegistry();
}

// The NDIS driver's rebind: the simulated adapter takes its TCP/IP key
// again as it lists itself; with DHCP on its DHCP client then writes the
// lent address as DhcpIPAddress.
void RebindEthernetAdapter() {
    std::vector<NetAdapter> adapters;
    NetListAdapters(&adapters);
}

void FlushMachineRegistry() {
    RegKey* machine = nullptr;
    if (RegOpenKey(kRegLocalMachine, "", &machine) != kRegOk) return;
    RegFlushKey(machine);
    RegCloseKey(machine);
}

// Lenient parser that reports no errors: a single non-digit ends a field, and fields missing at
// the end become 0, so "1.2.3" gives 1, 2, 3, 0. ValidateIpAddressText is the strict check.
void ParseEthernetAddress(const char* text, uint8_t bytes[4]) {
    const char* at = text ? text : "";
    for (int field = 0; field < 4; ++field) {
        // For example, 300 wraps to 44.
        uint8_t value = 0;  // the low 8 bits survive any run of digits
        while (IsDigit(*at)) value = static_cast<uint8_t>(value * 10 + (*at++ - '0'));
        bytes[field] = value;
        // Staying on the terminator keeps the remaining fields from reading past the end.
        if (*at != '\0') ++at;
    }
}

// Returns 0 for exactly four dotted fields of one to three digits, each at most 255, and -1
// otherwise, null included.
int ValidateIpAddressText(const char* text) {
    if (!text) return -1;
    const char* at = text;
    for (int field = 0; field < 4; ++field) {
        if (field > 0 && *at++ != '.') return -1;
        int digits = 0;
        int value = 0;
        // At most four digits are taken, so value cannot exceed 9999 or overflow; "0001" is
        // refused for its length although its value is 1.
        while (IsDigit(*at) && digits < 4) {
            value = value * 10 + (*at++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return -1;
    }
    // Extra characters after the fourth field fail the check.
    return *at == '\0' ? 0 : -1;
}
