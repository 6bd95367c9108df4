// The power-analysis live view (page 13) fed with known engine results:
// its element tree, its layouts by view code, the arrows and texts by
// network type, the histogram, the touches, the item table, the stop rules
// and its look in six languages.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/sample_fifo.h"
#include "core/legacy_drawing.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/ft_page_state.h"
#include "display/power_bands.h"
#include "display/trace_column.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_item_values.h"
#include "ui/shell/app.h"
#include "tests/ui/unclipped.h"
#include "tests/ui/power/power_view_fixture.h"

namespace {

using V = Page_VisualisationEPA;

// Runs the power-analysis page on engine results written straight into its shared arrays. A case
// sets the view options, the network type and the results, opens the page, which chooses its
// layout and the grids in use, then fires the phasor or value timer by hand and reads the elements
// back. Options are set before the page is opened, because the layout is made then; results must
// be there before the tick that shows them. Touches, the scope's measures and partial repainting
// are checked on the same page, and the last test lays it out with long contents in six languages.
class LiveView : public PowerViewFixture {
protected:
    // One bit for each view: 1 phasors, 2 scope, 4 items, 8 harmonics. Code 13 is 8 + 4 + 1, that
    // is all but the scope.
    static void SetViews(int code) {
        gSetup.ViewOptions[kEpaViewPhasors] = code & 1;
        gSetup.ViewOptions[kEpaViewScope] = (code >> 1) & 1;
        gSetup.ViewOptions[kEpaViewItems] = (code >> 2) & 1;
        gSetup.ViewOptions[kEpaViewHarmonics] = (code >> 3) & 1;
    }
    // Expected readings come from the program's own formatter, so the tests check which value
    // lands in which text and not its digits.
    static std::string Phase(int input, float raw) {
        char value[100];
        FormatEpaPhaseValue(value, input, raw, 1);
        return value;
    }
};

TEST_F(LiveView, BindsItsThirtyEightNamesInTheirChildOrderAndArmsBothTimers) {
    V* page = OpenView();
    ASSERT_NE(page, nullptr);
    // Binding again on the loaded page must succeed, which shows that the names are all still
    // found.
    EXPECT_EQ(page->BindElements(), S_OK);
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerEpaPhasors, &period));
    EXPECT_EQ(period, 50u);
    EXPECT_TRUE(TimerSet(kTimerEpaValues, &period));
    EXPECT_EQ(period, 300u);
    EXPECT_EQ(PageTimerProcedure(kTimerEpaPhasors), &V::OnPhasorTimer) << "a closed pop-up re-arms the page's own";
    // The positions are fixed here because the code and these tests reach children by index; an
    // element inserted in the markup would shift those after it.
    EXPECT_EQ(IndexInParent(page->Element(V::kSmallPhasorButton)), 14);
    EXPECT_EQ(IndexInParent(page->Element(V::kLargePhasorButton)), 14);
    EXPECT_EQ(IndexInParent(page->Element(V::kValuesBottomButton)), 11);
    EXPECT_EQ(IndexInParent(page->Element(V::kValuesRightButton)), 11);
    EXPECT_EQ(IndexInParent(page->Element(V::kItemsTopButton)), 30);
    EXPECT_EQ(IndexInParent(page->Element(V::kLogicTop)), 29);
    EXPECT_EQ(IndexInParent(page->Element(V::kLogicLeft)), 29);
    EXPECT_EQ(IndexInParent(page->Element(V::kHistogram)), 14);
    // The graticules have consecutive element numbers, so the first one plus 2 is that for three
    // bands.
    EXPECT_EQ(IndexInParent(page->Element(V::kScopeGraticule1 + 2)), 2);
    int bars = 0;
    GetChildCount(page->Grid(V::kHistogram), &bars);
    // 196 is four blocks of 49 bars, one bar for each rank from 2 to 50.
    EXPECT_EQ(bars, kEpaHistogramBars + 1) << "196 bars, then the cursor";
    // The arrows' point lists: U1, I1 of both diagrams, from the centre along x.
    struct Arrow {
        int grid, child;
        std::vector<XRPoint> points;
    } const arrows[] = {
        {V::kSmallPhasors, 8, {{0, 0}, {100, 0}, {100, 3}, {106, 0}, {100, -3}, {100, 0}}},
        {V::kSmallPhasors, 13, {{0, 0}, {90, 0}, {90, 3}, {96, 0}, {90, -3}, {90, 0}}},
        {V::kLargePhasors, 10, {{0, 0}, {225, 0}, {225, 6}, {240, 0}, {225, -6}, {225, 0}}},
        {V::kLargePhasors, 9, {{0, 0}, {200, 0}, {200, 6}, {215, 0}, {200, -6}, {200, 0}}},
    };
    // Each list runs along the shaft, then round the head and back to its base. With a shaft of
    // 100, the head goes from 100 to 106 and is 3 wide on each side.
    for (const Arrow& a : arrows) {
        auto* line = dynamic_cast<IXRPolyline*>(Child(page->Grid(a.grid), a.child));
        ASSERT_NE(line, nullptr) << a.child;
        ASSERT_TRUE(line->points);
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(line->points->points.size(), a.points.size());
        for (size_t i = 0; i < a.points.size(); ++i) {
            EXPECT_FLOAT_EQ(line->points->points[i].x, a.points[i].x);
            EXPECT_FLOAT_EQ(line->points->points[i].y, a.points[i].y);
        }
    }
}

TEST_F(LiveView, EveryViewCodeShowsItsViewsTrimsItsGridsAndPicksTheGridsInUse) {
    // Left panel, small, large diagram, bottom, right values, left, top
    // items, scope, histogram: 1 shown, 0 collapsed, 2 as the markup has it.
    struct Case {
        // Code 3 reads "210100010": left panel as in the markup, small diagram and bottom values
        // shown, scope shown, the other five collapsed.
        int code;
        const char* states;
        int rootColumns, rightRows;
        bool firstRowAuto;
    } const cases[] = {
        {0, "022222000", 2, 3, true},  {1, "201010000", 1, 3, true},  {2, "022222010", 2, 1, false},
        {3, "210100010", 2, 1, false}, {4, "022222100", 2, 1, false}, {5, "210100100", 2, 1, false},
        {6, "022222110", 2, 2, true},  {7, "210100110", 2, 2, true},  {8, "022222001", 2, 1, false},
        {9, "210100001", 2, 1, false}, {10, "022222011", 2, 3, true}, {11, "210100011", 2, 3, true},
        {12, "022222101", 2, 2, true}, {13, "210100101", 2, 2, true}, {14, "200001011", 2, 3, true},
        {15, "210011011", 2, 3, true},
    };
    // The order is that of the digits in the states string, so element k belongs to digit k.
    const int elements[9] = {V::kLeft,      V::kSmallPhasors, V::kLargePhasors, V::kValuesBottom, V::kValuesRight,
                             V::kItemsLeft, V::kItemsTop,     V::kScope,        V::kHarmonics};
    // The markup's own states.
    const bool markup[9] = {true, true, false, true, true, true, true, true, true};
    // Without phasors the left panel is collapsed and the four grids after it keep their markup
    // state. Code 14 is the exception: the left panel stays, with the left item table in it.
    for (const Case& c : cases) {
        SetViews(c.code);
        EXPECT_EQ(V::ViewCode(), c.code);
        V* page = OpenView();
        ASSERT_NE(page, nullptr) << c.code;
        for (int k = 0; k < 9; ++k) {
            // A digit 2 takes the expectation from the markup table, where only the large diagram
            // starts collapsed.
            const bool expected = c.states[k] == '2' ? markup[k] : c.states[k] == '1';
            EXPECT_EQ(Shown(page->Element(elements[k])), expected) << "code " << c.code << " element " << k;
        }
        EXPECT_EQ(Columns(page->Grid(V::kRoot)), c.rootColumns) << c.code;
        EXPECT_EQ(Rows(page->Grid(V::kRight)), c.rightRows) << c.code;
        XRPtr<IXRRowDefinitionCollection> rows;
        XRPtr<IXRRowDefinition> first;
        page->Grid(V::kRight)->GetRowDefinitions(&rows);
        rows->GetItem(0, &first);
        XRGridLength height;
        first->GetHeight(&height);
        // The unit of the first row is compared, not its size, since an automatic row changes its
        // height with its contents.
        EXPECT_EQ(height.unit == XRGridUnitType_Auto, c.firstRowAuto) << c.code;
        // The timers write through these shared pointers, so they must name the grid the layout
        // really uses. The large diagram is used for the phasors alone, code 1.
        EXPECT_EQ(gEpaPhasorGrid.Get(), page->Grid(c.code == 1 ? V::kLargePhasors : V::kSmallPhasors).Get()) << c.code;
        // The right value list is in use whenever its digit is not 0: codes 1 and 15 show it
        // outright, and the digit 2 leaves it as the markup has it.
        const bool right = c.code == 1 || c.code == 15 || (c.states[4] == '2');
        EXPECT_EQ(gEpaValueGrid.Get(), page->Grid(right ? V::kValuesRight : V::kValuesBottom).Get()) << c.code;
        // The item table and the logic box must change sides together, so one test decides both
        // expectations.
        const bool top = Shown(page->Element(V::kItemsTop));
        EXPECT_EQ(gEpaItemGrid.Get(), page->Grid(top ? V::kItemsTop : V::kItemsLeft).Get()) << c.code;
        EXPECT_EQ(gEpaLogicValueGrid.Get(), page->Grid(top ? V::kLogicTop : V::kLogicLeft).Get()) << c.code;
        // These are codes 10, 11, 14 and 15, the ones with both scope and histogram on; the two
        // then share the right side in rows 1 and 2.
        if (c.code >= 10 && c.code != 12 && c.code != 13) {
            EXPECT_EQ(Attached(page->Element(V::kScope), "Grid.Row"), 1);
            EXPECT_EQ(Attached(page->Element(V::kHarmonics), "Grid.Row"), 2);
        }
    }
}

TEST_F(LiveView, ArrowsAndTextsFollowTheNetworkType) {
    // Voltages and currents alternate in this array: U1, I1, U2, I2, U3, I3. Elements 3 and 4 are
    // not set here.
    gEpaRms[0] = 2300;
    gEpaRms[1] = 410;
    gEpaRms[2] = 2310;
    gEpaRms[5] = 420;
    gEpaFrequency = 50.02f;
    // I1 at +pi/2 from U1: power factor 0 with a leading sign.
    gEpaPowerFactor[0] = 0.0f;
    gEpaReactiveSign[0] = 1.0f;
    // A power factor of 0.5 is an angle of 60 degrees, and the negative sign makes it lag. With U2
    // at 120 degrees, I2 stands at 60, drawn as -60.
    gEpaPowerFactor[1] = 0.5f;
    gEpaReactiveSign[1] = -1.0f;
    gEpaPhaseShift[1] = static_cast<float>(2.0 * M_PI / 3.0);
    gEpaPhaseShift[2] = static_cast<float>(4.0 * M_PI / 3.0);
    // The second number is how many arrows get an angle: I1 alone for type 0, all but U1 for type
    // 2, none for type 1.
    struct Case {
        uint8_t type;
        int turned;
    } const cases[] = {{0, 1}, {2, 5}, {1, 0}};
    for (const Case& c : cases) {
        gSetup.NetworkType = c.type;
        SetViews(1);
        V* page = OpenView();
        ASSERT_NE(page, nullptr);
        // The five rotations are shared and outlive a page, so they are set to 0; an angle other
        // than 0 read below then comes from this case's tick.
        for (int i = 0; i < 5; ++i)
            if (gPhasorRotations[i]) gPhasorRotations[i]->SetAngle(0);
        ASSERT_TRUE(Tick(kTimerEpaPhasors));
        ASSERT_TRUE(Tick(kTimerEpaValues));
        // With view code 1 this is the large diagram. Children 8 to 13 are U1, I1, U2, I2, U3 and
        // I3.
        const XRPtr<IXRGrid> arrows = gEpaPhasorGrid;
        EXPECT_TRUE(std::isnan(ArrowAngle(arrows, 8))) << "U1 is never turned";
        for (int k = 0; k < 5; ++k) EXPECT_EQ(!std::isnan(ArrowAngle(arrows, 9 + k)), k < c.turned) << int(c.type) << k;
        const XRPtr<IXRGrid> texts = gEpaValueGrid;
        if (c.type == 0) {
            EXPECT_FLOAT_EQ(ArrowAngle(arrows, 9), -90.0f) << "pointing up";
            EXPECT_EQ(Text(texts, 0), "U = " + Phase(0, 2300));
            EXPECT_EQ(Text(texts, 1), "I = " + Phase(1, 410));
            // Inputs 3 to 6 go into text children 7 to 10: channel 2 is named A3 and stands in
            // child 7.
            for (int channel = 2; channel <= 5; ++channel) {
                char value[64];
                FormatChannelValue(value, static_cast<uint8_t>(channel), 1, 1);
                EXPECT_EQ(Text(texts, channel + 5), std::string("A") + char('1' + channel) + " " + value);
            }
            // One phase has no U2, so its arrow and its text are both hidden.
            EXPECT_FALSE(Shown(arrows, 10));
            EXPECT_FALSE(Shown(texts, 2));
            EXPECT_TRUE(Shown(texts, 7));
            EXPECT_FALSE(Shown(arrows, 6)) << "no +-120 degree axes";
            // Inputs 3 and 4 are shown channels, 5 and 6 not: dimmed, and collapsed.
            EXPECT_FLOAT_EQ(Opacity(texts, 7), 1.0f);
            EXPECT_FLOAT_EQ(Opacity(texts, 8), 1.0f);
            EXPECT_FLOAT_EQ(Opacity(texts, 9), 0.4f);
            EXPECT_FALSE(Shown(texts, 9));
            EXPECT_FALSE(Shown(texts, 10));
        } else if (c.type == 2) {
            EXPECT_FLOAT_EQ(ArrowAngle(arrows, 9), -90.0f);
            EXPECT_FLOAT_EQ(ArrowAngle(arrows, 10), PhasorTransformAngle(gEpaPhaseShift[1]));
            // The converter's own result is compared with a plain number as well, so a mistake in
            // the converter cannot hide on both sides. Screen angles count the other way round,
            // hence the minus.
            EXPECT_NEAR(ArrowAngle(arrows, 10), -120.0f, 1e-3);
            EXPECT_FLOAT_EQ(ArrowAngle(arrows, 11), PhasorTransformAngle(gEpaCurrentAngle[1]));
            EXPECT_NEAR(ArrowAngle(arrows, 11), -(-60.0f + 120.0f), 1e-3) << "I2 lags U2 by 60 degrees";
            EXPECT_NEAR(ArrowAngle(arrows, 12), -240.0f, 1e-3);
            const char* const names[6] = {"U1", "I1", "U2", "I2", "U3", "I3"};
            for (int c2 = 0; c2 < 6; ++c2)
                EXPECT_EQ(Text(texts, c2), std::string(names[c2]) + " = " + Phase(c2, gEpaRms[c2]));
            EXPECT_TRUE(Shown(arrows, 13));
            EXPECT_FALSE(Shown(texts, 7));
        } else {
            // The text is still the one from the markup, which shows that the tick left it alone.
            EXPECT_EQ(Text(texts, 0), "U1") << "type 1 writes no U or I";
        }
        char frequency[64];
        FormatReadingText(0, 50.02f, "Hz", frequency, sizeof frequency);
        // The frequency is written for all three types, so it stands after the branches.
        EXPECT_EQ(Text(texts, 6), std::string("Fr = ") + frequency);
    }
}

TEST_F(LiveView, HistogramScalesBarsAndTheThdLine) {
    struct Case {
        int largest, rank;   // whole percent at rank
        // The axis has five steps, so its top is 5 x step and must hold the largest bar: 37
        // percent takes step 8 and a top of 40, 120 takes 30 and a top of 150.
        int step;
    } const cases[] = {{3, 7, 1}, {9, 3, 2}, {37, 11, 8}, {120, 4, 30}, {37, 50, 8}};
    gSetup.NetworkType = 2;
    gSetup.HarmonicSource = 3;
    gSetup.HarmonicInput = 1;
    gSetup.HarmonicRank = 7;
    SetViews(8);
    for (const Case& c : cases) {
        // The levels are shared and would carry over from the case before, where a larger bar
        // would set the scale.
        for (auto& row : gEpaHarmonics)
            for (auto& level : row) level = 0;
        // Levels are in tenths of a percent and rank n is in column n - 1. For 37 this stores 374,
        // or 37.4 percent, so the fraction is tested along with the whole number.
        gEpaHarmonics[1][c.rank - 1] = static_cast<int16_t>(c.largest * 10 + 4);
        // Rank 7 is the one under the cursor and gets at least 2.5 percent; in the first case it
        // is also the largest bar and keeps its 34.
        gEpaHarmonics[1][6] = std::max<int16_t>(gEpaHarmonics[1][6], 25);
        gEpaHarmonics[0][c.rank - 1] = 5000;   // not shown: does not count
        gEpaFundamental[1] = 800;
        gEpaThd[1] = 123;
        V* page = OpenView();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Tick(kTimerEpaValues));
        EXPECT_EQ(HarmonicScaleStep(c.largest), c.step);
        const XRPtr<IXRGrid> graticule = page->Grid(V::kHarmonicGraticule);
        // Children 8 to 13 are the axis labels. Step 8 gives 0, 8, 16, 24, 32 and 40.
        for (int n = 0; n <= 5; ++n) EXPECT_EQ(Text(graticule, 8 + n), std::to_string(c.step * n)) << c.largest;
        float height = 0;
        page->Grid(V::kHistogram)->GetActualHeight(&height);
        // A histogram without height would make each expected bar 0 and the comparison below
        // empty.
        ASSERT_GT(height, 50.0f);
        float bar = -1;
        // The second input's block starts at child 49 and its first bar is rank 2, so rank 11 is
        // child 58.
        dynamic_cast<IXRFrameworkElement*>(Child(page->Grid(V::kHistogram), 49 + c.rank - 2))->GetHeight(&bar);
        // For 37.4 percent on a top of 40, the bar takes 0.935 of the height.
        EXPECT_NEAR(bar, height * (c.largest * 10 + 4) / 10.0 / (5.0 * c.step), 0.01) << c.largest;
        EXPECT_FALSE(Shown(page->Grid(V::kHistogram), c.rank - 2)) << "input 0 is not drawn in mode 3";
        char line[200];
        FormatThdLine(line, sizeof line, 1, 7);
        EXPECT_EQ(Text(page->Grid(V::kHarmonicLegend), 1), line);
        EXPECT_EQ(std::string(line).rfind("THD 12.3% (F=", 0), 0u) << line;
        EXPECT_NE(std::string(line).find(") - harmonique 7 "), std::string::npos) << line;
    }
    // The limits belong to the smaller step: 5 percent still fits step 1 exactly, 6 does not, and
    // 10 fits step 2.
    EXPECT_EQ(HarmonicScaleStep(5), 1);
    EXPECT_EQ(HarmonicScaleStep(6), 2);
    EXPECT_EQ(HarmonicScaleStep(10), 2);
    // Both kinds on a single-phase network: no THD line, the cursor's text.
    gSetup.NetworkType = 0;
    gSetup.HarmonicSource = 2;
    V* page = OpenView();
    ASSERT_TRUE(Tick(kTimerEpaValues));
    EXPECT_EQ(Text(page->Grid(V::kHarmonicLegend), 1), "harmonique 7");
    EXPECT_EQ(Text(page->Grid(V::kHarmonicLegend), 0), "U I");
    // The three flags are packed into one number, so 3 means the first two are set and the third
    // is not.
    EXPECT_EQ(gHarmonicChannelShown[0] + gHarmonicChannelShown[1] * 2 + gHarmonicChannelShown[2] * 4, 3);
}

TEST_F(LiveView, TheRankFollowsTheFingerAndFullScreenTakesTheFirstTouch) {
    SetViews(8);
    V* page = OpenView();
    ASSERT_NE(page, nullptr);
    auto* histogram = dynamic_cast<IXRFrameworkElement*>(page->Element(V::kHistogram));
    const float left = histogram->bounds.x;
    // There are 49 columns, for ranks 2 to 50. The rank is 2 plus the whole columns left of the
    // finger, kept within that range: 5.5 columns give 7, and a touch beyond either edge gives 2
    // or 50.
    const float pitch = histogram->bounds.width / 49.0f;
    struct Case {
        float x;
        int rank;
    } const cases[] = {{left - 20, 2}, {left + 0.5f * pitch, 2}, {left + 5.5f * pitch, 7},
                       {left + 47.5f * pitch, 49}, {left + 48.5f * pitch, 50}, {1023, 50}};
    for (const Case& c : cases) {
        XRMouseButtonEventArgs down;
        down.position = {c.x, histogram->bounds.y + 10};
        EXPECT_EQ(page->OnHarmonicPressed(histogram, &down), S_OK);
        EXPECT_EQ(gHarmonicDragging, 1);
        EXPECT_EQ(gSetup.HarmonicRank, c.rank) << c.x;
        // The cursor sits in the same columns as the bars, so rank 2 is column 0.
        EXPECT_EQ(Attached(page->Element(V::kHarmonicCursor), "Grid.Column"), c.rank - 2);
        EXPECT_EQ(Text(page->Grid(V::kHarmonicLegend), 1), "harmonique " + std::to_string(c.rank));
        EXPECT_EQ(page->OnHarmonicReleased(histogram, &down), S_OK);
        EXPECT_EQ(gHarmonicDragging, 0);
    }
    XRMouseEventArgs move;
    // The position would be rank 4 if a drag were going on, which differs from the 50 left by the
    // last case.
    move.position = {left + 2.5f * pitch, 300};
    page->OnHarmonicMoved(histogram, &move);
    EXPECT_EQ(gSetup.HarmonicRank, 50) << "no drag, no change";
    EXPECT_EQ(page->OnHarmonicPressed(nullptr, nullptr), E_INVALIDARG);
    // Set before the page is opened, so that the page is built in its full-screen state.
    gFullScreen = 1;
    page = OpenView();
    EXPECT_FALSE(Shown(page->Element(V::kStatus)));
    EXPECT_TRUE(Shown(page->Element(V::kFullScreenButton)));
    XRMouseButtonEventArgs down;
    down.position = {left + 2.5f * pitch, 300};
    // The histogram is taken from the new page; the pointer above belongs to the page opened
    // earlier.
    page->OnHarmonicPressed(page->Element(V::kHistogram), &down);
    EXPECT_EQ(gFullScreen, 0);
    EXPECT_EQ(gSetup.HarmonicRank, 50) << "the touch only left full screen";
    EXPECT_TRUE(Shown(page->Element(V::kStatus)));
    EXPECT_FALSE(Shown(page->Element(V::kFullScreenButton)));
}

TEST_F(LiveView, TheBandCountStaysWithinTheShownInputsAndPicksItsGraticule) {
    struct Case {
        int inputs, stored, bands;
    } const cases[] = {{3, 5, 3}, {0, 0, 1}, {4, 2, 2}, {6, 6, 6}};
    // The stored count is brought between 1 and the number of inputs: 5 bands for 3 inputs become
    // 3, 0 bands for no input become 1, and 2 for 4 inputs stay.
    for (const Case& c : cases) {
        ChannelSetClear(&gSetup.AnalysisInputs);
        for (int i = 0; i < c.inputs; ++i) ChannelSetAdd(&gSetup.AnalysisInputs, i);
        gSetup.AnalysisLayout.BandCount = static_cast<uint8_t>(c.stored);
        V* page = OpenView();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(gSetup.AnalysisLayout.BandCount, c.bands) << c.inputs;
        // The graticules are drawn for a fixed number of bands, so exactly one may show, the one
        // at index bands - 1.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(Shown(page->Element(V::kScopeGraticule1 + k)), k == c.bands - 1);
        EXPECT_EQ(gEpaShownChannelCount, c.inputs);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Shown(page->Grid(V::kScopeLegend), i), i < c.inputs);
        int traces = 0;
        GetChildCount(page->Grid(V::kScopeTraces), &traces);
        // The number of trace elements does not follow the shown inputs; the legend above does.
        EXPECT_EQ(traces, 6) << "U1, I1, U2, I2 and inputs 5 and 6";
    }
    // The trace layout plots in the scope the page measured (the trace
    // bitmap of 1024 x 600 as the display engine's start makes it).
    const int16_t stride = gTraceBitmapStride, rows = gTraceBitmapHeight;
    gTraceBitmapStride = 1024;
    gTraceBitmapHeight = 600;
    V* scope = OpenView();
    float width = 0, height = 0;
    dynamic_cast<IXRFrameworkElement*>(scope->Element(V::kScopeTraces))->GetActualWidth(&width);
    dynamic_cast<IXRFrameworkElement*>(scope->Element(V::kScopeTraces))->GetActualHeight(&height);
    // Guards against a page that was not laid out, where equal zero widths would pass.
    ASSERT_GT(width, 100.0f);
    EXPECT_FLOAT_EQ(gEpaScopeWidth, width);
    EXPECT_FLOAT_EQ(gEpaScopeHeight, height);
    UpdateTraceViewLayout();
    // The page measures in fractions and the plot counts whole pixels, so the expected size is
    // rounded to the nearest.
    EXPECT_EQ(gPlotWidth, static_cast<uint16_t>(std::lround(width)));
    EXPECT_EQ(gTraceAreaHeight, static_cast<int>(std::lround(height)));
    gTraceBitmapStride = stride;
    gTraceBitmapHeight = rows;
    // The scope's band is the whole scope, on this page only.
    gEpaScopeHeight = 321.0f;
    // Even band 3 starts at the top and takes the full height, instead of a share of it.
    EXPECT_EQ(GetEpaTraceBand(3).top, 0);
    EXPECT_EQ(GetEpaTraceBand(3).height, 321);
    EXPECT_EQ(GetRankBand(0).height, 321);
}

TEST_F(LiveView, ItemTablesKeepTheirCellsAndTheLogicBoxTakesTheNextCell) {
    SetViews(4);
    V* page = OpenView();
    ASSERT_NE(page, nullptr);
    const XRPtr<IXRGrid> table = page->Grid(V::kItemsTop);
    EXPECT_EQ(Rows(table), 2) << "four value items: one row per started group of three";
    // Cell k has its background at child 2k and its text at 2k + 1. Four items fill two rows of
    // three, so six backgrounds show but only four texts.
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(Shown(table, 2 * k + 1), k < 4) << k;
        EXPECT_EQ(Shown(table, 2 * k), k < 6) << k;
    }
    EXPECT_FALSE(Shown(table, 28));
    EXPECT_FALSE(Shown(page->Element(V::kLogicTop)));
    // Two value items and the logic item: the box in the third cell, the
    // columns counted with it.
    SetItems({MakeEpaItem(kEpaItemVoltage), MakeEpaItem(kEpaItemFrequency), MakeEpaItem(kEpaItemLogic)});
    // The bits set are 0, 2 and 15. The box shows the lowest bit first, which gives
    // 1010000000000001 below.
    gRawFrame[kLogicWordIndex] = 0x8005;
    page = OpenView();
    ASSERT_TRUE(Tick(kTimerEpaValues));
    const XRPtr<IXRGrid> top = page->Grid(V::kItemsTop);
    EXPECT_EQ(Rows(top), 1);
    // Two values and the logic box make three cells, so one row of three columns.
    EXPECT_EQ(Columns(top), 3);
    EXPECT_TRUE(Shown(page->Element(V::kLogicTop)));
    EXPECT_EQ(Attached(page->Element(V::kLogicTop), "Grid.Column"), 2);
    EXPECT_EQ(Attached(page->Element(V::kLogicTop), "Grid.Row"), 0);
    // Child 28 follows the 14 pairs and is the background of the logic box.
    EXPECT_EQ(Attached(Child(top, 28), "Grid.Column"), 2) << "its background goes with it";
    // No value cell may stay in the column the box has taken.
    for (int k = 0; k < 2; ++k) EXPECT_NE(Attached(Child(top, 2 * k + 1), "Grid.Column"), 2);
    const XRPtr<IXRGrid> box = page->Grid(V::kLogicTop);
    std::string bits;
    for (int b = 0; b < 16; ++b) bits += Text(box, b);
    EXPECT_EQ(bits, "1010000000000001");
    // The logic item alone: one row, no value text.
    SetItems({MakeEpaItem(kEpaItemLogic)});
    page = OpenView();
    EXPECT_EQ(Rows(page->Grid(V::kItemsTop)), 1);
    for (int k = 0; k < 14; ++k) EXPECT_FALSE(Shown(page->Grid(V::kItemsTop), 2 * k + 1)) << k;
    EXPECT_TRUE(Shown(page->Element(V::kLogicTop)));
}

TEST_F(LiveView, EachItemKindWritesItsCellText) {
    SetViews(4);
    // For a harmonic the last two arguments are the rank and the input, and the inputs run U1, I1,
    // U2, I2: rank 5 of input 3 reads "I2 harmonique 5". For a channel the third argument counts
    // from 0, so 7 is A8.
    struct Case {
        uint32_t item;
        const char* prefix;   // the text before the value; null keeps the sample
    } const cases[] = {
        {MakeEpaItem(kEpaItemVoltage, kEpaQuantityRms, 1), "U2 Efficace (RMS) "},
        {MakeEpaItem(kEpaItemVoltage, kEpaQuantityPeak, kEpaPhaseTotal), "U Crête "},
        {MakeEpaItem(kEpaItemCurrent, kEpaQuantityFundamental, 2), "I3 Fondamental "},
        {MakeEpaItem(kEpaItemPower, kEpaPowerReactive, kEpaPhaseTotal), "P Réactive (Q) "},
        {MakeEpaItem(kEpaItemEnergy), "Energie "},
        {MakeEpaItem(kEpaItemPowerFactor), "Facteur de puissance "},
        {MakeEpaItem(kEpaItemFrequency), "Fréquence  "},
        {MakeEpaItem(kEpaItemHarmonic, 0, 0, 0, 5, 3), "I2 harmonique 5 "},
        {MakeEpaItem(kEpaItemChannel, 0, 0, 7), "A8 "},
        {MakeEpaItem(kEpaItemVoltage, 7, 0), nullptr},
    };
    for (const Case& c : cases) {
        // With a single item its text is child 1 of the grid in use.
        SetItems({c.item});
        V* page = OpenView();
        ASSERT_NE(page, nullptr);
        const std::string text = Text(gEpaItemGrid, 1);
        if (!c.prefix) {
            // P1 is the sample text from the markup, so finding it shows that nothing was written.
            EXPECT_EQ(text, "P1") << "a quantity above 6 leaves the cell";
            continue;
        }
        char latin[64];
        std::snprintf(latin, sizeof latin, "%s", c.prefix);
        // The table's texts are Windows-1252; the cell shows them widened.
        std::string expected;
        // The literals here are UTF-8, where the accented letters used are two bytes starting with
        // C3; adding 40 hex to the second gives the single byte. For example C3 A9 becomes E9.
        for (const char* p = latin; *p; ++p) {
            if (static_cast<unsigned char>(*p) == 0xC3) {
                expected += static_cast<char>(static_cast<unsigned char>(p[1]) + 0x40);
                // Steps over the second byte, which has already been used.
                ++p;
            } else {
                expected += *p;
            }
        }
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with the prefix.
        EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
        EXPECT_GT(text.size(), expected.size()) << "a value follows: " << text;
    }
    // On one phase the voltage loses its number although phase 1 is asked for, and input 2 is an
    // ordinary channel, so its harmonic is named A3.
    gSetup.NetworkType = 0;
    SetItems({MakeEpaItem(kEpaItemVoltage, kEpaQuantityRms, 1), MakeEpaItem(kEpaItemHarmonic, 0, 0, 0, 3, 2)});
    OpenView();
    EXPECT_EQ(Text(gEpaItemGrid, 1).rfind("U Efficace (RMS) ", 0), 0u) << "single-phase names no phase";
    EXPECT_EQ(Text(gEpaItemGrid, 3).rfind("A3 harmonique 3 ", 0), 0u);
}

TEST_F(LiveView, TimersStopWithTheAnalysisOrThePageAndAnEmptyReferenceChangesNothing) {
    V* page = OpenView();
    ASSERT_NE(page, nullptr);
    // The new value makes a written text differ from the sample U1, so an unwanted write would be
    // seen.
    gEpaRms[0] = 1234;
    gVisuEpaPage = nullptr;
    ASSERT_TRUE(Tick(kTimerEpaValues));
    EXPECT_EQ(Text(gEpaValueGrid, 0), "U1") << "no page, no change";
    // A missing page skips the tick's work but leaves the timer armed; only the end of the
    // analysis or a change of page stops it.
    EXPECT_TRUE(TimerSet(kTimerEpaValues));
    gVisuEpaPage = page;
    // With the analysis off, the tick itself disarms its timer and writes nothing.
    gSetup.AnalysisMode = 0;
    ASSERT_TRUE(Tick(kTimerEpaValues));
    ASSERT_TRUE(Tick(kTimerEpaPhasors));
    EXPECT_FALSE(TimerSet(kTimerEpaValues));
    EXPECT_FALSE(TimerSet(kTimerEpaPhasors));
    EXPECT_EQ(Text(gEpaValueGrid, 0), "U1");
    gSetup.AnalysisMode = 1;
    page = OpenView();
    gCurrentPageId = 3;   // another page's set-up has not run yet
    ASSERT_TRUE(Tick(kTimerEpaPhasors));
    EXPECT_FALSE(TimerSet(kTimerEpaPhasors));
    // The page number is put back so that the next opening and its ticks run as on the live view.
    gCurrentPageId = kVisuEpaPageId;
    // A second tick that changes nothing leaves every text clean.
    gEpaHarmonics[0][4] = 123;
    page = OpenView();
    ASSERT_TRUE(Tick(kTimerEpaValues));
    Layout();
    PaintCanvas canvas(1024, 600);
    // Painting once takes up all the changes so far, so the list read below comes from the second
    // tick alone.
    XamlPaintChanges(gVisualHost->Root(), canvas, {0, 0, 1024, 600}, 0xFF000000u);
    ASSERT_TRUE(Tick(kTimerEpaValues));
    EXPECT_TRUE(XamlChangedElements().empty()) << "equal texts and bars repaint nothing";
    EXPECT_FALSE(XamlEverythingChanged());
    const std::string before = Text(gEpaValueGrid, 0);
    gEpaRms[0] = 4321;
    ASSERT_TRUE(Tick(kTimerEpaValues));
    // If both values were formatted alike there would be no change to count, so the difference is
    // checked first.
    ASSERT_NE(Text(gEpaValueGrid, 0), before);
    Layout();
    ASSERT_EQ(XamlChangedElements().size(), 1u) << "one changed text, one repaint";
    EXPECT_EQ(XamlChangedElements()[0], Child(gEpaValueGrid, 0));
}

TEST_F(LiveView, ATurnedArrowRepaintsItselfOnlyAndTheScreenStaysRight) {
    gSetup.NetworkType = 2;
    SetViews(1);
    // A power factor of 1 puts I1 at angle 0, a known start for the turn below.
    gEpaPowerFactor[0] = 1.0f;
    // The arrows and rings in the palette's colours, whatever ran before.
    UpdateSharedBrushColours();
    V* page = OpenView();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Tick(kTimerEpaPhasors));
    Layout();
    PaintCanvas incremental(1024, 600);
    // This first paint fills the canvas that the later partial paint is laid over.
    XamlPaintChanges(gVisualHost->Root(), incremental, {0, 0, 1024, 600}, 0xFF000000u);
    ASSERT_TRUE(Tick(kTimerEpaPhasors));
    EXPECT_TRUE(XamlChangedElements().empty()) << "unchanged angles repaint nothing";
    // The arc cosine of 0.5 is 60 degrees, which appears as -60 on the screen.
    gEpaPowerFactor[0] = 0.5f;   // I1 turns by 60 degrees
    ASSERT_TRUE(Tick(kTimerEpaPhasors));
    EXPECT_FALSE(XamlEverythingChanged());
    ASSERT_EQ(XamlChangedElements().size(), 1u);
    EXPECT_EQ(XamlChangedElements()[0], Child(gEpaPhasorGrid, 9));
    EXPECT_NEAR(ArrowAngle(gEpaPhasorGrid, 9), -60.0f, 1e-3);
    gVisualHost->UpdateLayout();
    // The same canvas is used again, so whatever the partial paint fails to clear of the old arrow
    // stays in its pixels.
    const XamlPaintResult result = XamlPaintChanges(gVisualHost->Root(), incremental, {0, 0, 1024, 600}, 0xFF000000u);
    EXPECT_FALSE(result.full);
    PaintCanvas full(1024, 600);
    // The background must be the same opaque black as in the partial paint, or the bytes would
    // differ outside the elements.
    full.Clear(0xFF000000u);
    XamlRenderTree(gVisualHost->Root(), full);
    // Cairo may hold back drawing, so both canvases are flushed before their bytes are read.
    incremental.Flush();
    full.Flush();
    cairo_surface_t* a = incremental.Surface();
    cairo_surface_t* b = full.Surface();
    const int stride = cairo_image_surface_get_stride(a);
    // The comparison takes whole rows, which line up only if both strides are equal.
    ASSERT_EQ(stride, cairo_image_surface_get_stride(b));
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), stride * 600), 0)
        << "the arrow's old and new places are repainted as a full paint draws them";
}

TEST_F(LiveView, FitsInEveryLanguageWithEveryViewOn) {
    // Fourteen items, thirteen values and the logic box, fill the table to its last cells with
    // long captions.
    SetItems({MakeEpaItem(kEpaItemVoltage, kEpaQuantityDistortion, 0), MakeEpaItem(kEpaItemCurrent, kEpaQuantityCrestFactor, 2),
              MakeEpaItem(kEpaItemPower, kEpaPowerApparent, 1), MakeEpaItem(kEpaItemPowerFactor),
              MakeEpaItem(kEpaItemEnergy), MakeEpaItem(kEpaItemFrequency), MakeEpaItem(kEpaItemHarmonic, 0, 0, 0, 49, 3),
              MakeEpaItem(kEpaItemVoltage, kEpaQuantityFundamental, 2), MakeEpaItem(kEpaItemCurrent, kEpaQuantityThd, 1),
              MakeEpaItem(kEpaItemPower, kEpaPowerReactive, 2), MakeEpaItem(kEpaItemChannel, 0, 0, 9),
              MakeEpaItem(kEpaItemVoltage, kEpaQuantityDc, 1), MakeEpaItem(kEpaItemCurrent, kEpaQuantityRms, 0),
              MakeEpaItem(kEpaItemLogic)});
    gSetup.HarmonicSource = 3;
    gSetup.HarmonicRank = 49;
    // Large readings give long texts, since it is the width that is on trial here.
    for (int c = 0; c < 6; ++c) gEpaRms[c] = 65000;
    gEpaThd[0] = 999;
    gEpaHarmonics[0][48] = 999;
    gEpaFundamental[0] = 65000;
    gEpaFrequency = 499.99f;
    gEpaPowerFactor[0] = 0.8f;
    gEpaPowerFactor[1] = 0.9f;
    gEpaPowerFactor[2] = 0.7f;
    gEpaPhaseShift[1] = static_cast<float>(2.0 * M_PI / 3.0);
    gEpaPhaseShift[2] = static_cast<float>(4.0 * M_PI / 3.0);
    // Column 0 is the fundamental and is left out. The levels fall with the rank: 30.0 percent at
    // rank 2, 15.0 at rank 3.
    for (int j = 1; j < 50; ++j) {
        gEpaHarmonics[0][j] = static_cast<int16_t>(300 / j);
        gEpaHarmonics[1][j] = static_cast<int16_t>(200 / j);
    }
    // The codes cover all views, no histogram, the large diagram alone, the items alone, and no
    // scope, so both places of the values and items are laid out.
    for (int code : {15, 7, 1, 4, 13}) {
        SetViews(code);
        for (uint8_t language = 0; language < 6; ++language) {
            gSavedState.Language = language;
            OpenView();
            Tick(kTimerEpaPhasors);
            Tick(kTimerEpaValues);
            // The ticks have just changed the texts, so the layout has to run again before
            // clipping is judged.
            Layout();
            // The status bar's own analysis line (network kind and state) is
            // the status bar's to fit.
            ExpectNothingClipped("code " + std::to_string(code) + " language " + std::to_string(language),
                                 "ron) / ");
            // Only the full layout is written out, one picture for each language.
            if (code == 15) {
                // The shared brushes are brought up to date first, so the picture does not depend
                // on which test ran before.
                UpdateSharedBrushColours();
                WriteScreen("live_view_" + std::to_string(language));
            }
        }
    }
}

}  // namespace
