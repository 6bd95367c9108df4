// The network settings as the flash disk keeps them (FlashDisk/registry.dat,
// read with a small reader of its text form), and the WLAN adapter as the
// board socket shows it.
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"

namespace {

// A registry file as the instrument writes it: the lines, then their CRC-32.
std::string RegistryFile(const std::string& lines) {
    // The heading line is part of the body, so the checksum covers it as well as the lines passed
    // in.
    const std::string body = "QESREG 1\n" + lines;
    // The longest text is 19 bytes: nine for "checksum ", eight digits, the line end and the
    // terminator.
    char checksum[32];
    snprintf(checksum, sizeof checksum, "checksum %08lX\n",
             crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    // The checksum line comes last and is not part of its own sum.
    return body + checksum;
}

// Starts and stops the instrument once, so that the tests read a registry file no running process
// is still writing. It returns void because gtest's ASSERT macros need that, and a failed one
// leaves only this function.
void RunOnce(InstrumentProcess& instrument) {
    ASSERT_TRUE(instrument.StartAndWaitReady());
    ASSERT_EQ(instrument.Stop(), 0);
}

// The key is written without its HKEY_LOCAL_MACHINE root, and the value is the file's own text
// with the type word in front.
struct Expected {
    const char* key;
    const char* name;
    const char* value;
};

// Values are compared whole, so the leading underscore on two of the three driver names counts.
const Expected kAfterStart[] = {
    {"Comm\\ftpd", "DefaultDir", "multi \"\\SD card%00\""},
    {"Comm\\ftpd", "AllowAnonymousUpload", "number 1"},
    {"Drivers\\BuiltIn\\USBEHCI1", "Dll", "string \"_libnvusbh.dll\""},
    {"Drivers\\BuiltIn\\USBFN", "Dll", "string \"_libnvusbf.dll\""},
    {"Drivers\\BuiltIn\\USBOTG", "Dll", "string \"libnvusbotg.dll\""},
};

TEST(SystemNetworkSettings, AStartChoosesTheUsbDriverAndServesTheSdCardByFtp) {
    InstrumentProcess instrument;
    RunOnce(instrument);
    const std::string file = ReadFile(instrument.root() / "FlashDisk/registry.dat");
    for (const Expected& e : kAfterStart) EXPECT_EQ(RegistryValue(file, e.key, e.name), e.value) << e.key;
    // Only the section's heading is looked for, whatever values it holds.
    EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\Comm\\AX88772B1\\Parms\\TcpIp]\n"), std::string::npos);
}

TEST(SystemNetworkSettings, APowerKeyResetServesTheFlashDiskAndKeepsTheAddresses) {
    InstrumentProcess instrument;
    // Placed before the start, with a fixed address and the SD card as FTP folder: the first has
    // to survive the reset, the second has to be replaced.
    instrument.PlaceFile("FlashDisk/registry.dat",
                         RegistryFile("[HKEY_LOCAL_MACHINE\\Comm\\AX88772B1\\Parms\\TcpIp]\n"
                                      "\"IpAddress\" = multi \"192.168.1.10%00\"\n"
                                      "\"EnableDHCP\" = number 0\n"
                                      "[HKEY_LOCAL_MACHINE\\Comm\\ftpd]\n"
                                      "\"DefaultDir\" = multi \"\\SD card%00\"\n"));
    // Pin 30 reading 0 is what sets this start apart as a reset.
    instrument.PlaceFile("board.json", R"({"pins": {"30": 0}})");
    RunOnce(instrument);
    const std::string file = ReadFile(instrument.root() / "FlashDisk/registry.dat");
    // The file was seeded with the SD card here, so this value can only come from the start.
    EXPECT_EQ(RegistryValue(file, "Comm\\ftpd", "DefaultDir"), "multi \"\\FlashDisk\\%00\"");
    EXPECT_EQ(RegistryValue(file, "Comm\\ftpd", "AllowAnonymousUpload"), "number 1");
    EXPECT_EQ(RegistryValue(file, "Comm\\AX88772B1\\Parms\\TcpIp", "IpAddress"), "multi \"192.168.1.10%00\"");
    EXPECT_EQ(RegistryValue(file, "Drivers\\BuiltIn\\USBOTG", "Dll"), "string \"libnvusbotg.dll\"");
}

constexpr char kSecretKey[] = "s3cret-Passphrase";

// Two access points; the flash disk holds a configuration for the open one,
// as the platform stored it (its name is kept in hex below the keys).
void PlaceLab(InstrumentProcess& instrument) {
    // Both networks are in range, but only LabOpen has a stored configuration. LabSecure is there
    // to give the instrument a key that must not leak.
    instrument.PlaceFile("board.json", std::string(R"({"wlan": {"networks": [)") +
                                           R"({"ssid": "LabOpen", "auth": "open", "cipher": "none", "quality": 64},)" +
                                           R"({"ssid": "LabSecure", "auth": "WPA2PSK", "cipher": "AES", "key": ")" +
                                           kSecretKey + R"(", "quality": 90}]}})");
    // TheMarkerFileForgetsEveryStoredNetwork spells out this same path, so the two must change
    // together.
    const std::string interface = "SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\{7C0E5A21-3B4D-4F6A-9E18-2D3C4B5A6F70}";
    // The network appears in three places that must agree: the connection, the interface's
    // ProfileList and its profile. The hex key names are the letters of LabOpen, 4C for L, 61 for
    // a and so on.
    instrument.PlaceFile(
        "FlashDisk/registry.dat",
        RegistryFile("[HKEY_LOCAL_MACHINE\\Comm\\Connmgr\\Settings\\Connections\\4C61624F70656E]\n"
                     "\"Name\" = string \"LabOpen\"\n"
                     "\"Type\" = binary 01B468858E857B4BB3DF0FD4927F131B\n"
                     "[HKEY_LOCAL_MACHINE\\" + interface + "]\n"
                     "\"ProfileList\" = multi \"LabOpen%00\"\n"
                     "[HKEY_LOCAL_MACHINE\\" + interface + "\\Profiles\\4C61624F70656E]\n"
                     "\"Name\" = string \"LabOpen\"\n"
                     "\"SSID\" = string \"LabOpen\"\n"
                     "\"Authentication\" = string \"open\"\n"
                     "\"Encryption\" = string \"none\"\n"
                     "\"ConnectionType\" = string \"ESS\"\n"));
}

TEST(SystemWlan, AStoredNetworkInRangeIsJoinedAndShownWithoutAnyKey) {
    InstrumentProcess instrument;
    PlaceLab(instrument);
    ASSERT_TRUE(instrument.StartAndWaitReady());
    const std::string joined = instrument.Command("wlan");
    // The quality of 64 is the one board.json gives LabOpen.
    EXPECT_EQ(joined, "ok wlan adapter=present state=connected network=LabOpen quality=64 stored=LabOpen");
    EXPECT_EQ(instrument.Command("wlan drop"), "ok wlan dropped");
    // Dropping the link takes the network and quality out of the answer but leaves the stored
    // name.
    EXPECT_EQ(instrument.Command("wlan"), "ok wlan adapter=present state=disconnected stored=LabOpen");
    // Depends on the drop above: with no link left, a second one is refused.
    EXPECT_EQ(instrument.Command("wlan drop"), "error wlan not connected");
    EXPECT_EQ(instrument.Command("wlan join"), "error usage: wlan | wlan drop");
    ASSERT_EQ(instrument.Stop(), 0);
    // Searched after the stop, so that the lines logged while shutting down are covered too.
    EXPECT_EQ(instrument.Log().find(kSecretKey), std::string::npos);
}

TEST(SystemWlan, WithoutAccessPointsThereIsNoAdapter) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    // No board.json is placed here, so no access point is described.
    EXPECT_EQ(instrument.Command("wlan"), "ok wlan adapter=absent");
    ASSERT_EQ(instrument.Stop(), 0);
}

TEST(SystemWlan, TheMarkerFileForgetsEveryStoredNetwork) {
    InstrumentProcess instrument;
    PlaceLab(instrument);
    // The marker is empty: its presence alone has to trigger the forgetting.
    instrument.PlaceFile("FlashDisk/wifi.txt", "");
    RunOnce(instrument);
    const std::string file = ReadFile(instrument.root() / "FlashDisk/registry.dat");
    EXPECT_EQ(file.find("Connections"), std::string::npos);
    EXPECT_EQ(file.find("\\Profiles"), std::string::npos);
    // The list itself stays in the registry, emptied, while the connection and profile sections
    // are gone.
    EXPECT_EQ(RegistryValue(file, "SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\{7C0E5A21-3B4D-4F6A-9E18-2D3C4B5A6F70}",
                            "ProfileList"),
              "multi \"\"");
    // With the marker gone, the second start on the same files shows that the networks were really
    // erased and not just skipped for one run.
    std::filesystem::remove(instrument.root() / "FlashDisk/wifi.txt");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_EQ(instrument.Command("wlan"), "ok wlan adapter=present state=disconnected stored=");
    ASSERT_EQ(instrument.Stop(), 0);
}

}  // namespace
