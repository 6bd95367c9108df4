// The XY page on a headless host: its binding and square, the bar of each
// situation, the read-out rules, the panel lines, the scales' rules, the
// cursors' hit rule, zoom and undo, the background picture's refusals, the
// computing banner, a busy page copy and every language unclipped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/channel_scale_apply.h"
#include "core/value_format.h"
#include "core/channel_set.h"
#include "core/legacy_drawing.h"
#include "core/saved_state.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/trace_bitmaps.h"
#include "display/trace_column.h"
#include "display/trace_cursors.h"
#include "display/trace_view.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/xaml_elements.h"
#include "tests/ui/shell/shell_fixture.h"
#include "tests/ui/unclipped.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/xy/page_xy.h"

namespace {

// ------------------------------------------------------------ pure rules

TEST(XyPanelLines, TheRecordedChannelsInOrderWithTheXChannelLeftOut) {
    ChannelSet recorded{};
    for (int c : {0, 1, 5, 204, 243}) ChannelSetAdd(&recorded, c);
    recorded.FunctionFlag = 1;
    const std::vector<int> expected = {0, 5, 204, 243, -1};
    for (size_t line = 0; line < expected.size(); ++line)
        EXPECT_EQ(XyPanelLineChannel(recorded, 1, static_cast<int>(line)), expected[line]) << line;
    // Without the function flag the function channels take no line.
    recorded.FunctionFlag = 0;
    EXPECT_EQ(XyPanelLineChannel(recorded, 1, 2), -1);
    // A channel past 207 still gets a line: the ten lines follow the record.
    ChannelSet many{};
    for (int c = 190; c < 200; ++c) ChannelSetAdd(&many, c);
    EXPECT_EQ(XyPanelLineChannel(many, 0, 9), 199);
}

// Positions are thousandths of the plot. A cursor less than 25 away from the touch takes it, the
// second one if both are that near; with neither near, the active cursor stays active. At 210 both
// cursors are 10 away, so 1 wins although 0 was active.
TEST(XyCursorHits, TheTouchedCursorBecomesActive) {
    struct Case {
        int position, cursor0, cursor1, active, expected;
    } const cases[] = {
        {124, 100, 600, 1, 0},  // 24 thousandths from cursor 0
        {130, 100, 600, 1, 1},  // 30 away: the active one moves
        {125, 100, 600, 1, 1},  // 25 is no longer near
        {210, 200, 220, 0, 1},  // near both: the second wins
        {990, 100, 985, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XyActiveCursorAfterTouch(c.position, c.cursor0, c.cursor1, c.active), c.expected) << c.position;
}

// The rules under test read the global setup, so it is copied before a test changes it and put
// back afterwards; otherwise a format or channel type set here would leak into later tests.
class XyScales : public ::testing::Test {
protected:
    void SetUp() override { saved_ = gSetup; }
    void TearDown() override { gSetup = saved_; }
    SetupRecord saved_;
};

TEST_F(XyScales, ExponentsAndTheTemperatureRuleHoldOnBothAxes) {
    gSetup.formatISO[3] = 2;
    EXPECT_EQ(XyScaleExponent(3, 1234.0), 1) << "number format 2 divides by 10";
    gSetup.formatISO[3] = 0;
    // With format 0 the exponent follows the value in steps of three: 1234 is 1.234 thousand,
    // hence 3, and 0.05 is 50 thousandths, hence -3 rather than -2.
    EXPECT_EQ(XyScaleExponent(3, 1234.0), 3);
    EXPECT_EQ(XyScaleExponent(3, 0.05), -3);
    // Channel 4 is undivided for these three types and divided again once its type is 0, so the
    // answer comes from the type and not from the channel number.
    for (uint8_t type : {2, 3, 7}) {
        gSetup.ChannelType[4] = type;
        EXPECT_TRUE(XyScaleUndivided(4)) << int(type);
    }
    gSetup.ChannelType[4] = 0;
    EXPECT_FALSE(XyScaleUndivided(4));
    EXPECT_FALSE(XyScaleUndivided(204)) << "function channels are divided";
}

// A 2 x 2 24-bit BMP: blue, green / red, white, bottom row first.
std::vector<uint8_t> SmallBmp(int32_t width = 2, int32_t height = 2) {
    // 54 bytes of headers (14 + 40), then two rows of 8: two pixels of 3 bytes make 6, and BMP
    // rows are padded to a multiple of 4. The buffer keeps this size whatever width and height are
    // passed; those only go into the header.
    std::vector<uint8_t> b(54 + 16, 0);
    // Several header fields sit at offsets that are not multiples of 4, so they are copied
    // bytewise instead of written through a pointer. The copy keeps the host's byte order, which
    // must be little-endian to match the format.
    auto put32 = [&b](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    put32(34, 16);
    // Pixels are stored blue, green, red: FF 00 00 is blue and 00 00 FF is red. The two zeros
    // after every second pixel are the row padding.
    const uint8_t rows[16] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    std::memcpy(&b[54], rows, 16);
    return b;
}

TEST(XyPicture, ABmpDecodesAndABrokenOrHugeOneIsRefused) {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(DecodeXyPicture(SmallBmp(), &width, &height, &pixels));
    // The size is asserted, not just expected, because the checks below index four pixels.
    ASSERT_EQ(width, 2);
    ASSERT_EQ(height, 2);
    // The file holds the bottom row first; the rows come out top first.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[1] & 0xFFFFFF, 0xFFFFFFu);
    // Index 2 starts the second row out, which is the first row in the file. The mask leaves the
    // top byte out of the comparison.
    EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0x00FF00u);
    std::vector<uint8_t> truncated = SmallBmp();
    // 60 bytes keep the whole header but only 6 of the 16 pixel bytes, so the header still reads
    // as a valid 2 x 2 picture.
    truncated.resize(60);
    EXPECT_FALSE(DecodeXyPicture(truncated, &width, &height, &pixels)) << "truncated";
    EXPECT_FALSE(DecodeXyPicture({}, &width, &height, &pixels)) << "missing";
    // 64 bytes are more than the 54 of the headers, so this text is not refused for being too
    // short to hold them.
    std::vector<uint8_t> text(64, 'x');
    EXPECT_FALSE(DecodeXyPicture(text, &width, &height, &pixels)) << "not a picture";
    EXPECT_FALSE(DecodeXyPicture(SmallBmp(5000, 1), &width, &height, &pixels)) << "wider than 4096";
}

// ------------------------------------------------------------ the page

class XyPage : public ShellFixture {
protected:
    void SetUp() override {
        // The copies come before anything below touches these globals; TearDown writes them back.
        saved_ = gSetup;
        pages_ = gDisplayPages;
        state_ = gSavedState;
        ShellFixture::SetUp();
        InitLegacyScreen();
        AllocateTraceBitmaps();
        // Created once and kept for the following tests; the check stops a second mutex from
        // replacing the first.
        if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
        for (int p = 0; p < 2; ++p) {
            DisplayPage& page = gDisplayPages.Pages[kFirstModulePage + p];
            page = DisplayPage{};
            page.PageNumber = kFirstModulePage + p;
            for (int s = 0; s < 24; ++s) {
                // Slots 0 to 19 take analog channels and 20 to 23 function channels: the first
                // page gets 0 to 19 and 204 to 207, the second 20 to 39 and 208 to 211.
                page.SlotChannel[s] = s < 20 ? 20 * p + s : 204 + 4 * p + s - 20;
                page.SlotScreen[s] = -1;
            }
        }
        gDisplayPages.CurrentPage = kFirstModulePage;
        // A second page has to exist for the step test to move on to.
        gDisplayPages.LastPage = kFirstModulePage + 1;
        ChannelSetClear(&gSetup.RecordedChannels);
        // Channel 0, the X channel, is left out on purpose: the binding test checks that opening
        // the page records it.
        ChannelSetAdd(&gSetup.RecordedChannels, 1);
        ChannelSetAdd(&gSetup.RecordedChannels, 2);
        gSetup.RecordedChannels.FunctionFlag = 0;
        gSetup.CursorChannel = 0;
        gSetup.NumericDisplay = 1;
        gSetup.ShowBoundary = 1;
        gSetup.BoundaryMultiple = 1;
        gSetup.AnalysisMode = 0;
        for (int c : {0, 1, 2}) {
            // A range of 10 centred on zero draws the channel from -5 to 5, the limits the zoom
            // test starts from.
            gSetup.range[c] = 10.0f;
            gSetup.zeroPosition[c] = 0.0f;
            gSetup.positionEcran[c] = 0;
        }
        gSavedState.AcquisitionState = 0;
        gSavedState.CustomGrid = 0;
        gChartHasTrace = 0;
        gStoredAcquisitionShown = 0;
        gFullScreen = 0;
        gXyCursorsShown = 0;
    }
    void TearDown() override {
        // Another page is shown first, while the globals still hold the test's values; only then
        // are they put back.
        ShowPage(2);
        gSetup = saved_;
        gDisplayPages = pages_;
        gSavedState = state_;
        // These flags are not part of the three saved copies, so they are reset by hand. The
        // cursor mode matters most: the zoom test sets it to 1, SetUp does not touch it, and the
        // touch test needs 0.
        gChartHasTrace = 0;
        gStoredAcquisitionShown = 0;
        gXyCursorsShown = 0;
        gCursorMode = 0;
        CloseAllMessageWindows();
    }
    // Lays the page out before returning it, so that sizes can be read at once. The checks are
    // EXPECTs because ASSERT only works in a function returning void; callers therefore assert the
    // pointer themselves.
    Page_XY* Open() {
        EXPECT_EQ(ShowPage(9), S_OK);
        Layout();
        Page_XY* page = LiveXyPage();
        EXPECT_NE(page, nullptr);
        return page;
    }
    static std::vector<int> ShownButtons(Page_XY* page) {
        std::vector<int> shown;
        auto bar = page->Get<IXRGrid>(kXy_grdBoutonsXY);
        for (int i = 0; i < 13; ++i) {
            XRPtr<IXRButton> button;
            GetChildButton(bar, i, std::addressof(button));
            // Starts as collapsed, so a child of the bar that is not a button counts as not shown.
            XRVisibility v = XRVisibility_Collapsed;
            if (button) button->GetVisibility(&v);
            if (v == XRVisibility_Visible) shown.push_back(i);
        }
        return shown;
    }
    SetupRecord saved_;
    DisplayPageTable pages_;
    SavedState state_;
};

TEST_F(XyPage, BindsEveryNameAndPlotsInASquareGivenToTheTraceView) {
    Page_XY* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kXyElementCount, 176);
    EXPECT_EQ(page->BindElements(), S_OK);
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(8, &period));
    EXPECT_EQ(period, 56u);
    EXPECT_NE(gXamlTracePixels, nullptr) << "the chart bitmap is published";
    float plot = 0, scale = 0, w = 0, h = 0;
    page->Get<IXRGrid>(kXy_grdXY)->GetActualHeight(&plot);
    page->Get<IXRGrid>(kXy_grdEchelleX)->GetActualHeight(&scale);
    ASSERT_GT(gXyPlotSize.load(), 100.0f);
    // The side of the square is the height of the whole plot area less the strip taken by the X
    // scale.
    EXPECT_FLOAT_EQ(gXyPlotSize.load(), plot - scale);
    page->Get<IXRGrid>(kXy_grdVoieXY)->GetActualWidth(&w);
    page->Get<IXRGrid>(kXy_grdVoieXY)->GetActualHeight(&h);
    EXPECT_FLOAT_EQ(w, gXyPlotSize.load());
    EXPECT_FLOAT_EQ(h, gXyPlotSize.load());
    // The trace view holds whole pixels, so the fractional part of the side is cut off before
    // comparing.
    EXPECT_EQ(gPlotWidth, static_cast<uint16_t>(gXyPlotSize.load())) << "the trace view plots in the square";
    EXPECT_EQ(gSetup.DisplayView, 1);
    EXPECT_EQ(gSetup.DisplayKind, 1);
    EXPECT_NE(ChannelSetHas(gSetup.RecordedChannels, 0), 0) << "the X channel is recorded";
    EXPECT_EQ(ChildText(page->Get<IXRGrid>(kXy_grdBoutonsXY), 1).empty(), true) << "button 1 is a button";
}

TEST_F(XyPage, TheBarFitsTheSituation) {
    struct Case {
        const char* name;
        uint8_t trace, review, state;
        std::vector<int> shown;
        bool barShown;
    } const cases[] = {
        {"idle", 0, 0, 0, {0, 1, 2, 3, 11}, true},
        {"trace on the chart", 1, 0, 0, {0, 3, 7, 8, 9, 11, 12}, true},
        {"review", 0, 1, 0, {0, 3, 5, 7, 11}, true},
        {"running", 1, 0, 2, {0, 3, 7, 8, 9, 11, 12}, false},
    };
    for (const Case& c : cases) {
        // The situation is set before the page is opened, and the page is opened again for every
        // case, so the bar is judged as it is built.
        gChartHasTrace = c.trace;
        gStoredAcquisitionShown = c.review;
        gSavedState.AcquisitionState = c.state;
        Page_XY* page = Open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(ShownButtons(page), c.shown) << c.name;
        // A button reports its own visibility, not that of its parent: the running case lists the
        // same buttons as the case with a trace, and only the bar itself is hidden.
        EXPECT_EQ(Visible(page->Get<IXRGrid>(kXy_grdBoutonsXY).Get()), c.barShown) << c.name;
    }
}

TEST_F(XyPage, TilesShowRecordedValuesAndDimTheOthers) {
    Page_XY* page = Open();
    ASSERT_NE(page, nullptr);
    page->RefreshReadouts();
    auto tile1 = page->TileGrid(1);
    auto tile5 = page->TileGrid(5);
    // Tiles count from 0 and names from 1, so tile 1 is A2. SetUp records channels 1 and 2 but not
    // 5, which is why tile 5 reads Off and is dimmed.
    EXPECT_EQ(ChildText(tile1, 1), u"A2 ");
    EXPECT_NE(ChildText(tile1, 2), u"= Off");
    EXPECT_EQ(ChildText(tile5, 1), u"A6 ");
    EXPECT_EQ(ChildText(tile5, 2), u"= Off");
    EXPECT_EQ(ChildText(tile5, 3), u"-");
    float opacity = 0;
    tile5->GetOpacity(&opacity);
    EXPECT_FLOAT_EQ(opacity, 0.25f);
    tile1->GetOpacity(&opacity);
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    EXPECT_EQ(ChildText(page->TileGrid(20), 1), u"") << "FA1 blank on a module page without function channels";
}

TEST_F(XyPage, TheReadoutsKeepRefreshingAfterAPopupOverThePage) {
    Page_XY* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(TimerSet(8));
    ASSERT_EQ(OpenWindow(10), S_OK);  // pauses the page's timer
    Settle();
    ClosePopup(1);  // and its removal re-arms it
    Settle();
    uint32_t period = 0;
    ASSERT_TRUE(TimerSet(8, &period));
    EXPECT_EQ(period, 56u);
    ASSERT_EQ(LiveXyPage(), page);
    auto tile = page->TileGrid(1);
    XRPtr<IXRTextBlock> value;
    ASSERT_EQ(GetChildTextBlock(tile, 2, std::addressof(value)), S_OK);
    // A marker that no refresh would write. The period alone shows only that some timer 8 is
    // running; the marker vanishing shows that its ticks reach this page.
    value->SetText(u"frozen");
    // A refresh need not come on the first tick: up to eight are allowed, and the loop stops as
    // soon as the text changes.
    for (int tick = 0; tick < 8 && ChildText(tile, 2) == u"frozen"; ++tick) Tick(8);
    EXPECT_NE(ChildText(tile, 2), u"frozen") << "the re-armed timer is the page's own";
    EXPECT_TRUE(TimerSet(8));
}

TEST_F(XyPage, ABusyPageCopyStepsNothing) {
    Page_XY* page = Open();
    ASSERT_NE(page, nullptr);
    std::atomic<bool> held{false}, release{false};
    // The mutex is taken by a second thread, so the step on the test's thread meets a foreign
    // owner. The held flag makes sure the mutex is taken before the step, and release keeps it
    // taken until the checks are done.
    std::thread holder([&] {
        OsWaitForMutex(gXyPageMutex, 1000);
        held = true;
        while (!release) std::this_thread::yield();
        OsReleaseMutex(gXyPageMutex);
    });
    while (!held) std::this_thread::yield();
    // EXPECT and not ASSERT: leaving the test here would destroy a thread that is still joinable,
    // which ends the program.
    EXPECT_EQ(page->StepDisplayPage(1), E_INVALIDARG);
    EXPECT_EQ(gDisplayPages.CurrentPage, kFirstModulePage) << "the display page did not step";
    release = true;
    // After the join the mutex has certainly been given back, so the second step cannot meet it
    // still held.
    holder.join();
    EXPECT_EQ(page->StepDisplayPage(1), S_OK);
    EXPECT_EQ(gDisplayPages.CurrentPage, kFirstModulePage + 1);
    // Slot 0 of the second page is channel 20 x 1 + 0.
    EXPECT_EQ(gXyPageChannelSlots[0], 20) << "the copy follows the step";
}

TEST_F(XyPage, ZoomTwiceThenUndoRestoresTheFirstLimits) {
    gChartHasTrace = 1;
    gXyCursorsShown = 1;
    gXyCursorChannel = 1;
    ASSERT_NE(Open(), nullptr);
    gCursorMode = 1;
    gActiveChannel = 1;
    // In cursor mode 1 the pair at indexes 2 and 3 counts. At 250 and 750 thousandths of -5 to 5
    // they stand at -2.5 and 2.5, so the zoom leaves a range of 5.
    gCursorPositions[2] = 250;
    gCursorPositions[3] = 750;
    gZoomSaved[1] = 0;
    // No main loop runs the queued actions here: the test runs them.
    RunUiActions();
    ApplyChannelScale(1, 0);  // A2 drawn on -5 .. 5
    LiveXyPage()->ZoomBetweenCursors();
    // The command link selects another channel before the main loop runs
    // the queued apply: the zoomed channel's scale follows all the same.
    gActiveChannel = 0;
    RunUiActions();
    Layout();
    ASSERT_NE(LiveXyPage(), nullptr);
    EXPECT_EQ(gZoomSaved[1], 1);
    const float once = gSetup.range[1];
    EXPECT_FLOAT_EQ(once, 5.0f) << "the zoom narrowed the range to the cursors'";
    // The setup and the drawn scale are separate values; this checks that the queued apply reached
    // channel 1 even though channel 0 was active when it ran.
    EXPECT_NEAR(gScaleTop[1] - gScaleBottom[1], once, 1e-4f) << "the range it is drawn in";
    LiveXyPage()->ZoomBetweenCursors();
    RunUiActions();
    Layout();
    // Saving again would store 5 here, and undo would then go back only to the first zoom.
    EXPECT_FLOAT_EQ(gZoomSavedSpan[1], 10.0f) << "a second zoom keeps the first saved limits";
    // One undo takes back both zooms, to range 10 around zero, and clears the saved flag.
    LiveXyPage()->UndoZoom();
    RunUiActions();
    Layout();
    EXPECT_FLOAT_EQ(gSetup.range[1], 10.0f);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[1], 0.0f);
    EXPECT_EQ(gZoomSaved[1], 0);
}

TEST_F(XyPage, AMissingOrClimbingPicturePathCollapsesThePicture) {
    // The first folder is well formed but does not exist; the second climbs out with parent steps.
    // Both must end the same way.
    for (const char* folder : {"\\nowhere\\", "\\..\\..\\"}) {
        gSavedState.CustomGrid = 1;
        // strcpy writes only up to its terminator, so the fields are cleared first to leave
        // nothing of a longer earlier path behind it.
        std::memset(gSavedState.FileWindowPath, 0, sizeof gSavedState.FileWindowPath);
        std::memset(gSavedState.FileWindowName, 0, sizeof gSavedState.FileWindowName);
        std::strcpy(gSavedState.FileWindowPath, folder);
        std::strcpy(gSavedState.FileWindowName, "grid.bmp");
        Page_XY* page = Open();
        ASSERT_NE(page, nullptr);
        Dispatch();
        EXPECT_FALSE(Visible(page->Get<IXRImage>(kXy_imgXYBMP).Get())) << folder;
        EXPECT_TRUE(IsWindowClassOpen("Wnd_Erreur")) << folder << ": \"Fichier manquant\"";
        // Closed inside the loop, so that the error window found for the second folder is its own.
        CloseAllMessageWindows();
    }
}

TEST_F(XyPage, TheComputingBannerFollowsThePlotAndGoes) {
    Page_XY* page = Open();
    ASSERT_NE(page, nullptr);
    DispatchXyPageCommand(25);
    auto banner = page->Get<IXRGrid>(kXy_grdPlay);
    EXPECT_TRUE(Visible(banner.Get()));
    EXPECT_EQ(ChildText(banner, 0), u"Calcul en cours  : ");
    EXPECT_EQ(ChildText(banner, 1), u"0 %");
    gStoredAcquisitionShown = 1;
    // The banner takes its figure from this global at each step: 40 gives the text, 100 hides the
    // banner.
    gComputingPercent = 40;
    page->StepComputingBanner();
    EXPECT_EQ(ChildText(banner, 1), u"40 %");
    gComputingPercent = 100;
    page->StepComputingBanner();
    EXPECT_FALSE(Visible(banner.Get())) << "hidden once plotted";
    EXPECT_EQ(gXyComputingShown, 0);
    // TearDown does not reset this one.
    gComputingPercent = 0;
}

TEST_F(XyPage, ATouchMovesTheNearCursorAndNothingPastTheEdgeOrWithoutASize) {
    gChartHasTrace = 1;
    gXyCursorsShown = 1;
    gXyCursorChannel = 0;  // the X channel: vertical cursors
    Page_XY* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(gCursorMode, 0);
    // Kept because the size is set to zero further down and must be put back.
    const float s = gXyPlotSize;
    auto plot = page->Get<IXRGrid>(kXy_grdXY);
    XRThickness margin{};
    page->Get<IXRGrid>(kXy_grdVoieXY)->GetMargin(&margin);
    float scale = 0;
    page->Get<IXRGrid>(kXy_grdEchelleX)->GetActualHeight(&scale);
    // Takes x from the left edge of the square and adds the grid's position and margin; y is
    // always half way down. Down and up share one position, so the touch is a tap without a drag.
    auto touch = [&](float x) {
        XRMouseButtonEventArgs args;
        args.position = {plot->bounds.x + margin.left + x, plot->bounds.y + scale + s / 2};
        page->OnPlotPointerDown(plot.Get(), &args);
        page->OnPlotPointerUp(plot.Get(), &args);
    };
    gCursorPositions[0] = 100;
    gCursorPositions[1] = 600;
    gActiveCursor = 1;
    // 124.5 thousandths is cut to 124. The half keeps float rounding from falling to 123. Cursor 1
    // is active beforehand, so only the near rule can make cursor 0 move.
    touch(s * 0.1245f);
    EXPECT_EQ(gCursorPositions[0], 124) << "24 thousandths from cursor 1: it moves";
    EXPECT_EQ(gCursorPositions[1], 600);
    EXPECT_EQ(gActiveCursor, 1) << "the other cursor is active after the release";
    touch(s + 4);
    EXPECT_EQ(gCursorPositions[0], 124) << "past the edge nothing moves";
    EXPECT_EQ(gCursorPositions[1], 600);
    gXyPlotSize = 0.0f;
    // At 500 neither 124 nor 600 is within 25, so the active cursor, 1, is the one that would move
    // if the size were not checked.
    touch(s * 0.5f);
    EXPECT_EQ(gCursorPositions[1], 600) << "no plot size, no cursor move";
    gXyPlotSize = s;
}

TEST_F(XyPage, EveryTextFitsInEachLanguage) {
    gChartHasTrace = 1;
    gXyCursorsShown = 1;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        // Opened again after the language is set, so the texts are filled in and laid out in that
        // language before they are measured.
        Open();
        // The Y titles are laid out across in a 400-pixel box and turned
        // upright: their box passes their narrow column by design.
        ExpectNothingClipped("language " + std::to_string(language), " txtgrdEchelleY_");
    }
}

}  // namespace
