#include "core/text_conversion.h"

#include <cstdint>

char16_t gTextScratch[kTextScratchLength] = {};

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control character of
// the same number, as the system's conversion does, so they survive a round
// trip. Every other byte is its own character.
const char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t WideOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

char AnsiOf(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<char>(character);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == character) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

int AnsiToWide(char16_t* destination, size_t size, const char* text) {
    if (size == 0) return 0;
    size_t n = 0;
    for (; n + 1 < size && text[n] != 0; ++n) destination[n] = WideOf(static_cast<unsigned char>(text[n]));
    destination[n] = 0;
    return static_cast<int>(n + 1);
}

int WideToAnsi(const char16_t* text, char* destination, size_t size) {
    if (size == 0) return 0;
    size_t n = 0;
    for (; n + 1 < size && text[n] != 0; ++n) destination[n] = AnsiOf(text[n]);
    destination[n] = 0;
    return static_cast<int>(n + 1);
}

char16_t* ToWideScratch(const char* text) {
    AnsiToWide(gTextScratch, kTextScratchLength, text);
    return gTextScratch;
}

std::string AnsiToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char byte : text) {
        // Every character of the code page lies below 0x10000.
        const char16_t c = WideOf(static_cast<unsigned char>(byte));
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
