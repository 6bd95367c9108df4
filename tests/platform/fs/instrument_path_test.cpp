/*
 * Checks how device paths such as \flashdisk\records map to files below a temporary host root, and
 * which ones are refused. The fixture lays out files, folders whose names differ only by case, and
 * symbolic links that lead inside, across and out of a medium. One table of paths feeds two tests:
 * the first compares the resolver's result, the second hands the refused rows to the calls that
 * open, create and look up, and checks that the host tree is unchanged. The remaining tests cover
 * existence, a medium folder that is itself a link, and the folder of each medium.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs/instrument_fs.h"
#include "platform/fs/fs_temp_root.h"

namespace {

namespace fs = std::filesystem;

class FsPathTest : public FsTempRoot {
protected:
    void SetUp() override {
        FsTempRoot::SetUp();
        WriteHostFile("FlashDisk/Records/Test0001.rec", "r");
        WriteHostFile("FlashDisk/Setup.INI", "s");
        // The escape takes as many hex digits as follow, so it ends here only because a dot comes
        // next.
        WriteHostFile("FlashDisk/Mesure\xC9.txt", "m");  // E acute in Windows-1252
        WriteHostFile("SD card/Data/Log.csv", "l");
        // Both folders must exist side by side for the exact-match rows, which takes a host file
        // system that tells case apart.
        fs::create_directories(Host("FlashDisk/Mixed"));
        fs::create_directories(Host("FlashDisk/mixed"));
        fs::create_directories(outside_ / "Sub");
        fs::create_directory_symlink(outside_, Host("FlashDisk/Outside"));
        // Sits one level deeper than Outside, so a check of just the first name below the medium
        // would miss it.
        fs::create_directory_symlink(outside_, Host("FlashDisk/Records/DeepLink"));
        // The target is still below the root but on another medium, so it shows that the limit for
        // links is the medium and not the root.
        fs::create_directory_symlink(Host("SD card"), Host("FlashDisk/ToCard"));
        // A relative target is read from the link's own folder, so this leads to
        // FlashDisk/Records.
        fs::create_directory_symlink("Records", Host("FlashDisk/Inside"));
        // The target does not exist; creating a file through this link would make it in outside_,
        // which the refusal test looks for.
        fs::create_symlink(outside_ / "missing.txt", Host("FlashDisk/Dangling.txt"));
    }
};

struct PathCase {
    const char* path;
    FsError error;
    const char* host;  // below ROOT, when resolved
    FsMedium medium;
};

// Rows with an error also go through FsOpen and FsCreateFolder, so the error must be the one that
// the resolver and both calls give. The Below.txt row resolves although its parent Setup.INI is a
// file: resolving maps names and does not check that a parent is a folder.
const PathCase kPathCases[] = {
    // Existing components take the host's spelling, whatever the case given.
    {"\\FlashDisk\\Records\\Test0001.rec", kFsOk, "FlashDisk/Records/Test0001.rec", kFsFlashDisk},
    {"\\flashdisk\\RECORDS\\test0001.REC", kFsOk, "FlashDisk/Records/Test0001.rec", kFsFlashDisk},
    {"\\FLASHDISK\\setup.ini", kFsOk, "FlashDisk/Setup.INI", kFsFlashDisk},
    {"\\sd CARD\\data\\LOG.CSV", kFsOk, "SD card/Data/Log.csv", kFsSdCard},
    // Separators: slashes, doubled, mixed, trailing.
    {"/flashdisk/records/test0001.rec", kFsOk, "FlashDisk/Records/Test0001.rec", kFsFlashDisk},
    {"\\\\FlashDisk\\\\Records//Test0001.rec", kFsOk, "FlashDisk/Records/Test0001.rec", kFsFlashDisk},
    {"\\FlashDisk/Records\\", kFsOk, "FlashDisk/Records", kFsFlashDisk},
    {"\\FlashDisk", kFsOk, "FlashDisk", kFsFlashDisk},
    {"\\flashdisk\\", kFsOk, "FlashDisk", kFsFlashDisk},
    {"/sd card/", kFsOk, "SD card", kFsSdCard},
    // What does not exist keeps the spelling given, below a matched folder.
    {"\\flashdisk\\records\\NEW.rec", kFsOk, "FlashDisk/Records/NEW.rec", kFsFlashDisk},
    {"\\SD CARD\\DATA\\New Folder\\New.txt", kFsOk, "SD card/Data/New Folder/New.txt", kFsSdCard},
    {"\\FlashDisk\\Setup.INI\\Below.txt", kFsOk, "FlashDisk/Setup.INI/Below.txt", kFsFlashDisk},
    // An exact match wins over one that differs by case.
    {"\\FlashDisk\\Mixed", kFsOk, "FlashDisk/Mixed", kFsFlashDisk},
    {"\\FlashDisk\\mixed", kFsOk, "FlashDisk/mixed", kFsFlashDisk},
    // Only ASCII letters fold: E acute does not match e acute.
    {"\\FlashDisk\\MESURE\xC9.TXT", kFsOk, "FlashDisk/Mesure\xC9.txt", kFsFlashDisk},
    {"\\FlashDisk\\mesure\xE9.txt", kFsOk, "FlashDisk/mesure\xE9.txt", kFsFlashDisk},
    // A link that stays inside its medium is followed like a folder.
    {"\\flashdisk\\INSIDE\\test0001.rec", kFsOk, "FlashDisk/Inside/Test0001.rec", kFsFlashDisk},
    // The USB key is not inserted.
    {"\\USB HD\\Data.txt", kFsPathNotFound, nullptr, kFsUsbDisk},
    {"/usb hd/", kFsPathNotFound, nullptr, kFsUsbDisk},
    {"\\USB HD", kFsPathNotFound, nullptr, kFsUsbDisk},
    // Never leaves the medium, never a drive, never relative.
    {"\\FlashDisk\\..\\SD card\\Data", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\Records\\..", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\.\\Records", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\Records\\.\\", kFsInvalidName, nullptr, kFsFlashDisk},
    {"C:\\FlashDisk\\Setup.INI", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\C:\\Setup.INI", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\Setup.INI:stream", kFsInvalidName, nullptr, kFsFlashDisk},
    {"", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\", kFsInvalidName, nullptr, kFsFlashDisk},
    {"//", kFsInvalidName, nullptr, kFsFlashDisk},
    {"FlashDisk\\Setup.INI", kFsInvalidName, nullptr, kFsFlashDisk},
    {"Records\\Test0001.rec", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\Windows\\Setup.INI", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDiskX\\Setup.INI", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\SD\\Data", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\root\\FlashDisk", kFsInvalidName, nullptr, kFsFlashDisk},
    // Links that lead out of the medium, at any depth, or nowhere.
    {"\\FlashDisk\\Outside", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\flashdisk\\outside\\sub\\New.txt", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\Outside\\New.txt", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\records\\deeplink\\New.txt", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\ToCard\\Data\\Log.csv", kFsInvalidName, nullptr, kFsFlashDisk},
    {"\\FlashDisk\\Dangling.txt", kFsInvalidName, nullptr, kFsFlashDisk},
};

TEST_F(FsPathTest, ResolvesTableOfPaths) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.path);
        std::string host = "untouched";
        // Starts as a medium that no resolving row expects, so a resolver that leaves it unset
        // fails the comparison.
        FsMedium medium = kFsUsbDisk;
        ASSERT_EQ(FsResolvePath(c.path, &host, &medium), c.error);
        // The host column is null in refused rows, so the loop has to move on before it reaches
        // Host(c.host).
        if (c.error != kFsOk) continue;
        EXPECT_EQ(host, Host(c.host).string());
        EXPECT_EQ(medium, c.medium);
    }
}

// A refused path creates nothing, neither a file nor a folder, anywhere.
TEST_F(FsPathTest, RefusedPathsAreNeverOpened) {
    const size_t before = CountEverything();
    for (const PathCase& c : kPathCases) {
        // Rows that resolve are left out because creating them could change the count.
        if (c.error == kFsOk) continue;
        SCOPED_TRACE(c.path);
        FsFile* file = nullptr;
        EXPECT_EQ(FsOpen(c.path, kFsCreateAlways, &file), c.error);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(FsCreateFolder(c.path), c.error);
        EXPECT_FALSE(FsExists(c.path));
    }
    EXPECT_EQ(CountEverything(), before);
    EXPECT_FALSE(fs::exists(outside_ / "missing.txt"));
}

// A refused path and a missing file both answer false: Outside\Sub is a real folder behind the
// link, yet it neither exists nor is a folder here.
TEST_F(FsPathTest, ExistenceFollowsHostNamesWithoutCase) {
    struct Case {
        const char* path;
        bool exists;
        bool folder;
    } const cases[] = {
        {"\\flashdisk\\records\\TEST0001.REC", true, false},
        {"\\FLASHDISK\\RECORDS", true, true},
        {"\\sd card", true, true},
        {"\\FlashDisk\\Records\\Test0002.rec", false, false},
        {"\\USB HD", false, false},
        {"\\FlashDisk\\Outside\\Sub", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FsExists(c.path), c.exists);
        EXPECT_EQ(FsIsFolder(c.path), c.folder);
    }
}

// The medium folder itself may be a link, as long as it stays in ROOT.
TEST_F(FsPathTest, MediumFolderLinkMustStayInRoot) {
    fs::create_directories(root_ / "Stick");
    fs::create_directory_symlink(outside_, Host("USB HD"));
    std::string host;
    EXPECT_EQ(FsResolvePath("\\USB HD\\New.txt", &host), kFsInvalidName);
    FsFile* file = nullptr;
    EXPECT_EQ(FsOpen("\\USB HD\\New.txt", kFsCreateAlways, &file), kFsInvalidName);
    EXPECT_FALSE(fs::exists(outside_ / "New.txt"));

    // Removes the link itself and leaves its target alone; the name must be free, or making the
    // next link throws.
    fs::remove(Host("USB HD"));
    fs::create_directory_symlink(root_ / "Stick", Host("USB HD"));
    EXPECT_EQ(FsResolvePath("\\usb hd\\New.txt", &host), kFsOk);
    EXPECT_EQ(host, Host("USB HD/New.txt").string());
}

// The folder of a medium is known even when the medium is absent: the USB path is given while
// FsMediumPresent is false for it.
TEST_F(FsPathTest, MediaAndTheirFolders) {
    EXPECT_EQ(FsMediumFolder(kFsFlashDisk), Host("FlashDisk").string());
    EXPECT_EQ(FsMediumFolder(kFsSdCard), Host("SD card").string());
    EXPECT_EQ(FsMediumFolder(kFsUsbDisk), Host("USB HD").string());
    EXPECT_TRUE(FsMediumPresent(kFsFlashDisk));
    EXPECT_TRUE(FsMediumPresent(kFsSdCard));
    EXPECT_FALSE(FsMediumPresent(kFsUsbDisk));
}

}  // namespace
