/*
 * Turns the analysis results into phasor angles, U/I/F texts, the read-out list and the status
 * lines. UpdateEpaViews drives the refresh: it copies the four view options, then runs the stages
 * they switch on. The sweep and the harmonics run on each pass that gets that far, the read-outs
 * and phasors only after gEpaViewRefresh was raised. Measured values are read as shared words
 * without a lock, whereas the option copy and the read-out list wait a limited time for gDataMutex
 * and skip their work if they do not get it.
 */
#include "power_analysis/epa_views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/run_control.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/trace_ring.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/status_lines.h"
#include "core/text_lookup.h"
#include "core/reject_if_running.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_engine.h"
#include "power_analysis/epa_harmonics.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"
#include "texts/text_tables.h"

uint8_t gEpaScreenVariant = 0;
SharedWord<uint8_t> gEpaMenuPending = 0;
uint8_t gEpaOverRange = 0;
float gEpaDrawnVoltageAngle[3] = {};
float gEpaDrawnCurrentAngle[3] = {};
char gEpaUifTexts[kEpaUifLines][kEpaUifTextSize] = {};
char gEpaReadoutTexts[kEpaReadoutItems][kEpaReadoutTextSize] = {};

namespace {

// Radians between the shaft's direction and each head stroke: about 137.5 degrees, so both strokes
// point back from the tip.
constexpr double kHeadSpread = 2.4;
constexpr double kHeadLength = 10.0;
constexpr double kCurrentArrowShare = 0.9;
constexpr int kPhasorRadius = 100;
constexpr uint8_t kTraceMenuScreen = 11;
// The status lines the analysis writes: the banner has three.
constexpr int kEpaStatusLines = 3;
constexpr uint32_t kSetupWaitMs = 20;

// The view options, read once under the data lock: the set-up pages change
// them on other threads.
bool ReadViewOptions(uint8_t* options) {
    // Copying lets the lock go before the views run, and DrawEpaReadoutList takes the same mutex
    // itself.
    OsMutexLock hold(gDataMutex, kSetupWaitMs);
    if (!hold.held()) return false;
    std::memcpy(options, gSetup.ViewOptions, sizeof gSetup.ViewOptions);
    return true;
}

void DrawArrowsOfPhase(int p) {
    // Each shared angle is read once, so the arrow and the angle remembered as drawn agree even if
    // the shared word changes in between.
    const float voltage = gEpaPhaseShift[p];
    const float current = gEpaCurrentAngle[p];
    ComputePhasorArrow(0, 0, kPhasorRadius, voltage);
    // At 90 of 100 pixels, the current arrow can still be told from a voltage arrow at the same
    // angle.
    ComputePhasorArrow(0, 0, static_cast<float>(kPhasorRadius * kCurrentArrowShare), current);
    gEpaDrawnVoltageAngle[p] = voltage;
    gEpaDrawnCurrentAngle[p] = current;
}

void SetStatusLine(int line, const char* text) {
    std::snprintf(gStatusLines[line], kStatusLineLength, "%s", text);
}

}  // namespace

// Screen y grows downwards, so the sines are subtracted. From (0, 0) with radius 100 and angle 0
// the tip is (100, 0) and the head strokes end at (93, -7) and (93, 7).
EpaArrow ComputePhasorArrow(int cx, int cy, float radius, float angle) {
    EpaArrow arrow{};
    const double a = std::clamp(angle, -kEpaArrowAngleLimit, kEpaArrowAngleLimit);
    // The exact comparison works because the clamp returns the limit itself, and 10 is exact in
    // both float and double: an angle of 12 sets the mark, 9.9 does not.
    arrow.markOnly = a == kEpaArrowAngleLimit;
    arrow.tipX = cx + static_cast<int>(std::lround(radius * std::cos(a)));
    arrow.tipY = cy - static_cast<int>(std::lround(radius * std::sin(a)));
    for (int side = 0; side < 2; ++side) {
        const double h = a + (side == 0 ? kHeadSpread : -kHeadSpread);
        arrow.headX[side] = arrow.tipX + static_cast<int>(std::lround(kHeadLength * std::cos(h)));
        arrow.headY[side] = arrow.tipY - static_cast<int>(std::lround(kHeadLength * std::sin(h)));
    }
    return arrow;
}

void UpdateEpaViews() {
    // Both early returns come before the refresh flag is taken, so a request raised meanwhile
    // waits for a later pass.
    if (gEpaMenuPending != 0) return;
    uint8_t options[4] = {};
    if (!ReadViewOptions(options)) return;
    if (options[1] == 1) LoadCapturedSweep();
    // Reading and clearing in one step keeps a request that arrives while the views are being
    // drawn: it is served by the next pass.
    if (gEpaViewRefresh.exchange(0) != 0) {
        if (options[3] == 1) DrawEpaReadoutList();
        if (options[2] == 1) DrawPhasorView();
    }
    if (options[0] == 1) UpdateHarmonicsView();
}

void DrawEpaReadoutList() {
    OsMutexLock hold(gDataMutex, kSetupWaitMs);
    if (!hold.held()) return;
    const int count = std::min<int>(gEpaItemCount, kEpaReadoutItems);
    for (int item = 0; item < kEpaReadoutItems; ++item) {
        if (item < count) {
            FormatEpaReadout(gEpaReadoutTexts[item], item);
        } else {
            gEpaReadoutTexts[item][0] = '\0';
        }
    }
}

void DrawPhasorView() {
    ComputePhaseShifts();
    ComputePhaseAngles();
    // Network type 0 gives one phase and type 2 three; the second bound keeps a larger type inside
    // the three-entry angle arrays.
    for (int p = 0; p <= gSetup.NetworkType && p < 3; ++p) DrawArrowsOfPhase(p);
    DrawUifReadouts();
}

void DrawUifReadouts() {
    for (auto& line : gEpaUifTexts) line[0] = '\0';
    char value[32];
    int line = 0;
    for (int p = 0; p <= gSetup.NetworkType && p < 3; ++p) {
        FormatEpaPhaseValue(value, EpaVoltageInput(p), gEpaRms[EpaVoltageInput(p)], 1);
        std::snprintf(gEpaUifTexts[line++], kEpaUifTextSize, "U%1d :%s", p + 1, value);
        FormatEpaPhaseValue(value, EpaCurrentInput(p), gEpaRms[EpaCurrentInput(p)], 1);
        std::snprintf(gEpaUifTexts[line++], kEpaUifTextSize, "I%1d :%s", p + 1, value);
    }
    std::snprintf(gEpaUifTexts[line], kEpaUifTextSize, "F:%5.2f Hz", static_cast<double>(gEpaFrequency));
}

void BuildEpaStatusText() {
    if (gAcquisitionState != 0) return;
    for (int line = 0; line < kEpaStatusLines; ++line) gStatusLines[line][0] = '\0';
    // Tested after the clearing, so the trace menu shows blank lines during a live run rather than
    // old text.
    if (gMenuScreen == kTraceMenuScreen && gLiveTraceRun != 0) return;
    char text[kStatusLineLength];
    std::snprintf(text, sizeof text, "%s / %s : %s", TrVariant(kTxtEpaNetworkKind, gSetup.NetworkType != 0 ? 1 : 0),
                  Tr(kTxtAcquisition), Tr(kTxtEpaAcquisitionIdle));
    SetStatusLine(0, text);
    if (gEpaOverRange != 0) {
        // The over-range message is shown once per event and hides the synchronisation message for
        // that call; the latter returns for as long as the status stays at 111.
        gEpaOverRange = 0;
        SetStatusLine(1, Tr(kTxtEpaOverRange));
    } else if (gEpaSyncStatus == kEpaNoSyncStatus) {
        // Every network type can fail to synchronise, not only the one the
        // set-up never keeps.
        SetStatusLine(1, Tr(kTxtEpaNoSync));
    }
}

int PollEpaAcquisitionState() {
    if (gSetup.AnalysisMode == 0) return 0;
    const int refused = RejectIfRunning();
    if (refused == 1) gTraceHold = 0;
    return refused;
}

// Clears no flag, whatever the name says: it only sets the harmonics view up again if that view is
// on. gEpaMenuPending is cleared by ResetEpaDisplayState.
void ClearEpaPendingState() {
    if (gSetup.ViewOptions[0] == 1) SetUpHarmonicsView();
}

void ResetEpaDisplayState() {
    // Cleared even with the analysis off, because UpdateEpaViews does nothing while it is set.
    gEpaMenuPending = 0;
    if (gSetup.AnalysisMode != 1) return;
    gTraceHold = 0;
    gSetup.DisplayKind = 0;
}

void SelectEpaScreenVariant(uint8_t variant) {
    gEpaScreenVariant = variant < kEpaScreenVariants ? variant : 0;
}

// Variants 1 to 4 toggle the waveform, harmonics, phasor and read-out views.
void ToggleEpaViewOption() {
    // Indexed by variant, giving the option byte that UpdateEpaViews tests: variant 1 (waveform)
    // is option 1, variant 2 (harmonics) option 0. The main keys have no option.
    static const int kOptionOfVariant[kEpaScreenVariants] = {-1, 1, 0, 2, 3};
    const int option = kOptionOfVariant[gEpaScreenVariant % kEpaScreenVariants];
    if (option < 0) return;
    gSetup.ViewOptions[option] = gSetup.ViewOptions[option] == 1 ? 0 : 1;
}
