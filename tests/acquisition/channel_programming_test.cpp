/*
 * Checks the scan list that ConfigureChannelAcquisition writes to the FPGA, along with the loads,
 * sample frequency and lookup tables it leaves behind. Tests put channels into gSetup, directly or
 * through Apply, and run the configuration against a fake FPGA that records the register writes in
 * order; SlotsWritten rebuilds the slots from that record. The last two tests cover
 * KeepScanListWithChannelsInUse, which reprograms when the channels to be scanned have changed.
 * All of this works on shared globals: SetUp resets the main ones, and tests that set
 * gSetupApplied or gAcquisitionState put them back to 0 themselves.
 */
#include "acquisition/channel_programming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "acquisition/channel_conversion.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/module_bus.h"
#include "acquisition/pulse_inputs.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "core/input_ranges.h"
#include "core/setup_record.h"
#include "fake_fpga.h"

namespace {

struct SlotWrite {
    uint16_t slot;
    uint16_t select;
    uint16_t range;
    uint16_t averaging;
    // Lets a whole expected scan list be compared with the written one in a single EXPECT_EQ.
    bool operator==(const SlotWrite&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SlotWrite; otherwise a failed comparison would print raw bytes.
void PrintTo(const SlotWrite& s, std::ostream* os) {
    *os << "{slot " << s.slot << std::hex << " select 0x" << s.select << " range 0x" << s.range << " avg 0x"
        << s.averaging << "}";
}

// The slots as the FPGA received them: slot, range, averaging, select, then
// the strobe 0, 1, 0.
std::vector<SlotWrite> SlotsWritten(const FakeFpga& fake) {
    std::vector<SlotWrite> slots;
    const auto& w = fake.writes;
    // A slot takes seven writes, i to i + 6. Adding to i, rather than subtracting 6 from the
    // unsigned size, keeps the bound right when fewer than six writes were recorded.
    for (size_t i = 0; i + 6 < w.size(); ++i) {
        if (w[i].first != kFpgaRegConfigSlot) continue;
        EXPECT_EQ(w[i + 1].first, kFpgaRegConfigRange);
        EXPECT_EQ(w[i + 2].first, kFpgaRegConfigAveraging);
        EXPECT_EQ(w[i + 3].first, kFpgaRegSharedData);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(w[i + 4 + s].first, kFpgaRegConfigStrobe);
            EXPECT_EQ(w[i + 4 + s].second, s == 1 ? 1 : 0);
        }
        // The fields are in the order of SlotWrite, not of the writes: select is the fourth write
        // but the second member.
        slots.push_back({w[i].second, w[i + 3].second, w[i + 1].second, w[i + 2].second});
    }
    return slots;
}

struct ChannelSetting {
    int channel;
    uint8_t type;
    uint8_t rangeIndex;
    uint8_t averagingCode;
    uint8_t wires = 0;
};

constexpr uint16_t kSelectBase = 0x0200;  // bit 9
// The module number sits in the lowest bits and the input code starts at bit 4: Select(1, 10) is
// 0x001 | 0x0A0 | 0x200 = 0x2A1. Even code 21 gives 0x150, which stays below bit 9.
uint16_t Select(int module, int inputCode, uint16_t extra = 0) {
    return static_cast<uint16_t>(module | inputCode << 4 | kSelectBase | extra);
}
constexpr uint16_t kResistance = 0x8000;

struct ProgrammingCase {
    const char* name;
    std::vector<ChannelSetting> channels;
    std::vector<SlotWrite> slots;
    // Slots with 0xC000 in their range word are the extra ones. In the cases below both loads are
    // equal with at most one extra slot, and the sampling load is one lower with two, as in 13 and
    // 12 for the RTD with the thermocouple.
    uint16_t programmingLoad;
    uint16_t samplingLoad;
};

void PrintTo(const ProgrammingCase& c, std::ostream* os) { *os << c.name; }

class AcquisitionChannelProgramming : public FakeFpgaTest {
protected:
    void SetUp() override {
        FakeFpgaTest::SetUp();
        memset(&gSetup, 0, sizeof gSetup);
        memset(gRangeIndex, 0, sizeof gRangeIndex);
        memset(gResistanceRange, 0, sizeof gResistanceRange);
        // Two modules of 20 inputs: channels 0 to 39 can be scanned, while 150 stands for one that
        // is not installed.
        gInstalledChannels = 40;
        gModuleCount = 2;
        gAdjustmentInput = 0;
    }
    // Adds to the recorded set without clearing it, so a test that applies several lists in turn
    // has to call SetUp in between.
    void Apply(const std::vector<ChannelSetting>& channels) {
        for (const ChannelSetting& c : channels) {
            gSetup.ChannelType[c.channel] = c.type;
            gRangeIndex[c.channel] = c.rangeIndex;
            gSetup.SamplingPeriodCode[c.channel] = c.averagingCode;
            gSetup.ptWires[c.channel] = c.wires;
            ChannelSetAdd(&gSetup.RecordedChannels, c.channel);
        }
    }
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base, since the fixture already derives from one.
class AcquisitionChannelProgrammingCases : public AcquisitionChannelProgramming, public ::testing::WithParamInterface<ProgrammingCase> {};

TEST_P(AcquisitionChannelProgrammingCases, WritesTheScanListAndTheLoad) {
    const ProgrammingCase& c = GetParam();
    Apply(c.channels);
    ConfigureChannelAcquisition();
    EXPECT_EQ(SlotsWritten(fake_), c.slots);
    // The register takes the index of the last slot, not the count: five slots are written as 4.
    EXPECT_EQ(fake_.WritesTo(kFpgaRegSlotCount), std::vector<uint16_t>{static_cast<uint16_t>(c.slots.size() - 1)});
    EXPECT_EQ(gProgrammingLoad, c.programmingLoad);
    EXPECT_EQ(gSamplingLoad, c.samplingLoad);
    // The frequency follows the sampling load, not the programming load: loads of 5 and 4 give
    // 1000 / 4 = 250.
    EXPECT_DOUBLE_EQ(gSampleFrequency, 1000.0 / c.samplingLoad);
    EXPECT_EQ(gProgrammingChannels, 0);
}

// Range index 10: bits 0 and 5; index 11: bits 0 and 4; index 3: bits 0, 3, 5, 6.
INSTANTIATE_TEST_SUITE_P(
    Acquisition, AcquisitionChannelProgrammingCases,
    ::testing::Values(
        ProgrammingCase{"OneVoltageChannel", {{0, 0, 10, 0}}, {{0, Select(1, 10), 0x021, 0}}, 1, 1},
        ProgrammingCase{"ThermocoupleAloneGetsOneExtraSlot",
                        {{0, 3, 10, 3}},
                        {{0, Select(1, 10), 0xC021, 3}, {1, Select(1, 10), 0x021, 3}},
                        11, 11},
        ProgrammingCase{"ThreeWireRtdThenThermocouple",
                        {{1, 3, 10, 0}, {0, 2, 11, 2, 1}},
                        {{0, Select(1, 10, kResistance), 0x2611, 2},
                         {1, Select(1, 10, kResistance), 0x2411, 2},
                         {2, Select(1, 9), 0xC021, 0},
                         {3, Select(1, 9), 0xC021, 0},
                         {4, Select(1, 9), 0x021, 0}},
                        13, 12},
        ProgrammingCase{"LowRangeChannelsComeAfterHighRangeOnes",
                        {{0, 0, 3, 0}, {25, 1, 12, 1}},
                        {{0, Select(2, 5), 0x0F0, 1},
                         {1, Select(1, 10), 0xC069, 0},
                         {2, Select(1, 10), 0xC069, 0},
                         {3, Select(1, 10), 0x069, 0}},
                        5, 4},
        ProgrammingCase{"Pt1000AndResistanceRanges",
                        {{20, 7, 11, 0, 0}, {21, 8, 11, 0, 0}},
                        {{0, Select(2, 10, kResistance), 0x2811, 0}, {1, Select(2, 9, kResistance), 0x2411, 0}},
                        2, 2}),
    [](const ::testing::TestParamInfo<ProgrammingCase>& info) { return std::string(info.param.name); });

TEST_F(AcquisitionChannelProgramming, InputCodesAreReversedOnTheFirstTenInputs) {
    struct Row {
        int channel;
        uint16_t code;
    };
    // Within a module, inputs 0 to 9 get 10 minus the input and inputs 10 to 19 get the input plus
    // 1. Channel 9 gives 1, channel 10 gives 11, and channel 39, input 19 of the second module,
    // gives 20.
    for (const Row& row : {Row{0, 10}, Row{9, 1}, Row{10, 11}, Row{19, 20}, Row{39, 20}, Row{20, 10}}) {
        EXPECT_EQ(InputCodeOfChannel(row.channel), row.code) << "channel " << row.channel;
    }
    gAdjustmentInput = 1;
    EXPECT_EQ(InputCodeOfChannel(5), 21) << "the adjustment input replaces every input";
    gAdjustmentInput = 0;
}

TEST_F(AcquisitionChannelProgramming, FunctionChannelsProgramTheirSources) {
    // Only function channel 204 is recorded. Its sources 3 and 25 are not in the set themselves,
    // so the slots checked below can only come from func_chX and func_chY.
    gSetup.RecordedChannels.FunctionFlag = 1;
    ChannelSetAdd(&gSetup.RecordedChannels, 204);
    gSetup.func_chX[0] = 3;
    gSetup.func_chY[0] = 25;
    ConfigureChannelAcquisition();
    const std::vector<SlotWrite> slots = SlotsWritten(fake_);
    ASSERT_EQ(slots.size(), 4u) << "two low-range channels: an extra slot and a main slot each";
    EXPECT_EQ(slots[1].select, Select(1, 7));
    EXPECT_EQ(slots[3].select, Select(2, 5));
    // Both tables store their number plus one, which leaves 0 free for "none": channel 3 has its
    // main slot at index 1 and reads 2, and the first module's first channel, 3, reads 4.
    EXPECT_EQ(gSlotOfChannel[3], 2);
    EXPECT_EQ(gSlotOfChannel[25], 4);
    EXPECT_EQ(gFirstChannelOfModule[0], 4);
    EXPECT_EQ(gFirstChannelOfModule[1], 26);
}

TEST_F(AcquisitionChannelProgramming, AZeroLoadNeverDividesByZero) {
    struct Row {
        const char* what;
        std::vector<ChannelSetting> channels;
    };
    const Row rows[] = {
        {"averaging code 7 has no weight", {{0, 0, 10, 7}}},
        {"no recorded channel", {}},
    };
    for (const Row& row : rows) {
        // Each row starts from an empty recorded set and an empty write record; otherwise the
        // second row would still hold channel 0 from the first.
        SetUp();
        fake_.writes.clear();
        Apply(row.channels);
        ConfigureChannelAcquisition();
        EXPECT_EQ(gSamplingLoad, 0) << row.what;
        EXPECT_TRUE(std::isfinite(gSampleFrequency)) << row.what;
        // A load of 0 gives the same frequency and period index as a load of 1.
        EXPECT_DOUBLE_EQ(gSampleFrequency, 1000.0) << row.what;
        EXPECT_EQ(GetMinSamplingPeriodIndex(), 19) << row.what;
        EXPECT_FALSE(SlotsWritten(fake_).empty()) << row.what << ": the scan list is never empty";
    }
}

TEST_F(AcquisitionChannelProgramming, ASetWithoutInstalledChannelsMeasuresChannelZero) {
    ChannelSetAdd(&gSetup.RecordedChannels, 150);  // module H, not installed
    ChannelSetAdd(&gSetup.RecordedChannels, 201);  // special inputs are not scanned
    ConfigureChannelAcquisition();
    const std::vector<SlotWrite> slots = SlotsWritten(fake_);
    ASSERT_FALSE(slots.empty());
    // The main slot comes after any extra slot, so the last one shows which channel is measured:
    // module 1 with code 10 is channel 0.
    EXPECT_EQ(slots.back().select, Select(1, 10));
    // An empty list would write 0 - 1, which wraps to 0xFFFF in 16 bits.
    EXPECT_NE(fake_.WritesTo(kFpgaRegSlotCount).at(0), 0xFFFF);
}

TEST_F(AcquisitionChannelProgramming, SpecialInputModesFollowTheirTypes) {
    gSetup.ChannelType[200] = 4;  // frequency
    gSetup.ChannelType[201] = 9;  // duty cycle
    gSetup.ChannelType[202] = 0;  // not a special type: repeats 201's mode
    gSetup.ChannelType[203] = 6;  // counter
    gCounterStartDelay[3] = 0;
    ConfigureChannelAcquisition();
    // Frequency gives mode 2, duty cycle 1 and counter 0. Input 202 has no mode of its own and
    // takes over the 1 of input 201, so the result depends on going through the inputs in
    // ascending order.
    const uint16_t expected[] = {2, 1, 1, 0};
    for (int input = 0; input < 4; ++input) {
        EXPECT_EQ(fake_.WritesTo(kFpgaRegSpecialMode + 2 * input), std::vector<uint16_t>{expected[input]})
            << "input " << 200 + input;
    }
    EXPECT_EQ(gCounterStartDelay[3], 10);
}

TEST_F(AcquisitionChannelProgramming, FramesTheScanListWithTheFixedRegisterWrites) {
    Apply({{0, 0, 10, 0}});
    gSetup.filtreEnable[0] = 1;
    ConfigureChannelAcquisition();
    ASSERT_GE(fake_.writes.size(), 2u);
    EXPECT_EQ(fake_.writes[0], (std::pair<uint32_t, uint16_t>{kFpgaRegModuleBusEnable, 0}));
    EXPECT_EQ(fake_.writes[1], (std::pair<uint32_t, uint16_t>{kFpgaRegSingleChannel, 0}));
    // WritesTo picks out one register, so these two checks fix the order of values within A and
    // within B, but not how the writes to A and B interleave.
    EXPECT_EQ(fake_.WritesTo(kFpgaRegEndProgrammingA), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(fake_.WritesTo(kFpgaRegEndProgrammingB), (std::vector<uint16_t>{0xC000, 0}));
    EXPECT_EQ(gFilterControl[0], 0x81) << "the filter restarts with the next sample";
}

TEST_F(AcquisitionChannelProgramming, MinimumSamplingPeriodFollowsTheLoad) {
    struct Row {
        uint16_t load;
        int index;
    };
    for (const Row& row : {Row{1, 19}, Row{2, 20}, Row{3, 21}, Row{11, 23}, Row{2000, 29}, Row{60000, 34}}) {
        // The load is set directly, so the period search is tested without programming a scan
        // list. A higher load needs a longer period: 1 gives index 19, 2 gives 20 and 3 already
        // 21.
        gSamplingLoad = row.load;
        EXPECT_EQ(GetMinSamplingPeriodIndex(), row.index) << "load " << row.load;
    }
    EXPECT_FLOAT_EQ(GetSamplingPeriodValue(19), 1000.0f);
}

}  // namespace

// A channel put in use by any path changes the setup's set only: the next
// check programs it into the scan list; a set the scan already measures (or
// a change of channels the scan never holds) programs nothing.
TEST_F(AcquisitionChannelProgramming, ChannelsPutInUseReachTheScanList) {
    // The steps build on each other, since the recorded set and the scan list carry over from one
    // to the next; a channel of -1 leaves the set alone.
    struct Step {
        const char* what;
        int channel;
        bool on;
        bool reprograms;
    };
    const Step steps[] = {
        {"B3 put in use", 22, true, true},
        {"nothing changed", -1, false, false},
        {"a special input: not in the scan", 201, true, false},
        {"A1 out of use", 0, false, true},
        {"a channel of a module not installed", 150, true, false},
    };
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    gSetupApplied = 1;
    ConfigureChannelAcquisition();
    for (const Step& step : steps) {
        fake_.writes.clear();
        if (step.channel >= 0 && step.on) ChannelSetAdd(&gSetup.RecordedChannels, step.channel);
        if (step.channel >= 0 && !step.on) ChannelSetRemove(&gSetup.RecordedChannels, step.channel);
        EXPECT_EQ(KeepScanListWithChannelsInUse(), step.reprograms) << step.what;
        EXPECT_EQ(SlotsWritten(fake_).empty(), !step.reprograms) << step.what;
    }
    EXPECT_NE(gSlotOfChannel[22], 0) << "B3 has its slot";
    EXPECT_TRUE(ChannelSetHas(gAcquisitionSet, 22) && !ChannelSetHas(gAcquisitionSet, 0));
    gSetupApplied = 0;
    fake_.writes.clear();
    // Channel 5 is installed and would change the scan, so only the cleared gSetupApplied can hold
    // the programming back.
    ChannelSetAdd(&gSetup.RecordedChannels, 5);
    EXPECT_FALSE(KeepScanListWithChannelsInUse()) << "nothing is programmed before the setup is applied";
}

// A channel taken out of use during a run stays in the scan while the run
// records it, and leaves it once the run has ended.
TEST_F(AcquisitionChannelProgramming, ARunKeepsItsChannelsMeasured) {
    ChannelSetAdd(&gSetup.RecordedChannels, 3);
    ChannelSetAdd(&gSetup.RecordedChannels, 22);
    gSetupApplied = 1;
    ConfigureChannelAcquisition();
    // The run has its own set, so taking channel 22 out of the setup below leaves the run's list
    // as it was.
    ChannelSet run{};
    ChannelSetAdd(&run, 3);
    ChannelSetAdd(&run, 22);
    SetRunRecordedChannels(run, 0);
    gAcquisitionState = 2;
    ChannelSetRemove(&gSetup.RecordedChannels, 22);
    EXPECT_FALSE(KeepScanListWithChannelsInUse()) << "B3 is recorded by the run";
    EXPECT_TRUE(ChannelSetHas(gAcquisitionSet, 22));
    gAcquisitionState = 0;
    // Neither set has changed since the refused check; the end of the run alone lets channel 22
    // leave the scan.
    EXPECT_TRUE(KeepScanListWithChannelsInUse());
    EXPECT_FALSE(ChannelSetHas(gAcquisitionSet, 22));
    gSetupApplied = 0;
}
