#include "core/channel_scale.h"

#include "acquisition/channel_programming.h"
#include "acquisition/fpga_bringup.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"

float gScaleBottom[244] = {};
float gScaleTop[244] = {};
float gCodeScale[244] = {};
float gCodeOffset[244] = {};

namespace {

constexpr size_t kRegAcquisitionRestart = 40;

// Placeholder until the threshold marks of the trace view are built.
void RefreshAllChannelThresholds() {}

}  // namespace

// Placeholders until the channel scales are built: the raw code is already
// in the 16-bit scale and a channel's scale is not computed yet.
uint16_t ToRaw16(int, uint16_t raw) { return raw; }
void LoadChannelZoom(int) {}
void LoadChannelZoomFrom(int, const SetupRecord&) {}
void ApplyChannelScale(int, int) {}

void ApplyAllChannelScales() {
    // The installed analog channels, then straight to the special channels.
    for (int channel = 0; channel < gAnalogChannelLimit; ++channel) {
        if (channel == gInstalledChannels) channel = 200;
        if (channel >= gAnalogChannelLimit) break;
        ApplyChannelScale(channel, 0);
    }
    ConfigureChannelAcquisition();
    WriteFpgaRegister(kRegAcquisitionRestart, 1);
    WriteFpgaRegister(kRegAcquisitionRestart, 0);
    gSetupApplied = 1;
    RefreshAllChannelThresholds();
}
