// The adjustment procedure on the simulated input stage: the waits of the
// procedure feed the channel's converter code from the stage's own model
// (platform/fpga), so the words it finds are the stage's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "acquisition/channel_adjustment.h"
#include "acquisition/channel_conversion.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/module_record.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/calibration_actions.h"
#include "platform/fpga/fpga_input_stage.h"
#include "core/remote_status.h"
#include "storage/recording_writer.h"

// The channel programming's range switch pattern of a calibre (its header
// and the stage model's name the range word bits alike).
uint16_t RangeSwitchPattern(int rangeIndex);

namespace {

constexpr int kAdjusted = 5;
// The stage's zero sits this many counts above mid-scale.
constexpr int kStageZeroOffset = 37;

// The level at each input and how many waits the procedure made.
double gLevel[kConvertedChannels] = {};
double gDriftPerWait = 0.0;
int gWaits = 0;

uint16_t StageCode(int channel) {
    const uint8_t type = gSetup.ChannelType[channel];
    if (type == 2 || type == 7 || type == 8) {
        const uint16_t word = kRangeResistance | (gResistanceRange[channel] != 0 ? kRangeHighResistance : 0);
        return FpgaInputCode(word, gLevel[channel]);
    }
    return static_cast<uint16_t>(FpgaInputCode(RangeSwitchPattern(gRangeIndex[channel]), gLevel[channel]) +
                                 kStageZeroOffset);
}

// One converted frame of the two channels the tests look at.
void StageWait(uint32_t) {
    ++gWaits;
    gLevel[kAdjusted] += gDriftPerWait;
    for (int channel : {0, kAdjusted}) {
        gFifoValues[channel] = StageCode(channel);
        ConvertChannelSample(channel);
    }
}

class ChannelAdjustment : public ::testing::Test {
protected:
    void SetUp() override {
        savedSetup_ = std::make_unique<SetupRecord>(gSetup);
        savedCalibration_ = gCalibration;
        ResetSetupToDefaults();
        for (int k = 0; k < kCalibrationWords; ++k) {
            gCalibration.gainWords[k] = 40000;
            gCalibration.offsetWords[k] = 0;
        }
        memset(gLevel, 0, sizeof gLevel);
        gDriftPerWait = 0.0;
        gWaits = 0;
        gSavedState.AcquisitionState = 0;
        gSavedState.ChartRunState = 0;
        gFileWriterState = 0;
        gAdjustChannel = kAdjusted;
        gAdjustFailures = 0;
        TakeInstrumentEvents();
        SetAdjustmentWaitForTest(StageWait);
    }
    void TearDown() override {
        SetAdjustmentWaitForTest(nullptr);
        gSetup = *savedSetup_;
        gCalibration = savedCalibration_;
        gSavedState.AcquisitionState = 0;
        gFileWriterState = 0;
    }
    std::unique_ptr<SetupRecord> savedSetup_;
    CalibrationRecord savedCalibration_{};
};

TEST_F(ChannelAdjustment, GainPassFindsTheStageGainAndRestoresTheSetup) {
    for (int k : {8, 12, 16}) {
        gAdjustMode = 0;
        gAdjustSelection = static_cast<uint8_t>(k + 1);
        gLevel[kAdjusted] = CalibreValue(k + 1) / 2.0;  // the top of the displayed calibre
        gLevel[0] = 0.0;
        gCalibration.offsetWords[k] = kStageZeroOffset;
        const SetupRecord before = gSetup;
        const CalibrationRecord calibrationBefore = gCalibration;
        RunCalibration();
        EXPECT_NEAR(gCalibration.gainWords[k], kFpgaNominalGainWord, 2) << "word " << k;
        for (int other = 0; other < kCalibrationWords; ++other) {
            if (other == k) continue;
            EXPECT_EQ(gCalibration.gainWords[other], calibrationBefore.gainWords[other]);
        }
        EXPECT_EQ(gAdjustFailures, 0u) << "word " << k;
        EXPECT_EQ(TakeInstrumentEvents(), kCalibrationEndedEvent);
        EXPECT_EQ(gServiceScreenPending, 1);
        EXPECT_EQ(memcmp(&gSetup, &before, sizeof gSetup), 0) << "the setup comes back as it was";
    }
}

TEST_F(ChannelAdjustment, OffsetPassReadsTheAdjustedChannelForEveryCalibre) {
    gAdjustMode = 0;
    gAdjustSelection = 0;
    gLevel[kAdjusted] = 0.0;
    gLevel[0] = 0.5;  // channel 0 carries a signal: its codes must not be taken
    const CalibrationRecord before = gCalibration;
    RunCalibration();
    for (int k = 0; k < kCheckedCalibrationWords; ++k) {
        EXPECT_EQ(gCalibration.offsetWords[k], kStageZeroOffset) << "word " << k;
        EXPECT_EQ(gCalibration.gainWords[k], before.gainWords[k]) << "gains stay";
    }
    EXPECT_EQ(gAdjustFailures, 0u);
    EXPECT_EQ(TakeInstrumentEvents(), kCalibrationEndedEvent);
}

TEST_F(ChannelAdjustment, AStepThatNeverSettlesCountsAsAFailure) {
    gAdjustMode = 0;
    gAdjustSelection = 10;  // gain of word 9
    gLevel[kAdjusted] = CalibreValue(10) / 2.0;
    gDriftPerWait = CalibreValue(10) / 100.0;  // an input that keeps moving
    RunCalibration();
    EXPECT_EQ(gWaits, 6) << "three tries of two waits";
    EXPECT_EQ(gAdjustFailures, 1u);
    EXPECT_EQ(TakeInstrumentEvents(), kCalibrationEndedEvent | kCalibrationFaultEvent);
}

TEST_F(ChannelAdjustment, ReferencePassStoresTheAveragedReadingWithItsCorrection) {
    gAdjustMode = 3;
    gAdjustSelection = 1;  // 200 ohms on the low range
    gLevel[kAdjusted] = 200.0;
    RunCalibration();
    // 30000 + 30 x 200 counts, plus the correction 15000 of the reference.
    EXPECT_EQ(gCalibration.referenceWords[1], 51000);
}

TEST_F(ChannelAdjustment, RefusedDuringARecordingOrOutsideTheInputs) {
    struct Case {
        uint8_t acquisition;
        uint8_t writer;
        uint8_t channel;
    };
    const Case cases[] = {{1, 0, kAdjusted}, {0, 2, kAdjusted}, {0, 0, 203}, {0, 0, 255}};
    for (const Case& c : cases) {
        gSavedState.AcquisitionState = c.acquisition;
        gFileWriterState = c.writer;
        gAdjustChannel = c.channel;
        gAdjustMode = 0;
        gAdjustSelection = 9;
        const CalibrationRecord before = gCalibration;
        gWaits = 0;
        RunCalibration();
        EXPECT_EQ(gWaits, 0) << "nothing measured";
        EXPECT_EQ(memcmp(&gCalibration, &before, sizeof before), 0);
        EXPECT_EQ(TakeInstrumentEvents(), kCalibrationEndedEvent | kCalibrationFaultEvent);
    }
}

// What channel 0 reads while module A's cold junction is adjusted.
float gModuleReading = 0.0f;
void ModuleReadingWait(uint32_t) {
    ++gWaits;
    gChannelPhysical[0] = gModuleReading;
}

// Module A's cold-junction offset is 100 x (reference - reading) in
// hundredths of a degree: an offset of 0 is stored as -1 (0 would read as
// never adjusted), and a difference beyond 10 degrees, or no reading at
// all, as 1001 (not adjusted). Channel 0's set-up comes back afterwards.
TEST_F(ChannelAdjustment, ModuleTemperatureStoresTheColdJunctionOffset) {
    struct Case {
        float reading;
        int16_t offset;
    };
    const Case cases[] = {
        {25.0f, -1}, {20.0f, 500}, {26.5f, -150}, {15.0f, 1000}, {35.0f, -1000},
        {14.5f, 1001}, {35.5f, 1001}, {std::nanf(""), 1001},
    };
    SetAdjustmentWaitForTest(ModuleReadingWait);
    gAdjustMode = 2;
    gAdjustChannel = 255;  // the mode measures channel 0 whatever the channel
    gReferenceTemperature = 25.0f;
    gNumSoudure = 4711;
    for (const Case& c : cases) {
        gModuleReading = c.reading;
        gModuleRecords[0] = ModuleRecord{};
        gSetup.ChannelType[0] = 0;
        gSetup.range[0] = 10.0f;
        const SetupRecord before = gSetup;
        gWaits = 0;
        RunCalibration();
        EXPECT_GT(gWaits, 0) << c.reading;
        EXPECT_EQ(gModuleRecords[0].coldJunctionOffset, c.offset) << c.reading;
        EXPECT_EQ(gModuleRecords[0].coldJunctionSensor, 4711) << c.reading;
        EXPECT_NE(gModuleRecords[0].adjustmentTime, 0u) << c.reading;
        EXPECT_EQ(gAdjustFailures, 0u) << c.reading;
        EXPECT_EQ(memcmp(&gSetup, &before, sizeof gSetup), 0) << "channel 0 comes back as it was";
    }
    gModuleRecords[0] = ModuleRecord{};
}

TEST(AdjustTolerances, ShrinkWithTheCalibreWord) {
    const int want[] = {325, 175, 85, 55, 40, 31, 28, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25};
    for (int k = 0; k < 17; ++k) EXPECT_EQ(AdjustTolerance(k), want[k]) << k;
}

}  // namespace
