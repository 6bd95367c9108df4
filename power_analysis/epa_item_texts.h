// Texts of power-analysis item values. Windows-1252, written into a
// caller's buffer of at least kValueTextSize bytes and never past it.
#pragma once
#include <cstdint>

// Fill modes of the item value formats.
constexpr uint8_t kEpaFillBlanks = 0;
constexpr uint8_t kEpaFillZeros = 2;   // zero-filled to five columns

// The value of the item as a number alone ("%-5.*f", trailing blanks
// removed) with the decimals of the item's kind; empty for plain-channel
// and logic items, for a quantity above 6 and for an index outside the
// item table.
void FormatEpaValue(char* text, int item, float value, uint8_t fillMode);
// FormatEpaValue, then a blank and the item's unit unless gSuppressUnit is 1.
void FormatEpaValueWithUnit(char* text, int item, float value, uint8_t fillMode);
