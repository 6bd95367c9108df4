// Media faults as the file layer reports them: a pulled, full, protected or
// failing SD card or USB key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs/instrument_media.h"
#include "core/saved_state.h"
#include "core/file_layer.h"
#include "storage/output_file.h"
#include "core/storage_media.h"
#include "support/temp_root.h"

namespace {

// Runs the file layer on a temporary root with one shared open file. Create fills file_, Write
// goes through it, and TearDown closes it, so a test needs its own handle for a second file.
class MediaFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { FsClearMediumFaults(); }
    void TearDown() override {
        // Faults go first, so the close below does not run under a fault the test left set. The
        // close also runs in tests that never opened file_, where the handle is null.
        FsClearMediumFaults();
        CloseDataFile(&file_);
    }
    DataFileHandle Create(const char* path) {
        // A non-fatal check is needed here because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_EQ(CreateDataFile(path, 0, &file_), 0u) << path;
        return file_;
    }
    uint32_t Write(uint32_t bytes) {
        std::string data(bytes, 'x');
        // The 99 is a marker value: a failing write must set the count to 0 itself, and one that
        // left it alone would be caught by the check below.
        uint32_t written = 99;
        const uint32_t error = WriteFileBlock(file_, data.data(), bytes, &written);
        if (error != 0) {
            EXPECT_EQ(written, 0u);
        }
        return error;
    }

    TempRoot root_;
    DataFileHandle file_ = nullptr;
};

TEST_F(MediaFaultsTest, CapacityLimitsFreeSpaceAndRefusesAWritePastIt) {
    // The capacity covers what the card already holds: 1000 less the 300 bytes of old.bin leaves
    // 700, the write of 600 leaves 100, 101 is refused, and exactly 100 still fits. A write that
    // does not fit is refused whole, not shortened to the room left.
    ASSERT_EQ(FsSetMediumCapacity(kFsSdCard, 1000), kFsOk);
    root_.Write("SD card/old.bin", std::string(300, 'o'));
    EXPECT_EQ(GetMediumFreeSpace(0), 700);
    Create("\\SD card\\new.bin");
    EXPECT_EQ(Write(600), 0u);
    EXPECT_EQ(GetMediumFreeSpace(0), 100);
    EXPECT_EQ(Write(101), static_cast<uint32_t>(kFsDiskFull));
    EXPECT_EQ(gLastFileError, static_cast<uint32_t>(kFsDiskFull));
    EXPECT_EQ(GetDataFileSize(file_), 600) << "a refused write writes nothing";
    EXPECT_EQ(Write(100), 0u);
    EXPECT_EQ(GetMediumFreeSpace(0), 0);
    // A capacity of -1 lifts the limit, so the full card has room again.
    FsSetMediumCapacity(kFsSdCard, -1);
    EXPECT_GT(GetMediumFreeSpace(0), 0);
}

TEST_F(MediaFaultsTest, RewritingInsideAFileNeedsNoRoom) {
    FsSetMediumCapacity(kFsSdCard, 100);
    Create("\\SD card\\f.bin");
    ASSERT_EQ(Write(100), 0u);
    // Room is counted by how far the file grows, not by bytes written. From position 0, 50 bytes
    // stay inside the existing 100; the next 51 would end at byte 101, one past the capacity, and
    // are refused.
    ASSERT_EQ(SeekDataFile(file_, 0, 0), 0u);
    EXPECT_EQ(Write(50), 0u);
    EXPECT_EQ(Write(51), static_cast<uint32_t>(kFsDiskFull));
}

TEST_F(MediaFaultsTest, ProtectionRefusesWritesCreationsAndDeletions) {
    root_.Write("SD card/kept.bin", "abc");
    Create("\\SD card\\open.bin");
    // Protection is set while a file is already open for writing, so it must be tested at each
    // write and not only when a file is created.
    FsSetMediumProtect(kFsSdCard, true);
    EXPECT_EQ(Write(1), static_cast<uint32_t>(kFsWriteProtect));
    DataFileHandle other = nullptr;
    EXPECT_EQ(CreateDataFile("\\SD card\\x.bin", 0, &other), static_cast<uint32_t>(kFsWriteProtect));
    // DeleteDataFile answers 1 on failure and not an error code, so the file's presence is checked
    // on the host as well.
    EXPECT_EQ(DeleteDataFile("\\SD card\\kept.bin"), 1);
    EXPECT_TRUE(std::filesystem::exists(root_.path() + "/SD card/kept.bin"));
    ASSERT_EQ(OpenDataFile("\\SD card\\kept.bin", 1, &other), 0) << "reading stays possible";
    CloseDataFile(&other);
    EXPECT_EQ(CreateDataFile("\\FlashDisk\\x.bin", 0, &other), 0u) << "the flash disk has no faults";
    CloseDataFile(&other);
    FsSetMediumProtect(kFsSdCard, false);
    // The handle opened before the protection survives it, unlike a handle whose medium was
    // pulled.
    EXPECT_EQ(Write(1), 0u);
}

TEST_F(MediaFaultsTest, FailingMediumFailsEveryAccess) {
    root_.Write("SD card/kept.bin", "abc");
    Create("\\SD card\\open.bin");
    FsSetMediumFail(kFsSdCard, true);
    struct Case {
        const char* what;
        uint32_t error;
    };
    DataFileHandle other = nullptr;
    char buffer[4];
    uint32_t done = 0;
    // The calls run while the table is being filled, in the order written, since the elements of a
    // braced list are evaluated left to right. The "open" row must read gLastFileError right after
    // its own call, because OpenDataFile returns only success or failure.
    const Case cases[] = {
        {"write", Write(1)},
        {"read", ReadFileBlock(file_, buffer, 1, &done)},
        {"seek", SeekDataFile(file_, 0, 0)},
        {"open", OpenDataFile("\\SD card\\kept.bin", 1, &other) == 0 ? 0u : gLastFileError.load()},
        {"create", CreateDataFile("\\SD card\\x.bin", 0, &other)},
    };
    // Paired with the cases by index, so the two lists must keep the same order. Seeking and
    // opening count as reads, creating counts as a write.
    const uint32_t expected[] = {kFsWriteFault, kFsReadFault, kFsReadFault, kFsReadFault, kFsWriteFault};
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].error, expected[i]) << cases[i].what;
    // The size and free space queries have no error code to return; they give -1.
    EXPECT_EQ(GetDataFileSize(file_), -1);
    EXPECT_EQ(GetMediumFreeSpace(0), -1);
}

TEST_F(MediaFaultsTest, PulledMediumKillsItsOpenFilesAndComesBackWithItsFiles) {
    Create("\\SD card\\open.bin");
    ASSERT_EQ(Write(10), 0u);
    ASSERT_EQ(FsRemoveMedium(kFsSdCard), kFsOk);
    EXPECT_FALSE(FsGetMediumFaults(kFsSdCard).present);
    EXPECT_EQ(Write(1), static_cast<uint32_t>(kFsNotReady));
    EXPECT_EQ(GetMediumFreeSpace(0), -1);
    EXPECT_EQ(PathExists("\\SD card\\open.bin"), 0);
    ASSERT_EQ(FsInsertMedium(kFsSdCard), kFsOk);
    // Putting the card back does not revive a handle from before the removal; the program has to
    // close it and open the file again.
    EXPECT_EQ(Write(1), static_cast<uint32_t>(kFsNotReady)) << "a pulled handle stays dead";
    // The close reports the dead medium but still sets the handle to null, so a second close in
    // TearDown does no harm.
    EXPECT_EQ(CloseDataFile(&file_), static_cast<uint32_t>(kFsNotReady));
    EXPECT_EQ(file_, nullptr);
    EXPECT_EQ(PathExists("\\SD card\\open.bin"), 1) << "the files come back with the card";
}

TEST_F(MediaFaultsTest, UsbKeyIsInsertedEmptyThePulledKeyComesBack) {
    EXPECT_FALSE(FsGetMediumFaults(kFsUsbDisk).present);
    // The first insertion makes an empty directory for the key. Later ones must bring back what
    // was there when it was pulled, which the a.rec file checks.
    ASSERT_EQ(FsInsertMedium(kFsUsbDisk), kFsOk);
    EXPECT_TRUE(std::filesystem::is_directory(root_.path() + "/USB HD"));
    root_.Write("USB HD/a.rec", "a");
    FsRemoveMedium(kFsUsbDisk);
    EXPECT_EQ(PathExists("\\USB HD"), 0);
    FsInsertMedium(kFsUsbDisk);
    EXPECT_EQ(PathExists("\\USB HD\\a.rec"), 1);
}

TEST_F(MediaFaultsTest, CreatingTheOutputFileGivesTheStatusOfTheFault) {
    struct Case {
        const char* fault;
        void (*apply)();
        uint8_t status;
    };
    const Case cases[] = {
        {"no room", [] { FsSetMediumCapacity(kFsSdCard, 0); }, 7},
        {"protected", [] { FsSetMediumProtect(kFsSdCard, true); }, 2},
        {"failing", [] { FsSetMediumFail(kFsSdCard, true); }, 3},
        {"removed", [] { FsRemoveMedium(kFsSdCard); }, 3},
    };
    for (const Case& c : cases) {
        // Each case starts from a present card without faults. Clearing and inserting are both
        // done, and "removed" comes last, so the line after the loop puts the card back.
        FsClearMediumFaults();
        FsInsertMedium(kFsSdCard);
        c.apply();
        CreateRecordingFile(1, "\\SD card\\out.rec");
        EXPECT_EQ(gRecordingStatus, c.status) << c.fault;
        // The fixture only closes file_, so this global handle has to be closed here before the
        // next case creates the file again.
        CloseDataFile(&gRecordingFile);
    }
    FsInsertMedium(kFsSdCard);
}

TEST_F(MediaFaultsTest, DamagedMediumChoiceReadsAsTheSdCard) {
    // The saved state is global and outlives the test, so both values are kept and put back at the
    // end.
    const uint8_t use = gSavedState.ActiveUse;
    const uint8_t choice = gSavedState.MediumChoice1;
    gSavedState.ActiveUse = 0;
    // A choice of 255 names no medium. It must fall back to medium 0 before it is used, and the
    // root text must follow the same fallback.
    gSavedState.MediumChoice1 = 255;
    EXPECT_EQ(GetActiveMedium(), 0);
    char root[16];
    CopyActiveMediumRoot(root);
    EXPECT_STREQ(root, "\\SD card");
    gSavedState.ActiveUse = use;
    gSavedState.MediumChoice1 = choice;
}

TEST(MediaSettingsTest, BoardJsonSetsTheMedia) {
    TempRoot root;
    FsClearMediumFaults();
    // One string serves for both readers and takes the message of a refused text, shown here only
    // if the valid settings fail.
    std::string error;
    ASSERT_TRUE(FsApplyMediaSettings(
        R"({"media": {"sd": {"capacity": 5000, "protect": true}, "usb": {"inserted": true, "fail": true}}})", &error))
        << error;
    const FsMediumFaults sd = FsGetMediumFaults(kFsSdCard);
    const FsMediumFaults usb = FsGetMediumFaults(kFsUsbDisk);
    EXPECT_EQ(sd.capacity, 5000);
    EXPECT_TRUE(sd.protect);
    EXPECT_TRUE(usb.present);
    EXPECT_TRUE(usb.fail);
    struct Bad {
        const char* json;
    };
    // The refused texts are a media value that is no object, a negative capacity and a number
    // where a boolean belongs. The -1 that FsSetMediumCapacity takes as "no limit" is not accepted
    // from JSON.
    const Bad bads[] = {{R"({"media": 3})"}, {R"({"media": {"sd": {"capacity": -1}}})"},
                        {R"({"media": {"usb": {"protect": 1}}})"}};
    for (const Bad& bad : bads) EXPECT_FALSE(FsReadMediaSettings(bad.json, &error)) << bad.json;
    // The settings applied above leave a protected card and a failing key in the file layer, which
    // later tests would meet.
    FsClearMediumFaults();
}

}  // namespace
