// Any bytes as the text of ntp.txt: the settings read stay within their
// fields (a name of at most 49 characters without blanks, ended inside its
// 50 bytes; enabled 0 or 1), and settings read whole are read back the
// same from the text that saving them would write.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "remote/ntp_sync.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

bool HasBlank(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\v' || *c == '\f') return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const NtpSettings before{7, "before", 3};
    NtpSettings settings = before;
    ParseNtpSettings(reinterpret_cast<const char*>(data), size, &settings);
    Require(memchr(settings.serverName, '\0', sizeof settings.serverName) != nullptr);
    Require(strlen(settings.serverName) <= kNtpServerNameSize - 1);
    Require(settings.enabled == 0 || settings.enabled == 1 || settings.enabled == 7);
    const bool nameRead = strcmp(settings.serverName, before.serverName) != 0;
    if (nameRead) Require(!HasBlank(settings.serverName) && settings.enabled != 7);
    if (settings.hourOffset != before.hourOffset) Require(nameRead || strcmp(settings.serverName, "before") == 0);
    // A whole, plain reading is read back the same from what is saved.
    if (settings.enabled == 7 || settings.serverName[0] == '\0') return 0;
    char text[kNtpServerNameSize + 32];
    const int length = snprintf(text, sizeof text, "%d\n%s\n%d", settings.enabled, settings.serverName,
                                static_cast<int>(settings.hourOffset));
    NtpSettings again{9, "x", 0};
    ParseNtpSettings(text, static_cast<size_t>(length), &again);
    Require(again.enabled == settings.enabled);
    Require(strcmp(again.serverName, settings.serverName) == 0);
    Require(again.hourOffset == settings.hourOffset);
    return 0;
}
