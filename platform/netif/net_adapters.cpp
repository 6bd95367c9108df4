/*
 * Lists the unit's wired and wireless network adapters, with addresses taken from the registry.
 * NetStartAdapters reads the wired MAC and the DHCP answer from JSON into the state behind
 * TheWired, then has TakeEthernetKey bring the registry key in line. NetRebindAdapter repeats that
 * last step after the key has changed, while NetGetAdaptersInfo only reads. Until NetStartAdapters
 * has run, the wired adapter shows the default MAC.
 */
#include "platform/netif/net_adapters.h"

#include <jansson.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/registry/registry.h"
#include "platform/wlan/wlan.h"

namespace {

constexpr char kEthernetName[] = "AX88772B1";
constexpr char kWlanName[] = "NETRTWLANU1";
constexpr char kEthernetKey[] = "Comm\\AX88772B1\\Parms\\TcpIp";
// Stands wherever no address is held, so a listed adapter never has an empty one.
constexpr char kNoAddress[] = "0.0.0.0";
// An ASIX and a Realtek address, as the two chips of the unit carry.
constexpr uint8_t kDefaultEthernetMac[6] = {0x00, 0x0E, 0xC6, 0x5A, 0x01, 0x2C};
constexpr uint8_t kWlanMac[6] = {0x00, 0xE0, 0x4C, 0x81, 0x92, 0xA7};

// lock guards both fields; registry calls are made outside it.
struct Wired {
    std::mutex lock;
    uint8_t mac[6];
    std::string lease;  // the DHCP server's answer; empty: none answers
};

// Built on first use and never freed, so it stays valid for threads still running while the
// process exits.
Wired& TheWired() {
    static Wired* wired = [] {
        auto* w = new Wired;
        memcpy(w->mac, kDefaultEthernetMac, 6);
        return w;
    }();
    return *wired;
}

struct JsonFree {
    void operator()(json_t* value) const { json_decref(value); }
};

// out may be partly trusted only on true: it is filled before the length is checked.
bool ParseMac(const char* text, uint8_t out[6]) {
    unsigned b[6];
    char tail = 0;
    // The trailing %c must find nothing: a seventh item means text after the last pair.
    if (std::sscanf(text, "%2x-%2x-%2x-%2x-%2x-%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(b[i]);
    // Six pairs and five dashes make 17 characters, which refuses single digits such as
    // "0-E-C6-12-34-56".
    return std::strlen(text) == 17;
}

// "192.168.1.1234" fails because %3u stops after 123 and the 4 lands in tail, making five items;
// 256 fails the range test. The numbers are compared only once all four were read.
bool ParseAddress(const char* text) {
    unsigned a, b, c, d;
    char tail = 0;
    return std::sscanf(text, "%3u.%3u.%3u.%3u%c", &a, &b, &c, &d, &tail) == 4 && a < 256 && b < 256 && c < 256 &&
           d < 256;
}

// Takes a value stored either as a list or as a single string. A missing value and an empty list
// both give "".
std::string FirstText(RegKey* key, const char* name) {
    std::vector<std::string> items;
    if (RegGetMultiString(key, name, &items) == kRegOk) return items.empty() ? "" : items.front();
    std::string text;
    return RegGetString(key, name, &text) == kRegOk ? text : "";
}

// What the wired adapter holds after taking its key: the lease with DHCP
// (written as DhcpIPAddress), else its static address.
std::string TakeEthernetKey() {
    Wired& w = TheWired();
    std::string lease;
    {
        // Copied so that the lock is free again before the registry is touched.
        std::lock_guard<std::mutex> guard(w.lock);
        lease = w.lease;
    }
    RegKey* key = nullptr;
    if (RegOpenKey(kRegLocalMachine, kEthernetKey, &key) != kRegOk) return kNoAddress;
    uint32_t dhcp = 0;
    std::string held;
    // A missing or unreadable EnableDHCP counts as a static address, and that branch writes
    // nothing.
    if (RegGetNumber(key, "EnableDHCP", &dhcp) == kRegOk && dhcp == 1) {
        held = lease.empty() ? kNoAddress : lease;
        std::string written;
        if (RegGetString(key, "DhcpIPAddress", &written) != kRegOk || written != held) {
            RegSetString(key, "DhcpIPAddress", held);
            RegFlushKey(key);
        }
    } else {
        held = FirstText(key, "IpAddress");
    }
    RegCloseKey(key);
    return held.empty() ? kNoAddress : held;
}

// Reads the key as it stands and never writes it: a new lease shows here only after
// TakeEthernetKey has stored it.
std::string HeldEthernetAddress() {
    RegKey* key = nullptr;
    if (RegOpenKey(kRegLocalMachine, kEthernetKey, &key) != kRegOk) return kNoAddress;
    uint32_t dhcp = 0;
    std::string held = RegGetNumber(key, "EnableDHCP", &dhcp) == kRegOk && dhcp == 1 ? FirstText(key, "DhcpIPAddress")
                                                                                     : FirstText(key, "IpAddress");
    RegCloseKey(key);
    return held.empty() ? kNoAddress : held;
}

}  // namespace

uint32_t NetGetAdaptersInfo(std::vector<NetAdapterInfo>* adapters) {
    // The wired adapter comes first and is listed even without an address; only a null list is
    // refused.
    if (!adapters) return kNetNoData;
    adapters->clear();
    NetAdapterInfo wired;
    wired.name = kEthernetName;
    wired.type = kNetAdapterEthernet;
    {
        Wired& w = TheWired();
        std::lock_guard<std::mutex> guard(w.lock);
        memcpy(wired.address, w.mac, 6);
    }
    wired.ipAddress = HeldEthernetAddress();
    adapters->push_back(wired);
    // The WLAN adapter is listed while the WLAN service sees an interface.
    WlanHandle* handle = nullptr;
    // Stays empty when the handle cannot be opened, which leaves the wireless adapter out.
    std::vector<WlanInterface> interfaces;
    if (WlanOpenHandle(1, &handle) == kWlanOk) {
        WlanEnumInterfaces(handle, &interfaces);
        WlanCloseHandle(handle);
    }
    if (!interfaces.empty()) {
        NetAdapterInfo wireless;
        wireless.name = kWlanName;
        wireless.type = kNetAdapterWireless;
        memcpy(wireless.address, kWlanMac, 6);
        RegKey* key = nullptr;
        // The key may still hold the address of an earlier connection, so it is read only while
        // the first interface is connected.
        if (interfaces.front().state == kWlanStateConnected &&
            RegOpenKey(kRegLocalMachine, "Comm\\netrtwlanu1\\Parms\\TcpIp", &key) == kRegOk) {
            wireless.ipAddress = FirstText(key, "DhcpIPAddress");
            RegCloseKey(key);
        }
        if (wireless.ipAddress.empty()) wireless.ipAddress = kNoAddress;
        adapters->push_back(wireless);
    }
    return kNetOk;
}

uint32_t NetRebindAdapter(const char* name) {
    // Exact, case-sensitive match; the wireless adapter's name gets kNetNoData too.
    if (!name || std::strcmp(name, kEthernetName) != 0) return kNetNoData;
    TakeEthernetKey();
    return kNetOk;
}

bool NetBoardSettingsKeyKnown(const std::string& key) { return key == "ethernet"; }

bool NetStartAdapters(const std::string& json, std::string* error) {
    Wired& w = TheWired();
    uint8_t mac[6];
    // Values gather in locals and reach the shared state only when all are valid, so a refused
    // text changes nothing.
    memcpy(mac, kDefaultEthernetMac, 6);
    std::string lease;
    json_error_t jsonError;
    std::unique_ptr<json_t, JsonFree> root(json_loadb(json.data(), json.size(), 0, &jsonError));
    // Text that does not parse is treated like text without the key: default MAC and no lease.
    json_t* ethernet = root ? json_object_get(root.get(), "ethernet") : nullptr;
    if (ethernet) {
        if (!json_is_object(ethernet)) {
            *error = "\"ethernet\" must be an object with \"mac\" and \"dhcp_address\"";
            return false;
        }
        json_t* macText = json_object_get(ethernet, "mac");
        if (macText && (!json_is_string(macText) || !ParseMac(json_string_value(macText), mac))) {
            *error = "\"ethernet\" \"mac\" must read like 00-0E-C6-12-34-56";
            return false;
        }
        json_t* leaseText = json_object_get(ethernet, "dhcp_address");
        if (leaseText && (!json_is_string(leaseText) || !ParseAddress(json_string_value(leaseText)))) {
            *error = "\"ethernet\" \"dhcp_address\" must be an address like 192.168.1.77";
            return false;
        }
        // Copied, since the JSON string goes with root.
        if (leaseText) lease = json_string_value(leaseText);
    }
    {
        // The guard must end before TakeEthernetKey, which locks the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(w.lock);
        memcpy(w.mac, mac, 6);
        w.lease = lease;
    }
    TakeEthernetKey();
    return true;
}
