// The adapter as board.json describes it, and the board socket's `wlan`:
// what the adapter sees and has stored, never a key.
#include <jansson.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/board/board.h"
#include "platform/board/board_socket.h"
#include "platform/wlan/wlan.h"
#include "platform/wlan/wlan_internal.h"

namespace {

struct JsonFree {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// These words must match those in WlanAuthenticationValue and WlanCipherValue, and the ones
// profiles use: Joins compares them as exact strings, case included.
const char* const kAuthentications[] = {"open", "shared", "WPAPSK", "WPA2PSK"};
const char* const kEncryptions[] = {"none", "WEP", "TKIP", "AES"};

template <size_t N>
bool OneOf(const char* text, const char* const (&words)[N]) {
    for (const char* word : words) {
        if (strcmp(text, word) == 0) return true;
    }
    return false;
}

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// Null both for a missing member and for one that is not a string. The text belongs to the JSON
// tree and must be copied before the root is freed.
const char* StringOf(json_t* object, const char* key) {
    json_t* value = json_object_get(object, key);
    return json_is_string(value) ? json_string_value(value) : nullptr;
}

bool ReadPoint(json_t* entry, WlanAccessPoint* point, std::string* error) {
    const char* ssid = StringOf(entry, "ssid");
    const char* authentication = StringOf(entry, "auth");
    const char* encryption = StringOf(entry, "cipher");
    // An absent key means a network without one (""); a key of another type gives null and is
    // refused below.
    const char* key = json_object_get(entry, "key") ? StringOf(entry, "key") : "";
    json_t* quality = json_object_get(entry, "quality");
    // The limit counts bytes, not characters, and matches the 32-byte ssid arrays that the service
    // fills.
    if (!ssid || !*ssid || strlen(ssid) > 32) return Fail(error, "\"ssid\" must be a text of 1 to 32 bytes");
    if (!authentication || !OneOf(authentication, kAuthentications)) {
        return Fail(error, "\"auth\" must be open, shared, WPAPSK or WPA2PSK");
    }
    if (!encryption || !OneOf(encryption, kEncryptions)) return Fail(error, "\"cipher\" must be none, WEP, TKIP or AES");
    if (!key || strlen(key) > 64) return Fail(error, "\"key\" must be a text of at most 64 characters");
    // A missing or non-integer quality becomes -1 and fails the range test; 80.0 is a real to
    // jansson, so it is refused too.
    const json_int_t percent = json_is_integer(quality) ? json_integer_value(quality) : -1;
    if (percent < 0 || percent > 100) return Fail(error, "\"quality\" must be an integer from 0 to 100");
    *point = WlanAccessPoint{ssid, authentication, encryption, key, static_cast<uint32_t>(percent)};
    return true;
}

// Answers stay one readable line whatever bytes a name holds.
std::string Shown(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        // Covers bytes from 0x80 up whether char is signed (negative, so <= 0x20) or not (> 0x7e).
        // The comma goes because it separates the stored names: "Lab 2,x" shows as "Lab?2?x".
        if (c <= 0x20 || c > 0x7e || c == ',') c = '?';
    }
    return shown;
}

// An unknown form returns false with the reply untouched, while a drop without a connection
// returns false with its reason.
bool RunWlan(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() == 2 && words[1] == "drop") {
        if (!WlanDropConnection()) return Fail(reply, "wlan not connected");
        *reply = "wlan dropped";
        return true;
    }
    if (words.size() != 1) return false;
    // One snapshot serves the whole line, so state, network and stored names belong to the same
    // moment.
    const WlanAdapterView view = WlanViewAdapter();
    if (!view.present) {
        *reply = "wlan adapter=absent";
        return true;
    }
    *reply = "wlan adapter=present state=";
    *reply += view.connected ? "connected network=" + Shown(view.ssid) + " quality=" + std::to_string(view.quality)
                             : std::string("disconnected");
    *reply += " stored=";
    for (size_t i = 0; i < view.stored.size(); ++i) {
        if (i) *reply += ",";
        *reply += Shown(view.stored[i]);
    }
    return true;
}

}  // namespace

bool WlanBoardSettingsKeyKnown(const std::string& key) { return key == "wlan"; }

// The access points are handed over only after all entries have been read, so a refused text
// leaves the adapter as it was. Without "wlan", or with text that does not parse, the adapter is
// absent.
bool WlanStartAdapter(const std::string& json, std::string* error) {
    json_error_t jsonError;
    JsonPtr root(json_loadb(json.data(), json.size(), 0, &jsonError));
    json_t* wlan = root ? json_object_get(root.get(), "wlan") : nullptr;
    if (!wlan) {
        WlanSetAccessPoints(false, {});
        return true;
    }
    // json_object_get gives null for a value that is not an object, so it may come before the type
    // test.
    json_t* networks = json_object_get(wlan, "networks");
    if (!json_is_object(wlan) || !json_is_array(networks)) {
        return Fail(error, "\"wlan\" must be an object with \"networks\": [...]");
    }
    std::vector<WlanAccessPoint> points;
    size_t index = 0;
    json_t* entry = nullptr;
    json_array_foreach(networks, index, entry) {
        WlanAccessPoint point;
        // A non-object entry never reaches ReadPoint, and the still empty *error selects "not an
        // object"; this needs *error empty on entry. Networks are numbered from 1 in the message.
        if (!json_is_object(entry) || !ReadPoint(entry, &point, error)) {
            *error = "\"wlan\" network " + std::to_string(index + 1) + ": " + (error->empty() ? "not an object" : *error);
            return false;
        }
        points.push_back(std::move(point));
    }
    WlanSetAccessPoints(true, std::move(points));
    return true;
}

void WlanStopAdapter() { WlanSetAccessPoints(false, {}); }

void WlanRegisterBoardCommands() {
    // Repeated calls register the command once.
    static std::once_flag once;
    std::call_once(once, [] { BoardRegisterCommand("wlan", "| wlan drop", RunWlan); });
}
