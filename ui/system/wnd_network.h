// The network settings window (pop-up 9): DHCP or the static address, mask
// and gateway of the wired adapter, the MAC address of the adapter in view
// and, with a WLAN interface, the way to the WLAN window. Every change goes
// to the registry at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CustomUserControl;
struct UserControlClass;
struct NetAdapter;

constexpr int32_t kNetworkWindow = 9;
constexpr size_t kNetworkTextLength = 40;  // the window's texts keep 39 characters

// 0 while the window shows the wired adapter, 1 the WLAN adapter; kept from
// one opening to the next.
extern uint8_t gWlanAdapterShown;

// Row 0 address, 1 mask (one blank before its tab), 2 gateway: the caption,
// a tab and the four bytes with three digits each.
void FormatAddressButtonText(int row, const uint8_t bytes[4], char* out, size_t size);
// "DHCP" and the address in use.
void FormatDhcpText(const char* address, char* out, size_t size);
// The MAC line of the adapter in view (wlan 0 the wired adapter, type 6
// named "AX88772B1"; 1 the WLAN adapter "NETRTWLANU1"); a later match
// replaces an earlier one; "-" after the caption when none matches.
void FormatMacLine(const std::vector<NetAdapter>& adapters, int wlan, char* out, size_t size);
// A valid address as plain dotted decimal ("010.000.000.001" reads
// "10.0.0.1"), which no parser takes for octal.
std::string PlainDottedAddress(const char* text);

CustomUserControl* MakeWndNetwork(const UserControlClass& type);
