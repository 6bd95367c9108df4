// The analysis engine's costs against the 5 ms tick and the 20 ms main-loop
// pass, and the transform against FFTW3's 512-point single-precision complex
// transform in the same run (its spectrum compared first).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <random>

#include "acquisition/sample_fifo.h"
#include "core/setup_record.h"
#include "platform/fs/instrument_fs.h"
#include "power_analysis/epa_fft.h"
#include "power_analysis/epa_harmonics.h"
#include "power_analysis/epa_harmonics_file.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"
#include "core/file_layer.h"

namespace {

constexpr int N = kEpaFftPoints;
constexpr double kTickSeconds = 0.005;
constexpr double kLoopPassSeconds = 0.020;

float gSamples[kEpaFftBufferFloats];

void PrepareAnalysis() {
    gSetup.AnalysisMode = 1;
    gSetup.NetworkType = 2;
    gSetup.PeriodsPerWindow = 2;
    gSetup.NominalFrequency = 50;
    for (float& s : gEpaInputScale) s = 1.0f;
    gEpaFrequency = 50.0f;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-3000.0f, 3000.0f);
    for (int k = 0; k < N; ++k) {
        gSamples[2 * k + 1] = 15000.0f * std::sin(2.0f * 3.14159265f * 5.12f * k / N) + noise(random);
        gSamples[2 * k + 2] = 0.0f;
    }
}

void LoadBuffer() {
    memcpy(gEpaFftBuffers[0], gSamples, sizeof gSamples);
    gEpaFftSlot = 0;
}

void ReportShares(benchmark::State& state, double seconds, double perTick) {
    state.counters["us_each"] = 1e6 * seconds;
    state.counters["tick_pct"] = 100.0 * perTick * seconds / kTickSeconds;
    state.counters["loop_pass_pct"] = 100.0 * seconds / kLoopPassSeconds;
}

template <void (*Stage)()>
void BM_EpaFftStage(benchmark::State& state) {
    PrepareAnalysis();
    LoadBuffer();
    ApplyHannWindow();
    if (Stage != ApplyHannWindow) BitReverseFftBuffer();
    if (Stage == ComputeEpaHarmonics) FftButterflies();
    int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Stage();   // the same buffer again: the cost does not depend on its values
        benchmark::ClobberMemory();
        ++n;
    }
    ReportShares(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n, 1);
}

// The largest difference of the two spectra, relative to the largest bin.
double CompareWithFftw(const fftwf_complex* out) {
    double largest = 0.0;
    double worst = 0.0;
    for (int k = 0; k < N; ++k) largest = std::fmax(largest, std::hypot(out[k][0], out[k][1]));
    for (int k = 0; k < N; ++k) {
        worst = std::fmax(worst, std::fabs(gEpaFftBuffers[0][2 * k + 1] - out[k][0]));
        worst = std::fmax(worst, std::fabs(gEpaFftBuffers[0][2 * k + 2] - out[k][1]));
    }
    return worst / largest;
}

// Bit reversal plus butterflies against FFTW's backward (+i) transform of
// the same windowed samples, timed alternately in one loop.
void BM_EpaFftAgainstFftw(benchmark::State& state) {
    PrepareAnalysis();
    LoadBuffer();
    ApplyHannWindow();
    float windowed[kEpaFftBufferFloats];
    memcpy(windowed, gEpaFftBuffers[0], sizeof windowed);
    fftwf_complex* in = fftwf_alloc_complex(N);
    fftwf_complex* out = fftwf_alloc_complex(N);
    fftwf_plan plan = fftwf_plan_dft_1d(N, in, out, FFTW_BACKWARD, FFTW_MEASURE);
    for (int k = 0; k < N; ++k) {
        in[k][0] = windowed[2 * k + 1];
        in[k][1] = windowed[2 * k + 2];
    }
    fftwf_execute(plan);
    BitReverseFftBuffer();
    FftButterflies();
    const double difference = CompareWithFftw(out);
    if (difference > 1e-4) state.SkipWithError("the spectra differ");
    double ours = 0.0;
    double theirs = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        memcpy(gEpaFftBuffers[0], windowed, sizeof windowed);
        auto t0 = std::chrono::steady_clock::now();
        BitReverseFftBuffer();
        FftButterflies();
        auto t1 = std::chrono::steady_clock::now();
        fftwf_execute(plan);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::ClobberMemory();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
        ++n;
    }
    state.counters["us_ours"] = 1e6 * ours / n;
    state.counters["us_fftw"] = 1e6 * theirs / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["max_difference"] = difference;
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

// The four buffers through all sixteen stages and the report.
void BM_EpaWholeTransform(benchmark::State& state) {
    PrepareAnalysis();
    int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        for (int b = 0; b < kEpaFftInputs; ++b) memcpy(gEpaFftBuffers[b], gSamples, sizeof gSamples);
        gEpaFftSlot = 0;
        gEpaFftState.store(kEpaFftWindow);
        state.ResumeTiming();
        for (int call = 0; call < 17; ++call) StepEpaFft();
        ++n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    state.counters["us_each"] = 1e6 * seconds;
}

// The measurement pass with its FFT fill on a three-phase network: 25 a tick
// at the analysis rate of 0.2 ms, 5 at one record a millisecond.
void BM_EpaMeasurePass(benchmark::State& state) {
    PrepareAnalysis();
    ResetEpaMeasurements();
    long k = 0;
    int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double t = k * kEpaSamplePeriodS;
        for (int i = 0; i < 6; ++i) {
            gRawFrame[i] = static_cast<uint16_t>(32768 + 10000 * std::sin(2 * M_PI * 50 * t - (i / 2) * 2.094 - (i % 2) * 0.5));
        }
        gFifoValues[0] = gRawFrame[0];
        MeasureEpaPass();
        if (gEpaFftState.load() >= kEpaFftWindow) gEpaFftState.store(kEpaFftIdle);   // keep the fill working
        ++k;
        ++n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    state.counters["us_each"] = 1e6 * seconds;
    state.counters["tick_pct_25"] = 100.0 * 25 * seconds / kTickSeconds;
    state.counters["tick_pct_5"] = 100.0 * 5 * seconds / kTickSeconds;
}

// A window closes every second call while no frequency is measured (a
// window of one sample): the cost of a close is that of two calls.
void BM_EpaWindowClose(benchmark::State& state) {
    PrepareAnalysis();
    ResetEpaMeasurements();
    gEpaFrequency = 0.0f;
    for (int i = 0; i < 8; ++i) gRawFrame[i] = static_cast<uint16_t>(30000 + 1000 * i);
    int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CloseEpaWindow();
        CloseEpaWindow();
        ++n;
    }
    ReportShares(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n, 1);
}

// A three-phase line of both voltages and currents (300 cells) written.
void BM_EpaHarmonicsLine(benchmark::State& state) {
    PrepareAnalysis();
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "qes580-bench-epa";
    std::filesystem::create_directories(root / "SD card");
    FsSetRoot(root.string());
    gSetup.HarmonicExportOn = 1;
    gSetup.HarmonicSource = 2;
    gSetup.SpeedIndex = 0;   // a line every slow pass
    snprintf(gCurrentFilePath, kCurrentFilePathSize, "\\SD card\\REC0001.rec");
    OpenHarmonicsTextFile();
    int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The tick formats the line, the main loop writes it.
        WriteHarmonicsTextLine();
        WriteWaitingHarmonicsText();
        ++n;
    }
    ReportShares(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n, 1);
    CloseHarmonicsTextFile();
    std::filesystem::remove_all(root);
}

}  // namespace

BENCHMARK(BM_EpaFftStage<ApplyHannWindow>)->Name("BM_EpaFftStage/window");
BENCHMARK(BM_EpaFftStage<BitReverseFftBuffer>)->Name("BM_EpaFftStage/bit_reversal");
BENCHMARK(BM_EpaFftStage<FftButterflies>)->Name("BM_EpaFftStage/butterflies");
BENCHMARK(BM_EpaFftStage<ComputeEpaHarmonics>)->Name("BM_EpaFftStage/harmonics");
BENCHMARK(BM_EpaFftAgainstFftw);
BENCHMARK(BM_EpaWholeTransform);
BENCHMARK(BM_EpaMeasurePass);
BENCHMARK(BM_EpaWindowClose);
BENCHMARK(BM_EpaHarmonicsLine);
