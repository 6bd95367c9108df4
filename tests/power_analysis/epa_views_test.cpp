// The analysis views' computations: refresh by options and the FFT's ready
// flag, phasor arrows, U/I/F read-outs and the status lines.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/run_control.h"
#include "core/status_lines.h"
#include "epa_fixture.h"
#include "power_analysis/epa_engine.h"
#include "power_analysis/epa_views.h"

namespace {

class EpaViews : public EpaFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first; the lines after it clear the view state that this file
        // checks.
        EpaFixture::SetUp();
        memset(gStatusLines, 0, sizeof gStatusLines);
        gEpaViewRefresh = 0;
        gEpaMenuPending = 0;
        gEpaHarmonicChartScale = 0;
    }
};

TEST_F(EpaViews, TheHarmonicsChartRedrawsOnlyAfterAFinishedTransform) {
    gSetup.ViewOptions[0] = 1;   // harmonics on, waveform and phasors off
    gEpaHarmonics[0][2] = 70;
    gEpaViewRefresh = 1;
    UpdateEpaViews();
    EXPECT_EQ(gEpaHarmonicChartScale, 0) << "no transform finished yet";
    // The request set above was used up by the first call, so this redraw is started by the ready
    // flag alone.
    gEpaHarmonicsReady = 1;
    UpdateEpaViews();
    EXPECT_EQ(gEpaHarmonicChartScale, 10);
    EXPECT_EQ(gEpaHarmonicsReady.load(), 0) << "the redraw takes the flag";
}

TEST_F(EpaViews, ThePhasorsFollowTheRefreshRequestAndTheirOption) {
    gEpaRms[0] = 2300;
    gEpaFrequency = 50.0f;
    gEpaViewRefresh = 1;
    UpdateEpaViews();
    EXPECT_STREQ(gEpaUifTexts[0], "") << "phasors off";
    gSetup.ViewOptions[2] = 1;
    // The call before took the request although the phasors were off, so switching the option on
    // does not draw anything by itself.
    UpdateEpaViews();
    EXPECT_STREQ(gEpaUifTexts[0], "") << "no refresh request";
    gEpaViewRefresh = 1;
    UpdateEpaViews();
    // The number is padded with blanks to six places, 2300 with two and 0 with five, so a shorter
    // value covers the remains of a longer one.
    EXPECT_STREQ(gEpaUifTexts[0], "U1 :2300  ");
    EXPECT_STREQ(gEpaUifTexts[1], "I1 :0     ");
    EXPECT_STREQ(gEpaUifTexts[2], "F:50.00 Hz");
    gEpaMenuPending = 1;
    // Request and new frequency are both present here, so only the pending menu can keep the old
    // text in place.
    gEpaViewRefresh = 1;
    gEpaFrequency = 60.0f;
    UpdateEpaViews();
    EXPECT_STREQ(gEpaUifTexts[2], "F:50.00 Hz") << "nothing while the menu is pending";
}

TEST_F(EpaViews, ArrowsAreLimitedToTenRadians) {
    // The tip is at 100 + 50 = 150. The two head strokes are 10 pixels long and turned 2.4 radians
    // from the shaft; the first ends at 150 - 7 = 143 and 100 - 7 = 93. The sine is subtracted
    // because screen rows count downwards.
    const EpaArrow flat = ComputePhasorArrow(100, 100, 50, 0.0f);
    EXPECT_EQ(flat.tipX, 150);
    EXPECT_EQ(flat.tipY, 100);
    EXPECT_FALSE(flat.markOnly);
    EXPECT_EQ(flat.headX[0], 150 + static_cast<int>(std::lround(10 * std::cos(2.4))));
    EXPECT_EQ(flat.headY[0], 100 - static_cast<int>(std::lround(10 * std::sin(2.4))));
    // The lower limit still gives a full arrow, with its tip at 58 and 73, whereas exactly +10
    // already gives the mark only.
    const EpaArrow low = ComputePhasorArrow(100, 100, 50, -10.0f);
    EXPECT_EQ(low.tipX, 100 + static_cast<int>(std::lround(50 * std::cos(-10.0))));
    EXPECT_EQ(low.tipY, 100 - static_cast<int>(std::lround(50 * std::sin(-10.0))));
    EXPECT_FALSE(low.markOnly);
    EXPECT_TRUE(ComputePhasorArrow(100, 100, 50, 10.0f).markOnly);
    const EpaArrow beyond = ComputePhasorArrow(100, 100, 50, 25.0f);
    EXPECT_TRUE(beyond.markOnly) << "beyond the limit is the limit";
    EXPECT_EQ(beyond.tipX, ComputePhasorArrow(100, 100, 50, 10.0f).tipX);
}

TEST_F(EpaViews, StatusLinesNameTheNetworkAndALostSynchronisation) {
    gSetup.NetworkType = 2;
    gEpaSyncStatus = kEpaNoSyncStatus;
    strcpy(gStatusLines[3], "kept");
    BuildEpaStatusText();
    // The accented letters are single Latin-1 bytes. A hex escape runs on as long as hex digits
    // follow, so a text with a digit or a letter from a to f after the escape would have to be
    // split.
    EXPECT_STREQ(gStatusLines[0], "Triphas\xE9 (Aaron) / Acquisition : arr\xEAt");
    EXPECT_STREQ(gStatusLines[1], "IMPOSSIBLE DE SYNCHRONISER") << "for every network type";
    EXPECT_STREQ(gStatusLines[3], "kept") << "the banner has three lines";
    gSavedState.Language = 1;
    gSetup.NetworkType = 0;
    gEpaOverRange = 1;
    BuildEpaStatusText();
    EXPECT_STREQ(gStatusLines[0], "Single-phase / Acquisition : stop");
    EXPECT_STREQ(gStatusLines[1], "Over range");
    EXPECT_EQ(gEpaOverRange, 0) << "shown once";
}

TEST_F(EpaViews, StatusLinesStayWhileAnAcquisitionRuns) {
    strcpy(gStatusLines[0], "running");
    gAcquisitionState = 1;
    BuildEpaStatusText();
    // Put back at once, so that the running state does not reach later tests.
    gAcquisitionState = 0;
    EXPECT_STREQ(gStatusLines[0], "running");
}

TEST_F(EpaViews, TheKeyPagesToggleTheirOwnViewOption) {
    // Indexed by variant. The -1 of variant 0 matches no option, so there all four must stay 0.
    const int optionOf[] = {-1, 1, 0, 2, 3};
    for (uint8_t variant = 0; variant < 5; ++variant) {
        memset(gSetup.ViewOptions, 0, sizeof gSetup.ViewOptions);
        SelectEpaScreenVariant(variant);
        ToggleEpaViewOption();
        for (int option = 0; option < 4; ++option) {
            EXPECT_EQ(gSetup.ViewOptions[option], option == optionOf[variant] ? 1 : 0) << int(variant);
        }
    }
    // A variant past the last page falls back to 0 and is not cut to 4.
    SelectEpaScreenVariant(9);
    EXPECT_EQ(gEpaScreenVariant, 0);
}

}  // namespace
