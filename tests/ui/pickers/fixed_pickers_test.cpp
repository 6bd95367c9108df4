// The pickers without tabs: the XY page's panel (pop-up 25), the slot of
// the shown display page (63), one of A1-A4 (13) and the template test's
// channels (29).
#include <vector>

#include "acquisition/memory_blocks.h"
#include "tests/ui/pickers/picker_fixture.h"

namespace {

// Covers four pickers that show a single set of boxes, and above all when each one stores a
// choice. The XY panel and the template window write to the setup at each tap and queue a commit,
// and the template window can still undo its ticks on cancel. The slot window answers with the
// tapped slot and closes, while the first-four window stays open until its exit. Modes and answers
// travel through globals, so TearDown clears the two panel modes, the memory's channel set and the
// selected slot.
class FixedPickers : public PickerFixture {
protected:
    void TearDown() override {
        gValidationXyMode = gValidationMemoryOnly = 0;
        SetRunRecordedChannels(ChannelSet{}, 0);
        gSelectedPositionSlot = -1;
        PickerFixture::TearDown();
    }
};

TEST_F(FixedPickers, TheXyPanelShowsTheBoxesItsModesAllow) {
    struct Case {
        uint8_t xyMode, analysis, network;
        uint8_t functions;
        // Boxes 0-3 are the first four channels, 6-9 the function channels from 204, 10 the
        // function flag and 11 the logic flag. Boxes 4 and 5 appear in no case.
        std::vector<int> shown;
    } const cases[] = {
        {0, 0, 0, 1, {0, 1, 2, 3, 6, 7, 8, 9, 10, 11}},
        {1, 0, 0, 1, {0, 2, 3, 6, 7, 8, 9, 10}},  // X on channel 1: its box and the logic box go
        {0, 0, 0, 0, {0, 1, 2, 3, 10, 11}},
        {0, 1, 0, 1, {2, 3, 11}},                   // power analysis
        {0, 1, 2, 1, {11}},                         // and a three-phase network
    };
    for (const Case& c : cases) {
        gValidationXyMode = c.xyMode;
        // Set in every case, but only the XY mode lets it hide a box: the first row still shows
        // box 1.
        gSetup.CursorChannel = 1;
        gSetup.AnalysisMode = c.analysis;
        gSetup.NetworkType = c.network;
        Record({1, 204}, c.functions);
        Open(kXyChannelsWindow);
        EXPECT_EQ(TopClass(), "Wnd_ValidationVoie");
        std::vector<int> shown;
        // Stops at 11 because child 12 is the exit button.
        for (int i = 0; i < 12; ++i)
            if (Shown("grdValidVoie", i)) shown.push_back(i);
        // The casts print the modes as numbers; a uint8_t would be written as a character.
        EXPECT_EQ(shown, c.shown) << int(c.xyMode) << int(c.analysis) << int(c.network) << int(c.functions);
        CloseAllPopups();
        Settle();
    }
}

TEST_F(FixedPickers, TheXyPanelStoresEachTapAtOnce) {
    Record({0}, 1);
    SetName(204, "Watts");
    gSetup.LogicEnabled = 0;
    Open(kXyChannelsWindow);
    EXPECT_EQ(Text("grdValidVoie", 10), u"Fonctions");
    EXPECT_EQ(Text("grdValidVoie", 11), u"Voies logiques ");
    // Only the start of the caption is compared, so whatever follows the name is left open.
    EXPECT_EQ(Text("grdValidVoie", 6).substr(0, 5), u"Watts");
    // Each tap queues its commit; the main loop runs them between taps.
    const auto tap = [](int box) {
        Tap("grdValidVoie", box);
        // Exactly one commit per tap. The queue has to be run afterwards, or the next tap's check
        // could be met by the commit still waiting from this one.
        EXPECT_EQ(Queued(), std::vector<UiAction>{CommitSetupRecord}) << box;
        RunUiActions();
    };
    tap(2);
    EXPECT_TRUE(Has(2));
    tap(0);
    EXPECT_FALSE(Has(0));
    tap(7);
    // Box 7 is the second function box, 204 + 1.
    EXPECT_TRUE(Has(205));
    tap(11);
    EXPECT_EQ(gSetup.LogicEnabled, 1);
    // Unticking the flag hides the function boxes and keeps their bits.
    tap(10);
    EXPECT_EQ(gSetup.RecordedChannels.FunctionFlag, 0);
    EXPECT_FALSE(Shown("grdValidVoie", 7));
    EXPECT_TRUE(Has(205));
    tap(10);
    EXPECT_TRUE(Shown("grdValidVoie", 7));
    // The box comes back ticked because hiding it never cleared channel 205.
    EXPECT_TRUE(Checked("grdValidVoie", 7));
    TapNamed("btngrdValidVoie_12");
    EXPECT_TRUE(Closed());
}

TEST_F(FixedPickers, WithAStoredAcquisitionThePanelDropsWhatTheMemoryDoesNotHold) {
    Record({0, 1, 2, 204, 205}, 1);
    gSetup.LogicEnabled = 1;
    ChannelSet memory{};
    ChannelSetAdd(&memory, 1);
    ChannelSetAdd(&memory, 205);
    SetRunRecordedChannels(memory, 0);
    gValidationMemoryOnly = 1;
    // Opening alone does the dropping; no box is tapped before the checks. Of the five recorded
    // channels only 1 and 205 are also in the memory.
    Open(kXyChannelsWindow);
    EXPECT_FALSE(Has(0));
    EXPECT_TRUE(Has(1));
    EXPECT_FALSE(Has(2));
    EXPECT_FALSE(Has(204));
    EXPECT_TRUE(Has(205));
    EXPECT_EQ(gSetup.LogicEnabled, 0);
    EXPECT_FALSE(Shown("grdValidVoie", 0));
    EXPECT_FALSE(Shown("grdValidVoie", 11));
    // All the removals together leave a single commit waiting.
    EXPECT_EQ(Queued(), std::vector<UiAction>{CommitSetupRecord});
    TapNamed("btngrdValidVoie_12");
    // The exit ends the mode, so the next opening is not restricted unless the flag is set again.
    EXPECT_EQ(gValidationMemoryOnly, 0);
}

TEST_F(FixedPickers, TheSlotWindowListsTheShownPage) {
    struct Case {
        bool tenInputs;
        int visible;
    } const cases[] = {{false, 24}, {true, 14}};
    for (const Case& c : cases) {
        UseModel(c.tenInputs, 1);
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) SetDisplayPageSlot(0, -1, slot);
        SetName(3, "Pump");
        SetDisplayPageSlot(0, 3, 0);
        SetDisplayPageSlot(0, 204, 5);
        // Written straight into the table, without SetDisplayPageSlot, to give the window a slot
        // that is filled but names no channel.
        gDisplayPages.Pages[0].SlotChannel[6] = 250;  // past the last channel
        gDisplayPages.CurrentPage = 0;
        Open(kSlotChoiceWindow);
        EXPECT_EQ(TopClass(), "Wnd_SelectPositionVoie");
        EXPECT_EQ(Text("grdNameSelection", 0), u"Perso. 1");
        EXPECT_EQ(Text("grdVoieSelection", 0), u"Pump");
        // Slot 1 is empty and slot 6 holds the out-of-range number; both must look the same and
        // refuse a tap.
        for (int slot : {1, 6}) {
            EXPECT_EQ(Text("grdVoieSelection", slot), u"NA") << slot;
            EXPECT_FALSE(Enabled("grdVoieSelection", slot)) << slot;
            EXPECT_FLOAT_EQ(Opacity("grdVoieSelection", slot), 0.15f) << slot;
        }
        for (int slot = 0; slot < 24; ++slot) EXPECT_EQ(Shown("grdVoieSelection", slot), slot < c.visible) << slot;
        TapNamed("btnVoieSingleExit_31");
        EXPECT_EQ(gSelectedPositionSlot, -1) << "no choice yet";
        Open(kSlotChoiceWindow);
        // Slot 5 holds channel 204, so it is enabled, and one tap both chooses and closes.
        Tap("grdVoieSelection", 5);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(gSelectedPositionSlot, 5);
        Open(kSlotChoiceWindow);
        TapNamed("btnVoieSingleExit_31");
        EXPECT_EQ(gSelectedPositionSlot, 5) << "the exit keeps the last choice";
        // Puts the answer and the odd slot back, so that the next case again starts without a
        // choice.
        gSelectedPositionSlot = -1;
        gDisplayPages.Pages[0].SlotChannel[6] = -1;
    }
}

TEST_F(FixedPickers, TheFirstFourChoicePreselectsAndKeepsTheLastPress) {
    SetName(2, "Flow");
    SetName(1, "");
    gChosenChannel = 2;
    Open(kFirstFourChoiceWindow);
    EXPECT_EQ(TopClass(), "Wnd_ChoixVoie");
    EXPECT_EQ(Text("grdChoixVoie", 2), u"A3 : Flow");
    // An empty name leaves the prefix alone, with no substitute text.
    EXPECT_EQ(Text("grdChoixVoie", 1), u"A2 : ");
    EXPECT_TRUE(Checked("grdChoixVoie", 2));
    for (int i = 4; i < 10; ++i) EXPECT_FALSE(Shown("grdChoixVoie", i)) << i;
    Tap("grdChoixVoie", 1);
    EXPECT_EQ(TopClass(), "Wnd_ChoixVoie") << "a choice does not close";
    Tap("grdChoixVoie", 3);
    // The four boxes exclude one another: pressing the fourth releases the second.
    EXPECT_FALSE(Checked("grdChoixVoie", 1));
    TapNamed("btnChoixVoieExit");
    EXPECT_EQ(gChosenChannel, 3);
    // Outside 0-3, so no box is preselected, and leaving without a press must keep the value.
    gChosenChannel = 57;
    Open(kFirstFourChoiceWindow);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Checked("grdChoixVoie", i)) << i;
    TapNamed("btnChoixVoieExit");
    EXPECT_EQ(gChosenChannel, 57);
    EXPECT_EQ(gPickerAnswers, 2);
}

TEST_F(FixedPickers, TheTemplateChannelsWindowEditsBitsZeroToThreeAndCancelPutsThemBack) {
    ChannelSetClear(&gSetup.DisplayedChannels);
    // Channels 1 and 3 have a box in the window; 4 and 30 have none and must survive every edit.
    for (int c : {1, 3, 4, 30}) ChannelSetAdd(&gSetup.DisplayedChannels, c);
    // Thirty characters long, to show the cut: the caption keeps the first 26 after its prefix and
    // drops the digits.
    SetName(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    const ChannelSet before = gSetup.DisplayedChannels;
    Open(kTemplateChannelsWindow);
    EXPECT_EQ(TopClass(), "Wnd_CopieVoie");
    EXPECT_EQ(Text("grdCopieVoie", 0), u"A1 : ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const bool ticks[] = {false, true, false, true};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(Checked("grdCopieVoie", j), ticks[j]) << j;
    EXPECT_FALSE(Shown("grdCopieVoie", 4));
    EXPECT_FALSE(Shown("grdCopieVoie", 5));
    // Four quick ticks: each stored at once, one commit waiting for all.
    for (int j : {0, 1, 2, 2}) Tap("grdCopieVoie", j);
    EXPECT_TRUE(ChannelSetHasBit(gSetup.DisplayedChannels, 0));
    // Bit 1 was set at opening, so its single tap cleared it. Bit 2 was tapped twice and is back
    // where it was.
    EXPECT_FALSE(ChannelSetHasBit(gSetup.DisplayedChannels, 1));
    EXPECT_FALSE(ChannelSetHasBit(gSetup.DisplayedChannels, 2));
    EXPECT_EQ(Queued(), std::vector<UiAction>{CommitSetupRecord});
    Tap("grdCopieVoie", 7);  // cancel
    EXPECT_TRUE(Closed());
    // The whole set is compared, so a cancel that disturbed the channels without a box would fail
    // as well.
    EXPECT_EQ(std::memcmp(&gSetup.DisplayedChannels, &before, sizeof before), 0) << "the ticks at opening are back";
    // The commit of the ticks has not run yet, and the cancel leaves one waiting, not two.
    EXPECT_EQ(Queued(), std::vector<UiAction>{CommitSetupRecord});
    Open(kTemplateChannelsWindow);
    Tap("grdCopieVoie", 2);
    Tap("grdCopieVoie", 6);  // validate
    EXPECT_TRUE(ChannelSetHasBit(gSetup.DisplayedChannels, 2));
    for (int c : {4, 30}) EXPECT_TRUE(ChannelSetHasBit(gSetup.DisplayedChannels, c)) << "bits above 3 untouched";
    // Cancel and validate each count as an answer.
    EXPECT_EQ(gPickerAnswers, 2);
}

}  // namespace
