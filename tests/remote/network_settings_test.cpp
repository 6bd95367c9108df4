// The Ethernet, FTP and USB values in the registry, the address parse and
// the address check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "remote/network_settings.h"
#include "remote/remote_services.h"
#include "support/temp_root.h"

namespace {

// The key that the Ethernet tests seed and inspect directly. It has to be the one the functions
// under test use, or their reads would find nothing.
constexpr char kTcpIp[] = "Comm\\AX88772B1\\Parms\\TcpIp";

// Gives each test a registry loaded afresh under its own TempRoot. The registry and the g...
// settings are globals that outlive a test, so SetUp puts both into a known state. As a member,
// root_ exists before SetUp runs and is still there when TearDown unloads.
class NetworkSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        RegistryUnload();
        ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
        gFtpOnFlash = 0;
        gEthernetDhcpEnabled = 0;
        strcpy(gDhcpAddressText, "0");
        memset(gEthernetAddressBytes, 0, sizeof gEthernetAddressBytes);
    }
    void TearDown() override { RegistryUnload(); }

    // What the file holds, read back after a fresh load.
    static void Reload() {
        // Unloading first drops the values held in memory, so a later check passes only if the
        // function under test got its value into the file.
        RegistryUnload();
        ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
    }
    // The key is created when it is missing, so tests can seed values under it straight away. The
    // caller owns the handle and closes it with RegCloseKey.
    static RegKey* Key(const char* path) {
        RegKey* key = nullptr;
        EXPECT_EQ(RegCreateKey(kRegLocalMachine, path, &key), kRegOk);
        return key;
    }
    static std::vector<std::string> Multi(const char* path, const char* name) {
        RegKey* key = Key(path);
        std::vector<std::string> items;
        EXPECT_EQ(RegGetMultiString(key, name, &items), kRegOk) << name;
        RegCloseKey(key);
        return items;
    }
    // Opens the key instead of creating it, so that asking leaves the registry unchanged. A
    // missing key counts as a missing value.
    static bool Has(const char* path, const char* name) {
        RegKey* key = nullptr;
        if (RegOpenKey(kRegLocalMachine, path, &key) != kRegOk) return false;
        RegType type;
        const bool found = RegGetType(key, name, &type) == kRegOk;
        RegCloseKey(key);
        return found;
    }
    static void SetMulti(const char* path, const char* name, const std::string& item) {
        RegKey* key = Key(path);
        ASSERT_EQ(RegSetMultiString(key, name, {item}), kRegOk);
        RegCloseKey(key);
    }

    TempRoot root_;
};

// The parser refuses nothing: 300 keeps its low byte, 300 - 256 = 44, and a field that is empty,
// absent or made of letters becomes 0.
TEST(EthernetAddressParse, EachFieldIsTheLowByteOfItsDigits) {
    const struct {
        const char* text;
        uint8_t bytes[4];
    } cases[] = {
        {"192.168.1.10", {192, 168, 1, 10}},
        {"010.001.002.003", {10, 1, 2, 3}},
        {"", {0, 0, 0, 0}},
        {"10.2", {10, 2, 0, 0}},
        {"300.1.1.1", {44, 1, 1, 1}},
        {"1..2.3", {1, 0, 2, 3}},
        {"a.b.c.d", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The nines show that all four bytes are written: "10.2" must turn the last two into 0,
        // not leave them alone.
        uint8_t bytes[4] = {9, 9, 9, 9};
        ParseEthernetAddress(c.text, bytes);
        EXPECT_EQ(memcmp(bytes, c.bytes, 4), 0) << c.text;
    }
}

// Stricter than the parse above, which turns "a.b.c.d" and "" into zeros where this check returns
// -1. Leading zeros pass as long as the field has at most three digits: "010" is accepted, "0001"
// is not.
TEST(EthernetAddressCheck, OnlyFourDottedFieldsOfOneToThreeDigitsUpTo255) {
    const struct {
        const char* text;
        int result;
    } cases[] = {
        {"192.168.1.10", 0},   {"0.0.0.0", 0},       {"255.255.255.255", 0}, {"010.001.002.003", 0},
        {"192.168.1", -1},     {"1.2.3", -1},        {"192.168.1.256", -1},  {"256.1.1.1", -1},
        {"192..168.1.10", -1}, {"a.b.c.d", -1},      {"1.2.3.4.5", -1},      {".1.2.3.4", -1},
        {"1.2.3.4.", -1},      {" 1.2.3.4", -1},     {"+1.2.3.4", -1},       {"1.2.3.4 ", -1},
        {"0001.2.3.4", -1},    {"1.2.3.-4", -1},     {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidateIpAddressText(c.text), c.result) << '"' << c.text << '"';
    EXPECT_EQ(ValidateIpAddressText(nullptr), -1);
}

// Goes both ways: the writers' values are checked in their stored form after a reload, then
// LoadEthernetSettings has to turn the same values back into bytes.
TEST_F(NetworkSettingsTest, AddressesAreWrittenAsOneItemMultiStringsAndLoadedAsBytes) {
    WriteEthernetIpAddress("192.168.1.10");
    WriteEthernetSubnetMask("255.255.255.0");
    WriteEthernetGateway("192.168.1.1");
    gEthernetDhcpEnabled = 1;
    WriteEthernetDhcpFlag();
    Reload();
    EXPECT_EQ(Multi(kTcpIp, "IpAddress"), std::vector<std::string>{"192.168.1.10"});
    EXPECT_EQ(Multi(kTcpIp, "SubNetMask"), std::vector<std::string>{"255.255.255.0"});
    EXPECT_EQ(Multi(kTcpIp, "DefaultGateway"), std::vector<std::string>{"192.168.1.1"});
    RegKey* key = Key(kTcpIp);
    uint32_t dhcp = 0;
    EXPECT_EQ(RegGetNumber(key, "EnableDHCP", &dhcp), kRegOk);
    EXPECT_EQ(dhcp, 1u);
    uint32_t bytes = 0;
    EXPECT_EQ(RegGetDataSize(key, "IpAddress", &bytes), kRegOk);
    // The text has 12 characters and one closing zero, so 13 * 2 = 26 bytes; no second zero for
    // the end of the list is counted.
    EXPECT_EQ(bytes, 26u);  // (12 + 1) wide characters
    RegCloseKey(key);

    // Cleared so that the 1 expected below can only come from the registry.
    gEthernetDhcpEnabled = 0;
    LoadEthernetSettings();
    // The global array holds address, subnet mask and gateway in this order, four bytes each.
    const uint8_t expected[12] = {192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1};
    EXPECT_EQ(memcmp(gEthernetAddressBytes, expected, 12), 0);
    EXPECT_EQ(gEthernetDhcpEnabled, 1);
}

// Twenty digits and their zero take 21 * 2 = 42 bytes, just over the limit. The 64-character
// buffer could hold them, so the limit is the reader's own, and "stale" shows that a refused value
// still empties the text.
TEST_F(NetworkSettingsTest, AValueOver40BytesReadsAsMissing) {
    const struct {
        std::string item;
        const char* read;
    } cases[] = {
        {"1234567890123456789", "1234567890123456789"},  // 40 bytes with its zero
        {"12345678901234567890", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SetMulti(kTcpIp, "IpAddress", c.item);
        char text[64] = "stale";
        ReadEthernetIpAddress(text, sizeof text);
        EXPECT_STREQ(text, c.read) << c.item;
    }
}

// Addresses and flag behave differently when nothing is stored: the bytes are reset to 0, while
// the flag keeps the 1 it had before the load.
TEST_F(NetworkSettingsTest, MissingValuesGiveEmptyTextsAndZeroBytesAndKeepTheDhcpFlag) {
    gEthernetDhcpEnabled = 1;
    memset(gEthernetAddressBytes, 7, sizeof gEthernetAddressBytes);
    LoadEthernetSettings();
    for (uint8_t byte : gEthernetAddressBytes) EXPECT_EQ(byte, 0);
    EXPECT_EQ(gEthernetDhcpEnabled, 1);
    EXPECT_STREQ(gDhcpAddressText, "");
    char text[32] = "stale";
    ReadEthernetGateway(text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(NetworkSettingsTest, TheDhcpAddressIsReadAgainOnlyWhileItBeginsWithZero) {
    RegKey* key = Key(kTcpIp);
    ASSERT_EQ(RegSetNumber(key, "EnableDHCP", 1), kRegOk);
    ASSERT_EQ(RegSetString(key, "DhcpIPAddress", "0.0.0.0"), kRegOk);
    ReadEthernetDhcpFlag();
    EXPECT_STREQ(gDhcpAddressText, "0.0.0.0");
    ASSERT_EQ(RegSetString(key, "DhcpIPAddress", "10.0.0.7"), kRegOk);
    ReadDhcpAddress();
    EXPECT_STREQ(gDhcpAddressText, "10.0.0.7");
    ASSERT_EQ(RegSetString(key, "DhcpIPAddress", "10.0.0.8"), kRegOk);
    ReadDhcpAddress();
    EXPECT_STREQ(gDhcpAddressText, "10.0.0.7");
    RegCloseKey(key);
}

// A reset selects the flash root; without one the SD card is chosen. When the root is already the
// SD card, the upload value is not written either, which is how the third case tells that the
// settings were left alone.
TEST_F(NetworkSettingsTest, TheFtpRootFollowsAResetOrTheSdCard) {
    const struct {
        const char* before;  // null: no value yet
        uint8_t reset;
        const char* after;
        bool uploadWritten;
    } cases[] = {
        {nullptr, 0, "\\SD card", true},
        {"\\FlashDisk\\", 0, "\\SD card", true},
        {"\\SD card", 0, "\\SD card", false},
        {"\\SD card", 1, "\\FlashDisk\\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "none");
        RegKey* ftp = Key("Comm");
        // Removes what the previous case wrote. An AllowAnonymousUpload left over would make the
        // third case find a value that its own run did not write.
        RegDeleteKey(ftp, "ftpd");
        RegCloseKey(ftp);
        if (c.before) SetMulti("Comm\\ftpd", "DefaultDir", c.before);
        gFtpOnFlash = c.reset;
        ConfigureFtpServer();
        Reload();
        EXPECT_EQ(Multi("Comm\\ftpd", "DefaultDir"), std::vector<std::string>{c.after});
        EXPECT_EQ(Has("Comm\\ftpd", "AllowAnonymousUpload"), c.uploadWritten);
    }
}

TEST_F(NetworkSettingsTest, TheUsbOnTheGoDriverIsChosen) {
    SelectUsbOtgDriver();
    Reload();
    const struct {
        const char* key;
        const char* dll;
    } cases[] = {
        {"Drivers\\BuiltIn\\USBEHCI1", "_libnvusbh.dll"},
        {"Drivers\\BuiltIn\\USBFN", "_libnvusbf.dll"},
        {"Drivers\\BuiltIn\\USBOTG", "libnvusbotg.dll"},
    };
    for (const auto& c : cases) {
        // Key creates a missing entry, so a driver that was not written shows up as a failed read
        // of "Dll" below.
        RegKey* key = Key(c.key);
        std::string dll;
        EXPECT_EQ(RegGetString(key, "Dll", &dll), kRegOk) << c.key;
        EXPECT_EQ(dll, c.dll);
        RegCloseKey(key);
    }
}

}  // namespace
