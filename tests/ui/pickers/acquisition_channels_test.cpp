// The recorded channels window (pop-ups 59 and 69): the ticks land in
// RecordedChannels at once and nothing else of the setup moves; the counts,
// the select-group caption, the special group's picture, the function and
// logic flags, the exit's queued actions, and the restricted mode that the
// chart page asks for.
#include <vector>

#include "acquisition/memory_blocks.h"
#include "tests/ui/pickers/picker_fixture.h"

namespace {

// Drives the recorded channels window by taps and reads the result from the setup's bits. SetUp
// records channel 0 with the function flag off, then snapshots the whole setup, and the tests end
// by comparing every byte outside an allowed range with that snapshot. Elements are reached by
// container name and child index, and the same boxes serve each group, so a box's channel depends
// on the group button pressed last. The chart flags and the run's channel set are globals, which
// TearDown clears for the next test.
class AcquisitionChannelsWindow : public PickerFixture {
protected:
    static constexpr const char* kBar = "grdGroupeOngletVoie";
    static constexpr const char* kBoxes = "grdVoieSelection";
    static constexpr const char* kFunctions = "grdFonctionSelection";
    static constexpr const char* kHeader = "grdGroupeSelection";

    void SetUp() override {
        PickerFixture::SetUp();
        Record({0}, 0);
        gSetup.LogicEnabled = 0;
        // Taken after the lines above, so that the starting state does not count as a change. A
        // test that alters the setup again before opening the window must retake it. The raw copy
        // takes padding bytes along, which the byte comparison also reads.
        std::memcpy(&before_, &gSetup, sizeof gSetup);
    }
    void TearDown() override {
        // Left set, either flag would open the next test's window in restricted mode.
        gAcquisitionFromChart = gAcquisitionFromChart10 = 0;
        SetRunRecordedChannels(ChannelSet{}, 0);
        PickerFixture::TearDown();
    }
    // Every byte of the setup but those of first..last (inclusive) is as it
    // was when the test began.
    void ExpectOnlyChanged(size_t first, size_t last) const {
        // Both records are read as bytes, so a stray write shows up in whichever field it lands.
        // The assertion stops at the first difference, but leaves only this helper and not the
        // calling test.
        const auto* was = reinterpret_cast<const uint8_t*>(&before_);
        const auto* now = reinterpret_cast<const uint8_t*>(&gSetup);
        for (size_t i = 0; i < sizeof gSetup; ++i)
            if (i < first || i > last) { ASSERT_EQ(now[i], was[i]) << "setup byte " << i; }
    }
    static uint8_t Byte(size_t offset) { return reinterpret_cast<const uint8_t*>(&gSetup)[offset]; }
    // Group g's count text (child 2g + 2).
    static std::u16string Count(int group) { return Text(kBar, 2 * group + 2); }

    SetupRecord before_;
};

TEST_F(AcquisitionChannelsWindow, TicksLandInTheRecordedChannelsAndTheCountsFollow) {
    Open(kAcquisitionChannelsWindow);
    EXPECT_EQ(TopClass(), "Wnd_AcquisitionVoie");
    for (int g = 0; g < 10; ++g) {
        // Buttons stand at odd children with their counts between them. Three groups are offered
        // here, and the special group's button follows the ten at child 2 * 10 + 1 = 21.
        EXPECT_EQ(Enabled(kBar, 2 * g + 1), g < 3) << g;
        EXPECT_FLOAT_EQ(Opacity(kBar, 2 * g + 1), g < 3 ? 1.0f : 0.3f) << g;
    }
    EXPECT_TRUE(Enabled(kBar, 21));
    EXPECT_EQ(Count(0), u"(1)");
    EXPECT_EQ(Count(1), u"") << "no count of zero";
    EXPECT_TRUE(Checked(kBoxes, 0));
    Tap(kBoxes, 1);
    EXPECT_TRUE(Has(1));
    EXPECT_EQ(Count(0), u"(2)");
    TapNamed("btngrdAcquisitionGroupe_1");
    // Group 1 is shown now, so box 2 stands for channel 20 + 2 = 22.
    Tap(kBoxes, 2);
    EXPECT_TRUE(Has(22));
    EXPECT_EQ(Count(1), u"(1)");
    EXPECT_EQ(Count(0), u"(2)");
    // The channel bits fill bytes 76 to 107, with channel c at byte 76 + c / 8, bit c % 8.
    ExpectOnlyChanged(76, 107);
    EXPECT_EQ(Byte(76), 0x03);
    // Channel 22 is 2 * 8 + 6: the third byte, bit 6, hence 0x40.
    EXPECT_EQ(Byte(78), 0x40);
}

TEST_F(AcquisitionChannelsWindow, SelectGroupTicksAllTwentyThenUnticksThem) {
    Open(kAcquisitionChannelsWindow);
    EXPECT_EQ(Text(kHeader, 2), u"Sélectionner le groupe");
    Tap(kHeader, 2);
    EXPECT_EQ(Byte(76), 0xFF);
    EXPECT_EQ(Byte(77), 0xFF);
    // Twenty channels take two full bytes and the low half of a third; the high half already
    // belongs to channels 20-23 of the next group.
    EXPECT_EQ(Byte(78) & 0x0F, 0x0F);
    EXPECT_EQ(Byte(78) & 0xF0, 0x00) << "group B untouched";
    EXPECT_EQ(Count(0), u"(20)");
    EXPECT_EQ(Text(kHeader, 2), u"Désélectionner le groupe");
    EXPECT_FALSE(Checked(kHeader, 2)) << "the box acts as a button";
    // All twenty are ticked, so the same box now unticks them. Channel 0, recorded before the
    // opening, goes with the rest.
    Tap(kHeader, 2);
    for (int c = 0; c < 20; ++c) EXPECT_FALSE(Has(c)) << c;
    EXPECT_EQ(Count(0), u"");
    ExpectOnlyChanged(76, 107);
}

TEST_F(AcquisitionChannelsWindow, TheSpecialGroupShowsTheConnectorAndFourBoxes) {
    Open(kAcquisitionChannelsWindow);
    EXPECT_FALSE(Shown(Named("grdVoiesLogiques").Get()));
    TapNamed("btngrdAcquisitionGroupe_Spe_10");
    EXPECT_TRUE(Shown(Named("grdVoiesLogiques").Get()));
    EXPECT_EQ(Text("grdVoiesLogiques", 26),
              u" 0V broches 3, 4, 5 et 17\n Voies K1 : broche 7 | Voies K2 : broche 19\n Voies K3 : broche 6 | "
              u"Voies K4 : broche 18");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Shown(kBoxes, i), i < 4) << i;
    // Holds when either the container or its first box is hidden, so it does not matter at which
    // level the window hides the functions.
    EXPECT_FALSE(Shown(Named(kFunctions).Get()) && Shown(kFunctions, 0));
    // On the special group box i stands for channel 200 + i.
    Tap(kBoxes, 1);
    EXPECT_TRUE(Has(201));
    // The header follows the special group's ticks too.
    for (int i : {0, 2, 3}) Tap(kBoxes, i);
    // Box 1 was ticked earlier and the loop added the other three, so all four are on and the
    // caption turns.
    EXPECT_EQ(Text(kHeader, 2), u"Désélectionner le groupe");
    Tap(kHeader, 2);
    for (int c = 200; c < 204; ++c) EXPECT_FALSE(Has(c)) << c;
    EXPECT_FALSE(Has(204)) << "the select group of the special inputs stops at 203";
    EXPECT_EQ(Text(kHeader, 2), u"Sélectionner le groupe");
    TapNamed("btngrdAcquisitionGroupe_0");
    EXPECT_FALSE(Shown(Named("grdVoiesLogiques").Get()));
    EXPECT_TRUE(Shown(kBoxes, 19));
    ExpectOnlyChanged(76, 107);
}

TEST_F(AcquisitionChannelsWindow, TheFunctionAndLogicFlags) {
    SetName(212, "Power");
    Record({0, 205, 213}, 0);
    // The names and recorded channels set above would otherwise be reported as changes made by the
    // window.
    std::memcpy(&before_, &gSetup, sizeof gSetup);
    Open(kAcquisitionChannelsWindow);
    EXPECT_FALSE(Shown(Named(kFunctions).Get()));
    TapNamed("chkgrdFonctions");
    EXPECT_EQ(Byte(108), 1);
    EXPECT_TRUE(Shown(Named(kFunctions).Get()));
    TapNamed("btngrdAcquisitionGroupe_2");
    // Each group has four function channels from 204 + 4g, so group 2 starts at 212 and its box 1
    // is 213.
    EXPECT_EQ(Text(kFunctions, 0), u"Power");
    EXPECT_TRUE(Checked(kFunctions, 1)) << "channel 213 is recorded";
    Tap(kFunctions, 0);
    EXPECT_TRUE(Has(212));
    // Unticking the flag on group C removes 212-215 only.
    TapNamed("chkgrdFonctions");
    EXPECT_EQ(Byte(108), 0);
    EXPECT_FALSE(Shown(Named(kFunctions).Get()));
    EXPECT_FALSE(Has(212));
    EXPECT_FALSE(Has(213));
    EXPECT_TRUE(Has(205)) << "another group's function channel keeps its bit";
    TapNamed("chkgrdLogique");
    EXPECT_EQ(Byte(109), 1);
    TapNamed("chkgrdLogique");
    EXPECT_EQ(Byte(109), 0);
    // The allowed range reaches 109 here, because the function flag is byte 108 and the logic flag
    // byte 109.
    ExpectOnlyChanged(76, 109);
}

TEST_F(AcquisitionChannelsWindow, TheExitQueuesTheCommitThenTheApplication) {
    Open(kAcquisitionChannelsWindow);
    Tap(kBoxes, 3);
    EXPECT_TRUE(Queued().empty()) << "a tick queues nothing";
    TapNamed("btnAcquisitionExit");
    EXPECT_TRUE(Closed());
    // The comparison is exact: the commit comes first, and neither a swapped order nor an extra
    // action passes.
    EXPECT_EQ(Queued(), (std::vector<UiAction>{CommitSetupRecord, ApplyChannelSettingsLocked}));
    EXPECT_EQ(gPickerAnswers, 1);
    EXPECT_TRUE(Has(3));
}

TEST_F(AcquisitionChannelsWindow, RestrictedModeOffersOnlyWhatTheMemoryHolds) {
    // Channels 2 and 25 are recorded but absent from the memory set below, one in group A and one
    // in group B, so each group's removal can be seen separately.
    Record({0, 2, 25}, 0);
    ChannelSet memory{};
    ChannelSetAdd(&memory, 0);
    ChannelSetAdd(&memory, 1);
    ChannelSetAdd(&memory, 22);
    SetRunRecordedChannels(memory, 0);
    gAcquisitionFromChart = 1;
    Open(kAcquisitionChannelsWindow);
    // No box has been tapped: opening on group A is enough to drop channel 2.
    EXPECT_FALSE(Has(2)) << "removed as soon as its group is shown";
    EXPECT_TRUE(Has(25)) << "group B is not shown yet";
    EXPECT_FALSE(Enabled(kBoxes, 2));
    EXPECT_FLOAT_EQ(Opacity(kBoxes, 2), 0.3f);
    EXPECT_TRUE(Enabled(kBoxes, 1));
    EXPECT_FLOAT_EQ(Opacity(kBoxes, 1), 1.0f);
    TapNamed("btngrdAcquisitionGroupe_1");
    EXPECT_FALSE(Has(25));
    // Box 2 is one element used for channel 2 and then 22, so its enabled state and opacity must
    // be set again at each change of group.
    EXPECT_TRUE(Enabled(kBoxes, 2)) << "channel 22 is held: the box dimmed in group A is full again";
    EXPECT_FLOAT_EQ(Opacity(kBoxes, 2), 1.0f);
    CloseAllPopups();
    Settle();
    // The memory set still lacks channel 2, which shows that the flag alone turns the restriction
    // on.
    gAcquisitionFromChart = 0;
    Record({2}, 0);
    Open(kAcquisitionChannelsWindow);
    EXPECT_TRUE(Has(2)) << "normal mode removes nothing";
    EXPECT_TRUE(Enabled(kBoxes, 2));
}

TEST_F(AcquisitionChannelsWindow, TheTenInputTwinActsOnModuleAAndTheSpecialInputs) {
    UseModel(true, 1);
    Open(kAcquisitionChannelsWindowTenInputs);
    EXPECT_EQ(TopClass(), "Wnd_AcquisitionVoie10Channelsxaml");
    EXPECT_EQ(Text(kBar, 1), u"A1-A10");
    EXPECT_EQ(Text(kBar, 3), u"Fonctions Logiques");
    EXPECT_TRUE(Enabled(kBar, 1));
    EXPECT_TRUE(Enabled(kBar, 3));
    // The boxes are children 0-9, so child 10 must be the picture's grid and not an eleventh box.
    EXPECT_NE(dynamic_cast<IXRGrid*>(Child(kBoxes, 10)), nullptr) << "the connector follows ten boxes";
    Tap(kBoxes, 4);
    EXPECT_TRUE(Has(4));
    // Channel 0 from SetUp and the one just tapped.
    EXPECT_EQ(Count(0), u"(2)");
    Tap(kHeader, 2);
    for (int c = 0; c < 10; ++c) EXPECT_TRUE(Has(c)) << c;
    EXPECT_FALSE(Has(10)) << "ten boxes";
    EXPECT_EQ(Count(0), u"(10)");
    EXPECT_EQ(Text(kHeader, 2), u"Désélectionner le groupe");
    TapNamed("btngrdAcquisitionGroupe_Spe_10");
    EXPECT_TRUE(Shown(Named("grdVoiesLogiques").Get()));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Shown(kBoxes, i), i < 4) << i;
    Tap(kHeader, 2);
    for (int c = 200; c < 204; ++c) EXPECT_TRUE(Has(c)) << c;
    // Child 4 is where a count for the second button would stand, at 2 * 1 + 2.
    EXPECT_EQ(Text(kBar, 4), u"") << "no count beside the special button";
    TapNamed("btngrdAcquisitionGroupe_0");
    // Channel 9 was ticked by the group selection, so this tap unticks it. Were the boxes still
    // bound to the special inputs, bit 9 would stay.
    Tap(kBoxes, 9);
    EXPECT_FALSE(Has(9)) << "back on module A the boxes act on 0-9";
    EXPECT_TRUE(Has(203));
    ExpectOnlyChanged(76, 107);
}

}  // namespace
