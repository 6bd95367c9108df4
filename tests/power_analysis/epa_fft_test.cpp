// The step-wise FFT against a direct transform in double, and its stages.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "epa_fixture.h"

namespace {

// Drives the staged FFT with known samples, compares its buffers with a slow transform, then
// checks the state machine that paces it. A fill brings the state from idle to the window stage;
// each stage call then treats one buffer, four calls a stage, and a last call reports and returns
// to idle. State, slot, fill index and buffers are shared globals, reset by the fixture around
// each test. Stages run only between 10 and 500 Hz, so gEpaFrequency has to be set before a
// transform is stepped.
constexpr int N = kEpaFftPoints;

class EpaFft : public EpaFixture {
protected:
    static void Fill(const std::function<double(int, int)>& code) { FillFft(code); }
    // Counts calls, not progress: a call refused for its frequency or mode advances nothing, yet
    // the loop goes on.
    static void Stages(int count) {
        for (int i = 0; i < count; ++i) StepEpaFft();
    }
};

// The spectrum the butterflies must give: the Hann-windowed samples with the
// +i sign, in double.
std::vector<std::complex<double>> DirectTransform(const std::vector<double>& x) {
    std::vector<std::complex<double>> out(N);
    for (int k = 0; k < N; ++k) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < N; ++n) {
            // The window peaks at the middle sample: n = 0 gives 0.5 - 0.5 = 0, n = N / 4 gives
            // 0.5 and n = N / 2 gives 1.
            const double w = 0.5 + 0.5 * std::cos(2.0 * M_PI * (n - N / 2) / N);
            sum += x[n] * w * std::polar(1.0, 2.0 * M_PI * k * n / N);
        }
        out[k] = sum;
    }
    return out;
}

struct SpectrumCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* what;
    std::function<double(int, int)> signal;   // centred value of input b at sample k
};

class EpaFftSpectrum : public EpaFft, public ::testing::WithParamInterface<SpectrumCase> {};

TEST_P(EpaFftSpectrum, EveryBinOfEveryBufferMatchesTheDirectTransform) {
    gEpaFrequency = 50.0f;
    const auto& signal = GetParam().signal;
    Fill([&](int b, int k) { return 32768.0 + signal(b, k); });
    ASSERT_EQ(gEpaFftState.load(), kEpaFftWindow);
    Stages(12);   // window, bit reversal, butterflies of the four buffers
    ASSERT_EQ(gEpaFftState.load(), kEpaFftHarmonics);
    for (int b = 0; b < kEpaFftInputs; ++b) {
        std::vector<double> x(N);
        // Repeats the rounding of the fill, so that both transforms see the same integers. The
        // clamp to 0..65535 is not repeated: signals must stay inside it, as the sines do with a
        // peak of at most 18000.
        for (int k = 0; k < N; ++k) x[k] = std::lround(32768.0 + signal(b, k)) - 32768.0;
        const auto expected = DirectTransform(x);
        double largest = 1.0;
        for (const auto& bin : expected) largest = std::fmax(largest, std::abs(bin));
        for (int k = 0; k < N; ++k) {
            SCOPED_TRACE(testing::Message() << GetParam().what << " buffer " << b << " bin " << k);
            // Element 0 holds no bin: bin k lies at 2k + 1 and 2k + 2, so bin 0 is at 1 and 2. The
            // tolerance follows the largest bin, since float rounding of a strong bin reaches the
            // weak ones.
            EXPECT_NEAR(gEpaFftBuffers[b][2 * k + 1], expected[k].real(), 1e-4 * largest);
            EXPECT_NEAR(gEpaFftBuffers[b][2 * k + 2], expected[k].imag(), 1e-4 * largest);
        }
    }
}

std::mt19937 gRandom(580);
std::uniform_real_distribution<double> gNoise(-20000.0, 20000.0);
// Drawn once, N samples for each input, because the signal is called twice for a sample, by the
// fill and by the reference, and must answer the same.
std::vector<double> gRandomSamples = [] {
    std::vector<double> v(4 * N);
    for (double& s : v) s = gNoise(gRandom);
    return v;
}();

INSTANTIATE_TEST_SUITE_P(
    Signals, EpaFftSpectrum,
    ::testing::Values(SpectrumCase{"random", [](int b, int k) { return gRandomSamples[b * N + k]; }},
                      SpectrumCase{"constant", [](int b, int) { return 1000.0 * (b + 1); }},
                      SpectrumCase{"sines", [](int b, int k) {
                                       return 15000.0 * std::sin(2 * M_PI * (3 + 7 * b) * k / N + b) +
                                              3000.0 * std::cos(2 * M_PI * 41 * k / N);
                                   }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EpaFft, AZeroInputGivesZeroBuffersAndAZeroSpectrum) {
    gEpaFrequency = 50.0f;
    Fill([](int, int) { return 32768.0; });
    Stages(12);
    for (int b = 0; b < kEpaFftInputs; ++b) {
        for (int e = 1; e <= 2 * N; ++e) ASSERT_EQ(gEpaFftBuffers[b][e], 0.0f) << b << " " << e;
    }
}

TEST_F(EpaFft, TheFillTakesEachInputAtTheSameCallInItsOwnBuffer) {
    Fill([](int b, int k) { return 32768.0 + 100 * b + k; });
    for (int b = 0; b < kEpaFftInputs; ++b) {
        for (int k = 0; k < N; k += 97) {
            EXPECT_EQ(gEpaFftBuffers[b][2 * k + 1], 100.0f * b + k);
            EXPECT_EQ(gEpaFftBuffers[b][2 * k + 2], 0.0f);
        }
    }
}

TEST_F(EpaFft, ACycleIsNPlusOneFillsSixteenStagesAndAReport) {
    gEpaFrequency = 50.0f;
    FillEpaFftSample();
    EXPECT_EQ(gEpaFftState.load(), kEpaFftFilling);
    for (int k = 0; k < N - 1; ++k) FillEpaFftSample();
    EXPECT_EQ(gEpaFftState.load(), kEpaFftFilling) << "one sample short";
    FillEpaFftSample();
    EXPECT_EQ(gEpaFftState.load(), kEpaFftWindow);
    FillEpaFftSample();   // the stages own the buffers now
    EXPECT_EQ(gEpaFftFillIndex.load(), 0u);
    // State after each call: the fourth call of a stage moves on, so calls 4, 8, 12 and 16 raise
    // the number by one.
    const uint8_t expected[] = {2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6};
    for (int call = 0; call < 16; ++call) {
        StepEpaFft();
        EXPECT_EQ(gEpaFftState.load(), expected[call]) << "after stage call " << call + 1;
    }
    EXPECT_EQ(gEpaHarmonicsReady.load(), 0);
    StepEpaFft();
    EXPECT_EQ(gEpaHarmonicsReady.load(), 1);
    EXPECT_EQ(gEpaFftState.load(), kEpaFftIdle);
    FillEpaFftSample();
    EXPECT_EQ(gEpaFftState.load(), kEpaFftFilling) << "the report restarts the fill";
}

TEST_F(EpaFft, NoStageRunsOutsideTenToFiveHundredHertzOrWithTheAnalysisOff) {
    Fill([](int b, int k) { return 32768.0 + b + k; });
    const std::vector<float> before(&gEpaFftBuffers[0][0], &gEpaFftBuffers[0][0] + kEpaFftBufferFloats);
    // NAN fails every ordered comparison, so a check written as below 10 or above 500 would let it
    // through.
    for (float f : {9.9f, 501.0f, 0.0f, NAN}) {
        gEpaFrequency = f;
        StepEpaFft();
        EXPECT_EQ(gEpaFftState.load(), kEpaFftWindow) << f;
        EXPECT_EQ(gEpaFftSlot.load(), 0) << f;
    }
    gEpaFrequency = 50.0f;
    gSetup.AnalysisMode = 0;
    StepEpaFft();
    EXPECT_EQ(gEpaFftState.load(), kEpaFftWindow);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), &gEpaFftBuffers[0][0]));
    gSetup.AnalysisMode = 1;
    for (float f : {10.0f, 500.0f}) {
        gEpaFrequency = f;
        StepEpaFft();
    }
    EXPECT_EQ(gEpaFftSlot.load(), 2) << "10 and 500 Hz are inside";
}

TEST_F(EpaFft, ARestartAskedMidStageIsTakenByTheNextStageCall) {
    gEpaFrequency = 50.0f;
    Fill([](int b, int k) { return 32768.0 + b * k; });
    // Four window calls and two of the four bit reversals, so the restart falls between buffers of
    // one stage.
    Stages(6);
    ASSERT_EQ(gEpaFftState.load(), kEpaFftBitReversal);
    SetUpHarmonicsView();
    EXPECT_EQ(gEpaFftState.load(), kEpaFftBitReversal) << "the view only asks";
    StepEpaFft();
    EXPECT_EQ(gEpaFftState.load(), kEpaFftIdle);
    EXPECT_EQ(gEpaFftSlot.load(), 0);
    Fill([](int, int) { return 32768.0; });
    EXPECT_EQ(gEpaFftState.load(), kEpaFftWindow);
}

TEST(EpaRounding, RoundToNearestRoundsHalvesUp) {
    EXPECT_EQ(RoundToNearest(51.2f), 51);
    EXPECT_EQ(RoundToNearest(51.5f), 52);
    EXPECT_EQ(RoundToNearest(10.24f), 10);
    EXPECT_EQ(RoundToNearest(0.49f), 0);
}

}  // namespace
