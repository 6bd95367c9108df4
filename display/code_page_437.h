// The chart font's character codes (code page 437 and a few marks of its
// own) for the Windows-1252 texts printed on paper.
#pragma once
#include <cstdint>

// The font's code of a character; a character without one is returned as
// it is.
uint8_t ToCodePage437Char(uint8_t character);
// Every character of a NUL-terminated text, in place.
void ToCodePage437Text(char* text);
