// The WLAN service and the Connection Manager over the simulated adapter.
// Notifications go out on the service's own thread, as the platform's do,
// and never while the service's lock is held.
#include <openssl/crypto.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/wlan/wlan.h"
#include "platform/wlan/wlan_internal.h"
#include "platform/wlan/wlan_key_vault.h"
#include "platform/wlan/wlan_test_hooks.h"

// The first three groups are stored low byte first (8568B401 as 01 B4 68 85), the last two as
// written.
const uint8_t kCmWlanConnectionType[16] = {0x01, 0xB4, 0x68, 0x85, 0x8E, 0x85, 0x7B, 0x4B,
                                           0xB3, 0xDF, 0x0F, 0xD4, 0x92, 0x7F, 0x13, 0x1B};
// {7C0E5A21-3B4D-4F6A-9E18-2D3C4B5A6F70}: the simulated adapter.
const uint8_t kWlanAdapterId[16] = {0x21, 0x5A, 0x0E, 0x7C, 0x4D, 0x3B, 0x6A, 0x4F,
                                    0x9E, 0x18, 0x2D, 0x3C, 0x4B, 0x5A, 0x6F, 0x70};

// Its address is what ties subscriptions to a client; WlanCloseHandle removes them by comparing
// it.
struct WlanHandle {
    uint32_t version;
};

// Connection numbers are places in `candidates` counted from 1, so they stay valid for the session
// even when a configuration is deleted meanwhile; its state then reads as kCmUnavailable.
struct CmSession {
    std::vector<std::string> candidates;  // names, as enumeration began
    size_t next = 0;
};

namespace {

constexpr uint32_t kProfileOffset = 348;
constexpr uint32_t kCmAlreadyExists = 183;

struct Subscriber {
    WlanHandle* handle;
    WlanNotificationCallback callback;
    void* context;
};

// One lock guards all fields. It is not recursive: the helpers below that take a Service& expect
// it held, and code holding it must not call a public function that takes it again.
struct Service {
    std::mutex lock;
    bool present = false;
    std::vector<WlanAccessPoint> points;
    bool connected = false;
    // The configuration's name, not the SSID; the two may differ.
    std::string connectedName;
    // A copy, so that it outlives a change of `points`. Meaningful only while `connected`.
    WlanAccessPoint joined;
    std::vector<Subscriber> subscribers;
    // Notifications waiting for the service thread.
    std::deque<uint32_t> pending;
    std::condition_variable wake;
    bool threadStarted = false;
    bool failNextRegistration = false;
};

// Never destroyed: the service thread may still wait on it at exit.
Service& TheService() {
    // The first call creates it, and the language makes that creation thread-safe.
    static Service* service = new Service;
    return *service;
}

void DeliverForever() {
    Service& s = TheService();
    std::unique_lock<std::mutex> held(s.lock);
    for (;;) {
        // The wait gives up the lock while it sleeps; the test also covers a notification queued
        // before the thread got here.
        s.wake.wait(held, [&] { return !s.pending.empty(); });
        const uint32_t code = s.pending.front();
        s.pending.pop_front();
        // Callbacks run from a copy and without the lock, so they may call the service, even to
        // register or close a handle, without deadlock or a broken loop.
        const std::vector<Subscriber> subscribers = s.subscribers;
        held.unlock();
        const WlanNotification notification{kWlanSourceAcm, code};
        for (const Subscriber& subscriber : subscribers) subscriber.callback(&notification, subscriber.context);
        held.lock();
    }
}

// Called with the lock held.
void Notify(Service& s, uint32_t code) {
    // The thread starts with the first notification. It needs the lock the caller holds, so it
    // delivers nothing until the caller has finished changing the state.
    if (!s.threadStarted) {
        std::thread(DeliverForever).detach();
        s.threadStarted = true;
    }
    // Queued even when nobody has subscribed: the receivers are those registered when the thread
    // takes the code out.
    s.pending.push_back(code);
    s.wake.notify_one();
}

// The first of several points with the same SSID wins. The pointer leads into s.points, so use it
// only under the lock and before the points are replaced.
const WlanAccessPoint* InRange(const Service& s, const std::string& ssid) {
    for (const WlanAccessPoint& point : s.points) {
        if (point.ssid == ssid) return &point;
    }
    return nullptr;
}

// Whether the stored key opens and equals the access point's.
bool KeyMatches(const WlanStoredProfile& profile, const WlanAccessPoint& point) {
    // A profile without a key matches only an access point without one.
    if (profile.sealedKey.empty()) return point.key.empty();
    std::string clear;
    // The sizes must be compared first, since CRYPTO_memcmp reads clear.size() bytes from both.
    // Its time does not depend on where the bytes differ. The label must be the name the key was
    // sealed under.
    bool same = WlanOpenKey(profile.sealedKey, profile.name, &clear) && clear.size() == point.key.size() &&
                CRYPTO_memcmp(clear.data(), point.key.data(), clear.size()) == 0;
    WlanWipe(&clear);
    return same;
}

bool Joins(const Service& s, const WlanStoredProfile& profile, const WlanAccessPoint** point) {
    *point = InRange(s, profile.ssid);
    // The plain comparisons come first, so the key is opened only when all else matches. *point is
    // set even when the result is false, so callers must go by the result.
    return *point && profile.connectionType == "ESS" && profile.authentication == (*point)->authentication &&
           profile.encryption == (*point)->encryption && KeyMatches(profile, **point);
}

// The stand-in of the DHCP client on the WLAN adapter: the access point's
// network leases one address; none is held while disconnected.
constexpr char kWlanTcpIpKey[] = "Comm\\netrtwlanu1\\Parms\\TcpIp";
constexpr char kWlanLease[] = "192.168.4.20";

// Written under the key that net_adapters.cpp reads for the WLAN adapter, where it counts only
// while EnableDHCP is 1.
void WriteWlanLease(bool connected) {
    RegKey* key = nullptr;
    if (RegCreateKey(kRegLocalMachine, kWlanTcpIpKey, &key) != kRegOk) return;
    RegSetString(key, "DhcpIPAddress", connected ? kWlanLease : "0.0.0.0");
    RegCloseKey(key);
}

// Does nothing when already disconnected, so no second notification goes out. `joined` keeps its
// old content.
void Disconnect(Service& s) {
    if (!s.connected) return;
    WriteWlanLease(false);
    s.connected = false;
    s.connectedName.clear();
    Notify(s, kWlanDisconnected);
}

// A null id and an absent adapter both count as invalid.
bool ValidInterface(const Service& s, const uint8_t id[16]) {
    return s.present && id && memcmp(id, kWlanAdapterId, 16) == 0;
}

// Only the SSID is checked for kCmAvailable: such a candidate can still fail in
// CmAcquireConnection over its authentication, encryption or key. The connected one is tested
// first and needs no registry read.
uint32_t CandidateState(const Service& s, const std::string& name) {
    if (s.connected && s.connectedName == name) return kCmConnected;
    WlanStoredProfile profile;
    if (!WlanLoadProfile(name, &profile)) return kCmUnavailable;
    return InRange(s, profile.ssid) ? kCmAvailable : kCmUnavailable;
}

// Low byte first on any host: 696 (0x2B8) is stored as B8 02 00 00.
void PutWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t WordAt(const uint8_t* at) {
    // The casts keep the shifts unsigned; a top byte of 0x80 or more would not fit a signed int.
    return at[0] | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

}  // namespace

void WlanFailNextRegistrationForTest() {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    // Works for one registration: WlanRegisterNotification clears it as it fails.
    s.failNextRegistration = true;
}

void WlanSetAccessPoints(bool present, std::vector<WlanAccessPoint> points) {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    s.present = present;
    s.points = std::move(points);
    s.connected = false;
    s.connectedName.clear();
    // With an adapter, the stored names are tried in order and the first that joins wins; with
    // none that joins, it stays disconnected and no notification is queued.
    if (!present) return;
    // The platform joins a stored configuration on its own at power-on.
    for (const std::string& name : WlanStoredNames()) {
        WlanStoredProfile profile;
        const WlanAccessPoint* point = nullptr;
        if (!WlanLoadProfile(name, &profile) || !Joins(s, profile, &point)) continue;
        s.connected = true;
        s.connectedName = name;
        s.joined = *point;
        WriteWlanLease(true);
        Notify(s, kWlanConnectionComplete);
        return;
    }
}

WlanAdapterView WlanViewAdapter() {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    WlanAdapterView view;
    view.present = s.present;
    view.connected = s.connected;
    // Without a connection the SSID stays empty and the quality 0, whatever `joined` still holds.
    if (s.connected) {
        view.ssid = s.joined.ssid;
        view.quality = s.joined.quality;
    }
    if (s.present) view.stored = WlanStoredNames();
    return view;
}

// Nothing rejoins by itself afterwards: only CmAcquireConnection or a new WlanSetAccessPoints
// connects again.
bool WlanDropConnection() {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.connected) return false;
    Disconnect(s);
    return true;
}

uint32_t WlanOpenHandle(uint32_t clientVersion, WlanHandle** handle) {
    // Version 0 is refused; any other is accepted. The caller owns the handle and gives it back
    // with WlanCloseHandle.
    if (!handle || clientVersion == 0) return kWlanInvalidParameter;
    *handle = new WlanHandle{clientVersion};
    return kWlanOk;
}

uint32_t WlanEnumInterfaces(WlanHandle* handle, std::vector<WlanInterface>* interfaces) {
    if (!handle || !interfaces) return kWlanInvalidParameter;
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    interfaces->clear();
    // An absent adapter is a success with an empty list, not an error.
    if (!s.present) return kWlanOk;
    WlanInterface adapter;
    memcpy(adapter.id, kWlanAdapterId, 16);
    adapter.state = s.connected ? kWlanStateConnected : kWlanStateDisconnected;
    interfaces->push_back(adapter);
    return kWlanOk;
}

// Only checks its arguments: the networks in range are those given to WlanSetAccessPoints, so
// there is nothing to refresh.
uint32_t WlanScan(WlanHandle* handle, const uint8_t id[16]) {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    return handle && ValidInterface(s, id) ? kWlanOk : kWlanInvalidParameter;
}

uint32_t WlanQueryInterfaceState(WlanHandle* handle, const uint8_t id[16], uint32_t* state) {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!handle || !state || !ValidInterface(s, id)) return kWlanInvalidParameter;
    *state = s.connected ? kWlanStateConnected : kWlanStateDisconnected;
    return kWlanOk;
}

uint32_t WlanQueryCurrentConnection(WlanHandle* handle, const uint8_t id[16], WlanConnection* connection) {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!handle || !connection || !ValidInterface(s, id)) return kWlanInvalidParameter;
    if (!s.connected) return kWlanNotFound;
    // Zeroes the rest of the SSID field. A 32-byte SSID fills it without a terminator, so readers
    // must go by ssidLength.
    memset(connection, 0, sizeof *connection);
    connection->state = kWlanStateConnected;
    connection->ssidLength = static_cast<uint32_t>(std::min<size_t>(s.joined.ssid.size(), 32));
    memcpy(connection->ssid, s.joined.ssid.data(), connection->ssidLength);
    connection->quality = s.joined.quality;
    return kWlanOk;
}

uint32_t WlanGetAvailableNetworkList(WlanHandle* handle, const uint8_t id[16], uint32_t,
                                     std::vector<WlanAvailableNetwork>* networks) {
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!handle || !networks || !ValidInterface(s, id)) return kWlanInvalidParameter;
    networks->clear();
    // Builds one entry from a point; an empty profile name marks the entry without a profile.
    auto entry = [](const WlanAccessPoint& point, const std::string& profile) {
        WlanAvailableNetwork network;
        network.profileName = profile;
        network.ssidLength = static_cast<uint32_t>(std::min<size_t>(point.ssid.size(), 32));
        memcpy(network.ssid, point.ssid.data(), network.ssidLength);
        network.quality = point.quality;
        network.defaultAuthentication = WlanAuthenticationValue(point.authentication);
        network.defaultCipher = WlanCipherValue(point.encryption);
        return network;
    };
    // A network with a stored profile comes first under the profile's
    // name, then every network in range without one.
    for (const std::string& name : WlanStoredNames()) {
        WlanStoredProfile profile;
        if (!WlanLoadProfile(name, &profile)) continue;
        if (const WlanAccessPoint* point = InRange(s, profile.ssid)) networks->push_back(entry(*point, name));
    }
    // Adds every point, including those listed above: one network with one stored profile gives
    // two entries, the named one first.
    for (const WlanAccessPoint& point : s.points) networks->push_back(entry(point, ""));
    return kWlanOk;
}

// The comparison is exact, so "wpa2psk" gives 0 like any unknown word.
uint32_t WlanAuthenticationValue(const std::string& keyword) {
    const std::pair<const char*, uint32_t> values[] = {{"open", 1}, {"shared", 2}, {"WPAPSK", 4}, {"WPA2PSK", 7}};
    for (const auto& [word, value] : values)
        if (keyword == word) return value;
    return 0;
}

uint32_t WlanCipherValue(const std::string& keyword) {
    const std::pair<const char*, uint32_t> values[] = {{"none", 0}, {"WEP", 1}, {"TKIP", 2}, {"AES", 4}};
    for (const auto& [word, value] : values)
        if (keyword == word) return value;
    // Not 0 for an unknown word, because 0 already stands for "none".
    return 0x100;
}

uint32_t WlanRegisterNotification(WlanHandle* handle, uint32_t source, WlanNotificationCallback callback,
                                  void* context) {
    if (!handle || !callback || source != kWlanSourceAcm) return kWlanInvalidParameter;
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    // Comes after the argument check, so a call with bad arguments does not use up the forced
    // failure.
    if (s.failNextRegistration) {
        s.failNextRegistration = false;
        return kWlanServiceNotActive;
    }
    // The same handle, callback and context again is a success without a second entry, which would
    // call the callback twice per notification.
    for (const Subscriber& known : s.subscribers) {
        if (known.handle == handle && known.callback == callback && known.context == context) return kWlanOk;
    }
    s.subscribers.push_back(Subscriber{handle, callback, context});
    return kWlanOk;
}

void WlanCloseHandle(WlanHandle* handle) {
    if (!handle) return;
    Service& s = TheService();
    {
        // The subscriptions go before the handle is freed, so the list never keeps a dangling
        // handle that a later allocation at the same address could match.
        std::lock_guard<std::mutex> guard(s.lock);
        auto& list = s.subscribers;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Subscriber& x) { return x.handle == handle; }),
                   list.end());
    }
    delete handle;
}

uint32_t CmCreateSession(CmSession** session) {
    if (!session) return kWlanInvalidParameter;
    *session = new CmSession;
    return kWlanOk;
}

// The priority has no effect here; only the session is checked.
uint32_t CmSetPriority(CmSession* session, uint32_t) { return session ? kWlanOk : kWlanInvalidParameter; }

uint32_t CmDeleteConnectionConfig(const std::u16string& name) {
    const std::string utf8 = WlanUtf16ToUtf8(name);
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!WlanDeleteProfile(utf8)) return kWlanNotFound;
    // Only the configuration in use ends the connection, and only after its deletion succeeded. No
    // other stored one is joined in its place.
    if (s.connected && s.connectedName == utf8) Disconnect(s);
    return kWlanOk;
}

uint32_t CmAddConnectionConfig(const std::u16string& name, const uint8_t* record, uint32_t size) {
    // The size is checked before any field is read; the 2 extra bytes are room for at least the
    // profile's terminator.
    if (!record || size < kProfileOffset + 2 || name.empty()) return kWlanInvalidParameter;
    const uint32_t profileBytes = WordAt(record + 340);
    // The two sizes must agree with the record: 100 characters and a terminator are 202 profile
    // bytes, so `size` is 550 and the word at 312 is 234. A sum that wraps past 32 bits is at most
    // 347, below the minimum already checked, so it cannot match.
    if (memcmp(record + 260, kCmWlanConnectionType, 16) != 0 || memcmp(record + 324, kWlanAdapterId, 16) != 0 ||
        profileBytes % 2 != 0 || size != kProfileOffset + profileBytes || WordAt(record + 312) != profileBytes + 32) {
        return kWlanInvalidParameter;
    }
    std::u16string text(profileBytes / 2, u'\0');
    memcpy(text.data(), record + kProfileOffset, profileBytes);
    // back() is valid because the checks above leave at least one unit. The text can hold the
    // network key, so it is wiped before each refusal here.
    if (text.back() != u'\0') {
        WlanWipe(&text);
        return kWlanInvalidParameter;
    }
    text.pop_back();
    const std::string utf8 = WlanUtf16ToUtf8(name);
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    // The lock is held from this check to the store, so two callers cannot both add the same name.
    const std::vector<std::string> names = WlanStoredNames();
    if (std::find(names.begin(), names.end(), utf8) != names.end()) {
        WlanWipe(&text);
        return kCmAlreadyExists;
    }
    WlanStoredProfile profile;
    if (!WlanParseProfile(&text, utf8, &profile)) return kWlanInvalidParameter;
    return WlanStoreProfile(profile) ? kWlanOk : kWlanInvalidParameter;
}

uint32_t CmGetFirstCandidateConnection(CmSession* session, uint32_t* connection) {
    if (!session || !connection) return kWlanInvalidParameter;
    {
        Service& s = TheService();
        std::lock_guard<std::mutex> guard(s.lock);
        // Each restart takes a new snapshot, so connection numbers from an earlier enumeration may
        // then mean other configurations.
        session->candidates = WlanStoredNames();
    }
    session->next = 0;
    return CmGetNextCandidateConnection(session, connection);
}

uint32_t CmGetNextCandidateConnection(CmSession* session, uint32_t* connection) {
    if (!session || !connection) return kWlanInvalidParameter;
    // `next` stays put at the end, so further calls give the same answer. With two candidates the
    // results are 1, 2, then kCmNoMoreItems.
    if (session->next >= session->candidates.size()) return kCmNoMoreItems;
    *connection = static_cast<uint32_t>(++session->next);  // handles count from 1
    return kWlanOk;
}

uint32_t CmGetConnectionDetailsByHandle(CmSession* session, uint32_t connection, uint8_t* block, uint32_t* size) {
    if (!session || !size || connection == 0 || connection > session->candidates.size()) return kWlanInvalidParameter;
    // A null block is the way to ask for the size.
    if (!block || *size < kCmDetailsSize) {
        *size = kCmDetailsSize;
        return kCmBufferTooSmall;
    }
    const std::string& name = session->candidates[connection - 1];
    memset(block, 0, kCmDetailsSize);
    // The name as UTF-16 up to the type identifier, always terminated.
    const std::u16string wide = WlanUtf8ToUtf16(name);
    // (644 - 4) / 2 - 1 = 319 units: a longer name is cut, and the last unit stays zero from the
    // memset.
    const size_t room = (kCmDetailsTypeOffset - kCmDetailsNameOffset) / 2 - 1;
    memcpy(block + kCmDetailsNameOffset, wide.data(), std::min(wide.size(), room) * 2);
    memcpy(block + kCmDetailsTypeOffset, kCmWlanConnectionType, 16);
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    // The state is read now, unlike the name, which comes from the session's snapshot.
    PutWord(block + kCmDetailsStateOffset, CandidateState(s, name));
    return kWlanOk;
}

uint32_t CmAcquireConnection(CmSession* session, uint32_t connection) {
    if (!session || connection == 0 || connection > session->candidates.size()) return kWlanInvalidParameter;
    const std::string& name = session->candidates[connection - 1];
    Service& s = TheService();
    std::lock_guard<std::mutex> guard(s.lock);
    WlanStoredProfile profile;
    const WlanAccessPoint* point = nullptr;
    // A failed attempt is reported by notification while the call itself returns kWlanOk, so
    // callers must wait for the code. An existing connection is left as it is.
    if (!s.present || !WlanLoadProfile(name, &profile) || !Joins(s, profile, &point)) {
        Notify(s, kWlanConnectionAttemptFail);
        return kWlanOk;
    }
    s.connected = true;
    s.connectedName = name;
    s.joined = *point;
    // The lease is written before the lock is released, so a subscriber told of the connection
    // finds the address in place.
    WriteWlanLease(true);
    Notify(s, kWlanConnectionComplete);
    return kWlanOk;
}

void CmCloseSession(CmSession* session) { delete session; }
