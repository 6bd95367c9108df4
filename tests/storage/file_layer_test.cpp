/*
 * Exercises the file layer against real files in a temporary folder, whose subfolders play the
 * internal disk, the SD card and the USB key. Many tests run a table of cases and compare the
 * call's own result, its output variable and gLastFileError. That global is set to kUntouched
 * beforehand, because a successful call must leave it alone and a failing one must store its code,
 * except for deletion and existence questions, which do not write it. Later groups replace the
 * free-space query with a fake and go through the choice of medium and the creation of the
 * recording file.
 */
#include "core/file_layer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "platform/fs/instrument_fs.h"
#include "core/file_layer_test_hooks.h"
#include "storage/output_file.h"
#include "storage/recorder.h"
#include "core/storage_media.h"
#include "support/file_size_limit.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;

// Set before each failing call, so that a wrapper that does not save its
// error shows it.
constexpr uint32_t kUntouched = 0xDEADu;

// Puts the shared globals into a known state and closes what a test leaves in gRecordingFile. The
// suites below are aliases of this one class, so a change here reaches them all while the test
// names stay grouped by subject. Googletest builds a new object, and with it a new root_, for each
// test.
class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLastFileError = kUntouched;
        gRecordingFile = nullptr;
        gRecordingStatus = 0;
        gCurrentFilePath[0] = '\0';
        SetPlatformFileError(kFsOk);
    }
    void TearDown() override {
        // The file is closed before root_ is destroyed with the fixture, and the fake query is
        // taken out, since both are globals that outlive the object.
        CloseDataFile(&gRecordingFile);
        SetMediumFreeSpaceQueryForTest(nullptr);
    }

    std::string Host(const std::string& relative) const { return root_.path() + "/" + relative; }
    // A medium is present when its folder exists, so creating or removing USB HD stands for
    // plugging the key in or pulling it out.
    void InsertUsbKey() const { fs::create_directories(Host("USB HD")); }

    TempRoot root_;
};

DataFileHandle MustOpen(const char* path, int readOnly) {
    DataFileHandle file = nullptr;
    // OpenDataFile answers 0 or 1 and leaves the reason in gLastFileError, whereas CreateDataFile
    // returns the error code itself.
    EXPECT_EQ(OpenDataFile(path, readOnly, &file), 0) << path;
    EXPECT_NE(file, nullptr);
    return file;
}

DataFileHandle MustCreate(const char* path) {
    DataFileHandle file = nullptr;
    EXPECT_EQ(CreateDataFile(path, 0, &file), 0u) << path;
    EXPECT_NE(file, nullptr);
    return file;
}

// ---------------------------------------------------------------- open, create

using FileLayerOpen = FileLayerTest;

// Read-only needs an existing file; read-write creates an absent one but keeps the bytes of a
// present one. A missing file and a missing folder give different codes, and a read-write open
// does not create the folder.
TEST_F(FileLayerOpen, ModesOnMissingAndPresentFiles) {
    struct Case {
        const char* path;
        int readOnly;
        bool present;
        int result;
        uint32_t lastError;     // kUntouched when the call succeeds
        const char* content;    // the file's content afterwards; nullptr: no file
    } const cases[] = {
        {"\\FlashDisk\\Data.bin", 1, false, 1, kFsFileNotFound, nullptr},
        {"\\FlashDisk\\Data.bin", 1, true, 0, kUntouched, "kept"},
        {"\\FlashDisk\\Data.bin", 0, false, 0, kUntouched, ""},      // created when absent
        {"\\FlashDisk\\Data.bin", 0, true, 0, kUntouched, "kept"},   // not truncated
        {"\\FlashDisk\\Missing\\Data.bin", 1, false, 1, kFsPathNotFound, nullptr},
        {"\\FlashDisk\\Missing\\Data.bin", 0, false, 1, kFsPathNotFound, nullptr},
        {"\\USB HD\\Data.bin", 0, false, 1, kFsPathNotFound, nullptr},  // no USB key
        {"FlashDisk\\Data.bin", 0, false, 1, kFsInvalidName, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << (c.readOnly ? " read-only" : " read-write")
                                        << (c.present ? " present" : " missing"));
        // Starts from no file: the one written for the second case would otherwise still be there
        // for the third, which has to see it created empty.
        fs::remove(Host("FlashDisk/Data.bin"));
        if (c.present) root_.Write("FlashDisk/Data.bin", "kept");
        gLastFileError = kUntouched;
        static char sentinel;
        DataFileHandle file = reinterpret_cast<DataFileHandle>(&sentinel);  // must be overwritten
        EXPECT_EQ(OpenDataFile(c.path, c.readOnly, &file), c.result);
        EXPECT_EQ(file != nullptr, c.result == 0) << "the invalid handle is nullptr";
        if (c.result != 0) file = nullptr;  // never close the sentinel
        EXPECT_EQ(gLastFileError, c.lastError);
        EXPECT_EQ(CloseDataFile(&file), 0u);
        EXPECT_EQ(file, nullptr);
        const bool inFlashRoot = std::strcmp(c.path, "\\FlashDisk\\Data.bin") == 0;
        if (c.content != nullptr && inFlashRoot) {
            EXPECT_EQ(root_.Read("FlashDisk/Data.bin"), c.content);
        } else if (inFlashRoot) {
            EXPECT_FALSE(root_.Exists("FlashDisk/Data.bin"));
        }
    }
}

TEST_F(FileLayerOpen, ReadOnlyHandleRefusesWrites) {
    root_.Write("SD card/Setup.cnf", "abc");
    DataFileHandle file = MustOpen("\\sd card\\SETUP.CNF", 1);
    uint32_t written = 99;
    EXPECT_EQ(WriteFileBlock(file, "x", 1, &written), uint32_t{kFsAccessDenied});
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(gLastFileError, uint32_t{kFsAccessDenied});
    CloseDataFile(&file);
    EXPECT_EQ(root_.Read("SD card/Setup.cnf"), "abc");
}

// Unlike a read-write open, creation empties a file that is already there. Handle and error go
// together: a result other than 0 comes with nullptr and the same code in gLastFileError.
TEST_F(FileLayerOpen, CreateReplacesOrCreates) {
    struct Case {
        const char* path;
        bool present;
        uint32_t result;
        uint32_t lastError;
        bool handle;
    } const cases[] = {
        {"\\SD card\\Rec0001.rec", false, 0, kUntouched, true},
        {"\\SD card\\Rec0001.rec", true, 0, kUntouched, true},  // replaced: empty
        {"\\SD card\\Nowhere\\Rec0001.rec", false, kFsPathNotFound, kFsPathNotFound, false},
        {"\\SD card\\Folder", false, kFsAccessDenied, kFsAccessDenied, false},  // a folder of that name
        {"\\SD card\\a:b", false, kFsInvalidName, kFsInvalidName, false},
    };
    fs::create_directories(Host("SD card/Folder"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << (c.present ? " present" : " missing"));
        fs::remove(Host("SD card/Rec0001.rec"));
        if (c.present) root_.Write("SD card/Rec0001.rec", "old samples");
        gLastFileError = kUntouched;
        DataFileHandle file = nullptr;
        EXPECT_EQ(CreateDataFile(c.path, 0, &file), c.result);
        EXPECT_EQ(file != nullptr, c.handle);
        EXPECT_EQ(gLastFileError, c.lastError);
        if (c.handle) {
            EXPECT_EQ(GetDataFileSize(file), 0);
            CloseDataFile(&file);
            EXPECT_EQ(root_.Read("SD card/Rec0001.rec"), "");
        }
    }
    EXPECT_TRUE(fs::is_directory(Host("SD card/Folder"))) << "a folder is never replaced";
}

// ---------------------------------------------------------------- write, read

using FileLayerWrite = FileLayerTest;

TEST_F(FileLayerWrite, WholeBlockIsWritten) {
    DataFileHandle file = MustCreate("\\FlashDisk\\Out.bin");
    uint32_t written = 0;
    EXPECT_EQ(WriteFileBlock(file, "hello", 5, &written), 0u);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(WriteFileBlock(file, "", 0, &written), 0u) << "an empty block is no error";
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(gLastFileError, kUntouched);
    CloseDataFile(&file);
    EXPECT_EQ(root_.Read("FlashDisk/Out.bin"), "hello");
}

TEST_F(FileLayerWrite, FailuresSetTheCountToZero) {
    struct Case {
        const char* name;
        bool nullHandle;
        uint32_t result;
    } const cases[] = {
        {"null handle", true, kFsInvalidHandle},
        {"read-only handle", false, kFsAccessDenied},
    };
    root_.Write("FlashDisk/In.bin", "in");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileHandle file = c.nullHandle ? nullptr : MustOpen("\\FlashDisk\\In.bin", 1);
        gLastFileError = kUntouched;
        // A caller that looks at the count without the result must not see an old value, so 77 has
        // to become 0 on failure.
        uint32_t written = 77;
        EXPECT_EQ(WriteFileBlock(file, "data", 4, &written), c.result);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(gLastFileError, c.result);
        CloseDataFile(&file);
    }
}

TEST_F(FileLayerWrite, ShortWriteIsAnErrorWithCountZero) {
    DataFileHandle file = MustCreate("\\SD card\\Big.rec");
    const std::string block(4096, 'b');
    uint32_t written = 0;
    uint32_t result = 0;
    {
        // With a limit of 6000 bytes the first block of 4096 fits and the second is cut after
        // 1904. Those bytes stay in the file, so its size is 6000 although the count is 0: after
        // this error the count does not tell how much was added. The braces end the limit before
        // the checks.
        FileSizeLimit limit(6000);
        ASSERT_EQ(WriteFileBlock(file, block.data(), 4096, &written), 0u);
        ASSERT_EQ(written, 4096u);
        result = WriteFileBlock(file, block.data(), 4096, &written);
    }
    EXPECT_EQ(result, uint32_t{kFsDiskFull});
    EXPECT_EQ(written, 0u) << "part of the block went out, yet the count says nothing was written";
    EXPECT_EQ(gLastFileError, uint32_t{kFsDiskFull});
    EXPECT_EQ(GetDataFileSize(file), 6000);
    CloseDataFile(&file);
}

using FileLayerRead = FileLayerTest;

TEST_F(FileLayerRead, CountsAndEndOfFile) {
    root_.Write("FlashDisk/Ten.bin", "0123456789");
    DataFileHandle file = MustOpen("\\FlashDisk\\Ten.bin", 1);
    // The steps share one handle, so a read starts where the one before ended: 4 + 4 + 2 = 10
    // bytes. The end of the file is known by a count smaller than asked for, not by an error.
    struct Step {
        uint32_t count;
        uint32_t read;
        const char* bytes;
    } const steps[] = {
        {4, 4, "0123"},
        {4, 4, "4567"},
        {4, 2, "89"},  // fewer at the end of the file: success
        {4, 0, ""},    // at the end of the file: success, nothing read
        {0, 0, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "count " << s.count << " expecting " << s.bytes);
        char buffer[8] = {};
        uint32_t read = 99;
        EXPECT_EQ(ReadFileBlock(file, buffer, s.count, &read), 0u);
        EXPECT_EQ(read, s.read);
        EXPECT_EQ(std::string(buffer, read), s.bytes);
    }
    EXPECT_EQ(gLastFileError, kUntouched);
    CloseDataFile(&file);
}

TEST_F(FileLayerRead, FailureSetsTheCountToZero) {
    char buffer[4];
    uint32_t read = 99;
    EXPECT_EQ(ReadFileBlock(nullptr, buffer, 4, &read), uint32_t{kFsInvalidHandle});
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(gLastFileError, uint32_t{kFsInvalidHandle});
}

// ---------------------------------------------------------------- seek, size

using FileLayerSeek = FileLayerTest;

TEST_F(FileLayerSeek, Methods) {
    root_.Write("FlashDisk/Ten.bin", "0123456789");
    // Method 0 counts from the start, 1 from the current position and 2 from the end. With ten
    // bytes, a first move to 6 and then -2 by method 1 reaches byte 4, while -11 by method 2 would
    // be position -1 and is refused.
    struct Case {
        int32_t first;  // a move from the start before the one tested
        int32_t distance;
        int method;
        uint32_t result;
        int next;  // the byte read next, -1 at the end of the file
    } const cases[] = {
        {0, 3, 0, 0, '3'},
        {0, 0, 0, 0, '0'},
        {2, 3, 1, 0, '5'},
        {6, -2, 1, 0, '4'},
        {0, 0, 2, 0, -1},
        {0, -2, 2, 0, '8'},   // before the end: rewriting a record file's marker block
        {0, -10, 2, 0, '0'},
        {0, 12, 0, 0, -1},    // past the end is allowed
        {0, -1, 0, kFsInvalidParameter, '0'},  // before the start: refused, pointer kept
        {4, -11, 2, kFsInvalidParameter, '4'},
        {4, 1, 3, kFsInvalidParameter, '4'},   // no such method
        {4, 1, -1, kFsInvalidParameter, '4'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.distance << " by method " << c.method << " after "
                                        << c.first);
        DataFileHandle file = MustOpen("\\FlashDisk\\Ten.bin", 1);
        ASSERT_EQ(SeekDataFile(file, c.first, 0), 0u);
        gLastFileError = kUntouched;
        EXPECT_EQ(SeekDataFile(file, c.distance, c.method), c.result);
        EXPECT_EQ(gLastFileError, c.result == 0 ? kUntouched : c.result);
        // SeekDataFile returns a status and not the position, so one byte is read to find it. In
        // this file byte n holds the digit n; after a refused move the digit at c.first must still
        // come next.
        char byte = 0;
        uint32_t read = 0;
        EXPECT_EQ(ReadFileBlock(file, &byte, 1, &read), 0u);
        if (c.next < 0) {
            EXPECT_EQ(read, 0u);
        } else {
            ASSERT_EQ(read, 1u);
            EXPECT_EQ(byte, static_cast<char>(c.next));
        }
        CloseDataFile(&file);
    }
}

TEST_F(FileLayerSeek, NullHandle) {
    EXPECT_EQ(SeekDataFile(nullptr, 0, 0), uint32_t{kFsInvalidHandle});
    EXPECT_EQ(gLastFileError, uint32_t{kFsInvalidHandle});
}

TEST_F(FileLayerSeek, OverwriteBeforeTheEnd) {
    DataFileHandle file = MustCreate("\\SD card\\Rec.rec");
    uint32_t written = 0;
    ASSERT_EQ(WriteFileBlock(file, "samplesMARK", 11, &written), 0u);
    // Four bytes back from the end of 11 is offset 7, right behind "samples". The write goes over
    // MARK in place, so the size stays 11.
    ASSERT_EQ(SeekDataFile(file, -4, 2), 0u);
    ASSERT_EQ(WriteFileBlock(file, "mark", 4, &written), 0u);
    EXPECT_EQ(GetDataFileSize(file), 11);
    CloseDataFile(&file);
    EXPECT_EQ(root_.Read("SD card/Rec.rec"), "samplesmark");
}

using FileLayerSize = FileLayerTest;

TEST_F(FileLayerSize, EmptyWrittenAndNull) {
    DataFileHandle file = MustCreate("\\FlashDisk\\Size.bin");
    EXPECT_EQ(GetDataFileSize(file), 0) << "an empty file is 0, not -1";
    uint32_t written = 0;
    ASSERT_EQ(WriteFileBlock(file, "12345", 5, &written), 0u);
    EXPECT_EQ(GetDataFileSize(file), 5);
    // The size is that of the file and not of the pointer: position 100 in a file of 5 bytes still
    // gives 5.
    ASSERT_EQ(SeekDataFile(file, 100, 0), 0u);
    EXPECT_EQ(GetDataFileSize(file), 5) << "moving the pointer does not grow the file";
    EXPECT_EQ(gLastFileError, kUntouched);
    CloseDataFile(&file);
    // Because 0 is the size of a real empty file, the error needs -1, and the result has to be
    // tested as a signed number.
    EXPECT_EQ(GetDataFileSize(nullptr), -1);
    EXPECT_EQ(gLastFileError, uint32_t{kFsInvalidHandle});
}

// ---------------------------------------------------------------- close, delete

using FileLayerClose = FileLayerTest;

TEST_F(FileLayerClose, NullVariableAndOpenHandle) {
    DataFileHandle file = nullptr;
    EXPECT_EQ(CloseDataFile(&file), 0u) << "a variable holding 0: flushed, 0";
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(CloseDataFile(nullptr), 0u) << "no variable at all: the same";
    EXPECT_EQ(gLastFileError, kUntouched);

    file = MustCreate("\\SD card\\Closed.txt");
    uint32_t written = 0;
    ASSERT_EQ(WriteFileBlock(file, "abc", 3, &written), 0u);
    EXPECT_EQ(CloseDataFile(&file), 0u);
    EXPECT_EQ(file, nullptr) << "the variable is cleared";
    EXPECT_EQ(root_.Read("SD card/Closed.txt"), "abc");
    EXPECT_EQ(CloseDataFile(&file), 0u) << "a second close finds 0";
}

TEST_F(FileLayerClose, RecordingFileIsClearedByClose) {
    gRecordingFile = MustCreate("\\SD card\\Out.rec");
    EXPECT_EQ(CloseDataFile(&gRecordingFile), 0u);
    EXPECT_EQ(gRecordingFile, nullptr);
}

using FileLayerDelete = FileLayerTest;

TEST_F(FileLayerDelete, ResultsAndTheLastError) {
    fs::create_directories(Host("SD card/Folder"));
    root_.Write("SD card/Old.rec", "x");
    // The order of the cases counts: the first deletes Old.rec under a name in capitals, and the
    // second asks for the same file again and gets 1. The result does not tell why a deletion
    // failed, and gLastFileError cannot be asked either.
    struct Case {
        const char* path;
        int result;
    } const cases[] = {
        {"\\SD card\\OLD.REC", 0},
        {"\\SD card\\Old.rec", 1},  // gone now
        {"\\SD card\\Nowhere\\Old.rec", 1},
        {"\\SD card\\Folder", 1},   // a folder is not deleted as a file
        {"\\SD card", 1},           // the medium itself never
        {"\\USB HD\\Old.rec", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gLastFileError = kUntouched;
        EXPECT_EQ(DeleteDataFile(c.path), c.result);
        EXPECT_EQ(gLastFileError, kUntouched) << "deletion never touches the last error";
    }
    EXPECT_FALSE(root_.Exists("SD card/Old.rec"));
    EXPECT_TRUE(fs::is_directory(Host("SD card/Folder")));
}

// ---------------------------------------------------------------- existence

using FileLayerExistence = FileLayerTest;

// The two questions are exact opposites in this table, and folders and medium roots count as
// present. An answer of "present" therefore does not mean that the path can be opened as a file.
TEST_F(FileLayerExistence, IsFileMissingAndPathExists) {
    root_.Write("FlashDisk/qes50.exe", "program");
    fs::create_directories(Host("SD card/Essais/Jour1"));
    InsertUsbKey();
    fs::create_directories(Host("USB HD/marker"));
    struct Case {
        const char* path;
        int missing;
        int exists;
    } const cases[] = {
        {"\\FlashDisk\\qes50.exe", 0, 1},
        {"\\flashdisk\\QES50.EXE", 0, 1},   // without regard to case
        {"\\FlashDisk\\absent.txt", 1, 0},
        {"\\FlashDisk\\Absent\\x.txt", 1, 0},
        {"\\SD card\\Essais", 0, 1},        // a folder counts as present
        {"\\SD card\\Essais\\Jour1", 0, 1},
        {"\\SD card\\Essais\\Jour2", 1, 0},
        {"\\USB HD\\marker", 0, 1},         // the USB key's markers are folders
        {"\\USB HD", 0, 1},                 // a medium's root
        {"\\SD card", 0, 1},
        {"\\Nowhere\\x", 1, 0},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gLastFileError = kUntouched;
        EXPECT_EQ(IsFileMissing(c.path), c.missing);
        EXPECT_EQ(PathExists(c.path), c.exists);
        EXPECT_EQ(gLastFileError, kUntouched) << "a question, not a failure";
    }
    fs::remove_all(Host("USB HD"));
    EXPECT_EQ(IsFileMissing("\\USB HD\\marker"), 1) << "the key pulled out";
    EXPECT_EQ(PathExists("\\USB HD"), 0);
}

// ---------------------------------------------------------------- last error

using FileLayerLastError = FileLayerTest;

TEST_F(FileLayerLastError, SaveTakesThePlatformErrorOfThisThread) {
    SetPlatformFileError(kFsWriteProtect);
    EXPECT_EQ(SaveLastFileError(), uint32_t{kFsWriteProtect});
    EXPECT_EQ(gLastFileError, uint32_t{kFsWriteProtect});
    // The platform keeps one error per thread, so the code set in this thread does not reach the
    // main one. gLastFileError is one variable for the process: after saver has run it holds
    // kFsNotReady, though the main thread's own error was kFsWriteProtect. Both joins come before
    // the checks, so these do not race with the writes.
    std::thread other([] { SetPlatformFileError(kFsNotReady); });
    other.join();
    EXPECT_EQ(SaveLastFileError(), uint32_t{kFsWriteProtect}) << "another thread's error is its own";
    // ...but gLastFileError is shared: whichever thread saved last.
    std::thread saver([] {
        SetPlatformFileError(kFsNotReady);
        SaveLastFileError();
    });
    saver.join();
    EXPECT_EQ(gLastFileError, uint32_t{kFsNotReady});
}

// Success does not reset gLastFileError: the create, write and close that follow the failed open
// leave kFsFileNotFound in it. It is meaningful only right after a call whose result was a
// failure.
TEST_F(FileLayerLastError, SuccessLeavesTheLastFailure) {
    DataFileHandle file = nullptr;
    EXPECT_EQ(OpenDataFile("\\FlashDisk\\absent", 1, &file), 1);
    EXPECT_EQ(gLastFileError, uint32_t{kFsFileNotFound});
    file = MustCreate("\\FlashDisk\\present");
    uint32_t written = 0;
    WriteFileBlock(file, "x", 1, &written);
    CloseDataFile(&file);
    EXPECT_EQ(gLastFileError, uint32_t{kFsFileNotFound});
}

// ---------------------------------------------------------------- media

using FileLayerMedia = FileLayerTest;

TEST_F(FileLayerMedia, RootsInSixteenByteSlots) {
    // Two slots of 16 bytes, indexed by medium: 0 is the SD card and 1 the USB key, the same
    // numbers that the free-space query and the medium choices use.
    EXPECT_EQ(sizeof gMediaRoots, 32u);
    EXPECT_STREQ(gMediaRoots[0], "\\SD card");
    EXPECT_STREQ(gMediaRoots[1], "\\USB HD");
}

TEST_F(FileLayerMedia, FreeSpaceOfTheRealMedia) {
    // -1 stands for a medium that cannot be asked, be it absent or a number other than 0 and 1; 0
    // is a valid answer, so the check is for at least 0.
    EXPECT_GE(GetMediumFreeSpace(0), 0) << "the SD card is present";
    EXPECT_EQ(GetMediumFreeSpace(1), -1) << "no USB key";
    InsertUsbKey();
    EXPECT_GE(GetMediumFreeSpace(1), 0);
    EXPECT_EQ(GetMediumFreeSpace(2), -1) << "no such medium";
    EXPECT_EQ(GetMediumFreeSpace(-1), -1);
    fs::remove_all(Host("SD card"));
    EXPECT_EQ(GetMediumFreeSpace(0), -1) << "a medium that cannot be queried";
}

// The fake notes which medium was asked and returns whatever the test has set. -99 is no medium
// number, so it shows when no query was made.
int gQueriedMedium = -99;
int64_t gFakeFreeSpace = 0;
int64_t FakeFreeSpace(int medium) {
    gQueriedMedium = medium;
    return gFakeFreeSpace;
}

TEST_F(FileLayerMedia, TestHookReplacesTheQuery) {
    gFakeFreeSpace = 12345;
    SetMediumFreeSpaceQueryForTest(FakeFreeSpace);
    EXPECT_EQ(GetMediumFreeSpace(1), 12345);
    EXPECT_EQ(gQueriedMedium, 1);
    SetMediumFreeSpaceQueryForTest(nullptr);
    EXPECT_EQ(GetMediumFreeSpace(1), -1) << "the real query again: no USB key";
}

TEST_F(FileLayerMedia, UsbProbeAndActiveMedium) {
    // The count is the base plus the key: 1 + 0, then 1 + 1 once the folder exists.
    // IsUsbDiskPresent refreshes the count as well, so asking for the key also changes a global.
    gMediaCountBase = 1;
    EXPECT_EQ(ProbeUsbDisk(), 0);
    EXPECT_EQ(gUsbKeyPresent, 0);
    EXPECT_EQ(gMediaPresentCount, 1);
    InsertUsbKey();
    EXPECT_EQ(IsUsbDiskPresent(), 1);
    EXPECT_EQ(gMediaPresentCount, 2);

    enum Choice { kRecording, kFirst, kSecond };
    // Use 1 reads RecordingMedium, uses 2 and 3 read MediumChoice2, and the other uses tried read
    // MediumChoice1. If the choice is the USB key and the key is gone, the answer is 0 and that 0
    // is written back, so plugging the key in later does not bring the old choice back.
    struct Case {
        uint8_t use;
        Choice choice;  // which medium choice the use reads
        bool key;
        uint8_t medium;
        uint8_t choiceAfter;
    } const cases[] = {
        {1, kRecording, true, 1, 1},
        {1, kRecording, false, 0, 0},  // set back, and stored
        {0, kFirst, true, 1, 1},
        {0, kFirst, false, 0, 0},
        {7, kFirst, true, 1, 1},       // any other use
        {2, kSecond, true, 1, 1},
        {3, kSecond, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "use " << int{c.use} << (c.key ? " key" : " no key"));
        if (c.key) {
            InsertUsbKey();
        } else {
            fs::remove_all(Host("USB HD"));
        }
        gSavedState.ActiveUse = c.use;
        // The other two choices stay 0, so reading the wrong one gives medium 0 where 1 is
        // expected, and in the cases without a key it leaves the 1 in *choice standing.
        gSavedState.MediumChoice1 = 0;
        gSavedState.MediumChoice2 = 0;
        gSetup.RecordingMedium = 0;
        uint8_t* choice = c.choice == kRecording ? &gSetup.RecordingMedium
                          : c.choice == kFirst   ? &gSavedState.MediumChoice1
                                                 : &gSavedState.MediumChoice2;
        *choice = 1;
        EXPECT_EQ(GetActiveMedium(), c.medium);
        EXPECT_EQ(*choice, c.choiceAfter);
    }
}

// ---------------------------------------------------------------- output file

using FileLayerRecordingFile = FileLayerTest;

TEST_F(FileLayerRecordingFile, StatusTable) {
    // Status 1 means that the file is open, 3 that the free space came back as -1, 7 that it was 0
    // or another negative number, and 4 that the creation itself failed. Only 4 comes with a
    // result other than 0 here, so a result of 0 does not prove that there is a file;
    // gRecordingStatus or gRecordingFile has to be looked at.
    struct Case {
        const char* name;
        // File use 1 takes RecordingMedium without a look at the key: with medium 1 and no key it
        // still asks medium 1, gets -1 and ends with status 3. File use 0 goes by ActiveUse as
        // GetActiveMedium does, where an absent key leads to medium 0.
        int fileUse;
        uint8_t folderUse;      // SavedState byte 12
        uint8_t recordMedium;   // setup byte 20100
        uint8_t otherMedium;    // SavedState byte 13
        uint8_t dataMedium;     // SavedState byte 14
        bool key;
        int64_t freeSpace;
        const char* path;       // nullptr: gCurrentFilePath
        const char* existing;   // host file there before, or nullptr
        uint8_t status;
        int queried;            // the medium whose free space was asked
        uint32_t result;
        const char* hostFile;   // the file afterwards (empty), or nullptr: none
    } const cases[] = {
        {"recording on the SD card", 1, 1, 0, 1, 1, true, 1 << 20, "\\SD card\\Rec0001.rec", nullptr, 1, 0, 0,
         "SD card/Rec0001.rec"},
        {"recording on the USB key", 1, 0, 1, 0, 0, true, 1 << 20, "\\USB HD\\Rec0001.rec", nullptr, 1, 1, 0,
         "USB HD/Rec0001.rec"},
        {"recording medium taken as it is", 1, 0, 1, 0, 0, false, -1, "\\USB HD\\Rec0001.rec", nullptr, 3, 1, 0,
         nullptr},
        {"other use, first choice", 0, 0, 0, 1, 0, true, 1000, "\\USB HD\\Setup.cnf", nullptr, 1, 1, 0,
         "USB HD/Setup.cnf"},
        {"other use, key absent", 0, 0, 1, 1, 1, false, 1000, "\\SD card\\Setup.cnf", nullptr, 1, 0, 0,
         "SD card/Setup.cnf"},
        {"use 2, second choice", 0, 2, 0, 0, 1, true, 1000, "\\USB HD\\Data.txt", nullptr, 1, 1, 0,
         "USB HD/Data.txt"},
        {"use 3, second choice", 0, 3, 1, 1, 0, true, 1000, "\\SD card\\Data.txt", nullptr, 1, 0, 0,
         "SD card/Data.txt"},
        {"the current file path", 1, 1, 0, 0, 0, false, 1000, nullptr, nullptr, 1, 0, 0, "SD card/Current.rec"},
        {"an existing file is replaced", 0, 0, 0, 0, 0, false, 1000, "\\SD card\\Old.rec", "old", 1, 0, 0,
         "SD card/Old.rec"},
        {"medium full", 1, 1, 0, 0, 0, false, 0, "\\SD card\\Full.rec", nullptr, 7, 0, 0, nullptr},
        {"negative free space", 1, 1, 0, 0, 0, false, -5, "\\SD card\\Full.rec", nullptr, 7, 0, 0, nullptr},
        {"free space unknown", 1, 1, 0, 0, 0, false, -1, "\\SD card\\Unknown.rec", nullptr, 3, 0, 0, nullptr},
        {"one byte free", 1, 1, 0, 0, 0, false, 1, "\\SD card\\Tight.rec", nullptr, 1, 0, 0, "SD card/Tight.rec"},
        {"missing folder", 1, 1, 0, 0, 0, false, 1000, "\\SD card\\Nowhere\\Rec.rec", nullptr, 4, 0,
         kFsPathNotFound, nullptr},
        {"a folder of that name", 1, 1, 0, 0, 0, false, 1000, "\\SD card\\Folder", nullptr, 4, 0, kFsAccessDenied,
         nullptr},
        {"bad name", 1, 1, 0, 0, 0, false, 1000, "\\SD card\\a:b.rec", nullptr, 4, 0, kFsInvalidName, nullptr},
    };
    fs::create_directories(Host("SD card/Folder"));
    std::strcpy(gCurrentFilePath, "\\SD card\\Current.rec");
    SetMediumFreeSpaceQueryForTest(FakeFreeSpace);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.key) {
            InsertUsbKey();
        } else {
            fs::remove_all(Host("USB HD"));
        }
        if (c.existing != nullptr) root_.Write("SD card/Old.rec", c.existing);
        gSavedState.ActiveUse = c.folderUse;
        gSetup.RecordingMedium = c.recordMedium;
        gSavedState.MediumChoice1 = c.otherMedium;
        gSavedState.MediumChoice2 = c.dataMedium;
        gFakeFreeSpace = c.freeSpace;
        gQueriedMedium = -99;
        // Starting values that no case expects, so an estimate or a latch that was not written
        // shows up. The estimate receives the queried number as it is, including -1 and -5.
        gFreeSpaceEstimate = 42;
        gDiskOverflowLatch = 1;
        gRecordingStatus = 0;
        gLastFileError = kUntouched;

        const uint32_t result = CreateRecordingFile(c.fileUse, c.path);

        EXPECT_EQ(gRecordingStatus, c.status);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(gQueriedMedium, c.queried);
        EXPECT_EQ(gFreeSpaceEstimate, c.freeSpace);
        EXPECT_EQ(gDiskOverflowLatch, 255) << "set whatever follows";
        EXPECT_EQ(gRecordingFile != nullptr, c.status == 1);
        EXPECT_EQ(gLastFileError, c.result != 0 ? c.result : kUntouched);
        if (gRecordingFile != nullptr) {
            EXPECT_EQ(GetDataFileSize(gRecordingFile), 0) << "open and empty";
        }
        // Runs for the cases without a file as well, where the variable is null. It leaves
        // gRecordingFile null, so the next case cannot pass its check on an old handle.
        EXPECT_EQ(CloseDataFile(&gRecordingFile), 0u);
        if (c.hostFile != nullptr) {
            EXPECT_TRUE(root_.Exists(c.hostFile));
            EXPECT_EQ(root_.Read(c.hostFile), "");
            fs::remove(Host(c.hostFile));
        }
        const bool created = fs::exists(Host("SD card/Full.rec")) || fs::exists(Host("SD card/Unknown.rec")) ||
                             fs::exists(Host("SD card/Nowhere"));
        EXPECT_FALSE(created) << "nothing is created when the free space says no";
    }
    EXPECT_TRUE(fs::is_directory(Host("SD card/Folder")));
    EXPECT_STREQ(gCurrentFilePath, "\\SD card\\Current.rec") << "a given path does not replace it";
}

// ---------------------------------------------------------------- flush

using FileLayerFlush = FileLayerTest;

TEST_F(FileLayerFlush, SyncMediumResults) {
    EXPECT_EQ(FsSyncMedium(kFsFlashDisk), kFsOk);
    EXPECT_EQ(FsSyncMedium(kFsSdCard), kFsOk);
    EXPECT_EQ(FsSyncMedium(kFsUsbDisk), kFsPathNotFound) << "no USB key";
    EXPECT_EQ(FsSyncMedium(static_cast<FsMedium>(7)), kFsInvalidParameter);
    fs::remove_all(Host("FlashDisk"));
    EXPECT_EQ(FsSyncMedium(kFsFlashDisk), kFsPathNotFound);
    // The folder was removed above, so the name is free for a plain file: a medium has to be a
    // folder, not merely a name that exists.
    root_.Write("FlashDisk", "a file where the folder should be");
    EXPECT_EQ(FsSyncMedium(kFsFlashDisk), kFsPathNotFound);
}

TEST_F(FileLayerFlush, ReturnsAfterSyncing) {
    DataFileHandle file = MustCreate("\\FlashDisk\\state.bin");
    uint32_t written = 0;
    ASSERT_EQ(WriteFileBlock(file, "state", 5, &written), 0u);
    // The handle is still open here, so the flush has to work beside an open file and leave it
    // usable; the close below still succeeds.
    FlushInternalStore();
    EXPECT_EQ(root_.Read("FlashDisk/state.bin"), "state");
    EXPECT_EQ(CloseDataFile(&file), 0u);
    EXPECT_EQ(gLastFileError, kUntouched) << "the flush reports nothing";
}

TEST_F(FileLayerFlush, FlashDiskAbsentIsIgnored) {
    DataFileHandle file = MustCreate("\\SD card\\Out.rec");
    // CloseDataFile flushes the internal disk too, even for a file on the SD card or for a null
    // variable. With that folder gone the flush fails, and neither the result nor gLastFileError
    // may show it.
    fs::remove_all(Host("FlashDisk"));
    FlushInternalStore();
    EXPECT_EQ(CloseDataFile(&file), 0u) << "a failing flush is ignored";
    DataFileHandle none = nullptr;
    EXPECT_EQ(CloseDataFile(&none), 0u);
    EXPECT_EQ(gLastFileError, kUntouched);
}

TEST_F(FileLayerFlush, NoRootYet) {
    FsSetRoot("");
    EXPECT_EQ(FsSyncMedium(kFsFlashDisk), kFsNotReady);
    FlushInternalStore();
    DataFileHandle none = nullptr;
    EXPECT_EQ(CloseDataFile(&none), 0u);
    // The root is one setting for the process, so it is put back before TearDown and before later
    // file calls.
    FsSetRoot(root_.path());
}

}  // namespace

// ---------------------------------------------------------------- whole files

using FileLayerWholeFile = FileLayerTest;

TEST_F(FileLayerWholeFile, ReplacesTheFileAndLeavesNoTemporary) {
    root_.Write("FlashDisk/conf.bin", "old contents");
    // The new contents are shorter than the old ones, 3 bytes against 12, so writing over the old
    // file in place would leave a tail. They go through a file with .tmp added to the name, which
    // has to be gone afterwards.
    ASSERT_EQ(WriteDataFileWhole("\\FlashDisk\\conf.bin", "new", 3), 0u);
    EXPECT_EQ(root_.Read("FlashDisk/conf.bin"), "new");
    EXPECT_FALSE(root_.Exists("FlashDisk/conf.bin.tmp"));
    ASSERT_EQ(WriteDataFileWhole("\\FlashDisk\\fresh.bin", "abc", 3), 0u);
    EXPECT_EQ(root_.Read("FlashDisk/fresh.bin"), "abc");
}

TEST_F(FileLayerWholeFile, AFailedWriteKeepsThePreviousFile) {
    root_.Write("FlashDisk/conf.bin", "old contents");
    // Where the temporary file must go a folder stands: the write cannot start.
    fs::create_directories(Host("FlashDisk/conf.bin.tmp"));
    // Creation does not replace a folder, so the temporary file cannot be made and conf.bin keeps
    // its old contents. The result other than 0 is what tells the caller that the new contents
    // were not stored.
    EXPECT_NE(WriteDataFileWhole("\\FlashDisk\\conf.bin", "new", 3), 0u);
    EXPECT_EQ(root_.Read("FlashDisk/conf.bin"), "old contents");
    fs::remove(Host("FlashDisk/conf.bin.tmp"));
    // A medium that is not there fails the same way, reported, not silent.
    EXPECT_NE(WriteDataFileWhole("\\USB HD\\conf.bin", "new", 3), 0u);
}
