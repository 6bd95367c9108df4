/*
 * Checks steps that prepare the program at start: building the version and banner texts, swapping
 * in a render plugin, writing web and shell settings to the registry, and resetting the saved
 * configuration. These steps work from global flags and from files below a temporary root, so a
 * test sets those up, calls the step and looks at the result. The registry steps also need a
 * parent key that exists beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "platform/registry/registry.h"
#include "remote/remote_services.h"
#include "runtime/program_entry.h"
#include "runtime/shell_settings.h"
#include "runtime/start_system.h"
#include "runtime/version_text.h"
#include "storage/recorder.h"
#include "support/temp_root.h"

namespace {

class VersionText : public ::testing::Test {
protected:
    void SetUp() override {
        gProductionTest = 0;
        gEditionSuffix[0] = '\0';
        gTenChannelVariant = 0;
    }
    // The suffix and the variant are globals that outlive the fixture, so they are cleared
    // afterwards as well as before.
    void TearDown() override { SetUp(); }
    std::string Version() {
        char text[kFirmwareVersionSize];
        FormatFirmwareVersion(text);
        return text;
    }
    TempRoot root_;
};

TEST_F(VersionText, VersionEndsWithTheProductionMarkAndTheEdition) {
    EXPECT_EQ(Version(), " 2.9(HW2.4)");
    gProductionTest = 1;
    AppendEditionSuffix("_FTP_Flash");
    EXPECT_EQ(Version(), " 2.9(HW2.4) TST_PROD_FTP_Flash");
}

TEST_F(VersionText, VersionIsCutToItsBuffer) {
    gProductionTest = 1;
    // Eight times nine characters are 72, more than the suffix field holds. Appending must leave
    // one byte for the terminator, and the version is then cut a second time to its own buffer.
    for (int i = 0; i < 8; ++i) AppendEditionSuffix("_abcdefgh");
    EXPECT_EQ(strlen(gEditionSuffix), sizeof gEditionSuffix - 1) << "the suffix keeps to its field";
    const std::string version = Version();
    EXPECT_EQ(version.size(), kFirmwareVersionSize - 1);
    EXPECT_EQ(version.rfind(" 2.9(HW2.4) TST_PROD_abcdefgh", 0), 0u);
}

TEST_F(VersionText, BannerNamesTheModel) {
    const struct { uint32_t variant; const char* banner; } kCases[] = {
        {0, "VESKOR QES580 version:"}, {1, "VESKOR QES560 version:"}};
    for (const auto& c : kCases) {
        gTenChannelVariant = c.variant;
        BuildVersionBanner();
        EXPECT_STREQ(gVersionBanner, c.banner);
        EXPECT_TRUE(root_.Exists("FlashDisk/name.dat")) << "created when missing";
    }
    // Joins the banner left by the last turn of the loop, variant 1, with the current version,
    // whose leading space separates the two.
    BuildIdentityText();
    EXPECT_STREQ(gRecorderIdentity, "VESKOR QES560 version: 2.9(HW2.4)");
}

TEST_F(VersionText, BannerStaysEmptyWithoutTheApplicationFolder) {
    // This second root takes the place of the fixture's while it lives, so its folder can be
    // removed without touching root_.
    TempRoot bare;
    std::filesystem::remove_all(bare.path() + "/FlashDisk");
    BuildVersionBanner();
    EXPECT_STREQ(gVersionBanner, "");
}

// A missing file yields the character '0', not the number 0, and of the text 7abc the first byte
// alone counts.
TEST_F(VersionText, FlashVersionIsTheFirstByteOfItsFile) {
    ReadFlashVersionFile();
    EXPECT_EQ(gFlashVersion, '0') << "missing file";
    root_.Write("FlashDisk/Versflash.txt", "7abc");
    ReadFlashVersionFile();
    EXPECT_EQ(gFlashVersion, '7');
}

TEST(RenderPlugin, ReplacementIsSwappedInOnce) {
    TempRoot root;
    root.Write("FlashDisk/System/xamlrenderplugin.dll", "old");
    root.Write("FlashDisk/System/xrrendererddraw.dll", "new");
    SwapRenderPlugin();
    EXPECT_EQ(root.Read("FlashDisk/System/xamlrenderplugin.dll"), "new");
    EXPECT_EQ(root.Read("FlashDisk/System/xamlrenderpluginEx.dll"), "old");
    EXPECT_FALSE(root.Exists("FlashDisk/System/xrrendererddraw.dll"));
    // With the replacement file gone, a second call must change nothing; repeating the renames
    // would push the new plugin over the old one that was kept.
    SwapRenderPlugin();
    EXPECT_EQ(root.Read("FlashDisk/System/xamlrenderplugin.dll"), "new");
    EXPECT_EQ(root.Read("FlashDisk/System/xamlrenderpluginEx.dll"), "old");
}

class WebRoots : public ::testing::Test {
protected:
    void SetUp() override { RegistryLoad("\\FlashDisk\\registry.dat"); }
    void TearDown() override { RegistryUnload(); }
    std::string Text(const char* path, const char* name) {
        RegKey* key = nullptr;
        std::string value = "<missing>";
        if (RegOpenKey(kRegLocalMachine, path, &key) != kRegOk) return value;
        RegGetString(key, name, &value);
        RegCloseKey(key);
        return value;
    }
    uint32_t Number(const char* path, const char* name) {
        RegKey* key = nullptr;
        // Differs from the 0 and 1 the tests expect, so a key that cannot be opened does not pass
        // for a stored 0.
        uint32_t value = 0xDEAD;
        if (RegOpenKey(kRegLocalMachine, path, &key) != kRegOk) return value;
        RegGetNumber(key, name, &value);
        RegCloseKey(key);
        return value;
    }
    TempRoot root_;
};

// A result of 1 reports that the parent key is absent, and the subkey must not have been created
// on the way.
TEST_F(WebRoots, NeedTheServersKeyAndWriteNothingWithout) {
    EXPECT_EQ(ConfigureWebRoots(), 1);
    RegKey* key = nullptr;
    EXPECT_EQ(RegOpenKey(kRegLocalMachine, "\\Comm\\HTTPD\\VROOTS\\/", &key), kRegNotFound);
}

TEST_F(WebRoots, PointAtThePagesTheCardAndTheService) {
    RegKey* key = nullptr;
    ASSERT_EQ(RegCreateKey(kRegLocalMachine, "\\Comm\\HTTPD\\VROOTS", &key), kRegOk);
    RegCloseKey(key);
    ASSERT_EQ(ConfigureWebRoots(), 0);
    // Unloading and loading again makes the values below come from the registry file instead of
    // from memory.
    RegistryUnload();
    RegistryLoad("\\FlashDisk\\registry.dat");  // what was written lasts
    EXPECT_EQ(Text("\\Comm\\HTTPD\\VROOTS", "Default"), "\\FlashDisk\\www\\index.html");
    EXPECT_EQ(Text("\\Comm\\HTTPD\\VROOTS\\/", "Default"), "$REDIRECT");
    EXPECT_EQ(Text("\\Comm\\HTTPD\\VROOTS\\/", "Redirect"), "\\WebService\\index.html");
    EXPECT_EQ(Number("\\Comm\\HTTPD\\VROOTS\\/", "a"), 1u);
    EXPECT_EQ(Text("\\Comm\\HTTPD\\VROOTS\\/FileSystem", "Default"), "\\SD Card\\");
    EXPECT_EQ(Text("\\Comm\\HTTPD\\VROOTS\\/FileSystem", "UserList"), "ADMIN");
    EXPECT_EQ(Text("\\Comm\\HTTPD\\VROOTS\\/WebService", "Default"), "\\FlashDisk\\www\\");
    EXPECT_EQ(Number("\\Comm\\HTTPD\\VROOTS\\/WebService", "A"), 0u);
}

TEST_F(WebRoots, ShellHidesTheTaskBar) {
    RegKey* key = nullptr;
    ConfigureShellSettings();
    EXPECT_EQ(RegOpenKey(kRegLocalMachine, "\\SOFTWARE\\Microsoft\\Shell\\AutoHide", &key), kRegNotFound)
        << "nothing is written without the shell's key";
    ASSERT_EQ(RegCreateKey(kRegLocalMachine, "\\SOFTWARE\\Microsoft\\Shell", &key), kRegOk);
    RegCloseKey(key);
    ConfigureShellSettings();
    EXPECT_EQ(Number("\\SOFTWARE\\Microsoft\\Shell\\AutoHide", "Default"), 1u);
    EXPECT_EQ(Number("\\SOFTWARE\\Microsoft\\Shell\\OnTop", "Default"), 0u);
}

TEST(ConfigurationReset, KeepsTheLanguageAndMarksTheEdition) {
    TempRoot root;
    // The fill makes leftovers visible: a byte the reset missed would read 0x55 instead of 0.
    // Language is set after the fill because it is the value that must survive.
    memset(&gSavedState, 0x55, sizeof gSavedState);
    gSavedState.Language = 2;
    gEditionSuffix[0] = '\0';
    gFtpOnFlash = 0;
    // The request sends LoadStartupState down the reset path. The suffix and gFtpOnFlash were
    // emptied first, so what they hold afterwards comes from that call.
    gResetRequest = 1;
    LoadStartupState();
    gResetRequest = 0;
    EXPECT_EQ(gSavedState.Language, 2);
    EXPECT_EQ(gSavedState.BacklightLevel, 31);
    EXPECT_EQ(gSavedState.FileWindowPath[23], 0) << "the rest of the saved state is cleared (byte 100)";
    EXPECT_EQ(gFtpOnFlash, 1);
    EXPECT_STREQ(gEditionSuffix, "_FTP_Flash");
    gEditionSuffix[0] = '\0';
    gFtpOnFlash = 0;
}

}  // namespace
