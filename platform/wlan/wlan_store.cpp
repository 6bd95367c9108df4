// The configurations where the platform keeps them: the Connection
// Manager's under "\Comm\Connmgr\Settings\Connections", the WLAN service's
// profiles under "\SOFTWARE\Microsoft\Wlansvc\Interfaces\{adapter}" (its
// "ProfileList" and "Profiles"). A key is named by the hex of the network's
// name, which may hold any character, a backslash included.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/registry/registry.h"
#include "platform/wlan/wlan.h"
#include "platform/wlan/wlan_internal.h"
#include "platform/wlan/wlan_key_vault.h"

namespace {

// Each network has a subkey here and one under the adapter's "Profiles". Listing, loading and
// deleting all start from this side, so a name without a subkey here does not count as stored.
constexpr char kConnectionsKey[] = "\\Comm\\Connmgr\\Settings\\Connections";
constexpr char kInterfacesKey[] = "\\SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\";

// Two digits for each byte, high half first: "A\" becomes "415C", so the name cannot split the
// path. Names that differ only in case stay apart, though registry keys ignore case. The unsigned
// type keeps bytes above 0x7F from becoming negative indexes.
std::string HexOf(const std::string& name) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : name) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// The GUID's first three fields are little-endian in memory, so their bytes are printed in
// reverse, while the last eight go in order. The text takes 38 characters and a terminator, which
// fits the 40.
std::string InterfaceKey() {
    char text[40];
    const uint8_t* g = kWlanAdapterId;
    snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3], g[2],
             g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return std::string(kInterfacesKey) + text;
}

std::string ProfilesKey() { return InterfaceKey() + "\\Profiles"; }

// Owns one handle and closes it at the end of the scope; a null handle means nothing was opened.
// Do not copy one, as both copies would close the same handle, nor open into it twice.
struct Key {
    RegKey* key = nullptr;
    ~Key() {
        if (key) RegCloseKey(key);
    }
};

bool Create(const std::string& path, Key* key) { return RegCreateKey(kRegLocalMachine, path.c_str(), &key->key) == kRegOk; }
bool Open(const std::string& path, Key* key) { return RegOpenKey(kRegLocalMachine, path.c_str(), &key->key) == kRegOk; }

std::string StringValue(RegKey* key, const char* name) {
    std::string value;
    RegGetString(key, name, &value);
    return value;
}

std::vector<std::string> ProfileList() {
    Key key;
    std::vector<std::string> names;
    if (Open(InterfaceKey(), &key)) RegGetMultiString(key.key, "ProfileList", &names);
    return names;
}

// Replaces the whole list, so callers read it with ProfileList, change it and write it back.
void SetProfileList(const std::vector<std::string>& names) {
    Key key;
    if (Create(InterfaceKey(), &key)) RegSetMultiString(key.key, "ProfileList", names);
}

// A missing element yields an empty string, not null. The pointer leads into the document's
// buffer, so it must be copied before the document or that buffer goes.
const char* Text(const pugi::xml_node& node, const char* path) { return node.first_element_by_path(path).child_value(); }

}  // namespace

std::string WlanUtf16ToUtf8(const std::u16string& text) {
    std::string out;
    // Three bytes a unit is the most needed: a surrogate pair takes four bytes for its two units.
    out.reserve(text.size() * 3);  // one allocation, so that no freed copy of a key remains
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the increment consumes the
            // second half. A half without its partner skips this and is encoded as three bytes
            // like any other unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string WlanUtf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // The mask keeps the lead byte's payload: five bits for one following byte, four for two,
        // three for three. E2 82 AC starts as 2, becomes 0x82, then 0x20AC. If the text ends
        // early, the bits read so far are used.
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        i += 1 + extra;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // 0x1F600 less 0x10000 is 0xF600: the upper bits, 0x3D, give D83D and the lower ten,
            // 0x200, give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Uses up the text: it is wiped even when parsing fails. The profile takes the caller's name, not
// one from the XML. False means bad XML, another root element or a key that could not be sealed;
// in the last case the other fields are already filled in.
bool WlanParseProfile(std::u16string* text, const std::string& name, WlanStoredProfile* profile) {
    std::string xml = WlanUtf16ToUtf8(*text);
    WlanWipe(text);
    pugi::xml_document document;
    // Parsed in place: the key's characters stay in `xml`, which is wiped.
    const bool parsed = document.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node root = document.child("WLANProfile");
    bool ok = parsed && root;
    if (ok) {
        profile->name = name;
        profile->ssid = Text(root, "SSIDConfig/SSID/name");
        profile->connectionType = Text(root, "connectionType");
        profile->authentication = Text(root, "MSM/security/authEncryption/authentication");
        profile->encryption = Text(root, "MSM/security/authEncryption/encryption");
        const char* key = Text(root, "MSM/security/sharedKey/keyMaterial");
        // The caller's profile may hold an earlier key; a network without key material must end
        // with none.
        profile->sealedKey.clear();
        if (*key) {
            std::string clear(key);
            ok = WlanSealKey(clear, name, &profile->sealedKey);
            WlanWipe(&clear);
        }
    }
    // The nodes point into `xml`, so the document lets go before the buffer is wiped. The profile
    // holds its own copies by now.
    document.reset();
    WlanWipe(&xml);
    return ok;
}

// Names come from each entry's "Name" value, so the hex is never decoded. Entries that cannot be
// opened are skipped.
std::vector<std::string> WlanStoredNames() {
    std::vector<std::string> names;
    Key connections;
    if (!Open(kConnectionsKey, &connections)) return names;
    uint32_t count = 0;
    RegCountSubKeys(connections.key, &count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string sub;
        Key entry;
        if (RegGetSubKeyName(connections.key, i, &sub) != kRegOk) continue;
        if (RegOpenSubKey(connections.key, sub.c_str(), &entry.key) != kRegOk) continue;
        names.push_back(StringValue(entry.key, "Name"));
    }
    return names;
}

bool WlanLoadProfile(const std::string& name, WlanStoredProfile* profile) {
    Key connection;
    Key key;
    // Opened only to prove that the connection exists; nothing is read from it.
    if (!Open(std::string(kConnectionsKey) + "\\" + HexOf(name), &connection)) return false;
    if (!Open(ProfilesKey() + "\\" + HexOf(name), &key)) return false;
    profile->name = name;
    profile->ssid = StringValue(key.key, "SSID");
    profile->authentication = StringValue(key.key, "Authentication");
    profile->encryption = StringValue(key.key, "Encryption");
    profile->connectionType = StringValue(key.key, "ConnectionType");
    profile->sealedKey.clear();
    RegGetBinary(key.key, "Key", &profile->sealedKey);
    return true;
}

// The connection is written last, so a new network shows up in WlanStoredNames and WlanLoadProfile
// only once its profile is in place.
bool WlanStoreProfile(const WlanStoredProfile& profile) {
    Key key;
    if (!Create(ProfilesKey() + "\\" + HexOf(profile.name), &key)) return false;
    RegSetString(key.key, "Name", profile.name);
    RegSetString(key.key, "SSID", profile.ssid);
    RegSetString(key.key, "Authentication", profile.authentication);
    RegSetString(key.key, "Encryption", profile.encryption);
    RegSetString(key.key, "ConnectionType", profile.connectionType);
    if (!profile.sealedKey.empty()) {
        RegSetBinary(key.key, "Key", profile.sealedKey.data(), static_cast<uint32_t>(profile.sealedKey.size()));
    }
    std::vector<std::string> names = ProfileList();
    // Storing a known name again keeps its place in the list and adds no duplicate.
    if (std::find(names.begin(), names.end(), profile.name) == names.end()) names.push_back(profile.name);
    SetProfileList(names);
    Key connection;
    if (!Create(std::string(kConnectionsKey) + "\\" + HexOf(profile.name), &connection)) return false;
    RegSetString(connection.key, "Name", profile.name);
    // Both identifiers are stored as 16 raw bytes, not in the braced text form that InterfaceKey
    // builds.
    RegSetBinary(connection.key, "Type", kCmWlanConnectionType, 16);
    return RegSetBinary(connection.key, "Interface", kWlanAdapterId, 16) == kRegOk;
}

// The connection goes first: if that fails, the profile and the list stay untouched. Once it is
// gone the network no longer loads, so the result is true whatever becomes of the rest.
bool WlanDeleteProfile(const std::string& name) {
    Key connections;
    if (!Open(kConnectionsKey, &connections) || RegDeleteKey(connections.key, HexOf(name).c_str()) != kRegOk) return false;
    Key profiles;
    if (Open(ProfilesKey(), &profiles)) RegDeleteKey(profiles.key, HexOf(name).c_str());
    std::vector<std::string> names = ProfileList();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    SetProfileList(names);
    return true;
}
