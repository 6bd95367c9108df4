/*
 * Reduces raw frames to output samples and stores them in a ring in acquisition memory.
 * AcquisitionTick drives the chain: peak tracking sees each frame, and when the decimation count
 * runs out an output sample is formed, stored, passed to the recording and counted against the
 * post-trigger part. UpdatePeakDetect gathers the extremes of an interval and EmitPeakSample uses
 * them up, so both work on the same peak state. ResetPeakTracking has to run before a run's first
 * tick, or old extremes leak into its first samples.
 */
#include "acquisition/acquisition_tick.h"

#include <bit>
#include <cstring>

#include "acquisition/acq_memory.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/recording_hook.h"
#include "acquisition/run_programming.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/template_test.h"
#include "core/channel_set.h"
#include "core/setup_record.h"

uint8_t gPeakMode = kPeakModeOff;
uint8_t gPeakHysteresis = 8;  // raw units
uint16_t gPeakMin[kPeakChannels] = {};
uint16_t gPeakMax[kPeakChannels] = {};
uint8_t gPeakLastWasMax[kPeakChannels] = {};
uint8_t gPeakEvents[kPeakChannels] = {};
uint8_t gPeakPrevChoice[kPeakChannels] = {};
uint16_t gEmittedLogicWord = 0;
uint16_t gLogicChangeBits = 0;
uint16_t gOutputSample[kPeakChannels] = {};
uint16_t gOutputLogicWord = 0;
int32_t gDecimationCount = 0;
int32_t gDecimationReload = 1;
uint8_t gStoreSamples = 0;

namespace {

// These repeat the values of kAcqIdle, kAcqPostTrigger and kAcqStopRequest and must change with
// them.
constexpr uint8_t kStateIdle = 0;
constexpr uint8_t kStatePostTrigger = 3;
constexpr uint8_t kStateStopRequest = 4;
constexpr uint8_t kPeakBothNow = kPeakNewMax | kPeakNewMin;

// The count is in output samples, not frames: with 3 left, the third sample from now ends the run,
// or restarts it when the template test repeats.
void CountDownPostTrigger() {
    gPostTriggerCount = gPostTriggerCount - 1;
    if (gPostTriggerCount > 0) return;
    if (TemplateRepeatsRun()) {
        EnterRunningState();
        return;
    }
    gAcquisitionState = kStateStopRequest;  // kept in the saved state
}

// Each output sample carries the extreme that came first in its interval;
// the next interval starts from the one that came last.
void EmitPeakChannel(int n) {
    // Both extremes moved in this interval and in the previous one, so the last choice is reversed
    // whatever order they came in. The test needs the event bits before they are cleared below.
    if (gPeakEvents[n] == (kPeakBothBefore | kPeakBothNow)) {
        gPeakLastWasMax[n] = static_cast<uint8_t>(1 - gPeakPrevChoice[n]);  // alternate
    }
    gPeakEvents[n] = (gPeakEvents[n] & kPeakBothNow) == kPeakBothNow ? kPeakBothBefore : 0;
    // With minimum 100, maximum 900 and the maximum last, 100 comes out and both extremes become
    // 900; if the signal stays there, the next sample is 900.
    if (gPeakLastWasMax[n] == 1) {
        gOutputSample[n] = gPeakMin[n];
        gPeakMin[n] = gPeakMax[n];
    } else {
        gOutputSample[n] = gPeakMax[n];
        gPeakMax[n] = gPeakMin[n];
    }
    gPeakPrevChoice[n] = gPeakLastWasMax[n];
}

}  // namespace

uint16_t ApplyLogicWordOverride(uint16_t word) { return word; }

void ResetPeakTracking() {
    for (int n = 0; n < kPeakChannels; ++n) gPeakMin[n] = gPeakMax[n] = gRawFrame[n];
    gEmittedLogicWord = gRawFrame[kLogicWordIndex];
    gLogicChangeBits = 0;
}

void UpdatePeakDetect() {
    if (gPeakMode == kPeakModeOff) return;
    const int hysteresis = gPeakHysteresis;
    for (int n = 0; n < kPeakChannels; ++n) {
        const int v = gRawFrame[n];
        // With a hysteresis of 8 and a maximum of 1000, 1008 changes nothing and 1009 becomes the
        // new maximum.
        if (v - gPeakMax[n] > hysteresis) {
            gPeakLastWasMax[n] = 1;
            gPeakEvents[n] |= kPeakNewMax;
            gPeakMax[n] = static_cast<uint16_t>(v);
        } else if (gPeakMin[n] - v > hysteresis) {
            gPeakLastWasMax[n] = 0;
            gPeakEvents[n] |= kPeakNewMin;
            gPeakMin[n] = static_cast<uint16_t>(v);
        }
    }
    const uint16_t word = ApplyLogicWordOverride(gRawFrame[kLogicWordIndex]);
    // Bits are only added until the next output sample, so a pulse that is over within the
    // interval still counts as a change.
    gLogicChangeBits |= gEmittedLogicWord ^ word;
}

void EmitPeakSample() {
    if (gPeakMode == kPeakModeOff) {
        for (int n = 0; n < kPeakChannels; ++n) gOutputSample[n] = gRawFrame[n];
        gOutputLogicWord = ApplyLogicWordOverride(gRawFrame[kLogicWordIndex]);
        return;
    }
    for (int n = 0; n < kPeakChannels; ++n) EmitPeakChannel(n);
    // A logic input that changed anywhere in the interval comes out toggled.
    gEmittedLogicWord ^= gLogicChangeBits;
    gLogicChangeBits = 0;
    gOutputLogicWord = gEmittedLogicWord;
}

void StoreSampleToMemory() {
    if (gStoreSamples != 1) return;
    if (!AnalysisMode()) {
        const ChannelSet recorded = RunRecordedChannels();
        uint16_t words[kPeakChannels + 1];
        int count = 0;
        // 32 channels in use in a row are copied at once.
        for (int word = 0; word * 32 < kPeakChannels; ++word) {
            const uint32_t all = recorded.Words[word];
            // Word 6 covers channels 192 to 223, past the 204 that exist, so it goes bit by bit
            // even when full.
            if (all == ~0u && word * 32 + 32 <= kPeakChannels) {
                std::memcpy(words + count, gOutputSample + word * 32, 32 * sizeof words[0]);
                count += 32;
                continue;
            }
            for (uint32_t bits = all; bits != 0; bits &= bits - 1) {
                const int n = word * 32 + std::countr_zero(bits);
                if (n < kPeakChannels) words[count++] = gOutputSample[n];
            }
        }
        // The run's own descriptor, not the live setup: switching the logic
        // word on or off during the run is for the next run.
        if (DescriptorStoresLogicWord(gAcqDescriptor)) words[count++] = gOutputLogicWord;
        WriteAcqMemoryWords(words, count);
    }
    // The block is a ring between its start and end positions.
    if (static_cast<int64_t>(gAcqWritePosition) < static_cast<int64_t>(gAcqEndPosition)) return;
    gAcqWritePosition = gAcqStartPosition;
    SetAcqMemoryWriteIndex(static_cast<uint32_t>(gAcqStartPosition));
    MarkRunBlockWrapped();
}

void AcquisitionTick() {
    const uint8_t state = gAcquisitionState;
    if (gFpgaMemoryRun == 1 || gSetup.RecordToFile == 1) return;
    if (state == kStateIdle || state == kStateStopRequest) return;
    // From a count of 0 the first frame gives a sample at once; with a reload of 10 the next
    // follows ten frames later.
    if (gDecimationCount != 0) gDecimationCount = gDecimationCount - 1;
    if (!AnalysisMode()) UpdatePeakDetect();
    if (gDecimationCount != 0) return;
    gDecimationCount = gDecimationReload;
    EmitPeakSample();
    StoreSampleToMemory();
    CallRecording(RecordingCall::BufferSample);
    // The state is read again, so a change made since the top of the tick already counts here.
    if (gAcquisitionState == kStatePostTrigger) CountDownPostTrigger();
}
