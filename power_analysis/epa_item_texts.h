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
// FormatEpaValue without trailing zeros of its decimals and without a bare
// point ("0" when nothing is left), then the unit as FormatEpaValueWithUnit.
void FormatEpaValueTrimmed(char* text, int item, float value, uint8_t fillMode);
// An analysis input's value of `raw` raw steps in the voltage or current
// unit ("%-5.*f "), followed by the unit when withUnit is 1.
void FormatEpaPhaseValue(char* text, int input, float raw, int withUnit);
// The value at `fraction` ten-thousandths of the item's range (a plain
// channel: of its display scale), trimmed, without unit when omitUnit is 1.
void FormatEpaScaledValue(char* text, int fraction, int item, int omitUnit);
// The texts of the lower and upper end of the item's display window (a
// plain channel, and any number while the analysis is off: of the channel's
// display scale); the lower text without unit when omitUnit is 1. A logic
// item gives two empty texts.
void FormatEpaItemBounds(char* lower, char* upper, int item, int omitUnit);
