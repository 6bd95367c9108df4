#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>

#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/system_utils.h"
#include "core/ui_message_log.h"
#include "platform/os/os_process.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "runtime/runtime_helpers.h"
#include "support/captured_main_window.h"
#include "support/temp_root.h"

// SetSharedWord: a setting stored under the data mutex.

namespace {

class SharedWordStore : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gDataMutex;
        gDataMutex = OsCreateMutex();
    }
    void TearDown() override {
        OsDestroyMutex(gDataMutex);
        gDataMutex = saved_;
    }
    OsMutex* saved_ = nullptr;
};

TEST_F(SharedWordStore, StoresTheWordAndGivesTheLockBack) {
    uint32_t word = 0;
    EXPECT_TRUE(SetSharedWord(&word, 0x12345678u));
    EXPECT_EQ(word, 0x12345678u);
    // Nothing stored for no target, and the mutex is free afterwards.
    SetSharedWord(nullptr, 7);
    ASSERT_EQ(OsWaitForMutex(gDataMutex, 0), kOsWaitSignaled);
    OsReleaseMutex(gDataMutex);
}

TEST_F(SharedWordStore, AWaitThatRunsOutStoresNothingAndReleasesNothing) {
    std::thread holder([] {
        OsMutexLock hold(gDataMutex, 0);
        OsSleep(kDataMutexWaitMs + 500);
    });
    OsSleep(100);
    uint32_t word = 5;
    EXPECT_FALSE(SetSharedWord(&word, 9));
    EXPECT_EQ(word, 5u);
    holder.join();
}

}  // namespace

// Sleeps, rounding, the manual's lookup in the order of the languages and
// the compact number format.

namespace {

TEST(RuntimeHelpers, RoundingAndFlags) {
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundFloatToInt(-0.4f), 0);
    EXPECT_EQ(InvertFlagBit(2), 1);
    EXPECT_EQ(InvertFlagBit(3), 0);
}

TEST(RuntimeHelpers, SleepsInWholeMillisecondsAtLeastOne) {
    uint32_t start = OsGetTickCount();
    SleepMicroseconds(999);
    EXPECT_GE(OsGetTickCount() - start, 1u);
    start = OsGetTickCount();
    SleepFor(0x10000 + 20);  // the low 16 bits: 20 ms
    EXPECT_LT(OsGetTickCount() - start, 1000u);
}

TEST(RuntimeHelpers, CompactNumbers) {
    struct Case {
        float x;
        const char* text;
    };
    for (const Case& c : {Case{1.5f, "   1.5"}, Case{2.0f, "   2"}, Case{0.0f, "   0"}, Case{12346.0f, "1.235E+04"},
                          Case{-0.0005f, "-5.000E-04"}, Case{-3.25f, "  -3.25"}}) {
        char text[32];
        FormatCompactNumber(text, sizeof text, c.x);
        EXPECT_STREQ(text, c.text) << c.x;
    }
}

// Holds a file open, then reboots into a shell that says whether the file
// came along (3) or not (7).
void RebootIntoFileCheck(const std::string& file) {
    const int held = open(file.c_str(), O_RDONLY);
    const std::string check = "test -e /proc/self/fd/" + std::to_string(held) + " && exit 3; exit 7";
    const char* const argv[] = {"sh", "-c", check.c_str(), nullptr};
    OsKeepProgramCommandLine("/bin/sh", argv);
    RebootSystem(0);
    std::exit(1);
}

TEST(RuntimeHelpersDeathTest, ARebootStartsTheProgramAgainInPlaceWithoutTheOldFiles) {
    TempRoot root;
    root.Write("kept.txt", "x");
    EXPECT_EXIT(RebootIntoFileCheck(root.path() + "/kept.txt"), ::testing::ExitedWithCode(7), "");
}

// Once a switch-off was asked for, a reboot would start a program that
// knows nothing of it: the reboot does nothing and the program goes on to
// its switch-off (5), instead of becoming the shell (3).
void RebootAfterSwitchOffAsked() {
    const char* const argv[] = {"sh", "-c", "exit 3", nullptr};
    OsKeepProgramCommandLine("/bin/sh", argv);
    OsRefuseRestart();
    RebootSystem(0);
    std::exit(5);
}

TEST(RuntimeHelpersDeathTest, ARebootAfterASwitchOffWasAskedForDoesNothing) {
    EXPECT_EXIT(RebootAfterSwitchOffAsked(), ::testing::ExitedWithCode(5), "");
}

class Manual : public ::testing::Test {
protected:
    void SetUp() override { TakeLoggedUiCommands(); }
    bool Errors() {
        main_.Messages();
        for (const LoggedUiCommand& c : TakeLoggedUiCommands())
            if (c.code == 16) return true;
        return false;
    }
    TempRoot root_;
    CapturedMainWindow main_;
};

TEST_F(Manual, LanguagesInTheirOwnOrderWithEnglishAsFallback) {
    EXPECT_STREQ(ManualLanguageCode(3), "esp");
    EXPECT_STREQ(ManualLanguageCode(4), "ita");
    gSavedState.Language = 2;
    EXPECT_FALSE(OpenManual());
    EXPECT_TRUE(Errors()) << "neither German nor English: Impossible d'ouvrir";
    root_.Write("FlashDisk/not7291eng.pdf", "%PDF");
    EXPECT_TRUE(OpenManual()) << "German falls back to English";
    EXPECT_FALSE(Errors());
    gSavedState.Language = 0;
    EXPECT_FALSE(OpenManual()) << "French does not fall back";
    EXPECT_TRUE(Errors());
    gSavedState.Language = 3;
    root_.Write("FlashDisk/not7291esp.pdf", "%PDF");
    EXPECT_TRUE(OpenManual());
}

}  // namespace
