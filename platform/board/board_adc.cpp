/*
 * Models the battery channel of a 16-bit converter: the setter stores millivolts in an atomic, and
 * BoardAdcRead turns them into counts on each read.
 */
#include <algorithm>
#include <atomic>

#include "platform/board/board.h"
#include "platform/board/board_internal.h"

namespace {

constexpr int kBatteryChannel = 2;
constexpr uint64_t kBatteryDivider = 10;
constexpr uint32_t kMicrovoltsPerCount = 100;
constexpr uint64_t kMaxCount = 65535;  // 16-bit converter
constexpr uint32_t kDefaultBatteryMillivolts = 12000;

std::atomic<uint32_t> gBatteryMillivolts{kDefaultBatteryMillivolts};

}  // namespace

void BoardResetAdc() { gBatteryMillivolts = kDefaultBatteryMillivolts; }

int BoardAdcRead(int channel) {
    if (channel != kBatteryChannel) return -1;
    // 12000 mV gives 1200000 microvolts behind the divider and 12000 counts. The product is 64-bit
    // because 32 bits would overflow above 4294967 mV.
    uint64_t inputMicrovolts = uint64_t{gBatteryMillivolts.load()} * 1000 / kBatteryDivider;
    return static_cast<int>(std::min(inputMicrovolts / kMicrovoltsPerCount, kMaxCount));
}

uint32_t BoardAdcScaleMicrovolts(int channel) {
    return channel == kBatteryChannel ? kMicrovoltsPerCount : 0;
}

void BoardSetBatteryMillivolts(uint32_t millivolts) { gBatteryMillivolts = millivolts; }

uint32_t BoardBatteryMillivolts() { return gBatteryMillivolts; }
