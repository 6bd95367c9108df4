// Channel label texts and the scale texts of the chart screens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/run_control.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "core/legacy_drawing.h"
#include "display/channel_labels.h"
#include "display/time_texts.h"
#include "power_analysis/epa_items.h"
#include "core/ui_command.h"
#include "core/ui_message_log.h"

namespace {

class ChannelLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        memset(&gSetup, 0, sizeof(gSetup));
        for (auto& name : gSetup.ChannelName) memset(name, ' ', kChannelNameLength);
        gSetup.ChartLayout.BandCount = 1;
        for (int c = 0; c < kChannelSlots; ++c) gSetup.ChartLayout.Band[c] = 1;
    }
    void TearDown() override { gSetup = setup_; }
    static void Channel(int c, float bottom, float top) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        gScaleBottom[c] = bottom;
        gScaleTop[c] = top;
    }
    SetupRecord setup_;
};

TEST_F(ChannelLabelsTest, LabelAndNameWithoutTrailingBlanks) {
    memcpy(gSetup.ChannelName[0], "Temp", 4);
    char text[kChannelLabelSize];
    FormatChannelLabelAndName(text, sizeof(text), 0);
    EXPECT_STREQ(text, "A1:Temp");
    FormatChannelLabelAndName(text, 4, 0);
    EXPECT_STREQ(text, "A1:") << "kept to the buffer";
    FormatChannelNameWithUnit(text, sizeof(text), 0);
    EXPECT_EQ(std::string(text).rfind("Temp [", 0), 0u) << text;
    EXPECT_EQ(text[strlen(text) - 1], ']');
}

// A change of the time base lays the chart scales out again, on the
// setup's background with transparent text, and asks the page for its
// time-base refresh.
TEST_F(ChannelLabelsTest, ATimeBaseChangeLaysTheScalesOutAgain) {
    gScreenGraduations[0] = 4;
    Channel(0, -10, 10);
    gSetup.BackgroundColour = 0x102030;
    gBackgroundColour = 0;
    gTextTransparent = 0;
    gChartScaleTextCount = 0;
    TakeLoggedUiCommands();
    ApplyTimeBaseChange();
    EXPECT_EQ(gChartScaleTextCount, 5) << "the scale's n + 1 texts";
    EXPECT_EQ(gBackgroundColour, 0x102030u);
    EXPECT_EQ(gTextTransparent, 1);
    bool refresh = false;
    for (const LoggedUiCommand& c : TakeLoggedUiCommands()) refresh = refresh || c.code == kUiCommandTracePageRefresh;
    EXPECT_TRUE(refresh);
}

TEST_F(ChannelLabelsTest, SharedScreensKeepOneScaleUnlessTheRangesDiffer) {
    gScreenGraduations[0] = 4;
    Channel(0, -10, 10);
    Channel(1, -10, 10);
    LayoutChartScales(0);
    EXPECT_EQ(gChartScaleTextCount, 5) << "one scale of n + 1 texts";
    const std::string top = gChartScaleTexts[0];
    Channel(1, 0, 100);
    LayoutChartScales(0);
    ASSERT_EQ(gChartScaleTextCount, 4) << "top and bottom of each channel";
    EXPECT_EQ(std::string(gChartScaleTexts[0]), "A1:" + top);
    EXPECT_EQ(std::string(gChartScaleTexts[2]).rfind("A2:", 0), 0u);
    gScreenGraduations[0] = 0;
    gSetup.RecordedChannels = ChannelSet{};
    Channel(0, -10, 10);
    LayoutChartScales(0);
    EXPECT_EQ(gChartScaleTextCount, 2) << "no graduation count: one interval";
    gScreenGraduations[0] = 10;
}

// Multiple bounds: within a screen, each group of channels with one range
// gets one scale of n + 1 texts from the bottom up, and each channel of the
// group its name with its unit; the logic channels add their numbers.
TEST_F(ChannelLabelsTest, MultipleBoundsGiveAScaleAndNamesPerRangeGroup) {
    gScreenGraduations[0] = 4;
    memcpy(gSetup.ChannelName[0], "Temp", 4);
    memcpy(gSetup.ChannelName[1], "Pres", 4);
    memcpy(gSetup.ChannelName[2], "Flow", 4);
    Channel(0, -10, 10);
    Channel(1, -10, 10);
    LayoutChartScales(0);
    ASSERT_EQ(gChartScaleTextCount, 5);
    std::string single[5];
    for (int k = 0; k < 5; ++k) single[k] = gChartScaleTexts[k];
    Channel(2, 0, 100);
    gSetup.BoundaryMultiple = 1;
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 2;
    LayoutChartScales(0);
    ASSERT_EQ(gChartScaleTextCount, 5 + 2 + 5 + 1 + 2);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(std::string(gChartScaleTexts[k]), single[4 - k]) << "bottom first, " << k;
    EXPECT_EQ(std::string(gChartScaleTexts[5]).rfind("Temp [", 0), 0u) << gChartScaleTexts[5];
    EXPECT_EQ(std::string(gChartScaleTexts[6]).rfind("Pres [", 0), 0u) << gChartScaleTexts[6];
    EXPECT_NE(std::string(gChartScaleTexts[11]), single[0]) << "the second group has its own scale";
    EXPECT_EQ(std::string(gChartScaleTexts[12]).rfind("Flow [", 0), 0u) << gChartScaleTexts[12];
    EXPECT_STREQ(gChartScaleTexts[13], " 1");
    EXPECT_STREQ(gChartScaleTexts[14], " 2");
    // The XY display lays out its first screen only, without logic labels.
    gSetup.ChartLayout.BandCount = 2;
    gSetup.ChartLayout.Band[2] = 2;
    gSetup.DisplayView = 1;
    LayoutChartScales(0);
    EXPECT_EQ(gChartScaleTextCount, 5 + 2);
    gScreenGraduations[0] = 10;
}

// Power analysis on the own acquisition: a logic item (kind 8) leaves the
// legend as the caller had it, a channel item (kind 7) names its channel;
// a recording file's view names the slot itself.
TEST_F(ChannelLabelsTest, ALogicItemHasNoLegend) {
    const uint8_t count = gEpaItemCount;
    const uint32_t items[2] = {gEpaItems[0], gEpaItems[1]};
    gSetup.AnalysisMode = 1;
    gEpaItemCount = 2;
    gEpaItems[0] = kEpaItemLogic;
    gEpaItems[1] = kEpaItemChannel | (5u << 10);
    gMemoryViewOn = 1;
    char text[kChannelLabelSize] = "kept";
    EXPECT_FALSE(FormatLegendEntry(text, sizeof text, 0));
    EXPECT_STREQ(text, "kept");
    EXPECT_TRUE(FormatLegendEntry(text, sizeof text, 1));
    EXPECT_STREQ(text, "A6");
    gMemoryViewOn = 0;
    EXPECT_TRUE(FormatLegendEntry(text, sizeof text, 0));
    EXPECT_STREQ(text, "A1");
    gEpaItemCount = count;
    gEpaItems[0] = items[0];
    gEpaItems[1] = items[1];
}

}  // namespace
