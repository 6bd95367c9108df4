#include "platform/fpga/fpga_input_stage.h"

#include <array>
#include <cmath>
#include <iterator>

namespace {

// Range switch pattern (range word bits 0-8) of each calibre index.
struct RangeRow {
    uint16_t pattern;
    int calibreIndex;
};

const RangeRow kRanges[] = {
    {0x1F9, 1},  {0x0F9, 2},  {0x069, 3},  {0x1F5, 4},  {0x0F5, 5},  {0x065, 6},
    {0x1F1, 7},  {0x0F1, 8},  {0x061, 9},  {0x021, 10}, {0x011, 11}, {0x0F0, 12},
    {0x004, 13}, {0x030, 14}, {0x010, 15}, {0x000, 16}, {0x002, 17},
};

// With no switch of the table closed, the input stage sits on its widest
// attenuator: the same as the pattern with none set.
constexpr int kOpenSwitchesCalibre = 16;

// Weight of each averaging code in the sampling load, in milliseconds.
const int kWeights[] = {1, 2, 5, 10, 20, 50, 100, 0};

uint16_t ClampCode(double code) {
    const double rounded = std::floor(code + 0.5);
    if (!(rounded > 0)) return 0;  // a level that is not a number reads 0 too
    if (rounded >= 65535) return 65535;
    return static_cast<uint16_t>(rounded);
}

double CalibreVolts(int calibreIndex) {
    static const double kMantissas[] = {1, 2, 5};
    const int k = calibreIndex - 1;
    return kMantissas[k % 3] * std::pow(10.0, k / 3 - 3);
}

}  // namespace

int FpgaCalibreIndexOfRange(uint16_t rangeWord) {
    const uint16_t pattern = rangeWord & 0x1FF;
    for (const RangeRow& row : kRanges) {
        if (row.pattern == pattern) return row.calibreIndex;
    }
    return kOpenSwitchesCalibre;
}

double FpgaCalibreVolts(int calibreIndex) {
    // Every conversion of a simulated input asks: the calibres of the range
    // table are worked out once, by the same expression.
    static const std::array<double, std::size(kRanges) + 1> kVolts = [] {
        std::array<double, std::size(kRanges) + 1> volts{};
        for (size_t index = 1; index < volts.size(); ++index) volts[index] = CalibreVolts(static_cast<int>(index));
        return volts;
    }();
    const bool inTable = calibreIndex >= 1 && static_cast<size_t>(calibreIndex) < kVolts.size();
    return inTable ? kVolts[static_cast<size_t>(calibreIndex)] : CalibreVolts(calibreIndex);
}

bool FpgaRangeIsResistance(uint16_t rangeWord) { return (rangeWord & kRangeResistance) != 0; }

uint16_t FpgaInputCode(uint16_t rangeWord, double level) {
    if (FpgaRangeIsResistance(rangeWord)) {
        const bool high = (rangeWord & kRangeHighResistance) != 0;
        return ClampCode(kFpgaOhmsZeroCode + level * (high ? kFpgaCodesPerOhmHigh : kFpgaCodesPerOhmLow));
    }
    const double calibre = FpgaCalibreVolts(FpgaCalibreIndexOfRange(rangeWord));
    return ClampCode(kFpgaZeroCode + level * kFpgaNominalGainWord / calibre);
}

uint32_t FpgaConversionsPerSlot(int averagingCode) {
    if (averagingCode < 0 || averagingCode > 6) return 1;
    return static_cast<uint32_t>(100 * kWeights[averagingCode] - 92);
}

int FpgaSlotMilliseconds(int averagingCode) {
    if (averagingCode < 0 || averagingCode > 6) return 1;
    return kWeights[averagingCode];
}
