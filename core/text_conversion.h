// Conversion of texts between the instrument's narrow code page
// (Windows-1252) and 16-bit characters.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t kTextScratchLength = 256;

// The shared buffer of converted texts (file paths for the platform calls,
// texts to measure). The next conversion overwrites it: use the result at
// once. Shared without a lock by the user-interface and main threads.
extern char16_t gTextScratch[kTextScratchLength];

// Converts a narrow text into at most size 16-bit characters, terminator
// included; a longer text is cut. Returns the characters written with the
// terminator (0 when size is 0).
int AnsiToWide(char16_t* destination, size_t size, const char* text);
// The reverse; a character the code page lacks becomes '?'.
int WideToAnsi(const char16_t* text, char* destination, size_t size);
// AnsiToWide into gTextScratch; returns gTextScratch.
char16_t* ToWideScratch(const char* text);
// A narrow text as UTF-8, for answers to the host (the board socket).
std::string AnsiToUtf8(const std::string& text);
