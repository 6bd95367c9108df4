// Byte-string utilities that build the display texts (Windows-1252, NUL
// terminated). The destination must have room for the result.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/text_lookup.h"

// Appends source from offset on, at most 100 bytes with the terminator (a
// longer tail is cut to 99 characters). An offset past the end of the source
// appends nothing.
void AppendSubstring(char* destination, const char* source, int offset);
// Appends string n of the entry (FindTextEntry, then AppendSubstring).
void AppendTextEntry(char* destination, TextEntry entry, int n);
void AppendSpaces(char* text, uint8_t count);
// printf into a buffer of size bytes where a longer text is cut on purpose
// (a box or a field of fixed width); says whether the whole text fitted.
bool FormatCut(char* destination, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendChar(char* text, char character);

// The value right-aligned in a field of width 0 to 9 ("%Nd"; a wider width
// counts as 9).
void FormatIntWidth(char* destination, int width, int16_t value);
// "%02d": at least two digits.
void FormatTwoDigits(char* destination, uint8_t value);

// Removes every trailing occurrence of the character, never the first
// character of the text.
void TrimTrailingChar(char* text, char character);
void TrimTrailingSpaces(char* text);
// Cuts the zeros that end a fraction, then the point if it is left last:
// "1.500" is "1.5", "2.000" is "2". A text without a point keeps its zeros
// ("1230"): they are digits, not a fraction's.
void TrimFractionZeros(char* text);
void TrimTrailingWideChar(char16_t* text, char16_t character);
void TrimTrailingWideSpaces(char16_t* text);
// Moves the text down over its leading blanks.
void TrimLeadingSpaces(char* text);
void TrimSpaces(char* text);
// Moves the text one place up and puts a blank first.
void PrependSpace(char* text);

// Removes characters from the end until the drawn width of the text is no
// greater than the pixel width; a width below 0 empties the text.
void TruncateToWidth(char* text, int pixelWidth);
// The last occurrence of character in text (the path's last '\' or '.'),
// or nullptr.
const char* FindLastChar(const char* text, char character);
char* FindLastChar(char* text, char character);
