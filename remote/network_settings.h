// The Ethernet, FTP and USB settings that the platform's TCP/IP stack, FTP
// server and USB drivers read from the registry, and the WLAN connection
// through the platform's WLAN service and Connection Manager.
#pragma once
#include <cstdint>
#include <string>

// Address (bytes 0-3, first field first), mask (4-7), gateway (8-11), as
// LoadEthernetSettings parsed them.
extern uint8_t gEthernetAddressBytes[12];
extern uint8_t gEthernetDhcpEnabled;
// The DHCP address as last read; a first character "0" means read it again.
extern char gDhcpAddressText[32];

// Each fills `text` (emptied first); a missing value, or one longer than
// the 40-byte read buffer, leaves it empty.
void ReadEthernetIpAddress(char* text, size_t size);
void ReadEthernetSubnetMask(char* text, size_t size);
void ReadEthernetGateway(char* text, size_t size);
void ReadFtpDefaultDir(char* text, size_t size);
void ReadEthernetDhcpFlag();
void ReadDhcpAddress();

void WriteEthernetIpAddress(const char* text);
void WriteEthernetSubnetMask(const char* text);
void WriteEthernetGateway(const char* text);
void WriteEthernetDhcpFlag();
void RebindEthernetAdapter();
void FlushMachineRegistry();

// The four fields of a dotted text: each the low 8 bits of its run of
// digits, one separator skipped after it; fields past the end are 0.
void ParseEthernetAddress(const char* text, uint8_t bytes[4]);
// 0 for four fields of 1 to 3 digits, each 0 to 255, separated by single
// dots and nothing else; -1 otherwise.
int ValidateIpAddressText(const char* text);

// The profile and record that ConnectWlanNetwork hands to the Connection
// Manager, exposed for their tests.
std::u16string BuildWlanProfile(const std::u16string& name, const std::u16string& authentication,
                                const std::u16string& encryption, const std::u16string& key, uint8_t adHoc);
std::string BuildWlanConfigRecord(const std::u16string& profile, const uint8_t interfaceId[16]);
