// The acquisition memory window: read sequences, the write position and its
// carry, the status record's words and the controller's read side.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/acq_memory.h"
#include "storage/recording_calls.h"
#include "storage/recording_writer.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/frame_chain.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"

namespace {

uint32_t WindowDword(int offset) {
    uint32_t value = 0;
    std::memcpy(&value, gAcqMemoryWindow->Bytes + offset, sizeof value);
    return value;
}

class AcqMemoryTest : public ::testing::Test {
protected:
    uint16_t* const recorderBuffer_ = gRecordingBuffer;
    const uint32_t recorderWords_ = gRecordBufferWords;

    void SetUp() override {
        gAcqMemoryWords = 1024;
        AllocateAcqStatusRecord();
        AllocateAcqMemoryWindow();
        gAcqControlShadow = 0;
        gReadSource = 0;
        gFpgaMemoryRun = 0;
        gAcqReadMismatchCount = 0;
    }
    void TearDown() override {
        gAcquisitionState = kAcqIdle;
        gFpgaMemoryRun = 0;
        gRecordingBuffer = recorderBuffer_;
        gRecordBufferWords = recorderWords_;
        gReadSource = 0;
        RegisterRecordingCalls();
    }
    // The recording's RAM copy as the read source, in the recorder's buffer.
    void ReadFromRecorderBuffer(uint16_t* words, uint32_t count) {
        gRecordingBuffer = words;
        gRecordBufferWords = count;
        gReadSource = 1;
    }
    void Fill(uint32_t from, int count) {
        gAcqWritePosition = from;
        for (int i = 0; i < count; ++i) WriteAcqMemoryWord(static_cast<uint16_t>(1000 + i));
    }
};

TEST_F(AcqMemoryTest, ReadSequenceDeliversConsecutiveWordsAfterThePrimingRead) {
    Fill(100, 8);
    SetAcqMemoryReadIndex(102);
    EXPECT_EQ(WindowDword(kWindowReadIndex), 102u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadAcqMemoryData(), 1002 + i) << i;
    EXPECT_EQ(ReadAcqMemoryWord(107), 1007);
    EXPECT_EQ(ReadStoredWord(100), 1000);
}

// The RAM copy of a recording is the recorder's buffer, read at the low 32
// bits of the index; nothing is read past its end or without one.
TEST_F(AcqMemoryTest, TheRamCopyIsReadFromTheRecordersBuffer) {
    uint16_t words[4] = {11, 22, 33, 44};
    ReadFromRecorderBuffer(words, 4);
    EXPECT_EQ(ReadStoredWord(2), 33);
    EXPECT_EQ(ReadStoredWord((1ull << 32) + 1), 22) << "the low 32 bits";
    EXPECT_EQ(ReadStoredWord(4), 0) << "past the buffer";
    gRecordingBuffer = nullptr;
    EXPECT_EQ(ReadStoredWord(0), 0) << "no buffer";
}

// Until the recording registers its reader the recording sources read 0,
// whatever the recorder's buffer holds; its registration reads them again.
TEST_F(AcqMemoryTest, TheRecordingSourcesReadNothingWithoutTheRecordingsReader) {
    uint16_t words[4] = {11, 22, 33, 44};
    ReadFromRecorderBuffer(words, 4);
    SetRecordingWordReader(nullptr);
    EXPECT_EQ(ReadStoredWord(2), 0) << "the empty sources";
    RegisterRecordingCalls();
    EXPECT_EQ(ReadStoredWord(2), 33) << "the recording's own reader";
}

TEST_F(AcqMemoryTest, WritePositionCarriesIntoTheHighHalf) {
    gAcqWritePosition = 4294967295ull;
    WriteAcqMemoryWord(7);
    EXPECT_EQ(WindowDword(kWindowWriteIndex), 4294967295u);
    EXPECT_EQ(gAcqWritePosition, 4294967296ull);
    WriteAcqMemoryWord(8);
    EXPECT_EQ(WindowDword(kWindowWriteIndex), 0u);
    EXPECT_EQ(gAcqWritePosition, 4294967297ull);
}

TEST_F(AcqMemoryTest, ConfirmedReadOfAnFpgaRunTakesTwoEqualReadings) {
    Fill(0, 4);
    gFpgaMemoryRun = 1;
    EXPECT_EQ(ReadStoredWordConfirmed(3), 1003);
    EXPECT_EQ(gAcqReadMismatchCount, 0u);
    // The memory-access request is pulsed: set, then cleared.
    EXPECT_EQ(StatusWord(kStatusControl) & kControlMemoryAccess, 0);
}

TEST_F(AcqMemoryTest, PulseLeavesTheOtherBitsAlone) {
    gAcqControlShadow = kControlRunEnable;
    PulseAcqControl(kControlTriggerArm);
    EXPECT_EQ(gAcqControlShadow, kControlRunEnable);
    EXPECT_EQ(StatusWord(kStatusControl), kControlRunEnable);
}

TEST_F(AcqMemoryTest, StatusDwordsAreLowWordFirst) {
    WriteStatusDword(kStatusDepthSamples, 0x12345678u);
    EXPECT_EQ(gAcqStatusRecord[kStatusDepthSamples], 0x5678);
    EXPECT_EQ(gAcqStatusRecord[kStatusDepthSamples + 1], 0x1234);
    EXPECT_EQ(StatusDword(kStatusDepthSamples), 0x12345678u);
}

// The frame mirror covers the controller's status words: channel readings
// must not become its running, triggered or busy bits.
TEST_F(AcqMemoryTest, FrameMirrorLeavesTheControllerStatusAlone) {
    gAcqControllerStatus.Flags = kFlagRunning;
    gAcqControllerStatus.WritePosition = 77;
    for (int n = 0; n < 204; ++n) gRawFrame[n] = 0xFFFF;
    gFpgaMemoryRun = 1;
    gAcquisitionState = kAcqRunning;
    PublishFrameToStatusRecord();
    EXPECT_EQ(gAcqStatusRecord[kStatusFrameMirror + 20], 0xFFFF);
    EXPECT_EQ(StatusWord(kStatusFlags), kFlagRunning);
    EXPECT_EQ(StatusDword(kStatusWritePosition), 77u);
    Fill(0, 2);
    // Would never return if the busy bit were read from the mirror.
    EXPECT_EQ(ReadAcqMemoryWordSynced(1), 1001);
}

TEST_F(AcqMemoryTest, ControllerFollowsRunEnableAndForcedTrigger) {
    gAcqControllerStatus.WritePosition = 40;
    gAcqControlShadow = kControlRunEnable;
    WriteAcqControl();
    EXPECT_EQ(gAcqControllerStatus.Flags, kFlagRunning);
    gAcqControlShadow |= kControlForceTrigger;
    WriteAcqControl();
    EXPECT_EQ(gAcqControllerStatus.Flags, kFlagRunning | kFlagTriggered);
    EXPECT_EQ(gAcqControllerStatus.TriggerPosition, 40u);
    gAcqControlShadow = 0;
    WriteAcqControl();
    EXPECT_EQ(gAcqControllerStatus.Flags & kFlagRunning, 0);
}

}  // namespace
