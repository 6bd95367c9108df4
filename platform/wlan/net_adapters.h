// The platform's list of network adapters, as its IP services give it: the
// wired adapter "AX88772B1" (Ethernet, type 6) always, and the WLAN adapter
// "NETRTWLANU1" while the simulated WLAN adapter exists. ROOT/board.json
// may give the wired adapter's hardware address and the address a DHCP
// server would lend it:
//   "ethernet": {"mac": "00-0E-C6-51-80-01", "dhcp_address": "192.168.1.50"} (the defaults)
// Each adapter's address is the DHCP one while its TCP/IP key says
// EnableDHCP 1, else its IpAddress value; with DHCP on, the wired adapter's
// lent address is also written as DhcpIPAddress of its key, as the DHCP
// client does, so that the list and the registry agree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kNetAdapterEthernet = 6;
constexpr uint32_t kNetAdapterWireless = 71;
constexpr char kWiredAdapterName[] = "AX88772B1";
constexpr char kWlanAdapterName[] = "NETRTWLANU1";

struct NetAdapter {
    std::string name;
    uint32_t type = 0;
    uint8_t hardwareAddress[6] = {};
    std::string ipAddress;  // dotted, "0.0.0.0" when it has none
};

// The adapters in the list's order; false when no list can be had.
bool NetListAdapters(std::vector<NetAdapter>* adapters);

bool NetAdapterSettingsKeyKnown(const std::string& key);
// Reads "ethernet" from the board.json text (absent: the defaults); false
// with the problem in *error.
bool NetStartAdapters(const std::string& json, std::string* error);
