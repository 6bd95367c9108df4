/*
 * Edits NUL-terminated texts in place in the caller's buffers. Appending and trimming find the end
 * by scanning, so the buffer must already hold a terminated text. Table texts pass through
 * AppendSubstring and its length cap, and the 8-bit and 16-bit trims share one template.
 */
#include "core/string_utils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/legacy_drawing.h"

namespace {

constexpr size_t kAppendLimit = 100;   // bytes with the terminator

template <typename Char>
size_t Length(const Char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Stopping at n = 1 keeps the first character even if it matches, so "000" trimmed of '0' gives
// "0".
template <typename Char>
void TrimTrailing(Char* text, Char character) {
    size_t n = Length(text);
    while (n > 1 && text[n - 1] == character) --n;
    if (n > 0) text[n] = 0;
}

}  // namespace

bool FormatCut(char* destination, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(destination, size, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text needs without its terminator, so with size 8 a
    // result of 7 fits and 8 was cut.
    return n >= 0 && static_cast<size_t>(n) < size;
}

void AppendSubstring(char* destination, const char* source, int offset) {
    const size_t sourceLength = strlen(source);
    // The sign is tested before the cast, which would turn a negative offset into a huge one. An
    // offset equal to the length passes and appends an empty tail.
    if (offset < 0 || static_cast<size_t>(offset) > sourceLength) return;
    const size_t take = strnlen(source + offset, kAppendLimit - 1);
    char* end = destination + strlen(destination);
    memcpy(end, source + offset, take);
    end[take] = '\0';
}

void AppendTextEntry(char* destination, TextEntry entry, int n) {
    uint16_t offset = 0;
    uint16_t length = 0;
    const char* text = FindTextEntry(entry, n, &offset, &length);
    // An entry that yields null leaves the destination unchanged.
    if (text != nullptr) AppendSubstring(destination, text, 0);
}

void AppendSpaces(char* text, uint8_t count) {
    char* end = text + strlen(text);
    memset(end, ' ', count);
    end[count] = '\0';
}

void AppendChar(char* text, char character) {
    const size_t n = strlen(text);
    text[n] = character;
    text[n + 1] = '\0';
}

void FormatIntWidth(char* destination, int width, int16_t value) {
    char format[] = "%1d";
    // Overwrites the width digit in the format: 12 gives "%9d". For 0 the format is "%0d", where
    // the 0 is a flag and not a width, so nothing is padded.
    format[1] = static_cast<char>('0' + (width < 0 ? 0 : width > 9 ? 9 : width));
    // The field is at most nine characters; a short value needs no more.
    snprintf(destination, 16, format, value);
}

// Four bytes hold the largest value, 255, with its terminator.
void FormatTwoDigits(char* destination, uint8_t value) { snprintf(destination, 4, "%02d", value); }

void TrimTrailingChar(char* text, char character) { TrimTrailing(text, character); }
void TrimTrailingSpaces(char* text) { TrimTrailing(text, ' '); }

void TrimFractionZeros(char* text) {
    if (strchr(text, '.') == nullptr) return;
    // Zeros go first, because the point is last only once they are gone.
    TrimTrailingChar(text, '0');
    TrimTrailingChar(text, '.');
}
void TrimTrailingWideChar(char16_t* text, char16_t character) { TrimTrailing(text, character); }
void TrimTrailingWideSpaces(char16_t* text) { TrimTrailing(text, u' '); }

void TrimLeadingSpaces(char* text) {
    size_t blanks = 0;
    while (text[blanks] == ' ') ++blanks;
    // The regions overlap, hence memmove; the + 1 brings the terminator along.
    if (blanks > 0) memmove(text, text + blanks, strlen(text + blanks) + 1);
}

// A text of blanks only is first cut to one blank, which the leading trim then removes.
void TrimSpaces(char* text) {
    TrimTrailingSpaces(text);
    TrimLeadingSpaces(text);
}

void PrependSpace(char* text) {
    memmove(text + 1, text, strlen(text) + 1);
    text[0] = ' ';
}

void TruncateToWidth(char* text, int pixelWidth) {
    // The width is measured again after each cut, and the n > 0 test ends the loop when even an
    // empty text is too wide.
    size_t n = strlen(text);
    while (n > 0 && MeasureTextWidth(text) > pixelWidth) text[--n] = '\0';
}

const char* FindLastChar(const char* text, char character) { return strrchr(text, character); }

char* FindLastChar(char* text, char character) { return strrchr(text, character); }
