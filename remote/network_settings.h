// The Ethernet, FTP and USB settings that the platform's TCP/IP stack, FTP
// server and USB drivers read from the registry, and the WLAN connection
// through the platform's WLAN service and Connection Manager.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/os_shared_word.h"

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

struct WlanHandle;
struct WlanInterface;
struct CmSession;

// The network the WLAN window chose for a connection and the key typed for
// it; emptied by InitWlan.
extern char gWlanSelectedSsid[256];
extern char gWlanKeyText[256];
extern uint8_t gWlanAdHoc;

// Opened at start-up and kept for the life of the process.
extern WlanHandle* gWlanHandle;
extern std::vector<WlanInterface> gWlanInterfaces;
// 1 when start-up found a WLAN interface.
extern SharedWord<uint8_t> gWlanInterfacePresent;

void RegisterWlanNotifications();
// 0 once the request is made (its outcome comes as a notification);
// kWlanInvalidParameter for a name over 32 bytes or a key over 64
// characters; kWlanNotFound when no interface can be listed.
uint32_t ConnectWlanNetwork(const std::u16string& name, const std::u16string& authentication,
                            const std::u16string& encryption, const std::u16string& key, uint8_t adHoc);
// `name` holds at least 33 bytes; state 1 connected, 4 not connected.
void QueryWlanConnection(uint32_t* state, char* name, uint32_t* quality);
int DeleteConnectionEntry(const std::u16string& name);
uint32_t GetConnectionDetails(CmSession* session, uint32_t connection, std::vector<uint8_t>* block);
