// The memory-trace window and its texts: the recorded-channel list, the
// points per channel, the window's grid choice and its open flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/channel_set.h"
#include "core/setup_record.h"
#include "display/ft_page_state.h"
#include "platform/xaml/xaml_elements.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/chart/dialogs/wnd_diagramme.h"
#include "ui/chart/dialogs/wnd_papier.h"
#include "ui/chart/dialogs/wnd_trace_memoire.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/element_accessors.h"

namespace {

class PaperTexts : public ::testing::Test {
protected:
    void SetUp() override { saved_ = gSetup; }
    void TearDown() override { gSetup = saved_; }
    SetupRecord saved_;
};

TEST_F(PaperTexts, TheRecordedChannelListNamesEachChannelAndTheLogicInputs) {
    // Channel 204 is the function channel FA1 and is named only while the function flag is set.
    // The logic part follows only when logic is enabled, and its noun is singular for 0 and 1. A
    // size of 5 leaves four characters and the terminator.
    struct Case {
        std::vector<int> channels;
        uint8_t functions, logicOn, logicCount;
        size_t size;
        const char* expected;
    } const cases[] = {
        {{0, 1}, 0, 1, 4, 100, "A1 A2 , 4 voies logiques"},
        {{0, 1}, 0, 1, 1, 100, "A1 A2 , 1 voie logique"},
        {{0, 1}, 0, 1, 0, 100, "A1 A2 , 0 voie logique"},
        {{0, 1}, 0, 0, 4, 100, "A1 A2 "},
        {{}, 0, 0, 0, 100, ""},
        {{0, 204}, 0, 0, 0, 100, "A1 "},
        {{0, 204}, 1, 0, 0, 100, "A1 FA1 "},
        {{0, 1, 2}, 0, 0, 0, 5, "A1 A"},  // cut at n - 1 characters
    };
    for (const Case& c : cases) {
        ChannelSetClear(&gSetup.RecordedChannels);
        for (int channel : c.channels) ChannelSetAdd(&gSetup.RecordedChannels, channel);
        // The flag is a field of the channel set itself, so it is written after the set has been
        // cleared and filled.
        gSetup.RecordedChannels.FunctionFlag = c.functions;
        gSetup.LogicEnabled = c.logicOn;
        gSetup.LogicChannelCount = c.logicCount;
        char text[100];
        // The buffer is filled with a visible character, so an empty list that writes nothing or a
        // text without its terminator does not match.
        std::memset(text, 'x', sizeof text);
        FormatLogicChannelList(text, c.size);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST(PaperPoints, PointsPerChannelInThousandsOrMillionsAndNoneWithoutChannels) {
    char text[64];
    FormatPointsPerChannel(text, sizeof text, 0, 0);
    EXPECT_STREQ(text, "- points/voie") << "no run set up: nothing to divide by";
    // The total is divided by the channels: 24000 / 2 = 12000 reads as 12.000 K, and 6000000 / 3 =
    // 2000000 as 2.000 M. With no channels a dash replaces the number, so no division takes place.
    FormatPointsPerChannel(text, sizeof text, 24000, 2);
    EXPECT_STREQ(text, "12.000 K points/voie");
    FormatPointsPerChannel(text, sizeof text, 6000000, 3);
    EXPECT_STREQ(text, "2.000 M points/voie");
}

TEST(PaperLength, AnEntryKeepsItsWholePartWithinTenToFifty) {
    // The fraction is cut off, not rounded, so 25.9 gives 25. Entries below 10, negative ones
    // included, become 10, and those above 50 become 50.
    const struct {
        double entered;
        int length;
    } cases[] = {{5, 10}, {80, 50}, {300, 50}, {25.9, 25}, {10, 10}, {50, 50}, {-3, 10}};
    for (const auto& c : cases) EXPECT_EQ(PaperLengthFromEntry(c.entered), c.length) << c.entered;
}

TEST(LogicDiagramScreens, TheCountStopsAtTheRecordedChannelsAndAtTen) {
    // The limit follows the recorded channels from 1 to 10. With none recorded it is still 1, so a
    // chart keeps one screen.
    const struct {
        int recorded, limit;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {10, 10}, {24, 10}, {244, 10}};
    for (const auto& c : cases) EXPECT_EQ(MaxChartScreens(c.recorded), c.limit) << c.recorded;
}

class MemoryTraceWindow : public ShellFixture {
protected:
    void SetUp() override {
        // The copy is taken before the base class sets up, so whatever that changes in the setup
        // is undone as well.
        saved_ = gSetup;
        ShellFixture::SetUp();
    }
    void TearDown() override {
        // The windows are closed while the setup of the test is still in place. Restored first, it
        // could be changed again by a window that closes.
        CloseAllPopups();
        gSetup = saved_;
    }
    SetupRecord saved_;
};

TEST_F(MemoryTraceWindow, TheGridChoiceHidesTheLineWidthsAndARemovedWindowIsClosed) {
    // The pattern is chosen before the window opens, as the test looks at what the window makes of
    // it on loading.
    gSetup.GridPattern = 0;
    ASSERT_EQ(OpenWindow(34), S_OK);
    Settle();
    EXPECT_EQ(gTraceMemoireOpen, 1);
    {  // the window's references go before it is removed
        XRPtr<IXRGrid> grid;
        // The depth is the index of the topmost window, here the one just opened.
        ASSERT_TRUE(gPopupStack[gPopupDepth]);
        XRPtr<IXRCustomUserControlBase> control;
        gPopupStack[gPopupDepth]->GetRuntimeControl(&control);
        ASSERT_TRUE(control);
        control->FindName("grdTraceMemoire", &grid);
        ASSERT_TRUE(grid);
        XRPtr<IXRUIElementCollection> children;
        grid->GetChildren(&children);
        XRPtr<IXRUIElement> child;
        children->GetItem(11, &child);
        // The start value is the opposite of what is expected, so a read that fails cannot pass
        // the check.
        XRVisibility v = XRVisibility_Visible;
        child->GetVisibility(&v);
        EXPECT_EQ(v, XRVisibility_Collapsed) << "no grid: no line width";
    }
    // A page switch removes every window: the open flag goes with it.
    CloseAllPopups();
    Settle();
    Dispatch();
    EXPECT_EQ(gTraceMemoireOpen, 0);
}

// The window's grid at a child index, and that child's visibility.
bool ChildShown(const XRPtr<IXRGrid>& grid, int index) {
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRUIElement> child;
    if (!grid || FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(index, &child)) || !child)
        return false;
    XRVisibility v = XRVisibility_Collapsed;
    child->GetVisibility(&v);
    return v == XRVisibility_Visible;
}

TEST_F(MemoryTraceWindow, ThePaperWindowStoresThePlaceAndThePaperLength) {
    gSetup.GridPattern = 2;
    gSetup.AnnotationOption1 = 0;
    gSetup.AnnotationOption2 = 0;
    // The interval is remembered because choosing a place writes the two options beside it and
    // must leave this one alone.
    const uint8_t interval = gSetup.AnnotationInterval;
    ASSERT_EQ(OpenWindow(48), S_OK);
    Settle();
    // The grid is used to the end of the test and so is declared outside the block, while the
    // control found on the way is released at once.
    XRPtr<IXRGrid> grid;
    {
        XRPtr<IXRCustomUserControlBase> control;
        gPopupStack[gPopupDepth]->GetRuntimeControl(&control);
        ASSERT_TRUE(control);
        control->FindName("grdPapier", &grid);
    }
    ASSERT_TRUE(grid);
    EXPECT_TRUE(ChildShown(grid, 6)) << "a grid shows its line widths";
    EXPECT_FALSE(ChildShown(grid, 23)) << "no length button off the paper-length place ";
    EXPECT_FALSE(ChildShown(grid, 28)) << "no annotation contents without a place ";
    // "Longueur papier": place 3, the length button shown.
    XRPtr<IXRUIElementCollection> children;
    grid->GetChildren(&children);
    XRPtr<IXRUIElement> radio;
    children->GetItem(21, &radio);
    ASSERT_TRUE(radio);
    // Calling OnClick runs the button's own handling, as a tap would, so the test covers the way
    // from the button to the setup. Child 21 stands for place 3.
    dynamic_cast<IXRButtonBase*>(radio.Get())->OnClick();
    EXPECT_EQ(gSetup.AnnotationOption1, 3);
    EXPECT_EQ(gSetup.AnnotationOption2, 1);
    EXPECT_EQ(gSetup.AnnotationInterval, interval) << "byte 18911 untouched";
    // The choice must show at once: the length button and the annotation contents, both hidden
    // before, appear without the window being opened again.
    EXPECT_TRUE(ChildShown(grid, 23));
    EXPECT_TRUE(ChildShown(grid, 28));
}

TEST_F(MemoryTraceWindow, TheLogicDiagramWindowLowersAnOverLargeScreenCountAtOnce) {
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    // Six screens for two recorded channels is over the limit. The window has to lower the count
    // while it opens, with nothing tapped, and store it in the setup.
    gSetup.ChartLayout.BandCount = 6;
    gSetup.LogicEnabled = 0;
    ASSERT_EQ(OpenWindow(35), S_OK);
    Settle();
    EXPECT_EQ(gSetup.ChartLayout.BandCount, 2) << "one screen a recorded channel at most";
    XRPtr<IXRGrid> logic;
    {
        XRPtr<IXRCustomUserControlBase> control;
        gPopupStack[gPopupDepth]->GetRuntimeControl(&control);
        ASSERT_TRUE(control);
        control->FindName("grdDiagrammeLogique", &logic);
    }
    ASSERT_TRUE(logic);
    // It starts as visible, so the check passes only if the group is really reported as collapsed.
    XRVisibility v = XRVisibility_Visible;
    logic->GetVisibility(&v);
    EXPECT_EQ(v, XRVisibility_Collapsed) << "no logic inputs: no logic group";
}

}  // namespace
