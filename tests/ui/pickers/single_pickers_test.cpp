// The one-channel pickers (pop-ups 64, 71 and 61): the tab bar by model
#include "ui/shell/custom_user_control.h"
// and module count, the tab and the radio the window opens on, the answer
// of a choice and of the exit door, availability and caption sizes.
#include "tests/ui/pickers/picker_fixture.h"

#include "ui/shell/popup_stack.h"

namespace {

// Checks the pickers that answer with one channel number. The opener writes the current channel
// and a starting answer into shared words, the window derives its tab and its checked radio from
// the first, and a tap on a radio writes the second and closes. Channel numbers follow one scheme:
// 20 inputs for each module from 0, four special inputs from 200, and four function channels for
// each module from 204. The cases therefore set a number, open the window, act, and compare the
// words again.
class SinglePickers : public PickerFixture {
protected:
    // Child 0 of the bar is its caption, so tab n is child n + 1.
    static constexpr const char* kBar = "grdGroupeOngletVoie";
    static constexpr const char* kRadios = "grdVoieSelection";
    static constexpr const char* kFunctions = "grdFonctionSelection";
    // The scan goes on after the first checked radio, so that a second one is reported; -1 means
    // none is checked.
    static int CheckedRadio(const char* grid, int count) {
        int found = -1;
        for (int i = 0; i < count; ++i)
            if (Checked(grid, i)) {
                EXPECT_EQ(found, -1) << "two radios checked in " << grid;
                found = i;
            }
        return found;
    }
    static void OpenAny(int current) {
        // The answer word starts out equal to the current channel, so leaving by the exit hands
        // the same number back. The cast keeps -1 as it is.
        gChannelChoiceCurrent = gChannelChoiceResult = static_cast<int16_t>(current);
        Open(kChannelChoiceWindow);
    }
};

TEST_F(SinglePickers, TheTabBarOffersTheInstalledModulesAndTheSpecialInputs) {
    struct Case {
        bool tenInputs;
        int modules;
        int32_t window;
        int buttons;  // tab buttons after the caption
    } const cases[] = {
        {false, 1, kChannelChoiceWindow, 11},          {false, 3, kChannelChoiceWindow, 11},
        {false, 10, kChannelChoiceWindow, 11},         {false, 3, kSourceChannelWindow, 11},
        {true, 1, kChannelChoiceWindowTenInputs, 2},
    };
    for (const Case& c : cases) {
        UseModel(c.tenInputs, c.modules);
        gChannelChoiceCurrent = gChannelChoiceResult = gChannelChoiceCurrent10 = gChannelChoiceResult10 = 0;
        gSourceChoiceCurrent = 0;
        Open(c.window);
        const std::string what = std::to_string(c.window) + " modules " + std::to_string(c.modules);
        EXPECT_EQ(Text(kBar, 0), u"Groupes") << what;
        for (int b = 1; b <= c.buttons; ++b) {
            const bool special = b == c.buttons;
            const int tab = b - 1;
            // With 3 modules, tabs 0 to 2 are offered and 3 to 9 are dimmed; the special tab is
            // offered whatever the module count.
            const bool offered = special || c.tenInputs || tab < c.modules;
            EXPECT_EQ(Enabled(kBar, b), offered) << what << " button " << b;
            EXPECT_FLOAT_EQ(Opacity(kBar, b), offered ? 1.0f : 0.3f) << what << " button " << b;
            std::u16string name = special ? u"Fonctions Logiques" : c.tenInputs ? u"A1-A10" : u"";
            if (!special && !c.tenInputs) {
                const char16_t letter = static_cast<char16_t>(u'A' + tab);
                // Tab 1 gives the letter B and so the name B1-B20.
                name = std::u16string(1, letter) + u"1-" + std::u16string(1, letter) + u"20";
            }
            EXPECT_EQ(Text(kBar, b), name) << what << " button " << b;
        }
        CloseAllPopups();
        Settle();
    }
}

TEST_F(SinglePickers, TheWindowOpensOnTheTabOfTheCurrentChannel) {
    // The flag 1 lets the function radios appear; without it the case for 214 would find none.
    Record({0, 22, 201, 214}, 1);
    struct Case {
        int current;
        int tab;
        int radio;     // checked channel radio, -1 none
        int function;  // checked function radio, -1 none
    } const cases[] = {
        {0, 0, 0, -1},     // A1
        {22, 1, 2, -1},    // B3
        {201, 10, 1, -1},  // K2
        {214, 2, -1, 2},   // FC3
        {250, 0, -1, -1},  // past the last channel: first tab, nothing checked
        {-1, 0, -1, -1},
    };
    // The tab and radio come from the number: 22 is 1 x 20 + 2, so tab 1, radio 2; 201 is 200 + 1,
    // so the special tab, radio 1; 214 is 204 + 2 x 4 + 2, so tab 2, function 2.
    for (const Case& c : cases) {
        OpenAny(c.current);
        EXPECT_EQ(gChannelChoiceTab, c.tab) << c.current;
        EXPECT_EQ(CheckedRadio(kRadios, 20), c.radio) << c.current;
        // The special tab offers four inputs and no function channel.
        EXPECT_EQ(Shown(kRadios, 4), c.tab != 10) << c.current;
        EXPECT_EQ(Shown(kRadios, 19), c.tab != 10) << c.current;
        EXPECT_EQ(Shown(Named(kFunctions).Get()), c.tab != 10) << c.current;
        // On the special tab the function grid is hidden, so its radios are not read.
        if (c.tab != 10) { EXPECT_EQ(CheckedRadio(kFunctions, 4), c.function) << c.current; }
        TapNamed("btnVoieSingleExit_31");
        EXPECT_TRUE(Closed());
        EXPECT_EQ(gChannelChoiceResult, c.current) << "the exit hands back what the opener wrote";
    }
    // The exit counts as an answer too, one for each of the six cases.
    EXPECT_EQ(gPickerAnswers, 6);
}

TEST_F(SinglePickers, AChoiceIsTheAnswerAndClosesTheWindow) {
    Record({0, 1, 2, 22, 41, 202, 204, 209}, 1);
    struct Case {
        const char* tab;  // tab button pressed first, or null
        const char* grid;
        int index;
        int answer;
    } const cases[] = {
        {nullptr, kRadios, 2, 2},
        {"btngrdAcquisitionGroupe_1", kRadios, 2, 22},
        {"btngrdAcquisitionGroupe_2", kRadios, 1, 41},
        {"btngrdAcquisitionGroupe_Spe_10", kRadios, 2, 202},
        {nullptr, kFunctions, 0, 204},
        {"btngrdAcquisitionGroupe_1", kFunctions, 1, 209},
    };
    // Each answer combines tab and index: 41 is 2 x 20 + 1, and function 1 on tab 1 is 204 + 1 x 4
    // + 1 = 209.
    for (const Case& c : cases) {
        OpenAny(0);
        if (c.tab) TapNamed(c.tab);
        Tap(c.grid, c.index);
        EXPECT_TRUE(Closed()) << c.answer;
        EXPECT_EQ(gChannelChoiceResult, c.answer);
        EXPECT_EQ(gChannelChoiceCurrent, 0) << "the request word is the opener's";
    }
    EXPECT_EQ(gPickerAnswers, 6);
}

TEST_F(SinglePickers, UnrecordedChannelsAndUnrecordedFunctionsCannotBeChosen) {
    Record({0, 204}, 1);
    // Channel 3 is not in the recording, yet it is the current one: it must show as checked and
    // still refuse a tap.
    OpenAny(3);
    EXPECT_TRUE(Checked(kRadios, 3)) << "the current channel shows checked";
    EXPECT_FALSE(Enabled(kRadios, 3));
    EXPECT_FLOAT_EQ(Opacity(kRadios, 3), 0.3f);
    EXPECT_TRUE(Enabled(kRadios, 0));
    EXPECT_FLOAT_EQ(Opacity(kRadios, 0), 1.0f);
    EXPECT_TRUE(Enabled(kFunctions, 0));
    EXPECT_FALSE(Enabled(kFunctions, 1));
    CloseAllPopups();
    Settle();
    // Without the function-channel flag the function radios are never shown.
    gSetup.RecordedChannels.FunctionFlag = 0;
    // Channel 204 is in the recording and current, so only the flag can be what hides the function
    // radios, on this tab and on the next.
    OpenAny(204);
    EXPECT_FALSE(Shown(Named(kFunctions).Get()));
    TapNamed("btngrdAcquisitionGroupe_1");
    EXPECT_FALSE(Shown(Named(kFunctions).Get()));
}

TEST_F(SinglePickers, LongNamesAreCutAndShownSmaller) {
    struct Case {
        const char* name;
        std::u16string shown;
        float size;
    } const cases[] = {
        {"ABCDEFGHIJKLMNOPQ", u"ABCDEFGHIJKLMNOPQ", 16},
        {"ABCDEFGHIJKLMNOPQR", u"ABCDEFGHIJKLMNOPQR", 12},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 12},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 12},
        {"Pump   ", u"Pump", 16},
    };
    // The caption drops from size 16 to 12 between 17 and 18 characters, and is cut at 26. Padding
    // spaces do not count, so "Pump   " stays at 16.
    for (const Case& c : cases) {
        SetName(5, c.name);
        OpenAny(0);
        EXPECT_EQ(Text(kRadios, 5), c.shown) << c.name;
        EXPECT_FLOAT_EQ(FontSize(kRadios, 5), c.size) << c.name;
        CloseAllPopups();
        Settle();
    }
}

TEST_F(SinglePickers, TheTenInputTwinKeepsItsOwnWordsAndOpensOnModuleA) {
    UseModel(true, 1);
    Record({0, 4, 201, 205}, 1);
    // The two pickers get different numbers, so that a mix-up of their words would show in the
    // answer.
    gChannelChoiceCurrent = gChannelChoiceResult = 7;
    gChannelChoiceCurrent10 = gChannelChoiceResult10 = 201;
    Open(kChannelChoiceWindowTenInputs);
    EXPECT_EQ(TopClass(), "Wnd_ValidationVoieSingleAndFunction10Channels");
    EXPECT_EQ(gChannelChoiceTab10, 0);
    EXPECT_EQ(CheckedRadio(kRadios, 10), -1) << "the special input is not on module A's tab";
    EXPECT_EQ(Child(kRadios, 10), nullptr) << "ten radios";
    TapNamed("btngrdAcquisitionGroupe_Spe_10");
    EXPECT_EQ(gChannelChoiceTab10, 10);
    EXPECT_TRUE(Checked(kRadios, 1));
    TapNamed("btngrdAcquisitionGroupe_0");
    Tap(kFunctions, 1);
    EXPECT_EQ(gChannelChoiceResult10, 205);
    EXPECT_EQ(gChannelChoiceResult, 7) << "the other picker's words stay";
    // The current word still holds 201, and the window again opens on module A, where radio 4
    // answers 4.
    Open(kChannelChoiceWindowTenInputs);
    Tap(kRadios, 4);
    EXPECT_EQ(gChannelChoiceResult10, 4);
}

TEST_F(SinglePickers, TheSourcePickerAnswersMinusOneUntilAChoice) {
    Record({0, 1, 2, 3, 45, 203}, 0);
    struct Case {
        int current;
        int tab;
        int radio;
    } const cases[] = {{3, 0, 3}, {45, 2, 5}, {203, 10, 3}, {204, 0, -1}, {-1, 0, -1}};
    // 45 is 2 x 20 + 5, so tab 2, radio 5. 204 is a function channel, which this window does not
    // offer, so it opens like -1: first tab, nothing checked.
    for (const Case& c : cases) {
        gSourceChoiceCurrent = c.current;
        // The -1 is written here, by the opener; the exit only has to leave it alone.
        gSourceChoiceResult = -1;
        Open(kSourceChannelWindow);
        EXPECT_EQ(TopClass(), "Wnd_ValidationVoieSingle");
        EXPECT_EQ(gSourceChoiceTab, c.tab) << c.current;
        EXPECT_EQ(CheckedRadio(kRadios, 20), c.radio) << c.current;
        EXPECT_EQ(Named(kFunctions), nullptr) << "no function channels";
        TapNamed("btnVoieSingleExit_31");
        EXPECT_EQ(gSourceChoiceResult, -1);
    }
    gSourceChoiceCurrent = 3;
    Open(kSourceChannelWindow);
    TapNamed("btngrdAcquisitionGroupe_2");
    Tap(kRadios, 5);
    EXPECT_EQ(gSourceChoiceResult, 45);
    // Tab 2 was the last one shown, while the current channel is still 3, so the tab after
    // reopening tells which of the two is used.
    gSourceChoiceResult = -1;
    Open(kSourceChannelWindow);
    EXPECT_EQ(gSourceChoiceTab, 0) << "the opener's channel, not the last tab shown";
}

TEST_F(SinglePickers, AMissingElementFailsTheSetUpAndTheRestIsHooked) {
    Record({0, 1, 2}, 0);
    OpenAny(0);
    auto* picker = dynamic_cast<CustomUserControl*>(gPopupStack[gPopupDepth].Get());
    ASSERT_NE(picker, nullptr);
    {
        auto exit = Named<IXRButton>("btnVoieSingleExit_31");
        ASSERT_TRUE(exit);
        // The block ends right after this, so the local reference to the removed button is gone
        // before the set-up runs again.
        Named("grdExit")->Children().Remove(exit.Get());
    }
    // The set-up is run a second time on the tree without its exit button: it reports the failure,
    // but a tap on radio 2 still answers and closes.
    EXPECT_EQ(picker->OnLoaded(nullptr), E_FAIL);
    Tap(kRadios, 2);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(gChannelChoiceResult, 2);
}

}  // namespace
