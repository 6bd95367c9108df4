// The channel bargraph and the static multimeter panel, which no screen
// places: created here in the root grid of a headless host. The bar of each
// row, its check box and button, the logic row, the timer's rules, and the
// captions in every language.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "acquisition/channel_scale_apply.h"
#include "acquisition/frame_records.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/colour_palette.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_elements.h"
#include "platform/xaml/xaml_render.h"
#include "tests/ui/shell/shell_fixture.h"
#include "tests/ui/unclipped.h"
#include "ui/chart/bargraph/bargraph.h"
#include "ui/chart/bargraph_dmm_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/shared_brushes.h"

namespace {

// Checks the bargraph from its pure functions up to the control itself. The first tests cover the
// mapping of rows to channels and the margins that place a bar. The fixture then creates a control
// in the root grid, on a setup with known scales, and reads its elements back by name. No
// acquisition runs: a test writes raw extremes into gChannelMinima and gChannelMaxima, calls Tick,
// and reads the margins the timer handler gave the bars. The control works on global records, so
// the fixture saves them before a test and puts them back afterwards.
TEST(BargraphRows, SixInputRowsThenTheFirstFourFunctionChannels) {
    // Rows 0 to 5 are their own channel numbers, and rows 6 to 9 map to 204 plus the row less 6,
    // so row 9 is 207. A row outside 0 to 9 gives -1.
    const int cases[][2] = {{0, 0}, {5, 5}, {6, 204}, {9, 207}, {10, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(BargraphRowChannel(c[0]), c[1]) << c[0];
}

// A bar is placed by its left and right margins inside the scale, here 200 px wide, with code
// 65534 as full scale. Code 16384 lies at 16384 / 65534 * 200, about 50 px, and 49151 at about 150
// px, which leaves a right margin of 50.
TEST(BargraphBars, ABarSpansTheExtremesAndIsNeverNarrowerThanTwoPixels) {
    struct Case {
        uint16_t lo, hi;
        bool mirrored;
        float left, right;
    } const cases[] = {
        {0, 65534, false, 0.0f, 0.0f},              // the whole scale
        {16384, 49151, false, 50.0f, 50.0f},        // a quarter to three quarters
        {49151, 16384, false, 50.0f, 50.0f},        // given the wrong way round
        {30000, 30000, false, 89.55f, 108.45f},     // equal: 2 px, the left margin less 2
        {65535, 65535, false, 198.0f, 0.0f},        // over the top counts as 65534: 2 px at the right end
        {65534, 65534, true, 0.003f, 197.99f},      // mirrored: the top at the left end
        {0, 0, false, 0.0f, 197.99f},               // the bottom: widened to the right, still inside
        {0, 16383, true, 150.0f, 0.0f},             // mirrored quarter at the right
    };
    for (const Case& c : cases) {
        const BargraphMargins m = BargraphBarMargins(c.lo, c.hi, c.mirrored, 200.0f);
        EXPECT_NEAR(m.left, c.left, 0.02f) << c.lo << ".." << c.hi << (c.mirrored ? " mirrored" : "");
        EXPECT_NEAR(m.right, c.right, 0.02f) << c.lo << ".." << c.hi << (c.mirrored ? " mirrored" : "");
        // What must hold for any input, swapped or beyond the top included: at least 2 px of bar,
        // less a float rounding allowance, and no negative margin that would push it out of its
        // scale.
        EXPECT_GE(200.0f - m.left - m.right, 2.0f - 1e-3f);
        EXPECT_GE(m.left, 0.0f);
        EXPECT_GE(m.right, 0.0f);
    }
}

class BargraphControl : public ShellFixture {
protected:
    // The setup and saved state are copied before the base fixture runs, so that whatever it
    // changes in them is also undone in TearDown.
    void SetUp() override {
        saved_ = gSetup;
        savedState_ = gSavedState;
        ShellFixture::SetUp();
        // The cover: no multimeter strip shares timer 3 with the control.
        ASSERT_EQ(ShowPage(1), S_OK);
        // With the timer stopped here, a test that finds it set knows that the control under test
        // armed it.
        KillUiTimer(kTimerBargraph);
        // Only channel 0 is recorded at the start, with function channels off, so that recorded,
        // unrecorded and hidden rows can be told apart.
        ChannelSetClear(&gSetup.RecordedChannels);
        ChannelSetAdd(&gSetup.RecordedChannels, 0);
        gSetup.RecordedChannels.FunctionFlag = 0;
        gSetup.LogicEnabled = 1;
        gSetup.LogicChannelCount = 4;
        gSetup.AnalysisMode = 0;
        gSavedState.BargraphOption = 0;
        installed_ = gInstalledChannels;
        gInstalledChannels = 20;
        // A range of 10 centred on zero gives each input a scale from -5 to +5 V. The code offset
        // and factor are written after ApplyChannelScale, so that the call cannot replace them.
        for (int c = 0; c < 6; ++c) {
            gSetup.range[c] = 10.0f;
            gSetup.zeroPosition[c] = 0.0f;
            gSetup.positionEcran[c] = 0;
            gSetup.function[c] = 0;
            ApplyChannelScale(c, 0);
            // Raw codes of 6553.6 a volt about 32768.
            gCodeOffset[c] = 32768.0f;
            gCodeScale[c] = 1.0f / 6553.6f;
        }
    }
    // The control leaves the tree and the page changes before the records are put back, so it is
    // not on show while they change under it.
    void TearDown() override {
        Remove();
        ShowPage(2);
        gSetup = saved_;
        gSavedState = savedState_;
        gInstalledChannels = installed_;
        ResetChannelExtremes();
    }
    // The inverse of the conversion set in SetUp, cut to a whole code: 0 V gives 32768 and 2.5 V
    // gives 49152. The argument must stay below +5 V, which would need 65536, more than 16 bits
    // hold.
    static uint16_t RawOf(float volts) { return static_cast<uint16_t>(32768.0f + volts * 6553.6f); }
    // The control of that class in the root grid, laid out.
    XRPtr<IXRCustomUserControl> Create(const char* name) {
        XRPtr<IXRCustomUserControl> made;
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value; the
        // caller tests the returned pointer instead.
        EXPECT_EQ(gXamlApplication->CreateObject(UserControlClassId(name), &made), S_OK) << name;
        if (!made) return made;
        XRPtr<IXRCustomUserControlBase> element;
        made->GetRuntimeControl(&element);
        RootChildren()->Add(element.Get());
        // Without a layout pass the new elements would have no sizes, and bar widths depend on the
        // width of the scale.
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
        // Find and Remove work on the control created last. Call Remove before another Create, or
        // the earlier control stays in the grid with nothing here to take it out.
        shown_ = element;
        return made;
    }
    // Harmless when nothing is shown, so TearDown can call it after a test that has already
    // removed its control.
    void Remove() {
        if (shown_) RootChildren()->Remove(shown_.Get());
        shown_ = nullptr;
    }
    // Returns a plain pointer whose counted reference ends with this call. It stays usable only as
    // long as the shown control keeps the element, so don't keep it past Remove.
    template <class T>
    T* Find(const char* name) {
        XRPtr<T> found;
        if (shown_) shown_->FindName(name, &found);
        return found.Get();
    }
    XRPtr<IXRGrid> Row(const char* name) { return XRPtr<IXRGrid>(Find<IXRGrid>(name)); }
    // A null element counts as hidden.
    static bool Shown(IXRUIElement* e) {
        XRVisibility v = XRVisibility_Collapsed;
        if (e) e->GetVisibility(&v);
        return v == XRVisibility_Visible;
    }
    // Gives -1 for a null element, which no real opacity equals.
    static float Opacity(IXRUIElement* e) {
        float o = -1;
        if (e) e->GetOpacity(&o);
        return o;
    }
    // The bar is child 3 of its row. Margins of -1 mean that it was not found, since the placing
    // rule gives none below zero.
    static XRThickness BarMargin(const XRPtr<IXRGrid>& row) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> bar;
        XRThickness m{-1, -1, -1, -1};
        if (row && SUCCEEDED(row->GetChildren(&children)) && SUCCEEDED(children->GetItem(3, &bar)))
            if (auto* f = dynamic_cast<IXRFrameworkElement*>(bar.Get())) f->GetMargin(&m);
        return m;
    }
    // Each UTF-16 unit is cut to one char, so exact comparisons work for plain ASCII captions
    // only.
    static std::string ChildText(const XRPtr<IXRGrid>& grid, int i) {
        XRPtr<IXRTextBlock> block;
        GetChildTextBlock(grid, i, std::addressof(block));
        std::u16string text;
        if (block) block->GetText(&text);
        return std::string(text.begin(), text.end());
    }

    SetupRecord saved_;
    SavedState savedState_;
    int installed_ = 0;
    XRPtr<IXRCustomUserControlBase> shown_;
};

TEST_F(BargraphControl, ItPublishesItselfArmsTimerThreeAndCollapsesWhatTheModelLacks) {
    XRPtr<IXRCustomUserControl> control = Create("Bargraph");
    ASSERT_TRUE(control);
    EXPECT_EQ(gBargraph.Get(), control.Get());
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerBargraph, &period));
    EXPECT_EQ(period, 1u);
    EXPECT_TRUE(Shown(Row("grdA1").Get()));
    EXPECT_TRUE(Shown(Row("grdA4").Get()));
    EXPECT_FALSE(Shown(Row("grdPT1").Get())) << "no extra inputs in this system";
    EXPECT_FALSE(Shown(Row("grdPT2").Get()));
    EXPECT_FALSE(Shown(Row("grdFA").Get())) << "function channels not recorded";
    EXPECT_FLOAT_EQ(Opacity(Row("grdA1").Get()), 1.0f) << "recorded";
    EXPECT_FLOAT_EQ(Opacity(Row("grdA2").Get()), 0.5f) << "not recorded";
    // Four logic inputs in use: cells 0..3 full, the others dimmed.
    XRPtr<IXRGrid> cells(Find<IXRGrid>("grdValeurLogique"));
    ASSERT_TRUE(cells);
    XRPtr<IXRUIElementCollection> children;
    cells->GetChildren(&children);
    XRPtr<IXRUIElement> third, fifth;
    // Indexes start at zero: item 3 is the last of the four cells in use and item 4 the first
    // unused one.
    children->GetItem(3, &third);
    children->GetItem(4, &fifth);
    EXPECT_FLOAT_EQ(Opacity(third.Get()), 1.0f);
    EXPECT_FLOAT_EQ(Opacity(fifth.Get()), 0.4f);
    // The language window's completion re-writes the logic caption; one
    // without its flag changes nothing.
    XRPtr<IXRGrid> logic(Find<IXRGrid>("grdLogique"));
    EXPECT_EQ(ChildText(logic, 0), "Voies logiques ");
    // Changing the language alone leaves the caption as it was; it is the completion called with
    // true that rewrites it.
    gSavedState.Language = 1;
    EXPECT_EQ(BargraphPopupClosed(false), E_FAIL);
    EXPECT_EQ(ChildText(logic, 0), "Voies logiques ");
    EXPECT_EQ(BargraphPopupClosed(true), S_OK);
    EXPECT_EQ(ChildText(logic, 0), "Logic channels ");
    // A page switch releases it and kills its timer.
    ShowPage(2);
    // The local pointer still holds the control, so an empty global here comes from the page
    // switch and not from the control's destruction.
    EXPECT_FALSE(gBargraph);
    EXPECT_EQ(BargraphPopupClosed(true), S_OK) << "no control: nothing to do";
}

TEST_F(BargraphControl, EachTickDrawsTheRowChannelsExtremesAndTheLogicStates) {
    gSetup.RecordedChannels.FunctionFlag = 1;
    // FA = A1 + A2 on a range of -10 .. 10.
    gSetup.func_chX[0] = 0;
    gSetup.func_chY[0] = 1;
    gSetup.func_operation[0] = 0;
    gSetup.FunctionCopyMode[0] = 0;
    gSetup.coeffFoncA[204] = 1;
    gSetup.coeffFoncB[204] = 0;
    gSetup.coeffFoncC[204] = 1;
    gSetup.range[204] = 20.0f;
    gSetup.zeroPosition[204] = 0.0f;
    gSetup.positionEcran[204] = 0;
    // The scale is computed from the range, zero and position just written, so this call has to
    // follow them.
    ApplyChannelScale(204, 0);
    XRPtr<IXRCustomUserControl> control = Create("Bargraph");
    ASSERT_TRUE(control);
    EXPECT_TRUE(Shown(Row("grdFA").Get()));
    EXPECT_FALSE(Shown(Row("grdFB").Get()) && !Shown(Row("grdFA").Get()));
    // A1 between 0 and +2.5 V, A2 at 0 V: raw codes through the channel's
    // own conversion.
    ResetChannelExtremes();
    // Extremes are written by hand after the reset, in place of those gathered from samples. A2
    // gets one value for both, which exercises the narrowest bar.
    gChannelMinima[0] = RawOf(0.0f);
    gChannelMaxima[0] = RawOf(2.5f);
    gChannelMinima[1] = gChannelMaxima[1] = RawOf(0.0f);
    // Bits 0 and 2 are set, so the first three logic cells must read 1, 0, 1.
    gRawFrame[kLogicWordIndex] = 0x0005;
    Tick(kTimerBargraph);
    // A1 on -5 .. 5: half to three quarters of the 200 px scale.
    const XRThickness a1 = BarMargin(Row("grdA1"));
    // 0 V is code 32768, 100 px along, and 2.5 V is code 49152, 150 px along, which leaves 50 px
    // on the right.
    EXPECT_NEAR(a1.left, 100.0f, 1.0f);
    EXPECT_NEAR(a1.right, 50.0f, 1.0f);
    EXPECT_FLOAT_EQ(a1.top, 3.5f);
    // A2 at one value: a 2 px bar in the middle.
    const XRThickness a2 = BarMargin(Row("grdA2"));
    EXPECT_NEAR(200.0f - a2.left - a2.right, 2.0f, 0.1f);
    // Equal extremes at 100 px: the left margin is that position less 2, as in the margin table
    // above.
    EXPECT_NEAR(a2.left, 98.0f, 1.0f);
    // FA from 0 to 2.5 on -10 .. 10: 100 .. 125 px.
    const XRThickness fa = BarMargin(Row("grdFA"));
    // The sum's extremes are 0 + 0 and 2.5 + 0. On a scale of 20 units over 200 px, 2.5 lies at
    // 125 px, so the right margin is 75.
    EXPECT_NEAR(fa.left, 100.0f, 1.0f);
    EXPECT_NEAR(fa.right, 75.0f, 1.0f);
    XRPtr<IXRGrid> cells(Find<IXRGrid>("grdValeurLogique"));
    EXPECT_EQ(ChildText(cells, 0), "1");
    EXPECT_EQ(ChildText(cells, 1), "0");
    EXPECT_EQ(ChildText(cells, 2), "1");
    // Mirrored: A1's bar moves to the left half.
    gSavedState.BargraphOption = 1;
    // The option is read again at each tick, so the existing control mirrors its bars without
    // being created anew: 100 to 150 px becomes 50 to 100 px.
    Tick(kTimerBargraph);
    const XRThickness mirrored = BarMargin(Row("grdA1"));
    EXPECT_NEAR(mirrored.left, 50.0f, 1.0f);
    EXPECT_NEAR(mirrored.right, 100.0f, 1.0f);
}

TEST_F(BargraphControl, TheCheckBoxesRecordTheirRowsChannelAndTheButtonsOpenItsPage) {
    gSetup.RecordedChannels.FunctionFlag = 1;
    XRPtr<IXRCustomUserControl> control = Create("Bargraph");
    ASSERT_TRUE(control);
    auto* a2 = Find<IXRCheckBox>("chkgrdA2_4");
    ASSERT_NE(a2, nullptr);
    // A click toggles the channel in the recorded set and updates the row's opacity at once, with
    // no tick between; the second click below takes the channel out again.
    a2->OnClick();
    EXPECT_TRUE(ChannelSetHas(gSetup.RecordedChannels, 1));
    EXPECT_FLOAT_EQ(Opacity(Row("grdA2").Get()), 1.0f);
    auto* fb = Find<IXRCheckBox>("chkgrdFB_4");
    ASSERT_NE(fb, nullptr);
    fb->OnClick();
    EXPECT_TRUE(ChannelSetHasBit(gSetup.RecordedChannels, 205)) << "row FB is channel 205";
    a2->OnClick();
    EXPECT_FALSE(ChannelSetHas(gSetup.RecordedChannels, 1));
    auto* logic = Find<IXRCheckBox>("chkgrdLogique_4");
    ASSERT_NE(logic, nullptr);
    // The logic row has no channel in the set: its box switches LogicEnabled, which SetUp left at
    // 1, and dims the row.
    logic->OnClick();
    EXPECT_EQ(gSetup.LogicEnabled, 0);
    EXPECT_FLOAT_EQ(Opacity(Find<IXRGrid>("grdLogique")), 0.5f);
    // Row FC's button: channel 206 on the analog-channel page.
    auto* fc = Find<IXRButton>("btngrdFC_5");
    ASSERT_NE(fc, nullptr);
    fc->OnClick();
    EXPECT_EQ(gActiveChannel, 206);
    EXPECT_EQ(gCurrentPageId.load(), 14);
}

TEST_F(BargraphControl, PowerAnalysisOffTheChannelPagesStopsTheTimerAtItsFirstTick) {
    XRPtr<IXRCustomUserControl> control = Create("Bargraph");
    ASSERT_TRUE(control);
    ASSERT_TRUE(TimerSet(kTimerBargraph));
    const XRThickness before = BarMargin(Row("grdA1"));
    gSetup.AnalysisMode = 1;
    // +4 V lies 180 px along A1's scale, so a tick that still drew would have a new extreme to
    // show.
    gChannelMaxima[0] = RawOf(4.0f);
    Tick(kTimerBargraph);
    EXPECT_FALSE(TimerSet(kTimerBargraph));
    const XRThickness after = BarMargin(Row("grdA1"));
    EXPECT_FLOAT_EQ(after.right, before.right) << "no bar moves any more";
}

TEST_F(BargraphControl, TheStaticPanelBindsEveryName) {
    XRPtr<IXRCustomUserControl> control = Create("BargraphDMM_FT");
    ASSERT_TRUE(control);
    // Each name in the panel's list must resolve to an element; the name is printed on failure
    // because the loop would otherwise hide which one is absent.
    for (const char* name : kBargraphDmmFtNames) EXPECT_NE(Find<IXRDependencyObject>(name), nullptr) << name;
    EXPECT_FALSE(TimerSet(kTimerBargraph)) << "no refresh of its own";
}

TEST_F(BargraphControl, EveryTextFitsInEachLanguage) {
    // The colours a user starts with, and bars to see.
    InitColourPalette();
    // Sixteen default colours repeat over all channel slots: channel 204 takes number 12. The
    // logic inputs start three further on, so input 13 wraps round to colour 0.
    for (int c = 0; c < kChannelSlots; ++c) gSetup.color[c] = gDefaultTraceColours[c % 16];
    for (int i = 0; i < 16; ++i) gSetup.LogicColour[i] = gDefaultTraceColours[(i + 3) % 16];
    gSetup.BackgroundColour = gPaletteBlack;
    gSetup.GridColour = gPaletteWhite;
    gSetup.RecordedChannels.FunctionFlag = 1;
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 2);
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 8;
    // The shared brushes are refreshed only after the setup holds its new colours, and before a
    // control is drawn with them.
    UpdateSharedBrushColours();
    for (int c = 0; c < 6; ++c) {
        gSetup.range[c] = 10.0f;
        gSetup.zeroPosition[c] = 0.0f;
        gSetup.positionEcran[c] = 0;
        gSetup.function[c] = 0;
        ApplyChannelScale(c, 0);
        gCodeOffset[c] = 32768.0f;
        gCodeScale[c] = 1.0f / 6553.6f;
        gChannelMinima[c] = RawOf(-1.0f - c);
        gChannelMaxima[c] = RawOf(0.5f * c);
    }
    // Bits 0, 2, 5 and 7 are set, so the eight logic cells in use show both ones and zeros.
    gRawFrame[kLogicWordIndex] = 0x00A5;
    for (uint8_t language = 0; language < 6; ++language) {
        // Set before Create, because a control that is already shown does not follow a language
        // change by itself.
        gSavedState.Language = language;
        for (const char* name : {"Bargraph", "BargraphDMM_FT"}) {
            XRPtr<IXRCustomUserControl> control = Create(name);
            ASSERT_TRUE(control);
            if (std::string(name) == "Bargraph") {
                EXPECT_FALSE(ChildText(XRPtr<IXRGrid>(Find<IXRGrid>("grdLogique")), 0).empty());
            }
            Tick(kTimerBargraph);
            // The tick may have moved bars and changed texts, so the layout is brought up to date
            // before clipping is judged.
            gVisualHost->UpdateLayout();
            ExpectNothingClipped(std::string(name) + " in language " + std::to_string(language));
            // The screen as the eye sees it, for a look.
            WriteScreen(std::string(name) + "_" + std::to_string(language));
            Remove();
        }
    }
}

}  // namespace
