// The smallest instrument a test of the simulated FPGA needs: a board
// brought up from a board.json text, the FPGA powered on with its clock
// stopped, and the register sequences the program uses, as the program
// writes them.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_config.h"
#include "platform/fpga/fpga_device.h"
#include "platform/fpga/fpga_test_hooks.h"
#include "support/temp_root.h"

namespace fpga_test {

constexpr uint16_t kRangeOneVolt = 0x021;  // range index 10, calibre 1
constexpr uint16_t kRangeTenVolts = 0x004;  // range index 13, calibre 10
constexpr uint16_t kRangePt100 = 0x2400 | 0x011;  // resistance, low range
constexpr uint16_t kRangePt1000 = 0x2800 | 0x011;  // resistance, high range

struct SlotRecord {
    uint16_t select;
    uint16_t range;
    uint16_t averaging;
};

using Record = std::array<uint16_t, 9>;

// Select word of module 1..10, input 0..19, with the input code the
// channel programming uses.
inline uint16_t Select(int module, int input) {
    const int code = input <= 9 ? 10 - input : input + 1;
    return static_cast<uint16_t>(module | code << 4 | 1 << 9);
}

inline void WriteSlot(int slot, const SlotRecord& record) {
    FpgaWrite(36, static_cast<uint16_t>(slot));
    FpgaWrite(32, record.range);
    FpgaWrite(54, record.averaging);
    FpgaWrite(34, record.select);
    FpgaWrite(56, 0);
    FpgaWrite(56, 1);
    FpgaWrite(56, 0);
}

// The whole scan list, the end-of-programming words and the restart strobe.
inline void LoadScanList(const std::vector<SlotRecord>& slots) {
    FpgaWrite(42, 0);
    FpgaWrite(46, 0);
    for (size_t i = 0; i < slots.size(); ++i) WriteSlot(static_cast<int>(i), slots[i]);
    FpgaWrite(38, static_cast<uint16_t>(slots.size() - 1));
    FpgaWrite(50, 0);
    FpgaWrite(52, 0xC000);
    FpgaWrite(50, 0);
    FpgaWrite(52, 0);
    FpgaWrite(40, 1);
    FpgaWrite(40, 0);
}

// Reads the FIFO until its status says empty (at most `limit` records).
inline std::vector<Record> DrainFifo(size_t limit = 100000) {
    std::vector<Record> records;
    while (records.size() < limit && (FpgaRead(74) & 1) == 0) {
        Record record{};
        for (uint16_t& word : record) word = FpgaRead(72);
        records.push_back(record);
    }
    return records;
}

inline uint32_t RecordValue(const Record& record) { return record[2] | static_cast<uint32_t>(record[3]) << 16; }

// The acquisition side's reading of a record's value.
inline uint16_t DecodeValue(const Record& record) {
    static const uint32_t kDivisors[] = {8, 108, 408, 908, 1908, 4908, 9908};
    const int code = record[1] >> 9 & 0x0F;
    const uint32_t value = RecordValue(record);
    const uint32_t quotient = code <= 6 ? value / kDivisors[code] : value;
    return static_cast<uint16_t>((quotient & 0xFFFF) ^ 0xFFFF);
}

class FpgaFixture : public ::testing::Test {
protected:
    // modelPin: the level of pin 134 (1 = QES560).
    void PowerOn(const std::string& json = "{}", int modelPin = 0) {
        BoardReset();
        root_.Write("board.json", json);
        BoardConfig config;
        std::string error;
        ASSERT_TRUE(BoardLoadConfig(root_.path() + "/board.json", &config, &error)) << error;
        BoardApplyConfig(config);
        BoardSetInputLevel(kPinModelInput, modelPin);
        FpgaUseManualClockForTest(true);
        FpgaPowerOn();
    }
    void TearDown() override { FpgaUseManualClockForTest(false); }

    static void AdvanceMs(int64_t ms) { FpgaAdvanceClockForTest(ms * 1000); }

    TempRoot root_;
};

}  // namespace fpga_test
