// The network settings and WLAN windows on the headless application: the
// address, MAC and WLAN texts, the icon thresholds and presets, the
// notification sequences, and both windows worked by their buttons on the
// registry and the simulated WLAN, in the six languages.
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/wlan/net_adapters.h"
#include "platform/registry/registry.h"
#include "platform/wlan/wlan.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "remote/network_settings.h"
#include "remote/remote_services.h"
#include "support/temp_root.h"
#include "tests/ui/shell/shell_fixture.h"
#include "tests/ui/shell/top_window.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/text_keypad.h"
#include "ui/system/page_config.h"
#include "ui/system/wnd_network.h"
#include "ui/system/wnd_ssid.h"

namespace {

// Relative to the local machine root; the fixture writes the addresses here and reads back what
// the windows stored.
constexpr char kTcpIpKey[] = "Comm\\AX88772B1\\Parms\\TcpIp";
// A 32-byte name, the longest the platform gives.
constexpr char kLongSsid[] = "Laboratoire-Mesures-Etage3-Nord";

// ------------------------------------------------------------ pure rules

TEST(NetworkTexts, AddressButtonsAndTheDhcpLine) {
    // The language is a global that the formatters read for their words, so the test sets it first
    // and puts it back to 0 at the end.
    gSavedState.Language = 0;
    const uint8_t bytes[4] = {192, 168, 1, 10};
    const struct {
        int row;
        const char* text;
    } rows[] = {
        {0, "Adresse IP\t192.168.001.010"},
        {1, "Masque \t192.168.001.010"},  // one blank before the mask's tab
        {2, "Passerelle\t192.168.001.010"},
    };
    char text[kNetworkTextLength];
    for (const auto& r : rows) {
        FormatAddressButtonText(r.row, bytes, text, sizeof text);
        EXPECT_STREQ(text, r.text);
    }
    FormatDhcpText("10.1.2.3", text, sizeof text);
    EXPECT_STREQ(text, "DHCP 10.1.2.3");
    // "DHCP " and the 40 digits would make 45 characters; the text ends after 39, so 34 of the
    // digits remain.
    FormatDhcpText("0123456789012345678901234567890123456789", text, sizeof text);
    EXPECT_EQ(std::strlen(text), 39u);  // cut at 39
    gSavedState.Language = 2;
    FormatAddressButtonText(1, bytes, text, sizeof text);
    EXPECT_STREQ(text, "Maske \t192.168.001.010");
    gSavedState.Language = 0;
}

// The window shows each part with three digits, but the stored form must lose the leading zeros:
// many address parsers take a leading zero as octal, so that "010" would mean 8 instead of 10.
TEST(NetworkTexts, AValidAddressIsWrittenInPlainDottedDecimal) {
    const std::pair<const char*, const char*> cases[] = {
        {"010.000.000.001", "10.0.0.1"},
        {"10.0.0.1", "10.0.0.1"},
        {"192.168.001.010", "192.168.1.10"},
        {"255.255.255.000", "255.255.255.0"},
        {"000.000.000.000", "0.0.0.0"},
    };
    for (const auto& [typed, written] : cases) {
        EXPECT_EQ(ValidateIpAddressText(typed), 0) << typed;
        EXPECT_EQ(PlainDottedAddress(typed), written) << typed;
    }
    // One fault in each: a part above 255, too few parts, too many, an empty part, a letter, no
    // text at all, and a part of four digits.
    for (const char* refused : {"192.168.1.300", "10.0.0", "10.0.0.1.2", "10..0.1", "1a.0.0.1", "", "0010.0.0.1"})
        EXPECT_NE(ValidateIpAddressText(refused), 0) << refused;
}

// An adapter counts when its name and its type both fit the view, 0 for wired and 1 for WLAN. The
// address is written as two-digit capital hex, and a lone dash stands in when nothing fits.
TEST(NetworkTexts, TheMacLineOfTheAdapterInView) {
    gSavedState.Language = 0;
    NetAdapter wired{"AX88772B1", kNetAdapterEthernet, {0x00, 0x0E, 0xC6, 0x01, 0xAB, 0xFF}, "10.0.0.1"};
    NetAdapter wireless{"NETRTWLANU1", kNetAdapterWireless, {0x00, 0xE0, 0x4C, 0x81, 0x92, 0xA7}, "0.0.0.0"};
    NetAdapter other{"AX88772B1", kNetAdapterWireless, {1, 2, 3, 4, 5, 6}, ""};  // wrong type for wired
    NetAdapter later{"AX88772B1", kNetAdapterEthernet, {9, 9, 9, 9, 9, 9}, ""};
    const struct {
        std::vector<NetAdapter> adapters;
        int wlan;
        const char* text;
    } cases[] = {
        {{wired, wireless}, 0, "Adresse MAC:\n00-0E-C6-01-AB-FF"},
        {{wired, wireless}, 1, "Adresse MAC:\n00-E0-4C-81-92-A7"},
        {{wired}, 1, "Adresse MAC:\n-"},
        {{other}, 0, "Adresse MAC:\n-"},
        {{wired, later}, 0, "Adresse MAC:\n09-09-09-09-09-09"},  // a later match replaces an earlier one
    };
    char text[100];
    for (const auto& c : cases) {
        FormatMacLine(c.adapters, c.wlan, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

// Each icon covers a quarter of the scale with its upper end included: 25 still shows icon 1 and
// 26 shows icon 2. The cases sit on both sides of each limit.
TEST(WlanTexts, SignalIconsByQuality) {
    const std::pair<uint32_t, int> cases[] = {{0, 1},  {25, 1}, {26, 2}, {50, 2}, {51, 3},
                                              {75, 3}, {76, 4}, {100, 4}};
    for (const auto& [quality, icon] : cases)
        EXPECT_EQ(std::string(WlanSignalIcon(quality)), "\\FLASHDISK\\Pictures\\WiFi_" + std::to_string(icon) + ".png")
            << quality;
}

// Each number picks the child index of a button in the panel and the keyword for the connection: 7
// and 4 give button 8 with WPA2PSK and button 13 with AES. A number without a button gives -1 and
// a null keyword, so nothing is preselected.
TEST(WlanTexts, PresetsByThePlatformsDefaultAlgorithms) {
    const struct {
        uint32_t authentication, cipher;
        int securityButton;
        const char* security;
        int encryptionButton;
        const char* encryption;
    } cases[] = {
        {1, 0, 5, "open", 10, "none"},   {2, 1, 6, "shared", 11, "WEP"}, {4, 2, 7, "WPAPSK", 12, "TKIP"},
        {7, 4, 8, "WPA2PSK", 13, "AES"}, {3, 5, -1, nullptr, -1, nullptr}, {8, 0x100, -1, nullptr, -1, nullptr},
    };
    for (const auto& c : cases) {
        const WlanPreset p = WlanPresetFor(c.authentication, c.cipher);
        EXPECT_EQ(p.securityButton, c.securityButton) << c.authentication;
        EXPECT_EQ(p.encryptionButton, c.encryptionButton) << c.cipher;
        // Null keywords compare as empty text, which lets the cases without a preset use the same
        // check.
        EXPECT_STREQ(p.security ? p.security : "", c.security ? c.security : "");
        EXPECT_STREQ(p.encryption ? p.encryption : "", c.encryption ? c.encryption : "");
    }
    // The simulated adapter numbers its keywords as the platform does.
    EXPECT_EQ(WlanAuthenticationValue("WPA2PSK"), 7u);
    EXPECT_EQ(WlanCipherValue("AES"), 4u);
    EXPECT_EQ(WlanCipherValue("none"), 0u);
}

TEST(WlanTexts, QuestionsPromptAndStateLineKeepAWholeLongName) {
    // The words differ from language to language, so the checks look just for the part that holds
    // the name. In the question, true names the network touched and false the connected one.
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        char text[200];
        FormatConnectQuestion(true, kLongSsid, "Other", text, sizeof text);
        EXPECT_NE(std::string(text).find(std::string("\n") + kLongSsid + " ?"), std::string::npos) << text;
        FormatConnectQuestion(false, kLongSsid, "Other", text, sizeof text);
        EXPECT_NE(std::string(text).find("\nOther ?"), std::string::npos) << text;  // the connected one
        FormatKeyPrompt(kLongSsid, text, sizeof text);
        EXPECT_NE(std::string(text).find(std::string("  ") + kLongSsid), std::string::npos) << text;
        FormatConnectedLine(kLongSsid, "192.168.100.200", text, sizeof text);
        EXPECT_NE(std::string(text).find(std::string(kLongSsid) + "\nIP 192.168.100.200"), std::string::npos);
    }
    gSavedState.Language = 0;
    char text[200];
    FormatConnectedLine("Lab", "10.0.0.9", text, sizeof text);
    EXPECT_STREQ(text, "connect\xE9 Lab\nIP 10.0.0.9");
    const uint8_t raw[32] = {'A', 'b', 0, 'c'};
    // The name ends at the zero byte even though the given length of 4 reaches beyond it.
    EXPECT_EQ(SsidText(raw, 4), "Ab");
    // A length of 40 is more than the 32 bytes a network name can have, so the function has to
    // limit it and not read on.
    EXPECT_EQ(SsidText(reinterpret_cast<const uint8_t*>(kLongSsid), 40), std::string(kLongSsid).substr(0, 32));
}

// ------------------------------------------------------- on the screen

class NetworkWindows : public TopWindowFixture {
protected:
    // The registry is loaded before SetStatic writes to it, and the WLAN globals are cleared
    // because the windows keep their state in them from one opening to the next.
    void SetUp() override {
        TopWindowFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
        gWlanAdapterShown = 0;
        gWlanConnected = 0;
        gWlanLastFailure = 0;
        gWlanRequest = 0;
        gEthernetDhcpEnabled = 0;
        std::strcpy(gDhcpAddressText, "0");
        SetStatic("192.168.1.10", "255.255.255.0", "192.168.1.1");
    }
    // The windows go first, while the WLAN handle they work with is still open. Then the handle is
    // closed, the adapter stopped and, last of all, the registry unloaded.
    void TearDown() override {
        CloseAllPopups();
        Settle();
        if (gWlanHandle) WlanCloseHandle(gWlanHandle);
        gWlanHandle = nullptr;
        gWlanInterfaces.clear();
        gWlanInterfacePresent = 0;
        WlanStopAdapter();
        gSavedState.Language = 0;
        RegistryUnload();
    }

    static void SetStatic(const char* address, const char* mask, const char* gateway) {
        RegKey* key = nullptr;
        ASSERT_EQ(RegCreateKey(kRegLocalMachine, kTcpIpKey, &key), kRegOk);
        // Each address is stored as a multi-string with one entry, which is why Value returns a
        // list.
        RegSetMultiString(key, "IpAddress", {address});
        RegSetMultiString(key, "SubNetMask", {mask});
        RegSetMultiString(key, "DefaultGateway", {gateway});
        RegSetNumber(key, "EnableDHCP", 0);
        RegCloseKey(key);
    }
    static std::vector<std::string> Value(const char* name) {
        RegKey* key = nullptr;
        std::vector<std::string> items;
        // An absent key gives an empty list, which does not equal the expected one-entry lists of
        // the tests.
        if (RegOpenKey(kRegLocalMachine, kTcpIpKey, &key) != kRegOk) return items;
        RegGetMultiString(key, name, &items);
        RegCloseKey(key);
        return items;
    }
    // Takes the networks as the inside of a JSON array. A test may call it again to change what
    // the next scan finds.
    void StartWlan(const std::string& networks) {
        std::string error;
        ASSERT_TRUE(WlanStartAdapter("{\"wlan\": {\"networks\": [" + networks + "]}}", &error)) << error;
        ASSERT_EQ(InitWlan(), kWlanOk);
    }
    static void StartBoardNetwork(const std::string& json) {
        std::string error;
        ASSERT_TRUE(NetStartAdapters(json, &error)) << error;
    }

    // Keys of the numeric keypad, then OK (18) or cancel (19).
    static void TypeOnKeypad(const char* keys, int last) {
        ASSERT_EQ(TopClass(), "Wnd_Num");
        // A digit presses the button of its own number and the dot presses button 10: "10." clicks
        // 1, 0 and 10. With an empty string nothing but the last key is pressed, so the pre-filled
        // text is taken as it stands.
        for (const char* c = keys; *c; ++c) Click(Named<IXRButton>(("btngrdNum_" + std::to_string(*c == '.' ? 10 : *c - '0')).c_str()).Get());
        Click(Named<IXRButton>(("btngrdNum_" + std::to_string(last)).c_str()).Get());
    }
    // Runs the posted notifications until the state line reads text.
    static bool WaitState(const char* text) {
        // The outcome comes from the adapter's side at a time of its own, so the loop dispatches
        // and yields until the line matches. The bound turns an outcome that does not come into a
        // failed test instead of an endless wait.
        for (int i = 0; i < 200000; ++i) {
            Dispatch();
            if (std::strcmp(gWlanStateLine, text) == 0) return true;
            std::this_thread::yield();
        }
        return false;
    }
    static int ListCount() {
        auto list = Named<IXRListBox>("lstSSID");
        XRPtr<IXRUIElementCollection> items;
        // -1 means that the list could not be read, which 0 for an empty list would hide.
        int count = -1;
        if (list && SUCCEEDED(list->GetItems(&items))) items->GetCount(&count);
        return count;
    }
    std::vector<std::string> FilesHolding(const std::string& text) const {
        // Widens byte by byte, which is right for plain ASCII texts such as the keys used here.
        // Files are searched for both forms, since a key could be stored as bytes or as UTF-16.
        std::u16string wide(text.begin(), text.end());
        const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find(text) != std::string::npos || bytes.find(utf16) != std::string::npos)
                found.push_back(entry.path().string());
        }
        return found;
    }

    // As a member it exists before SetUp loads the registry and is destroyed after TearDown has
    // unloaded it, so the files stay in place for the whole test.
    TempRoot root;
};

TEST_F(NetworkWindows, TheStaticAddressesAndAnEntryWrittenInPlainDecimal) {
    Open(kNetworkWindow);
    ASSERT_EQ(TopClass(), "Wnd_Network");
    auto ip = Named<IXRGrid>("grdIP");
    EXPECT_EQ(Text(Child(ip, 0)), u"Adresse IP\t192.168.001.010");
    EXPECT_EQ(Text(Child(ip, 1)), u"Masque \t255.255.255.000");
    EXPECT_EQ(Text(Child(ip, 2)), u"Passerelle\t192.168.001.001");
    EXPECT_EQ(Text(Named<IXRCheckBox>("chkgrdNetwork_0").Get()), u"DHCP");
    // Child 3 is the button to the Wi-Fi networks, which has no use without a WLAN interface.
    EXPECT_FALSE(Shown(Child(ip, 3)));
    // Without a WLAN interface there is nothing to choose.
    EXPECT_FALSE(Shown(Named<IXRRadioButton>("rbtgrdEthernet_0").Get()));
    EXPECT_FALSE(Shown(Named<IXRRadioButton>("rbtgrdEthernet_1").Get()));

    Press("grdIP", 0);
    TypeOnKeypad("10.0.0.1", 18);
    EXPECT_EQ(Value("IpAddress"), std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(Text(Child(ip, 0)), u"Adresse IP\t010.000.000.001");
    // The pre-filled text kept as it stands: "010.000.000.001" is written as 10.0.0.1.
    Press("grdIP", 0);
    TypeOnKeypad("", 18);
    EXPECT_EQ(Value("IpAddress"), std::vector<std::string>{"10.0.0.1"});
    Press("grdIP", 2);
    TypeOnKeypad("10.0.0.254", 18);
    EXPECT_EQ(Value("DefaultGateway"), std::vector<std::string>{"10.0.0.254"});
}

// Two ways out that must not write: a refused address brings up a message, and cancel returns to
// the network window. Address and mask are both read after every case, so a write to the wrong row
// would show as well.
TEST_F(NetworkWindows, RefusedAndCancelledEntriesLeaveTheRegistryAlone) {
    Open(kNetworkWindow);
    const struct {
        int row;
        const char* keys;
        int last;
        bool refused;
    } cases[] = {
        {0, "192.168.1.300", 18, true},
        {1, "255.255.0", 18, true},
        {0, "10.0.0.1", 19, false},  // cancelled after digits were typed
    };
    for (const auto& c : cases) {
        Press("grdIP", c.row);
        TypeOnKeypad(c.keys, c.last);
        EXPECT_EQ(TopClass(), c.refused ? "Wnd_Info" : "Wnd_Network") << c.keys;
        if (c.refused) {
            // Compares the first 18 characters, the length of the expected words. A refused mask
            // brings the same opening words as a refused address.
            EXPECT_EQ(std::u16string(gInfoText).substr(0, 18), u"Adresse IP invalid");
            // Two layers come down before the next case: the message first, then the window under
            // it, so that the address buttons can be pressed again.
            CloseAllMessageWindows();
            ClosePopup(0);
            Settle();
        }
        EXPECT_EQ(Value("IpAddress"), std::vector<std::string>{"192.168.1.10"});
        EXPECT_EQ(Value("SubNetMask"), std::vector<std::string>{"255.255.255.0"});
    }
}

// The click has to do two things: store EnableDHCP and have the adapter fetch its lease, since the
// text then shows the address just obtained. The static rows make no sense under DHCP and are
// hidden until the second click.
TEST_F(NetworkWindows, DhcpIsReboundSoTheWindowShowsTheLeasedAddress) {
    StartBoardNetwork(R"({"ethernet": {"mac": "00-0E-C6-AA-BB-01", "dhcp_address": "10.20.30.40"}})");
    Open(kNetworkWindow);
    EXPECT_EQ(Text(Child(Named<IXRGrid>("grdNetwork"), 4)), u"Adresse MAC:\n00-0E-C6-AA-BB-01");
    Click(Named<IXRCheckBox>("chkgrdNetwork_0").Get());
    RegKey* key = nullptr;
    ASSERT_EQ(RegOpenKey(kRegLocalMachine, kTcpIpKey, &key), kRegOk);
    uint32_t dhcp = 0;
    EXPECT_EQ(RegGetNumber(key, "EnableDHCP", &dhcp), kRegOk);
    RegCloseKey(key);
    EXPECT_EQ(dhcp, 1u);
    EXPECT_EQ(Text(Named<IXRCheckBox>("chkgrdNetwork_0").Get()), u"DHCP 10.20.30.40");
    auto ip = Named<IXRGrid>("grdIP");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(Child(ip, i)));
    Click(Named<IXRCheckBox>("chkgrdNetwork_0").Get());
    EXPECT_EQ(Text(Named<IXRCheckBox>("chkgrdNetwork_0").Get()), u"DHCP");
    EXPECT_TRUE(Shown(Child(ip, 0)));
    // The simulated wired adapter is not reset by TearDown, so an empty description replaces it
    // here.
    StartBoardNetwork("{}");
}

TEST_F(NetworkWindows, TheWlanAdapterInViewIsKeptFromOneOpeningToTheNext) {
    StartWlan(R"({"ssid": "Lab", "auth": "WPA2PSK", "cipher": "AES", "key": "secret123", "quality": 76})");
    Open(kNetworkWindow);
    EXPECT_TRUE(Shown(Named<IXRRadioButton>("rbtgrdEthernet_1").Get()));
    // Set before the switch to the WLAN view, so the check below shows that the switch leaves the
    // wired adapter's address alone.
    std::strcpy(gDhcpAddressText, "10.9.9.9");  // read while DHCP was on
    Click(Named<IXRRadioButton>("rbtgrdEthernet_1").Get());
    EXPECT_EQ(gWlanAdapterShown, 1);
    EXPECT_STREQ(gDhcpAddressText, "10.9.9.9");  // not marked unread by the WLAN view
    auto ip = Named<IXRGrid>("grdIP");
    EXPECT_FALSE(Shown(Named<IXRCheckBox>("chkgrdNetwork_0").Get()));
    EXPECT_TRUE(Shown(Child(ip, 3)));
    // The tree description is UTF-8, so the accented letter takes two bytes here, while the state
    // line holds it as the single byte E9.
    EXPECT_NE(DescribeElementTree(Child(ip, 3)).find("\"R\xC3\xA9seaux Wi-Fi\""), std::string::npos);
    EXPECT_EQ(Text(Child(Named<IXRGrid>("grdNetwork"), 4)), u"Adresse MAC:\n00-13-EF-58-00-01");
    // Closes the window. The choice lives in gWlanAdapterShown and not in the window, so the one
    // opened next starts in the WLAN view.
    Press("grdNetwork", 2);
    EXPECT_NE(TopClass(), "Wnd_Network");
    Open(kNetworkWindow);
    EXPECT_EQ(Text(Child(Named<IXRGrid>("grdNetwork"), 4)), u"Adresse MAC:\n00-13-EF-58-00-01");
    bool checked = false;
    Named<IXRRadioButton>("rbtgrdEthernet_1")->GetIsChecked(&checked);
    EXPECT_TRUE(checked);
    Press("grdIP", 3);
    EXPECT_EQ(TopClass(), "Wnd_SSID");
}

// Two networks that differ in authentication, cipher and key, so a wrong preset shows. The tests
// touch them by position: 0 is Lab and 1 is Guest. The qualities 76 and 26 give different icons.
constexpr char kTwoNetworks[] =
    R"({"ssid": "Lab", "auth": "WPA2PSK", "cipher": "AES", "key": "secret123", "quality": 76},)"
    R"({"ssid": "Guest", "auth": "WPAPSK", "cipher": "TKIP", "key": "guestkey1", "quality": 26})";

// Follows one key through its whole life: typed on the keypad, shown as bullets, used to connect,
// then looked for in the globals, the element tree and the files. The steps build on one another
// and cannot be reordered.
TEST_F(NetworkWindows, AKeyTypedMaskedJoinsAndIsWipedEverywhere) {
    StartWlan(kTwoNetworks);
    Open(kSsidWindow);
    ASSERT_EQ(TopClass(), "Wnd_SSID");
    uint32_t period = 0;
    EXPECT_TRUE(TimerSet(kTimerSsidScan, &period));
    EXPECT_EQ(period, kSsidScanPeriodMs);
    ASSERT_EQ(ListCount(), 2);
    EXPECT_FALSE(Shown(Named<IXRGrid>("grdWifi").Get()));
    // Touch "Lab" and answer yes: the panel preset by the network.
    Named<IXRListBox>("lstSSID")->SetSelectedIndex(0);
    Dispatch();
    Settle();
    ASSERT_EQ(TopClass(), "Wnd_Attention");
    EXPECT_EQ(std::u16string(gAttentionText), u"Voulez vous vous connecter \u00e0\nLab ?");
    // The scan rests while the question is open, so the list cannot change under the network that
    // was touched.
    EXPECT_FALSE(TimerSet(kTimerSsidScan));
    // The window reads the answer when the question closes, so it is set before ClosePopup.
    gAttentionResult = 1;
    ClosePopup(1);
    Settle();
    Layout();
    ASSERT_EQ(TopClass(), "Wnd_SSID");
    auto panel = Named<IXRGrid>("grdWifi");
    EXPECT_TRUE(Shown(panel.Get()));
    EXPECT_EQ(Text(Child(panel, 1)), u"Veuillez saisir le mot de passe de  Lab");
    bool checked = false;
    // Children 8 and 13 are the buttons of WPA2PSK and AES, taken from the network's own defaults
    // without a press.
    Named<IXRRadioButton>("btngrdWifi_8")->GetIsChecked(&checked);
    EXPECT_TRUE(checked);
    Named<IXRRadioButton>("btngrdWifi_13")->GetIsChecked(&checked);
    EXPECT_TRUE(checked);
    EXPECT_EQ(gWlanAuthentication, u"WPA2PSK");
    EXPECT_EQ(gWlanEncryption, u"AES");
    // The key on the keyboard: bullets in its field and in the window's box.
    Press("grdWifi", 3);
    ASSERT_EQ(TopClass(), "Wnd_Texte");
    // 63 is the greatest length of a WPA passphrase in characters.
    EXPECT_EQ(gTextKeypadMaxLength, 63);
    EXPECT_EQ(gTextKeypadText[0], 0);
    const std::u16string key = u"secret123";
    // The keyboard's own answer, as its OK leaves it.
    std::copy(key.begin(), key.end(), gTextKeypadText);
    // The copy above brings no terminator, so the end of the text is set by hand.
    gTextKeypadText[key.size()] = 0;
    gTextKeypadValidated = 1;
    ClosePopup(1);
    Settle();
    Layout();
    // One bullet for each of the nine characters of the key.
    EXPECT_EQ(Text(Child(panel, 2)), std::u16string(9, u'\u2022'));
    // The keypad's buffer is shared by other windows, so the whole of it has to be zero once the
    // key is taken over, not just its first character.
    for (char16_t c : gTextKeypadText) EXPECT_EQ(c, 0);
    EXPECT_STREQ(gWlanKeyText, "secret123");
    // Clicked without running the posted outcome yet.
    dynamic_cast<IXRButtonBase*>(Child(panel, 16))->OnClick();
    EXPECT_STREQ(gWlanStateLine, "Connexion en cours");
    EXPECT_TRUE(WaitState("Connexion \xE9tablie"));
    EXPECT_EQ(gWlanConnected, 1);
    // After connect no key stays in the window's texts.
    EXPECT_STREQ(gWlanKeyText, "");
    EXPECT_TRUE(gWlanKeyMaterial.empty());
    EXPECT_EQ(Text(Child(panel, 2)), u"");
    EXPECT_EQ(root.Read("FlashDisk/wifibis.txt"), "Lab\n");
    // The next scan lists the profiled, connected network once.
    Tick(kTimerSsidScan);
    Layout();
    EXPECT_EQ(ListCount(), 2);
    EXPECT_STREQ(gWlanStateLine, "connect\xE9 Lab\nIP 192.168.4.20");
    EXPECT_EQ(DescribeElementTree(Top().Get()).find("secret123"), std::string::npos);
    EXPECT_TRUE(FilesHolding("secret123").empty());
    // Touching any network now asks about leaving the connected one.
    Named<IXRListBox>("lstSSID")->SetSelectedIndex(1);
    Dispatch();
    Settle();
    ASSERT_EQ(TopClass(), "Wnd_Attention");
    EXPECT_EQ(std::u16string(gAttentionText), u"Voulez-vous vous deconnecter de \nLab ?");
    gAttentionResult = 1;
    ClosePopup(1);
    Settle();
    // The literal is split because a hex escape takes in every hex digit that follows: the c of
    // "connect" would otherwise become part of the escape.
    EXPECT_TRUE(WaitState("D\xE9" "connect\xE9"));
    EXPECT_EQ(gWlanConnected, 0);
    EXPECT_TRUE(TimerSet(kTimerSsidScan));
    // Closed by its button: the window forgotten and its scan stopped.
    Press("grdSSID", 3);
    EXPECT_FALSE(TimerSet(kTimerSsidScan));
    EXPECT_NE(TopClass(), "Wnd_SSID");
}

// The list's rows as the screen shows them: the row elements, their
// texts and their icons' files.
struct ListedRow {
    // A plain pointer that holds no reference; it serves to tell whether a row is still the same
    // element after a rescan.
    IXRUIElement* item;
    std::u16string text;
    std::string icon;
};
std::vector<ListedRow> ListedRows(const XRPtr<IXRListBox>& list) {
    std::vector<ListedRow> rows;
    XRPtr<IXRUIElementCollection> items;
    if (!list || FAILED(list->GetItems(&items))) return rows;
    for (int i = 0; i < items->Count(); ++i) {
        ListedRow row{items->At(i), u"", ""};
        auto* grid = dynamic_cast<IXRGrid*>(dynamic_cast<IXRContentControl*>(items->At(i))->ContentElement());
        XRPtr<IXRUIElementCollection> children;
        // A row is a grid with the icon first and the text second. One built otherwise keeps empty
        // texts and so fails the comparison with the expected names.
        if (grid && SUCCEEDED(grid->GetChildren(&children)) && children->Count() == 2) {
            dynamic_cast<IXRTextBlock*>(children->At(1))->GetText(&row.text);
            auto* image = dynamic_cast<IXRImage*>(children->At(0));
            if (auto* bitmap = dynamic_cast<IXRBitmapImage*>(image->source.Get())) row.icon = bitmap->uriSource;
        }
        rows.push_back(row);
    }
    return rows;
}

// A scan that finds what is listed leaves every row and the screen as they
// were; one changed network rewrites its own row only, and a new or gone
// network is added or removed while the other rows stay.
TEST_F(NetworkWindows, ARescanChangesOnlyTheRowsOfChangedNetworks) {
    // Builds one network description in which name and quality are the only things that vary, so
    // the cases differ in what a row shows.
    const auto network = [](const char* ssid, int quality) {
        return std::string(R"({"ssid": ")") + ssid + R"(", "auth": "WPA2PSK", "cipher": "AES", "key": "k", )" +
               R"("quality": )" + std::to_string(quality) + "}";
    };
    const std::string three = network("Lab", 76) + "," + network("Guest", 26) + "," + network("Hall", 51);
    StartWlan(three);
    Open(kSsidWindow);
    ASSERT_EQ(TopClass(), "Wnd_SSID");
    const std::vector<ListedRow> before = ListedRows(Named<IXRListBox>("lstSSID"));
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[1].text, u"Guest");
    EXPECT_EQ(before[1].icon, WlanSignalIcon(26));
    PaintCanvas canvas(1024, 600);
    // Layout comes first because painting works on placed elements. Painting also uses up the
    // noted changes, so a call before a tick leaves the list to what that tick changes.
    const auto paint = [&canvas] {
        gVisualHost->UpdateLayout();
        return XamlPaintChanges(gVisualHost->Root(), canvas, {0, 0, 1024, 600}, 0xFF000000u);
    };
    paint();
    Tick(kTimerSsidScan);
    // Read before the next paint, which would clear the list.
    EXPECT_TRUE(XamlChangedElements().empty()) << "the same networks repaint nothing";
    EXPECT_FALSE(XamlEverythingChanged());
    EXPECT_EQ(paint().rects, 0);
    std::vector<ListedRow> after = ListedRows(Named<IXRListBox>("lstSSID"));
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(after[i].item, before[i].item) << i;

    const struct {
        const char* what;
        std::string networks;
        std::vector<std::u16string> texts;
        std::vector<uint32_t> qualities;
        size_t rewritten;  // the row whose one element changed; npos: rows added or removed
        std::vector<int> kept;  // for each row, the row of before it is (-1 a new one)
    } cases[] = {
        {"a stronger signal", network("Lab", 76) + "," + network("Guest", 90) + "," + network("Hall", 51),
         {u"Lab", u"Guest", u"Hall"}, {76, 90, 51}, 1, {0, 1, 2}},
        {"a renamed network", network("Lab", 76) + "," + network("Bureau", 26) + "," + network("Hall", 51),
         {u"Lab", u"Bureau", u"Hall"}, {76, 26, 51}, 1, {0, 1, 2}},
        {"a new network", network("Lab", 76) + "," + network("Annex", 10) + "," + network("Guest", 26) + "," +
                              network("Hall", 51),
         {u"Lab", u"Annex", u"Guest", u"Hall"}, {76, 10, 26, 51}, std::string::npos, {0, -1, 1, 2}},
        {"a gone network", network("Lab", 76) + "," + network("Hall", 51), {u"Lab", u"Hall"}, {76, 51},
         std::string::npos, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the three networks and paints them, so neither the rows nor
        // the changes of the case before can mix in.
        StartWlan(three);
        Tick(kTimerSsidScan);
        paint();
        const std::vector<ListedRow> shown = ListedRows(Named<IXRListBox>("lstSSID"));
        ASSERT_EQ(shown.size(), 3u);
        StartWlan(c.networks);
        Tick(kTimerSsidScan);
        if (c.rewritten != std::string::npos) {
            EXPECT_FALSE(XamlEverythingChanged());
            ASSERT_EQ(XamlChangedElements().size(), 1u) << "one element of one row";
            // The changed element is the icon or the text; its parent is the row's grid and the
            // parent of that is the list item.
            EXPECT_EQ(XamlChangedElements()[0]->Parent()->Parent(), shown[c.rewritten].item);
            EXPECT_FALSE(paint().full);
        }
        after = ListedRows(Named<IXRListBox>("lstSSID"));
        ASSERT_EQ(after.size(), c.texts.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].text, c.texts[i]) << i;
            EXPECT_EQ(after[i].icon, WlanSignalIcon(c.qualities[i])) << i;
            if (c.kept[i] >= 0) {
                // For the gone network, kept is {0, 2}: the second row now must be the very
                // element that was third, so the list removed one row and did not build the others
                // again.
                EXPECT_EQ(after[i].item, shown[c.kept[i]].item) << i;
            }
        }
    }
}

// Feeds the codes in directly, with no window open, so line, flags and timer are checked on the
// globals alone. The same code reads differently by request: 11 is a failed connection for request
// 1 and a disconnection for request 0.
TEST_F(NetworkWindows, NotificationSequencesOnTheStateLine) {
    StartWlan(kTwoNetworks);
    const struct {
        uint32_t request;
        std::vector<uint32_t> codes;
        const char* line;
        uint8_t connected;
        bool scanArmed;
    } cases[] = {
        {1, {11}, "Connexion \xE9" "chou\xE9" "e", 0, true},
        {0, {11}, "D\xE9" "connect\xE9", 0, false},
        {1, {11, 10}, "Connexion \xE9" "chou\xE9" "e", 0, true},  // a stray 10 after an 11 is ignored
        {1, {10}, "Connexion \xE9" "tablie", 1, true},
        {0, {10}, "Connexion \xE9" "tablie", 1, false},
        {0, {10, 21}, "D\xE9" "connect\xE9", 0, false},
        {0, {7}, "", 0, false},
    };
    for (const auto& c : cases) {
        KillUiTimer(kTimerSsidScan);
        // The outcome depends on what earlier codes left behind, so each case clears it. Within a
        // case it is kept on purpose: the failure noted for 11 is what makes the following 10 be
        // ignored.
        gWlanStateLine[0] = 0;
        gWlanConnected = 0;
        gWlanLastFailure = 0;
        gWlanRequest = c.request;
        for (uint32_t code : c.codes) Wnd_SSID::ShowConnectionState(code);
        EXPECT_STREQ(gWlanStateLine, c.line) << c.codes.size() << " " << c.codes.front();
        EXPECT_EQ(gWlanConnected, c.connected) << c.codes.front();
        // The scan is started again for request 1, whether the connection failed or succeeded, and
        // stays off for request 0.
        EXPECT_EQ(TimerSet(kTimerSsidScan), c.scanArmed) << c.codes.front();
        // A code that is acted on uses up the request. Code 7 changes nothing, so its request is
        // still pending.
        EXPECT_EQ(gWlanRequest, c.codes.front() == 7 ? c.request : 0u);
    }
    // A late outcome after the window closed touches no window; closing
    // wiped a key typed but never sent.
    Open(kSsidWindow);
    // The key is planted in the three places that can hold it before connecting, and the close
    // button has to empty each of them.
    std::strcpy(gWlanKeyText, "typed-not-sent");
    gWlanKeyMaterial = u"typed-not-sent";
    gTextKeypadText[0] = u't';
    Press("grdSSID", 3);
    EXPECT_STREQ(gWlanKeyText, "");
    EXPECT_TRUE(gWlanKeyMaterial.empty());
    EXPECT_EQ(gTextKeypadText[0], 0);
    gWlanRequest = 1;
    gWlanLastFailure = 0;
    Wnd_SSID::ShowConnectionState(10);
    // Outcome 10 for request 1 starts the scan timer, as in the table above, though the window has
    // gone; the tick finds no window and must stop the timer.
    Tick(kTimerSsidScan);
    EXPECT_FALSE(TimerSet(kTimerSsidScan));
}

TEST_F(NetworkWindows, AWrongKeyFailsAndForgettingClearsEveryStoredNetwork) {
    StartWlan(kTwoNetworks);
    Open(kSsidWindow);
    Named<IXRListBox>("lstSSID")->SetSelectedIndex(1);
    Dispatch();
    Settle();
    gAttentionResult = 1;
    ClosePopup(1);
    Settle();
    EXPECT_EQ(gWlanAuthentication, u"WPAPSK");
    EXPECT_EQ(gWlanEncryption, u"TKIP");
    // The presses end on WPAPSK and TKIP, which is what Guest uses, so the missing key is the one
    // reason left for the refusal.
    Press("grdWifi", 7);  // WPAPSK again: the keyword stays
    Press("grdWifi", 13);
    EXPECT_EQ(gWlanEncryption, u"AES");
    Press("grdWifi", 12);
    Press("grdWifi", 16);  // no key typed: the access point refuses
    EXPECT_TRUE(WaitState("Connexion \xE9" "chou\xE9" "e"));
    EXPECT_EQ(gWlanConnected, 0);
    // Nothing stored for the failed attempt.
    CmSession* session = nullptr;
    ASSERT_EQ(CmCreateSession(&session), kWlanOk);
    uint32_t connection = 0;
    EXPECT_EQ(CmGetFirstCandidateConnection(session, &connection), kCmNoMoreItems);
    CmCloseSession(session);
    // A stored WLAN network (as the platform keeps it) and a modem's connection.
    gWlanLastFailure = 0;  // a new request, as the connect button makes
    ASSERT_EQ(ConnectWlanNetwork(u"Lab", u"WPA2PSK", u"AES", u"secret123", 0), kWlanOk);
    ASSERT_TRUE(WaitState("Connexion \xE9tablie"));
    const char* modem = "\\Comm\\Connmgr\\Settings\\Connections\\GPRS";
    RegKey* key = nullptr;
    ASSERT_EQ(RegCreateKey(kRegLocalMachine, modem, &key), kRegOk);
    // Another type value than a WLAN connection has: forgetting must go by the type and leave this
    // entry, or the modem would lose its settings.
    const uint8_t otherType[16] = {0x11, 0x22};
    RegSetBinary(key, "Type", otherType, 16);
    RegCloseKey(key);
    Press("grdSSID", 2);
    ASSERT_EQ(TopClass(), "Wnd_Attention");
    gAttentionResult = 1;
    ClosePopup(1);
    Settle();
    ASSERT_EQ(TopClass(), "Wnd_SSID");  // closing once the question is gone
    // The window does not close inside the answer to the question; the next scan tick closes it.
    Tick(kTimerSsidScan);
    Settle();
    EXPECT_NE(TopClass(), "Wnd_SSID");
    EXPECT_FALSE(TimerSet(kTimerSsidScan));
    EXPECT_EQ(gWlanConnected, 0);  // forgetting while connected leaves the network first
    // Lab's connection ("Lab" in hex) and every profile gone; the modem's kept.
    EXPECT_NE(RegOpenKey(kRegLocalMachine, "\\Comm\\Connmgr\\Settings\\Connections\\4C6162", &key), kRegOk);
    EXPECT_NE(RegOpenKey(kRegLocalMachine,
                         "\\SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\{7C0E5A21-3B4D-4F6A-9E18-2D3C4B5A6F70}\\Profiles",
                         &key),
              kRegOk);
    EXPECT_EQ(RegOpenKey(kRegLocalMachine, modem, &key), kRegOk);
    if (key) RegCloseKey(key);
    EXPECT_TRUE(FilesHolding("secret123").empty());
}

// The texts are the widest that the windows must hold, a long network name and an address of
// fifteen characters, since the words around them change in length with the language. The tree
// description marks cut text with " clipped", so its absence is the check.
TEST_F(NetworkWindows, BothWindowsFitInTheSixLanguages) {
    StartWlan(std::string(R"({"ssid": ")") + kLongSsid +
              R"(", "auth": "WPA2PSK", "cipher": "AES", "key": "k", "quality": 90})");
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        ASSERT_EQ(ShowPage(3), S_OK);
        // The page's network text with its Wi-Fi line.
        gWlanConnected = 1;
        // The page and the state line are filled by hand, as the layout is of interest here and no
        // connection has to be made.
        std::strcpy(gWlanAddressText, "192.168.100.200");
        RefreshConfigNetworkText();
        Layout();
        const std::string page = DescribeElementTree(gVisualHost->Root());
        EXPECT_NE(page.find(" 192.168.100.200\""), std::string::npos) << int(language);
        EXPECT_EQ(page.find(" clipped"), std::string::npos) << int(language) << "\n" << page;
        for (int32_t id : {kNetworkWindow, kSsidWindow}) {
            Open(id);
            if (id == kSsidWindow) {
                FormatConnectedLine(kLongSsid, "192.168.100.200", gWlanStateLine, sizeof gWlanStateLine);
                XRPtr<IXRGrid> side = Named<IXRGrid>("grdSSID");
                SetChildText(side, 1, gWlanStateLine, nullptr);
                // The panel is normally hidden until a network is chosen; it is shown directly so
                // that its labels are measured too.
                SetElementVisible(Named<IXRGrid>("grdWifi").Get(), 1);
                char prompt[200];
                FormatKeyPrompt(kLongSsid, prompt, sizeof prompt);
                SetChildText(Named<IXRGrid>("grdWifi"), 1, prompt, nullptr);
                Layout();
            }
            const std::string tree = DescribeElementTree(Top().Get());
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << int(language) << " " << id << "\n" << tree;
            WriteScreen("network_window_" + std::to_string(id) + "_" + std::to_string(language));
            if (id == kSsidWindow) {
                // The question names the whole network in every language.
                Named<IXRListBox>("lstSSID")->SetSelectedIndex(0);
                Dispatch();
                Settle();
                Layout();
                ASSERT_EQ(TopClass(), "Wnd_Attention");
                const std::string question = DescribeElementTree(Top().Get());
                EXPECT_EQ(question.find(" clipped"), std::string::npos) << int(language) << "\n" << question;
                EXPECT_NE(question.find(kLongSsid), std::string::npos);
            }
            // The question and the window must be gone before the next round, which opens its
            // windows under another language.
            CloseAllMessageWindows();
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
