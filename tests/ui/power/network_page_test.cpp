// The network set-up page (16): what each touch stores, byte for byte, what
// it shows, and the faults it no longer makes.
#include <cstring>
#include <set>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "core/setup_validation.h"
#include "power_analysis/epa_setup.h"
#include "tests/ui/power/power_fixture.h"
#include "tests/ui/unclipped.h"
#include "ui/power/bargraph_epa.h"
#include "ui/shell/numeric_keypad.h"

namespace {

// The offsets of the setup bytes that differ between two images.
std::set<size_t> Changed(const SetupRecord& before, const SetupRecord& after) {
    // The records are compared as raw bytes, so the result holds offsets into the record itself
    // and can be matched against the field offsets the tests quote. Two equal images give an empty
    // set.
    std::set<size_t> out;
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(&after);
    for (size_t i = 0; i < sizeof(SetupRecord); ++i)
        if (a[i] != b[i]) out.insert(i);
    return out;
}

// True when every changed byte lies in one of the fields [offset, offset + size).
bool OnlyIn(const std::set<size_t>& changed, std::initializer_list<std::pair<size_t, size_t>> fields) {
    // An empty set passes, because no byte breaks the rule; a test that needs proof of a store
    // therefore checks the stored value as well. The end of a field is exclusive: {21124, 1}
    // accepts offset 21124 and rejects 21125.
    for (size_t at : changed) {
        bool inside = false;
        for (const auto& f : fields) inside = inside || (at >= f.first && at < f.first + f.second);
        if (!inside) return false;
    }
    return true;
}

// The base set-up resets the setup record before the page is shown, so the page loads the defaults
// and each test starts from the same idle state. Tests that write to gSetup directly must call
// Show again before they read the page.
class NetworkPage : public PowerScreens {
protected:
    void SetUp() override {
        PowerScreens::SetUp();
        Show(kNetworkSetupPage);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to look up
        // children of a page that never appeared.
        ASSERT_TRUE(Scope(false));
    }
};

TEST_F(NetworkPage, ThreePhaseStoresTwoShowsTheThirdPhaseAndSurvivesTheChecks) {
    const SetupRecord before = gSetup;
    // The child index is not the stored value: child 1 stores 2, and child 0 further down stores
    // 0.
    Press("grdTypeReseau", 1);
    EXPECT_EQ(gSetup.NetworkType, 2);
    EXPECT_TRUE(OnlyIn(Changed(before, gSetup), {{21124, 1}})) << "the touch stores the type alone";
    EXPECT_EQ(Text("grdSchema", 1), "L1");
    EXPECT_EQ(Text("grdSchema", 3), "L2");
    for (int child : {5, 6, 11, 12, 13, 14, 17, 18}) EXPECT_TRUE(ChildVisible("grdSchema", child)) << child;
    // The queued actions, the validation and the apply run in turn on the record, and the type is
    // read only after the three, so a rewrite by one of them would show.
    RunUiActions();
    ValidateSetup();
    ApplyEpaSetup();
    EXPECT_EQ(gSetup.NetworkType, 2) << "the field checks and the apply keep three-phase";
    // Going back to child 0 shows that the labels and the extra children are updated in both
    // directions, not just added once.
    Press("grdTypeReseau", 0);
    EXPECT_EQ(gSetup.NetworkType, 0);
    EXPECT_EQ(Text("grdSchema", 1), "L");
    EXPECT_EQ(Text("grdSchema", 3), "N");
    for (int child : {5, 6, 11, 12, 13, 14, 17, 18}) EXPECT_FALSE(ChildVisible("grdSchema", child)) << child;
}

// The page's strip shows the rows of the network chosen on the page.
TEST_F(NetworkPage, TheStripFollowsTheNetworkType) {
    // A missing strip, grid or row also gives false, the same answer as a hidden row. That is why
    // the test first asserts that the strip exists and expects visible rows before it expects
    // hidden ones.
    const auto rowShown = [](int row) {
        auto* strip = dynamic_cast<BargraphEPA*>(gBargraphEpa.Get());
        if (!strip) return false;
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        const XRPtr<IXRGrid> values = strip->Grid(BargraphEPA::kValues);
        if (!values || FAILED(values->GetChildren(&children)) || FAILED(children->GetItem(row, &child))) return false;
        XRVisibility shown = XRVisibility_Collapsed;
        child->GetVisibility(&shown);
        return shown == XRVisibility_Visible;
    };
    ASSERT_NE(dynamic_cast<BargraphEPA*>(gBargraphEpa.Get()), nullptr) << "page 16 carries the strip";
    Press("grdTypeReseau", 1);
    for (int row = 2; row <= 5; ++row) EXPECT_TRUE(rowShown(row)) << row;
    Press("grdTypeReseau", 0);
    for (int row = 2; row <= 5; ++row) EXPECT_FALSE(rowShown(row)) << row;
}

// A fresh set-up shows its nominal values and the clamp's ratio in plain
// volts and amperes, and the ranges follow: 4 x 240 V needs a range of at
// least 960 V, 4 x 100 A at least 400 A through a 1 A / 1 V clamp.
TEST_F(NetworkPage, AFreshSetupShowsVoltsAndAmperes) {
    EXPECT_EQ(Text("grdTension", 6), "240 V");
    EXPECT_EQ(Text("grdCourant", 9), "100 A");
    EXPECT_EQ(Text("grdCourant", 4), "1 A");
    EXPECT_EQ(Text("grdCourant", 5), "1 V");
    uint8_t voltageRange = 0;
    uint8_t currentRange = 0;
    float voltageScale = 0;
    float currentScale = 0;
    // The call fills all four arguments, but only the two full-scale values are checked, so the
    // test does not depend on how the ranges are numbered.
    SelectEpaRanges(voltageRange, currentRange, voltageScale, currentScale);
    EXPECT_GE(voltageScale, 960.0f);
    EXPECT_GE(currentScale, 400.0f);
}

TEST_F(NetworkPage, PrefixedEntriesAreSplitAndClampedAsShown) {
    // Prefixes step by 1000: 0 is thousandths, 1 is units and 2 is thousands. So 0.5 is kept as
    // 500 with prefix 0, and 2500 as 2.5 with prefix 2. The other rows meet limits: 2000000 V
    // stops at 1000 with prefix 2, which is 1000000 V, 7000000 stops at 5000 with prefix 2, and 0
    // is raised to 1 with prefix 0, which is 0.001.
    const struct {
        int grid;   // 0 voltage block, 1 current block
        int button;
        const char* typed;
        size_t mantissaOffset, prefixOffset;
        float mantissa;
        uint8_t prefix;
    } kCases[] = {
        {0, 6, "0.5", 20384, 20352, 500.0f, 0},
        {0, 6, "2500", 20384, 20352, 2.5f, 2},
        {0, 6, "2000000", 20384, 20352, 1000.0f, 2},
        {1, 9, "0.5", 20400, 20356, 500.0f, 0},
        {1, 4, "7000000", 20416, 20360, 5000.0f, 2},
        {1, 4, "0", 20416, 20360, 1.0f, 0},
        {1, 5, "12", 20432, 20364, 12.0f, 1},
    };
    for (const auto& c : kCases) {
        // The record is not reset between cases, so each one starts from what the last one stored
        // and needs its own snapshot.
        const SetupRecord before = gSetup;
        Press(c.grid == 0 ? "grdTension" : "grdCourant", c.button);
        // The assertion is fatal so that the digits are never sent to some other window when the
        // keypad did not open.
        ASSERT_EQ(TopClass(), "Wnd_Num") << c.typed;
        KeypadEnter(c.typed);
        const auto* image = reinterpret_cast<const uint8_t*>(&gSetup);
        float m = 0;
        // Copying the four bytes reads the float at a plain byte offset without casting the
        // pointer to another type.
        std::memcpy(&m, image + c.mantissaOffset, 4);
        EXPECT_FLOAT_EQ(m, c.mantissa) << c.typed;
        EXPECT_EQ(image[c.prefixOffset], c.prefix) << c.typed;
        EXPECT_TRUE(OnlyIn(Changed(before, gSetup), {{c.mantissaOffset, 4}, {c.prefixOffset, 1}})) << c.typed;
    }
    EXPECT_EQ(Text("grdTension", 6).back(), 'V');
    Press("grdTension", 6);
    KeypadEnter("1", false);
    // 1000 is the mantissa left by the third case, the last one to touch the voltage; the typed 1
    // would have replaced it.
    EXPECT_FLOAT_EQ(gSetup.NominalVoltage[0], 1000.0f) << "a cancelled keypad stores nothing";
}

TEST_F(NetworkPage, TheTransformerShowsItsRatioRowAndTheRatioIsBounded) {
    EXPECT_FALSE(ChildVisible("grdTension", 3));
    Press("grdTension", 1);
    EXPECT_EQ(gSetup.VoltageInputMode[0], 1);
    for (int child : {2, 3, 4}) EXPECT_TRUE(ChildVisible("grdTension", child)) << child;
    Press("grdTension", 3);
    // The ratio is held between 1 and 10000: 20000 comes back as 10000, and 0 further down comes
    // back as 1.
    KeypadEnter("20000");
    EXPECT_FLOAT_EQ(gSetup.VtRatio[0], 10000.0f);
    EXPECT_EQ(Text("grdTension", 3), "10000");
    Press("grdTension", 3);
    KeypadEnter("0");
    EXPECT_FLOAT_EQ(gSetup.VtRatio[0], 1.0f);
    // These values go straight into the record, past the keypad's limits, so the page has to cope
    // with them on loading. The ratio 2.7 is shown as 2, cut off and not rounded to 3.
    gSetup.VtRatio[0] = 2.7f;
    gSetup.VtRatioUnit[0] = 4;
    Show(kNetworkSetupPage);
    EXPECT_EQ(Text("grdTension", 3), "2");
    EXPECT_EQ(Text("grdTension", 4), "X1000") << "index 4 is times 1000";
    // Showing the page writes to the record here: the index 9 is replaced by 0, which the caption
    // then shows as /1000.
    gSetup.VtRatioUnit[0] = 9;
    Show(kNetworkSetupPage);
    EXPECT_EQ(gSetup.VtRatioUnit[0], 0) << "a multiplier past the table is repaired";
    EXPECT_EQ(Text("grdTension", 4), "/1000");
}

TEST_F(NetworkPage, CurrentInputsStoreTheEngineCodesAndShowTheirRows) {
    // The radio position and the stored code differ: radio 1 stores 2 and radio 2 stores 1. Radio
    // 0 comes last, when code 1 is in the record, so storing 0 is a real change.
    const struct {
        int radio;
        uint8_t code;
        bool ratioRow, shuntRow;
        const char* secondaryUnit;
    } kCases[] = {{1, 2, true, true, "A"}, {2, 1, false, true, nullptr}, {0, 0, true, false, "V"}};
    for (const auto& c : kCases) {
        const SetupRecord before = gSetup;
        Press("grdCourant", c.radio);
        EXPECT_EQ(gSetup.CurrentInputMode[0], c.code) << c.radio;
        EXPECT_TRUE(OnlyIn(Changed(before, gSetup), {{20344, 1}})) << c.radio;
        EXPECT_EQ(ChildVisible("grdCourant", 4), c.ratioRow) << c.radio;
        EXPECT_EQ(ChildVisible("grdCourant", 7), c.shuntRow) << c.radio;
        // The row without a unit is the one whose ratio row is hidden, so there is no secondary
        // caption to compare.
        if (c.secondaryUnit) {
            EXPECT_EQ(Text("grdCourant", 5).back(), c.secondaryUnit[0]) << c.radio;
        }
        // Loading the page again tests the way back, from the stored code to the radio that
        // belongs to it.
        Show(kNetworkSetupPage);
        EXPECT_TRUE(Checked("grdCourant", c.radio)) << "shown again from the stored code";
    }
}

TEST_F(NetworkPage, TheShuntIsKeptInOhmsAndShownWithItsSign) {
    Press("grdCourant", 2);
    Press("grdCourant", 7);
    ASSERT_EQ(TopClass(), "Wnd_Num");
    // The snapshot is taken after the input mode was switched, so the mode byte does not count
    // among the changes and only the shunt's four bytes may differ.
    const SetupRecord before = gSetup;
    KeypadEnter("0.05");
    EXPECT_FLOAT_EQ(gSetup.SpareRatio[0], 0.05f);
    EXPECT_TRUE(OnlyIn(Changed(before, gSetup), {{20448, 4}}));
    // The two bytes are the UTF-8 form of the capital omega.
    EXPECT_NE(Text("grdCourant", 7).find("\xce\xa9"), std::string::npos) << Text("grdCourant", 7);
    Press("grdCourant", 7);
    KeypadEnter("500000");
    EXPECT_FLOAT_EQ(gSetup.SpareRatio[0], 100000.0f);
}

TEST_F(NetworkPage, AValueButtonDuringARunIsRefusedAndChangesNothing) {
    // The run starts after the page was loaded in the idle state, so the refusal has to come at
    // the moment of the touch. The next test covers the other order, with the run already on at
    // load.
    gAcquisitionState = kAcqRunning;
    const SetupRecord before = gSetup;
    for (const auto& b : {std::pair<const char*, int>{"grdTension", 6}, {"grdCourant", 9}, {"grdCourant", 1},
                          {"grdTypeReseau", 1}, {"grdTension", 1}}) {
        Press(b.first, b.second);
        EXPECT_NE(TopClass(), "Wnd_Num") << b.first << b.second;
    }
    EXPECT_TRUE(Changed(before, gSetup).empty());
    gAcquisitionState = kAcqIdle;
}

TEST_F(NetworkPage, ARunAtLoadDisablesTheInputsButNotTheColourButton) {
    gAcquisitionState = kAcqRunning;
    Show(kNetworkSetupPage);
    auto enabled = [&](const char* grid, int i) {
        // A child that is missing or is not a control gives a null cast and counts as disabled.
        auto* control = dynamic_cast<IXRControl*>(Child(grid, i));
        bool on = false;
        if (control) control->GetIsEnabled(&on);
        return on;
    };
    for (int i : {0, 1, 2}) EXPECT_FALSE(enabled("grdTypeReseau", i)) << i;
    EXPECT_TRUE(enabled("grdTypeReseau", 3));
    for (int i : {0, 1, 3, 4, 6}) EXPECT_FALSE(enabled("grdTension", i)) << i;
    for (int i : {0, 1, 2, 4, 5, 7, 9}) EXPECT_FALSE(enabled("grdCourant", i)) << i;
    gAcquisitionState = kAcqIdle;
}

TEST_F(NetworkPage, TheResetAsksAndOnYesRestoresTheDefaults) {
    gSetup.NetworkType = 2;
    gSetup.NominalVoltage[0] = 7.0f;
    gSetup.CurrentInputMode[0] = 2;
    gSetup.VtRatio[0] = 30.0f;
    Press("grdTypeReseau", 2);
    ASSERT_EQ(TopClass(), "Wnd_Attention");
    // Child 3 of the message window answers no and child 2 answers yes; the last argument looks
    // them up in the open window instead of the page.
    Press("grdAttention", 3, true);
    // Queued actions are run before the check, so a reset that the answer had queued would already
    // show in the record.
    RunUiActions();
    EXPECT_FLOAT_EQ(gSetup.NominalVoltage[0], 7.0f) << "no keeps the set-up";
    Press("grdTypeReseau", 2);
    Press("grdAttention", 2, true);
    RunUiActions();
    EXPECT_FLOAT_EQ(gSetup.NominalVoltage[0], 240.0f);
    EXPECT_FLOAT_EQ(gSetup.VtRatio[0], 1.0f);
    EXPECT_EQ(gSetup.CurrentInputMode[0], 0);
    EXPECT_EQ(gSetup.NetworkType, 2) << "the defaults are those of the network chosen";
}

TEST_F(NetworkPage, NothingIsClippedInAnyLanguage) {
    for (uint8_t type : {0, 2}) {
        for (uint8_t language = 0; language < 6; ++language) {
            gSavedState.Language = language;
            gSetup.NetworkType = type;
            // Current code 2 shows both the ratio and the shunt row, and voltage mode 1 shows the
            // transformer's row, so these optional captions are measured too. They must be set
            // before Show, which loads them.
            gSetup.CurrentInputMode[0] = 2;
            gSetup.VoltageInputMode[0] = 1;
            Show(kNetworkSetupPage);
            ExpectNothingClipped("page 16 language " + std::to_string(language), "Status");
            Paint("page16_type" + std::to_string(type) + "_" + std::to_string(language));
        }
    }
}

}  // namespace
