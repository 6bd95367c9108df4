// Six-language texts. A TextEntry points at the first of its strings: groups
// of six NUL-terminated Windows-1252 strings (French, English, German,
// Spanish, Italian, Swedish), one group per variant, string number
// 6 x variant + language. A '^' where a string would begin is the absent
// mark, one byte that counts as a whole string; a NUL there is an empty
// string. The entry ends with kTextEntryEnd where the next string would begin.
//
// The entries themselves are data: resources/texts/*.txt, compiled by
// tools/text_table_compiler into "texts/text_tables.h" (kTxt<Name>).
#pragma once
#include <cstdint>

using TextEntry = const char*;

constexpr char kAbsentTextMark = '^';
// Ends every entry, so that no lookup runs on into the following data.
constexpr char kTextEntryEnd = '\x01';
constexpr int kTextLanguages = 6;
constexpr int kTextMaxVariants = 42;

// String n (0 to 255) of the entry. An absent or empty string, or an index
// past the end of the entry, gives the nearest non-empty string before it
// (the first string when none). offset and length (either may be null) get
// the string's offset from the entry and its length. A null entry gives
// nullptr with offset and length 0.
const char* FindTextVariant(TextEntry entry, int n, uint16_t* offset, uint16_t* length);
const char* FindTextEntry(TextEntry entry, int n, uint16_t* offset, uint16_t* length);
const char* GetTextVariant(TextEntry entry, int n);
// String gLanguage + 6 x variant, without the '?' fallback.
const char* FindTextForLanguage(TextEntry entry, int variant, uint16_t* offset, uint16_t* length);

// The string of the current language (SavedState byte 0); a string that
// begins with '?' falls back to English, then to French.
const char* Tr(TextEntry entry);
// Tr within variant 0 to 41; a variant past the entry's last group gives
// its last group.
const char* TrVariant(TextEntry entry, int variant);

// Number of six-string groups of the entry.
int CountTextGroups(TextEntry entry);
