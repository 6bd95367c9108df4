// Threshold levels of the channels. The line rows wait for the trace view:
// until the chart bands exist no line is drawn (rows stay 0xFFFF).
#include "acquisition/threshold_marks.h"

#include <cmath>

#include "acquisition/run_control.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"

uint16_t gThresholdRows[245][2];

void UpdateChannelThresholdMarks(int channel) {
    if (channel < 0 || channel >= 245) return;
    for (int k = 0; k < 2; ++k) {
        gThresholdsRaw[channel][k] = kNoThreshold;
        gThresholdRows[channel][k] = kNoThreshold;
    }
    if (channel >= 244) return;  // the logic word has no thresholds
    if (gSetup.AnalysisMode != 0 && gMemoryViewOn != 1) return;
    const float span = gScaleTop[channel] - gScaleBottom[channel];
    for (int k = 0; k < 2; ++k) {
        const float d = (SetupThreshold(gSetup, channel, k) - gScaleBottom[channel]) / span;
        // Also false for an empty range (d not a number) and a threshold on an edge.
        if (!(d > 0.0f && d < 1.0f)) continue;
        gThresholdsRaw[channel][k] = static_cast<uint16_t>(std::trunc(d * 65536.0f));
    }
}
