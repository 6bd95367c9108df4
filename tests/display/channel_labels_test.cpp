// Channel label texts and the scale texts of the chart screens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "display/channel_labels.h"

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

}  // namespace
