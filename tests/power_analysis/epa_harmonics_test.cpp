// Harmonic levels and THD from the spectra, against the test's own
// transform and against closed forms, and the harmonics view's scale and
// caption.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "epa_fixture.h"

namespace {

// Checks harmonic levels and distortion in two ways: sampled waves pass through the fill and all
// stages, and values placed by hand in a spectrum go straight into ComputeEpaHarmonics, where the
// result can be worked out on paper. Both depend on a window of ten elements around each rank's
// centre, which follows gEpaFrequency, so the frequency is set first. Rank r is stored at index r
// - 1, in tenths. The last tests write levels or setup fields directly and check the view built
// from them.
constexpr int N = kEpaFftPoints;

class EpaHarmonics : public EpaFixture {
protected:
    // A whole transform of the four inputs through the stages, as the main
    // loop runs it.
    static void Transform(const std::function<double(int, int)>& code) {
        FillFft(code);
        for (int i = 0; i < 17; ++i) StepEpaFft();
        ASSERT_EQ(gEpaHarmonicsReady.load(), 1);
    }
    // Places a value in buffer 0 at an element that only one term of the
    // energy sum of the rank reads (the window's last pair).
    static void SetEdgeOfRank(int rank, float value) {
        // With centre c the pairs start at j = c - 4 to c + 4 and read j + 1 and j + 2, so c + 6
        // is read once and the magnitude equals the value itself. gEpaFrequency must be set first,
        // as it places c.
        gEpaFftBuffers[0][EpaHarmonicCentre(gEpaFrequency, rank) + 6] = value;
    }
    static void SetCentreOfRank(int rank, float value) {
        const int c = EpaHarmonicCentre(gEpaFrequency, rank);
        gEpaFftBuffers[0][c + 1] = gEpaFftBuffers[0][c + 2] = value;
    }
};

// The levels the Part's sums give over a transform the test computes in
// double: energy of 9 overlapping pairs around each rank's centre.
std::vector<double> ReferenceLevels(const std::vector<double>& samples, double f, double* thd) {
    std::vector<double> x(2 * N + 3, 0.0);
    for (int k = 0; k < N; ++k) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < N; ++n) {
            const double w = 0.5 + 0.5 * std::cos(2.0 * M_PI * (n - N / 2) / N);
            sum += samples[n] * w * std::polar(1.0, 2.0 * M_PI * k * n / N);
        }
        x[2 * k + 1] = sum.real();
        x[2 * k + 2] = sum.imag();
    }
    auto energy = [&](int c) {
        // Element N is half the sampling rate, and a window reaching past it would read the
        // mirror. At 50 Hz rank 49 ends at 502 + 6 = 508 and counts, while rank 50 would end at
        // 518 and reads 0.
        if (c + 6 > N) return 0.0;
        double e = 0.0;
        for (int j = std::max(c - 4, 0); j <= c + 4; ++j) e += x[j + 1] * x[j + 1] + x[j + 2] * x[j + 2];
        return e;
    };
    std::vector<double> levels(kEpaHarmonicRanks + 1, 0.0);
    // The cast gives the same float as gEpaFrequency, so both sides round to the same centre.
    const double fundamental = std::sqrt(energy(EpaHarmonicCentre(static_cast<float>(f), 1)));
    double squares = 0.0;
    for (int r = 2; r <= kEpaHarmonicRanks; ++r) {
        levels[r] = std::sqrt(energy(EpaHarmonicCentre(static_cast<float>(f), r))) / (fundamental / 100.0);
        squares += levels[r] * levels[r];
    }
    *thd = std::sqrt(squares);
    return levels;
}

struct Tone {
    int rank;
    double share;     // of the fundamental
    double degrees;
};

double Wave(double f, const std::vector<Tone>& tones, int input, int k) {
    const double t = k * kEpaSamplePeriodS;
    // The input number shifts the fundamental alone, in radians, so the four inputs differ in
    // shape but not in their levels.
    double v = 12000.0 * std::sin(2.0 * M_PI * f * t + input);
    for (const Tone& tone : tones) {
        v += 12000.0 * tone.share * std::sin(2.0 * M_PI * f * tone.rank * t + tone.degrees * M_PI / 180.0);
    }
    return 32768.0 + v;
}

struct ClosedFormCase {
    double frequency;
    std::vector<Tone> tones;
};

class EpaHarmonicLevels : public EpaHarmonics, public ::testing::WithParamInterface<ClosedFormCase> {};

TEST_P(EpaHarmonicLevels, MatchTheTestsOwnTransformAndTheClosedForm) {
    const ClosedFormCase& c = GetParam();
    gEpaFrequency = static_cast<float>(c.frequency);
    Transform([&](int b, int k) { return Wave(c.frequency, c.tones, b, k); });
    for (int b = 0; b < kEpaFftInputs; ++b) {
        std::vector<double> samples(N);
        for (int k = 0; k < N; ++k) samples[k] = Code(Wave(c.frequency, c.tones, b, k)) - 32768.0;
        double thd = 0.0;
        const std::vector<double> reference = ReferenceLevels(samples, c.frequency, &thd);
        for (int r = 2; r <= kEpaHarmonicRanks; ++r) {
            EXPECT_NEAR(gEpaHarmonics[b][r - 1], std::floor(std::fmin(reference[r], 600.0) * 10.0), 1.0)
                << "input " << b << " rank " << r << " at " << c.frequency << " Hz";
        }
        EXPECT_NEAR(gEpaThd[b], std::floor(thd * 10.0), 1.0) << "input " << b;
        double closedThd = 0.0;
        for (const Tone& tone : c.tones) {
            // A share of 0.10 is 10 %, stored as 100. The margin is wider than against the
            // reference because the closed form leaves out what leaks from one rank's window into
            // another.
            EXPECT_NEAR(gEpaHarmonics[b][tone.rank - 1], tone.share * 1000.0, 2.0)
                << "input " << b << " rank " << tone.rank << " at " << c.frequency << " Hz";
            closedThd += tone.share * tone.share;
        }
        EXPECT_NEAR(gEpaThd[b], std::sqrt(closedThd) * 1000.0, 2.0) << "input " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, EpaHarmonicLevels,
                         ::testing::Values(ClosedFormCase{50.0, {{3, 0.10, 30}, {5, 0.05, 0}, {7, 0.03, 90}}},
                                           ClosedFormCase{47.3, {{3, 0.08, 0}, {5, 0.04, 45}, {10, 0.02, 0}}},
                                           ClosedFormCase{61.7, {{3, 0.12, 10}, {7, 0.05, 0}, {11, 0.02, 0}}},
                                           // Five whole periods in the 512 points: nothing leaks, a pure wave has no THD.
                                           ClosedFormCase{5.0 / (N * kEpaSamplePeriodS), {}}));

TEST_F(EpaHarmonics, EachRanksCentreIsRoundedOnItsOwn) {
    // The centre is 2 * f * rank * 512 * 0.0002 elements, two to a bin, before rounding: 10.24 for
    // rank 1 and 51.2 for rank 5 at 50 Hz.
    EXPECT_EQ(EpaHarmonicCentre(50.0f, 1), 10);
    EXPECT_EQ(EpaHarmonicCentre(50.0f, 5), 51);
    // Rounding the spacing once (10) would put rank 10 at 100, 3 elements off.
    EXPECT_EQ(EpaHarmonicCentre(47.3f, 10), 97);
}

TEST_F(EpaHarmonics, FundamentalMagnitudesAreCappedAtSixHundred) {
    gEpaFrequency = 50.0f;
    for (auto [magnitude, stored] : {std::pair{45.5f, 455}, std::pair{900.0f, 6000}}) {
        memset(gEpaFftBuffers, 0, sizeof gEpaFftBuffers);
        // Read once, the value is the magnitude: 45.5 is stored in tenths as 455, and 900 is held
        // to 600, stored as 6000. Rank 1 has a magnitude here, not a percentage.
        SetEdgeOfRank(1, magnitude);
        gEpaFftSlot = 0;
        ComputeEpaHarmonics();
        EXPECT_EQ(gEpaHarmonics[0][0], stored) << magnitude;
    }
}

TEST_F(EpaHarmonics, AFifthOfTwentyPercentGivesLevelAndThdOf200) {
    gEpaFrequency = 50.0f;
    // Two equal elements at the centre: each read twice, an energy of 4 a^2.
    SetCentreOfRank(1, 250.0f);   // fundamental 500
    SetCentreOfRank(5, 50.0f);    // 100: 20 %
    ComputeEpaHarmonics();
    EXPECT_EQ(gEpaHarmonics[0][4], 200);
    EXPECT_EQ(gEpaThd[0], 200);
    // Rank 5 is centred on 51 and reads 48 to 57; rank 4 ends at 47 and rank 6 begins at 58, so no
    // neighbour sees its elements.
    for (int r = 2; r <= kEpaHarmonicRanks; ++r) {
        if (r != 5) {
            EXPECT_EQ(gEpaHarmonics[0][r - 1], 0) << r;
        }
    }
}

TEST_F(EpaHarmonics, RanksReachingHalfTheRateReadZeroAndStayOutOfTheThd) {
    gEpaFrequency = 500.0f;   // rank 5 would be centred on the half rate
    SetEdgeOfRank(1, 500.0f);
    // Rank 4 is centred on 410 and still reads these values, so the distortion is not zero; rank
    // 5, centred on 512, would pass the half rate.
    for (int e = 400; e <= 2 * N; ++e) gEpaFftBuffers[0][e] = 300.0f;   // the mirror half
    ComputeEpaHarmonics();
    for (int r = 5; r <= kEpaHarmonicRanks; ++r) EXPECT_EQ(gEpaHarmonics[0][r - 1], 0) << r;
    double squares = 0.0;
    for (int r = 2; r < 5; ++r) squares += std::pow(gEpaHarmonics[0][r - 1] / 10.0, 2);
    EXPECT_NEAR(gEpaThd[0], std::sqrt(squares) * 10.0, 2.0);
}

TEST_F(EpaHarmonics, AVeryLowNetworkReadsNothingBeforeTheBuffer) {
    gEpaFrequency = 10.0f;   // rank 1 centred on element 2: its window starts below 0
    gEpaFftBuffers[0][1] = 50.0f;
    ComputeEpaHarmonics();
    EXPECT_GT(gEpaHarmonics[0][0], 0);
}

TEST_F(EpaHarmonics, AHugeDistortionIsCappedInsteadOfWrapping) {
    gEpaFrequency = 50.0f;
    SetEdgeOfRank(1, 1.0f);
    // Each rank comes to 10000 %, or 100000 tenths, more than 16 bits hold, so the cap has to come
    // before the store.
    for (int r = 2; r <= 20; ++r) SetEdgeOfRank(r, 100.0f);
    ComputeEpaHarmonics();
    EXPECT_EQ(gEpaThd[0], kEpaThdCap);
    EXPECT_EQ(gEpaHarmonics[0][1], kEpaHarmonicLevelCap);
}

TEST_F(EpaHarmonics, TheChartScaleFollowsARiseAtOnceAndAFallAfterTenRedraws) {
    gSetup.HarmonicSource = 0;
    gEpaHarmonics[0][4] = 70;   // 7 %
    DrawHarmonicsChart();
    EXPECT_EQ(gEpaHarmonicChartScale, 10);
    gEpaHarmonics[0][4] = 10;   // 1 %
    // The first draw's larger step must outlive nine more draws and drop out only at the tenth.
    for (int i = 0; i < 9; ++i) DrawHarmonicsChart();
    EXPECT_EQ(gEpaHarmonicChartScale, 10);
    DrawHarmonicsChart();
    EXPECT_EQ(gEpaHarmonicChartScale, 2);
}

struct ShownCase {
    uint8_t source, networkType, twoCurrents, input;
    std::vector<int> shown;
    int bars;
};

TEST_F(EpaHarmonics, ShownInputsFollowSourceNetworkAndCurrents) {
    // Source 0 shows even inputs, 1 odd ones, 2 both and 3 the one in HarmonicInput, where 5 comes
    // out as 3, the last input with a spectrum. With two currents, input 5 is left out.
    const ShownCase cases[] = {
        {0, 0, 0, 0, {0}, 1},
        {0, 2, 0, 0, {0, 2, 4}, 3},
        {1, 2, 1, 0, {1, 3}, 2},
        {2, 2, 1, 0, {0, 1, 2, 3, 4}, 5},
        {2, 1, 0, 0, {0, 1, 2, 3}, 4},
        {3, 2, 0, 5, {3}, 1},
    };
    // Setups follow one another without a reset, so each selection must also clear the flags of
    // the one before: 0, 2 and 4 give way to 1 and 3.
    for (const ShownCase& c : cases) {
        gSetup.HarmonicSource = c.source;
        gSetup.NetworkType = c.networkType;
        gSetup.HarmonicInput = c.input;
        gEpaTwoCurrents = c.twoCurrents;
        EXPECT_EQ(SelectHarmonicShownInputs(), c.bars);
        std::vector<int> shown;
        for (int n = 0; n < kEpaHarmonicViewInputs; ++n) {
            if (gEpaHarmonicShown[n] == 1) shown.push_back(n);
        }
        EXPECT_EQ(shown, c.shown) << int(c.source) << " " << int(c.networkType);
    }
}

TEST_F(EpaHarmonics, TheCaptionOfOneInputGivesItsThdFundamentalAndRank) {
    gSetup.HarmonicSource = 3;
    gSetup.HarmonicInput = 0;
    gSetup.HarmonicRank = 5;
    gEpaThd[0] = 123;
    gEpaHarmonics[0][4] = 200;
    gEpaFundamental[0] = 1000;
    char caption[256];
    BuildHarmonicsCaption(caption, sizeof caption);
    EXPECT_NE(strstr(caption, " THD:12.3%(F="), nullptr) << caption;
    EXPECT_NE(strstr(caption, " H5:20.0 % ("), nullptr) << caption;
    gSavedState.Language = 1;
    BuildHarmonicsCaption(caption, sizeof caption);
    EXPECT_NE(strstr(caption, " 5:20.0 % ("), nullptr) << caption;
    gSetup.HarmonicSource = 9;
    // The buffer still holds the previous caption, so an unknown source must write the empty text.
    BuildHarmonicsCaption(caption, sizeof caption);
    EXPECT_STREQ(caption, "");
}

}  // namespace
