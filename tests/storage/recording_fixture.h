// The smallest instrument state that records: a fresh root, a zeroed setup
// recording A1 and B3 with two logic inputs at 200 ms in file mode, the run
// past its trigger.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/acquisition_tick.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/record_header_channels.h"
#include "acquisition/review_window.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "platform/fs/instrument_media.h"
#include "storage/end_of_recording.h"
#include "storage/event_markers.h"
#include "core/file_layer.h"
#include "storage/record_reader.h"
#include "storage/recording_writer.h"
#include "support/temp_root.h"

constexpr int kChannelA1 = 0;
constexpr int kChannelB3 = 22;
constexpr int kTwoHundredMsIndex = 26;

class RecordingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FsClearMediumFaults();
        setup_ = gSetup;
        state_ = gSavedState;
        memset(&gSetup, 0, sizeof gSetup);
        memset(&gSavedState, 0, sizeof gSavedState);
        gSetup.AcquisitionModeOn = 1;
        gSetup.RecordToFile = 1;
        ChannelSetAdd(&gSetup.RecordedChannels, kChannelA1);
        ChannelSetAdd(&gSetup.RecordedChannels, kChannelB3);
        gSetup.LogicEnabled = 1;
        gSetup.LogicChannelCount = 2;
        gSetup.FileSizeMode = 1;
        memcpy(gSetup.RecordFilePrefix, "File_Record_", 12);
        memcpy(gSetup.LogicName[0], "Door", 4);
        memcpy(gSetup.LogicName[1], "Pump", 4);
        gSpeedIndex = kTwoHundredMsIndex;
        gAcquisitionState = kAcqPostTrigger;
        gRecordingStatus = 0;
        gFileWriterState = 0;
        ClearMarkers();
    }
    void TearDown() override {
        CloseDataFile(&gRecordingFile);
        CloseDataFile(&gReviewFile);
        FreeRecordingBuffer();
        gFileWriterState = 0;
        gFileRecordingActive = 0;
        gRecordingStatus = 0;
        gAcquisitionState = kAcqIdle;
        ClearMarkers();
        FsClearMediumFaults();
        gSetup = setup_;
        gSavedState = state_;
    }
    // The file is named while the run is idle, created when it starts.
    static void StartRecording() {
        gAcquisitionState = kAcqIdle;
        ASSERT_EQ(PrepareFileRecording(), 0);
        ASSERT_EQ(StartFileRecording(), 0);
        gAcquisitionState = kAcqPostTrigger;
        MarkRecordingTriggerPosition();
    }
    // One row of the tick: A1 = n, B3 = 1000 + n, logic = n & 3.
    static void BufferRow(uint16_t n) {
        gOutputSample[kChannelA1] = n;
        gOutputSample[kChannelB3] = static_cast<uint16_t>(1000 + n);
        gOutputLogicWord = static_cast<uint16_t>(n & 3);
        BufferRecordingSample();
    }
    static void Flush() {
        gRecordWritePending = 1;
        WriteRecordingData();
    }

    // Column k of stored row r.
    static uint16_t StoredWord(uint64_t row, uint32_t column) { return static_cast<uint16_t>(row * 16 + column); }
    // A finished memory run of `rows` rows of the setup's channels and logic
    // word, stored from `start` in an acquisition memory of `memoryWords`
    // words, as the review of stored runs finds it; the review window is the
    // whole run.
    static void StoreMemoryRun(uint32_t memoryWords, uint64_t start, uint64_t rows) {
        gAcqMemoryWords = memoryWords;
        AllocateAcqStatusRecord();
        AllocateAcqMemoryWindow();
        gReadSource = 0;
        gFpgaMemoryRun = 0;
        gCurrentBlock = 0;
        gBlockCountCode = 0;
        SetRunRecordedChannels(gSetup.RecordedChannels, gSetup.LogicEnabled);
        gAcqDescriptor.MemoryState = 0;
        BuildRecordHeaderChannels();
        gWordsPerSample = DescriptorWordsPerSample(gAcqDescriptor);
        gAcqStartPosition = start;
        gAcqWritePosition = start;
        for (uint64_t r = 0; r < rows; ++r) {
            for (uint32_t k = 0; k < gWordsPerSample; ++k) WriteAcqMemoryWord(StoredWord(r, k));
        }
        gAcqEndPosition = gAcqWritePosition;
        gAcqDescriptor.EndPosition = gAcqEndPosition;
        gTriggerPosition = 0;
        gAcqSampleCount = rows;
        gReviewScale = 1e9;
        ResetReviewRange();
    }

    TempRoot root_;
    SetupRecord setup_;
    SavedState state_;
};
