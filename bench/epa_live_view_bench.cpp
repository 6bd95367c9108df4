// The power-analysis live view at its busiest setting: three-phase, every
// view on, fourteen items, both kinds of harmonics of four inputs (196
// bars). One tick of timer 13 (five arrows) and of timer 14 (eleven value
// texts, fourteen cells, six labels, 196 bars) with the repaint they cause,
// with every value changed and with nothing changed, each set against its
// period; the THD line's tick; the strip's two ticks; the switch to a
// settled page 13; and the page's full repaint, the reference of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"
#include "core/instrument_locks.h"
#include "ui/power/bargraph_epa.h"
#include "ui/power/epa_live_refresh.h"
#include "ui/power/page_visualisation_epa.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/user_control_classes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

using Clock = std::chrono::steady_clock;

// The application is built once and kept in gApp for the benchmarks that follow; the setup is put
// back on each call. harmonicMode goes into HarmonicSource: the callers pass 2 for the bars and 3
// for the THD line. A false return means the application could not be started, and the caller
// skips its benchmark.
bool Prepare(uint8_t harmonicMode) {
    if (!gApp) {
        // The locks are created before AppCreate, and only where they are still null, so one that
        // already exists in the same program is kept.
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
        if (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK) return false;
    }
    // Needed on each call, because benchmarks change gSetup: the arrow benchmark switches the
    // scope view off, and that must not carry over into the next one.
    ResetSetupToDefaults();
    ResetEpaMeasurements();
    gSetup.AnalysisMode = 1;
    gSetup.NetworkType = 2;
    for (uint8_t& view : gSetup.ViewOptions) view = 1;
    gSetup.HarmonicSource = harmonicMode;
    gSetup.HarmonicInput = 1;
    gSetup.HarmonicRank = 7;
    for (int c = 0; c < 6; ++c) ChannelSetAdd(&gSetup.AnalysisInputs, c);
    gSetup.AnalysisLayout.BandCount = 6;
    // Since 2 and 7 share no factor, the pair (i % 2, i % 7) is different for each of the 14
    // items: i = 3 gives a current item with 3 and 0, i = 10 a voltage item with 3 and 1.
    for (int i = 0; i < 14; ++i)
        gSetup.ItemDescriptors[i] = MakeEpaItem(i % 2 == 0 ? kEpaItemVoltage : kEpaItemCurrent, i % 7, i % 3);
    gSetup.AnalysisItemCount = 14;
    for (int c = 0; c < 6; ++c) gEpaInputScale[c] = 0.1f;
    return true;
}

// Called before a timed loop, this gets the layout and painting left over from building the page
// out of the way, so the first timed tick does not pay for them.
void Settle() {
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
    gVisualHost->PaintScreen();
}

// Results that move every value: RMS, frequency, angles, harmonics.
void Vary(int n) {
    // Only the parity of n counts, so the callers raise it by one each time: for c = 2, n = 1
    // gives 2102 and n = 2 gives 2002. Two calls with the same parity store the same results.
    for (int c = 0; c < 6; ++c) gEpaRms[c] = static_cast<uint16_t>(2000 + 100 * (n % 2) + c);
    gEpaFrequency = n % 2 ? 50.01f : 49.99f;
    for (int p = 0; p < 3; ++p) gEpaPowerFactor[p] = n % 2 ? 0.8f : 0.6f;
    gEpaPhaseShift[1] = n % 2 ? 2.09f : 2.10f;
    gEpaPhaseShift[2] = n % 2 ? 4.18f : 4.19f;
    // The values fall off with 1/e, cut to whole numbers: 340 or 300 at e = 1, 34 or 30 at e = 10.
    // Entries 1 to 49 of four inputs make the 196 bars; entry 0 is not written.
    for (int c = 0; c < 4; ++c)
        for (int e = 1; e < 50; ++e) gEpaHarmonics[c][e] = static_cast<int16_t>((300 + 40 * (n % 2)) / e);
    // Index 1 is the input that Prepare puts in HarmonicInput.
    gEpaThd[1] = static_cast<int16_t>(100 + n % 2);
    gEpaFundamental[1] = static_cast<uint16_t>(2000 + n % 2);
}

// Call it straight after the loop, as the clock is read here. The mean covers everything inside
// the loop, Vary included. With a period of 50 ms, 3 ms per tick is reported as 6 percent.
void Report(benchmark::State& state, Clock::time_point start, double periodMs) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                      static_cast<double>(state.iterations());
    state.counters["ms_per_tick"] = ms;
    state.counters["period_share_pct"] = 100.0 * ms / periodMs;
}

// The timer's handler is run directly, without waiting for the period; layout and painting follow
// at once, so their cost counts as part of the tick.
void Tick(uint32_t id) {
    HostFireTimer(gMainWindow, id);
    gVisualHost->UpdateLayout();
    gVisualHost->PaintScreen();
}

void BM_EpaPhasorTickFiveArrows(benchmark::State& state) {
    if (!Prepare(2) || ShowPage(kVisuEpaPageId) != S_OK) return state.SkipWithError("no page");
    // Must come after Prepare, which sets every view option to 1.
    gSetup.ViewOptions[kEpaViewScope] = 0;   // the arrows alone: the scope's drawing is the engine's
    Settle();
    int n = 0;
    // The clock starts only after the page is shown and settled, so neither is part of the tick's
    // time.
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Vary(++n);
        Tick(kTimerEpaPhasors);
    }
    Report(state, start, 50.0);
}
BENCHMARK(BM_EpaPhasorTickFiveArrows)->Unit(benchmark::kMillisecond);

void BM_EpaValuesTickEveryValueChanged(benchmark::State& state) {
    if (!Prepare(2) || ShowPage(kVisuEpaPageId) != S_OK) return state.SkipWithError("no page");
    Settle();
    int n = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Vary(++n);
        Tick(kTimerEpaValues);
    }
    Report(state, start, 300.0);
}
BENCHMARK(BM_EpaValuesTickEveryValueChanged)->Unit(benchmark::kMillisecond);

void BM_EpaValuesTickNothingChanged(benchmark::State& state) {
    if (!Prepare(2) || ShowPage(kVisuEpaPageId) != S_OK) return state.SkipWithError("no page");
    Vary(1);
    Settle();
    // One untimed tick brings the results of Vary(1) to the screen; the timed ticks then find the
    // same values already shown.
    Tick(kTimerEpaValues);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) Tick(kTimerEpaValues);
    Report(state, start, 300.0);
}
BENCHMARK(BM_EpaValuesTickNothingChanged)->Unit(benchmark::kMillisecond);

void BM_EpaValuesTickThdLine(benchmark::State& state) {
    // Mode 3 selects the THD line in place of the bars.
    if (!Prepare(3) || ShowPage(kVisuEpaPageId) != S_OK) return state.SkipWithError("no page");
    Settle();
    int n = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Vary(++n);
        Tick(kTimerEpaValues);
    }
    Report(state, start, 300.0);
}
BENCHMARK(BM_EpaValuesTickThdLine)->Unit(benchmark::kMillisecond);

void BM_EpaFullRepaintReference(benchmark::State& state) {
    if (!Prepare(2) || ShowPage(kVisuEpaPageId) != S_OK) return state.SkipWithError("no page");
    Settle();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) Settle();
    // Set against the values timer's 300 ms, so that the share compares directly with that of the
    // values tick.
    Report(state, start, 300.0);
}
BENCHMARK(BM_EpaFullRepaintReference)->Unit(benchmark::kMillisecond);

void BM_EpaPageSwitchToSettled(benchmark::State& state) {
    if (!Prepare(2)) return state.SkipWithError("no application");
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        // Both the page switch and the full layout and paint after it are timed.
        ShowPage(kVisuEpaPageId);
        Settle();
    }
    Report(state, start, 300.0);
}
BENCHMARK(BM_EpaPageSwitchToSettled)->Unit(benchmark::kMillisecond);

// The strip where the configuration page shows it while the analysis is on.
void BM_EpaStripTicksEveryValueChanged(benchmark::State& state) {
    if (!Prepare(2) || ShowPage(3) != S_OK) return state.SkipWithError("no page");
    Settle();
    // Without the strip the ticks would still run but would measure nothing of it, so a null
    // pointer skips the benchmark.
    if (!gBargraphEpa) return state.SkipWithError("no strip");
    Settle();
    int n = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Vary(++n);
        // Fired without a repaint of its own: the Tick that follows paints the changes of both
        // timers in one go. The share of 300 ms thus holds one arrow update, not the six that a 50
        // ms timer makes in that time.
        HostFireTimer(gMainWindow, kTimerEpaPhasors);
        Tick(kTimerEpaValues);
    }
    Report(state, start, 300.0);
}
BENCHMARK(BM_EpaStripTicksEveryValueChanged)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The strip's arrows alone, and its texts alone.
void BM_EpaStripPhasorTick(benchmark::State& state) {
    if (!Prepare(2) || ShowPage(3) != S_OK) return state.SkipWithError("no page");
    Settle();
    if (!gBargraphEpa) return state.SkipWithError("no strip");
    int n = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Vary(++n);
        Tick(kTimerEpaPhasors);
    }
    // The arrows' own period, 50 ms, and not the 300 ms used for the texts.
    Report(state, start, 50.0);
}
BENCHMARK(BM_EpaStripPhasorTick)->Unit(benchmark::kMillisecond);

void BM_EpaStripValuesTick(benchmark::State& state) {
    if (!Prepare(2) || ShowPage(3) != S_OK) return state.SkipWithError("no page");
    Settle();
    if (!gBargraphEpa) return state.SkipWithError("no strip");
    int n = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        Vary(++n);
        Tick(kTimerEpaValues);
    }
    Report(state, start, 300.0);
}
BENCHMARK(BM_EpaStripValuesTick)->Unit(benchmark::kMillisecond);

}  // namespace
