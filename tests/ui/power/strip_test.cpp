// The power-analysis strip, put in the root grid as a host page puts it:
// its rows by network type, its check boxes, its touches and its refresh.
#include <cairo.h>

#include <cmath>
#include <string>

#include "acquisition/sample_fifo.h"
#include "core/value_format.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "power_analysis/epa_item_texts.h"
#include "ui/shell/app.h"
#include "tests/ui/unclipped.h"
#include "tests/ui/power/power_view_fixture.h"

namespace {

using B = BargraphEPA;

// Builds the strip on its own in the root grid, drives it through its buttons and its two timers,
// and reads the result from child positions, opacities and texts. The strip reaches its timer
// procedures through the global gBargraphEpa, so tests can take that reference away or change the
// page number to see how a tick reacts. Network type and analysis mode are set before Open where
// the strip has to start with them.
class Strip : public PowerViewFixture {
protected:
    B* Open() {
        XRPtr<IXRCustomUserControl> strip;
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_EQ(gXamlFactory->CreateObject(UserControlClassId("BargraphEPA"), &strip), S_OK);
        XRPtr<IXRUIElementCollection> children = RootChildren();
        // Clearing first makes the new strip child 0 of the root and takes out the one from an
        // earlier Open. Pointers from that earlier call must not be used afterwards.
        children->Clear();
        children->Add(strip.Get());
        Layout();
        RunUiActions();
        return dynamic_cast<B*>(strip.Get());
    }
    static void Click(IXRDependencyObject* element) {
        // Does nothing when the element is missing or is not a button, so a test has to check the
        // effect of the click.
        if (auto* button = dynamic_cast<IXRButtonBase*>(element)) button->OnClick();
    }
};

TEST_F(Strip, BindsItsSeventeenNamesAndArmsItsTimers) {
    B* strip = Open();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->BindElements(), S_OK);
    EXPECT_EQ(gBargraphEpa.Get(), strip);
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerEpaPhasors, &period));
    EXPECT_EQ(period, 50u);
    EXPECT_TRUE(TimerSet(kTimerEpaValues, &period));
    EXPECT_EQ(period, 300u);
    EXPECT_EQ(PageTimerProcedure(kTimerEpaValues), &B::OnValuesTimer) << "on the home page the strip's";
    // The element numbers for inputs 3 to 6 follow each other, so k = 0 is input 3: its check box
    // is child 11 and its button child 16.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(IndexInParent(strip->Element(B::kCheck3 + k)), 11 + k);
        EXPECT_EQ(IndexInParent(strip->Element(B::kInputButton3 + k)), 16 + k);
    }
    EXPECT_EQ(IndexInParent(strip->Element(B::kValuesButton)), 15);
    EXPECT_EQ(IndexInParent(strip->Element(B::kPhasorButton)), 14);
    EXPECT_EQ(IndexInParent(strip->Element(B::kLogicValues)), 1);
    EXPECT_EQ(IndexInParent(strip->Element(B::kLogicCheck)), 3);
}

TEST_F(Strip, RowsAndArrowsFollowTheNetworkType) {
    for (uint8_t type : {0, 2}) {
        gSetup.NetworkType = type;
        B* strip = Open();
        ASSERT_NE(strip, nullptr);
        const XRPtr<IXRGrid> values = strip->Grid(B::kValues);
        const XRPtr<IXRGrid> phasors = strip->Grid(B::kPhasors);
        // Each input has three children, for instance 9, 13 and 18 for input 5: its value, its
        // check box and its button.
        for (int child : {9, 13, 18, 10, 14, 19}) EXPECT_FALSE(Shown(values, child)) << "inputs 5 and 6, " << child;
        for (int child : {7, 11, 16, 8, 12, 17}) EXPECT_EQ(Shown(values, child), type == 0) << child;
        for (int child : {6, 7, 10, 11, 12, 13}) EXPECT_EQ(Shown(phasors, child), type == 2) << child;
        for (int t = 2; t <= 5; ++t) EXPECT_EQ(Shown(values, t), type == 2) << t;
    }
    // The strip turns its arrows whatever the live view's flags.
    for (uint8_t& view : gSetup.ViewOptions) view = 0;
    gSetup.NetworkType = 2;
    // A power factor of 1 means no angle between voltage and current, so a shift of pi must turn
    // both arrows of phase 3 to the same -180 degrees.
    gEpaPowerFactor[2] = 1.0f;
    gEpaPhaseShift[2] = static_cast<float>(M_PI);
    B* strip = Open();
    ASSERT_TRUE(Tick(kTimerEpaPhasors));
    EXPECT_FLOAT_EQ(ArrowAngle(strip->Grid(B::kPhasors), 12), -180.0f) << "U3";
    EXPECT_FLOAT_EQ(ArrowAngle(strip->Grid(B::kPhasors), 13), -180.0f) << "I3 in phase with U3";
}

TEST_F(Strip, CheckBoxesEditTheShownInputsAndTheLogicInputs) {
    gSetup.NetworkType = 0;
    ChannelSetAdd(&gSetup.AnalysisInputs, 3);
    B* strip = Open();
    const XRPtr<IXRGrid> values = strip->Grid(B::kValues);
    EXPECT_FLOAT_EQ(Opacity(values, 8), 1.0f);
    // Counted from input 3, so this is the check box of input 4, which stands for channel 3.
    auto* box = dynamic_cast<IXRToggleButton*>(strip->Element(B::kCheck3 + 1));
    ASSERT_NE(box, nullptr);
    bool checked = false;
    box->GetIsChecked(&checked);
    EXPECT_TRUE(checked);
    box->OnClick();
    EXPECT_FALSE(ChannelSetHas(gSetup.AnalysisInputs, 3)) << "input 4 is channel 3";
    // The value, child 8, and the check box, child 12, are dimmed together while the input is off.
    EXPECT_FLOAT_EQ(Opacity(values, 8), 0.4f);
    EXPECT_FLOAT_EQ(Opacity(values, 12), 0.4f);
    box->OnClick();
    EXPECT_TRUE(ChannelSetHas(gSetup.AnalysisInputs, 3));
    EXPECT_FLOAT_EQ(Opacity(values, 8), 1.0f);
    const XRPtr<IXRGrid> logic = strip->Grid(B::kLogicValues);
    // Before the click the last four logic cells are already dimmed; switching the logic inputs
    // off dims the other twelve as well.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Opacity(logic, i), i < 12 ? 1.0f : 0.4f) << i;
    auto* logicBox = dynamic_cast<IXRToggleButton*>(strip->Element(B::kLogicCheck));
    logicBox->OnClick();
    EXPECT_EQ(gSetup.LogicEnabled, 0);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Opacity(logic, i), 0.4f) << i;
    // Runs whatever the clicks queued while the strip still exists.
    RunUiActions();
}

TEST_F(Strip, ButtonsLeadToTheirPagesAndTheStripStopsOffItsPages) {
    B* strip = Open();
    Click(strip->Element(B::kInputButton3));
    EXPECT_EQ(gActiveChannel, 2);
    EXPECT_EQ(gCurrentPageId, 14);
    // The click went to page 14, so page 2 is shown and the strip built again before the next
    // button is tried.
    ASSERT_EQ(ShowPage(2), S_OK);
    strip = Open();
    // Only the page number changes here; the strip stays in the root, so its button can still be
    // clicked.
    gCurrentPageId = 16;
    Click(strip->Element(B::kPhasorButton));
    EXPECT_EQ(RootChildClass(0), "BargraphEPA") << "on the network set-up page the diagram does nothing";
    gCurrentPageId = 2;
    // Without its reference a tick changes nothing.
    gEpaRms[0] = 5000;
    gBargraphEpa = nullptr;
    ASSERT_TRUE(Tick(kTimerEpaValues));
    EXPECT_EQ(Text(strip->Grid(B::kValues), 0), "U1");
    EXPECT_TRUE(TimerSet(kTimerEpaValues));
    gBargraphEpa = strip;
    // Off its pages, or with the analysis off, a tick stops its timer.
    gCurrentPageId = 11;
    ASSERT_TRUE(Tick(kTimerEpaValues));
    EXPECT_FALSE(TimerSet(kTimerEpaValues));
    gCurrentPageId = 2;
    // The timers are armed even with the analysis off; it is the first tick that stops its own
    // timer.
    gSetup.AnalysisMode = 0;
    strip = Open();
    ASSERT_TRUE(Tick(kTimerEpaPhasors));
    EXPECT_FALSE(TimerSet(kTimerEpaPhasors));
}

TEST_F(Strip, ValuesAndLogicInputsRefreshAndFitInEveryLanguage) {
    // Bits 0 and 1 are set, so logic cell 0 must read 1 and cell 2 must read 0.
    gRawFrame[kLogicWordIndex] = 0x0003;
    gEpaRms[1] = 65000;
    for (uint8_t type : {0, 2}) {
        gSetup.NetworkType = type;
        for (uint8_t language = 0; language < 6; ++language) {
            gSavedState.Language = language;
            B* strip = Open();
            ASSERT_TRUE(Tick(kTimerEpaValues));
            const XRPtr<IXRGrid> values = strip->Grid(B::kValues);
            char value[100];
            // The expected text uses the program's own formatter, so the test fixes the label and
            // which value is shown, not the number format.
            FormatEpaPhaseValue(value, 1, 65000, 1);
            EXPECT_EQ(Text(values, 1), std::string(type == 0 ? "I = " : "I1 = ") + value);
            EXPECT_EQ(Text(strip->Grid(B::kLogicValues), 0), "1");
            EXPECT_EQ(Text(strip->Grid(B::kLogicValues), 2), "0");
            // The tick changed the texts, so they are laid out again before their sizes are
            // checked.
            Layout();
            ExpectNothingClipped("type " + std::to_string(type) + " language " + std::to_string(language));
            if (type == 2) {
                UpdateSharedBrushColours();
                WriteScreen("epa_strip_" + std::to_string(language));
            }
        }
    }
}

}  // namespace
