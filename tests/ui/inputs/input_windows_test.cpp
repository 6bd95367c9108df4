// The input type, filter and number format windows of one analog input: what
// each choice stores, the repairs at opening, the keypad entries and their
// bounds, the queued commit and apply, and the six languages.
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <string>

#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/value_format.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "power_analysis/epa_setup.h"
#include "tests/ui/recording/recording_fixture.h"
#include "ui/inputs/input_windows.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/setup_queue.h"

namespace {

// Seeds gSetup for one channel, opens a window by its number, taps children of named grids, then
// compares the setup fields, the checked buttons and the visible sections with what the tap must
// leave. Seeding comes before Open, because the repairs and the first display are made from the
// setup as the window opens. A numeric entry puts Wnd_Num on top of the window, and Keypad must
// finish it before taps can reach the window beneath. Several tests go on from the window or the
// values left by their earlier steps, so the order of steps inside a test matters.
class InputWindows : public RecordingScreens {
protected:
    // The channel is set after the base has run, so that it holds whatever the base does. Index 2
    // counts from zero and is the input the prompts call A3.
    void SetUp() override {
        RecordingScreens::SetUp();
        gActiveChannel = 2;
    }
    // The answer callback is empty, as these tests read the setup and not an answer. A failed
    // ASSERT here leaves only this helper, not the test, which is why many tests assert TopClass
    // again right after opening.
    static void Open(int32_t id) {
        ASSERT_EQ(OpenDialogForAnswer(id, [] {}), S_OK);
        Dispatch();
        Settle();
        Layout();
    }
    // Types keys on the keypad on top (digits, '.' and '-'), then OK or cancel.
    static void Keypad(const std::string& keys, bool ok = true) {
        // Without the keypad on top, the presses below would look for their grid in another
        // window.
        ASSERT_EQ(TopClass(), "Wnd_Num");
        // Digits sit at the child index equal to their value, the point at 10 and the minus at 11.
        // "-2" thus presses 11 then 2, and "2.25" presses 2, 10, 2, 5. Other characters have no
        // mapping and must not be passed.
        for (char k : keys) Press("grdNum", k == '.' ? 10 : k == '-' ? 11 : k - '0', true);
        // Child 18 accepts and child 19 cancels. Empty keys with ok false just close the keypad.
        Press("grdNum", ok ? 18 : 19, true);
    }
    static bool Shown(const char* name) { return Visible(Named<IXRUIElement>(name, true).Get()); }
};

// All six taps are made in one window, so each case also proves that the sections of the case
// before it are hidden again.
TEST_F(InputWindows, EachTypeButtonStoresItsTypeAndShowsItsSections) {
    // Button order is not type order: button 2 stores type 3 and button 3 stores type 2. The flags
    // say which sections must be visible after the tap, so the thermocouple case shows three
    // sections and no shunt.
    const struct {
        int button;
        uint8_t type;
        bool shunt, thermo, comp, unit, probe;
    } kCases[] = {
        {0, 0, false, false, false, false, false}, {1, 1, true, false, false, false, false},
        {2, 3, false, true, true, true, false},    {3, 2, false, false, false, true, true},
        {4, 7, false, false, false, true, true},   {5, 8, false, false, false, false, false},
    };
    gSetup.ChannelType[2] = 0;
    Open(21);
    ASSERT_EQ(TopClass(), "Wnd_TypeEntree");
    for (const auto& c : kCases) {
        Press("grdEntreeType", c.button, true);
        EXPECT_EQ(gSetup.ChannelType[2], c.type) << c.button;
        // The two mapping functions must be inverses for each offered type, for example button 4
        // to type 7 and type 7 back to button 4.
        EXPECT_EQ(InputTypeOfButton(c.button), c.type);
        EXPECT_EQ(InputButtonOfType(c.type), c.button);
        EXPECT_EQ(Shown("grdEntreeShunt"), c.shunt) << c.button;
        EXPECT_EQ(Shown("grdEntreeThermo"), c.thermo) << c.button;
        EXPECT_EQ(Shown("grdEntreeComp"), c.comp) << c.button;
        EXPECT_EQ(Shown("grdEntreeUnite"), c.unit) << c.button;
        EXPECT_EQ(Shown("grdEntreePT"), c.probe) << c.button;
        // The buttons are exclusive: after a tap exactly the tapped one is checked.
        for (int b = 0; b < 6; ++b) EXPECT_EQ(Checked("grdEntreeType", b, true), b == c.button) << c.button;
    }
    // Button 6 is one past the last, and type 5 is stored by no button. Both lookups report this
    // with -1.
    EXPECT_EQ(InputTypeOfButton(6), -1);
    EXPECT_EQ(InputButtonOfType(5), -1);
    // Six taps that each queued both actions would leave twelve entries. A limit of two holds only
    // if a request already waiting is not queued again.
    EXPECT_LE(gUiActionCount, 2) << "six taps queue one commit and one apply";
    EXPECT_TRUE(IsChannelApplyMarked(2));
}

// Every seeded value is one the window has no button for. The thermocouple and the unit fall back
// to 0 in the setup, while the type and the wire count are only checked for how they are shown.
TEST_F(InputWindows, OpeningRepairsWhatTheWindowCannotShow) {
    gSetup.ChannelType[2] = 5;  // conductance: not offered here
    gSetup.thermocouple[2] = 12;
    gSetup.temperatureUnit[2] = 3;
    gSetup.ptWires[2] = 2;
    Open(21);
    // Type 5 has no button, so none may be checked; lighting a default one would show a type that
    // is not stored.
    for (int b = 0; b < 6; ++b) EXPECT_FALSE(Checked("grdEntreeType", b, true)) << b;
    EXPECT_TRUE(Shown("grdEntreeThermo")) << "the sections as the markup lays them out";
    EXPECT_FALSE(Shown("grdEntreeShunt"));
    EXPECT_EQ(gSetup.thermocouple[2], 0);
    EXPECT_TRUE(Checked("grdEntreeThermo", 0, true));
    EXPECT_EQ(gSetup.temperatureUnit[2], 0);
    EXPECT_TRUE(Checked("grdEntreeUnite", 0, true)) << "the repaired unit is shown checked";
    EXPECT_TRUE(Checked("grdEntreePT", 1, true)) << "four wires show as three";
    EXPECT_FALSE(ChildVisible("grdEntreePT", 2, true));
    // No button has been tapped yet, so these entries come from the opening itself. Two fields
    // were repaired, still with one commit and one apply.
    EXPECT_EQ(Queued(CommitSetupRecordOnce), 1);
    EXPECT_EQ(Queued(ApplyMarkedChannels), 1);
    // After the repairs the window takes ordinary taps. In these three grids the child index is
    // the stored value: 9, 1 and 2.
    Press("grdEntreeThermo", 9, true);
    EXPECT_EQ(gSetup.thermocouple[2], 9);
    Press("grdEntreeComp", 1, true);
    EXPECT_EQ(gSetup.compensationSF[2], 1);
    Press("grdEntreeUnite", 2, true);
    EXPECT_EQ(gSetup.temperatureUnit[2], 2);
}

// The setup holds the resistance in hundredths of an ohm and the window works in ohms: 150 reads
// as 1.50, and an entry of 2.25 is stored as 225.
TEST_F(InputWindows, TheLeadResistanceIsEnteredInOhms) {
    gSetup.ChannelType[2] = 2;
    gSetup.ptWires[2] = 0;
    gSetup.ptResistance[2] = 150.0f;
    Open(21);
    // Text is compared as UTF-8, where the ohm sign takes two bytes. The keypad title below is in
    // a single-byte encoding, with \xE9 for the accented e.
    EXPECT_EQ(Text("grdEntreePT", 2, true), "1.50 \xCE\xA9");
    Press("grdEntreePT", 2, true);
    EXPECT_EQ(gNumericEntry.noSign, 1);
    EXPECT_STREQ(gNumericEntry.title, "R\xE9sistance du fil A3");
    // The prompt in the language shown.
    Keypad("", false);
    // The language changes while only the type window is open. The next tap opens a new keypad,
    // whose title must follow the language without the window being reopened.
    gSavedState.Language = 1;
    Press("grdEntreePT", 2, true);
    EXPECT_STREQ(gNumericEntry.title, "Wire resistance A3");
    gSavedState.Language = 0;
    Keypad("2.25");
    EXPECT_FLOAT_EQ(gSetup.ptResistance[2], 225.0f);
    EXPECT_EQ(Text("grdEntreePT", 2, true), "2.25 \xCE\xA9");
    Press("grdEntreePT", 2, true);
    // Had the cancelled 9 been taken, the setup would hold 900.
    Keypad("9", false);
    EXPECT_FLOAT_EQ(gSetup.ptResistance[2], 225.0f) << "a cancelled keypad stores nothing";
    // Child 1 stores wire count 1, for which the resistance entry at child 2 is hidden. It was
    // available with wire count 0.
    Press("grdEntreePT", 1, true);
    EXPECT_EQ(gSetup.ptWires[2], 1);
    EXPECT_FALSE(ChildVisible("grdEntreePT", 2, true));
}

// Only zero is turned away: the stored 10 survives it, whereas -2 is taken as typed, so the check
// is not a lower bound.
TEST_F(InputWindows, AShuntOfZeroIsRefusedANegativeOneKept) {
    gSetup.ChannelType[2] = 1;
    gSetup.shunt[2] = 10.0f;
    Open(21);
    EXPECT_TRUE(Shown("grdEntreeShunt"));
    Press("grdEntreeShunt", 1, true);
    Keypad("0");
    EXPECT_FLOAT_EQ(gSetup.shunt[2], 10.0f);
    Press("grdEntreeShunt", 1, true);
    Keypad("-2");
    EXPECT_FLOAT_EQ(gSetup.shunt[2], -2.0f);
    Press("grdEntreeShunt", 1, true);
    Keypad("50");
    EXPECT_FLOAT_EQ(gSetup.shunt[2], 50.0f);
    // Only the digits are looked for, so the test does not depend on the decimals or the unit
    // around them.
    EXPECT_NE(Text("grdEntreeShunt", 1, true).find("50"), std::string::npos);
    EXPECT_EQ(TopClass(), "Wnd_TypeEntree") << "the window stays open";
}

TEST_F(InputWindows, TheFilterFrequencyIsBoundedAndClosesTheWindow) {
    const struct {
        const char* keys;
        float stored;
    } kCases[] = {{"25", 10.0f}, {"0.001", 0.01f}, {"-5", 0.01f}, {"2.5", 2.5f}};
    for (const auto& c : kCases) {
        // An accepted entry closes the window, so each case seeds and opens afresh. The filter
        // must be on for its frequency at child 2 to be offered.
        gSetup.filtreEnable[2] = 1;
        gSetup.filter[2] = 1.0f;
        Open(22);
        ASSERT_EQ(TopClass(), "Wnd_Filtre");
        EXPECT_EQ(Text("grdFiltre", 2, true), "1.00 Hz");
        Press("grdFiltre", 2, true);
        EXPECT_STREQ(gNumericEntry.limitsText, "Min = 0.01, Max = 10.00");
        Keypad(c.keys);
        EXPECT_FLOAT_EQ(gSetup.filter[2], c.stored) << c.keys;
        EXPECT_EQ(gPopupDepth, 0) << c.keys << ": the window closes with the keypad";
    }
    // NaN compares false with both limits, so a clamp made of plain comparisons can let it
    // through. It must come out as the lower bound.
    EXPECT_DOUBLE_EQ(BoundedFilterFrequency(NAN), 0.01);
    // This part relies on the last case of the loop, which left the filter on at 2.5.
    Open(22);
    Press("grdFiltre", 2, true);
    Keypad("7", false);
    EXPECT_FLOAT_EQ(gSetup.filter[2], 2.5f);
    EXPECT_EQ(TopClass(), "Wnd_Filtre") << "a cancelled keypad leaves the window";
    Press("grdFiltre", 0, true);
    EXPECT_EQ(gSetup.filtreEnable[2], 0);
    EXPECT_FALSE(ChildVisible("grdFiltre", 2, true));
    EXPECT_FLOAT_EQ(gSetup.filter[2], 2.5f) << "switching off keeps the frequency";
}

// States 0 and 1 are the valid ones. The values run from the first invalid one, 2, up to a large
// byte, and each must be stored back as 0 when the window opens.
TEST_F(InputWindows, AnUnknownFilterStateIsRepairedToOff) {
    for (uint8_t stored : {2, 3, 4, 200}) {
        gSetup.filtreEnable[2] = stored;
        Open(22);
        EXPECT_EQ(gSetup.filtreEnable[2], 0) << int(stored);
        EXPECT_TRUE(Checked("grdFiltre", 0, true)) << int(stored);
        EXPECT_FALSE(ChildVisible("grdFiltre", 2, true));
        Press("grdFiltre", 3, true);
    }
}

// Uses channel index 210, so the window is also tried far beyond the index the other format checks
// use.
TEST_F(InputWindows, TheNumberFormatIsStoredAndTheWindowStays) {
    gActiveChannel = 210;
    gSetup.formatISO[210] = 3;
    Open(24);
    ASSERT_EQ(TopClass(), "Wnd_FormatNombre");
    EXPECT_EQ(Text("grdChoixFormat", 1, true), "Exposant ");
    // Format 3 lies past the three choices, so no button is checked until one is tapped.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(Checked("grdChoixFormat", k, true));
    // The repeated 2 taps a button that is already checked. It must keep the choice and not toggle
    // it off.
    for (int k : {2, 2, 0}) {
        Press("grdChoixFormat", k, true);
        EXPECT_EQ(gSetup.formatISO[210], k);
    }
    EXPECT_EQ(TopClass(), "Wnd_FormatNombre");
    EXPECT_TRUE(IsChannelApplyMarked(210));
}

// The window belongs to the channel it was opened for. Both channels start at type 0, so a write
// to the wrong one would show, and channel 9 must not be marked for apply either.
TEST_F(InputWindows, AChannelSelectedMeanwhileTakesNothingFromTheWindow) {
    gSetup.ChannelType[2] = 0;
    gSetup.ChannelType[9] = 0;
    Open(21);
    gActiveChannel = 9;  // the command link selects another channel
    Press("grdEntreeType", 1, true);
    EXPECT_EQ(gSetup.ChannelType[2], 1);
    EXPECT_EQ(gSetup.ChannelType[9], 0);
    EXPECT_FALSE(IsChannelApplyMarked(9));
}

// In this grid children 3 and 4 choose the probe type (2 and 7), 6 to 8 the wire count from 0 and
// 9 to 11 the unit from 0, so the stored value is never the child index itself.
TEST_F(InputWindows, TheProbeWindowShowsAndStoresItsChoices) {
    gSetup.ChannelType[2] = 0;
    gSetup.ptWires[2] = 2;
    gSetup.temperatureUnit[2] = 4;
    Open(20);
    ASSERT_EQ(TopClass(), "Wnd_PT100");
    // Type 0 is not a probe, so neither probe button is checked on opening.
    EXPECT_FALSE(Checked("grdPT100", 3, true));
    EXPECT_FALSE(Checked("grdPT100", 4, true));
    // Wire count 2 has its own button here, whereas the input type window shows it under its
    // second wire button.
    EXPECT_TRUE(Checked("grdPT100", 8, true)) << "four wires";
    EXPECT_EQ(Text("grdPT100", 8, true), "4 fils");
    EXPECT_FALSE(ChildVisible("grdPT100", 5, true));
    EXPECT_EQ(gSetup.temperatureUnit[2], 0);
    EXPECT_TRUE(Checked("grdPT100", 9, true));
    Press("grdPT100", 4, true);
    EXPECT_EQ(gSetup.ChannelType[2], 7);
    Press("grdPT100", 3, true);
    EXPECT_EQ(gSetup.ChannelType[2], 2);
    // Written while the window is open. The two-wire tap that reveals the entry must therefore
    // read the value anew to show 1.50.
    gSetup.ptResistance[2] = 150.0f;
    Press("grdPT100", 6, true);
    EXPECT_EQ(gSetup.ptWires[2], 0);
    EXPECT_TRUE(ChildVisible("grdPT100", 5, true));
    EXPECT_EQ(Text("grdPT100", 5, true), "1.50 \xCE\xA9");
    Press("grdPT100", 5, true);
    Keypad("3");
    EXPECT_FLOAT_EQ(gSetup.ptResistance[2], 300.0f);
    Press("grdPT100", 11, true);
    EXPECT_EQ(gSetup.temperatureUnit[2], 2);
    EXPECT_TRUE(IsChannelApplyMarked(2));
}

// A tap on a preset only selects it. The setup is written by child 0 of grdHorloge, while child 1
// closes the window and drops the selection.
TEST_F(InputWindows, TheSensorWindowWritesItsPresetOnOkOnly) {
    // For the two-point law x1 goes to coefficient B, x2 to A and y2 to D, with C at 0. Button 0
    // thus maps 0.004 to 0.02 onto 0 to 1 and sets the shunt to 50. The other two cases expect the
    // seeded shunt of 7 to stay.
    const struct {
        int button;
        uint8_t type, law;
        float shunt, x1, x2, y2;
    } kCases[] = {{0, 1, 1, 50, 0.004f, 0.02f, 1}, {3, 0, 1, 7, 0, 10, 1}, {6, 0, 0, 7, 0, 10, 0}};
    for (const auto& c : kCases) {
        // The seeds differ from what the presets write, so a field that was skipped stands out:
        // law 4, coefficients at 5 and the unit "rpm".
        gSetup.ChannelType[2] = 0;
        gSetup.shunt[2] = 7;
        gSetup.function[2] = 4;
        gSetup.coeffFoncA[2] = gSetup.coeffFoncB[2] = gSetup.coeffFoncC[2] = gSetup.coeffFoncD[2] = 5;
        // The unit field takes seven bytes: up to six characters and a closing NUL.
        std::memcpy(gSetup.UnitText[2], "rpm\0\0\0\0", 7);
        Open(27);
        ASSERT_EQ(TopClass(), "Wnd_Capteur");
        Press("grdCapteur", c.button, true);
        Press("grdHorloge", 1, true);  // close without writing
        EXPECT_EQ(gSetup.function[2], 4) << c.button;
        // The first selection was dropped, so the same preset is chosen again in a new window,
        // this time followed by OK.
        Open(27);
        Press("grdCapteur", c.button, true);
        Press("grdHorloge", 0, true);
        EXPECT_EQ(gPopupDepth, 0);
        EXPECT_EQ(gSetup.ChannelType[2], c.type) << c.button;
        EXPECT_EQ(gSetup.function[2], c.law) << c.button;
        EXPECT_FLOAT_EQ(gSetup.shunt[2], c.shunt) << c.button;
        EXPECT_FLOAT_EQ(gSetup.coeffFoncB[2], c.x1) << c.button;
        EXPECT_FLOAT_EQ(gSetup.coeffFoncA[2], c.x2) << c.button;
        EXPECT_FLOAT_EQ(gSetup.coeffFoncC[2], 0) << c.button;
        EXPECT_FLOAT_EQ(gSetup.coeffFoncD[2], c.y2) << c.button;
        EXPECT_STREQ(gSetup.UnitText[2], "A") << c.button;
    }
    // The loop left type 0. With law 3 and no preset tapped, OK must not overwrite the law.
    gSetup.function[2] = 3;
    Open(27);
    Press("grdHorloge", 0, true);
    EXPECT_EQ(gSetup.function[2], 3) << "OK without a choice writes nothing";
    gSetup.ChannelType[2] = 1;
    Open(27);
    EXPECT_TRUE(Checked("grdCapteur", 0, true)) << "a current input shows the current loop";
    EXPECT_EQ(Text("grdCapteur", 2, true), "Capteur 4-20mA");
    Press("grdHorloge", 1, true);
    // The choice shown at opening depends on type and law together: type 0 with law 1 lights
    // button 3, the 0 to 10 preset.
    gSetup.ChannelType[2] = 0;
    gSetup.function[2] = 1;
    Open(27);
    EXPECT_TRUE(Checked("grdCapteur", 3, true));
}

// The child index in grdFonction is the law number. Law 1 is entered as points and the later laws
// as coefficients, so grdChangeUnite and grdCoeff are never visible together, and law 0 shows
// neither.
TEST_F(InputWindows, TheScalingWindowShowsTheRowsOfEachLaw) {
    const struct {
        uint8_t law;
        bool unitFormat, points, coefficients, rowC, rowD;
    } kCases[] = {{0, false, false, false, false, false}, {1, true, true, false, false, false},
                  {2, true, false, true, false, false},  {4, true, false, true, true, false},
                  {6, true, false, true, true, true},    {7, true, false, true, true, false},
                  {8, true, false, true, false, false}};
    gSetup.function[2] = 0;
    Open(23);
    ASSERT_EQ(TopClass(), "Wnd_Fonction");
    // The label of law 4 has the terms a, b and c, which agrees with its table row: row c visible,
    // row d hidden.
    EXPECT_EQ(Text("grdFonction", 4, true), "aX\xC2\xB2 + b X + c");
    for (const auto& c : kCases) {
        Press("grdFonction", c.law, true);
        EXPECT_EQ(gSetup.function[2], c.law);
        EXPECT_EQ(Shown("grdUniteFormat"), c.unitFormat) << int(c.law);
        EXPECT_EQ(Shown("grdChangeUnite"), c.points) << int(c.law);
        EXPECT_EQ(Shown("grdCoeff"), c.coefficients) << int(c.law);
        // The rows of c and d, children 5 and 7, are checked only where their grid is shown.
        if (c.coefficients) {
            EXPECT_EQ(ChildVisible("grdCoeff", 5, true), c.rowC) << int(c.law);
            EXPECT_EQ(ChildVisible("grdCoeff", 7, true), c.rowD) << int(c.law);
        }
    }
}

// The two points share storage with the coefficients: X1 is in B, X2 in A, Y1 in C and Y2 in D.
// Entering X2 = 10 and Y2 = 100 changes A and D and leaves B and C at 0.
TEST_F(InputWindows, AUnitChangeKeepsItsPointsInTheCoefficients) {
    gSetup.ChannelType[2] = 0;
    gSetup.function[2] = 1;
    gSetup.formatISO[2] = 1;
    gSetup.coeffFoncA[2] = NAN;
    gSetup.coeffFoncB[2] = 0;
    gSetup.coeffFoncC[2] = 0;
    gSetup.coeffFoncD[2] = 0;
    Open(23);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[2], 1.0f) << "a value not finite is cleaned to 1";
    EXPECT_TRUE(ChildVisible("grdUniteFormat", 4, true)) << "the exponent format shown";
    EXPECT_FALSE(ChildVisible("grdUniteFormat", 3, true));
    Press("grdChangeUnite", 3, true);  // X2
    Keypad("10");
    Press("grdChangeUnite", 7, true);  // Y2
    Keypad("100");
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[2], 10.0f);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[2], 0.0f);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncC[2], 0.0f);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncD[2], 100.0f);
    Press("grdFonction", 2, true);  // aX + b keeps the values: a = X2, b = X1
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[2], 10.0f);
    Press("grdCoeff", 3, true);  // b
    EXPECT_NE(std::string(gNumericEntry.title).find("Coefficient  b Voie A3"), std::string::npos) << gNumericEntry.title;
    Keypad("-3");
    EXPECT_FLOAT_EQ(gSetup.coeffFoncB[2], -3.0f);
    Press("grdFonction", 0, true);
    EXPECT_EQ(gSetup.formatISO[2], 0) << "no law: the format goes back to ISO";
    // Law 9 is written under the open window. No expectation follows, as the tap only has to cope
    // with a law that the window did not store itself.
    gSetup.function[2] = 9;
    Press("grdFonction", 0, true);
    CloseAllPopups();
    Settle();
    // An unknown law found at opening is replaced by 0.
    gSetup.function[2] = 12;
    Open(23);
    EXPECT_EQ(gSetup.function[2], 0);
}

TEST_F(InputWindows, TheUnitTextIsCutToSixCharacters) {
    gSetup.function[2] = 2;
    std::memcpy(gSetup.UnitText[2], "bar\0\0\0\0", 7);
    Open(23);
    EXPECT_EQ(Text("grdUniteFormat", 1, true), "bar");
    Press("grdUniteFormat", 1, true);
    ASSERT_EQ(TopClass(), "Wnd_Texte");
    // A longer text than the keyboard allows, then OK: six characters kept.
    XRPtr<IXRTextBox> box;
    // The accessor wants the address of the smart pointer itself. The plain & on an XRPtr gives
    // the address of the interface pointer inside, so addressof is needed.
    ASSERT_EQ(GetChildTextBox(Named<IXRGrid>("grdTexte", true), 0, std::addressof(box)), S_OK);
    box->SetText(u"kilopascal");
    XRPtr<IXRButton> ok = Named<IXRButton>("btnTexteExit", true);
    ASSERT_TRUE(ok);
    ok->OnClick();
    // The button is clicked directly and not through Press, so the queue and the layout must be
    // run by hand before reading the result.
    Dispatch();
    Settle();
    Layout();
    // Comparing seven bytes with an explicit length includes the NUL after "kilopa", so the cut
    // text is also known to be terminated.
    EXPECT_EQ(std::string(gSetup.UnitText[2], 7), std::string("kilopa\0", 7));
    EXPECT_EQ(Text("grdUniteFormat", 1, true), "kilopa");
}

// Going from hertz to turns per minute multiplies by 60: the range goes from 100 to 6000 and the
// thresholds from 10 and 90 to 600 and 5400. Law 2, aX + b, takes the same 60 as its a, so the
// readings match the new scale.
TEST_F(InputWindows, RotationSpeedConvertsTheScaleAndItsThresholds) {
    gActiveChannel = 200;
    gSetup.ChannelType[200] = 4;
    gSetup.function[200] = 0;
    gSetup.range[200] = 100;
    gSetup.zeroPosition[200] = 0;
    gSetup.Thresholds[200].S1 = 10;
    gSetup.Thresholds[200].S2 = 90;
    Open(65);
    ASSERT_EQ(TopClass(), "Wnd_VoiesSpeciales");
    EXPECT_TRUE(Checked("grdVoies", 0, true));
    EXPECT_EQ(Text("grdVoies", 1, true), "Fr\xC3\xA9quence tr/min");
    Press("grdVoies", 1, true);
    EXPECT_FLOAT_EQ(gSetup.range[200], 6000);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[200].S1, 600);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[200].S2, 5400);
    EXPECT_EQ(gSetup.function[200], 2);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[200], 60);
    EXPECT_EQ(gSetup.formatISO[200], 2);
    EXPECT_EQ(gSetup.positionEcran[200], -100);
    EXPECT_EQ(std::string(gSetup.UnitText[200], 7), std::string("tr/min\0", 7));
    // The raw thresholds the trigger compares follow at once: S1 a tenth
    // of the way up the rescaled range (+-1 code).
    const double raw = gThresholdsRaw[200][0];
    // The scale spans 65536 codes. With a scale from 0 to 6000 a threshold of 600 lies at 6553.6,
    // and the tolerance of 1.5 leaves room for rounding to a whole code.
    const double expected = (600.0 - gScaleBottom[200]) / (gScaleTop[200] - gScaleBottom[200]) * 65536.0;
    EXPECT_NEAR(raw, expected, 1.5);
    // The factor belongs to the change of unit and not to the tap. Applied again it would give a
    // range of 360000.
    Press("grdVoies", 1, true);
    EXPECT_FLOAT_EQ(gSetup.range[200], 6000) << "no second conversion";
    // The way back divides by 60 and must restore the range, both thresholds and law 0.
    Press("grdVoies", 0, true);
    EXPECT_FLOAT_EQ(gSetup.range[200], 100);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[200].S1, 10);
    EXPECT_FLOAT_EQ(gSetup.Thresholds[200].S2, 90);
    EXPECT_EQ(gSetup.function[200], 0);
    // Buttons 2 and 3 store types 6 and 9 and leave the range at 100, as neither brings a
    // conversion.
    Press("grdVoies", 2, true);
    EXPECT_EQ(gSetup.ChannelType[200], 6);
    Press("grdVoies", 3, true);
    EXPECT_EQ(gSetup.ChannelType[200], 9);
    EXPECT_FLOAT_EQ(gSetup.range[200], 100);
    EXPECT_TRUE(IsChannelApplyMarked(200));
    // English: "rpm", NUL-padded, no byte past the text.
    gSavedState.Language = 1;
    Press("grdVoies", 1, true);
    // All seven bytes are compared, since a comparison that stops at the first NUL would miss
    // remains of a longer unit such as "tr/min".
    EXPECT_EQ(std::string(gSetup.UnitText[200], 7), std::string("rpm\0\0\0\0", 7));
}

// Units 0 to 4 are the valid ones. The loop starts at 5, the first past the end, and each bad
// value must be stored back as 0 on opening.
TEST_F(InputWindows, TheTransformerRatioKeepsItsFiveChoices) {
    for (uint8_t stored : {5, 6, 200}) {
        gSetup.VtRatioUnit[0] = stored;
        Open(52);
        EXPECT_EQ(gSetup.VtRatioUnit[0], 0) << int(stored);
        EXPECT_TRUE(Checked("grdTranfo", 0, true));
        Press("grdTranfo", 5, true);
    }
    Open(52);
    Press("grdTranfo", 4, true);
    EXPECT_EQ(gSetup.VtRatioUnit[0], 4);
    EXPECT_EQ(TopClass(), "Wnd_Transfo") << "the window stays";
    // "X 1000" scales as a thousand: a ratio of 0.1 at X 1000 reads as 10
    // at X 10.
    gSetup.VoltageInputMode[0] = 1;
    gSetup.NominalVoltage[0] = 20;
    gSetup.NominalVoltageUnit[0] = 2;
    // SelectEpaRanges returns its results through references. Only the voltage range and its
    // factor are kept, as the transformer ratio under test is the voltage one.
    const auto ranges = [] {
        uint8_t v = 0, c = 0;
        float vf = 0, cf = 0;
        SelectEpaRanges(v, c, vf, cf);
        return std::make_pair(v, vf);
    };
    // Unit 3 multiplies by 10 and unit 4 by 1000, so 10 x 10 and 0.1 x 1000 both make 100 and must
    // select the same range and factor.
    gSetup.VtRatioUnit[0] = 3;
    gSetup.VtRatio[0] = 10;
    const auto byTen = ranges();
    gSetup.VtRatioUnit[0] = 4;
    gSetup.VtRatio[0] = 0.1f;
    EXPECT_EQ(ranges(), byTen);
}

TEST_F(InputWindows, FitInEveryLanguage) {
    // Type 3 shows the thermocouple, compensation and unit sections together, the fullest layout
    // of the type window.
    gSetup.ChannelType[2] = 3;
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        for (int32_t id : {20, 21, 22, 23, 24, 27, 52, 65}) {
            // With the filter off its frequency would be hidden and its text would escape the
            // check.
            gSetup.filtreEnable[2] = 1;
            Open(id);
            const std::string tree = DescribeElementTree(gVisualHost->Root());
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " " << id << "\n" << tree;
            // Each language is checked through the element tree, but the screen is painted for one
            // language only.
            if (language == 4) {
                WriteScreen("input_window_" + std::to_string(id));
            }
            // Each window is closed before the next opens, so a clipped mark can be traced to the
            // window named in the message.
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
