// Text cleaning: keeps the texts of the setup printable and the
// file-name fields usable as file names. Texts are Windows-1252 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

struct SetupRecord;
struct SavedState;

constexpr size_t kAllowedTextCharCount = 108;
constexpr size_t kFileNameFieldLength = 13;   // 12 characters and the NUL

// The 108 allowed text characters, in their table order (not NUL-terminated).
extern const unsigned char gAllowedTextChars[kAllowedTextCharCount];

// True for a character of gAllowedTextChars.
bool IsAllowedTextChar(unsigned char c);

// Every byte of buffer[0..length) that is not an allowed character (NUL
// included) becomes a blank.
void SanitiseText(char* buffer, size_t length);

// SanitiseText over the channel names, the unit texts, the title, MarkText
// of the saved state and the 16 used logic names; then TitleEnd = 0.
void SanitiseSetupTexts(SetupRecord& setup, SavedState& state);
void SanitiseSetupTexts();   // on gSetup and gSavedState

// True for a character forbidden in file names: \ / : * ? " < > |
bool IsForbiddenFileNameChar(char c);
// A forbidden file-name character becomes '_'.
void ReplaceForbiddenFileNameChar(char* c);

// Makes positions 0..11 of a 13-byte field file-safe: from the first NUL on,
// and for blanks and forbidden characters, '_'; then field[12] = NUL.
void SanitiseFileNameField(char* field);

// First occurrence of pattern in text, or nullptr.
const char* FindSubstring(const char* text, const char* pattern);
char* FindSubstring(char* text, const char* pattern);

// Appends CR and LF to a NUL-terminated text (the buffer must have room).
void AppendCrLf(char* text);
