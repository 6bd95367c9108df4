// Value texts of channels: a sign column, three or four significant digits,
// a prefix letter or an exponent, and the unit. Every formatter writes a
// Windows-1252 text into a caller's buffer of at least kValueTextSize bytes
// and never past it. The decimal separator is always '.', whatever the
// language: export rows localise it themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/unit_texts.h"

// Styles of the value formatters.
enum ValueStyle : int {
    kValueStylePrefix = 0,    // prefix letter and the built-in unit
    kValueStyleTrimmed = 1,   // prefix or exponent and the channel's own unit; fixed texts lose trailing zeros
    kValueStyleExponent = 2,  // zero-padded fixed texts; an exponent mark and no unit
};

// Channel whose unit and number format FormatValueEngineering uses.
extern uint8_t gActiveChannel;
// 1 (initially): the range formatter prints one more decimal and one more
// column.
extern uint8_t gExtraDecimal;

// Engineering text of the value for gActiveChannel: scaled by powers of 1000
// into four significant digits ("1.234k", "12.34m").
void FormatValueEngineering(char* text, float value, int style);
// The same for the given channel, exponents kept within -4..3 and counters
// printed as whole numbers.
void FormatValueForChannel(char* text, float value, int channel, int style);
// Fixed-scale text with the exponent and decimals of the channel's display
// scale; a value outside the displayed range gets the engineering text.
void FormatValueInRange(char* text, float value, int channel, int style);
// FormatValueInRange; within the range the prefix and unit are appended only
// when withUnit is non-zero.
void FormatValueInRangeNoUnit(char* text, float value, int channel, int style, int withUnit);

// Texts of raw values of the 16-bit display scale (0 bottom, 65536 top).
void FormatRawAsRange(char* text, int channel, int32_t raw);
// Style 1 without the extra decimal.
void FormatRawTrimmed(char* text, int channel, uint16_t raw);
void FormatRawFloatTrimmed(char* text, int channel, float raw);
// FormatRawTrimmed without leading and trailing blanks, also after the sign.
void FormatRawTrimmedNoBlanks(char* text, int channel, uint16_t raw);
// A difference of raw values as a physical difference (no bottom offset).
void FormatRawSpan(char* text, int channel, float rawSpan);
void FormatChannelRawSpan(char* text, int channel, float rawSpan);
// The raw value in range form; with mark 1 the text starts with "=" within
// the range, ">" at or above its top (65535) and "<" at or below 0.
void FormatRawWithLimits(char* text, int channel, int32_t raw, int withUnit, int mark);
// " 0x" and the low 16 bits in lower-case hexadecimal, then the unit.
void FormatHexValue(char* text, int channel, uint32_t value);

// "%.3f" without the zeros that end its fraction, nor a point left last:
// 1.5 is "1.5", 2 is "2", 0.0004 is "0", 1230 is "1230".
std::string ThreeDecimalsTrimmed(double value);

// Comparisons of the core; a value that is not a number makes the "less"
// forms true and the "greater" forms false.
bool FloatLess(float a, float b);
bool FloatLessOrEqual(float a, float b);
bool FloatGreaterOrEqual(float a, float b);
bool FloatGreater(float a, float b);
// True unless the values differ by 1e-20 or more.
bool FloatNearlyEqual(float a, float b);
bool FloatBitsNearlyEqual(uint32_t a, uint32_t b);
bool FloatBitsDiffer(uint32_t a, uint32_t b);

// Engineering notation of the user interface: texts of at most size bytes,
// terminator included.
//
// The power of ten, a multiple of 3, that leaves a mantissa of 1 to 999.99
// from 1 up and of 0.1 to 99.99 below 1. 0, and a value that is not a
// finite number, give 0.
int EngineeringExponent(double x);
// Writes the prefix letter of x's engineering exponent and the unit ("mV",
// "\xB5V", the unit alone for exponent 0), or "10E12V" outside -9..9; returns
// the exponent. The caller divides x by 10 to that power for the mantissa.
int FormatEngineering(double x, const char* unit, char* out, size_t size);
// x in the channel's number format: "1.5 k" (prefix; a blank even without a
// prefix), "1.5E + 3" / "1.5E-3" (exponent form), "%.6lf" (plain); empty for
// any other format or channel.
void FormatEngineeringUnit(int channel, double x, char* out, size_t size);
// x as a voltage with its prefix: "1.5mV".
void FormatPrefixedValue(char* out, size_t size, double x);

// The reading of channel c followed by suffix, in at most size bytes:
// temperature, resistance and other unscaled types of few digits through
// FormatValueTrimmed, the rest (function channels, channels with a unit
// change, and every channel while power analysis is on) through
// FormatEngineeringUnit.
void FormatReadingText(int channel, double value, const char* suffix, char* destination, size_t size);
