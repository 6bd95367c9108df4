// Channel display scale and user scaling.
#pragma once
#include <cstdint>

struct SetupRecord;

// Per channel (0..243): bottom and top of the displayed range, physical
// units per raw count and the raw count of physical zero.
extern float gScaleBottom[244];
extern float gScaleTop[244];
extern float gCodeScale[244];
extern float gCodeOffset[244];

// A channel's acquisition raw value clamped into the 16-bit scale.
uint16_t ToRaw16(int channel, uint16_t raw);
// Working span and position of a channel from the setup, clamped to its type.
void LoadChannelZoom(int channel);
void LoadChannelZoomFrom(int channel, const SetupRecord& image);
// Every channel's scale, then the acquisition hardware reprogrammed once.
void ApplyAllChannelScales();
// The scale of one channel, reprogramming the hardware when restart is 1.
void ApplyChannelScale(int channel, int restart);
