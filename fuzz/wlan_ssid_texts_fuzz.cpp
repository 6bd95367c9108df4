// Any SSID of 0 to 32 bytes (after a first byte choosing the language)
// through the WLAN window's list item, question, prompt and state-line
// builders: the name is kept whole (up to a zero byte), each text ends
// inside its buffer, and the list item shows the name's characters only.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/saved_state.h"
#include "ui/system/wnd_ssid.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

bool Holds(const char* text, size_t size, const std::string& part) {
    Require(memchr(text, '\0', size) != nullptr);
    return std::string(text).find(part) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 33) return 0;
    gSavedState.Language = data[0] % 6;
    const std::string name = SsidText(data + 1, static_cast<uint32_t>(size - 1));
    Require(name.size() <= kSsidMaxBytes && name.find('\0') == std::string::npos);
    Require(memcmp(name.data(), data + 1, name.size()) == 0);
    const std::u16string item = SsidItemText(name);
    Require(item.size() == name.size() && item.find(u'\0') == std::u16string::npos);
    char text[200];
    FormatConnectQuestion(true, name.c_str(), "x", text, sizeof text);
    Require(Holds(text, sizeof text, "\n" + name + " ?"));
    FormatConnectQuestion(false, "x", name.c_str(), text, sizeof text);
    Require(Holds(text, sizeof text, "\n" + name + " ?"));
    FormatKeyPrompt(name.c_str(), text, sizeof text);
    Require(Holds(text, sizeof text, "  " + name) && strlen(text) < 100);
    char line[128];
    FormatConnectedLine(name.c_str(), "192.168.100.200", line, sizeof line);
    Require(Holds(line, sizeof line, " " + name + "\nIP 192.168.100.200"));
    Require(strstr(WlanSignalIcon(data[0]), "WiFi_") != nullptr);
    return 0;
}
