// The engine through the instrument's own call sites: records handed to the
// frame chain at the analysis rate, the main loop's passes between them, the
// slow pass writing the harmonics file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "epa_fixture.h"
#include "power_analysis/epa_harmonics_file.h"
#include "runtime/hardware_tick.h"
#include "runtime/main_loop.h"
#include "core/file_layer.h"
#include "support/temp_root.h"

namespace {

// A main-loop pass every 5 ms: 25 records of 0.2 ms.
constexpr int kRecordsPerLoopPass = 25;

class EpaThroughTheInstrument : public EpaFixture {
protected:
    TempRoot root_;
};

TEST_F(EpaThroughTheInstrument, FrameChainAndMainLoopGiveTheMeasurementsAndAHarmonicsFile) {
    gSetup.HarmonicExportOn = 1;
    gSetup.SpeedIndex = 28;   // a line a second
    snprintf(gCurrentFilePath, kCurrentFilePathSize, "\\SD card\\REC0001.rec");
    OpenHarmonicsTextFile();
    ASSERT_EQ(gHarmonicsExportActive, 1);
    auto signal = [](int input, long k) {
        if (input == 0) return Sine(10000, 50, 0, k) + 1000 * std::sin(2 * M_PI * 250 * k * kEpaSamplePeriodS);
        if (input == 1) return Sine(6000, 50, -30, k);
        return 32768.0;
    };
    int ready = 0;
    for (long k = 0; k < 20000; ++k) {   // 4 s
        SetRecord(signal, k);
        OnAcquisitionFrame();
        if (k % kRecordsPerLoopPass == 0) {
            MainLoopStep();
            if (gEpaHarmonicsReady.exchange(0) != 0) ++ready;
        }
    }
    CloseHarmonicsTextFile();
    EXPECT_NEAR(gEpaFrequency, 50.0, 0.01);
    EXPECT_NEAR(gEpaRms[0], std::sqrt((10000.0 * 10000 + 1000.0 * 1000) / 2), 1.0);
    EXPECT_NEAR(gEpaRms[1], 6000 / std::sqrt(2.0), 1.0);
    EXPECT_NEAR(gEpaActivePower[0], 10000.0 * 6000 / 2 * std::cos(M_PI / 6), 1e-3 * 10000 * 6000 / 2);
    EXPECT_GT(ready, 5) << "whole transforms, one stage a main-loop pass";
    EXPECT_NEAR(gEpaHarmonics[0][4], 100, 2) << "the fifth at 10 %";
    EXPECT_NEAR(gEpaThd[0], 100, 2);
    EXPECT_NEAR(gEpaFundamental[0], 10000 / std::sqrt(2.0), 2.0) << "rms without its harmonics";
    const std::string file = root_.Read("SD card/REC0001.txt");
    ASSERT_EQ(file.rfind("Harmonique\t", 0), 0u);
    size_t lines = 0;
    for (size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    // The slow pass runs every fifth frame of the chain.
    EXPECT_EQ(lines, 1 + 1 + 20000 / 5 / 200);
}

}  // namespace
