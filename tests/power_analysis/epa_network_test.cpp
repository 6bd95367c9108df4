// The measurement pass against closed forms of known networks, fed record by
// record at the analysis rate.
#include <gtest/gtest.h>

#include <cmath>

#include "epa_fixture.h"
#include "power_analysis/epa_items.h"

namespace {

constexpr double kDegree = M_PI / 180.0;
// In samples, at 5000 a second.
constexpr long kTwoSeconds = 10000;

// The amplitude is a peak value in raw converter steps, so the rms is the amplitude over the
// square root of 2.
struct Phasor {
    double amplitude;
    double degrees;
};

// A network of up to three phases: voltage and current phasors at f, and an
// optional harmonic in the currents.
struct Network {
    double f = 50.0;
    Phasor u[3] = {};
    Phasor i[3] = {};
    int currentHarmonic = 0;
    double harmonicShare = 0.0;

    // Signals swing around 32768, the zero of the raw range, and inputs past the third phase rest
    // there. Even inputs are voltages and odd ones currents. The harmonic starts at angle 0
    // whatever the angle of its current.
    double Value(int input, long k) const {
        const int p = input / 2;
        if (p > 2) return 32768.0;
        const Phasor& ph = input % 2 == 0 ? u[p] : i[p];
        const double t = k * kEpaSamplePeriodS;
        double v = ph.amplitude * std::sin(2 * M_PI * f * t + ph.degrees * kDegree);
        if (input % 2 == 1 && currentHarmonic > 0) {
            v += ph.amplitude * harmonicShare * std::sin(2 * M_PI * f * currentHarmonic * t);
        }
        return 32768.0 + v;
    }
    // A harmonic adds by squares: a share of 0.1 raises the current's rms by sqrt(1.01), about 0.5
    // %.
    double Rms(int input) const {
        const Phasor& ph = input % 2 == 0 ? u[input / 2] : i[input / 2];
        const double share = input % 2 == 1 ? harmonicShare : 0.0;
        return ph.amplitude / std::sqrt(2.0) * std::sqrt(1.0 + share * share);
    }
    // The harmonic is left out because the voltage is a pure sine, and sines of different order
    // have no mean product over whole periods.
    double ActivePower(int p) const {
        return u[p].amplitude * i[p].amplitude / 2.0 * std::cos((u[p].degrees - i[p].degrees) * kDegree);
    }
};

class EpaNetwork : public EpaFixture {
protected:
    void Run(const Network& network, long samples = kTwoSeconds) {
        Measure([&](int input, long k) { return network.Value(input, k); }, 0, samples);
    }
    // The checks every network shares, phase by phase.
    static void ExpectPhase(const Network& n, int p, double rmsTolerance) {
        // The rms tolerance is relative, with one raw step on top for rounding; 0.0 suits windows
        // that hold whole periods. Power errors are measured against S, since P or Q may be close
        // to zero and would leave no margin.
        SCOPED_TRACE(testing::Message() << "phase " << p + 1);
        EXPECT_NEAR(gEpaRms[2 * p], n.Rms(2 * p), rmsTolerance * n.Rms(2 * p) + 1.0);
        EXPECT_NEAR(gEpaRms[2 * p + 1], n.Rms(2 * p + 1), rmsTolerance * n.Rms(2 * p + 1) + 1.0);
        const double s = n.Rms(2 * p) * n.Rms(2 * p + 1);
        const double pw = n.ActivePower(p);
        EXPECT_NEAR(gEpaActivePower[p], pw, (1e-3 + rmsTolerance) * s);
        EXPECT_NEAR(gEpaApparentPower[p], s, (2 * rmsTolerance + 1e-3) * s);
        EXPECT_NEAR(gEpaPowerFactor[p], pw / s, 1e-3 + 2 * rmsTolerance);
        // A current behind its voltage draws positive reactive power.
        const double lag = n.u[p].degrees - n.i[p].degrees;
        // fabs keeps the root real when rounding puts P just above S. The sign comes from the
        // plain difference of the angles, so a network has to write them without a wrap: 120 and
        // 130 give -10, a capacitive phase.
        const double q = std::sqrt(std::fabs(s * s - pw * pw)) * (lag >= 0 ? 1.0 : -1.0);
        EXPECT_NEAR(gEpaReactivePower[p], q, 2e-3 * s + 2 * rmsTolerance * s);
    }
};

TEST_F(EpaNetwork, ASinglePhaseInductiveLoadWithAFifthHarmonic) {
    Network n;
    n.u[0] = {10000, 0};
    n.i[0] = {8000, -30};
    n.currentHarmonic = 5;
    n.harmonicShare = 0.1;
    Run(n);
    EXPECT_EQ(gEpaSyncStatus.load(), 0);
    EXPECT_NEAR(gEpaFrequency, 50.0, 0.01);
    // Two periods of 50 Hz last 40 ms, 200 samples at 5000 a second.
    EXPECT_EQ(EpaWindowSamples(), 200);
    ExpectPhase(n, 0, 0.0);
    EXPECT_NEAR(gEpaMean[0], 0, 1);
    EXPECT_NEAR(gEpaMean[1], 0, 1);
    EXPECT_NEAR(gEpaPeak[0], 10000, 1);
    EXPECT_GT(gEpaReactivePower[0], 0.0f);
    // Totals of a single phase are the phase itself at unit scales.
    EXPECT_NEAR(gEpaActivePower[3], gEpaActivePower[0], 1.0);
    // The total voltage is the root of the mean square over three phases, even when two of them
    // are idle.
    EXPECT_NEAR(gEpaTotalVoltage, std::sqrt(std::pow(n.Rms(0), 2) / 3.0), 1.0);
}

TEST_F(EpaNetwork, ACapacitiveLoadDrawsNegativeReactivePower) {
    Network n;
    n.u[0] = {10000, 0};
    n.i[0] = {6000, 40};
    Run(n);
    ExpectPhase(n, 0, 0.0);
    EXPECT_LT(gEpaReactivePower[0], 0.0f);
}

TEST_F(EpaNetwork, AnOffsetBelowZeroKeepsItsSign) {
    Network n;
    n.u[0] = {10000, 0};
    n.i[0] = {5000, 0};
    // Only the voltage is shifted. Its centre falls to 32068, below the raw zero, and the mean
    // must come out as -700 rather than as a magnitude.
    Measure([&](int input, long k) { return n.Value(input, k) - (input == 0 ? 700.0 : 0.0); }, 0, kTwoSeconds);
    EXPECT_NEAR(gEpaMean[0], -700, 1);
}

TEST_F(EpaNetwork, AnUnbalancedThreePhaseNetworkGivesPhasesTotalsAndAngles) {
    gSetup.NetworkType = 2;
    Network n;
    n.u[0] = {10000, 0};
    n.u[1] = {9000, -120};
    n.u[2] = {11000, 120};
    n.i[0] = {5000, -20};    // inductive
    n.i[1] = {6000, -150};   // inductive
    n.i[2] = {4000, 130};    // capacitive
    Run(n);
    for (int p = 0; p < 3; ++p) ExpectPhase(n, p, 0.0);
    const double sumP = n.ActivePower(0) + n.ActivePower(1) + n.ActivePower(2);
    // A total is held as a third of the phase sum; the factor 3 belongs to the scale that turns it
    // into a displayed value.
    EXPECT_NEAR(gEpaActivePower[3], sumP / 3.0, 1e-3 * sumP);
    double sumS = 0;
    for (int p = 0; p < 3; ++p) sumS += n.Rms(2 * p) * n.Rms(2 * p + 1);
    EXPECT_NEAR(gEpaPowerFactor[3], gEpaActivePower[3] / gEpaApparentPower[3], 1e-6);
    EXPECT_NEAR(gEpaTotalCurrent, (n.Rms(1) + n.Rms(3) + n.Rms(5)) / 3.0, 1.0);

    // The order matters: the current angles are laid off from the voltage shifts, so the shifts
    // must be fresh.
    ComputePhaseShifts();
    ComputePhaseAngles();
    const double voltage[3] = {0, 240, 120};
    const double current[3] = {-20, 210, 130};
    for (int p = 0; p < 3; ++p) {
        // The measured angle may differ from the expected one by whole turns, as with -150 and
        // 210. The remainder folds the difference into -180 to 180 before it is compared.
        EXPECT_NEAR(std::remainder(gEpaPhaseShift[p] / kDegree - voltage[p], 360.0), 0.0, 0.5) << p;
        EXPECT_NEAR(std::remainder(gEpaCurrentAngle[p] / kDegree - current[p], 360.0), 0.0, 0.5) << p;
    }
}

// Equal currents at -20 and -140 degrees add up to 5000 at -80, and the negative of that is 5000
// at 100, the phasor given for the third phase. Input 5 is fed a flat signal, so reading it
// instead would give no current at all.
TEST_F(EpaNetwork, TwoMeasuredCurrentsGiveTheThirdAsWhatTheyLeave) {
    gSetup.NetworkType = 2;
    gEpaTwoCurrents = 1;
    Network n;
    n.u[0] = {10000, 0};
    n.u[1] = {10000, -120};
    n.u[2] = {10000, 120};
    n.i[0] = {5000, -20};
    n.i[1] = {5000, -140};
    n.i[2] = {5000, 100};    // -(I1 + I2); the record's own input 5 is ignored
    Measure([&](int input, long k) { return input == 5 ? 32768.0 : n.Value(input, k); }, 0, kTwoSeconds);
    for (int p = 0; p < 3; ++p) ExpectPhase(n, p, 0.0);
}

TEST_F(EpaNetwork, ANetworkOffFiftyHertzIsMeasuredOverItsWindow) {
    Network n;
    n.f = 47.3;
    n.u[0] = {10000, 0};
    n.i[0] = {7000, -25};
    Run(n);
    EXPECT_NEAR(gEpaFrequency, 47.3, 0.01);
    EXPECT_EQ(EpaWindowSamples(), 211);   // 2 periods: 211.4 samples
    // The window is cut to 211 whole samples, 0.4 short of two periods, so the sums miss a sliver
    // of the wave and the rms is allowed 0.5 %.
    ExpectPhase(n, 0, 0.005);
}

TEST_F(EpaNetwork, TheFrequencyHoldsFromTheSecondMeasurementOn) {
    Network n;
    n.f = 61.7;
    n.u[0] = {10000, 0};
    // Ten periods after the first crossing, then every ten periods.
    long k = 0;
    int measurements = 0;
    float last = gEpaFrequency;
    while (measurements < 3 && k < kTwoSeconds) {
        SetRecord([&](int input, long s) { return n.Value(input, s); }, k++);
        MeasureEpaPass();
        // A measurement is recognised by a change of the value, so one that repeats the last
        // result exactly is not counted. Ten periods take about 810 samples, well inside the loop
        // limit.
        if (gEpaFrequency != last) {
            last = gEpaFrequency;
            ++measurements;
            // The first result is held to 1 % only; from the second on the limit is 0.01 Hz.
            EXPECT_NEAR(last, 61.7, measurements == 1 ? 0.617 : 0.01) << "measurement " << measurements;
        }
    }
    EXPECT_EQ(measurements, 3);
}

TEST_F(EpaNetwork, WithoutSignalTheNominalFrequencyStandsWithStatus111) {
    for (long k = 0; k < 5000; ++k) {
        SetRecord([](int, long) { return 32768.0; }, k);
        MeasureEpaPass();
    }
    // 5000 flat passes, one second, still count as synchronised; the next pass raises the status.
    EXPECT_EQ(gEpaSyncStatus.load(), 0);
    SetRecord([](int, long) { return 32768.0; }, 5000);
    MeasureEpaPass();
    EXPECT_EQ(gEpaSyncStatus.load(), kEpaNoSyncStatus);
    EXPECT_EQ(gEpaFrequency, 50.0f);
}

// At 600 Hz a period has just over 8 samples. The crossings are still found, but the value is held
// at 500 and the status marks it as unsynchronised.
TEST_F(EpaNetwork, AFrequencyAboveFiveHundredHertzIsReportedAsFiveHundred) {
    Network n;
    n.f = 600.0;
    n.u[0] = {20000, 0};
    Run(n, 2000);
    EXPECT_EQ(gEpaFrequency, 500.0f);
    EXPECT_EQ(gEpaSyncStatus.load(), kEpaNoSyncStatus);
}

TEST_F(EpaNetwork, TheAnalysisOffMeasuresNothing) {
    gSetup.AnalysisMode = 0;
    Network n;
    n.u[0] = {10000, 0};
    Run(n);
    EXPECT_EQ(gEpaRms[0], 0);
    // Not even the nominal frequency is filled in, unlike a running analysis that finds no signal.
    EXPECT_EQ(gEpaFrequency, 0.0f);
}

// The arc cosine of 0.997 is about 0.077 rad, or 4.4 degrees. This close to one the angle is taken
// as zero, so the current stays at 0.25 despite the negative sign.
TEST_F(EpaNetwork, APowerFactorNearOneDrawsTheCurrentOnItsVoltage) {
    gEpaPowerFactor[0] = 0.997f;
    gEpaReactiveSign[0] = -1.0f;
    gEpaPhaseShift[0] = 0.25f;
    ComputePhaseAngles();
    EXPECT_FLOAT_EQ(gEpaCurrentAngle[0], 0.25f);
}

TEST_F(EpaNetwork, ADayOfWindowsEnergyIsKeptToOnePartIn100000) {
    gEpaActivePower[0] = 1000.0f;
    gEpaEnergyFactor[0] = static_cast<float>(kEpaSamplePeriodS / 3600.0);   // 1 W a raw step product
    const int windowPasses = 201;
    const long windows = 24L * 3600 * 5000 / windowPasses;
    for (long w = 0; w < windows; ++w) AccumulateEpaEnergy(windowPasses);
    const double hours = windows * windowPasses * kEpaSamplePeriodS / 3600.0;
    // The last factor cancels the rounding of the float energy factor, which leaves the error of
    // the accumulation alone to be judged.
    EXPECT_NEAR(gEpaEnergy[0], 1000.0 * hours * (gEpaEnergyFactor[0] / (kEpaSamplePeriodS / 3600.0)),
                1e-5 * 1000.0 * hours);
    EXPECT_EQ(gEpaEnergy[3], gEpaEnergy[0]);
    ClearEpaAccumulators();
    EXPECT_EQ(gEpaEnergy[0], 0.0);
    EXPECT_EQ(gEpaEnergySamples.load(), 0);
}

}  // namespace
