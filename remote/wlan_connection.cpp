// Joining a wireless network through the platform's WLAN service and
// Connection Manager: the profile, the configuration record, the candidate
// connections, and the notifications handed to the WLAN window.
#include <openssl/crypto.h>

#include <cstring>

#include "core/console_report.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_time.h"
#include "platform/wlan/wlan.h"
#include "remote/network_settings.h"
#include "remote/remote_services.h"
#include "remote/wlan_state_hook.h"

// Opened by InitWlan and kept open, because the notifications are registered on it. Connecting and
// querying open short-lived handles of their own.
WlanHandle* gWlanHandle = nullptr;
std::vector<WlanInterface> gWlanInterfaces;
// Set to 1 only after InitWlan has listed at least one interface.
SharedWord<uint8_t> gWlanInterfacePresent = 0;
char gWlanSelectedSsid[256] = {};
char gWlanKeyText[256] = {};
uint8_t gWlanAdHoc = 0;

namespace {

constexpr uint32_t kClientVersionStartup = 3;
constexpr uint32_t kClientVersionConnect = 1;
constexpr uint32_t kSessionPriority = 0xFFFFFFFF;
// Counted in UTF-8 bytes, while the key limit below counts UTF-16 units.
constexpr size_t kMaxSsidBytes = 32;
constexpr size_t kMaxKeyCharacters = 64;
constexpr int kBusyRetries = 10;  // 10 x 100 ms at most per candidate
constexpr uint32_t kBusyPauseMs = 100;
constexpr int kDetailsAttempts = 5;
constexpr uint32_t kFirstDetailsSize = 255;
// The fixed part of the configuration record ends here and the profile text follows to the end.
constexpr uint32_t kRecordProfileOffset = 348;

// The profile's lines below the first: six blanks and two per level.
struct ProfileLine {
    int level;
    const char16_t* text;
};

// Quotation marks pass unchanged, which is enough because the values are placed between tags and
// not inside attributes.
std::u16string Escaped(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() * 5);  // "&amp;" at most: growing would free a copy of a key
    for (char16_t c : text) {
        if (c == u'&') out += u"&amp;";
        else if (c == u'<') out += u"&lt;";
        else if (c == u'>') out += u"&gt;";
        else out += c;
    }
    return out;
}

// The line break goes in front of the text, so the profile ends without one. Level 2 gives 6 + 2 *
// 2 = 10 blanks.
void AppendLine(std::u16string* out, int level, const char16_t* text) {
    *out += u"\r\n";
    out->append(6 + 2 * level, u' ');
    *out += text;
}

// Appended piece by piece: no temporary text ever holds the key.
void AppendElement(std::u16string* out, int level, const char16_t* tag, const std::u16string& value) {
    AppendLine(out, level, u"<");
    *out += tag;
    *out += u'>';
    *out += value;
    *out += u"</";
    *out += tag;
    *out += u'>';
}

// Writes the low byte first whatever the processor's own order: 0x0120 becomes 20 01 00 00. The
// record must already reach offset + 4, as nothing is appended.
void PutWord(std::string* record, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*record)[offset + i] = static_cast<char>(value >> (8 * i));
}

size_t Utf8Bytes(const std::u16string& text) {
    size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) bytes += 1;
        else if (c < 0x800) bytes += 2;
        else if (c >= 0xD800 && c < 0xDC00) bytes += 4, ++i;
        else bytes += 3;
    }
    return bytes;
}

// Replaces the file's earlier content with the one name. A failure is passed over, and the
// connection attempt goes on without the file.
void WriteLastNetworkFile(const std::u16string& name) {
    FsFile* file = nullptr;
    if (FsOpen("\\flashdisk\\wifibis.txt", kFsCreateAlways, &file) != kFsOk) return;
    std::string line;
    // Each UTF-16 unit becomes one byte: codes below 0x100 are kept and others turn into '?', so
    // the file may not give back the exact name.
    for (char16_t c : name) line += c < 0x100 ? static_cast<char>(c) : '?';
    line += '\n';
    uint32_t done = 0;
    FsWrite(file, line.data(), static_cast<uint32_t>(line.size()), &done);
    FsClose(file);
}

// Reads low byte first up to a zero or the start of the type field, so an unterminated name cannot
// run into the next field. The block must be at least that long, which IsWlanCandidate checks
// beforehand.
std::u16string DetailsName(const std::vector<uint8_t>& block) {
    std::u16string name;
    for (size_t at = kCmDetailsNameOffset; at + 1 < kCmDetailsTypeOffset; at += 2) {
        const char16_t c = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
        if (c == 0) break;
        name += c;
    }
    return name;
}

// Put together byte by byte, so neither alignment nor the processor's byte order matters.
uint32_t DetailsState(const std::vector<uint8_t>& block) {
    const uint8_t* at = block.data() + kCmDetailsStateOffset;
    return at[0] | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

bool IsWlanCandidate(const std::vector<uint8_t>& block, const std::u16string& name) {
    // The size test has to come first, since both the type comparison and DetailsName read at
    // fixed offsets without checking.
    return block.size() >= kCmDetailsSize &&
           memcmp(block.data() + kCmDetailsTypeOffset, kCmWlanConnectionType, 16) == 0 && DetailsName(block) == name;
}

// Waits while the candidate is busy, then acquires it when it is free.
void BringUp(CmSession* session, uint32_t connection, std::vector<uint8_t>* block) {
    // The details are fetched again after each pause, as the state in the block does not change by
    // itself. After ten pauses, about one second, a candidate that is still busy fails the test
    // below and is left alone.
    for (int retry = 0; DetailsState(*block) == kCmBusy && retry < kBusyRetries; ++retry) {
        OsSleep(kBusyPauseMs);
        if (GetConnectionDetails(session, connection, block) != kWlanOk) return;
    }
    if (DetailsState(*block) == kCmAvailable) CmAcquireConnection(session, connection);
}

// Goes through the whole candidate list without stopping at the first match, so each WLAN
// candidate with this name is tried. One whose details cannot be read is skipped and the walk
// continues.
void AcquireMatchingCandidates(CmSession* session, const std::u16string& name) {
    uint32_t connection = 0;
    for (uint32_t result = CmGetFirstCandidateConnection(session, &connection); result == kWlanOk;
         result = CmGetNextCandidateConnection(session, &connection)) {
        std::vector<uint8_t> block;
        if (GetConnectionDetails(session, connection, &block) != kWlanOk) continue;
        if (IsWlanCandidate(block, name)) BringUp(session, connection, &block);
    }
}

// On the service's thread: the window acts on it on the user-interface thread.
void OnWlanNotification(const WlanNotification* notification, void*) {
    if (notification) PostWlanConnectionState(notification->code);
}

// Copies the identifier out because the list ends with this call. On false, `id` is left unset and
// must not be used.
bool FirstInterface(WlanHandle* handle, uint8_t id[16]) {
    std::vector<WlanInterface> interfaces;
    if (WlanEnumInterfaces(handle, &interfaces) != kWlanOk || interfaces.empty()) return false;
    memcpy(id, interfaces.front().id, 16);
    return true;
}

}  // namespace

// The name serves both as the profile's name and as the SSID. The returned text holds the key in
// clear, so the caller has to wipe it after use.
std::u16string BuildWlanProfile(const std::u16string& name, const std::u16string& authentication,
                                const std::u16string& encryption, const std::u16string& key, uint8_t adHoc) {
    const std::u16string escapedName = Escaped(name);
    std::u16string escapedKey = Escaped(key);
    std::u16string out = u"<?xml version=\"1.0\"?>";
    AppendLine(&out, 0, u"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">");
    AppendElement(&out, 1, u"name", escapedName);
    AppendLine(&out, 1, u"<SSIDConfig>");
    AppendLine(&out, 2, u"<SSID>");
    AppendElement(&out, 3, u"name", escapedName);
    AppendLine(&out, 2, u"</SSID>");
    // A non-zero adHoc gives nonBroadcast "false" and type IBSS; zero gives "true" and ESS, so a
    // network that hides its name can be joined too.
    AppendElement(&out, 2, u"nonBroadcast", adHoc ? u"false" : u"true");
    AppendLine(&out, 1, u"</SSIDConfig>");
    AppendElement(&out, 1, u"connectionType", adHoc ? u"IBSS" : u"ESS");
    AppendElement(&out, 1, u"connectionMode", u"manual");
    AppendLine(&out, 1, u"<MSM>");
    AppendLine(&out, 2, u"<security>");
    AppendLine(&out, 3, u"<authEncryption>");
    AppendElement(&out, 4, u"authentication", Escaped(authentication));
    AppendElement(&out, 4, u"encryption", Escaped(encryption));
    AppendElement(&out, 4, u"useOneX", u"false");
    AppendLine(&out, 3, u"</authEncryption>");
    AppendLine(&out, 3, u"<sharedKey>");
    AppendElement(&out, 4, u"keyType", u"passPhrase");
    // "false" declares that the key material below is plain text and not encrypted.
    AppendElement(&out, 4, u"protected", u"false");
    // The tags and closing lines still to come take about 130 characters, well within the 400.
    // Longer text added after this point must stay inside that margin, or the string would move
    // and leave the key in freed memory.
    out.reserve(out.size() + escapedKey.size() + 400);  // no reallocation leaves a copy of the key behind
    AppendElement(&out, 4, u"keyMaterial", escapedKey);
    OPENSSL_cleanse(escapedKey.data(), escapedKey.size() * sizeof(char16_t));
    AppendLine(&out, 3, u"</sharedKey>");
    AppendLine(&out, 2, u"</security>");
    AppendLine(&out, 1, u"</MSM>");
    AppendLine(&out, 0, u"</WLANProfile>");
    return out;
}

// Lays out a fixed head of 348 bytes followed by the UTF-16 profile with its terminating zero. For
// 1000 characters, profileBytes is 2002 and the record has 2350 bytes. The record contains the
// key, so the caller wipes it as well.
std::string BuildWlanConfigRecord(const std::u16string& profile, const uint8_t interfaceId[16]) {
    const uint32_t profileBytes = static_cast<uint32_t>((profile.size() + 1) * sizeof(char16_t));
    // The zero fill supplies the fields not written below and the profile's terminator, which the
    // last copy leaves out.
    std::string record(kRecordProfileOffset + profileBytes, '\0');
    PutWord(&record, 0, 1);
    memcpy(&record[260], kCmWlanConnectionType, 16);
    PutWord(&record, 288, 1);
    PutWord(&record, 308, 1);
    // Counts the bytes from offset 316 to the end: the 32 between 316 and 348, plus the profile.
    // With 2002 profile bytes this is 2034.
    PutWord(&record, 312, profileBytes + 32);
    PutWord(&record, 316, 1);
    PutWord(&record, 320, 1);
    memcpy(&record[324], interfaceId, 16);
    PutWord(&record, 340, profileBytes);
    PutWord(&record, 344, profileBytes);
    memcpy(&record[kRecordProfileOffset], profile.data(), profile.size() * sizeof(char16_t));
    return record;
}

// Starts from a blank state each time. A result of kWlanOk does not promise an adapter: an empty
// list returns it too, with gWlanInterfacePresent still 0 and no notifications registered.
uint32_t InitWlan() {
    memset(gWlanSelectedSsid, 0, sizeof gWlanSelectedSsid);
    memset(gWlanKeyText, 0, sizeof gWlanKeyText);
    gWlanAdHoc = 0;
    // A second start-up (the tests') does not leak the first handle.
    if (gWlanHandle) WlanCloseHandle(gWlanHandle);
    // Cleared before the new open, so that a failed one does not leave the closed handle to be
    // closed again at the next start.
    gWlanHandle = nullptr;
    gWlanInterfaces.clear();
    gWlanInterfacePresent = 0;
    uint32_t result = WlanOpenHandle(kClientVersionStartup, &gWlanHandle);
    if (result != kWlanOk) return result;
    result = WlanEnumInterfaces(gWlanHandle, &gWlanInterfaces);
    if (result != kWlanOk || gWlanInterfaces.empty()) return result;
    gWlanInterfacePresent = 1;
    RegisterWlanNotifications();
    return kWlanOk;
}

void RegisterWlanNotifications() {
    // Needs the handle InitWlan opened, and that handle has to stay open for as long as
    // notifications are wanted.
    const uint32_t result = WlanRegisterNotification(gWlanHandle, kWlanSourceAcm, OnWlanNotification, nullptr);
    // The window then learns of no outcome; the instrument runs on.
    if (result != kWlanOk) ConsoleSay("WLAN: unable to register for notifications (error %u)", result);
}

// Prepares the configuration and asks for the connection without waiting for the outcome, which
// reaches the window through the notifications. kWlanOk therefore does not mean that the network
// has been joined.
uint32_t ConnectWlanNetwork(const std::u16string& name, const std::u16string& authentication,
                            const std::u16string& encryption, const std::u16string& key, uint8_t adHoc) {
    // The name is measured in bytes: 20 letters of two UTF-8 bytes each make 40 and are refused,
    // although there are fewer than 32 characters.
    if (name.empty() || Utf8Bytes(name) > kMaxSsidBytes || key.size() > kMaxKeyCharacters) {
        return kWlanInvalidParameter;
    }
    WriteLastNetworkFile(name);
    WlanHandle* handle = nullptr;
    uint8_t interfaceId[16];
    if (WlanOpenHandle(kClientVersionConnect, &handle) != kWlanOk) return kWlanNotFound;
    const bool listed = FirstInterface(handle, interfaceId);
    WlanCloseHandle(handle);
    if (!listed) return kWlanNotFound;
    std::u16string profile = BuildWlanProfile(name, authentication, encryption, key, adHoc);
    std::string record = BuildWlanConfigRecord(profile, interfaceId);
    // The record now has its own copy of the key. OPENSSL_cleanse is used because a plain memset
    // before the end of a buffer's life may be optimised away.
    OPENSSL_cleanse(profile.data(), profile.size() * sizeof(char16_t));
    CmSession* session = nullptr;
    if (CmCreateSession(&session) == kWlanOk) {
        CmSetPriority(session, kSessionPriority);
        // Any entry of the same name goes first, so the new key and settings take its place. The
        // result is not needed, as a first connection has nothing to delete.
        CmDeleteConnectionConfig(name);
        CmAddConnectionConfig(name, reinterpret_cast<const uint8_t*>(record.data()), static_cast<uint32_t>(record.size()));
        // Wiped before the candidates are tried, because waiting for busy ones can take a second
        // each. The wipe after the block covers the case where no session was created.
        OPENSSL_cleanse(record.data(), record.size());
        AcquireMatchingCandidates(session, name);
        CmCloseSession(session);
    }
    OPENSSL_cleanse(record.data(), record.size());
    return kWlanOk;
}

// Leaves the outputs untouched when the service cannot be opened or no adapter answers, so the
// caller must set them beforehand. `name` needs room for 33 bytes: 32 of SSID and the zero.
void QueryWlanConnection(uint32_t* state, char* name, uint32_t* quality) {
    WlanHandle* handle = nullptr;
    if (WlanOpenHandle(kClientVersionStartup, &handle) != kWlanOk) return;
    std::vector<WlanInterface> interfaces;
    WlanEnumInterfaces(handle, &interfaces);
    for (const WlanInterface& adapter : interfaces) {
        if (adapter.state == kWlanStateNotReady) continue;
        WlanScan(handle, adapter.id);
        uint32_t current = 0;
        if (WlanQueryInterfaceState(handle, adapter.id, &current) != kWlanOk) continue;
        // Only the state is written here; name and quality keep what they held.
        if (current == kWlanStateDisconnected || current == kWlanStateNotReady) {
            *state = kWlanStateDisconnected;
            continue;
        }
        WlanConnection connection;
        if (WlanQueryCurrentConnection(handle, adapter.id, &connection) != kWlanOk) continue;
        *state = connection.state;
        // The SSID comes with a length and no terminator; the cut at 32 keeps both the copy and
        // the added zero inside the caller's buffer.
        const uint32_t length = connection.ssidLength < 32 ? connection.ssidLength : 32;
        memcpy(name, connection.ssid, length);
        name[length] = '\0';
        *quality = connection.quality;
    }
    WlanCloseHandle(handle);
}

// Answers 1 whether or not an entry of that name existed.
int DeleteConnectionEntry(const std::u16string& name) {
    CmDeleteConnectionConfig(name);
    return 1;
}

// Starts with 255 bytes, and when that is too small the call puts the needed size into `size` for
// the next try. The need can grow between calls, hence the loop, which ends after five calls. The
// block is meaningful only when kWlanOk is returned.
uint32_t GetConnectionDetails(CmSession* session, uint32_t connection, std::vector<uint8_t>* block) {
    uint32_t size = kFirstDetailsSize;
    block->assign(size, 0);
    uint32_t result = CmGetConnectionDetailsByHandle(session, connection, block->data(), &size);
    for (int attempt = 1; result == kCmBufferTooSmall && attempt < kDetailsAttempts; ++attempt) {
        block->assign(size, 0);
        result = CmGetConnectionDetailsByHandle(session, connection, block->data(), &size);
    }
    return result;
}
