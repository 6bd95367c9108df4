// Units and prefixes of channel values. Texts are Windows-1252 bytes: the
// micro sign is 0xB5, the degree sign 0xB0.
#pragma once
#include <cstddef>
#include <cstdint>

// Size of the caller's buffer for a value with its unit: every formatter and
// every append below keeps its text within it, terminator included.
constexpr size_t kValueTextSize = 30;

// Prefix letters of the powers of 1000 from pico (-4) to tera (4), indexed
// by exponent + 4; exponent 0 is a blank.
inline constexpr char kUnitPrefixes[] = "pn\xB5m kMGT";

// Quantity kinds of GetChannelQuantityKind.
enum QuantityKind : uint8_t {
    kQuantityOther = 0,
    kQuantityTemperature = 2,
    kQuantityFrequency = 3,
    kQuantityConductance = 4,
    kQuantityCounter = 5,
    kQuantityResistance = 6,
};

// 1: AppendPrefixAndUnit and the value formatters append no prefix, exponent
// or unit at all. Set by callers around a call.
extern uint8_t gSuppressUnit;
// 1: the prefix or exponent is appended, the unit is not.
extern uint8_t gSuppressUnitSymbol;

// Appends the built-in unit of the channel's type ("V", "V/s", "Vs", "A",
// degree sign and C/F/K, "Hz", micro sign and "S", a blank, "ohm", "%").
// Function channels (204 and up) have no type, hence no built-in unit.
void AppendChannelUnitSymbol(int channel, char* text);
// Copies the channel's six-character user unit text into destination (at
// least 7 bytes), terminates it and trims its trailing blanks.
void CopyChannelUnitText(char* destination, int channel);
// The user unit text for function channels (204 and up), the built-in unit
// below.
void AppendChannelUnit(char* text, int channel);
// The prefix letter of the exponent (-4..4); nothing for any other exponent.
void AppendUnitPrefix(char* text, int exponent);
// "E+3", "E-12", ...: the exponent of ten of a power of 1000.
void AppendExponentMark(char* text, int exponent);
// The prefix letter, or the exponent mark for a channel printed in exponent
// form, then the unit: built-in for an unscaled input channel, else the
// user unit text. Honours gSuppressUnit and gSuppressUnitSymbol.
void AppendPrefixAndUnit(char* text, int channel, int exponent);
// The QuantityKind of the channel's type.
uint8_t GetChannelQuantityKind(int channel);
