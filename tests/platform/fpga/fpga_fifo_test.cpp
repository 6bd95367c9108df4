#include <chrono>
#include <thread>

#include "platform/board/board_socket.h"
#include "tests/platform/fpga/fpga_test_support.h"

namespace fpga_test {
namespace {

class FpgaFifoTest : public FpgaFixture {};

TEST_F(FpgaFifoTest, RecordCarriesSyncHeaderValueLogicAndSpecialWords) {
    PowerOn(R"({"signals": {"B12": "dc 0.5", "logic": "word 4660", "K2": "count 1000"}})");
    LoadScanList({{Select(2, 11), kRangeOneVolt, 1}});  // module B, input 12; averaging code 1 (2 ms)
    AdvanceMs(2);
    const std::vector<Record> records = DrainFifo();
    ASSERT_EQ(records.size(), 1u);
    const Record& r = records[0];
    EXPECT_EQ(r[0], 0xDEBA);
    EXPECT_EQ(r[1] & 0x0F, 2);         // module number
    EXPECT_EQ(r[1] >> 4 & 0x1F, 12);   // input code of input index 11
    EXPECT_EQ(r[1] >> 9 & 0x0F, 1);    // averaging code
    EXPECT_EQ(r[1] >> 13, 0);          // no flag
    EXPECT_EQ(DecodeValue(r), 58983);  // 32768 + 0.5 x 52429 / 1, rounded
    EXPECT_EQ(r[4], 4660);
    EXPECT_EQ(r[6], 2);                // counter mode (register 8 at 0): 1000 per second for 2 ms
    EXPECT_EQ(FpgaRead(74) & 1, 1);    // empty again
}

TEST_F(FpgaFifoTest, HeaderFlagsFollowTheSlotKind) {
    struct Case {
        const char* what;
        SlotRecord slot;
        uint16_t flags;  // header bits 13-15
    };
    const Case cases[] = {
        {"plain", {Select(1, 0), kRangeOneVolt, 0}, 0},
        {"auto-zero slot", {Select(1, 0), kRangeOneVolt | 0xC000, 0}, 1},
        {"temperature mode", {static_cast<uint16_t>(Select(1, 0) | 0x0C00), kRangeOneVolt, 0}, 0},
        {"lead-resistance slot", {Select(1, 0), kRangePt100 | 0x0200, 0}, 4},
    };
    for (const Case& c : cases) {
        PowerOn();
        LoadScanList({c.slot});
        AdvanceMs(1);
        const std::vector<Record> records = DrainFifo();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0][1] >> 13, c.flags) << c.what;
    }
}

// The module temperature cycle rewrites a module's first slot with the
// temperature-mode bits for most of its states and pulses register 14 in
// mode 3: through all of it the slot's input is converted as before.
TEST_F(FpgaFifoTest, TheInputIsConvertedThroughTheTemperatureCycle) {
    PowerOn(R"({"signals": {"A1": "dc 0.5"}})");
    const uint16_t plain = Select(1, 0);
    LoadScanList({{plain, kRangeOneVolt, 0}});
    for (const uint16_t mode : {0x0400, 0x0000, 0x0C00}) {
        WriteSlot(0, {static_cast<uint16_t>(plain | mode), kRangeOneVolt, 0});
        if (mode == 0x0C00) {
            FpgaWrite(14, 1);
            FpgaWrite(14, 0);
        }
        AdvanceMs(3);
        const std::vector<Record> records = DrainFifo();
        ASSERT_EQ(records.size(), 3u) << mode;
        for (const Record& r : records) {
            EXPECT_EQ(r[1] >> 13, 0) << "mode " << mode << ": no flag";
            EXPECT_EQ(DecodeValue(r), 58983) << "mode " << mode << ": the input's own level";
        }
    }
    EXPECT_NE(FpgaRead(68), 0) << "the temperature itself was converted";
}

// With the sample clock (register 48, a sampling-period index) a pass of
// the list starts on every tick; after its first pass the list goes round
// again until the tick, which cuts that pass short. Without it (index 0)
// the passes follow each other.
TEST_F(FpgaFifoTest, SampleClockStartsOnePassPerTick) {
    struct Case {
        const char* what;
        uint16_t clock;             // sampling-period index
        std::vector<int> codes;     // averaging code of each slot: inputs 0, 1, 2 ...
        int64_t before;             // ms the list runs free before the clock is set
        int64_t ms;
        std::vector<int> inputs;    // the input of each record, in order
    };
    const Case cases[] = {
        {"free-running", 0, {0, 0, 0}, 0, 8, {0, 1, 2, 0, 1, 2, 0, 1}},
        {"5 ms ticks", 21, {0, 0, 0}, 0, 10, {0, 1, 2, 0, 1, 0, 1, 2, 0, 1}},
        {"exactly one pass a tick", 20, {0, 0}, 0, 6, {0, 1, 0, 1, 0, 1}},
        // 2 ms slots: the one at 4 ms would end after the tick at 5 ms.
        {"a slot the tick would cut waits for it", 21, {1}, 0, 10, {0, 0, 0, 0}},
        // 1 ms ticks, 3 ms passes, the clock set after the first slot: the
        // pass it finds is no tick's, and the first tick's runs whole.
        {"set in the middle of a pass", 19, {0, 0, 0}, 1, 6, {0, 1, 2, 0, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        PowerOn();
        std::vector<SlotRecord> slots;
        for (size_t i = 0; i < c.codes.size(); ++i) {
            slots.push_back({Select(1, static_cast<int>(i)), kRangeOneVolt, static_cast<uint16_t>(c.codes[i])});
        }
        LoadScanList(slots);
        AdvanceMs(c.before);
        FpgaWrite(48, c.clock);
        AdvanceMs(c.ms);
        std::vector<int> inputs;
        for (const Record& r : DrainFifo()) inputs.push_back(10 - (r[1] >> 4 & 0x1F));
        EXPECT_EQ(inputs, c.inputs) << c.what;
    }
}

// A pass longer than the period is never cut: every input goes on being
// converted, a pass every other tick.
TEST_F(FpgaFifoTest, APassLongerThanTheTickRunsToItsEnd) {
    PowerOn();
    LoadScanList({{Select(1, 0), kRangeOneVolt, 0}, {Select(1, 1), kRangeOneVolt, 0}, {Select(1, 2), kRangeOneVolt, 0}});
    FpgaWrite(48, 20);  // 2 ms ticks, 3 ms passes
    AdvanceMs(400);
    int counts[3] = {};
    for (const Record& r : DrainFifo()) ++counts[10 - (r[1] >> 4 & 0x1F)];
    for (int input = 0; input < 3; ++input) EXPECT_GE(counts[input], 90) << input;
}

TEST_F(FpgaFifoTest, RecordCountFollowsTheScanListAndItsAveraging) {
    struct Case {
        std::vector<int> codes;  // averaging code of each slot
        int64_t ms;
        size_t records;
    };
    const Case cases[] = {
        {{0}, 100, 100},     // 1 ms a slot
        {{3}, 100, 10},      // weight 10
        {{0, 2}, 100, 33},   // 1 + 5 ms a scan: 16 scans, then the first slot once more
        {{6, 0}, 250, 4},    // 100 + 1 ms: two scans in 202 ms
        {{7}, 20, 20},       // no averaging: one conversion, 1 ms
    };
    for (const Case& c : cases) {
        PowerOn();
        std::vector<SlotRecord> slots;
        for (int code : c.codes) slots.push_back({Select(1, 0), kRangeOneVolt, static_cast<uint16_t>(code)});
        LoadScanList(slots);
        AdvanceMs(c.ms);
        EXPECT_EQ(DrainFifo().size(), c.records) << c.codes.size() << " slots, " << c.ms << " ms";
    }
}

TEST_F(FpgaFifoTest, RecordsComeAboutOnePerMillisecondOfRealTime) {
    PowerOn();
    FpgaUseManualClockForTest(false);
    FpgaPowerOn();  // the real clock starts from 0 here
    LoadScanList({{Select(1, 0), kRangeOneVolt, 0}, {Select(1, 1), kRangeOneVolt, 0}});
    const auto start = std::chrono::steady_clock::now();
    size_t records = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        records += DrainFifo().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(records, 0.5 * elapsedMs - 20);
    EXPECT_LT(records, 1.5 * elapsedMs + 20);
}

TEST_F(FpgaFifoTest, UndrainedFifoOverflowsAndTheRestartStrobeClearsIt) {
    PowerOn();
    LoadScanList({{Select(1, 0), kRangeOneVolt, 0}});
    AdvanceMs(400);
    EXPECT_EQ(FpgaRead(74) & 0x06, 0);  // 400 records fit in 4096 words
    AdvanceMs(600);
    const uint16_t status = FpgaRead(74);
    EXPECT_NE(status & 0x06, 0);
    EXPECT_EQ(status & 1, 0);
    FpgaWrite(40, 1);
    FpgaWrite(40, 0);
    EXPECT_EQ(FpgaRead(74), 1);  // empty, no overflow
    AdvanceMs(3);
    EXPECT_EQ(DrainFifo().size(), 3u);
}

TEST_F(FpgaFifoTest, FullFifoKeepsWholeRecordsAndALongPauseStaysBounded) {
    PowerOn();
    LoadScanList({{Select(1, 0), kRangeOneVolt, 0}, {Select(1, 1), kRangeOneVolt, 0}});
    AdvanceMs(24LL * 3600 * 1000);  // a day without a reader
    const std::vector<Record> records = DrainFifo();
    EXPECT_EQ(records.size(), 4096u / 9);
    for (const Record& r : records) ASSERT_EQ(r[0], 0xDEBA);
    const std::string status = BoardRunCommand("status");
    EXPECT_NE(status.find("fpga_dropped="), std::string::npos) << status;
}

TEST_F(FpgaFifoTest, EmptyFifoReadsZeroAndNothingComesBeforeTheLoad) {
    PowerOn();
    WriteSlot(0, {Select(1, 0), kRangeOneVolt, 0});
    FpgaWrite(38, 0);
    AdvanceMs(10);
    EXPECT_EQ(FpgaRead(74), 1);
    EXPECT_EQ(FpgaRead(72), 0);
}

TEST_F(FpgaFifoTest, SpecialWordsFollowTheirModeAndSource) {
    PowerOn(R"({"signals": {"K1": "hz 2500", "K2": "count 100", "K3": "duty 10 30"}})");
    FpgaWrite(6, 2);   // K1 frequency
    FpgaWrite(8, 0);   // K2 counter
    FpgaWrite(10, 1);  // K3 duty cycle
    LoadScanList({{Select(1, 0), kRangeOneVolt, 0}});
    uint32_t edges = 0;
    uint32_t lowSteps = 0;
    int cycleMarks = 0;
    uint16_t previous[3] = {0, 0, 0};
    for (int ms = 0; ms < 1000; ++ms) {
        AdvanceMs(1);
        for (const Record& r : DrainFifo()) {
            edges += (r[5] - previous[0]) & 0xFF;
            lowSteps += ((r[7] >> 8) - (previous[2] >> 8)) & 0xFF;
            if ((r[7] & 0xFF) <= 249) ++cycleMarks;
            previous[0] = r[5];
            previous[2] = r[7];
            previous[1] = r[6];
        }
    }
    EXPECT_NEAR(edges, 2500, 1);
    EXPECT_NEAR(previous[1], 100, 1);           // events counted in 1 s
    EXPECT_NEAR(lowSteps, 0.70 * 250000, 250);  // low 70 % of the time
    EXPECT_EQ(cycleMarks, 10);                  // one cycle start every 100 ms
}

}  // namespace
}  // namespace fpga_test
