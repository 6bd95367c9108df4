/*
 * Cleans texts in place against two character sets: an allow list for the setup's texts and a deny
 * list for file names. The first path overwrites whole fixed-size fields through a table built on
 * first use. The second pads a name to fill its field, then terminates it.
 */
#include "core/text_cleaning.h"

#include <array>
#include <cstring>

#include "core/saved_state.h"
#include "core/setup_record.h"

// The list must fill all 108 places: a shorter one would be padded with zeros, and AllowedTable
// would then admit NUL.
const unsigned char gAllowedTextChars[kAllowedTextCharCount] = {
    ' ',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    '+', '-', '*', '/', ';', ',', '.',
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
    'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
    '(', ')', '[', ']', '<', '>', '{', '}', '_', '?',
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
    'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z',
    '&', '#', '=', '!', '%', '"', '|', '\\', '\'',
    0xB0, 0xE8, 0xE9, 0xEA, 0xE0, 0xE1, 0xE2, 0xEC, 0xED, 0xEE, 0xB5, 0xEF,
    0xE7, 0xE5, 0xF1, 0xDF, 0xB1, 0xB2,
    ':',
};

namespace {

constexpr char kForbiddenFileNameChars[] = "\\/:*?\"<>|";

// 256-entry membership table of the allowed characters.
const std::array<bool, 256>& AllowedTable() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : gAllowedTextChars) t[c] = true;
        return t;
    }();
    return table;
}

}  // namespace

bool IsAllowedTextChar(unsigned char c) { return AllowedTable()[c]; }

void SanitiseText(char* buffer, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (!IsAllowedTextChar(static_cast<unsigned char>(buffer[i]))) buffer[i] = ' ';
    }
}

void SanitiseSetupTexts(SetupRecord& setup, SavedState& state) {
    // sizeof takes the whole two-dimensional array, so the names are cleaned as one run and the
    // NULs inside it become blanks too; afterwards no terminator marks where a name ends.
    SanitiseText(&setup.ChannelName[0][0], sizeof setup.ChannelName);
    SanitiseText(&setup.UnitText[0][0], sizeof setup.UnitText);
    SanitiseText(setup.Title, sizeof setup.Title);
    SanitiseText(state.MarkText, sizeof state.MarkText);
    SanitiseText(&setup.LogicName[0][0], 16 * sizeof setup.LogicName[0]);
    setup.TitleEnd = 0;
}

void SanitiseSetupTexts() { SanitiseSetupTexts(gSetup, gSavedState); }

bool IsForbiddenFileNameChar(char c) {
    // strchr also finds the set's own terminator, so without the first test NUL would count as
    // forbidden and be turned into '_'.
    return c != '\0' && std::strchr(kForbiddenFileNameChars, c) != nullptr;
}

void ReplaceForbiddenFileNameChar(char* c) {
    if (IsForbiddenFileNameChar(*c)) *c = '_';
}

void SanitiseFileNameField(char* field) {
    bool ended = false;
    for (size_t i = 0; i + 1 < kFileNameFieldLength; ++i) {
        // Bytes left over after the first NUL are overwritten as well: "AB C" becomes
        // "AB_C________".
        if (field[i] == '\0') ended = true;
        if (ended || field[i] == ' ') {
            field[i] = '_';
        } else {
            ReplaceForbiddenFileNameChar(&field[i]);
        }
    }
    field[kFileNameFieldLength - 1] = '\0';
}

const char* FindSubstring(const char* text, const char* pattern) { return std::strstr(text, pattern); }

char* FindSubstring(char* text, const char* pattern) { return std::strstr(text, pattern); }

void AppendCrLf(char* text) { std::strcat(text, "\r\n"); }
