// The input stage of a module as the simulated FPGA models it: which signal
// level gives which converter code at a programmed range, and how a slot's
// conversions are accumulated into a FIFO value.
//
// Voltage (and thermocouple EMF, and the voltage across a current shunt):
//     code = clamp(floor(32768 + volts x 52429 / calibre + 0.5), 0, 65535)
// where calibre is the full span of the range in volts (the calibre value of
// the range index that the range switch pattern selects: 0.001 ... 200) and
// 52429 is the nominal gain word (0.8 x 65536: the calibre's span fills 80 %
// of the converter, leaving headroom on both sides), zero offset 0.
// Resistance (range word bit 13; bit 11 = high range):
//     low range:  code = clamp(floor(30000 + 30 x ohms + 0.5), 0, 65535)
//     high range: code = clamp(floor(30000 + 3 x ohms + 0.5), 0, 65535)
// so the references 100, 200, 500, 1000 ohms (x 10 on the high range) read
// 33000, 36000, 45000, 60000: reference words 48000, 51000, 50000, 50000
// once their corrections are added.
// A slot of averaging code a (0..6) accumulates n = 100 x weight(a) - 92
// conversions (8, 108, 408, 908, 1908, 4908, 9908), each taken at its own
// instant within the slot, of the bit-inverted code:
//     value = sum over the n conversions of (code XOR 0xFFFF)
// so that (value / n) XOR 0xFFFF, truncated to 16 bits, is the mean code.
// Code 7 and above: one conversion, undivided.
#pragma once
#include <cstdint>

constexpr uint16_t kFpgaZeroCode = 32768;
constexpr double kFpgaNominalGainWord = 52429.0;
constexpr double kFpgaOhmsZeroCode = 30000.0;
constexpr double kFpgaCodesPerOhmLow = 30.0;
constexpr double kFpgaCodesPerOhmHigh = 3.0;

// Range word bits the input stage acts on.
constexpr uint16_t kRangeLeadSlot = 1u << 9;
constexpr uint16_t kRangeHighResistance = 1u << 11;
constexpr uint16_t kRangeResistance = 1u << 13;
constexpr uint16_t kRangeAutoZero = 0xC000;  // extra slots of a class-2 channel

// Calibre index (1..17) that the range switch pattern (bits 0-8) selects.
int FpgaCalibreIndexOfRange(uint16_t rangeWord);
// Full span of that calibre, in volts.
double FpgaCalibreVolts(int calibreIndex);
bool FpgaRangeIsResistance(uint16_t rangeWord);
// The converter code for a level on an input programmed with rangeWord:
// volts on a voltage range, ohms on a resistance range.
uint16_t FpgaInputCode(uint16_t rangeWord, double level);

// Conversions accumulated by a slot of this averaging code; 1 for the codes
// that leave the value undivided.
uint32_t FpgaConversionsPerSlot(int averagingCode);
// How long a slot of this averaging code takes, in milliseconds: its weight
// in the sampling load (0 counts as 1: the slot still takes one conversion).
int FpgaSlotMilliseconds(int averagingCode);
