#include "power_analysis/epa_setup.h"

#include "core/colour_palette.h"
#include "core/setup_record.h"

// Stays zero until the apply step derives the full scales.
EpaFullScale gEpaFullScales[kEpaFullScaleCount] = {};

namespace {

constexpr int kAnalysisItemMaxBound = 10000;

void KeepItemBounds() {
    for (int i = 0; i < kAnalysisItemSlots; ++i) {
        float low = gSetup.AnalysisItemMin[i];
        float high = gSetup.AnalysisItemMax[i];
        if (!(low >= 0.0f && low <= kAnalysisItemMaxBound)) low = 0.0f;
        if (!(high >= 0.0f && high <= kAnalysisItemMaxBound)) high = kAnalysisItemMaxBound;
        if (!(low < high)) {
            low = 0.0f;
            high = kAnalysisItemMaxBound;
        }
        gSetup.AnalysisItemMin[i] = low;
        gSetup.AnalysisItemMax[i] = high;
    }
}

}  // namespace

void ResetEpaSetup() {
    gSetup.NetworkType = 0;
    SetEpaDefaults();
    gSetup.AnalysisItemCount = 14;
}

void SetEpaDefaults() {
    gSetup.AnalysisBytes[0][0] = 0;
    gSetup.AnalysisBytes[1][0] = 0;
    gSetup.NominalFrequency = 50;
    gSetup.AnalysisRange = 2;
    gSetup.AnalysisRatio[0] = 1.0f;
    gSetup.AnalysisNominalVoltage[0] = 240.0f;
    gSetup.AnalysisNominalCurrent[0] = 100.0f;
    gSetup.AnalysisPrimary[0] = 1.0f;
    gSetup.AnalysisSecondary[0] = 1.0f;
    gSetup.AnalysisFactor[0] = 1.0f;
    for (int i = 0; i < 7; ++i) gSetup.AnalysisColours[i] = gDefaultTraceColours[i];
    // The analysis channel sets are laid down with the analysis engine.
}

void DisableEpaMode() { gSetup.AnalysisMode = 0; }

// Until the analysis engine exists this keeps what the rest of the
// instrument reads in a valid state: the network type, the wiring, the
// display kind and the item bounds. The per-phase scaling and the copy of
// the items come with the engine.
void ApplyEpaSetup() {
    gSetup.NetworkType = 1;
    gSetup.NetworkType = 0;
    gSetup.NetworkVariant = 1;
    gSetup.AnalysisSecondary[0] = 0.0f;
    gSetup.DisplayKind = 0;
    gSetup.AnalysisBytes[1][0] = 0;
    KeepItemBounds();
}

// Placeholder until the analysis engine's item table exists.
void LoadDefaultEpaItems() {}
