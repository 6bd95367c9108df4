// The copy-to-channels window (pop-ups 60 and 70) and the custom display
// pages' editor (pop-ups 62 and 72).
#include <vector>

#include "core/value_format.h"
#include "tests/ui/pickers/picker_fixture.h"

namespace {

// Checks two editors that handle their data differently: the copy window only collects ticks and
// lets a queued action do the copying after OK, while the custom page editor stores each tick at
// once. For the copy, the source gets a range that no other channel has, and the channels found
// with it afterwards are the ones copied to. For the custom pages, every change is compared in the
// page table, the setup and the window's own copy. Button names count from 1 in both windows,
// whereas tab numbers count from 0.
class CopyChannels : public PickerFixture {
protected:
    static constexpr const char* kBar = "grdGroupeOngletVoie";
    static constexpr const char* kBoxes = "grdVoieSelection";
    static constexpr const char* kSelect = "grdGroupeSelection";
    void SetUp() override {
        PickerFixture::SetUp();
        // Gives every channel a range other than the 123.5 used as the source's mark, so that a
        // match in Copied can only come from a copy.
        for (int c = 0; c < kAnalogChannelSlots; ++c) gSetup.range[c] = 10.0f;
    }
    void TearDown() override {
        gActiveChannel = 0;
        PickerFixture::TearDown();
    }
    // The channels whose range the copy changed to the source's.
    static std::vector<int> Copied() {
        // The source is left out because it holds the mark from the start. An exact comparison is
        // sound, since a float represents 123.5 without rounding.
        std::vector<int> out;
        for (int c = 0; c < kAnalogChannelSlots; ++c)
            if (gSetup.range[c] == 123.5f && c != gActiveChannel) out.push_back(c);
        return out;
    }
    static void RunQueue() { RunUiActions(); }
};

TEST_F(CopyChannels, OkCopiesToEveryTickedChannelOnTheMainLoopAndNothingBefore) {
    gActiveChannel = 1;
    gSetup.range[1] = 123.5f;
    Open(kCopyChannelsWindow);
    EXPECT_EQ(TopClass(), "Wnd_ValidationVoieMultiple");
    EXPECT_EQ(Text(kSelect, 1), u"Sélectionner le groupe");
    // Children 1-10 are the module tabs, which leaves the special tab at child 11.
    EXPECT_FALSE(Enabled(kBar, 11)) << "an analog source reaches no special input";
    EXPECT_FLOAT_EQ(Opacity(kBar, 11), 0.15f);
    Tap(kBoxes, 1);  // the source itself
    Tap(kBoxes, 7);
    TapNamed("btngrdAcquisitionGroupe_3");
    // Button 3 shows tab 2, so box 0 is channel 2 * 20 = 40.
    Tap(kBoxes, 0);
    TapNamed("btngrdAcquisitionGroupe_1");
    // The boxes are shared by all tabs, so the tick of channel 7 has to be put back when tab A is
    // shown again.
    EXPECT_TRUE(Checked(kBoxes, 7)) << "the ticks of a tab stay while others are shown";
    EXPECT_TRUE(Copied().empty()) << "nothing is copied before OK";
    TapNamed("btnExitOK");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Queued(), std::vector<UiAction>{CopyChannelSettingsToTargetsAction});
    EXPECT_TRUE(Copied().empty()) << "the copy waits for the main loop";
    RunQueue();
    // Channel 1 was ticked as well, but it is the source and Copied skips it.
    EXPECT_EQ(Copied(), (std::vector<int>{7, 40}));
    EXPECT_EQ(gPickerAnswers, 1);
}

TEST_F(CopyChannels, CancelCopiesNothingAndOkWithNoTickStillAppliesTheScales) {
    gActiveChannel = 0;
    gSetup.range[0] = 123.5f;
    Open(kCopyChannelsWindow);
    Tap(kBoxes, 3);
    TapNamed("btnExitCancel");
    EXPECT_TRUE(Queued().empty());
    // The tick left by the cancelled opening must not reach this one, or the OK below would copy
    // to channel 3.
    Open(kCopyChannelsWindow);
    EXPECT_FALSE(Checked(kBoxes, 3)) << "the ticks start empty at each opening";
    TapNamed("btnExitOK");
    RunQueue();
    EXPECT_TRUE(Copied().empty());
}

TEST_F(CopyChannels, SelectGroupOnTheSpecialTabCopiesToTheFourSpecialInputsOnly) {
    gActiveChannel = 201;
    gSetup.range[201] = 123.5f;
    Open(kCopyChannelsWindow);
    // A special source opens the window directly on the special tab, the only one it can reach.
    EXPECT_EQ(gCopyTargetsTab, 10);
    for (int b = 1; b <= 10; ++b) EXPECT_FALSE(Enabled(kBar, b)) << b;
    EXPECT_TRUE(Enabled(kBar, 11));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Shown(kBoxes, i), i < 4) << i;
    Tap(kSelect, 1);
    EXPECT_EQ(Text(kSelect, 1), u"Désélectionner le groupe");
    TapNamed("btnExitOK");
    RunQueue();
    // All four boxes were ticked; 201 is missing because it is the source.
    EXPECT_EQ(Copied(), (std::vector<int>{200, 202, 203}));
}

TEST_F(CopyChannels, SelectGroupOnAModuleTabTicksAndUnticksAllTwenty) {
    gActiveChannel = 0;
    Open(kCopyChannelsWindow);
    Tap(kSelect, 1);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(Checked(kBoxes, i)) << i;
    // The header box never keeps a tick of its own; its caption alone tells whether the group is
    // full.
    EXPECT_FALSE(Checked(kSelect, 1));
    Tap(kBoxes, 4);
    // One missing tick is enough to turn the caption back, and the next tap on that box restores
    // it.
    EXPECT_EQ(Text(kSelect, 1), u"Sélectionner le groupe");
    Tap(kBoxes, 4);
    EXPECT_EQ(Text(kSelect, 1), u"Désélectionner le groupe");
    Tap(kSelect, 1);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(Checked(kBoxes, i)) << i;
}

TEST_F(CopyChannels, TheTenInputTwin) {
    UseModel(true, 1);
    gActiveChannel = 2;
    gSetup.range[2] = 123.5f;
    Open(kCopyChannelsWindowTenInputs);
    EXPECT_EQ(TopClass(), "Wnd_ValidationVoieMultiple10Channels");
    EXPECT_TRUE(Enabled(kBar, 2)) << "the special tab stays reachable";
    TapNamed("btngrdAcquisitionGroupe_Spe_11");
    // Reaching the tab is not enough: with an analog source its boxes stay disabled, so nothing
    // can be ticked there.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Enabled(kBoxes, i)) << "but its boxes are out of reach";
    TapNamed("btngrdAcquisitionGroupe_1");
    Tap(kSelect, 1);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Checked(kBoxes, i)) << i;
    EXPECT_EQ(Text(kSelect, 1), u"Désélectionner le groupe") << "all ten ticked";
    TapNamed("btnExitOK");
    RunQueue();
    // Ten boxes were ticked, and source channel 2 is filtered out of the list.
    EXPECT_EQ(Copied(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9}));
    gActiveChannel = 200;
    Open(kCopyChannelsWindowTenInputs);
    EXPECT_FALSE(Enabled(kBar, 1));
    // With a special source even the special tab's button is disabled. Its boxes are already
    // shown, so they can still be ticked.
    EXPECT_FALSE(Enabled(kBar, 2));
    EXPECT_FLOAT_EQ(Opacity(kBar, 2), 0.15f);
    EXPECT_TRUE(Enabled(kBoxes, 1)) << "a special source ticks special inputs";
}

// Starts each test with both custom pages reset in the setup and the display pages initialised
// from there on, so that expected slots can be written out in full.
class CustomPages : public PickerFixture {
protected:
    static constexpr const char* kBoxes = "grdVoieSelection";
    static constexpr const char* kFunctions = "grdFonctionSelection";
    static constexpr const char* kSelection = "grdGroupeSelection";
    void SetUp() override {
        PickerFixture::SetUp();
        DisplayPage pages[2];
        ResetCustomDisplayPages(pages);
        gSetup.CustomPage1 = pages[0];
        gSetup.CustomPage2 = pages[1];
        // Comes after both stored pages are reset, so that no slots of an earlier test are in the
        // setup when the pages are initialised.
        InitDisplayPages();
    }
    static const DisplayPage& Stored(int page) { return page == 0 ? gSetup.CustomPage1 : gSetup.CustomPage2; }
    static bool MessageShown() { return Shown(kSelection, 0); }
    // The slots of a page in the table, the setup and the window's copy
    // agree.
    static void ExpectSlots(int page, const std::vector<int>& channels, const DisplayPageTable& copy) {
        DisplayPageTable table;
        GetAllDisplayPages(&table);
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) {
            // Slots beyond the given list must be -1, so an empty list means an empty page. A hole
            // before a used slot has to be written as -1 in the list.
            const int want = slot < static_cast<int>(channels.size()) ? channels[slot] : -1;
            EXPECT_EQ(table.Pages[page].SlotChannel[slot], want) << "table slot " << slot;
            EXPECT_EQ(Stored(page).SlotChannel[slot], want) << "setup slot " << slot;
            EXPECT_EQ(copy.Pages[page].SlotChannel[slot], want) << "copy slot " << slot;
        }
    }
};

TEST_F(CustomPages, TicksFillTheFirstFreeSlotAndUnticksFreeIt) {
    // Only channel 0 is recorded, which gives one full and one dimmed box; the function flag is
    // on.
    Record({0}, 1);
    Open(kCustomPageWindow);
    EXPECT_EQ(TopClass(), "Wnd_ValidationVoieCustom");
    EXPECT_EQ(Text("grdTab", 1), u"Perso. 1");
    EXPECT_FLOAT_EQ(Opacity(kBoxes, 0), 1.0f);
    EXPECT_FLOAT_EQ(Opacity(kBoxes, 1), 0.3f) << "not recorded: dimmed";
    Tap(kBoxes, 1);  // and still tickable
    Tap(kBoxes, 0);
    Tap(kFunctions, 2);
    // Slots follow the order of the ticks, not the channel numbers. Function box 2 of tab A is
    // channel 204 + 2 = 206.
    ExpectSlots(0, {1, 0, 206}, gCustomPageTable);
    Tap(kBoxes, 1);
    // Unticking leaves a hole; the channels after it keep their slots.
    ExpectSlots(0, {-1, 0, 206}, gCustomPageTable);
    TapNamed("btngrdAcquisitionGroupe_2");  // tab B
    Tap(kBoxes, 5);
    // The freed slot is filled first.
    ExpectSlots(0, {25, 0, 206}, gCustomPageTable);
    TapNamed("btngrdAcquisitionGroupe_Spe_11");
    for (int i = 4; i < 20; ++i) {
        EXPECT_FALSE(Enabled(kBoxes, i)) << i;
        EXPECT_FLOAT_EQ(Opacity(kBoxes, i), 0.0f) << i;
    }
    // The function boxes belong to the module tabs and cannot be used on the special one.
    EXPECT_FALSE(Enabled(kFunctions, 0));
    Tap(kBoxes, 3);
    // Slots 0-2 are taken, so special input 203 goes to slot 3.
    ExpectSlots(0, {25, 0, 206, 203}, gCustomPageTable);
    TapNamed("btnVoieSingleExit_31");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(gPickerAnswers, 1);
}

TEST_F(CustomPages, AFullPageRefusesOneMoreAndTheMessageGoesOnTheNextChange) {
    struct Case {
        bool tenInputs;
        int32_t window;
        // The ten-input window fills up at 14 slots instead of 24, and it keeps its own copy of
        // the table.
        int slots;
    } const cases[] = {{false, kCustomPageWindow, 24}, {true, kCustomPageWindowTenInputs, 14}};
    for (const Case& c : cases) {
        UseModel(c.tenInputs, 1);
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) SetDisplayPageSlot(0, -1, slot);
        std::vector<int> full;
        for (int slot = 0; slot < c.slots; ++slot) {
            // Filled from channel 204 up, so no box of module A is ticked and the tap on box 0
            // asks for one channel too many.
            full.push_back(204 + slot);
            SetDisplayPageSlot(0, 204 + slot, slot);
        }
        Open(c.window);
        EXPECT_FALSE(MessageShown());
        Tap(kBoxes, 0);
        EXPECT_FALSE(Checked(kBoxes, 0)) << c.slots;
        EXPECT_TRUE(MessageShown()) << c.slots;
        EXPECT_EQ(Text(kSelection, 0), u"Trop de voies sélectionnées");
        ExpectSlots(0, full, c.tenInputs ? gCustomPageTable10 : gCustomPageTable);
        // Unticking a channel of the page frees its slot and the message.
        Tap(kFunctions, 1);
        EXPECT_FALSE(MessageShown());
        // Function box 1 is channel 205, which the filling put in slot 1.
        full[1] = -1;
        ExpectSlots(0, full, c.tenInputs ? gCustomPageTable10 : gCustomPageTable);
        Tap(kBoxes, 0);
        // The only free slot is 1, so channel 0 lands there and the page is full again for the
        // next refusal.
        full[1] = 0;
        ExpectSlots(0, full, c.tenInputs ? gCustomPageTable10 : gCustomPageTable);
        Tap(kBoxes, 1);
        EXPECT_TRUE(MessageShown());
        TapNamed("btngrdRight");
        EXPECT_FALSE(MessageShown()) << "changing page collapses the message";
        // The reset below acts on the page being edited, so the test has to come back to the first
        // page.
        TapNamed("btngrdLeft");
        Tap(kSelection, 1);  // reset
        ExpectSlots(0, {}, c.tenInputs ? gCustomPageTable10 : gCustomPageTable);
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(Checked(kBoxes, i)) << i;
        CloseAllPopups();
        Settle();
    }
}

TEST_F(CustomPages, TheEditorOpensOnTheShownCustomPageAndItsArrowsStopAtTheEnds) {
    // Only the second page holds channel 3, so the state of box 3 tells which page the boxes show.
    SetDisplayPageSlot(1, 3, 0);
    gDisplayPages.CurrentPage = 1;
    Open(kCustomPageWindow);
    EXPECT_EQ(gCustomPageEdited, 1);
    EXPECT_EQ(Text("grdTab", 1), u"Perso. 2");
    EXPECT_TRUE(Checked(kBoxes, 3));
    TapNamed("btngrdRight");
    // The second custom page is the last, so the right arrow neither goes further nor wraps round.
    EXPECT_EQ(gCustomPageEdited, 1);
    TapNamed("btngrdLeft");
    EXPECT_EQ(gCustomPageEdited, 0);
    EXPECT_EQ(Text("grdTab", 1), u"Perso. 1");
    EXPECT_FALSE(Checked(kBoxes, 3));
    TapNamed("btngrdLeft");
    EXPECT_EQ(gCustomPageEdited, 0);
    CloseAllPopups();
    Settle();
    gDisplayPages.CurrentPage = 4;
    Open(kCustomPageWindow);
    EXPECT_EQ(gCustomPageEdited, 0) << "any other page shown: the first custom page";
}

}  // namespace
