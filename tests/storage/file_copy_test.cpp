// File and folder copies between the SD card and the USB key, stepped as the
// main loop steps them, on a temporary root with the real file layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_creation_time.h"
#include "core/saved_state.h"
#include "storage/trace_export.h"
#include "core/ui_message_log.h"
#include "platform/fs/instrument_media.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"
#include "storage/recording_writer.h"
#include "support/temp_root.h"

namespace {

constexpr uint32_t kCopyStarted = 9;
constexpr uint32_t kCopyFinished = 11;
// Bounds the loop of RunToEnd, so a copy that never goes idle cannot hang the test run.
constexpr int kStepLimit = 100;

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    // The term i * 7 alone repeats after 256 bytes, and i / 1000 shifts it along the file. Byte
    // 498000, the first of the second chunk, is (3486000 + 498) mod 256 = 34 while byte 0 is 0, so
    // a chunk written at the wrong place shows.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 1000);
    return bytes;
}

class FileCopy : public ::testing::Test {
protected:
    void SetUp() override {
        state_ = gSavedState;
        FsClearMediumFaults();
        std::filesystem::create_directories(root_.path() + "/USB HD");
        gSavedState.Language = 0;
        gSavedState.AcquisitionState = 0;
        gSavedState.ChartRunState = 0;
        gFileWriterState = 0;
        gCopySingleFile = 1;
        // Messages logged by an earlier test are taken and dropped, since a test below compares
        // the log exactly.
        TakeLoggedUiCommands();
    }
    void TearDown() override {
        // Runs first, while root_ and its files still exist, for a test that ended halfway through
        // a copy.
        CancelFileCopy();
        FsClearMediumFaults();
        gRecordingStatus = 0;
        gSavedState = state_;
    }
    static void Select(const char* path, uint8_t singleFile) {
        snprintf(gCurrentFilePath, kCurrentFilePathSize, "%s", path);
        gCopySingleFile = singleFile;
    }
    // Steps until the copy is idle; the number of steps taken.
    static int RunToEnd() {
        int steps = 0;
        while (gCopyState != 0 && steps < kStepLimit) {
            StepFileCopy();
            ++steps;
        }
        return steps;
    }
    static std::string Said() {
        std::string all;
        for (const LoggedUiCommand& message : TakeLoggedUiCommands()) {
            all += std::to_string(message.code) + " " + message.text + "\n";
        }
        return all;
    }
    uintmax_t SizeOf(const std::string& relative) const {
        std::error_code ignored;
        // On an error file_size returns the largest uintmax_t, not 0, so an absent file cannot
        // pass for an empty one.
        return std::filesystem::file_size(std::filesystem::path(root_.path()) / relative, ignored);
    }

    TempRoot root_;
    SavedState state_{};
};

TEST_F(FileCopy, AMillionBytesGoInThreeChunksWithTheirProgress) {
    const std::string bytes = Pattern(1000000);
    root_.Write("SD card/big.bin", bytes);
    Select("\\SD card\\big.bin", 1);
    StartCopyToUsbKey();
    ASSERT_EQ(gCopyState, 1);
    // A step moves up to 498000 bytes, so the chunks are 498000, 498000 and 4000. Progress shows
    // 49.8 percent as 50, yet 99.6 and 100 both as 99; the return to 0 comes with the fourth step,
    // which ends the copy.
    const struct {
        uintmax_t size;
        uint8_t progress;
    } steps[] = {{498000, 50}, {996000, 99}, {1000000, 99}};
    for (const auto& step : steps) {
        StepFileCopy();
        EXPECT_EQ(SizeOf("USB HD/big.bin"), step.size);
        EXPECT_EQ(gCopyProgress, step.progress);
    }
    StepFileCopy();
    EXPECT_EQ(gCopyState, 0);
    EXPECT_EQ(gCopyProgress, 0);
    EXPECT_EQ(root_.Read("USB HD/big.bin"), bytes);
    EXPECT_EQ(Said(), "9 \n11 \n");
}

TEST_F(FileCopy, AnEmptyFileIsCreatedEmptyAndTheCopyEndsAtOnce) {
    root_.Write("USB HD/empty.txt", "");
    Select("\\USB HD\\empty.txt", 1);
    StartCopyToSdCard();
    EXPECT_LE(RunToEnd(), 2);
    EXPECT_TRUE(root_.Exists("SD card/empty.txt"));
    EXPECT_EQ(SizeOf("SD card/empty.txt"), 0u);
}

TEST_F(FileCopy, AnExistingDestinationOrNoKeyCopiesNothing) {
    root_.Write("SD card/a.txt", "new");
    root_.Write("USB HD/a.txt", "old");
    Select("\\SD card\\a.txt", 1);
    StartCopyToUsbKey();
    EXPECT_EQ(gCopyState, 0);
    EXPECT_EQ(gRecordingStatus, 4);
    // With Language at 0 the messages are French, in a one-byte character set where E9 and E0 are
    // the accented letters e and a.
    EXPECT_NE(Said().find("Le fichier existe d\xE9j\xE0"), std::string::npos);
    EXPECT_EQ(root_.Read("USB HD/a.txt"), "old");

    std::filesystem::remove_all(root_.path() + "/USB HD");
    StartCopyToSdCard();
    EXPECT_EQ(gCopyState, 0);
    EXPECT_NE(Said().find("Pas de disque ou de cl\xE9 USB "), std::string::npos);
}

TEST_F(FileCopy, AFolderIsCopiedInWalkOrderAndExistingFilesAreKept) {
    root_.Write("SD card/Dir/top.txt", "top");
    root_.Write("SD card/Dir/Sub/a.txt", "a");
    root_.Write("SD card/Dir/Sub/b.txt", "b");
    root_.Write("USB HD/Dir/top.txt", "kept");
    char relative[64];
    // The walk goes depth first and counts from 1: kind 2 is a folder, kind 1 a file, and 0 means
    // that n is past the last entry. Sub comes before its own files, so the folder can be made on
    // the other medium before anything is put into it.
    const struct {
        int kind;
        const char* path;
    } walk[] = {{2, "\\Sub"}, {1, "\\Sub\\a.txt"}, {1, "\\Sub\\b.txt"}, {1, "\\top.txt"}};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(FindNthCopyEntry("\\SD card\\Dir", n, relative, sizeof relative), walk[n - 1].kind) << n;
        EXPECT_STREQ(relative, walk[n - 1].path) << n;
    }
    EXPECT_EQ(FindNthCopyEntry("\\SD card\\Dir", 5, relative, sizeof relative), 0);

    Select("\\SD card\\Dir", 0);
    StartCopyToUsbKey();
    // State 3 is the folder copy; a single file starts in state 1.
    ASSERT_EQ(gCopyState, 3);
    RunToEnd();
    EXPECT_EQ(root_.Read("USB HD/Dir/Sub/a.txt"), "a");
    EXPECT_EQ(root_.Read("USB HD/Dir/Sub/b.txt"), "b");
    EXPECT_EQ(root_.Read("USB HD/Dir/top.txt"), "kept") << "skipped, not overwritten";
}

// A write that writes nothing ends the copy with its status, and the
// partial file goes with it.
TEST_F(FileCopy, AFullKeyEndsTheCopyAndLeavesNoPartialFile) {
    root_.Write("SD card/big.bin", Pattern(1000000));
    // The first chunk of 498000 bytes fits; the second finds 102000 bytes left of the 600000. One
    // good write therefore comes before the failure, and there is a partial file to remove.
    FsSetMediumCapacity(kFsUsbDisk, 600000);
    Select("\\SD card\\big.bin", 1);
    StartCopyToUsbKey();
    EXPECT_LT(RunToEnd(), 10);
    EXPECT_EQ(gRecordingStatus, 7);
    EXPECT_FALSE(root_.Exists("USB HD/big.bin"));
    const std::string said = Said();
    EXPECT_NE(said.find("Disque plein"), std::string::npos) << said;
    EXPECT_NE(said.find("11 "), std::string::npos) << "the copy ends" << said;
}

TEST_F(FileCopy, AFailingSourceEndsTheFileWithADiskError) {
    root_.Write("SD card/big.bin", Pattern(1000000));
    Select("\\SD card\\big.bin", 1);
    StartCopyToUsbKey();
    // One step runs first, so 498000 bytes are already on the key when the source starts to fail.
    StepFileCopy();
    FsSetMediumFail(kFsSdCard, true);
    EXPECT_LT(RunToEnd(), 10);
    EXPECT_EQ(gRecordingStatus, 3);
    EXPECT_FALSE(root_.Exists("USB HD/big.bin"));
    EXPECT_NE(Said().find("Erreur disque"), std::string::npos);
}

// The copy reads with its own handle: an open output file stays open, and
// while a recording or an export runs nothing starts.
TEST_F(FileCopy, TheRecordingFileIsNotTouchedAndBusyOutputsRefuse) {
    root_.Write("SD card/a.txt", "content of a");
    DataFileHandle output = nullptr;
    ASSERT_EQ(CreateDataFile("\\SD card\\out.rec", 0, &output), 0u);
    gRecordingFile = output;
    Select("\\SD card\\a.txt", 1);
    StartCopyToUsbKey();
    RunToEnd();
    EXPECT_EQ(gRecordingFile, output);
    EXPECT_EQ(root_.Read("USB HD/a.txt"), "content of a");
    CloseDataFile(&gRecordingFile);

    // The earlier copy is removed so that the refusals below can come only from the busy writer or
    // export, not from an existing destination.
    std::filesystem::remove(root_.path() + "/USB HD/a.txt");
    TakeLoggedUiCommands();
    for (int busy = 0; busy < 2; ++busy) {
        if (busy == 0) gFileWriterState = 2;
        if (busy == 1) gExportRunning = 1;
        StartCopyToUsbKey();
        EXPECT_EQ(gCopyState, 0) << busy;
        EXPECT_NE(Said().find("Arr\xEAter le trac\xE9 ou l'acquisition"), std::string::npos) << busy;
        gFileWriterState = 0;
        gExportRunning = 0;
    }
    EXPECT_FALSE(root_.Exists("USB HD/a.txt"));
}

// A configuration save between two steps sets the shared status; the copy
// goes on with its own.
TEST_F(FileCopy, AnotherOutputsStatusDoesNotEndTheCopy) {
    const std::string bytes = Pattern(1000000);
    root_.Write("SD card/big.bin", bytes);
    Select("\\SD card\\big.bin", 1);
    StartCopyToUsbKey();
    StepFileCopy();
    // 4 is the value that a start refused for an existing destination leaves behind, so a copy
    // that read the shared status between steps would take it for a failure and stop.
    gRecordingStatus = 4;
    RunToEnd();
    EXPECT_EQ(root_.Read("USB HD/big.bin"), bytes);
}

TEST_F(FileCopy, CancelStopsTheCopyAndDeletesItsFile) {
    root_.Write("SD card/big.bin", Pattern(1000000));
    Select("\\SD card\\big.bin", 1);
    StartCopyToUsbKey();
    StepFileCopy();
    CancelFileCopy();
    EXPECT_EQ(gCopyState, 0);
    EXPECT_EQ(gCopyProgress, 0);
    EXPECT_FALSE(root_.Exists("USB HD/big.bin"));
}

TEST_F(FileCopy, FileTimesGoThroughTheFileLayer) {
    root_.Write("SD card/t.bin", "t");
    const uint64_t time = 133000000000000000ull;  // 2022
    EXPECT_EQ(SetFileCreationTime("\\SD card\\t.bin", time), 0u);
    uint64_t read = 0;
    // The name is given in capitals for a file stored as t.bin, so the lookup has to ignore case.
    // A path that is not found leaves the caller's variable as it was, here 5, so a caller needs a
    // sensible value in it beforehand.
    GetFileCreationTime("\\SD card\\T.BIN", &read);
    EXPECT_EQ(read, time);
    uint64_t untouched = 5;
    GetFileCreationTime("\\SD card\\missing.bin", &untouched);
    EXPECT_EQ(untouched, 5u);
}

}  // namespace
