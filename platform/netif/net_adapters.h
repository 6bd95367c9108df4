// The platform's IP helper and NDIS driver over the simulated adapters: the
// wired adapter "AX88772B1" (MAC and DHCP lease from ROOT/board.json
//
//   "ethernet": { "mac": "00-0E-C6-12-34-56", "dhcp_address": "192.168.1.77" }
//
// both optional) and, while the simulated WLAN adapter exists, "NETRTWLANU1".
// While the wired adapter's TCP/IP key says DHCP, the lease's address is
// what the adapter holds, and the stand-in of the DHCP client writes it as
// DhcpIPAddress at start-up and at every rebind, as the platform's would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kNetOk = 0;
constexpr uint32_t kNetNoData = 232;
// Adapter types, as the platform numbers them.
constexpr uint32_t kNetAdapterEthernet = 6;
constexpr uint32_t kNetAdapterWireless = 71;

struct NetAdapterInfo {
    std::string name;
    uint32_t type = 0;
    uint8_t address[6] = {};  // the hardware address
    std::string ipAddress;    // "0.0.0.0" when it has none
};

// The system's adapters, in the platform's order.
uint32_t NetGetAdaptersInfo(std::vector<NetAdapterInfo>* adapters);
// The driver's rebind of one adapter: it takes its TCP/IP key again.
uint32_t NetRebindAdapter(const char* name);

bool NetBoardSettingsKeyKnown(const std::string& key);
// Reads "ethernet" from the board.json text (false with the problem in
// *error), then brings the wired adapter up on its registry key.
bool NetStartAdapters(const std::string& json, std::string* error);
