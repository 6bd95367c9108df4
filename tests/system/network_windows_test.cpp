// The network settings and WLAN windows as a user works them, by touches on
// the board socket from the configuration page: addresses typed on the
// keypad and found in FlashDisk/registry.dat, DHCP with the board's lease,
// the MAC lines, and a WLAN joined with a key typed on the masked keyboard
// that no file, answer, tree or log line ever holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"

namespace {

using Lines = std::vector<std::string>;

class Lab : public ScreenLab {
public:
    using ScreenLab::ScreenLab;

    // Waits until a line of the window holds text.
    bool WaitText(const std::string& className, const std::string& text, int timeoutMs = InstrumentProcess::kWaitMs) {
        return process_.WaitUntil([&] { return Holds(className, text); }, timeoutMs);
    }
    bool Holds(const std::string& className, const std::string& text) {
        for (const std::string& line : Window(className))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Keys of the numeric keypad by their number (10 the point, 18 OK, 19 cancel).
    bool Keypad(const std::string& keys, int last) {
        if (!WaitWindow("Wnd_Num", true)) return false;
        for (char c : keys)
            if (!Tap("Wnd_Num", "btngrdNum_" + std::to_string(c == '.' ? 10 : c - '0'))) return false;
        return Tap("Wnd_Num", "btngrdNum_" + std::to_string(last)) && WaitWindow("Wnd_Num", false);
    }
    bool OpenNetworkWindow() {
        return process_.Command("page 3") == "ok page 3 Page_Config" && WaitWindow("Page_Config", true) &&
               Tap("Page_Config", "btngrdReseau_0") && WaitWindow("Wnd_Network", true);
    }
};

constexpr char kTcpIp[] = "Comm\\AX88772B1\\Parms\\TcpIp";

std::string Registry(Lab& lab) { return ReadFile(lab.process().root() / "FlashDisk/registry.dat"); }

// The registry's value once it reads value (the file is written after the
// window shows the change), or the last one read.
std::string RegistryBecomes(Lab& lab, const std::string& key, const std::string& name, const std::string& value) {
    std::string read;
    lab.process().WaitUntil([&] { return (read = RegistryValue(Registry(lab), key, name)) == value; });
    return read;
}

// The board's `wlan` answer once it reads expected, or the last one.
std::string WlanBecomes(Lab& lab, const std::string& expected) {
    std::string read;
    lab.process().WaitUntil([&] { return (read = lab.process().Command("wlan")) == expected; });
    return read;
}

TEST(NetworkWindowByTouch, AddressesTypedOnTheKeypadDhcpAndTheMacLine) {
    Lab lab("network-window");
    lab.process().PlaceFile("board.json", R"({"ethernet": {"mac": "00-0E-C6-AA-BB-01", "dhcp_address": "10.1.2.3"}})");
    ASSERT_TRUE(lab.process().StartAndWaitReady());
    ASSERT_TRUE(lab.OpenNetworkWindow());
    EXPECT_TRUE(lab.Holds("Wnd_Network", "\"Adresse MAC: 00-0E-C6-AA-BB-01\""));
    // No WLAN interface: no adapter choice.
    EXPECT_FALSE(lab.Holds("Wnd_Network", "rbtgrdEthernet_0"));

    ASSERT_TRUE(lab.Tap("Wnd_Network", "btngrdIP_0"));
    ASSERT_TRUE(lab.Keypad("10.0.0.1", 18));
    EXPECT_EQ(RegistryBecomes(lab, kTcpIp, "IpAddress", "multi \"10.0.0.1%00\""), "multi \"10.0.0.1%00\"");
    EXPECT_TRUE(lab.WaitText("Wnd_Network", "\"Adresse IP\t010.000.000.001\""));
    // The pre-filled text kept as it is still writes plain decimal.
    ASSERT_TRUE(lab.Tap("Wnd_Network", "btngrdIP_0"));
    ASSERT_TRUE(lab.Keypad("", 18));
    EXPECT_EQ(RegistryValue(Registry(lab), kTcpIp, "IpAddress"), "multi \"10.0.0.1%00\"");

    // Refused texts and a cancel leave the registry as it was.
    const struct {
        const char* button;
        const char* keys;
        int last;
        bool refused;
    } entries[] = {
        {"btngrdIP_0", "192.168.1.300", 18, true},
        {"btngrdIP_1", "255.255.0", 18, true},
        {"btngrdIP_0", "192.168.5.5", 19, false},
    };
    const std::string before = Registry(lab);
    for (const auto& e : entries) {
        ASSERT_TRUE(lab.Tap("Wnd_Network", e.button)) << e.keys;
        ASSERT_TRUE(lab.Keypad(e.keys, e.last)) << e.keys;
        if (e.refused) {
            ASSERT_TRUE(lab.WaitWindow("Wnd_Info", true)) << e.keys;
            EXPECT_TRUE(lab.Holds("Wnd_Info", "Adresse IP invalide"));
            ASSERT_TRUE(lab.Tap("Wnd_Info", "btnInfo"));
            ASSERT_TRUE(lab.WaitWindow("Wnd_Info", false));
        }
        EXPECT_EQ(Registry(lab), before) << e.keys;
    }

    // DHCP: the adapter is rebound and holds the board's lease at once.
    ASSERT_TRUE(lab.Tap("Wnd_Network", "chkgrdNetwork_0"));
    EXPECT_TRUE(lab.WaitText("Wnd_Network", "\"DHCP 10.1.2.3\""));
    EXPECT_EQ(RegistryBecomes(lab, kTcpIp, "EnableDHCP", "number 1"), "number 1");
    EXPECT_EQ(RegistryBecomes(lab, kTcpIp, "DhcpIPAddress", "multi \"10.1.2.3%00\""), "multi \"10.1.2.3%00\"");
    EXPECT_FALSE(lab.Holds("Wnd_Network", "btngrdIP_0"));
    ASSERT_TRUE(lab.Tap("Wnd_Network", "btngrdNetwork_2"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Network", false));
    EXPECT_TRUE(lab.WaitText("Page_Config", "R\xC3\xA9seau 10.1.2.3"));
    ASSERT_EQ(lab.process().Stop(), 0);
}

constexpr char kKey[] = "secret123";

TEST(WlanWindowByTouch, JoinWithAMaskedKeyDropFailForgetAndNoKeyAnywhere) {
    Lab lab("wlan-window");
    lab.process().PlaceFile(
        "board.json",
        std::string(R"({"wlan": {"networks": [)") +
            R"({"ssid": "Lab", "auth": "WPA2PSK", "cipher": "AES", "key": ")" + kKey + R"(", "quality": 76},)" +
            R"({"ssid": "Guest", "auth": "WPAPSK", "cipher": "TKIP", "key": "guestkey1", "quality": 26}]}})");
    ASSERT_TRUE(lab.process().StartAndWaitReady());
    ASSERT_TRUE(lab.OpenNetworkWindow());
    EXPECT_TRUE(lab.Holds("Wnd_Network", "rbtgrdEthernet_1"));
    ASSERT_TRUE(lab.Tap("Wnd_Network", "rbtgrdEthernet_1"));
    EXPECT_TRUE(lab.WaitText("Wnd_Network", "\"Adresse MAC: 00-13-EF-58-00-01\""));
    ASSERT_TRUE(lab.Tap("Wnd_Network", "btngrdIP_3"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_SSID", true));
    EXPECT_TRUE(lab.Holds("Wnd_SSID", " Grid Lab "));
    EXPECT_TRUE(lab.Holds("Wnd_SSID", " Grid Guest "));
    // The list's signal icons are the flash disk's pictures, placed at start.
    for (int bars = 1; bars <= 4; ++bars) {
        const std::string icon = ReadFile(lab.process().root() / ("FlashDisk/Pictures/WiFi_" + std::to_string(bars) + ".png"));
        EXPECT_EQ(icon.substr(0, 4), "\x89PNG") << bars;
    }

    // Lab: the question, yes, the panel preset for WPA2-PSK with AES.
    ASSERT_TRUE(lab.Tap("Wnd_SSID", "Lab"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Attention", true));
    EXPECT_TRUE(lab.Holds("Wnd_Attention", "Voulez vous vous connecter \xC3\xA0 Lab ?"));
    ASSERT_TRUE(lab.Tap("Wnd_Attention", "btngrdAttention_2"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Attention", false));
    ASSERT_TRUE(lab.WaitText("Wnd_SSID", "btngrdWifi_8 visible checked"));
    EXPECT_TRUE(lab.Holds("Wnd_SSID", "btngrdWifi_13 visible checked"));
    ASSERT_TRUE(lab.Tap("Wnd_SSID", "btngrdWifi_3"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Texte", true));
    ASSERT_TRUE(lab.Type(kKey));
    EXPECT_TRUE(lab.Holds("Wnd_Texte", "\"\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
                                       "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\""));
    ASSERT_TRUE(lab.Tap("Wnd_Texte", "btnTexteExit"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Texte", false));
    EXPECT_TRUE(lab.WaitText("Wnd_SSID", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"));
    ASSERT_TRUE(lab.Tap("Wnd_SSID", "btngrdWifi_16"));
    EXPECT_TRUE(lab.WaitText("Wnd_SSID", "\"Connexion \xC3\xA9tablie\""));
    const std::string connected = "ok wlan adapter=present state=connected network=Lab quality=76 stored=Lab";
    EXPECT_EQ(WlanBecomes(lab, connected), connected);
    // The next scan names the connected network with its address, listed once.
    EXPECT_TRUE(lab.WaitText("Wnd_SSID", "\"connect\xC3\xA9 Lab IP 192.168.4.20\""));
    int labs = 0;
    for (const std::string& line : lab.Window("Wnd_SSID")) labs += line.find(" Grid Lab ") != std::string::npos;
    EXPECT_EQ(labs, 1);
    // The page's network line is refreshed on its own pass.
    EXPECT_TRUE(lab.WaitText("Page_Config", "Wi-Fi 192.168.4.20\""));
    for (const std::string& line : lab.Window("Page_Config")) {
        if (line.find("Wi-Fi 192.168.4.20") != std::string::npos) {
            EXPECT_EQ(line.find(" clipped"), std::string::npos);
        }
    }
    const std::filesystem::path stored = lab.process().root() / "FlashDisk/wifibis.txt";
    lab.process().WaitUntil([&] { return ReadFile(stored) == "Lab\n"; });
    EXPECT_EQ(ReadFile(stored), "Lab\n");

    // The access point goes away.
    EXPECT_EQ(lab.process().Command("wlan drop"), "ok wlan dropped");
    EXPECT_TRUE(lab.WaitText("Wnd_SSID", "\"D\xC3\xA9" "connect\xC3\xA9\""));

    // Guest with a wrong key.
    ASSERT_TRUE(lab.WaitText("Wnd_SSID", " Grid Guest "));
    ASSERT_TRUE(lab.Tap("Wnd_SSID", "Guest"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Attention", true));
    ASSERT_TRUE(lab.Tap("Wnd_Attention", "btngrdAttention_2"));
    ASSERT_TRUE(lab.WaitText("Wnd_SSID", "btngrdWifi_7 visible checked"));
    ASSERT_TRUE(lab.Tap("Wnd_SSID", "btngrdWifi_3"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Texte", true));
    ASSERT_TRUE(lab.Type("wrong"));
    ASSERT_TRUE(lab.Tap("Wnd_Texte", "btnTexteExit"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Texte", false));
    ASSERT_TRUE(lab.Tap("Wnd_SSID", "btngrdWifi_16"));
    EXPECT_TRUE(lab.WaitText("Wnd_SSID", "\"Connexion \xC3\xA9" "chou\xC3\xA9" "e\""));

    // Forget: the question, yes, the window closes and nothing is stored.
    ASSERT_TRUE(lab.Tap("Wnd_SSID", "btngrdSSID_1"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Attention", true));
    ASSERT_TRUE(lab.Tap("Wnd_Attention", "btngrdAttention_2"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_SSID", false));
    const std::string forgotten = "ok wlan adapter=present state=disconnected stored=";
    EXPECT_EQ(WlanBecomes(lab, forgotten), forgotten);
    std::string registry;
    lab.process().WaitUntil([&] {
        registry = Registry(lab);
        return registry.find("Connections") == std::string::npos && registry.find("\\Profiles\\") == std::string::npos;
    });
    EXPECT_EQ(registry.find("Connections"), std::string::npos);
    EXPECT_EQ(registry.find("\\Profiles\\"), std::string::npos);

    // No key in the tree, the board's answers, any file or the log.
    for (const std::string& line : lab.process().ListCommand("tree")) EXPECT_EQ(line.find(kKey), std::string::npos);
    EXPECT_EQ(lab.process().Command("wlan").find(kKey), std::string::npos);
    ASSERT_EQ(lab.process().Stop(), 0);
    const std::string key(kKey);
    const std::u16string wide(key.begin(), key.end());
    const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(lab.process().root())) {
        // board.json is the access point's side: its key is the lab's.
        if (!entry.is_regular_file() || entry.path().filename() == "board.json") continue;
        const std::string bytes = ReadFile(entry.path());
        EXPECT_EQ(bytes.find(key), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(utf16), std::string::npos) << entry.path();
    }
    EXPECT_EQ(lab.process().Log().find(kKey), std::string::npos);
}

}  // namespace
