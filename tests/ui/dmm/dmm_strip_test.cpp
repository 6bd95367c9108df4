// The multimeter value strips on the home page of a headless host: their
// binding, the cell texts and colours of a tick, the touches, the page
// steps, the logic row and every rule that stops their timers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_print_format.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/display_pages.h"
#include "platform/xaml/xaml_elements.h"
#include "tests/ui/dmm/unclipped.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/dmm/bargraph_dmm.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"

namespace {

// The expected slot is 2 * (pair - first - 1), plus 1 for button 4, where first is the index of
// the page bar and the pair rows follow it. Pair 27 with first 15 and button 4 gives 2 * 11 + 1 =
// 23. The bar's own index, or a child other than 2 and 4, gives -1, so a touch there is not taken
// for slot 0.
TEST(DmmStripTouches, APairRowAndASideGiveTheSlot) {
    struct Case {
        int pair, index, first, slot;
    } const cases[] = {
        {16, 2, 15, 0}, {16, 4, 15, 1}, {17, 2, 15, 2}, {27, 2, 15, 22}, {27, 4, 15, 23},  // twenty inputs
        {12, 2, 11, 0}, {18, 4, 11, 13},                                                   // ten inputs
        {15, 2, 15, -1}, {16, 1, 15, -1}, {16, 3, 15, -1},  // the page bar, a cell grid, no button
    };
    for (const Case& c : cases) EXPECT_EQ(DmmStripCellOfButton(c.pair, c.index, c.first), c.slot) << c.pair << "/" << c.index;
}

// Gives the tests two known module pages and one recorded channel on a shown home page. The strips
// read global state, so a test changes a global first and then calls ShowPage or Tick before it
// looks at the cells.
class DmmStrips : public ShellFixture {
protected:
    void SetUp() override {
        saved_ = gSetup;
        pages_ = gDisplayPages;
        ShellFixture::SetUp();
        if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
        for (int module = 0; module < 2; ++module) {
            DisplayPage& page = gDisplayPages.Pages[kFirstModulePage + module];
            page = DisplayPage{};
            page.PageNumber = kFirstModulePage + module;
            for (int s = 0; s < 24; ++s) {
                // Slots 0 to 19 take the inputs of the module and slots 20 to 23 its four
                // functions. Module 0 gets channels 0 to 19 and 204 to 207, module 1 gets 20 to 39
                // and 208 to 211.
                page.SlotChannel[s] = s < 20 ? 20 * module + s : 204 + 4 * module + s - 20;
                page.SlotScreen[s] = -1;
            }
            for (int& scale : page.ScreenScaleChannel) scale = -1;
        }
        gDisplayPages.CurrentPage = kFirstModulePage;
        gDisplayPages.LastPage = kFirstModulePage + 1;
        ChannelSetClear(&gSetup.RecordedChannels);
        // Channel 0 alone is recorded and the functions are off: cell 0 shows a live value, cell 1
        // its off texts, and cells 20 to 23 stay blank.
        ChannelSetAdd(&gSetup.RecordedChannels, 0);
        gSetup.RecordedChannels.FunctionFlag = 0;
        gSetup.LogicEnabled = 0;
        gSetup.AnalysisMode = 0;
        ASSERT_EQ(ShowPage(2), S_OK);
        Layout();
    }
    void TearDown() override {
        // A test may end on page 5 or 11, so the home page comes back before the tables are
        // restored.
        ShowPage(2);
        gSetup = saved_;
        gDisplayPages = pages_;
        // These two go back to fixed values instead of saved ones, so the tests count on language
        // 0 and the twenty-input model at the start.
        gSavedState.Language = 0;
        gTenChannelVariant = 0;
    }
    static DmmStrip* Strip(const XRPtr<IXRCustomUserControl>& slot) { return dynamic_cast<DmmStrip*>(slot.Get()); }
    // An empty string stands both for an empty block and for one that was not found. Each UTF-16
    // unit is cut to one char, so the result is faithful for ASCII texts alone.
    static std::string Text(const XRPtr<IXRGrid>& grid, int i) {
        XRPtr<IXRTextBlock> block;
        GetChildTextBlock(grid, i, std::addressof(block));
        std::u16string text;
        if (block) block->GetText(&text);
        return std::string(text.begin(), text.end());
    }
    // Stays -1 for a null element, a value that no test expects.
    static float Opacity(IXRUIElement* e) {
        float o = -1;
        if (e) e->GetOpacity(&o);
        return o;
    }
    static void Click(DmmStrip* strip, const char* name) {
        auto* button = dynamic_cast<IXRButton*>(strip->Element(name));
        ASSERT_NE(button, nullptr) << name;
        button->OnClick();
    }
    SetupRecord saved_;
    DisplayPageTable pages_;
};

TEST_F(DmmStrips, TheHomePageHostsBothStripsEachFullyBound) {
    DmmStrip* wide = Strip(gBargraphDmm);
    DmmStrip* narrow = Strip(gBargraphDmm10Channels);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(wide->BindElements(), S_OK);
    EXPECT_EQ(narrow->BindElements(), S_OK);
    // The child orders the touches count on.
    EXPECT_EQ(IndexInParent(wide->Element("grdPageNavigation_0")), 15);
    // Wide strip: twelve pair rows at 16 to 27 hold 24 slots. Narrow strip: seven rows at 12 to 18
    // hold 14. DmmStripCellOfButton computes slots from such positions, so a row moved in the
    // markup would send touches to the wrong channel.
    EXPECT_EQ(IndexInParent(wide->Element("grdA1A2_1")), 16);
    EXPECT_EQ(IndexInParent(wide->Element("grdFA3FA4_12")), 27);
    EXPECT_EQ(IndexInParent(wide->Element("grdLogique_13")), 28);
    EXPECT_EQ(IndexInParent(narrow->Element("grdPageNavigation_0")), 11);
    EXPECT_EQ(IndexInParent(narrow->Element("grdFA3FA4_12")), 18);
    EXPECT_EQ(IndexInParent(narrow->Element("grdLogique_13")), 19);
    EXPECT_EQ(IndexInParent(wide->Element("btngrdA2_5")), 4);
    // Each timer is armed when its strip is shown, the other strip
    // collapsed and its timer idle.
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerBargraphDmm, &period));
    EXPECT_EQ(period, 500u);
    EXPECT_FALSE(TimerSet(kTimerBargraphDmm10));
    gTenChannelVariant = 1;
    ASSERT_EQ(ShowPage(2), S_OK);
    Layout();
    EXPECT_TRUE(TimerSet(kTimerBargraphDmm10, &period));
    EXPECT_EQ(period, 500u);
}

TEST_F(DmmStrips, ATickWritesEveryCellOfTheModulePage) {
    gConvertedFrame[0] = 45000;
    Tick(kTimerBargraphDmm);
    DmmStrip* strip = Strip(gBargraphDmm);
    ASSERT_NE(strip, nullptr);
    // The unit buffer starts empty because the prefix and unit are appended to it. The expected
    // texts come from the shared formatters, so the test checks which channel and exponent the
    // strip uses, not the number format.
    char value[64], unit[64] = "";
    FormatChannelValue(value, 0, 0, 1);
    AppendPrefixAndUnit(unit, 0, gScaleExponent[0]);
    const char* shownUnit = unit;
    while (*shownUnit == ' ') ++shownUnit;
    // In a cell, child 1 is the name, child 2 the value and child 3 the unit.
    const XRPtr<IXRGrid> a1 = strip->Cell(0);
    EXPECT_EQ(Text(a1, 1), "A1 ");
    EXPECT_EQ(Text(a1, 2), value);
    EXPECT_EQ(Text(a1, 3), shownUnit);
    EXPECT_EQ(Opacity(a1.Get()), 1.0f);
    const XRPtr<IXRGrid> a2 = strip->Cell(1);
    EXPECT_EQ(Text(a2, 1), "A2 ");
    EXPECT_EQ(Text(a2, 2), "= Off");
    EXPECT_EQ(Text(a2, 3), "-");
    EXPECT_EQ(Opacity(a2.Get()), 0.25f);
    for (int k = 20; k < 24; ++k) EXPECT_EQ(Text(strip->Cell(k), 1) + Text(strip->Cell(k), 2), "") << k;
    gSetup.RecordedChannels.FunctionFlag = 1;
    Tick(kTimerBargraphDmm);
    EXPECT_EQ(Text(strip->Cell(20), 1), "FA1 ");
    // The ten-input strip: its function cells are slots 10 to 13.
    DmmStrip* narrow = Strip(gBargraphDmm10Channels);
    ASSERT_NE(narrow, nullptr);
    // The handler is called directly because the timer of the ten-input strip is idle while the
    // twenty-input model is set.
    OnBargraphDmm10Timer(nullptr, kTimerBargraphDmm10);
    EXPECT_EQ(Text(narrow->Cell(9), 1), "A10 ");
    EXPECT_EQ(Text(narrow->Cell(10), 1), "A11 ") << "this page's slot 10 is an input";
    // The blanking goes by the cell's position: cell 10 holds input channel 10, yet it empties
    // with the function flag.
    gSetup.RecordedChannels.FunctionFlag = 0;
    OnBargraphDmm10Timer(nullptr, kTimerBargraphDmm10);
    EXPECT_EQ(Text(narrow->Cell(10), 1), "") << "blank while the functions are off on a module page";
}

TEST_F(DmmStrips, ACellOpensItsChannelAndTheLogicKeyItsPage) {
    DmmStrip* strip = Strip(gBargraphDmm);
    ASSERT_NE(strip, nullptr);
    Click(strip, "btngrdA3_5");
    EXPECT_EQ(gCurrentPageId.load(), 14);
    EXPECT_EQ(gActiveChannel, 2);
    // The press left the home page, so it is shown again and the strip is fetched afresh from its
    // slot.
    ASSERT_EQ(ShowPage(2), S_OK);
    // A function cell with the functions off does nothing; on, it opens.
    Click(Strip(gBargraphDmm), "btngrdFA2_5");
    EXPECT_EQ(gCurrentPageId.load(), 2);
    gSetup.RecordedChannels.FunctionFlag = 1;
    Click(Strip(gBargraphDmm), "btngrdFA2_5");
    EXPECT_EQ(gCurrentPageId.load(), 14);
    // FA2 is slot 21 of module 0, so its channel is 204 + 21 - 20 = 205.
    EXPECT_EQ(gActiveChannel, 205);
    ASSERT_EQ(ShowPage(2), S_OK);
    gSetup.LogicEnabled = 1;
    // The strip takes up LogicEnabled at a tick, so one must run between the setting and the
    // press.
    Tick(kTimerBargraphDmm);
    Click(Strip(gBargraphDmm), "btngrdLogique_3");
    EXPECT_EQ(gCurrentPageId.load(), 5);
}

TEST_F(DmmStrips, APageStepRenamesTheStripAndTheTenInputModelNamesEachModule) {
    DmmStrip* strip = Strip(gBargraphDmm);
    ASSERT_NE(strip, nullptr);
    auto* title = dynamic_cast<IXRTextBlock*>(strip->Element("LabelTitle_0"));
    std::u16string text;
    title->GetText(&text);
    EXPECT_EQ(text, u"A1-A20");
    Click(strip, "btngrdRight");
    title->GetText(&text);
    EXPECT_EQ(text, u"B1-B20");
    EXPECT_EQ(gBargraphDmmSlots.PageNumber, kFirstModulePage + 1);
    EXPECT_EQ(gBargraphDmmSlots.Channel[0], 20);
    // The current page is still that of module 1 when the model changes, so the ten-input title
    // starts with B.
    gTenChannelVariant = 1;
    ASSERT_EQ(ShowPage(2), S_OK);
    auto* narrowTitle = dynamic_cast<IXRTextBlock*>(Strip(gBargraphDmm10Channels)->Element("LabelTitle_0"));
    narrowTitle->GetText(&text);
    EXPECT_EQ(text, u"B1-B10") << "no page of this model is titled warning";
}

TEST_F(DmmStrips, TheLogicRowFollowsTheLogicWordWhileItIsOn) {
    DmmStrip* strip = Strip(gBargraphDmm);
    ASSERT_NE(strip, nullptr);
    auto* values = dynamic_cast<IXRGrid*>(strip->Element("grdValeurLogique"));
    Tick(kTimerBargraphDmm);
    EXPECT_EQ(Opacity(values), 0.0f);
    // Starts as true so that a call that fails to write it cannot pass the test.
    bool enabled = true;
    dynamic_cast<IXRButton*>(strip->Element("btngrdLogique_3"))->GetIsEnabled(&enabled);
    EXPECT_FALSE(enabled);
    gSetup.LogicEnabled = 1;
    // 0x0005 sets bits 0 and 2, so squares 0 and 2 are at full opacity and the ten others at 0.15.
    gRawFrame[kLogicWordIndex] = 0x0005;
    Tick(kTimerBargraphDmm);
    EXPECT_EQ(Opacity(values), 1.0f);
    XRPtr<IXRUIElementCollection> squares;
    values->GetChildren(&squares);
    for (int i = 0; i < 12; ++i) {
        XRPtr<IXRUIElement> square;
        squares->GetItem(i, &square);
        EXPECT_EQ(Opacity(square.Get()), i == 0 || i == 2 ? 1.0f : 0.15f) << i;
    }
    // TearDown here does not restore the raw frame, so the word is cleared for the tests that
    // follow.
    gRawFrame[kLogicWordIndex] = 0;
}

TEST_F(DmmStrips, EveryStopRuleStopsItsTimer) {
    // Power analysis on the home page: dashes, not the markup's samples.
    gSetup.AnalysisMode = 1;
    ASSERT_EQ(ShowPage(2), S_OK);
    Layout();
    DmmStrip* strip = Strip(gBargraphDmm);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(Text(strip->Cell(0), 2), "-");
    EXPECT_EQ(Text(strip->Cell(23), 3), "-");
    Tick(kTimerBargraphDmm);
    Tick(kTimerBargraphDmm10);
    EXPECT_FALSE(TimerSet(kTimerBargraphDmm));
    EXPECT_FALSE(TimerSet(kTimerBargraphDmm10));
    // A page without a strip: the ten-input timer, which the switch leaves
    // running, stops at its next tick.
    gSetup.AnalysisMode = 0;
    gTenChannelVariant = 1;
    ASSERT_EQ(ShowPage(2), S_OK);
    Layout();
    ASSERT_TRUE(TimerSet(kTimerBargraphDmm10));
    ASSERT_EQ(ShowPage(11), S_OK);
    EXPECT_EQ(gBargraphDmm10Channels.Get(), nullptr);
    // The timer is armed by hand, so the tick below proves the handler's own stop rule whether or
    // not the page switch left the timer running.
    SetUiTimer(kTimerBargraphDmm10, kBargraphRefreshMs, OnBargraphDmm10Timer);
    Tick(kTimerBargraphDmm10);
    EXPECT_FALSE(TimerSet(kTimerBargraphDmm10));
}

TEST_F(DmmStrips, NothingIsClippedInAnyLanguage) {
    // Six languages by two models make twelve layouts, and both globals must be set before
    // ShowPage.
    for (uint8_t language = 0; language < 6; ++language) {
        for (int ten : {0, 1}) {
            gSavedState.Language = language;
            gTenChannelVariant = ten;
            ASSERT_EQ(ShowPage(2), S_OK);
            DmmStrip* strip = Strip(ten ? gBargraphDmm10Channels : gBargraphDmm);
            ASSERT_NE(strip, nullptr);
            for (int k = 0; k < strip->kind().cells; ++k) {
                // Fixed long texts replace the live ones, and Layout must run after them because
                // clipping is read from the laid-out tree.
                SetChildText(strip->Cell(k), 1, "FJ4 ", nullptr);
                SetChildText(strip->Cell(k), 2, "=-0.000E+9", nullptr);
                SetChildText(strip->Cell(k), 3, "V/m.s-1*nA", nullptr);
            }
            Layout();
            ExpectNothingClipped(std::to_string(language) + " " + std::to_string(ten));
        }
    }
}

}  // namespace
