// What every tabbed picker shares, member by member and model by model:
// the tab bar's buttons offered by module count, and the tab a pressed
// button shows (the recorded-channel windows put a count after each
// button, so their buttons stand at 2g + 1).
#include "core/value_format.h"
#include "tests/ui/pickers/picker_fixture.h"
#include "ui/pickers/channel_picker_base.h"

namespace {

// Runs the same checks over a table of windows, so that a rule broken in a single picker is
// reported with that picker's number. Each row gives what differs between windows: the name of the
// first button, the spacing of the buttons and the global holding the shown tab. A pass sets the
// model and the starting channels, opens the window, taps its tabs, compares the global and the
// first box's caption, then closes everything before the next pass. The active channel is shared
// with other tests and goes back to 0 afterwards.
class FamilyRules : public PickerFixture {
protected:
    void TearDown() override {
        gActiveChannel = 0;
        PickerFixture::TearDown();
    }
};

struct Member {
    int32_t window;
    const char* firstTab;  // name of the first module tab's button
    // Distance between two tab buttons: tab g stands at stride * g + 1. Tab 3 is child 4 with a
    // stride of 1, and child 7 with a stride of 2.
    int stride;
    // The window's own global, read again after each tap, so it must point to the variable and not
    // hold a copy.
    int32_t* tab;
};

TEST_F(FamilyRules, TabButtonsByModuleCountAndTheTabTheyShow) {
    const Member members[] = {
        {kChannelChoiceWindow, "btngrdAcquisitionGroupe_0", 1, &gChannelChoiceTab},
        {kSourceChannelWindow, "btngrdAcquisitionGroupe_0", 1, &gSourceChoiceTab},
        {kCopyChannelsWindow, "btngrdAcquisitionGroupe_1", 1, &gCopyTargetsTab},
        {kCustomPageWindow, "btngrdAcquisitionGroupe_1", 1, &gCustomPageTab},
        {kAcquisitionChannelsWindow, "btngrdAcquisitionGroupe_0", 2, &gAcquisitionGroup},
    };
    for (const Member& m : members) {
        // One module, a few, and all ten, where no button is left dimmed.
        for (int modules : {1, 3, 10}) {
            UseModel(false, modules);
            gChannelChoiceCurrent = gChannelChoiceResult = 0;
            gSourceChoiceCurrent = 0;
            // The copy window offers its module tabs to an analog source only, so a special
            // channel here would fail the checks below.
            gActiveChannel = 0;
            Open(m.window);
            const std::string what = std::to_string(m.window) + " with " + std::to_string(modules) + " modules";
            // Button names start at 0 or 1 depending on the window, yet the first tab is child 1
            // in every one.
            EXPECT_EQ(IndexOfNamed(m.firstTab), 1) << what;
            for (int g = 0; g < 10; ++g) {
                const int button = m.stride * g + 1;
                EXPECT_EQ(Enabled("grdGroupeOngletVoie", button), g < modules) << what << " tab " << g;
                EXPECT_FLOAT_EQ(Opacity("grdGroupeOngletVoie", button), g < modules ? 1.0f : 0.3f) << what;
            }
            // Only the tabs offered by this model are tapped.
            for (int g = 0; g < modules; ++g) {
                Tap("grdGroupeOngletVoie", m.stride * g + 1);
                EXPECT_EQ(*m.tab, g) << what;
                // Box 0 shows the first channel of the tab: tab 9 starts at channel 180.
                EXPECT_EQ(Text("grdVoieSelection", 0), ChannelCaption(20 * g)) << what;
            }
            CloseAllPopups();
            Settle();
        }
    }
}

TEST_F(FamilyRules, TheTenInputTwinsMapTheirTwoButtonsToModuleAAndTheSpecialInputs) {
    const Member members[] = {
        {kChannelChoiceWindowTenInputs, "btngrdAcquisitionGroupe_0", 1, &gChannelChoiceTab10},
        {kCopyChannelsWindowTenInputs, "btngrdAcquisitionGroupe_1", 1, &gCopyTargetsTab10},
        {kCustomPageWindowTenInputs, "btngrdAcquisitionGroupe_1", 1, &gCustomPageTab10},
        {kAcquisitionChannelsWindowTenInputs, "btngrdAcquisitionGroupe_0", 2, &gAcquisitionGroup10},
    };
    UseModel(true, 1);
    // Box 0 is channel 200 or channel 0 depending on the tab, and the two names tell them apart.
    SetName(200, "Special one");
    SetName(0, "First");
    for (const Member& m : members) {
        gChannelChoiceCurrent10 = gChannelChoiceResult10 = 0;
        gActiveChannel = 200;  // the copy window's special tab takes a special source only
        Open(m.window);
        // The special button comes second, at child 2 or, where counts stand between the buttons,
        // child 3.
        const int special = 1 + m.stride;
        EXPECT_EQ(Text("grdGroupeOngletVoie", 1), u"A1-A10") << m.window;
        EXPECT_EQ(Text("grdGroupeOngletVoie", special), u"Fonctions Logiques") << m.window;
        if (m.window != kCopyChannelsWindowTenInputs) {
            Tap("grdGroupeOngletVoie", special);
            // The special tab keeps number 10 as in the full-size windows, although only two
            // buttons exist here.
            EXPECT_EQ(*m.tab, 10) << m.window;
            EXPECT_EQ(Text("grdVoieSelection", 0), u"Special one") << m.window;
            Tap("grdGroupeOngletVoie", 1);
            EXPECT_EQ(*m.tab, 0) << m.window;
            EXPECT_EQ(Text("grdVoieSelection", 0), u"First") << m.window;
        } else {
            // A special source: both tabs out of reach, the special one shown.
            EXPECT_EQ(*m.tab, 10);
            EXPECT_FALSE(Enabled("grdGroupeOngletVoie", 1));
            EXPECT_FALSE(Enabled("grdGroupeOngletVoie", special));
        }
        // Compares two conditions: child 10 must be absent in every window but the recorded
        // channels one, where it must exist.
        EXPECT_EQ(Child("grdVoieSelection", 10) == nullptr, m.window != kAcquisitionChannelsWindowTenInputs)
            << "ten channel elements (the recorded-channel window's picture follows them)";
        CloseAllPopups();
        Settle();
    }
}

}  // namespace
