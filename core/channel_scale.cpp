#include "core/channel_scale.h"

float gScaleBottom[244] = {};
float gScaleTop[244] = {};
float gCodeScale[244] = {};
float gCodeOffset[244] = {};

// Placeholders until the channel scales are built: the raw code is already
// in the 16-bit scale, and nothing is programmed, so no frame flows yet.
uint16_t ToRaw16(int, uint16_t raw) { return raw; }
void LoadChannelZoom(int) {}
void LoadChannelZoomFrom(int, const SetupRecord&) {}
void ApplyAllChannelScales() {}
void ApplyChannelScale(int, int) {}
