// The description of a stored run: how each channel was configured and
// scaled when its samples were taken, which channels were recorded, the
// sampling period and the start time. Its bytes are a wire format.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kDescriptorChannels = 244;

#pragma pack(push, 1)
struct DescriptorChannelSet {
    uint32_t Words[8];
    uint8_t FunctionFlag;
};

struct AcqDescriptor {
    uint16_t ChannelConfig[kDescriptorChannels];
    float RawOffset[kDescriptorChannels];
    float RawFactor[kDescriptorChannels];
    float range[kDescriptorChannels];
    float zeroPosition[kDescriptorChannels];
    int8_t positionEcran[kDescriptorChannels];
    DescriptorChannelSet RecordedChannels;
    uint8_t LogicRecorded;  // each sample ends with the logic word
    uint8_t RunFlag;
    uint8_t Reserved4671;
    uint64_t TriggerPosition;
    uint64_t EndPosition;
    float SamplePeriodUs;   // 0 on the external clock
    uint8_t StartTime[6];   // seconds, minutes, hours, day, month 0..11, year since 2000
    uint16_t StartMilliseconds;
    uint8_t MemoryState;
    uint8_t Reserved4701[3];
};
#pragma pack(pop)

static_assert(sizeof(AcqDescriptor) == 4704);
static_assert(offsetof(AcqDescriptor, RawOffset) == 488);
static_assert(offsetof(AcqDescriptor, RawFactor) == 1464);
static_assert(offsetof(AcqDescriptor, range) == 2440);
static_assert(offsetof(AcqDescriptor, zeroPosition) == 3416);
static_assert(offsetof(AcqDescriptor, positionEcran) == 4392);
static_assert(offsetof(AcqDescriptor, RecordedChannels) == 4636);
static_assert(offsetof(AcqDescriptor, ChannelConfig) == 0);
static_assert(offsetof(AcqDescriptor, LogicRecorded) == 4669);
static_assert(offsetof(AcqDescriptor, RunFlag) == 4670);
static_assert(offsetof(AcqDescriptor, Reserved4671) == 4671);
static_assert(offsetof(AcqDescriptor, TriggerPosition) == 4672);
static_assert(offsetof(AcqDescriptor, EndPosition) == 4680);
static_assert(offsetof(AcqDescriptor, SamplePeriodUs) == 4688);
static_assert(offsetof(AcqDescriptor, StartTime) == 4692);
static_assert(offsetof(AcqDescriptor, StartMilliseconds) == 4698);
static_assert(offsetof(AcqDescriptor, MemoryState) == 4700);
static_assert(offsetof(AcqDescriptor, Reserved4701) == 4701);
static_assert(sizeof(DescriptorChannelSet) == 33);

extern AcqDescriptor gAcqDescriptor;

// The configuration word of a channel 0..203 from its setup fields.
uint16_t PackChannelConfig(int channel);
void BuildAcquisitionDescriptor();
void CaptureStartTime();
