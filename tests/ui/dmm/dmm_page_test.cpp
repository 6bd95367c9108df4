// The multimeter page on a headless host: its layout by the number of
// channels in use, the touches, the texts of a tick, the extremes' reset,
// the indicators and the stop in power analysis.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/sample_fifo.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/unit_texts.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/xaml_elements.h"
#include "acquisition/frame_records.h"
#include "tests/ui/dmm/unclipped.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/dmm/page_dmm580.h"
#include "ui/shell/element_accessors.h"

namespace {

// ------------------------------------------------------------ the model

int32_t kModuleA[kDmmSlotCount];

// Slot s holds channel s here, so the expected numbers are slot indices. With slots 0, 1, 2 and 5
// empty and channels 3, 4, 6 and 9 in use, tile 2 shows slot 6 and tile 4 has no slot, hence -1.
// Channel 2 is in use but in no slot, so it must not be counted: counting it would pick a layout
// with one tile too many.
TEST(DmmLayoutModel, SlotsInUseArePackedInSlotOrder) {
    int32_t slots[kDmmSlotCount];
    for (int s = 0; s < kDmmSlotCount; ++s) slots[s] = s;
    slots[0] = slots[1] = slots[2] = slots[5] = -1;
    ChannelSet inUse{};
    for (int c : {3, 4, 6, 9}) ChannelSetAdd(&inUse, c);
    ChannelSetAdd(&inUse, 2);  // in use, but no slot of the page holds it
    EXPECT_EQ(CountDmmSlotsInUse(slots, inUse), 4);
    const int expected[] = {3, 4, 6, 9, -1};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(DmmShownSlot(slots, inUse, k), expected[k]) << k;
    // Nothing in use: every slot shown, in order.
    const ChannelSet none{};
    EXPECT_EQ(CountDmmSlotsInUse(slots, none), 0);
    for (int k : {0, 5, 23}) EXPECT_EQ(DmmShownSlot(slots, none, k), k);
    EXPECT_EQ(DmmShownSlot(slots, none, 24), -1);
}

// The cases stand on both sides of each step: one header up to 5 channels, two from 6 to 14, three
// from 15. A count of 0 gets three as well, because the page then shows all 24 slots.
TEST(DmmLayoutModel, HeaderColumnsFollowTheCount) {
    struct Case {
        int n;
        float widths[3];
    } const cases[] = {{0, {33, 33, 33}}, {1, {33, 0, 0}},  {5, {33, 0, 0}},    {6, {33, 33, 0}},
                       {14, {33, 33, 0}}, {15, {33, 33, 33}}, {24, {33, 33, 33}}};
    for (const Case& c : cases) {
        float widths[3];
        DmmHeaderWidths(c.n, widths);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(widths[i], c.widths[i]) << c.n << " column " << i;
    }
}

TEST(DmmLayoutModel, AButtonsIndexGivesItsTile) {
    // The 24-tile grid: 11 lines, then grid and button per tile.
    EXPECT_EQ(DmmTileOfButton(12, DmmLayoutSeparators(24)), 0);
    EXPECT_EQ(DmmTileOfButton(12 + 2 * 20, DmmLayoutSeparators(24)), 20);
    EXPECT_EQ(DmmTileOfButton(11, DmmLayoutSeparators(24)), -1) << "a tile grid is no button";
    EXPECT_EQ(DmmTileOfButton(3, DmmLayoutSeparators(24)), -1) << "a line is no tile";
    // One tile: no line, the button second.
    EXPECT_EQ(DmmTileOfButton(1, DmmLayoutSeparators(1)), 0);
    const int lines[] = {0, 1, 2, 3, 4, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 7, 7, 7, 8, 8, 8, 9, 9, 11};
    // A click is turned into a tile through this count. One line too many or too few would make
    // buttons look like grids and lose the touch; two would open a neighbouring tile's channel. A
    // change to a layout's lines therefore has to change this table too.
    for (int n = 1; n <= 24; ++n) EXPECT_EQ(DmmLayoutSeparators(n), lines[n - 1]) << n;
}

// Three conditions must hold together: the function flag is 0, the page is a module page, and the
// slot is one of the last four, 20 to 23. Each of the three refusals below breaks just one of
// them.
TEST(DmmLayoutModel, FunctionSlotsOfAModulePageAreBlankWhileTheFunctionsAreOff) {
    EXPECT_TRUE(DmmBlankedFunctionSlot(0, kFirstModulePage, 20));
    EXPECT_TRUE(DmmBlankedFunctionSlot(0, kFirstModulePage + 4, 23));
    EXPECT_FALSE(DmmBlankedFunctionSlot(0, kFirstModulePage, 19));
    EXPECT_FALSE(DmmBlankedFunctionSlot(1, kFirstModulePage, 20));
    EXPECT_FALSE(DmmBlankedFunctionSlot(0, 1, 20)) << "a custom page";
}

// ------------------------------------------------------------ the page

class DmmPage : public ShellFixture {
protected:
    // Saves the setup and the page table before the base fixture runs, so TearDown can put back
    // what was there. Module A's table maps slots 0 to 19 to channels 0 to 19 and slots 20 to 23
    // to channels 204 to 207. Names are filled with blanks rather than zeros, because they are
    // fixed-length fields without a terminator.
    void SetUp() override {
        saved_ = gSetup;
        pages_ = gDisplayPages;
        ShellFixture::SetUp();
        if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
        for (int s = 0; s < kDmmSlotCount; ++s) kModuleA[s] = s < 20 ? s : 204 + s - 20;
        SetPage(kFirstModulePage, kModuleA);
        ChannelSetClear(&gSetup.RecordedChannels);
        gSetup.RecordedChannels.FunctionFlag = 0;
        gSetup.LogicEnabled = 0;
        gSetup.AnalysisMode = 0;
        gSetup.DisplayView = 0;
        for (int c = 0; c < 244; ++c) std::memset(gSetup.ChannelName[c], ' ', kChannelNameLength);
    }
    // Leaves the page first, while the tables it was built from still hold the test's values, and
    // restores them afterwards.
    void TearDown() override {
        ShowPage(2);
        gSetup = saved_;
        gDisplayPages = pages_;
        gSavedState.Language = 0;
    }
    // Empties the page's record before filling it, so nothing of an earlier test remains. A slot
    // channel of -1 means an empty slot, since 0 is a real channel. The page set last becomes the
    // current one, so a test that sets several must end with the page it wants to open.
    static void SetPage(int number, const int32_t channels[kDmmSlotCount]) {
        DisplayPage& page = gDisplayPages.Pages[number];
        page = DisplayPage{};
        page.PageNumber = number;
        for (int s = 0; s < kDmmSlotCount; ++s) {
            page.SlotChannel[s] = channels[s];
            page.SlotScreen[s] = -1;
        }
        for (int& scale : page.ScreenScaleChannel) scale = -1;
        gDisplayPages.CurrentPage = number;
    }
    // Adds to the channels already in use. A test that starts over has to call ChannelSetClear
    // first.
    static void Use(std::initializer_list<int> channels) {
        for (int c : channels) ChannelSetAdd(&gSetup.RecordedChannels, c);
    }
    // Follows module A's slot order: n = 21 gives channels 0 to 19 and then 204. Beyond 20 it also
    // raises the function flag, without which slots 20 to 23 stay blank on a module page. It does
    // not lower the flag, so the tests that loop over counts go upwards.
    static void UseFirst(int n) {
        for (int c = 0; c < n; ++c) ChannelSetAdd(&gSetup.RecordedChannels, c < 20 ? c : 204 + c - 20);
        if (n > 20) gSetup.RecordedChannels.FunctionFlag = 1;
    }
    // Goes through the real page switch rather than building the control itself, then lays it out
    // and asks for the live page. Setup, language and page table must be ready before the call.
    Page_DMM580* Open() {
        EXPECT_EQ(ShowPage(11), S_OK);
        Layout();
        Page_DMM580* page = LiveDmmPage();
        EXPECT_NE(page, nullptr);
        return page;
    }
    static std::string Text(const XRPtr<IXRGrid>& grid, int i) {
        XRPtr<IXRTextBlock> block;
        GetChildTextBlock(grid, i, std::addressof(block));
        std::u16string text;
        if (block) block->GetText(&text);
        return std::string(text.begin(), text.end());
    }
    struct Shown {
        std::string shortName, name, value, unit, minimum, maximum;
    };
    // Reads a tile by child position: 0 and 1 are the two names, 2 is an inner grid with value and
    // unit, 7 and 8 are the minimum and maximum. Reordering a tile's markup means changing these
    // indices.
    static Shown TileTexts(const XRPtr<IXRGrid>& tile) {
        XRPtr<IXRGrid> values;
        GetChildGrid(tile, 2, std::addressof(values));
        return {Text(tile, 0), Text(tile, 1), Text(values, 0), Text(values, 1), Text(tile, 7), Text(tile, 8)};
    }
    // A missing grid counts as hidden, so a check for a hidden grid does not prove that the grid
    // exists.
    static bool Visible(const XRPtr<IXRGrid>& grid) {
        XRVisibility v = XRVisibility_Collapsed;
        if (grid) grid->GetVisibility(&v);
        return v == XRVisibility_Visible;
    }
    // A missing grid gives -1, which matches no opacity the tests expect and so fails the
    // comparison instead of passing as transparent.
    static float Opacity(const XRPtr<IXRGrid>& grid) {
        float o = -1;
        if (grid) grid->GetOpacity(&o);
        return o;
    }
    // Gives 0 when the grid or column can't be read, the same as a collapsed column. The unit of
    // the length is ignored.
    static float ColumnWidth(const XRPtr<IXRGrid>& grid, int c) {
        XRPtr<IXRColumnDefinitionCollection> columns;
        XRPtr<IXRColumnDefinition> column;
        XRGridLength length{};
        if (grid && SUCCEEDED(grid->GetColumnDefinitions(&columns)) && SUCCEEDED(columns->GetItem(c, &column)))
            column->GetWidth(&length);
        return length.value;
    }
    // Clicks the button that follows the tile in its layout grid.
    static void ClickTile(const XRPtr<IXRGrid>& tile) {
        XRPtr<IXRDependencyObject> parent;
        tile->GetParent(&parent);
        auto* grid = dynamic_cast<IXRGrid*>(parent.Get());
        // A failed ASSERT returns from this helper alone; the calling test goes on and then fails
        // on the page or channel it expected.
        ASSERT_NE(grid, nullptr);
        XRPtr<IXRUIElementCollection> children;
        grid->GetChildren(&children);
        XRPtr<IXRUIElement> button;
        children->GetItem(IndexInParent(tile.Get()) + 1, &button);
        auto* b = dynamic_cast<IXRButton*>(button.Get());
        ASSERT_NE(b, nullptr);
        b->OnClick();
    }
    SetupRecord saved_;
    DisplayPageTable pages_;
};

TEST_F(DmmPage, BindsEveryNameArmsTimerSevenAndStoresTheView) {
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kDmmElementCount, 938);
    // Opening has already bound the elements, so this second call also shows that binding can be
    // repeated on a live page.
    EXPECT_EQ(page->BindElements(), S_OK);
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerDmmRefresh, &period));
    EXPECT_EQ(period, 200u);
    EXPECT_EQ(gSetup.DisplayView, 2);
    // The tab bar's children in order and the headers' texts after their lines.
    auto tab = page->Get<IXRGrid>(kDmm_grdTab);
    EXPECT_EQ(IndexInParent(page->Get<IXRButton>(kDmm_btngrdRight2).Get()), 4);
    EXPECT_EQ(IndexInParent(page->Get<IXRButton>(kDmm_btnResetMinMax).Get()), 5);
    EXPECT_EQ(IndexInParent(page->Get<IXRGrid>(kDmm_grdLogique_13).Get()), 6);
    EXPECT_EQ(Text(tab, 2), "A1-A20");
    // The header's lines come first among its children, so its texts start at index 4.
    EXPECT_EQ(Text(page->Get<IXRGrid>(kDmm_grdAxisLabelValue1), 4), "CH");
    EXPECT_EQ(Text(page->Get<IXRGrid>(kDmm_grdAxisLabelValue1), 5), "Valeur");
    EXPECT_EQ(Text(page->Get<IXRGrid>(kDmm_grdAxisLabelValue3), 6), "Max");
    // A tile's button stands right after it, after the grid's 11 lines.
    EXPECT_EQ(IndexInParent(page->Get<IXRButton>(kDmm_btngrdA1).Get()), 12);
    EXPECT_EQ(IndexInParent(page->Get<IXRButton>(kDmm_btngrdFA1).Get()), 12 + 2 * 20);
}

// The language is set before each Open, so each case reads a freshly opened page. The label is the
// button's own content, not a text block, and its trailing blank is part of the expected text.
TEST_F(DmmPage, TheResetButtonReadsInTheUsersLanguage) {
    const struct {
        uint8_t language;
        const char* text;
    } cases[] = {{0, "RAZ Min/Max "}, {1, "Reset Min/Max "}};
    for (const auto& c : cases) {
        gSavedState.Language = c.language;
        Page_DMM580* page = Open();
        ASSERT_NE(page, nullptr);
        XRPtr<IXRButton> reset = page->Get<IXRButton>(kDmm_btnResetMinMax);
        XRValue content;
        reset->GetContent(&content);
        EXPECT_EQ(std::string(content.string.begin(), content.string.end()), c.text);
    }
}

TEST_F(DmmPage, TheCountOfChannelsInUsePicksTheLayoutAndTheHeaders) {
    struct Case {
        int n;
        int layout;
        std::vector<float> widths;
    } const cases[] = {{0, 24, {33, 33, 33}}, {1, 1, {33, 0, 0}},   {3, 3, {33, 0, 0}},   {6, 6, {33, 33, 0}},
                       {15, 15, {33, 33, 33}}, {20, 20, {33, 33, 33}}, {24, 24, {33, 33, 33}}};
    for (const Case& c : cases) {
        ChannelSetClear(&gSetup.RecordedChannels);
        UseFirst(c.n);
        Page_DMM580* page = Open();
        ASSERT_NE(page, nullptr);
        // Checks all 24 layout grids, not just the wanted one, because a second visible grid would
        // be drawn over it or under it.
        for (int m = 1; m <= 24; ++m) EXPECT_EQ(Visible(page->LayoutGrid(m)), m == c.layout) << c.n << ": layout " << m;
        auto header = page->Get<IXRGrid>(kDmm_grdAxisLabel);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ColumnWidth(header, i), c.widths[i]) << c.n << ": column " << i;
        // A header is shown exactly where its column has room, so that no
        // header stands cut off the screen.
        const DmmElement headers[3] = {kDmm_grdAxisLabelValue1, kDmm_grdAxisLabelValue2, kDmm_grdAxisLabelValue3};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Visible(page->Get<IXRGrid>(headers[i])), c.widths[i] > 0) << c.n << ": header " << i;
        Layout();
        const std::string tree = DescribeElementTree(gVisualHost->Root());
        EXPECT_EQ(tree.find("\"CH\" clipped"), std::string::npos) << c.n;
        // With nothing in use the 24-tile layout is shown in full but faded to 0.25, while tiles
        // of channels in use stand at 1.0. The global tile list must point into the layout just
        // chosen, since the refresh and the tests reach the tiles through it.
        const int tiles = c.n == 0 ? 24 : c.n;
        for (int k = 0; k < tiles; ++k) {
            EXPECT_EQ(gDmmTileGrids[k].Get(), page->LayoutTile(c.layout, k).Get()) << c.n << ": tile " << k;
            EXPECT_EQ(Opacity(gDmmTileGrids[k]), c.n == 0 ? 0.25f : 1.0f) << c.n << ": tile " << k;
        }
    }
}

// Three channels cover three cases: channel 0 is an ordinary input with a name too long for its
// field, channel 1 a counter at the top of its range, and channel 2 has a short name padded with
// blanks.
TEST_F(DmmPage, ATickWritesEachTileFromItsChannel) {
    Use({0, 1, 2});
    gSetup.ChannelType[1] = 6;  // a counter: no extremes
    // Copies exactly the field's length and no terminator, so the text is cut in the middle of a
    // word. Code that reads a name must stop at the field's length.
    std::memcpy(gSetup.ChannelName[0], "Boiler inlet temperature of line 3", kChannelNameLength);
    std::memcpy(gSetup.ChannelName[2], "Pump   ", 7);
    gConvertedFrame[0] = 40000;
    gConvertedFrame[1] = 65535;  // at the top of its range
    gConvertedFrame[2] = 1000;
    for (int c : {0, 1, 2}) {
        gChannelMinima[c] = 0;
        gChannelMaxima[c] = 65535;
    }
    // Gives channel 0 a minimum and maximum on either side of its value of 40000, so that a tile
    // showing the wrong one of the three is noticed.
    gChannelMinima[0] = 20000;
    gChannelMaxima[0] = 50000;
    for (int c : {0, 1, 2}) RecomputeChannelScale(c);
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Visible(page->LayoutGrid(3)));
    Tick(kTimerDmmRefresh);
    char value[64], unit[64] = "", minimum[64], maximum[64];
    FormatChannelValue(value, 0, 0, 1);
    // This call appends, so the buffer has to start as an empty string. The leading blanks it may
    // leave are skipped below, as the tile shows the unit without them.
    AppendPrefixAndUnit(unit, 0, gScaleExponent[0]);
    FormatRawWithLimits(minimum, 0, ToRaw16(0, 20000), 0, 0);
    FormatRawWithLimits(maximum, 0, ToRaw16(0, 50000), 0, 0);
    const Shown first = TileTexts(gDmmTileGrids[0]);
    EXPECT_EQ(first.shortName, "A1");
    EXPECT_EQ(first.name, "Boiler inlet temperature o") << "the first 26 characters";
    EXPECT_EQ(first.value, value);
    EXPECT_EQ(first.value[0], '=');
    const char* expectedUnit = unit;
    while (*expectedUnit == ' ') ++expectedUnit;
    EXPECT_EQ(first.unit, expectedUnit);
    EXPECT_NE(first.unit, "");
    EXPECT_EQ(first.minimum, minimum);
    EXPECT_EQ(first.maximum, maximum);
    // Were both extremes to format alike, the two checks above could not tell a swapped pair from
    // a correct one.
    EXPECT_NE(first.minimum, first.maximum);
    const Shown counter = TileTexts(gDmmTileGrids[1]);
    // A value at the end of its range is marked with ">" where an ordinary one has "=". The
    // counter still shows its value; its type takes away only the extremes, which read "-".
    EXPECT_EQ(counter.value[0], '>') << counter.value;
    EXPECT_EQ(counter.minimum, "-");
    EXPECT_EQ(counter.maximum, "-");
    EXPECT_EQ(TileTexts(gDmmTileGrids[2]).name, "Pump") << "trailing blanks removed";
    gSetup.ChannelType[1] = 0;
}

// Two kinds of unused tile must not be confused. An input that is not in use keeps its name and
// reads "= Off", while a function slot with the functions off loses all its texts, as if the slot
// were not there.
TEST_F(DmmPage, WithNothingInUseAModulePageShowsItsChannelsOffAndItsFunctionTilesBlank) {
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    Tick(kTimerDmmRefresh);
    const Shown off = TileTexts(gDmmTileGrids[3]);
    EXPECT_EQ(off.shortName, "A4");
    EXPECT_EQ(off.value, "= Off");
    EXPECT_EQ(off.unit, "-");
    EXPECT_EQ(off.minimum, "-");
    EXPECT_EQ(off.maximum, "-");
    for (int k = 20; k < 24; ++k) {
        const Shown blank = TileTexts(gDmmTileGrids[k]);
        // Joining the six texts and comparing once with the empty string holds only if each of
        // them is empty.
        EXPECT_EQ(blank.shortName + blank.name + blank.value + blank.unit + blank.minimum + blank.maximum, "") << k;
    }
    // With the functions in use the same tile names its channel.
    gSetup.RecordedChannels.FunctionFlag = 1;
    // The flag is changed on the open page and a tick is enough to name the tile, so blanking is
    // decided at each refresh and not fixed when the page opens.
    Tick(kTimerDmmRefresh);
    EXPECT_EQ(TileTexts(gDmmTileGrids[20]).shortName, "FA1");
}

TEST_F(DmmPage, ATileOpensItsChannelAndABlankOneNothing) {
    // A custom page with slots 0, 1, 2 and 5 empty.
    int32_t custom[kDmmSlotCount];
    // Slots 0 to 7 get channels 30 to 37, then four of them are emptied. That leaves 33, 34, 36
    // and 37 as tiles 0 to 3, so touching tile 2 must open channel 36. Using the tile number
    // directly as a slot would find an empty one.
    for (int s = 0; s < kDmmSlotCount; ++s) custom[s] = s < 8 ? 30 + s : -1;
    custom[0] = custom[1] = custom[2] = custom[5] = -1;
    SetPage(0, custom);
    Use({33, 34, 36, 37});
    ASSERT_NE(Open(), nullptr);
    ClickTile(gDmmTileGrids[2]);
    EXPECT_EQ(gCurrentPageId.load(), 14);
    EXPECT_EQ(gActiveChannel, 36);
    // The 24-tile layout of module A, functions off: tile 21 does nothing.
    SetPage(kFirstModulePage, kModuleA);
    ChannelSetClear(&gSetup.RecordedChannels);
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    // Clears the channel left by the first touch, so the 204 at the end can only come from the
    // last one.
    gActiveChannel = 0;
    ClickTile(page->LayoutTile(24, 20));
    EXPECT_EQ(gCurrentPageId.load(), 11);
    gSetup.RecordedChannels.FunctionFlag = 1;
    // The same button on the same page now works, so the flag is read when the touch arrives.
    ClickTile(page->LayoutTile(24, 20));
    EXPECT_EQ(gCurrentPageId.load(), 14);
    EXPECT_EQ(gActiveChannel, 204);
}

TEST_F(DmmPage, PagingWrapsAndABusyLockMovesNothing) {
    // Two module pages in use: A and B.
    int32_t moduleB[kDmmSlotCount];
    for (int s = 0; s < kDmmSlotCount; ++s) moduleB[s] = s < 20 ? 20 + s : 208 + s - 20;
    SetPage(kFirstModulePage + 1, moduleB);
    // Module A is set after module B because SetPage makes its page the current one, and the test
    // has to start on A.
    SetPage(kFirstModulePage, kModuleA);
    gDisplayPages.LastPage = kFirstModulePage + 1;
    Use({0, 1, 2});
    for (int c = 20; c < 40; ++c) Use({c});
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Visible(page->LayoutGrid(3)));
    page->Get<IXRButton>(kDmm_btngrdRight)->OnClick();
    EXPECT_EQ(gDisplayPages.CurrentPage, kFirstModulePage + 1);
    // A has three channels in use and B twenty, so paging must also choose the layout again, not
    // just rewrite the texts.
    EXPECT_TRUE(Visible(page->LayoutGrid(20)));
    EXPECT_EQ(Text(page->Get<IXRGrid>(kDmm_grdTab), 2), "B1-B20");
    EXPECT_EQ(gDmmPageChannelSlots.PageNumber, kFirstModulePage + 1);
    // Another holder of the slots' lock: the step waits for it, then gives
    // up with the instrument's page where it was.
    std::atomic<bool> held{false}, release{false};
    // The thread captures the two flags by reference, so it must be joined before they go out of
    // scope. It keeps the lock until told to release it, which makes the page's wait run out for
    // certain.
    std::thread holder([&] {
        OsMutexLock lock(gDmmPageMutex, 1000);
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    // Called directly instead of through OnClick, because the test needs the result code. The step
    // starts only after the other thread has reported the lock as taken; otherwise it might get
    // the lock itself and succeed.
    EXPECT_EQ(page->OnNextPageClick(page->Get<IXRButton>(kDmm_btngrdRight).Get(), nullptr), E_INVALIDARG);
    release = true;
    holder.join();
    // The page number and the slots' page must change together or not at all. If the number moved
    // on although the lock was not obtained, the screen would show one page's channels under
    // another page's number.
    EXPECT_EQ(gDisplayPages.CurrentPage, kFirstModulePage + 1) << "a failed wait steps nothing";
    EXPECT_EQ(gDmmPageChannelSlots.PageNumber, kFirstModulePage + 1);
    page->Get<IXRButton>(kDmm_btngrdLeft2)->OnClick();
    EXPECT_EQ(gDisplayPages.CurrentPage, kFirstModulePage);
    EXPECT_TRUE(Visible(page->LayoutGrid(3)));
}

// The touch leaves the arrays alone, and the next UpdateChannelExtremes carries the reset out by
// taking both extremes from the current frame. The stored 100 and 60000 thus both become 30000.
TEST_F(DmmPage, TheResetIsARequestTheNextFrameHonours) {
    Use({0});
    gChannelMinima[0] = 100;
    gChannelMaxima[0] = 60000;
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    page->Get<IXRButton>(kDmm_btnResetMinMax)->OnClick();
    EXPECT_EQ(gChannelMinima[0], 100) << "the user interface writes no extreme";
    EXPECT_EQ(gChannelMaxima[0], 60000);
    gRawFrame[0] = 30000;
    UpdateChannelExtremes();
    EXPECT_EQ(gChannelMinima[0], 30000);
    EXPECT_EQ(gChannelMaxima[0], 30000);
    // Channel 100 is not in use, which shows that the reset covers more than the channels on the
    // page.
    EXPECT_EQ(gChannelMinima[100], gRawFrame[100]) << "every channel starts over";
    EXPECT_EQ(gChannelMaxima[100], gRawFrame[100]);
    gRawFrame[0] = 31000;
    UpdateChannelExtremes();
    // The second frame raises the maximum to 31000 and leaves the minimum at 30000. Had the
    // request not been used up, the minimum would have jumped to 31000 too.
    EXPECT_EQ(gChannelMinima[0], 30000) << "one request, one reset";
    EXPECT_EQ(gChannelMaxima[0], 31000);
    gRawFrame[0] = 0;
}

// The word 0x0801 sets bits 0 and 11, the first and last of the twelve indicators, so a shifted or
// reversed order of bits at either end would show. A clear bit is dimmed to 0.15, not hidden.
TEST_F(DmmPage, TheLogicIndicatorsFollowTheLogicWord) {
    gSetup.LogicEnabled = 1;
    gRawFrame[kLogicWordIndex] = 0x0801;
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Opacity(page->Get<IXRGrid>(kDmm_grdLogique_13)), 1.0f);
    auto indicators = page->Get<IXRGrid>(kDmm_grdValeurLogique);
    for (int i = 0; i < 12; ++i) {
        XRPtr<IXRUIElementCollection> children;
        indicators->GetChildren(&children);
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        float o = 0;
        child->GetOpacity(&o);
        EXPECT_EQ(o, i == 0 || i == 11 ? 1.0f : 0.15f) << i;
    }
    gRawFrame[kLogicWordIndex] = 0;
    gSetup.LogicEnabled = 0;
    // The page is opened again after logic is switched off, and the whole logic group then has
    // opacity 0.
    EXPECT_EQ(Opacity(Open()->Get<IXRGrid>(kDmm_grdLogique_13)), 0.0f);
}

// The mode is set before opening. Dashes must stand not only in the one-tile layout in use but
// also in the hidden 23-tile one, so no layout keeps the sample numbers of its markup.
TEST_F(DmmPage, InPowerAnalysisTheTilesReadDashesAndTheTimerStops) {
    gSetup.AnalysisMode = 1;
    Use({0});
    Page_DMM580* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(TimerSet(kTimerDmmRefresh));
    const Shown shown = TileTexts(page->LayoutTile(1, 0));
    EXPECT_EQ(shown.value, "-") << "no sample of the markup reads as a measure";
    EXPECT_EQ(shown.unit, "-");
    EXPECT_EQ(shown.minimum, "-");
    EXPECT_EQ(TileTexts(page->LayoutTile(23, 22)).maximum, "-");
}

TEST_F(DmmPage, NothingIsClippedInAnyLayoutOrLanguage) {
    for (int c = 0; c < 244; ++c) std::memcpy(gSetup.ChannelName[c], "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
    for (int n : {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 15, 18, 21, 23, 24}) {
        ChannelSetClear(&gSetup.RecordedChannels);
        UseFirst(n);
        for (uint8_t language = 0; language < 6; ++language) {
            gSavedState.Language = language;
            Open();
            // Refreshes once first and writes the long texts afterwards, since a later refresh
            // would replace them. Names are not overwritten: they already fill all 26 characters
            // of their field.
            Page_DMM580::OnRefreshTimer(nullptr, kTimerDmmRefresh);
            // The longest text of each format in every shown tile.
            for (int k = 0; k < (n == 0 ? 24 : n); ++k) {
                const XRPtr<IXRGrid>& tile = gDmmTileGrids[k];
                XRPtr<IXRGrid> values;
                GetChildGrid(tile, 2, std::addressof(values));
                SetChildText(tile, 0, "FJ4", nullptr);
                SetChildText(values, 0, "=-0.000E+9", nullptr);
                SetChildText(values, 1, "V/m.s-1*nA", nullptr);
                SetChildText(tile, 7, "-0.000E+9", nullptr);
                SetChildText(tile, 8, "-0.000E+9", nullptr);
            }
            Layout();
            ExpectNothingClipped(std::to_string(n) + " " + std::to_string(language));
        }
    }
}

// Seven elements come before the tiles and each tile takes two, so tile k starts at element 7 +
// 2k. The twelfth tile is element 29, and element 31 is the last one. Here the tile grids are the
// first children of their parent, with no lines ahead, so tile 11 also has child index 11.
TEST_F(DmmPage, TheTwelveTileClassBindsItsThirtyTwoElements) {
    XRPtr<IXRApplication> application;
    ASSERT_EQ(GetXamlApplication(&application), S_OK);
    XRPtr<IXRCustomUserControl> control;
    ASSERT_EQ(application->CreateObject(UserControlClassId("Page_DMM580_6channels"), &control), S_OK);
    auto* six = dynamic_cast<Page_DMM580_6channels*>(control.Get());
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->BindElements(), S_OK);
    EXPECT_EQ(IndexInParent(six->Element(31)), 3) << "the status bar after tab bar, headers and tiles";
    EXPECT_EQ(IndexInParent(six->Element(7 + 2 * 11)), 11) << "the twelfth tile";
}

}  // namespace
