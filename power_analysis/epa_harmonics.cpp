#include "power_analysis/epa_harmonics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/legacy_drawing.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/text_lookup.h"
#include "power_analysis/epa_fft.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"
#include "texts/text_tables.h"

uint8_t gEpaHarmonicShown[kEpaHarmonicViewInputs] = {};
int gEpaHarmonicScaleRing[kEpaHarmonicScaleRingSize] = {};
int gEpaHarmonicScaleRingPosition = 0;
int gEpaHarmonicChartScale = 0;

namespace {

constexpr int kScaleSteps[] = {0, 2, 5, 10, 50, 100, 200, 500, 1000, 10000};
// Element offsets summed either side of a centre: the Hann window's main
// lobe, two bins. Ranks lie only five bins apart at the analysis rate, and a
// wider sum takes in the lobe of the rank beside it (a 47.3 Hz network of
// 9.2 % THD read 21.7 % with six offsets).
constexpr int kHalfWidth = 4;
constexpr float kFundamentalCap = 600.0f;
constexpr int kPhaseValueTextSize = 32;

// Energy around one centre: x[j + 1]^2 + x[j + 2]^2 over j = c - 4 .. c + 4.
// A window that reaches below the first element or past the half rate (the
// mirror half of the spectrum) is no harmonic: its energy is 0.
double RankEnergy(const float* x, int centre) {
    if (centre + kHalfWidth + 2 > kEpaFftPoints) return 0.0;
    double energy = 0.0;
    for (int j = centre - kHalfWidth; j <= centre + kHalfWidth; ++j) {
        if (j < 0) continue;   // the fundamental of a very low network
        energy += static_cast<double>(x[j + 1]) * x[j + 1] + static_cast<double>(x[j + 2]) * x[j + 2];
    }
    return energy;
}

int16_t Capped(double value, int cap) {
    if (!(value > 0.0)) return 0;
    return static_cast<int16_t>(value > cap ? cap : value);
}

void AppendText(char* text, int size, const char* part) {
    const size_t used = std::strlen(text);
    if (used + 1 >= static_cast<size_t>(size)) return;
    std::snprintf(text + used, size - used, "%s", part);
}

void AppendShortName(char* text, int size, int input) {
    char name[16] = {};
    FormatChannelShortName(name, static_cast<uint8_t>(input));
    AppendText(text, size, name);
}

int ShownAnalysedInput() {
    const int input = gSetup.HarmonicInput;
    return input > kEpaHarmonicInputs - 1 ? kEpaHarmonicInputs - 1 : input;
}

// The rank's letter is French only: the other languages show the number alone.
const char* RankLetter() { return gSavedState.Language == 0 ? "H" : ""; }

void BuildOneInputCaption(char* text, int size) {
    const int n = ShownAnalysedInput();
    const int rank = gSetup.HarmonicRank >= 1 && gSetup.HarmonicRank <= kEpaHarmonicRanks ? gSetup.HarmonicRank : 1;
    char part[96];
    char value[kPhaseValueTextSize];
    AppendShortName(text, size, n);
    std::snprintf(part, sizeof part, " THD:%.1f%%(F=", gEpaThd[n] / 10.0);
    AppendText(text, size, part);
    FormatEpaPhaseValue(value, n, gEpaFundamental[n], 1);
    AppendText(text, size, value);
    AppendText(text, size, ")");
    const int level = gEpaHarmonics[n][rank - 1];
    std::snprintf(part, sizeof part, " %s%d:%4.1f %% (", RankLetter(), rank, level / 10.0);
    AppendText(text, size, part);
    FormatEpaPhaseValue(value, n, static_cast<float>(level / 1000.0 * gEpaFundamental[n]), 1);
    AppendText(text, size, value);
    AppendText(text, size, ")");
}

// The step for the largest level m (percent): the step above the largest
// entry at most m.
int ScaleStepFor(double m) {
    int k = 0;
    for (int i = 0; i <= 7; ++i) {
        if (kScaleSteps[i] <= m) k = i;
    }
    return kScaleSteps[k + 1];
}

// The scale follows a rise at once and a fall only after ten redraws.
int RememberScale(int step) {
    gEpaHarmonicScaleRing[gEpaHarmonicScaleRingPosition] = step;
    gEpaHarmonicScaleRingPosition = (gEpaHarmonicScaleRingPosition + 1) % kEpaHarmonicScaleRingSize;
    int largest = 0;
    for (int value : gEpaHarmonicScaleRing) {
        if (value > largest) largest = value;
    }
    return largest;
}

double LargestShownLevel() {
    int largest = 0;
    for (int n = 0; n < kEpaHarmonicInputs; ++n) {
        if (gEpaHarmonicShown[n] != 1) continue;
        for (int r = 2; r <= kEpaHarmonicRanks; ++r) {
            if (gEpaHarmonics[n][r - 1] > largest) largest = gEpaHarmonics[n][r - 1];
        }
    }
    return largest / 10.0;
}

}  // namespace

int EpaHarmonicCentre(float frequency, int rank) {
    // Two elements a bin; each rank's centre is rounded on its own so that
    // a spacing rounded once does not drift off the higher ranks.
    return RoundToNearest(static_cast<float>(2.0 * frequency * kEpaSamplePeriodS * kEpaFftPoints * rank));
}

void ComputeEpaHarmonics() {
    const int b = gEpaFftSlot % kEpaFftInputs;
    const float* x = gEpaFftBuffers[b];
    const float frequency = gEpaFrequency;
    const double fundamental = std::sqrt(std::fabs(RankEnergy(x, EpaHarmonicCentre(frequency, 1))));
    const double reference = fundamental / 100.0;
    gEpaHarmonics[b][0] = Capped(std::fmin(fundamental, kFundamentalCap) * 10.0, kEpaHarmonicLevelCap);
    double squares = 0.0;
    for (int r = 2; r <= kEpaHarmonicRanks; ++r) {
        const double energy = RankEnergy(x, EpaHarmonicCentre(frequency, r));
        const double level = energy > 0.0 && reference != 0.0 ? std::sqrt(energy) / reference : 0.0;
        squares += level * level;
        gEpaHarmonics[b][r - 1] = Capped(std::fmin(level, kFundamentalCap) * 10.0, kEpaHarmonicLevelCap);
    }
    gEpaThd[b] = Capped(std::sqrt(std::fabs(squares)) * 10.0, kEpaThdCap);
}

void BuildHarmonicsCaption(char* text, int size) {
    if (size <= 0) return;
    text[0] = '\0';
    const uint8_t source = gSetup.HarmonicSource;
    if (source == 3) {
        BuildOneInputCaption(text, size);
        return;
    }
    if (source > 3) return;
    for (int n = 0; n < kEpaHarmonicInputs; ++n) {
        if (gEpaHarmonicShown[n] != 1) continue;
        AppendShortName(text, size, n);
        AppendText(text, size, " ");
    }
}

int SelectHarmonicShownInputs() {
    // All six: a U3 or I3 flag left from a three-phase choice would otherwise
    // stay shown and exported.
    for (int n = 0; n < kEpaHarmonicViewInputs; ++n) gEpaHarmonicShown[n] = 0;
    const int type = gSetup.NetworkType;
    const bool voltages = gSetup.HarmonicSource == 0 || gSetup.HarmonicSource == 2;
    const bool currents = gSetup.HarmonicSource == 1 || gSetup.HarmonicSource == 2;
    if (gSetup.HarmonicSource == 3) {
        gEpaHarmonicShown[ShownAnalysedInput()] = 1;
        return 1;
    }
    if (gSetup.HarmonicSource > 3) return 0;
    int bars = 0;
    for (int phase = 0; phase <= 2; ++phase) {
        const bool present = phase == 0 || (phase == 1 && type != 0) || (phase == 2 && type == 2);
        if (!present) continue;
        if (voltages) {
            gEpaHarmonicShown[EpaVoltageInput(phase)] = 1;
            ++bars;
        }
        if (currents && !(phase == 2 && gEpaTwoCurrents != 0)) {
            gEpaHarmonicShown[EpaCurrentInput(phase)] = 1;
            ++bars;
        }
    }
    return bars;
}

void DrawHarmonicsChart() {
    SelectHarmonicShownInputs();
    gEpaHarmonicChartScale = RememberScale(ScaleStepFor(LargestShownLevel()));
}

void UpdateHarmonicsView() {
    if (gEpaHarmonicsReady.exchange(0) == 0) return;
    DrawHarmonicsChart();
}

void SetUpHarmonicsView() {
    gEpaFftRestartRequest = 1;
}
