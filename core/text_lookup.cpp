/*
 * Finds a string in a packed entry by walking it from the start. TrVariant bounds the variant,
 * adds the saved language to get a string number and has FindTextVariant walk there. Gaps fall
 * back to an earlier string, a '?' text to English and then French.
 */
#include "core/text_lookup.h"

#include <cstring>

#include "core/saved_state.h"

namespace {

bool IsAbsentOrEmpty(char c) { return c == kAbsentTextMark || c == '\0'; }

// Offset of the string after the one at p.
size_t NextString(TextEntry entry, size_t p) {
    // The bytes A, NUL, '^', B, NUL hold strings at offsets 0, 2 and 3.
    return IsAbsentOrEmpty(entry[p]) ? p + 1 : p + strlen(entry + p) + 1;
}

int CurrentLanguage() { return gSavedState.Language < kTextLanguages ? gSavedState.Language : 0; }

// The variant, kept within the entry's groups.
int BoundedVariant(TextEntry entry, int variant) {
    // With no full group last is -1, and a positive variant passes unchanged.
    const int last = CountTextGroups(entry) - 1;
    if (variant < 0) return 0;
    return variant > last && last >= 0 ? last : variant;
}

bool Missing(const char* text) { return text[0] == '?'; }

}  // namespace

int CountTextGroups(TextEntry entry) {
    if (entry == nullptr) return 0;
    int strings = 0;
    // A trailing partial group is not counted; the cap of 256 strings gives at most 42 groups.
    for (size_t p = 0; entry[p] != kTextEntryEnd && strings < 256; p = NextString(entry, p)) ++strings;
    return strings / kTextLanguages;
}

const char* FindTextVariant(TextEntry entry, int n, uint16_t* offset, uint16_t* length) {
    size_t s = 0;   // the wanted string; the scan position is the same
    size_t q = 0;   // the last non-empty string passed over
    if (entry != nullptr) {
        for (int i = 0; i < n && entry[s] != kTextEntryEnd; ++i) {
            if (!IsAbsentOrEmpty(entry[s])) q = s;
            s = NextString(entry, s);
        }
        // In an entry of "A", '^' and an empty string, n = 2 stops at offset 3 and goes back to q
        // = 0, giving "A".
        if (IsAbsentOrEmpty(entry[s]) || entry[s] == kTextEntryEnd) s = q;
    }
    // Only an entry that begins with the absent mark lands on one: its text is empty.
    const char* text = entry == nullptr ? nullptr : entry[s] == kAbsentTextMark ? "" : entry + s;
    if (offset) *offset = static_cast<uint16_t>(s);
    if (length) *length = text ? static_cast<uint16_t>(strlen(text)) : 0;
    return text;
}

const char* FindTextEntry(TextEntry entry, int n, uint16_t* offset, uint16_t* length) {
    return FindTextVariant(entry, n, offset, length);
}

const char* GetTextVariant(TextEntry entry, int n) { return FindTextVariant(entry, n, nullptr, nullptr); }

const char* FindTextForLanguage(TextEntry entry, int variant, uint16_t* offset, uint16_t* length) {
    const int group = kTextLanguages * BoundedVariant(entry, variant);
    return FindTextVariant(entry, (group + CurrentLanguage()) % 256, offset, length);
}

const char* Tr(TextEntry entry) { return TrVariant(entry, 0); }

const char* TrVariant(TextEntry entry, int variant) {
    const int group = kTextLanguages * BoundedVariant(entry, variant);
    const char* text = GetTextVariant(entry, (group + CurrentLanguage()) % 256);
    // With two groups, variant 1 in language 3 tries string 9, then 7, then 6; the last is
    // returned even if it too begins with '?'.
    if (!Missing(text)) return text;
    text = GetTextVariant(entry, (group + 1) % 256);
    return Missing(text) ? GetTextVariant(entry, group % 256) : text;
}
