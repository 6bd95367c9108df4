// The platform's WLAN service and Connection Manager, over a simulated
// adapter. The adapter exists when ROOT/board.json holds
//
//   "wlan": { "networks": [ { "ssid": "Lab", "auth": "WPA2PSK", "cipher": "AES",
//                             "key": "...", "quality": 80 } ] }
//
// (the access points in range). A stored configuration is joined when its
// network is in range with the same authentication, encryption and key.
// Configurations live in the registry where the platform keeps them; the
// key only sealed under the board's device key (ROOT/board-key).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Results, as the platform numbers them.
constexpr uint32_t kWlanOk = 0;
constexpr uint32_t kWlanInvalidParameter = 87;
constexpr uint32_t kWlanNotFound = 1168;
constexpr uint32_t kWlanServiceNotActive = 1062;
constexpr uint32_t kCmBufferTooSmall = 13010;
constexpr uint32_t kCmNoMoreItems = 259;

// Interface states: 0 not ready, 1 connected, 4 disconnected.
constexpr uint32_t kWlanStateNotReady = 0;
constexpr uint32_t kWlanStateConnected = 1;
constexpr uint32_t kWlanStateDisconnected = 4;
// Notifications of the auto-configuration source.
constexpr uint32_t kWlanSourceAcm = 8;
constexpr uint32_t kWlanConnectionComplete = 10;
constexpr uint32_t kWlanConnectionAttemptFail = 11;
constexpr uint32_t kWlanDisconnected = 21;
// Candidate connection states: 0 available, 1 busy, 2 connected, 3 out of range.
constexpr uint32_t kCmAvailable = 0;
constexpr uint32_t kCmBusy = 1;
constexpr uint32_t kCmConnected = 2;
constexpr uint32_t kCmUnavailable = 3;
// Offsets in the connection details block.
constexpr uint32_t kCmDetailsNameOffset = 4;
constexpr uint32_t kCmDetailsTypeOffset = 644;
constexpr uint32_t kCmDetailsStateOffset = 692;
constexpr uint32_t kCmDetailsSize = 696;

// {8568B401-858E-4B7B-B3DF-0FD4927F131B} as its bytes are stored.
extern const uint8_t kCmWlanConnectionType[16];

struct WlanHandle;
struct WlanInterface {
    uint8_t id[16];
    uint32_t state;
};
struct WlanConnection {
    uint32_t state;
    uint32_t ssidLength;
    uint8_t ssid[32];
    uint32_t quality;  // 0 to 100
};
// One entry of the available-network list: a network in range, listed a
// second time under its profile's name when a profile is stored for it.
struct WlanAvailableNetwork {
    std::string profileName;  // empty: no profile
    uint32_t ssidLength = 0;
    uint8_t ssid[32] = {};
    uint32_t quality = 0;                // 0 to 100
    uint32_t defaultAuthentication = 0;  // 1 open, 2 shared key, 4 WPA-PSK, 7 RSNA-PSK
    uint32_t defaultCipher = 0;          // 0 none, 1 WEP-40, 2 TKIP, 4 CCMP
};
struct WlanNotification {
    uint32_t source;
    uint32_t code;
};
// Runs on the service's own thread.
using WlanNotificationCallback = void (*)(const WlanNotification* notification, void* context);

uint32_t WlanOpenHandle(uint32_t clientVersion, WlanHandle** handle);
uint32_t WlanEnumInterfaces(WlanHandle* handle, std::vector<WlanInterface>* interfaces);
uint32_t WlanScan(WlanHandle* handle, const uint8_t id[16]);
uint32_t WlanQueryInterfaceState(WlanHandle* handle, const uint8_t id[16], uint32_t* state);
// kWlanNotFound when the interface has no current connection.
uint32_t WlanQueryCurrentConnection(WlanHandle* handle, const uint8_t id[16], WlanConnection* connection);
uint32_t WlanGetAvailableNetworkList(WlanHandle* handle, const uint8_t id[16], uint32_t flags,
                                     std::vector<WlanAvailableNetwork>* networks);
// The platform's numbers of the keywords "open", "shared", "WPAPSK",
// "WPA2PSK" (0 for another) and "none", "WEP", "TKIP", "AES" (0x100).
uint32_t WlanAuthenticationValue(const std::string& keyword);
uint32_t WlanCipherValue(const std::string& keyword);
uint32_t WlanRegisterNotification(WlanHandle* handle, uint32_t source, WlanNotificationCallback callback,
                                  void* context);
void WlanCloseHandle(WlanHandle* handle);

struct CmSession;
uint32_t CmCreateSession(CmSession** session);
uint32_t CmSetPriority(CmSession* session, uint32_t priority);
uint32_t CmDeleteConnectionConfig(const std::u16string& name);
// The record: type identifier at 260, interface at 324, profile size at
// 340, the UTF-16 profile from 348.
uint32_t CmAddConnectionConfig(const std::u16string& name, const uint8_t* record, uint32_t size);
uint32_t CmGetFirstCandidateConnection(CmSession* session, uint32_t* connection);
uint32_t CmGetNextCandidateConnection(CmSession* session, uint32_t* connection);
// Fills `block` when *size is enough, else kCmBufferTooSmall and the size needed.
uint32_t CmGetConnectionDetailsByHandle(CmSession* session, uint32_t connection, uint8_t* block, uint32_t* size);
uint32_t CmAcquireConnection(CmSession* session, uint32_t connection);
void CmCloseSession(CmSession* session);

// The board's side: the adapter from board.json, the `wlan` commands.
bool WlanBoardSettingsKeyKnown(const std::string& key);
// Reads "wlan" from the board.json text; false with the problem in *error.
bool WlanStartAdapter(const std::string& json, std::string* error);
void WlanStopAdapter();
void WlanRegisterBoardCommands();
// The adapter leaves its network, as when the access point goes away.
bool WlanDropConnection();
