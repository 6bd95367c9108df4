// Six-language texts: a TextEntry is six consecutive NUL-terminated
// Windows-1252 strings (French, English, German, Spanish, Italian, Swedish).
#pragma once

using TextEntry = const char*;

// The string of the current language (SavedState byte 0); a string that
// begins with '?' falls back to English, then to French.
const char* Tr(TextEntry entry);
