// The basic multimeter page on a headless host, put in the root grid the
// way the page switch puts a page there: its rows by what is fitted, its
// texts in and out of power analysis, its logic row and its touches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "acquisition/frame_records.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "power_analysis/epa_item_values.h"
#include "tests/ui/dmm/unclipped.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/dmm/page_dmm.h"
#include "ui/dmm/page_dmm580.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Opens the page through the XAML factory and checks it from outside, by child index, grid row,
// text and timer. The tests set the globals gSetup, gSavedState and the frame arrays first and
// call Open afterwards, because opening is what builds the page from them. The root grid's
// children come in threes per tile, border first and button last, so tile 9 has children 27 to 29;
// the logic row is child 30 and its label child 31. SetUp saves gSetup and TearDown puts it back,
// but the frame arrays are not restored here.
class BasicDmmPage : public ShellFixture {
protected:
    void SetUp() override {
        saved_ = gSetup;
        ShellFixture::SetUp();
        ChannelSetClear(&gSetup.RecordedChannels);
        ChannelSetAdd(&gSetup.RecordedChannels, 0);
        gSetup.RecordedChannels.FunctionFlag = 0;
        gSetup.LogicEnabled = 0;
        gSetup.LogicChannelCount = 12;
        gSetup.AnalysisMode = 0;
        gSetup.DisplayView = 0;
    }
    // Switches to another page while the test's setup is still in place, then clears the page
    // pointer and restores the setup and language. Queued actions run last, so that none is left
    // for the next test.
    void TearDown() override {
        ShowPage(2);
        gBasicDmmPage = nullptr;
        gSetup = saved_;
        gSavedState.Language = 0;
        RunUiActions();
    }
    // The page in the root grid, as a switch would show it.
    Page_DMM* Open() {
        XRPtr<IXRCustomUserControl> page;
        EXPECT_EQ(gXamlFactory->CreateObject(UserControlClassId("Page_DMM"), &page), S_OK);
        XRPtr<IXRUIElementCollection> children = RootChildren();
        children->Clear();
        children->Add(page.Get());
        RunUiActions();
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
        return dynamic_cast<Page_DMM*>(page.Get());
    }
    static XRPtr<IXRGrid> Root(Page_DMM* page) { return XRPtr<IXRGrid>(dynamic_cast<IXRGrid*>(page->Element(0))); }
    // Narrows the text one code unit at a time, which keeps ASCII intact and nothing beyond
    // Latin-1. A border without a text block reads as an empty string.
    static std::string TileText(Page_DMM* page, int k) {
        XRPtr<IXRBorder> border;
        XRPtr<IXRTextBlock> text;
        GetChildBorder(Root(page), 3 * k, std::addressof(border));
        GetTextBlockContent(border.Get(), std::addressof(text));
        std::u16string shown;
        if (text) text->GetText(&shown);
        return std::string(shown.begin(), shown.end());
    }
    static bool Shown(Page_DMM* page, int child) {
        XRPtr<IXRUIElementCollection> children;
        Root(page)->GetChildren(&children);
        XRPtr<IXRUIElement> element;
        children->GetItem(child, &element);
        XRVisibility v = XRVisibility_Collapsed;
        element->GetVisibility(&v);
        return v == XRVisibility_Visible;
    }
    static int Rows(Page_DMM* page) {
        XRPtr<IXRRowDefinitionCollection> rows;
        Root(page)->GetRowDefinitions(&rows);
        int count = 0;
        rows->GetCount(&count);
        return count;
    }
    SetupRecord saved_;
};

TEST_F(BasicDmmPage, BindsItsFifteenNamesStoresTheViewAndArmsTimerSeven) {
    Page_DMM* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->BindElements(), S_OK);
    EXPECT_EQ(gSetup.DisplayView, 2);
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerDmmRefresh, &period));
    EXPECT_EQ(period, 200u);
    // Element 0 is the root and element k + 1 the button of tile k. Element 10 is therefore tile
    // 9, whose button is child 3 * 9 + 2 = 29.
    EXPECT_EQ(IndexInParent(page->Element(10)), 29) << "the tenth tile's button";
    EXPECT_EQ(IndexInParent(page->Element(13)), 32);
    EXPECT_EQ(IndexInParent(page->Element(14)), 33);
}

// Children 0 to 11 are the four input tiles, 12 to 17 the two resistance tiles and 18 to 29 the
// four function tiles. The function tiles fill two rows, so fitting them takes the grid from 4
// rows to 6 and the logic row from 3 to 5.
TEST_F(BasicDmmPage, AbsentTilesCollapseAndTheRowsBelowMoveUp) {
    struct Case {
        uint8_t functions;
        int rows, logicRow;
    } const cases[] = {{0, 4, 3}, {1, 6, 5}};
    for (const Case& c : cases) {
        gSetup.RecordedChannels.FunctionFlag = c.functions;
        Page_DMM* page = Open();
        ASSERT_NE(page, nullptr);
        for (int child = 0; child < 12; ++child) EXPECT_TRUE(Shown(page, child)) << child;
        for (int child = 12; child < 18; ++child) EXPECT_FALSE(Shown(page, child)) << "no resistance input " << child;
        for (int child = 18; child < 30; ++child) EXPECT_EQ(Shown(page, child), c.functions == 1) << child;
        EXPECT_EQ(Rows(page), c.rows);
        EXPECT_EQ(GetChildGridRow(Root(page), 30), c.logicRow);
        EXPECT_EQ(GetChildGridRow(Root(page), 31), 6) << "the label keeps its row";
        if (c.functions == 1) { EXPECT_EQ(GetChildGridRow(Root(page), 18), 3) << "the function tiles move up from row 4"; }
    }
}

TEST_F(BasicDmmPage, TilesShowTheirValuesAndInPowerAnalysisTheInputsTheirItems) {
    gSetup.RecordedChannels.FunctionFlag = 1;
    gConvertedFrame[0] = 50000;
    gConvertedFrame[204] = 20000;
    Page_DMM* page = Open();
    ASSERT_NE(page, nullptr);
    char value[96];
    // The expected text comes from the same formatter the display uses, so the test checks which
    // channel and prefix a tile gets, not how numbers are written. Tile 6 stands for channel 204.
    FormatChannelValue(value, 0, 1, 1);
    EXPECT_EQ(TileText(page, 0), std::string("A1 ") + value);
    FormatChannelValue(value, 204, 1, 1);
    EXPECT_EQ(TileText(page, 6), std::string("FA1 ") + value);
    gSetup.AnalysisMode = 1;
    // Changes the mode on the open page and runs the refresh by hand, which shows that a tick
    // alone is enough to swap the input tiles over to their analysis items.
    Page_DMM::OnRefreshTimer(nullptr, kTimerDmmRefresh);
    FormatEpaReadout(value, 0);
    EXPECT_EQ(TileText(page, 0), std::string("A1 ") + value);
    FormatChannelValue(value, 205, 1, 1);
    EXPECT_EQ(TileText(page, 7), std::string("FA2 ") + value) << "a function channel names no analysis item";
    // The prefix "FA2 " is four characters long. Without this check the comparison above would
    // also pass if the formatter had returned an empty value.
    EXPECT_GT(TileText(page, 7).size(), 4u);
    // The readout itself writes nothing for an item that does not exist.
    std::strcpy(value, "stale");
    // The buffer holds "stale" beforehand, so an empty result proves that the call itself ended
    // the string at its start.
    FormatEpaReadout(value, 204);
    EXPECT_STREQ(value, "");
}

// The word 0x8001 sets bits 0 and 15. SetUp counts 12 logic inputs, so items 12 to 15 are dimmed
// to 0.4, yet bit 15 must still read "1": dimming does not hide the state.
TEST_F(BasicDmmPage, TheLogicRowShowsEachBitAndDimsTheInputsNotCounted) {
    gSetup.LogicEnabled = 1;
    gRawFrame[kLogicWordIndex] = 0x8001;
    Page_DMM* page = Open();
    ASSERT_NE(page, nullptr);
    const XRPtr<IXRGrid> logic(dynamic_cast<IXRGrid*>(page->Element(11)));
    XRPtr<IXRUIElementCollection> texts;
    logic->GetChildren(&texts);
    for (int i = 0; i < 16; ++i) {
        XRPtr<IXRUIElement> item;
        texts->GetItem(i, &item);
        auto* text = dynamic_cast<IXRTextBlock*>(item.Get());
        ASSERT_NE(text, nullptr);
        std::u16string shown;
        text->GetText(&shown);
        EXPECT_EQ(shown, i == 0 || i == 15 ? u"1" : u"0") << i;
        float o = 0;
        text->GetOpacity(&o);
        EXPECT_EQ(o, i < 12 ? 1.0f : 0.4f) << i;
    }
    // TearDown restores the setup but not the frame, so the word is cleared here for the tests
    // that follow.
    gRawFrame[kLogicWordIndex] = 0;
}

TEST_F(BasicDmmPage, ATileOpensItsChannelAndTheLogicRowItsPage) {
    Page_DMM* page = Open();
    ASSERT_NE(page, nullptr);
    dynamic_cast<IXRButton*>(page->Element(3))->OnClick();  // tile 2
    EXPECT_EQ(gCurrentPageId.load(), 14);
    EXPECT_EQ(gActiveChannel, 2);
    // The click has moved the instrument to page 14, so a new page is opened and its pointer taken
    // before the next touch.
    page = Open();
    ASSERT_NE(page, nullptr);
    dynamic_cast<IXRButton*>(page->Element(13))->OnClick();
    EXPECT_EQ(gCurrentPageId.load(), 5);
}

TEST_F(BasicDmmPage, NothingIsClippedInAnyLanguage) {
    gSetup.RecordedChannels.FunctionFlag = 1;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        Page_DMM* page = Open();
        ASSERT_NE(page, nullptr);
        for (int k = 0; k < Page_DMM::kTiles; ++k) {
            XRPtr<IXRBorder> border;
            XRPtr<IXRTextBlock> text;
            GetChildBorder(Root(page), 3 * k, std::addressof(border));
            GetTextBlockContent(border.Get(), std::addressof(text));
            // Overwrites each tile with a very long text after the page has written its own. The
            // layout must then be invalidated and run again, or the check would measure the
            // shorter texts.
            SetTextBlockText(text, "FJ4 =-0.000E+9 V/m.s-1*nA", nullptr);
        }
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
        ExpectNothingClipped(std::to_string(language));
    }
}

}  // namespace
