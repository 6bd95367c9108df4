/*
 * Builds the adapter list from three sources: settings read from board.json, the adapters' TCP/IP
 * registry keys, and the simulated WLAN adapter's state. NetStartAdapters checks the settings and
 * stores them in gWired under gLock; NetListAdapters copies them out and works on the copy. Until
 * NetStartAdapters succeeds, the defaults of Wired apply. Addresses are read from the registry at
 * each listing, so changes there show up in the next one.
 */
#include "platform/wlan/net_adapters.h"

#include <arpa/inet.h>
#include <jansson.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/registry/registry.h"
#include "platform/wlan/wlan_internal.h"

namespace {

// Only the root is owned this way: json_object_get lends its result, which lives as long as the
// root.
struct JsonFree {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

struct Wired {
    uint8_t mac[6] = {0x00, 0x0E, 0xC6, 0x51, 0x80, 0x01};
    std::string dhcpAddress = "192.168.1.50";
};

// Guards gWired only, and is held just for a copy, never across registry calls.
std::mutex gLock;
Wired gWired;

const uint8_t kWlanMac[6] = {0x00, 0x13, 0xEF, 0x58, 0x00, 0x01};
constexpr char kWiredKey[] = "Comm\\AX88772B1\\Parms\\TcpIp";
// The same key as kWlanTcpIpKey in wlan_service.cpp, which writes DhcpIPAddress there on joining
// and leaving; the two paths must stay equal.
constexpr char kWlanKey[] = "Comm\\netrtwlanu1\\Parms\\TcpIp";

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// Eleven conversions are six bytes and five separators; %n is not counted and gives the place
// where the text must end, so "00-0E-C6-12-34-56-" fails. Dashes and colons may be mixed. `mac` is
// written only after every check has passed.
bool ParseMac(const char* text, uint8_t mac[6]) {
    unsigned parts[6];
    char separator[5];
    int used = 0;
    if (std::sscanf(text, "%2x%c%2x%c%2x%c%2x%c%2x%c%2x%n", &parts[0], &separator[0], &parts[1], &separator[1],
                    &parts[2], &separator[2], &parts[3], &separator[3], &parts[4], &separator[4], &parts[5],
                    &used) != 11 ||
        text[used] != '\0')
        return false;
    for (char c : separator)
        if (c != '-' && c != ':') return false;
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(parts[i]);
    return true;
}

// inet_pton takes four decimal parts only, so an empty text, a host name or "192.168.1" is
// refused.
bool IsDottedAddress(const char* text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text, &parsed) == 1;
}

// The first text of a value, whether a string or a list of strings.
std::string FirstText(RegKey* key, const char* name) {
    RegType type = kRegString;
    // A missing value, another type and an empty list all end as "". Both text types are needed:
    // the wired lease is written as a list, the WLAN lease as a plain string.
    if (RegGetType(key, name, &type) != kRegOk) return "";
    std::string text;
    if (type == kRegString && RegGetString(key, name, &text) == kRegOk) return text;
    std::vector<std::string> items;
    if (type == kRegMultiString && RegGetMultiString(key, name, &items) == kRegOk && !items.empty()) return items[0];
    return "";
}

bool DhcpOn(RegKey* key) {
    uint32_t enabled = 0;
    return key && RegGetNumber(key, "EnableDHCP", &enabled) == kRegOk && enabled == 1;
}

std::string WiredAddress(const std::string& lent) {
    RegKey* key = nullptr;
    if (RegCreateKey(kRegLocalMachine, kWiredKey, &key) != kRegOk) return "0.0.0.0";
    std::string address;
    if (DhcpOn(key)) {
        address = lent;
        // Written and flushed only when it differs, so that repeated listings do not rewrite the
        // registry.
        if (FirstText(key, "DhcpIPAddress") != lent) {
            RegSetMultiString(key, "DhcpIPAddress", {lent});
            RegFlushKey(key);
        }
    } else {
        address = FirstText(key, "IpAddress");
    }
    RegCloseKey(key);
    return IsDottedAddress(address.c_str()) ? address : "0.0.0.0";
}

std::string WlanAddress() {
    RegKey* key = nullptr;
    if (RegOpenKey(kRegLocalMachine, kWlanKey, &key) != kRegOk) return "0.0.0.0";
    const std::string address = FirstText(key, DhcpOn(key) ? "DhcpIPAddress" : "IpAddress");
    RegCloseKey(key);
    return IsDottedAddress(address.c_str()) ? address : "0.0.0.0";
}

}  // namespace

bool NetListAdapters(std::vector<NetAdapter>* adapters) {
    if (!adapters) return false;
    adapters->clear();
    Wired wired;
    {
        std::lock_guard<std::mutex> hold(gLock);
        wired = gWired;
    }
    NetAdapter ethernet;
    ethernet.name = kWiredAdapterName;
    ethernet.type = kNetAdapterEthernet;
    std::copy(wired.mac, wired.mac + 6, ethernet.hardwareAddress);
    ethernet.ipAddress = WiredAddress(wired.dhcpAddress);
    adapters->push_back(ethernet);
    // gLock is already released here, so it is never held while WlanViewAdapter takes the
    // service's lock.
    if (WlanViewAdapter().present) {
        NetAdapter wlan;
        wlan.name = kWlanAdapterName;
        wlan.type = kNetAdapterWireless;
        std::copy(kWlanMac, kWlanMac + 6, wlan.hardwareAddress);
        wlan.ipAddress = WlanAddress();
        adapters->push_back(wlan);
    }
    return true;
}

bool NetAdapterSettingsKeyKnown(const std::string& key) { return key == "ethernet"; }

bool NetStartAdapters(const std::string& json, std::string* error) {
    // Starts from the defaults, not from gWired: a second call without "mac" brings the default
    // address back. gWired is replaced only at the end, so a refused text changes nothing.
    Wired wired;
    json_error_t jsonError;
    // Text that is empty or does not parse leaves root null, and the defaults are stored.
    JsonPtr root(json.empty() ? nullptr : json_loadb(json.data(), json.size(), 0, &jsonError));
    json_t* ethernet = root ? json_object_get(root.get(), "ethernet") : nullptr;
    if (ethernet) {
        if (!json_is_object(ethernet)) return Fail(error, "\"ethernet\" must be an object");
        json_t* mac = json_object_get(ethernet, "mac");
        if (mac && (!json_is_string(mac) || !ParseMac(json_string_value(mac), wired.mac)))
            return Fail(error, "\"ethernet\" \"mac\" must be six hexadecimal bytes, e.g. \"00-0E-C6-12-34-56\"");
        json_t* address = json_object_get(ethernet, "dhcp_address");
        if (address && (!json_is_string(address) || !IsDottedAddress(json_string_value(address))))
            return Fail(error, "\"ethernet\" \"dhcp_address\" must be a dotted IPv4 address");
        if (address) wired.dhcpAddress = json_string_value(address);
    }
    std::lock_guard<std::mutex> hold(gLock);
    gWired = wired;
    return true;
}
