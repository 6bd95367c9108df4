// The F(t) page on a headless host: its binding, the buttons of each
// situation, the chart screens and zones, the time base and the tiles, and
// the routines the page mends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/module_bus.h"
#include "acquisition/run_control.h"
#include "acquisition/template_test.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/channel_print_format.h"
#include "core/unit_texts.h"
#include "core/legacy_drawing.h"
#include "display/chart_bands.h"
#include "display/display_pages.h"
#include "display/trace_bitmaps.h"
#include "display/trace_cursors.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/xaml_elements.h"
#include "power_analysis/epa_item_labels.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"
#include "core/instrument_locks.h"
#include "acquisition/frame_records.h"
#include "core/ui_message_log.h"
#include "tests/ui/chart/chart_screen_setup.h"
#include "tests/ui/chart/ft_page_fixture.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// ------------------------------------------------------------ pure tables

TEST(KeepDigitsAndPoints, KeepsTheNumberAndItsLeadingSign) {
    struct Case {
        const char* text;
        int n;
        const char* kept;
    } const cases[] = {
        {"-12.50 mV", 7, "-12.50"},      // the sign stays: -12.50 reads -12.50
        {"12345678.9", 7, "1234567"},    // only the first seven characters
        {"1.5", 7, "1.5"},               // a shorter text ends at its end
        {"V-1.2", 7, "-1.2"},            // a sign that leads the digits
        {"1-2", 7, "12"},                // a minus inside the number is no sign
        {"", 7, ""},
    };
    for (const Case& c : cases) {
        // KeepDigitsAndPoints edits its text in place, so every case is copied from its literal
        // into a writable buffer first. The buffer must hold the longest case, "12345678.9", with
        // its terminator.
        char text[32];
        std::strcpy(text, c.text);
        KeepDigitsAndPoints(text, c.n);
        EXPECT_STREQ(text, c.kept) << c.text;
    }
}

// Builds a display page by hand. Channels and screens fill the slots from 0 upward, and a slot
// that is not given stays at -1, which means no channel or no screen set. The other fields start
// at zero. Neither list may be longer than its slot array.
DisplayPage PageOf(int number, std::initializer_list<int> channels, std::initializer_list<int> screens = {}) {
    DisplayPage page{};
    page.PageNumber = number;
    for (int& slot : page.SlotChannel) slot = -1;
    for (int& screen : page.SlotScreen) screen = -1;
    int s = 0;
    for (int c : channels) page.SlotChannel[s++] = c;
    s = 0;
    for (int screen : screens) page.SlotScreen[s++] = screen;
    return page;
}

TEST(ChartScreens, ChannelsGoToTheirScreens) {
    struct Case {
        const char* name;
        DisplayPage page;
        int screens;
        std::vector<int> expected;
    };
    // Two rules are tabled. On a module page the expected screen is position * screens / shown,
    // rounded down: place 4 of 6 on 4 screens gives 16 / 6 = 2. On a custom page a slot's own
    // screen counts from 0 and is kept while it is below the screen count. Otherwise the slot is
    // Auto and takes position modulo screens, so place 3 on 3 screens returns to screen 0.
    const Case cases[] = {
        {"module page, 6 on 4 screens", PageOf(3, {0, 1, 2, 3, 4, 5}), 4, {0, 0, 1, 2, 2, 3}},
        {"module page, 3 on 4 screens", PageOf(3, {0, 1, 2}), 4, {0, 1, 2}},
        {"custom page, all Auto on 3", PageOf(0, {0, 1, 2, 3}), 3, {0, 1, 2, 0}},
        {"custom page, screen 2 of 2 is Auto", PageOf(0, {0, 1, 2}, {0, 2, 0}), 2, {0, 1, 0}},
        {"custom page, fixed screens", PageOf(1, {0, 1, 2}, {1, 1, 0}), 2, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        // The candidates are the channels that may be drawn. Here they are all channels of the
        // page, so no slot drops out and the table tests the spreading alone. Empty slots hold -1
        // and must not be added.
        ChannelSet candidates{};
        for (int channel : c.page.SlotChannel)
            if (channel >= 0) ChannelSetAdd(&candidates, channel);
        int16_t lists[10][24];
        int screenOfSlot[24];
        const int shown = static_cast<int>(c.expected.size());
        AssignChartScreens(c.page, candidates, c.screens, shown, true, lists, screenOfSlot);
        for (size_t s = 0; s < c.expected.size(); ++s) EXPECT_EQ(screenOfSlot[s], c.expected[s]) << c.name << " slot " << s;
    }
}

TEST(ChartScreens, AChannelNotRecordedTakesNoScreen) {
    DisplayPage page = PageOf(3, {0, 1, 2});
    // Channel 1 is on the page but not among the candidates. The others are spread by their place
    // among the candidates: channel 2 is the second of two and lands on screen 1, although it
    // stands in slot 2.
    ChannelSet candidates{};
    ChannelSetAdd(&candidates, 0);
    ChannelSetAdd(&candidates, 2);
    int16_t lists[10][24];
    int screenOfSlot[24];
    AssignChartScreens(page, candidates, 2, 2, true, lists, screenOfSlot);
    EXPECT_EQ(screenOfSlot[1], -1);
    EXPECT_EQ(lists[0][0], 0);
    EXPECT_EQ(lists[1][0], 2);
    EXPECT_EQ(ScreenListHas(lists[1], 2), 1);
    // The lists start uninitialised, so a search for an absent channel gives the right answer only
    // if AssignChartScreens has also written what follows the last channel of a list.
    EXPECT_EQ(ScreenListHas(lists[1], 0), 0);
}

// The zone calculation depends on gSetup and on two globals outside it, so a test that changes
// them has to leave all three as they were for the next one.
class TraceZones : public ::testing::Test {
protected:
    void SetUp() override { saved_ = gSetup; }
    void TearDown() override {
        gSetup = saved_;
        gLogicOutsideScreens = 0;
        gFtLogicStripHeight = 0.0f;
        // This comes last because it takes the settings just restored. Called earlier, it would
        // carry the strip of this test into the next one.
        TakeZoneSettings();
    }
    SetupRecord saved_;
};

TEST_F(TraceZones, EachChannelHasItsScreenLessARowAboveAndBelow) {
    // Four channels on two screens over 512 rows give 256 rows a screen. Less one row above and
    // one below, 254 remain. Channel 0 is centred at 128, and channel 3, on the second screen, at
    // 256 + 128 = 384.
    const ChartScreenSetup screens({0, 1, 2, 3}, 2, 512.0f);
    float height = 0, centre = 0;
    Page_Ft::GetTraceZone(0, &height, &centre);
    EXPECT_FLOAT_EQ(height, 254.0f);
    EXPECT_FLOAT_EQ(centre, 128.0f);
    Page_Ft::GetTraceZone(3, &height, &centre);
    EXPECT_FLOAT_EQ(centre, 384.0f);
    const TraceBand band = GetChannelBand(3);
    // The band gives the same zone in whole rows: the second screen begins at row 256 and its
    // first row is left out, hence 257.
    EXPECT_EQ(band.top, 257);
    EXPECT_EQ(band.height, 254);
}

TEST_F(TraceZones, AStripAboveTheScreensMovesEveryScreenDown) {
    const ChartScreenSetup screens({0, 1}, 2, 400.0f);
    gSetup.LogicEnabled = 1;
    gSetup.LogicPosition = 0;
    gLogicOutsideScreens = 1;
    gFtLogicStripHeight = 40.0f;
    // GetTraceZone does not follow the settings by itself. Every change of the strip is followed
    // by TakeZoneSettings before a zone is read.
    TakeZoneSettings();
    float height = 0, centre = 0;
    Page_Ft::GetTraceZone(1, &height, &centre);
    // The second screen spans 200 to 400, so its centre is 300 without a strip. A strip above adds
    // its height of 40 and two more.
    EXPECT_FLOAT_EQ(centre, 300.0f + 42.0f);
    // Inside the screens or at the bottom the strip moves nothing.
    gSetup.LogicPosition = 1;
    TakeZoneSettings();
    Page_Ft::GetTraceZone(1, &height, &centre);
    EXPECT_FLOAT_EQ(centre, 300.0f);
}

TEST_F(TraceZones, AScreenCountOutsideOneToTenDividesNowhere) {
    // A count of 0 would divide by zero, and 11 is the first above the ten screens there can be.
    // What zone comes out is left open: it must have a height and end inside the 500 rows.
    for (int count : {0, 11, 255}) {
        const ChartScreenSetup screens({0, 1}, count, 500.0f);
        // Both outputs start at -1, so a call that returns without writing them fails the checks
        // below.
        float height = -1, centre = -1;
        Page_Ft::GetTraceZone(1, &height, &centre);
        EXPECT_GE(centre, 0.0f) << count;
        EXPECT_GT(height, 0.0f) << count;
        EXPECT_LE(centre + height / 2, 500.0f) << count;
    }
}

TEST(TimeBaseTexts, ReadInEveryLanguageAndTheButtonsCaptionIsCut) {
    // There is no fixture here to restore the language, so it is kept and written back at the end.
    // The checks in between are EXPECT, which do not leave the test early.
    const uint8_t language = gSavedState.Language;
    gSavedState.Language = 0;
    EXPECT_STREQ(TimeBaseText(25), "100 ms/div.");
    EXPECT_STREQ(TimeBaseText(23), "20 ms/div.");
    EXPECT_STREQ(TimeBaseText(39), "1 heure/div.");
    // Indexes 9 and 40 have no text and give an empty string, not a null pointer, so a caller can
    // use the result as it is.
    EXPECT_STREQ(TimeBaseText(9), "");
    EXPECT_STREQ(TimeBaseText(40), "");
    gSavedState.Language = 2;  // German
    EXPECT_STREQ(TimeBaseText(34), "1 Min/div.");
    EXPECT_STREQ(TimeBaseText(39), "1 Std/div.");
    gSavedState.Language = 1;
    EXPECT_STREQ(TimeBaseText(39), "1 hour/div.");
    gSavedState.Language = language;
}

// ------------------------------------------------------------ the page

TEST_F(FtPage, BindsEveryNameAndArmsItsTimer) {
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->BindElements(), S_OK);
    // The count is fixed on purpose: adding or removing an element of the page has to be matched
    // here.
    EXPECT_EQ(kFtElementCount, 537);
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerFtRefresh, &period));
    EXPECT_EQ(period, 55u);
    EXPECT_NE(gXamlTracePixels, nullptr) << "the chart bitmap is attached";
    // The indexes the code uses.
    auto chart = page->Get<IXRGrid>(kFt_grdFt);
    // Some children of the chart grid are reached by number instead of by name. An element
    // inserted ahead of them shifts the numbers, and the code would then work on another grid
    // without any binding failing.
    XRPtr<IXRGrid> grid;
    GetChildGrid(chart, 3, std::addressof(grid));
    EXPECT_EQ(grid.Get(), page->Get<IXRGrid>(kFt_grd2Reticule).Get());
    GetChildGrid(chart, 23, std::addressof(grid));
    EXPECT_EQ(grid.Get(), page->Get<IXRGrid>(kFt_grdMesureFt).Get());
    GetChildGrid(chart, 24, std::addressof(grid));
    EXPECT_EQ(grid.Get(), page->Get<IXRGrid>(kFt_grdCalculFt).Get());
}

// The chart bitmap of a new page is written once from the picture the
// renderer last presented: every pixel of it, none left at zero.
TEST_F(FtPage, ANewChartBitmapStartsAsThePictureLastPresented) {
    const size_t count = static_cast<size_t>(gTraceBitmapBytes) / sizeof(uint32_t);
    // The stride counts pixels, not bytes: stride times height equals the number of 32-bit values.
    ASSERT_EQ(count, static_cast<size_t>(gTraceBitmapStride) * gTraceBitmapHeight);
    // The fixed top byte keeps every pixel different from zero. The multiplier is odd, so
    // neighbouring pixels get different low bits, and a shifted or repeated copy shows up as well
    // as a missing one.
    for (size_t i = 0; i < count; ++i) gTraceShowBitmap[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
    ASSERT_TRUE(AttachChartBitmap(nullptr));
    ASSERT_NE(gXamlTracePixels, nullptr);
    size_t differing = 0;
    // Differences are counted instead of checked one by one, so a bad copy gives one failure and
    // not one for every pixel.
    for (size_t i = 0; i < count; ++i) differing += gXamlTracePixels[i] != gTraceShowBitmap[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(gXamlTracePixels[count - 1], gTraceShowBitmap[count - 1]);
}

TEST_F(FtPage, TheBarShowsTheButtonsOfEachSituation) {
    struct Case {
        const char* name;
        uint32_t timeBase;
        uint8_t state;
        uint8_t toFile;
        uint8_t frozen;
        std::vector<int> shown;
    };
    // The last column holds child indexes of the button bar in ascending order. Going from time
    // base 24 to 25 takes away 17 to 25. Freezing at 25 replaces 3 and 5 by 4, 8 and 9. The two
    // runs share state 2 and differ in RecordToFile alone.
    const Case cases[] = {
        {"live at 24: trigger controls", 24, 0, 0, 0, {0, 2, 3, 5, 6, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
        {"live at 25", 25, 0, 0, 0, {0, 2, 3, 5, 6}},
        {"frozen", 25, 0, 0, 1, {0, 2, 4, 6, 8, 9}},
        {"file run", 25, 2, 1, 0, {5, 6}},
        {"memory run", 25, 2, 0, 0, {0, 1, 6}},
    };
    for (const Case& c : cases) {
        // The situation is set before the page opens, so the bar is built for it. The explicit
        // refresh afterwards must lead to the same buttons.
        gSetup.DisplayTimeBaseIndex = c.timeBase;
        gSetup.RecordToFile = c.toFile;
        gAcquisitionState = c.state;
        gTraceHold = c.frozen;
        Page_Ft* page = Open();
        ASSERT_NE(page, nullptr);
        page->RefreshDisplayPanel();
        EXPECT_EQ(VisibleBarChildren(page), c.shown) << c.name;
    }
}

TEST_F(FtPage, EveryTextFitsInEachLanguage) {
    gSetup.ReadoutCount = 0;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // Time base 24 brings in the trigger controls, so their texts are measured too. With six
        // languages this makes 18 loads of the page.
        for (uint32_t timeBase : {24u, 25u, 39u}) {
            gSetup.DisplayTimeBaseIndex = timeBase;
            Open();
            // ADD_FAILURE lets the loops go on, so one run lists the clipped texts of all
            // languages, each with its language and time base.
            for (const std::string& line : ClippedTexts()) ADD_FAILURE() << int(language) << " " << timeBase << ": " << line;
        }
    }
}

TEST_F(FtPage, TheTimeBaseStandsAloneUnderTheChartAndOnItsButton) {
    gSetup.DisplayTimeBaseIndex = 26;
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    auto axis = page->Get<IXRGrid>(kFt_grdEchelleXFt);
    // The axis has eleven labels. In this state the middle one, index 5, carries the time base and
    // the other ten are hidden.
    for (int i = 0; i < 11; ++i) {
        XRPtr<IXRTextBlock> label;
        GetChildTextBlock(axis, i, std::addressof(label));
        XRVisibility v;
        label->GetVisibility(&v);
        EXPECT_EQ(v == XRVisibility_Visible, i == 5) << i;
    }
    EXPECT_EQ(ChildText(axis, 5), u"200 ms/div.");
    // Code 28 brings every label back.
    DispatchUiCommand(28, nullptr);
    XRPtr<IXRTextBlock> first;
    // Label 0 was among the hidden ones above, so finding it visible shows that the command had an
    // effect.
    GetChildTextBlock(axis, 0, std::addressof(first));
    XRVisibility v;
    first->GetVisibility(&v);
    EXPECT_EQ(v, XRVisibility_Visible);
}

TEST_F(FtPage, TilesShowTheirChannelsValuesOrOff) {
    gChannelValues[0] = 32768;  // the middle of A1's scale
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    auto a1 = page->TileGrid(0);
    auto a3 = page->TileGrid(2);
    EXPECT_EQ(ChildText(a1, 1), u"A1 ");
    // The digits after the sign depend on the channel's range and format, so the check ends at the
    // sign.
    EXPECT_EQ(ChildText(a1, 2).substr(0, 1), u"=");
    EXPECT_EQ(ChildText(a3, 1), u"A3 ");
    // A3 has no value to show: it keeps its name, reads Off, and a dash stands in the text behind
    // it.
    EXPECT_EQ(ChildText(a3, 2), u"= Off");
    EXPECT_EQ(ChildText(a3, 3), u"-");
    // Module A's page without recorded function channels: FA1..FA4 blank.
    EXPECT_EQ(ChildText(page->TileGrid(20), 1), u"");
}

TEST_F(FtPage, CodeThirtyThreeReattachesTheSharedShapesAndCreatesNothing) {
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    auto area = page->Get<IXRGrid>(kFt_grdVoieFt);
    int before = 0;
    GetChildCount(area, &before);
    EXPECT_EQ(before, 2) << "the polylines of the two recorded channels";
    // The polylines are already children of this grid when the command runs. Attaching them again
    // without taking them out first would raise the count above two.
    DispatchUiCommand(33, nullptr);
    int after = 0;
    GetChildCount(area, &after);
    EXPECT_EQ(after, before);
    XRPtr<IXRUIElement> first;
    XRPtr<IXRUIElementCollection> children;
    area->GetChildren(&children);
    children->GetItem(0, &first);
    // Comparing the pointers shows that the child is the shared polyline itself and not one that
    // the page made for its own use.
    EXPECT_EQ(first.Get(), gTracePolylines[0].Get());
}

TEST_F(FtPage, TheTimerStopsOnAnotherPageAndForgetsThePage) {
    Open();
    ASSERT_TRUE(TimerSet(kTimerFtRefresh));
    // The id alone is changed and no navigation takes place, so the timer is still set at this
    // point. Its handler has to notice on the next tick that the page is no longer current, and
    // then stop the timer and drop the page pointer.
    gCurrentPageId = 17;
    Tick(kTimerFtRefresh);
    EXPECT_FALSE(TimerSet(kTimerFtRefresh));
    EXPECT_EQ(LiveFtPage(), nullptr);
    // 10 is the id under which the F(t) page counts as current.
    gCurrentPageId = 10;
}

TEST_F(FtPage, ATickScrollsNewRowsAndAsksForTheShapes) {
    Open();
    // Loading the page may log commands of its own. Emptying the log here means that a 33 found
    // below comes from the tick.
    TakeLoggedUiCommands();
    for (int i = 0; i < 30; ++i) StoreTraceRow();
    Tick(kTimerFtRefresh);
    bool refreshed = false;
    // Other commands may be logged beside it, so the whole list is searched and neither the order
    // nor the number matters.
    for (const auto& command : TakeLoggedUiCommands()) refreshed = refreshed || command.code == 33;
    EXPECT_TRUE(refreshed) << "new rows were drawn";
}

TEST_F(FtPage, TheScaleOfAScreenShowsItsChannelsRange) {
    // A range of 10 around a zero in the middle runs from 5 to -5. Divided by 10 for the exponent
    // form, the first graduation reads 0.5 and the last, index 10, reads -0.5.
    gSetup.range[0] = 10.0f;
    gSetup.zeroPosition[0] = 0.0f;
    gSetup.positionEcran[0] = 0;
    gSetup.formatISO[0] = 2;  // exponent form: divided by 10
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    auto screen = page->Get<IXRGrid>(kFt_grdFt1_1);
    XRPtr<IXRGrid> graduations;
    GetChildGrid(screen, 1, std::addressof(graduations));
    EXPECT_EQ(ChildText(graduations, 0), u"0.5");
    EXPECT_EQ(ChildText(graduations, 10), u"-0.5");
}

TEST_F(FtPage, TheTopAndBottomValuesTakeARowEachAndAFifteenthIsHidden) {
    gSetup.BoundaryMultiple = 0;
    // Twenty recorded channels are more than the fourteen rows can take. Every row must be in use,
    // and the channels left over must not add rows to the grid.
    for (int c = 0; c < 20; ++c) ChannelSetAdd(&gSetup.RecordedChannels, c);
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    auto top = page->Get<IXRGrid>(kFt_grdMax1_1);
    int rows = 0;
    GetChildCount(top, &rows);
    EXPECT_EQ(rows, 14);
    for (int r = 0; r < rows; ++r) {
        XRPtr<IXRTextBlock> text;
        GetChildTextBlock(top, r, std::addressof(text));
        XRVisibility v;
        text->GetVisibility(&v);
        EXPECT_EQ(v, XRVisibility_Visible) << r;
    }
}

TEST_F(FtPage, WithNothingShownTheCursorChannelKeepsItsSelection) {
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    // The set is cleared after the page has opened because a load fills it again from the display
    // page.
    ChannelSetClear(&gSetup.MeterChannels);
    // With an empty set there is no shown channel to move the selection to. Channel 7 must stay
    // and not be replaced by 0 or an invalid number.
    gFtSelectedChannel = 7;
    page->RefreshCursorChannelCaption();
    EXPECT_EQ(gFtSelectedChannel, 7);
}

TEST_F(FtPage, AReviewRefreshWaitsForRoomInTheQueue) {
    Open();
    const uint8_t count = gUiActionCount;
    // The count alone is raised and no action is placed in the queue, so it has to be put back
    // before anything works the queue off.
    gUiActionCount = kUiActionSlots;  // a full queue
    gFtReviewRefreshPending = 1;
    gFtReviewRefreshTicks = 10;
    Tick(kTimerFtRefresh);
    EXPECT_EQ(gFtReviewRefreshPending, 1) << "kept for the next tick";
    gUiActionCount = count;
    gFtReviewRefreshPending = 0;
    gFtReviewRefreshTicks = 0;
}

TEST_F(FtPage, TheZoneIsReadFromAnotherThreadWhilePagesLoad) {
    std::atomic<bool> stop{false};
    // GetTraceZone is static, so the reader needs no page pointer, which every load replaces. It
    // may get the zone from before or after a load, but never a negative centre.
    std::thread reader([&stop] {
        while (!stop) {
            float height = 0, centre = 0;
            Page_Ft::GetTraceZone(1, &height, &centre);
            EXPECT_GE(centre, 0.0f);
        }
    });
    for (int i = 0; i < 5; ++i) Open();
    // The flag must be set before the join, as the reader loops until it sees it.
    stop = true;
    reader.join();
}

}  // namespace

namespace {

TEST_F(FtPage, AMissingNameFailsTheBindingAndTheOthersStayBound) {
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    {
        // The element leaves the tree and, with its last reference, the
        // page's names.
        auto exit = page->Get<IXRButton>(kFt_btnPleinEcranFt);
        ASSERT_TRUE(exit);
        // The local reference ends with this block, before the names are bound again. If it were
        // kept longer, the element and its name would live on and the binding would not fail.
        page->Get<IXRGrid>(kFt_grdFt)->Children().Remove(exit.Get());
    }
    EXPECT_EQ(page->BindElements(), E_FAIL);
    EXPECT_FALSE(page->Get<IXRButton>(kFt_btnPleinEcranFt));
    // One missing name makes the result E_FAIL but leaves the rest usable: code that runs after a
    // failed binding has to test the element it needs, not the page as a whole.
    EXPECT_TRUE(page->Get<IXRGrid>(kFt_grdFt));
    EXPECT_TRUE(page->Get<IXRUIElement>(kFt_usrStatusFt));
}

TEST_F(FtPage, TheLogicDiagramTakesOneOfItsThreePlaces) {
    // Outside the screens the diagram stands above them for position 0 and below them for position
    // 1. Inside them it takes the middle grid.
    struct Case {
        uint8_t outside;
        uint8_t bottom;
        FtElement shown;
    } const cases[] = {
        {1, 0, kFt_grdVoieLogiqueH},
        {1, 1, kFt_grdVoieLogiqueL},
        {0, 1, kFt_grdVoieLogiqueM},
    };
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 5;
    for (const Case& c : cases) {
        gLogicOutsideScreens = c.outside;
        gSetup.LogicPosition = c.bottom;
        Page_Ft* page = Open();
        ASSERT_NE(page, nullptr);
        page->PlaceLogicDiagram();
        // All three grids are checked in each case, so a diagram left visible in the place of the
        // previous case is a failure.
        for (FtElement e : {kFt_grdVoieLogiqueH, kFt_grdVoieLogiqueM, kFt_grdVoieLogiqueL}) {
            XRVisibility v;
            page->Get<IXRGrid>(e)->GetVisibility(&v);
            EXPECT_EQ(v == XRVisibility_Visible, e == c.shown) << int(c.outside) << int(c.bottom) << " " << e;
        }
        int lines = 0;
        GetChildCount(page->Get<IXRGrid>(c.shown), &lines);
        EXPECT_EQ(lines, 5) << "one polyline a logic channel";
    }
    // This flag is not part of gSetup and has to be put back separately.
    gLogicOutsideScreens = 0;
}

TEST_F(FtPage, AThresholdOverAnEmptySpanPlacesNoLine) {
    // A range of zero leaves no span to place a level in: the height would come from a division by
    // zero. The enabled threshold must therefore produce no points at all.
    gSetup.range[0] = 0.0f;
    SetupThresholdEnable(gSetup, 0, 0) = 1;
    // The point collection is shared and may hold points of an earlier test. Emptied here, it
    // contains what the calls below put in.
    gAuxTracePoints[0]->Clear();
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    page->UpdateThresholdLines();
    // The start value of -1 keeps a count that was never written from passing as zero.
    int points = -1;
    gAuxTracePoints[0]->GetCount(&points);
    EXPECT_EQ(points, 0);
    // With a range of 10 the level 0 lies inside the span, and two points, the ends of one
    // straight line, are written.
    gSetup.range[0] = 10.0f;
    SetSetupThreshold(gSetup, 0, 0, 0.0f);
    page->UpdateThresholdLines();
    gAuxTracePoints[0]->GetCount(&points);
    EXPECT_EQ(points, 2) << "a level inside a real span is drawn";
}

TEST_F(FtPage, TheTemplateViewScalesItsChannelInColumnZeroWhateverItsNumber) {
    gFtMemoryView = 1;
    // The template is drawn alone, so its scale belongs in column 0 even for channel 20. Using the
    // channel number as the column would leave child 1, the graduations of column 0, collapsed.
    gTemplateChannel = 20;
    gSetup.range[20] = 10.0f;
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    page->UpdateValueScales(-1);
    XRPtr<IXRGrid> graduations;
    GetChildGrid(page->Get<IXRGrid>(kFt_grdFt1_1), 1, std::addressof(graduations));
    XRVisibility v;
    graduations->GetVisibility(&v);
    EXPECT_EQ(v, XRVisibility_Visible);
    gFtMemoryView = 0;
}

TEST_F(FtPage, AReviewedRecordNarrowsTheShownChannelsAfterTheRebuild) {
    gStoredAcquisitionShown = 1;
    ChannelSetClear(&gStoredRecordChannels);
    ChannelSetAdd(&gStoredRecordChannels, 0);
    // Channel 150 is in the record but not on module A's page. The result is what both have in
    // common, A1 alone, so the record must not add channels. The load fills the set from the page
    // first and narrows it second; the other way round the page would widen it again.
    ChannelSetAdd(&gStoredRecordChannels, 150);
    Open();
    EXPECT_EQ(CountSelectedChannels(gSetup.MeterChannels), 1) << "A1 alone of module A's page";
    EXPECT_TRUE(ChannelSetHas(gSetup.MeterChannels, 0));
    gStoredAcquisitionShown = 0;
    ChannelSetClear(&gStoredRecordChannels);
}

}  // namespace

namespace {

// A page table held by another thread through the whole load: the page
// cannot read its display page, and the setup's shown set stays as it was.
TEST_F(FtPage, ABusyPageTableLeavesTheShownChannelsAsTheyWere) {
    ChannelSetClear(&gSetup.MeterChannels);
    // Two channels are chosen so that a rebuild, which gives twenty, cannot be mistaken for the
    // set being kept.
    ChannelSetAdd(&gSetup.MeterChannels, 0);
    ChannelSetAdd(&gSetup.MeterChannels, 5);
    const ChannelSet before = gSetup.MeterChannels;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        ASSERT_EQ(LockDisplayPages(), 0);
        // This is set once the lock is held, so the page starts loading with the table already
        // taken.
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        UnlockDisplayPages();
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The lock is released only after this call returns. The load must therefore give up waiting
    // for the table by itself, or the test would never end.
    Open();
    release = true;
    holder.join();
    EXPECT_EQ(memcmp(&gSetup.MeterChannels, &before, sizeof before), 0) << "the shown set kept";
    // With the table free again, the next load takes module A's page.
    ShowPage(2);
    Open();
    EXPECT_EQ(CountSelectedChannels(gSetup.MeterChannels), 20) << "A1 to A20";
}

TEST_F(FtPage, TheScreenCountIsBoundedByTheShownChannels) {
    // The expected count is the smaller of the shown channels and the screens set, but at least 1
    // so that the chart keeps a screen to divide by.
    struct Case {
        int shown;
        uint8_t screens;
        uint8_t expected;
    } const cases[] = {
        {3, 5, 3},   // three shown with five screens set gives three
        {0, 4, 1},   // nothing shown: one screen
        {24, 4, 4},
    };
    for (const Case& c : cases) {
        DisplayPage& page = gDisplayPages.Pages[kFirstModulePage];
        for (int s = 0; s < 24; ++s) page.SlotChannel[s] = s < c.shown ? s : -1;
        // The shown set as the previous visit of the page left it.
        ChannelSetClear(&gSetup.MeterChannels);
        for (int s = 0; s < c.shown; ++s) ChannelSetAdd(&gSetup.MeterChannels, s);
        // This is written anew for every case because opening the page stores the lowered count
        // back into the setup.
        gSetup.ChartLayout.BandCount = c.screens;
        Page_Ft* page_ = Open();
        ASSERT_NE(page_, nullptr);
        EXPECT_EQ(gSetup.ChartLayout.BandCount, c.expected) << c.shown << " shown, " << int(c.screens) << " set";
        EXPECT_EQ(page_->screenCount, c.expected);
        // The reticle of that many screens is the one shown.
        for (int n = 1; n <= 10; ++n) {
            XRVisibility v;
            // The ten reticle grids must stay consecutive in FtElement, since the one for n
            // screens is found by adding n - 1 to the first.
            page_->Get<IXRGrid>(static_cast<FtElement>(kFt_grd1Reticule + n - 1))->GetVisibility(&v);
            EXPECT_EQ(v == XRVisibility_Visible, n == c.expected) << n;
        }
    }
}

}  // namespace

namespace {

// The main loop's writes of the setup and the channel scales, under the data
// lock, while the page loads, lays out and refreshes: ThreadSanitizer sees
// every read of the page's set-up and handlers ordered by that lock.
TEST_F(FtPage, TheSetUpAndTheRefreshersReadTheSetupUnderTheDataLock) {
    std::atomic<bool> stop{false};
    // The range is read before the thread starts, as a read without the lock afterwards would
    // itself be unordered. The thread writes the same value back, so the picture does not change
    // and the order of access is all that is tested.
    const float range = gSetup.range[0];
    std::thread mainLoop([&stop, range] {
        while (!stop) {
            // The lock ends with each pass of the loop, which gives the page its turn between two
            // writes.
            OsMutexLock data(gDataMutex, kDataMutexWaitMs);
            gSetup.range[0] = range;
            gSetup.ShowBoundary = 1;
            gSetup.AnalysisMode = 0;
            gScaleExponent[0] = 0;
        }
    });
    for (int i = 0; i < 3; ++i) {
        Page_Ft* page = Open();
        ASSERT_NE(page, nullptr);
        for (uint32_t code : {23u, 27u, 28u, 32u, 33u, 34u}) DispatchFtPageCommand(code);
        Tick(kTimerFtRefresh);
    }
    stop = true;
    mainLoop.join();
}

// Power-analysis items set as the analysis would leave them: the mode itself
// is not entered, its items and ranges are.
class FtPowerPage : public FtPage {
protected:
    // The item tables lie outside gSetup, so they are saved here in addition to what the base
    // class does. TearDown goes the opposite way and leaves the base class until last.
    void SetUp() override {
        FtPage::SetUp();
        std::memcpy(items_, gEpaItems, sizeof items_);
        std::memcpy(tops_, gEpaItemTop, sizeof tops_);
        std::memcpy(bottoms_, gEpaItemBottom, sizeof bottoms_);
        std::memcpy(units_, gEpaItemUnit, sizeof units_);
    }
    void TearDown() override {
        std::memcpy(gEpaItems, items_, sizeof items_);
        std::memcpy(gEpaItemTop, tops_, sizeof tops_);
        std::memcpy(gEpaItemBottom, bottoms_, sizeof bottoms_);
        std::memcpy(gEpaItemUnit, units_, sizeof units_);
        gFtCursorsShown = 0;
        gCursorMode = 0;
        gFtSelectedChannel = 0;
        FtPage::TearDown();
    }
    // Item k: a voltage item of -100..100 V shown over its window, or a
    // plain channel item of A1.
    static void SetItem(int k, bool channelItem, float bottom = -100.0f, float top = 100.0f) {
        // The descriptor is written to the live table and to the setup, so that both name the same
        // item. The window from 0 to 10000 covers the whole range: items of -100 to 100 then show
        // 100 and -100 at the ends of their scale.
        gEpaItems[k] = channelItem ? MakeEpaItem(kEpaItemChannel, 0, 0, 0) : MakeEpaItem(kEpaItemVoltage, 0, 0);
        gSetup.ItemDescriptors[k] = gEpaItems[k];
        gEpaItemBottom[k] = bottom;
        gEpaItemTop[k] = top;
        std::snprintf(gEpaItemUnit[k], kEpaItemUnitSize, "V");
        gSetup.ItemWindowLow[k] = 0.0f;
        gSetup.ItemWindowHigh[k] = 10000.0f;
    }
    // Here count is the number of items defined and shown holds the indexes of those displayed, so
    // every index must be below count. Analysis mode is switched on as a side effect.
    static void Show(std::initializer_list<int> shown, int count) {
        gSetup.AnalysisMode = 1;
        gSetup.AnalysisItemCount = static_cast<uint8_t>(count);
        ChannelSetClear(&gSetup.ShownItems);
        for (int k : shown) ChannelSetAdd(&gSetup.ShownItems, k);
    }
    // A missing grid, a failed call or an absent child counts as not visible.
    static bool Visible(const XRPtr<IXRGrid>& grid, int child) {
        XRPtr<IXRUIElement> element;
        XRPtr<IXRUIElementCollection> children;
        if (!grid || FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(child, &element)) || !element)
            return false;
        XRVisibility v;
        element->GetVisibility(&v);
        return v == XRVisibility_Visible;
    }
    // Each byte becomes one UTF-16 unit, which is right for plain ASCII texts.
    static std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }
    // A bar button's caption: its content, or the caption of its panel.
    static std::u16string Caption(const XRPtr<IXRGrid>& bar, int child) {
        XRPtr<IXRUIElement> element;
        XRPtr<IXRUIElementCollection> children;
        bar->GetChildren(&children);
        children->GetItem(child, &element);
        auto* button = dynamic_cast<IXRButton*>(element.Get());
        if (!button) return u"";
        XRValue content;
        button->GetContent(&content);
        std::u16string text = content.string;
        if (auto* panel = content.type == XRValueType_Object ? dynamic_cast<IXRPanel*>(content.object.Get()) : nullptr)
            text = ChildText(XRPtr<IXRGrid>(dynamic_cast<IXRGrid*>(panel)), 1);
        // The text is a copy by now, so the value can be released. That must not happen earlier,
        // as the panel is reached through the object it holds.
        FreeXRValue(&content);
        return text;
    }
    // The sizes of these copies steer the memcpy calls in both directions, so they must match the
    // global tables exactly.
    uint32_t items_[kAnalysisItemSlots];
    float tops_[kAnalysisItemSlots];
    float bottoms_[kAnalysisItemSlots];
    char units_[kAnalysisItemSlots][kEpaItemUnitSize];
};

TEST_F(FtPowerPage, ItemsOfOneRangeShareAScaleAndStackTheirTitles) {
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    gSetup.range[0] = 10.0f;
    gSetup.zeroPosition[0] = 0.0f;
    gSetup.positionEcran[0] = 0;
    SetItem(0, false);
    SetItem(1, false);
    SetItem(2, true);
    Show({0, 1, 2}, 3);
    // The screen count is set directly on the page, past the limit that a load applies, and the
    // scales are then laid out for it.
    page->screenCount = 1;
    page->RefreshScalePanels();
    auto screen = page->Get<IXRGrid>(kFt_grdFt1_1);
    XRPtr<IXRGrid> graduations;
    GetChildGrid(screen, 1, std::addressof(graduations));
    EXPECT_EQ(ChildText(graduations, 0), u"100");
    EXPECT_EQ(ChildText(graduations, 10), u"-100");
    // Item 1 shares column 0's graduations: its title stands in column 1,
    // whose line and graduations stay collapsed.
    char label[kEpaItemLabelSize];
    // A screen has three children for each column k: the line at 3k, the graduations at 3k + 1 and
    // the title at 3k + 2. Items 0 and 1 therefore have their titles at 2 and 5.
    for (int k = 0; k < 2; ++k) {
        FormatEpaItemLabel(label, k, 0);
        EXPECT_EQ(ChildText(screen, 3 * k + 2), Wide(label) + u" [V]") << k;
    }
    EXPECT_FALSE(Visible(screen, 3));
    EXPECT_FALSE(Visible(screen, 4));
    // The channel item has a range of its own: column 2, A1's -5..5 V.
    EXPECT_TRUE(Visible(screen, 6));
    GetChildGrid(screen, 7, std::addressof(graduations));
    EXPECT_EQ(ChildText(graduations, 0), u"5");
    EXPECT_EQ(ChildText(graduations, 10), u"-5");
    FormatEpaItemLabel(label, 2, 0);
    char unit[32] = "";
    // A channel item takes its unit from the channel, with the prefix of the channel's scale
    // exponent, and not from the item's own unit text.
    AppendPrefixAndUnit(unit, 0, gScaleExponent[0]);
    EXPECT_EQ(ChildText(screen, 8), Wide(label) + u" [" + Wide(unit) + u"]");
}

TEST_F(FtPowerPage, ItemsAreSpreadOverTheScreensByTheirPlaceAmongTheShown) {
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    // Item k gets the limits -10(k + 1) and 10(k + 1), so the top graduation tells which item a
    // screen shows: 40 is item 3 and 60 is item 5.
    for (int k = 0; k < 6; ++k) SetItem(k, false, -10.0f * (k + 1), 10.0f * (k + 1));
    // Items 3 and 5 shown on two screens: by their index they would fall
    // on screens 3 and 5 of two.
    Show({3, 5}, 6);
    page->screenCount = 2;
    page->RefreshScalePanels();
    // In these names the first number is the screen and the second the number of screens.
    const FtElement screens[2] = {kFt_grdFt1_2, kFt_grdFt2_2};
    for (int d = 0; d < 2; ++d) {
        XRPtr<IXRGrid> graduations;
        GetChildGrid(page->Get<IXRGrid>(screens[d]), 1, std::addressof(graduations));
        EXPECT_EQ(ChildText(graduations, 0), d == 0 ? u"40" : u"60") << "screen " << d;
    }
    gSetup.BoundaryMultiple = 0;
    page->RefreshScalePanels();
    for (int d = 0; d < 2; ++d) {
        const int item = d == 0 ? 3 : 5;
        char lower[kValueTextSize] = "";
        char upper[kValueTextSize] = "";
        // The lower bound comes first in this call. Swapped buffers would put the bottom value in
        // the top grid.
        FormatEpaItemBounds(lower, upper, item, 1);
        auto top = page->Get<IXRGrid>(d == 0 ? kFt_grdMax1_2 : kFt_grdMax2_2);
        auto bottom = page->Get<IXRGrid>(d == 0 ? kFt_grdMin1_2 : kFt_grdMin2_2);
        EXPECT_TRUE(Visible(top, 0)) << d;
        EXPECT_EQ(ChildText(top, 0), Wide(upper)) << d;
        EXPECT_EQ(ChildText(bottom, 0), Wide(lower)) << d;
        // Each screen has one item, so the second row must be collapsed. A visible one would mean
        // that the items were not divided between the screens.
        EXPECT_FALSE(Visible(top, 1)) << "one item a screen";
    }
}

TEST_F(FtPowerPage, TheLevelCursorsOfAnItemShowItsLimitsInsteadOfTheCalibre) {
    Page_Ft* page = Open();
    ASSERT_NE(page, nullptr);
    SetItem(0, false);
    SetItem(1, true);
    struct Case {
        const char* name;
        uint8_t analysis;
        int selected;
        bool limits;
    } const cases[] = {
        {"a voltage item", 1, 0, true},
        {"a channel item", 1, 1, false},
        {"outside power analysis", 0, 0, false},
    };
    for (const Case& c : cases) {
        Show({0, 1}, 2);
        // Show switches power analysis on, so the mode of the case has to be written after it.
        gSetup.AnalysisMode = c.analysis;
        gFtCursorsShown = 1;
        gCursorMode = 1;
        // In power analysis the selection is an item index, otherwise a channel number. The first
        // and the last case both select 0, yet the limit buttons 26 and 27 replace button 12 in
        // the first alone.
        gFtSelectedChannel = c.selected;
        page->RefreshCursorButtons();
        auto bar = page->Get<IXRGrid>(kFt_grdBoutonsFt);
        EXPECT_EQ(Visible(bar, 12), !c.limits) << c.name;
        EXPECT_EQ(Visible(bar, 26), c.limits) << c.name;
        EXPECT_EQ(Visible(bar, 27), c.limits) << c.name;
        EXPECT_TRUE(Visible(bar, 10)) << c.name;
    }
    // In power analysis the cursor button names the item.
    gSetup.AnalysisMode = 1;
    gFtSelectedChannel = 1;
    page->RefreshCursorChannelCaption();
    char label[kEpaItemLabelSize];
    FormatEpaItemLabel(label, 1, 0);
    const std::u16string caption = Caption(page->Get<IXRGrid>(kFt_grdBoutonsFt), 10);
    // The label is searched for and not compared as a whole, since the caption may hold other text
    // around it.
    EXPECT_NE(caption.find(Wide(label)), std::u16string::npos) << std::string(caption.begin(), caption.end());
}

}  // namespace
