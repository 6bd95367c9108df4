/*
 * Saves, loads and refuses the files that hold the setup record and the saved state. Both files
 * are plain memory images of gSetup and gSavedState, so the tests build file contents straight
 * from the records and compare bytes. Every test starts from the default setup and a zeroed state,
 * in a temporary root whose folders stand for the device's drives. A load accepts a setup only
 * with the exact size and format version 50, and then validates it; a save goes through a
 * temporary file.
 */
#include "core/clock_texts.h"
#include "core/clock_time.h"
#include "core/setup_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/colour_palette.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_sync.h"
#include "core/file_layer.h"
#include "storage/settings_save.h"
#include "support/setup_invariants.h"
#include "support/temp_root.h"

namespace {

class SetupFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The mutex is shared by the whole program, so it is created only when no earlier test has
        // done so.
        if (gDataMutex == nullptr) gDataMutex = OsCreateMutex();
        InitColourPalette();
        GetClockTime(&gClockTime);
        UpdateClockTexts();
        memset(&gSavedState, 0, sizeof gSavedState);
        ResetSetupToDefaults();
    }
    // Gives the current setup as file contents with the version replaced. The version is in the
    // first two bytes, low byte first, so 50 is stored as 0x32 0x00.
    std::string Image(uint16_t version) const {
        std::string bytes(reinterpret_cast<const char*>(&gSetup), sizeof gSetup);
        bytes[0] = static_cast<char>(version & 0xFF);
        bytes[1] = static_cast<char>(version >> 8);
        return bytes;
    }
    std::string SetupBytes() const { return std::string(reinterpret_cast<const char*>(&gSetup), sizeof gSetup); }
    TempRoot root_;
};

TEST_F(SetupFiles, SettingsSurviveASaveAndALoad) {
    gSetup.range[12] = 42.5f;
    gSetup.ChannelType[12] = 3;
    memcpy(gSetup.Title, "Essai four", 10);
    gSavedState.Language = 2;
    gSavedState.AutoDimMinutes = 7;
    gSavedState.ReviewStart = 1234.5;
    SaveAllSettings();
    // These sizes belong to the file format. A record that grows or shrinks no longer matches
    // files already stored, and LoadSetupFile refuses a setup of another size.
    EXPECT_EQ(root_.Read("FlashDisk/qes580.cnf").size(), 34008u);
    EXPECT_EQ(root_.Read("FlashDisk/qes580.bbb").size(), 1920u);
    // No temporary file may remain after a successful save.
    EXPECT_FALSE(root_.Exists("FlashDisk/qes580.cnf.tmp"));
    const std::string saved = SetupBytes();

    // Both records are wiped, so the values checked below can come only from the files.
    memset(&gSetup, 0, sizeof gSetup);
    memset(&gSavedState, 0, sizeof gSavedState);
    LoadStartupSettings();
    EXPECT_EQ(gSetup.range[12], 42.5f);
    EXPECT_EQ(gSetup.ChannelType[12], 3);
    EXPECT_EQ(std::string(gSetup.Title, 10), "Essai four");
    EXPECT_EQ(gSavedState.Language, 2);
    EXPECT_EQ(gSavedState.AutoDimMinutes, 7);
    EXPECT_EQ(gSavedState.ReviewStart, 1234.5);
    EXPECT_EQ(gSavedState.MediumChoice1, 1) << "set by the save";
    EXPECT_EQ(gSavedState.ActiveUse, 0) << "the state file is read after the setup file";
}

// The versions on either side of 50 and the sizes one byte off are the closest misses. Comparing
// the whole record also catches a load that copies first and checks afterwards.
TEST_F(SetupFiles, RefusedFilesLeaveTheSetupAsItWas) {
    gSetup.range[0] = 77.0f;
    const std::string before = SetupBytes();
    const struct { const char* name; std::string content; } kCases[] = {
        {"version 49", Image(49)},
        {"version 51", Image(51)},
        {"too short", Image(50).substr(0, 34007)},
        {"too long", Image(50) + "x"},
        {"empty", ""},
        {"another size", std::string(1000, '\0')},
    };
    for (const auto& c : kCases) {
        root_.Write("SD card/user.cnf", c.content);
        EXPECT_EQ(LoadSetupFile("\\SD card\\user.cnf"), 1) << c.name;
        EXPECT_EQ(SetupBytes(), before) << c.name;
    }
    EXPECT_EQ(LoadSetupFile("\\SD card\\missing.cnf"), 1);
    EXPECT_EQ(SetupBytes(), before);
}

TEST_F(SetupFiles, AcceptedFileIsValidatedAndNamed) {
    std::string image = Image(50);
    // The channel types start at byte 256 of the record, so this is the type of channel 7.
    // Validation must turn it back to 0.
    image[256 + 7] = 6;  // a special type on an analog input
    // The name runs from the last backslash to the last dot, or to the end without a dot, and is
    // cut to 17 characters. So week.old.cnf gives week.old, and the 20 letters lose their last
    // three.
    const struct { const char* path; const char* host; const char* name; } kCases[] = {
        {"\\SD card\\cfg\\week.old.cnf", "SD card/cfg/week.old.cnf", "week.old"},
        {"\\SD card\\abcdefghijklmnopqrst.cnf", "SD card/abcdefghijklmnopqrst.cnf", "abcdefghijklmnopq"},
        {"\\FlashDisk\\plain", "FlashDisk/plain", "plain"},
    };
    for (const auto& c : kCases) {
        root_.Write(c.host, image);
        // Cleared for each path, so the marker found afterwards was set by this load.
        gSavedState.LoadedSetupMarker = 0;
        ASSERT_EQ(LoadSetupFile(c.path), 0) << c.path;
        EXPECT_EQ(gSetup.ChannelType[7], 0) << "validated after the load";
        EXPECT_STREQ(gSavedState.LoadedSetupName, c.name);
        EXPECT_EQ(gSavedState.LoadedSetupMarker, 0x1234);
    }
}

TEST_F(SetupFiles, MissingSetupFileStartsFromTheDefaults) {
    gSetup.range[3] = 99.0f;
    LoadStartupSettings();
    EXPECT_EQ(gSetup.range[3], 10.0f);
    EXPECT_EQ(gSetup.FormatVersion, 50);
    EXPECT_TRUE(root_.Exists("FlashDisk/qes580.bbb")) << "the state file is created empty";
    EXPECT_EQ(gSavedState.BacklightLevel, 31);
    EXPECT_EQ(CheckValidatedSetup(), "");
}

TEST_F(SetupFiles, ShortStateFileFillsItsBytesAndSetsTheBacklight) {
    std::string state(100, '\x05');
    // Shorter than the record, this file fills bytes 0 to 99 and nothing beyond. The zero expected
    // at byte 100 is left from SetUp.
    root_.Write("FlashDisk/qes580.bbb", state);
    gSavedState.Reserved1415[0] = 9;
    LoadStartupSettings();
    EXPECT_EQ(gSavedState.Language, 5);
    EXPECT_EQ(gSavedState.FileWindowPath[22], 5) << "byte 99";
    EXPECT_EQ(gSavedState.FileWindowPath[23], 0) << "byte 100 is not in the file";
    EXPECT_EQ(gSavedState.Reserved1415[0], 9) << "bytes past the file keep their values";
    EXPECT_EQ(gSavedState.BacklightLevel, 31);
}

// The counterpart of the short file: at full size the stored level 12 is kept and not replaced by
// 31.
TEST_F(SetupFiles, WholeStateFileKeepsItsBacklight) {
    SavedState state = {};
    state.BacklightLevel = 12;
    root_.Write("FlashDisk/qes580.bbb", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    LoadStartupSettings();
    EXPECT_EQ(gSavedState.BacklightLevel, 12);
}

TEST_F(SetupFiles, AFailedSaveKeepsThePreviousFileWhole) {
    gSetup.range[1] = 11.0f;
    SaveSetupFile();
    const std::string previous = root_.Read("FlashDisk/qes580.cnf");
    // The temporary file cannot be created where a folder stands.
    std::filesystem::create_directory(root_.path() + "/FlashDisk/qes580.cnf.tmp");
    gSetup.range[1] = 22.0f;
    SaveSetupFile();
    EXPECT_EQ(root_.Read("FlashDisk/qes580.cnf"), previous);
}

TEST_F(SetupFiles, ErrorSnapshotKeepsTheSetupOnTheCard) {
    gSetup.range[2] = 5.5f;
    SaveSetupErrorSnapshot();
    EXPECT_EQ(root_.Read("SD card/SETUP_ERROR.cnf"), SetupBytes());
    // The snapshot must not leave gRecordingFile set once it is done.
    EXPECT_EQ(gRecordingFile, nullptr);
}

// The main loop's save: a changed record reaches its file at the next
// check a second on, an unchanged one is never written again.
TEST_F(SetupFiles, ChangedSettingsAreWrittenOnceASecondAndOnlyWhenChanged) {
    SaveAllSettings();
    const uint32_t start = 500000;
    SaveChangedSettings(start);  // what the save wrote is what the files hold
    // With both files gone, a file that exists later was written by the call just before the
    // check.
    std::filesystem::remove(root_.path() + "/FlashDisk/qes580.cnf");
    std::filesystem::remove(root_.path() + "/FlashDisk/qes580.bbb");
    SaveChangedSettings(start + 1000);
    EXPECT_FALSE(root_.Exists("FlashDisk/qes580.cnf")) << "an unchanged setup is not written";
    EXPECT_FALSE(root_.Exists("FlashDisk/qes580.bbb")) << "an unchanged state is not written";

    memcpy(gSetup.Title, "Four 2", 6);
    // Only 500 ms have passed since the check at start + 1000, so the changed title has to wait.
    SaveChangedSettings(start + 1500);
    EXPECT_FALSE(root_.Exists("FlashDisk/qes580.cnf")) << "within the second of the last check";
    // This is 1000 ms after the last real check. The skipped call at start + 1500 must not restart
    // the second, or this one would come too early as well.
    SaveChangedSettings(start + 2000);
    EXPECT_EQ(root_.Read("FlashDisk/qes580.cnf"), SetupBytes());
    // The two records are compared separately, so a changed setup does not cause the state to be
    // written.
    EXPECT_FALSE(root_.Exists("FlashDisk/qes580.bbb"));

    gSavedState.Language = 3;
    SaveChangedSettings(start + 3000);
    const std::string state = root_.Read("FlashDisk/qes580.bbb");
    ASSERT_EQ(state.size(), sizeof gSavedState);
    // The language is the first byte of the state record and so of its file.
    EXPECT_EQ(state[0], 3);
    EXPECT_FALSE(root_.Exists("FlashDisk/qes580.cnf.tmp"));
}

// The name lies between the last backslash and the last dot, so a.b.c gives a.b. A path without a
// backslash gives an empty name even though it has a dot, and so does one that ends in a
// backslash.
TEST_F(SetupFiles, CurrentFileBaseName) {
    const struct { const char* path; const char* name; } kCases[] = {
        {"\\SD card\\FolderREC\\File_Record_0001.rec", "File_Record_0001"},
        {"\\SD card\\a.b.c", "a.b"},
        {"no backslash.txt", ""},
        {"\\SD card\\folder\\", ""},
    };
    for (const auto& c : kCases) {
        snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", c.path);
        char name[256];
        GetCurrentFileBaseName(name);
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

}  // namespace
