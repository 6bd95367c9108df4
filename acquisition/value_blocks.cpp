#include "acquisition/value_blocks.h"

#include <atomic>
#include <bit>

#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/pulse_inputs.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/setup_record.h"

ModbusValueBlock gModbusValues = {};
LiveValuesSnapshot gLiveValues = {};
RemoteValueFrame gRemoteValueFrame = {};

namespace {

constexpr int kAnalogInputs = 200;
constexpr int kLogicSlotFirst = 204;
constexpr int kPublishedLogicBits = 12;
constexpr uint8_t kTypeFrequency = 4;
constexpr uint8_t kTypeCounter = 6;
constexpr uint8_t kTypeCalculated = 9;
constexpr uint8_t kLawLinear = 2;  // aX + b

// The tick rebuilds a block slot by slot while servers copy it. Each block
// has a sequence count, odd while a rebuild is under way (a seqlock): the
// writer never waits, and a reader repeats its copy until no rebuild began
// or ended during it, so a copy never mixes two frames.
std::atomic<uint32_t> gModbusSequence{0};
std::atomic<uint32_t> gLiveSequence{0};
std::atomic<uint32_t> gRemoteSequence{0};

void BeginRebuild(std::atomic<uint32_t>& sequence) {
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void EndRebuild(std::atomic<uint32_t>& sequence) {
    sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

template <typename Copy>
void CopyConsistent(const std::atomic<uint32_t>& sequence, Copy copy) {
    for (;;) {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1) != 0) continue;  // a rebuild is under way: it takes microseconds
        copy();
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) return;
    }
}

template <typename T>
void Put(T& slot, T value) {
    std::atomic_ref<T>(slot).store(value, std::memory_order_relaxed);
}

template <typename T>
T Get(T& slot) {
    return std::atomic_ref<T>(slot).load(std::memory_order_relaxed);
}

template <int N>
void CopyFloats(float (&from)[N], float (&to)[N]) {
    for (int k = 0; k < N; ++k) to[k] = Get(from[k]);
}

uint16_t Raw16(int channel) { return ToRaw16(channel, gRawFrame[channel]); }

bool IsSpecialType(uint8_t type) {
    return type == kTypeFrequency || type == kTypeCounter || type == kTypeCalculated;
}

// The measured value of special input k by its channel's type (one of
// IsSpecialType).
float SpecialValue(int input, uint8_t type) {
    if (type == kTypeFrequency) return gSpecialValue[input];
    if (type == kTypeCounter) return static_cast<float>(gCounterTotal[input]);
    return gDutyCycleValue[input];
}

// A frequency scaled by 60 x + 0 (revolutions per minute) goes out over
// Modbus as its processed slow-pass value.
bool PublishesProcessedValue(int channel) {
    return gSetup.function[channel] == kLawLinear && gSetup.coeffFoncA[channel] == 60.0f &&
           gSetup.coeffFoncB[channel] == 0.0f;
}

float ModbusSpecialValue(int input, uint8_t type) {
    const int channel = kSpecialChannelFirst + input;
    if (type == kTypeFrequency && PublishesProcessedValue(channel)) {
        return RawToPhysicalChecked(gChannelValues[channel], channel);
    }
    return SpecialValue(input, type);
}

// Slots 200..203 of a block; a special channel of any other type keeps its
// slot's last value.
template <typename Value>
void PutSpecialValues(float* slots, Value value) {
    for (int input = 0; input < kSpecialInputs; ++input) {
        const uint8_t type = gSetup.ChannelType[kSpecialChannelFirst + input];
        if (IsSpecialType(type)) Put(slots[kSpecialChannelFirst + input], value(input, type));
    }
}

// The analog channels' physical values of the current frame: the three
// builders run back to back (BuildValueBlocks) and share one conversion per
// channel; the last builder of the frame marks them used.
float gFramePhysical[kAnalogInputs] = {};
bool gFramePhysicalReady = false;

void PutAnalogValues(float* slots) {
    for (int channel = 0; channel < kAnalogInputs; ++channel) {
        const float value = gFramePhysicalReady ? gFramePhysical[channel] : RawToPhysical(Raw16(channel), channel);
        Put(slots[channel], value);
    }
}

}  // namespace

void BuildModbusValues() {
    BeginRebuild(gModbusSequence);
    const uint16_t logic = gRawFrame[kLogicWordIndex];
    Put(gModbusValues.LogicLow, static_cast<uint8_t>(logic & 0xFF));
    Put(gModbusValues.LogicHigh, static_cast<uint8_t>(logic >> 8));
    for (int channel = 0; channel < kAnalogInputs; ++channel) {
        // RawToPhysicalChecked, with the physical value kept for the other blocks.
        const uint16_t raw16 = Raw16(channel);
        const float value = RawToPhysical(raw16, channel);
        gFramePhysical[channel] = value;
        const bool outOfScale = raw16 == 0 || raw16 == 65535;
        Put(gModbusValues.Values[channel], outOfScale ? std::bit_cast<float>(kInvalidValueBits) : value);
    }
    gFramePhysicalReady = true;
    PutSpecialValues(gModbusValues.Values, ModbusSpecialValue);
    EndRebuild(gModbusSequence);
}

void BuildLiveValues() {
    BeginRebuild(gLiveSequence);
    PutAnalogValues(gLiveValues.Values);
    PutSpecialValues(gLiveValues.Values, SpecialValue);
    const uint16_t logic = gRawFrame[kLogicWordIndex];
    for (int bit = 0; bit < kPublishedLogicBits; ++bit) {
        Put(gLiveValues.Values[kLogicSlotFirst + bit], ((logic >> bit) & 1) != 0 ? 1.0f : 0.0f);
    }
    EndRebuild(gLiveSequence);
}

void BuildRemoteValueFrame() {
    BeginRebuild(gRemoteSequence);
    PutAnalogValues(gRemoteValueFrame.Values);
    PutSpecialValues(gRemoteValueFrame.Values, SpecialValue);
    // The function channels live in the slow pass's channel values: their
    // slots of the raw frame are never written.
    for (int channel = kFunctionChannelFirst; channel < kChannelSlots; ++channel) {
        Put(gRemoteValueFrame.Values[channel], RawToPhysical(gChannelValues[channel], channel));
    }
    gFramePhysicalReady = false;
    EndRebuild(gRemoteSequence);
}

void BuildValueBlocks() {
    BuildModbusValues();
    BuildLiveValues();
    BuildRemoteValueFrame();
}

void SnapshotModbusValues(ModbusValueBlock& out) {
    CopyConsistent(gModbusSequence, [&out] {
        out.LogicLow = Get(gModbusValues.LogicLow);
        out.LogicHigh = Get(gModbusValues.LogicHigh);
        for (int i = 0; i < 6; ++i) out.Unused[i] = Get(gModbusValues.Unused[i]);
        CopyFloats(gModbusValues.Values, out.Values);
    });
}

void SnapshotLiveValues(LiveValuesSnapshot& out) {
    CopyConsistent(gLiveSequence, [&out] { CopyFloats(gLiveValues.Values, out.Values); });
}

void SnapshotRemoteValueFrame(RemoteValueFrame& out) {
    CopyConsistent(gRemoteSequence, [&out] { CopyFloats(gRemoteValueFrame.Values, out.Values); });
}
