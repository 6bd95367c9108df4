// The display page table: pages built for the installed modules, cycling,
// names, the custom-page setters and what a caller gets when a lock is busy.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "core/module_record.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"

namespace {

// Builds the display page table for a given number of modules and input model, then reads it back
// through the public getters and compares page numbers, slots and names. Pages 0 and 1 are the
// custom pages copied from the setup, page 2 holds the special inputs, and one page per module
// follows from 3. Setters must change the table and the setup together or neither of them. Two
// locks guard the data, one for the table and one for the setup, and a helper thread holds either
// to show what a caller gets when it is busy.
class DisplayPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        // Created once and then kept, since the mutex is a global shared by the tests that follow.
        if (gDataMutex == nullptr) gDataMutex = OsCreateMutex();
        DisplayPage empty[2];
        ResetCustomDisplayPages(empty);
        gSetup.CustomPage1 = empty[0];
        gSetup.CustomPage2 = empty[1];
        // Three chart screens, so a slot may name screens 0 to 2; the setter test relies on 3
        // being refused.
        gSetup.ChartLayout.BandCount = 3;
    }
    void TearDown() override {
        gSetup = setup_;
        gModuleCount = 1;
        gTenChannelVariant = 0;
    }
    // The module count and input model are read when the table is built, so they are set first. A
    // later change to either needs another build.
    static void Build(int modules, int tenInputs) {
        gModuleCount = static_cast<uint8_t>(modules);
        gTenChannelVariant = static_cast<uint32_t>(tenInputs);
        InitDisplayPages();
    }
    // Returns a copy taken from a snapshot of the table, so changing it does not affect the table.
    // It takes the page lock and therefore gives just an empty record while that lock is held.
    static DisplayPage Page(int number) {
        DisplayPageTable table;
        GetAllDisplayPages(&table);
        return table.Pages[number];
    }
    SetupRecord setup_;
};

// Holds a mutex on another thread until released, as a busy user would.
class MutexHolder {
public:
    // The constructor waits until the thread reports the mutex as taken, so the lock is busy from
    // the next statement of the test onward.
    explicit MutexHolder(OsMutex* mutex) : thread_([this, mutex] {
        OsWaitForMutex(mutex, 1000);
        held_ = true;
        while (!release_) std::this_thread::yield();
        OsReleaseMutex(mutex);
    }) {
        while (!held_) std::this_thread::yield();
    }
    // Joining after the release means the mutex is free again once the holder goes out of scope.
    ~MutexHolder() {
        release_ = true;
        thread_.join();
    }

private:
    // Both flags are declared before the thread because members are initialised in that order, and
    // the thread uses them as soon as it starts.
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

TEST_F(DisplayPagesTest, OneModuleCyclesThroughFourPages) {
    Build(1, 0);
    DisplayPage page;
    // A new table opens on the first module's page, 3. That is also the last page here, so next
    // wraps to 0 and previous from 0 goes back to 3.
    EXPECT_EQ(GetCurrentDisplayPage(&page)->PageNumber, 3);
    EXPECT_EQ(NextDisplayPage(&page)->PageNumber, 0);
    EXPECT_EQ(PrevDisplayPage(&page)->PageNumber, 3);
    EXPECT_EQ(NextDisplayPage(&page)->PageNumber, 0);
    EXPECT_EQ(NextDisplayPage(&page)->PageNumber, 1);
    EXPECT_EQ(NextDisplayPage(&page)->PageNumber, 2);
    // The special inputs are channels 200 to 203 in the first four slots; -1 marks an empty slot.
    EXPECT_EQ(page.SlotChannel[3], 203);
    EXPECT_EQ(page.SlotChannel[4], -1);
    EXPECT_EQ(page.SlotShown[0], 0);
    EXPECT_EQ(Page(4).PageNumber, 0) << "pages past the last stay zero";
}

TEST_F(DisplayPagesTest, WithoutModulesTheSpecialInputsPageIsShown) {
    Build(0, 0);
    DisplayPage page;
    // With no module page to open on, the table starts on page 2, which is then the last one
    // before the wrap.
    EXPECT_EQ(GetCurrentDisplayPage(&page)->PageNumber, 2);
    EXPECT_EQ(page.SlotChannel[0], 200);
    EXPECT_EQ(NextDisplayPage(&page)->PageNumber, 0);
}

TEST_F(DisplayPagesTest, TenModulesOnTheTwentyInputModel) {
    Build(10, 0);
    DisplayPage page;
    // Nine steps from page 3 reach page 12, the tenth module.
    for (int i = 0; i < 9; ++i) NextDisplayPage(&page);
    EXPECT_EQ(page.PageNumber, 12);
    EXPECT_EQ(NextDisplayPage(&page)->PageNumber, 0);
    const DisplayPage a = Page(3), j = Page(12);
    for (int slot = 0; slot < 20; ++slot) {
        EXPECT_EQ(a.SlotChannel[slot], slot);
        // Module J has index 9: its inputs start at 9 x 20 = 180 and its four function channels at
        // 204 + 9 x 4 = 240.
        EXPECT_EQ(j.SlotChannel[slot], 180 + slot);
    }
    for (int slot = 20; slot < 24; ++slot) {
        EXPECT_EQ(a.SlotChannel[slot], 204 + slot - 20);
        EXPECT_EQ(j.SlotChannel[slot], 240 + slot - 20);
    }
    EXPECT_EQ(a.SlotShown[23], 1);
    EXPECT_EQ(a.SlotScreen[0], 0);
    EXPECT_EQ(a.ScreenScaleChannel[9], -1);
}

TEST_F(DisplayPagesTest, TenInputModelNamesNoChannelPastTheFunctionChannels) {
    Build(10, 1);
    const DisplayPage a = Page(3);
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(a.SlotChannel[slot], slot);
    // With ten inputs the remaining 14 slots hold function channels, starting at the module's own
    // first one.
    for (int slot = 10; slot < 24; ++slot) EXPECT_EQ(a.SlotChannel[slot], 204 + slot - 10);
    // Module H's last slots and most of J's would be channels 244 and up.
    struct Case { int page, slot, channel; };
    // A module's function channels still start 4 apart. H has index 7: slot 10 is 204 + 28 = 232,
    // slot 21 is 243, and slot 22 would be 244, so it is emptied. J starts at 240 and runs out
    // after slot 13. Inputs keep their spacing of 20, so slot 9 of J is 189.
    const Case cases[] = {{10, 21, 243}, {10, 22, -1}, {10, 23, -1}, {11, 17, 243}, {11, 18, -1},
                          {12, 10, 240}, {12, 13, 243}, {12, 14, -1}, {12, 23, -1}, {12, 9, 189}};
    for (const Case& c : cases) {
        EXPECT_EQ(Page(c.page).SlotChannel[c.slot], c.channel) << "page " << c.page << " slot " << c.slot;
    }
    // Goes over the whole table, unused pages included, since code indexing by channel relies on
    // the -1 to 243 range.
    for (int number = 0; number < kDisplayPageCount; ++number) {
        for (int32_t channel : Page(number).SlotChannel) {
            EXPECT_GE(channel, -1);
            EXPECT_LE(channel, 243);
        }
    }
}

TEST_F(DisplayPagesTest, PageNames) {
    struct Case { int tenInputs, page; const char* name; };
    const Case cases[] = {{0, 0, "Perso. 1"}, {0, 1, "Perso. 2"}, {0, 2, "Fonctions Logiques"}, {0, 3, "A1-A20"},
                          {0, 10, "H1-H20"}, {0, 12, "J1-J20"}, {0, 13, "warning"}, {0, -1, "warning"},
                          {1, 3, "A1-A10"}, {1, 4, "B1-B10"}, {1, 12, "J1-J10"}, {1, 13, "warning"}};
    char name[32];
    for (const Case& c : cases) {
        // The name depends on the input model at the time of the call, not on a built table, so no
        // Build is needed here.
        gTenChannelVariant = static_cast<uint32_t>(c.tenInputs);
        GetDisplayPageName(c.page, name, sizeof(name));
        EXPECT_STREQ(name, c.name) << c.page;
    }
    // Four bytes leave room for three characters and the terminator.
    GetDisplayPageName(3, name, 4);
    EXPECT_STREQ(name, "A1-") << "the name keeps to the buffer";
}

TEST_F(DisplayPagesTest, CustomPagesComeFromTheSetupWithTheirOwnNumbers) {
    gSetup.CustomPage2.SlotChannel[5] = 17;
    // A number stored in the setup is not trusted: the table gives the page its own position, 1,
    // instead of 7.
    gSetup.CustomPage2.PageNumber = 7;
    Build(2, 0);
    EXPECT_EQ(Page(1).SlotChannel[5], 17);
    EXPECT_EQ(Page(1).PageNumber, 1);
    EXPECT_EQ(Page(0).PageFlag, 1);
}

TEST_F(DisplayPagesTest, SettersChangeCustomPagesInTableAndSetupAndRefuseTheRest) {
    Build(1, 0);
    // The arguments are page, channel, slot: channel 12 goes into slot 7 of page 1. Channel -1 is
    // accepted too and empties the slot.
    EXPECT_EQ(SetDisplayPageSlot(1, 12, 7), 0);
    EXPECT_EQ(Page(1).SlotChannel[7], 12);
    EXPECT_EQ(gSetup.CustomPage2.SlotChannel[7], 12);
    EXPECT_EQ(SetDisplayPageSlot(1, -1, 7), 0);
    EXPECT_EQ(Page(1).SlotChannel[7], -1);
    EXPECT_EQ(gSetup.CustomPage2.SlotChannel[7], -1);
    EXPECT_EQ(SetDisplayPageSlotAttribute(0, 2, 4), 0);
    EXPECT_EQ(gSetup.CustomPage1.SlotScreen[4], 2);

    // Snapshots of both copies, to prove below that the refused calls changed no byte of either.
    DisplayPageTable before;
    GetAllDisplayPages(&before);
    const SetupRecord setupBefore = gSetup;
    struct Refused { const char* what; int result; };
    // The setters run while this array is being filled, so their effects, if any, are in place
    // before the second snapshot. The cases sit just outside the limits: slots 0 to 23, channels
    // -1 to 243, screens up to 2.
    const Refused refused[] = {
        {"a module page", SetDisplayPageSlot(2, 5, 0)},
        {"slot 24", SetDisplayPageSlot(0, 5, 24)},
        {"slot -1", SetDisplayPageSlot(0, 5, -1)},
        {"channel 244", SetDisplayPageSlot(0, 244, 0)},
        {"channel -2", SetDisplayPageSlot(0, -2, 0)},
        {"screen past the chart screens", SetDisplayPageSlotAttribute(0, 3, 0)},
        {"screen -2", SetDisplayPageSlotAttribute(1, -2, 0)},
        {"attribute on a module page", SetDisplayPageSlotAttribute(3, 0, 0)},
        {"extras of page 13", SetDisplayPageExtras(13, before.Pages[0].ScreenScaleChannel)},
    };
    for (const Refused& r : refused) EXPECT_EQ(r.result, -1) << r.what;
    DisplayPageTable after;
    GetAllDisplayPages(&after);
    EXPECT_EQ(memcmp(&before, &after, sizeof(after)), 0);
    EXPECT_EQ(memcmp(&setupBefore, &gSetup, sizeof(gSetup)), 0);
    const int32_t scales[kDisplayPageScreens] = {5, -1, -1, -1, -1, -1, -1, -1, -1, 9};
    // Unlike the slots, the scale channels may also be set on a module page.
    EXPECT_EQ(SetDisplayPageExtras(3, scales), 0);
    EXPECT_EQ(Page(3).ScreenScaleChannel[9], 9);
}

TEST_F(DisplayPagesTest, ABusyPageLockGivesAnEmptyRecordAndChangesNothing) {
    Build(3, 0);
    // Changed after the build, so table and setup differ: slot 0 turns to 30 just when a reload
    // goes through.
    gSetup.CustomPage1.SlotChannel[0] = 30;
    {
        MutexHolder busy(gDisplayPagesMutex);
        DisplayPage page;
        // Filled with a pattern first, so each -1 found afterwards was written by the call and not
        // left in memory.
        memset(&page, 0x5A, sizeof(page));
        GetCurrentDisplayPage(&page);
        EXPECT_EQ(page.PageNumber, -1);
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) EXPECT_EQ(page.SlotChannel[slot], -1);
        // A step that cannot take the lock must not move the current page either; this is checked
        // after the release, where the page is still 3.
        NextDisplayPage(&page);
        EXPECT_EQ(page.SlotChannel[0], -1);
        DisplayPageTable table;
        GetAllDisplayPages(&table);
        EXPECT_EQ(table.CurrentPage, -1);
        EXPECT_EQ(table.Pages[3].SlotChannel[0], -1);
        EXPECT_EQ(SetDisplayPageSlot(0, 4, 0), -1);
        EXPECT_EQ(ReloadCustomDisplayPages(), -1);
    }
    DisplayPage page;
    EXPECT_EQ(GetCurrentDisplayPage(&page)->PageNumber, 3) << "cycling did not move";
    EXPECT_EQ(Page(0).SlotChannel[0], -1) << "reload refused";
    EXPECT_EQ(gSetup.CustomPage1.SlotChannel[0], 30);
    EXPECT_EQ(ReloadCustomDisplayPages(), 0);
    EXPECT_EQ(Page(0).SlotChannel[0], 30);
}

TEST_F(DisplayPagesTest, ASetupThatCannotBeWrittenLeavesTheTableAsItWas) {
    Build(1, 0);
    // Just the setup's lock is held. The page lock stays free, so Page() can still read the table
    // and show that slot 2 was not left changed without its counterpart in the setup.
    MutexHolder busy(gDataMutex);
    EXPECT_EQ(SetDisplayPageSlot(0, 8, 2), -1);
    EXPECT_EQ(Page(0).SlotChannel[2], -1);
    EXPECT_EQ(gSetup.CustomPage1.SlotChannel[2], -1);
}

TEST_F(DisplayPagesTest, EmptiedCustomPages) {
    DisplayPage pages[2];
    // The pattern makes sure that the reset writes each field checked here instead of relying on
    // zeroed memory.
    memset(pages, 0x33, sizeof(pages));
    ResetCustomDisplayPages(pages);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(pages[page].PageNumber, page);
        EXPECT_EQ(pages[page].PageFlag, 1);
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) {
            EXPECT_EQ(pages[page].SlotChannel[slot], -1);
            EXPECT_EQ(pages[page].SlotScreen[slot], -1);
        }
        for (int32_t channel : pages[page].ScreenScaleChannel) EXPECT_EQ(channel, -1);
    }
    // These work on the full table of 13 pages, so the wrap comes after 12, whereas cycling wraps
    // after the last page built.
    EXPECT_EQ(NextPageNumber(12), 0);
    EXPECT_EQ(PrevPageNumber(5), 4);
}

}  // namespace
