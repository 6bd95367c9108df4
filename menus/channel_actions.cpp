#include "menus/channel_actions.h"

#include <cstddef>
#include <cstring>

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_scale_apply.h"
#include "acquisition/run_control.h"
#include "core/channel_scale.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "core/reject_if_running.h"
#include "platform/os/os_sync.h"
#include "storage/recording_writer.h"

uint8_t gCopyTargetChannel = 0;

namespace {

// One field of a channel's configuration in the setup image: where the
// array starts, how far apart its channels lie, how many bytes are copied.
struct ChannelField {
    size_t offset;
    size_t stride;
    size_t width;
};

// In the order the copy writes them.
constexpr ChannelField kCopiedFields[] = {
    {offsetof(SetupRecord, ChannelType), 1, 1},
    {offsetof(SetupRecord, SubKind), 1, 1},
    {offsetof(SetupRecord, VerticalSensitivity), 1, 1},  // input range index
    {offsetof(SetupRecord, ptWires), 1, 1},
    {offsetof(SetupRecord, ptResistance), 4, 4},
    {offsetof(SetupRecord, thermocouple), 1, 1},
    {offsetof(SetupRecord, compensationSF), 1, 1},
    {offsetof(SetupRecord, temperatureUnit), 1, 1},
    {offsetof(SetupRecord, filtreEnable), 1, 1},
    {offsetof(SetupRecord, filter), 4, 4},
    {offsetof(SetupRecord, ChannelSpare), 4, 4},
    {offsetof(SetupRecord, function), 1, 1},
    {offsetof(SetupRecord, shunt), 4, 4},
    {offsetof(SetupRecord, SamplingPeriodCode), 1, 1},
    {offsetof(SetupRecord, range), 4, 4},
    {offsetof(SetupRecord, zeroPosition), 4, 4},
    {offsetof(SetupRecord, positionEcran), 1, 1},
    {offsetof(SetupRecord, ChannelTraceHeight), 1, 1},  // paper millimetres
    {offsetof(SetupRecord, coeffFoncA), 4, 4},
    {offsetof(SetupRecord, coeffFoncB), 4, 4},
    {offsetof(SetupRecord, coeffFoncC), 4, 4},
    {offsetof(SetupRecord, coeffFoncD), 4, 4},
    {offsetof(SetupRecord, formatISO), 1, 1},
    {offsetof(SetupRecord, ChannelOffset), 2, 2},
    {offsetof(SetupRecord, Thresholds) + offsetof(ChannelThresholds, S1), sizeof(ChannelThresholds), 4},
    {offsetof(SetupRecord, Thresholds) + offsetof(ChannelThresholds, S2), sizeof(ChannelThresholds), 4},
    {offsetof(SetupRecord, ThresholdEnables) + offsetof(ChannelThresholdEnables, S1Enable), 2, 1},
    {offsetof(SetupRecord, ThresholdEnables) + offsetof(ChannelThresholdEnables, S2Enable), 2, 1},
    {offsetof(SetupRecord, UnitText), kUnitTextLength, kUnitTextLength - 1},  // not the terminator
};
static_assert(std::size(kCopiedFields) == 29);

}  // namespace

uint8_t RejectIfRunningPopup() {
    if (gAcquisitionState == kAcqIdle && gFileWriterState == 0) return 0;
    // The error window shows the text that UiCommand 16 carries.
    PostStopAcquisitionMessage();
    return 1;
}

// Written under gDataMutex: the copy runs on the user-interface thread while
// the tick and the main loop read the setup.
void CopyChannelSettings() {
    const int source = gActiveChannel;
    const int target = gCopyTargetChannel;
    if (target == source) return;
    if (source >= kAnalogChannelSlots || target >= kAnalogChannelSlots) return;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return;
    auto* image = reinterpret_cast<uint8_t*>(&gSetup);
    for (const ChannelField& field : kCopiedFields) {
        memcpy(image + field.offset + field.stride * target, image + field.offset + field.stride * source, field.width);
    }
    LoadChannelZoom(target);
}
