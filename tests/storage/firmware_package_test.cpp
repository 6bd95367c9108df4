// The release package from the USB key on a temporary root with the real
// file layer: what it installs, and every damaged or hostile package left
// without effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/instrument_media.h"
#include "storage/firmware_package.h"
#include "support/firmware_package_builder.h"
#include "support/temp_root.h"

namespace {

// The flash disk copy made during an install has to be gone afterwards, so this key path is the
// only place where the package itself stays.
const char kPackage[] = "USB HD/VersionQES580_560_2.1.bin";

class FirmwarePackage : public ::testing::Test {
protected:
    // Medium faults belong to the file layer, not to the fixture, so they are cleared before and
    // after each test or one test's fault would reach the next. The key's directory is made here
    // by hand, and the two flash disk files are the baseline that ExpectUnchanged compares with.
    void SetUp() override {
        FsClearMediumFaults();
        std::filesystem::create_directories(root_.path() + "/USB HD");
        root_.Write("FlashDisk/qes580.exe", "old program");
        root_.Write("FlashDisk/police.bin", "old font");
    }
    void TearDown() override { FsClearMediumFaults(); }
    std::vector<std::string> FlashDisk() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_.path() + "/FlashDisk")) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives names in no specified order; sorting lets a test compare the
        // whole listing with a literal list, so a leftover file shows up as well as a missing one.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The absence of new.txt matters as much as the two old files: it leads the refused packages,
    // so finding it would mean entries were written before the later ones had been checked.
    void ExpectUnchanged() const {
        EXPECT_EQ(root_.Read("FlashDisk/qes580.exe"), "old program");
        EXPECT_EQ(root_.Read("FlashDisk/police.bin"), "old font");
        EXPECT_FALSE(root_.Exists("FlashDisk/new.txt"));
    }
    TempRoot root_;
};

TEST_F(FirmwarePackage, TwoEntriesGiveTwoFilesAndTheCopyGoes) {
    root_.Write(kPackage, BuildFirmwarePackage({{"qes580.exe", "new program"}, {"police.bin", std::string(300, 'f')}}));
    EXPECT_EQ(InstallFirmwarePackage(), 0);
    EXPECT_EQ(root_.Read("FlashDisk/qes580.exe"), "new program");
    EXPECT_EQ(root_.Read("FlashDisk/police.bin"), std::string(300, 'f'));
    EXPECT_EQ(FlashDisk(), (std::vector<std::string>{"police.bin", "qes580.exe"})) << "no copy, no temporary file";
}

TEST_F(FirmwarePackage, TheFirstPackageInListingOrderIsTaken) {
    // The two names differ in the case of their first letters. In plain byte order 'V' comes
    // before 'v' and b would win; the expected winner is a, so both the match and the order ignore
    // case.
    root_.Write("USB HD/VersionQES580_560_b.bin", BuildFirmwarePackage({{"qes580.exe", "the program from b"}}));
    root_.Write("USB HD/versionqes580_560_a.bin", BuildFirmwarePackage({{"qes580.exe", "the program from a"}}));
    EXPECT_EQ(InstallFirmwarePackage(), 0);
    EXPECT_EQ(root_.Read("FlashDisk/qes580.exe"), "the program from a");
}

// Every one of these is refused before any file of the flash disk changes.
TEST_F(FirmwarePackage, DamagedOrHostilePackagesChangeNothing) {
    const std::string good = BuildFirmwarePackage({{"new.txt", "first"}, {"qes580.exe", "new program"}});
    std::string flipped = good;
    // The bit is changed after the package was built, so its length stays the same and only the
    // check can disagree with the contents.
    flipped[3] ^= 1;
    // An entry is its name, a zero byte, the size in decimal, a zero byte and the data. This one
    // claims 90 bytes where only the 11 of "new program" come before the check line. It is sealed
    // after being assembled, so the check itself matches and the size has to be tested on its own.
    const std::string sizePastCheck =
        SealFirmwarePackage(FirmwareEntryBytes("new.txt", "first") + "qes580.exe" + std::string(1, '\0') + "90" +
                            std::string(1, '\0') + "new program");
    struct Case {
        const char* name;
        std::string package;
    };
    const Case cases[] = {
        {"last byte cut", good.substr(0, good.size() - 1)},
        {"bad check", flipped},
        {"no check line", FirmwareEntryBytes("new.txt", "first") + std::string(30, ' ')},
        {"path in a name", BuildFirmwarePackage({{"new.txt", "first"}, {"..\\qes580.exe", "x"}})},
        {"drive in a name", BuildFirmwarePackage({{"new.txt", "first"}, {"C:qes580.exe", "x"}})},
        {"separator in a name", BuildFirmwarePackage({{"new.txt", "first"}, {"sub/qes580.exe", "x"}})},
        {"size past the check", sizePastCheck},
        {"size not a number", SealFirmwarePackage(FirmwareEntryBytes("new.txt", "first") + "qes580.exe" +
                                                  std::string(1, '\0') + "1x" + std::string(1, '\0') +
                                                  std::string(40, 'p'))},
    };
    for (const Case& c : cases) {
        root_.Write(kPackage, c.package);
        EXPECT_EQ(InstallFirmwarePackage(), 1) << c.name;
        ExpectUnchanged();
        std::vector<FirmwareEntry> entries;
        // The parser is also called directly on the same bytes, which ties the refusal to the
        // contents and not to the file handling around them.
        EXPECT_FALSE(ParseFirmwarePackage(reinterpret_cast<const uint8_t*>(c.package.data()), c.package.size(),
                                          &entries))
            << c.name;
        // A refusal hands back no entries at all, even where a well-formed new.txt comes first, so
        // a caller cannot act on half a package.
        EXPECT_TRUE(entries.empty()) << c.name;
    }
}

TEST_F(FirmwarePackage, NoKeyNoPackageOrAnUnreadableKeyIsAFailure) {
    EXPECT_EQ(InstallFirmwarePackage(), 1) << "no package";
    // The package is valid and larger than the earlier ones, so the failure that follows comes
    // from the medium fault set on the next line.
    root_.Write(kPackage, BuildFirmwarePackage({{"qes580.exe", std::string(5000, 'n')}}));
    FsSetMediumFail(kFsUsbDisk, true);
    EXPECT_EQ(InstallFirmwarePackage(), 1) << "a key that cannot be read";
    FsClearMediumFaults();
    ExpectUnchanged();
    // Cleared first, so that the 1 expected below can only have been set by CheckFirmwarePackage,
    // which reports through this global and not through a return value.
    gFirmwareUpdateFailed = 0;
    std::filesystem::remove_all(root_.path() + "/USB HD");
    CheckFirmwarePackage();
    EXPECT_EQ(gFirmwareUpdateFailed, 1) << "no key";
}

TEST(FirmwarePackageParser, EntriesLieInsideTheBuffer) {
    // Twenty bytes of data put the start of c.bin 29 bytes before the check line (5 for the name,
    // 2 for "20", 2 zero bytes, 20 of data), clear of the 20-byte limit. The empty b.bin is short
    // too, but c.bin follows it.
    const std::string last(20, 'z');
    const std::string package = BuildFirmwarePackage({{"a.bin", "12345"}, {"b.bin", ""}, {"c.bin", last}});
    std::vector<FirmwareEntry> entries;
    ASSERT_TRUE(ParseFirmwarePackage(reinterpret_cast<const uint8_t*>(package.data()), package.size(), &entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.bin");
    // Offsets count from the start of the package, and an entry holds no copy of its data, so the
    // buffer must outlive the use of the entries.
    EXPECT_EQ(package.substr(entries[0].offset, entries[0].size), "12345");
    EXPECT_EQ(entries[1].size, 0u);
    EXPECT_EQ(package.substr(entries[2].offset, entries[2].size), last);
}

// The format reads no entry that starts within 20 bytes of the check line:
// such an entry refuses the package rather than being left out unseen.
TEST(FirmwarePackageParser, AnEntryTooShortToBeReadRefusesThePackage) {
    // The c.bin entry takes 5 + 1 + 1 + 1 + 3 = 11 bytes, so it starts within the 20-byte limit.
    const std::string package = BuildFirmwarePackage({{"a.bin", std::string(30, 'a')}, {"c.bin", "xyz"}});
    std::vector<FirmwareEntry> entries;
    EXPECT_FALSE(ParseFirmwarePackage(reinterpret_cast<const uint8_t*>(package.data()), package.size(), &entries));
    // A bare line end before the check line is not taken for a short entry: the package is
    // accepted with its single entry. The vector is reused from the refused parse, so the count of
    // 1 also shows that nothing was left in it.
    const std::string padded = SealFirmwarePackage(FirmwareEntryBytes("a.bin", std::string(30, 'a')) + "\r\n");
    EXPECT_TRUE(ParseFirmwarePackage(reinterpret_cast<const uint8_t*>(padded.data()), padded.size(), &entries));
    EXPECT_EQ(entries.size(), 1u);
}

}  // namespace
