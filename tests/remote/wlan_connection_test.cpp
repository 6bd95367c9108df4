// The WLAN profile and configuration record, joining through the simulated
// adapter, the notifications reaching the window on the user-interface
// thread, forgetting the stored networks, and no key left in clear.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/registry/registry.h"
#include "platform/wlan/wlan.h"
#include "platform/wlan/wlan_test_hooks.h"
#include "platform/xaml/host_window.h"
#include "remote/network_settings.h"
#include "remote/remote_services.h"
#include "support/temp_root.h"
#include "ui/shell/app.h"
#include "ui/shell/host_window_hook.h"
#include "ui/system/wnd_ssid.h"

namespace {

// Checks the WLAN code from the text it builds up to a join through the simulated adapter. In the
// fixture the test's own thread is the user-interface thread, so the outcome of a connection
// reaches gWlanConnected and gWlanLastFailure only while a test dispatches the window's messages.
// QueryWlanConnection needs no such dispatching and can be asked right after a request. The usual
// order is to load the registry, start the adapter, call InitWlan and then connect. Stored
// configurations live in the registry file and outlast a reload.
const char16_t kEssProfile[] =
    u"<?xml version=\"1.0\"?>\r\n"
    u"      <WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\r\n"
    u"        <name>Lab</name>\r\n"
    u"        <SSIDConfig>\r\n"
    u"          <SSID>\r\n"
    u"            <name>Lab</name>\r\n"
    u"          </SSID>\r\n"
    u"          <nonBroadcast>true</nonBroadcast>\r\n"
    u"        </SSIDConfig>\r\n"
    u"        <connectionType>ESS</connectionType>\r\n"
    u"        <connectionMode>manual</connectionMode>\r\n"
    u"        <MSM>\r\n"
    u"          <security>\r\n"
    u"            <authEncryption>\r\n"
    u"              <authentication>WPA2PSK</authentication>\r\n"
    u"              <encryption>AES</encryption>\r\n"
    u"              <useOneX>false</useOneX>\r\n"
    u"            </authEncryption>\r\n"
    u"            <sharedKey>\r\n"
    u"              <keyType>passPhrase</keyType>\r\n"
    u"              <protected>false</protected>\r\n"
    u"              <keyMaterial>k3y</keyMaterial>\r\n"
    u"            </sharedKey>\r\n"
    u"          </security>\r\n"
    u"        </MSM>\r\n"
    u"      </WLANProfile>";

// The whole text is compared, so the indentation, the CRLF line ends and the missing line end
// after the last tag all count. With the ad hoc flag at 0 the network is marked nonBroadcast true
// and of type ESS.
TEST(WlanProfile, InfrastructureProfileIsTheTemplateLineForLine) {
    EXPECT_EQ(BuildWlanProfile(u"Lab", u"WPA2PSK", u"AES", u"k3y", 0), std::u16string(kEssProfile));
}

TEST(WlanProfile, AdHocAndEscapedCharacterData) {
    const struct {
        std::u16string name;
        std::u16string key;
        uint8_t adHoc;
        std::u16string expected;  // a fragment of the profile
    } cases[] = {
        {u"Lab", u"", 1, u"<nonBroadcast>false</nonBroadcast>"},
        {u"Lab", u"", 1, u"<connectionType>IBSS</connectionType>"},
        {u"A&B", u"", 0, u"<name>A&amp;B</name>"},
        {u"<x>", u"", 0, u"<name>&lt;x&gt;</name>"},
        {u"Lab", u"p&w<d", 0, u"<keyMaterial>p&amp;w&lt;d</keyMaterial>"},
    };
    for (const auto& c : cases) {
        const std::u16string profile = BuildWlanProfile(c.name, u"open", u"none", c.key, c.adHoc);
        EXPECT_NE(profile.find(c.expected), std::u16string::npos);
    }
    // The name stands in the profile twice, for the profile and for the SSID. The search above is
    // content with one escaped copy; this one fails if either is left raw.
    EXPECT_EQ(BuildWlanProfile(u"A&B", u"open", u"none", u"", 0).find(u"A&B"), std::u16string::npos);
}

uint32_t WordAt(const std::string& record, size_t offset) {
    // Copied byte by byte because the offset need not be aligned. Nothing checks the length, so
    // the caller must make sure the record has four bytes there.
    uint32_t value = 0;
    memcpy(&value, record.data() + offset, 4);
    return value;
}

TEST(WlanConfigRecord, FieldsSitAtTheirOffsetsBeforeTheProfile) {
    const uint8_t adapter[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::u16string profile = u"<p/>";
    const std::string record = BuildWlanConfigRecord(profile, adapter);
    // Counts bytes, not characters: four UTF-16 characters and the zero make 5 * 2 = 10, so the
    // record is 358 bytes long.
    const uint32_t p = 10;  // four characters and the terminating zero
    ASSERT_EQ(record.size(), 348 + p);
    const struct {
        size_t offset;
        uint32_t value;
    } words[] = {{0, 1}, {288, 1}, {308, 1}, {312, p + 32}, {316, 1}, {320, 1}, {340, p}, {344, p}};
    for (const auto& w : words) EXPECT_EQ(WordAt(record, w.offset), w.value) << w.offset;
    EXPECT_EQ(memcmp(record.data() + 260, kCmWlanConnectionType, 16), 0);
    EXPECT_EQ(memcmp(record.data() + 324, adapter, 16), 0);
    EXPECT_EQ(memcmp(record.data() + 348, profile.data(), 8), 0);
    EXPECT_EQ(record.substr(356), std::string(2, '\0'));  // the terminating zero
    // Samples the gaps between the fields, mostly at their edges: 276 is the first byte after the
    // connection type, and 307 the last before the word at 308.
    for (size_t zero : {4u, 200u, 259u, 276u, 287u, 292u, 307u}) EXPECT_EQ(record[zero], 0) << zero;
    const uint8_t type[16] = {0x01, 0xB4, 0x68, 0x85, 0x8E, 0x85, 0x7B, 0x4B,
                              0xB3, 0xDF, 0x0F, 0xD4, 0x92, 0x7F, 0x13, 0x1B};
    EXPECT_EQ(memcmp(kCmWlanConnectionType, type, 16), 0);
}

TEST(WlanConnectionState, AStrayCompletionAfterAFailureIsIgnored) {
    const struct {
        std::vector<uint32_t> codes;
        uint8_t connected;
    } cases[] = {
        {{10}, 1}, {{10, 21}, 0}, {{11}, 0}, {{11, 10}, 0}, {{10, 11}, 0}, {{10, 7}, 1}, {{12}, 0},
    };
    for (const auto& c : cases) {
        gWlanConnected = 0;
        // A remembered failure makes a later 10 count for nothing, so it has to be cleared or the
        // case with 11 would spoil those after it.
        gWlanLastFailure = 0;
        for (uint32_t code : c.codes) Wnd_SSID::ShowConnectionState(code);
        EXPECT_EQ(gWlanConnected, c.connected) << c.codes.size() << " codes, first " << c.codes.front();
    }
}

// An instrument root with a registry, an adapter seeing `points`, and the
// program's own host window as the user-interface thread (this one).
class WlanConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        // Drops whatever an earlier test left loaded, so that the load below reads the registry of
        // this test's own root.
        RegistryUnload();
        ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
        gWlanConnected = 0;
        gWlanLastFailure = 0;
        gWlanInterfacePresent = 0;
        window_ = HostCreateWindow(MainWindowProc, nullptr);
        // Set before a test can start its adapter, so that a notification finds a window to go to.
        gMainWindow = window_;
    }
    void TearDown() override {
        // The pointer is cleared before the window is destroyed, so that nothing run later in the
        // teardown can reach a destroyed window through it.
        gMainWindow = nullptr;
        HostDestroyWindow(window_);
        if (gWlanHandle) WlanCloseHandle(gWlanHandle);
        gWlanHandle = nullptr;
        WlanStopAdapter();
        RegistryUnload();
    }

    // Takes the JSON objects of the networks in range, separated by commas. The assertion leaves
    // only this helper when it fails; the calling test goes on.
    void StartAdapter(const std::string& networks) {
        std::string error;
        ASSERT_TRUE(WlanStartAdapter("{\"wlan\": {\"networks\": [" + networks + "]}}", &error)) << error;
    }

    // Dispatches on this thread until the notifications shown give `done`.
    template <typename Done>
    void DispatchUntil(Done done) {
        // The limit is a number of rounds and not a time. It turns a notification that never comes
        // into a failed test instead of a hang, and the yield lets other threads run in between.
        for (int round = 0; round < 1000000 && !done(); ++round) {
            HostDispatchPending(window_);
            std::this_thread::yield();
        }
        EXPECT_TRUE(done()) << "the notification did not reach the window";
    }
    void WaitConnected() { DispatchUntil([] { return gWlanConnected == 1; }); }
    // True at once when nothing is connected, so it shows a disconnection only if the test has
    // waited for the connection first.
    void WaitDisconnected() { DispatchUntil([] { return gWlanConnected == 0; }); }
    // Looks at the last failure, which stays set. A test that waits a second time must put it back
    // to 0 before the next request.
    void WaitFailed() { DispatchUntil([] { return gWlanLastFailure == 11; }); }

    // Asks the WLAN layer and not the window's flags, so the answer does not depend on
    // dispatching. The text is the name and the signal quality, "Lab 77" for the network below, or
    // "none".
    static std::string Connected() {
        uint32_t state = 0;
        uint32_t quality = 0;
        // Room for the longest name, 32 bytes, and its terminating zero.
        char name[33] = "";
        QueryWlanConnection(&state, name, &quality);
        return state == kWlanStateConnected ? std::string(name) + " " + std::to_string(quality) : "none";
    }

    // Every file below the root that holds `text`, 8-bit or UTF-16.
    std::vector<std::string> FilesHolding(const std::string& text) const {
        // Widens the characters one by one, which is right for plain ASCII text only. The UTF-16
        // form is searched as well because keys are passed as 16-bit text and would not match the
        // 8-bit form.
        std::u16string wide(text.begin(), text.end());
        const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find(text) != std::string::npos || bytes.find(utf16) != std::string::npos) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    // A new root for each test, since a fixture object is built for every one; networks stored by
    // one test are not seen by the next.
    TempRoot root_;
    HostWindow* window_ = nullptr;
};

constexpr char kLab[] = R"({"ssid": "Lab", "auth": "WPA2PSK", "cipher": "AES", "key": "correct horse 42", "quality": 77})";

TEST_F(WlanConnectionTest, AMatchingKeyJoinsAndTheWindowLearnsItOnItsThread) {
    StartAdapter(kLab);
    InitWlan();
    ASSERT_EQ(gWlanInterfacePresent, 1);
    ASSERT_EQ(ConnectWlanNetwork(u"Lab", u"WPA2PSK", u"AES", u"correct horse 42", 0), kWlanOk);
    EXPECT_EQ(gWlanConnected, 0);  // not before the user-interface thread has run it
    WaitConnected();
    EXPECT_EQ(Connected(), "Lab 77");
    EXPECT_EQ(root_.Read("FlashDisk/wifibis.txt"), "Lab\n");
    // Searches the files under the root, the registry included, for the passphrase that has just
    // been used to join.
    EXPECT_TRUE(FilesHolding("correct horse 42").empty());
    struct stat info;
    ASSERT_EQ(stat((root_.path() + "/board-key").c_str(), &info), 0);
    // The key file may be read and written by its owner alone; group and others get no access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(WlanDropConnection());
    WaitDisconnected();
    EXPECT_EQ(Connected(), "none");
}

TEST_F(WlanConnectionTest, AWrongKeyOrAnotherSecurityFails) {
    StartAdapter(kLab);
    InitWlan();
    const struct {
        std::u16string authentication, encryption, key;
        uint8_t adHoc;
    } cases[] = {
        {u"WPA2PSK", u"AES", u"correct horse 43", 0},
        {u"WPAPSK", u"AES", u"correct horse 42", 0},
        {u"WPA2PSK", u"TKIP", u"correct horse 42", 0},
        {u"WPA2PSK", u"AES", u"correct horse 42", 1},
        {u"WPA2PSK", u"AES", u"", 0},
    };
    for (const auto& c : cases) {
        gWlanLastFailure = 0;
        // The request itself succeeds even though the join cannot: kWlanOk means only that it was
        // taken. The failure comes later, as the notification with code 11.
        ASSERT_EQ(ConnectWlanNetwork(u"Lab", c.authentication, c.encryption, c.key, c.adHoc), kWlanOk);
        WaitFailed();
        EXPECT_EQ(Connected(), "none");
    }
}

TEST_F(WlanConnectionTest, ASecondRequestReplacesTheStoredConfiguration) {
    StartAdapter(kLab);
    InitWlan();
    // The first request stores Lab with a wrong key and the last one stores it again with the
    // right key. Other, stored in between, shows that the count below picks out Lab and not just a
    // single entry.
    ConnectWlanNetwork(u"Lab", u"WPA2PSK", u"AES", u"wrong", 0);
    WaitFailed();
    ConnectWlanNetwork(u"Other", u"open", u"none", u"", 0);
    ConnectWlanNetwork(u"Lab", u"WPA2PSK", u"AES", u"correct horse 42", 0);
    EXPECT_EQ(Connected(), "Lab 77");
    CmSession* session = nullptr;
    ASSERT_EQ(CmCreateSession(&session), kWlanOk);
    int labs = 0;
    uint32_t connection = 0;
    for (uint32_t r = CmGetFirstCandidateConnection(session, &connection); r == kWlanOk;
         r = CmGetNextCandidateConnection(session, &connection)) {
        std::vector<uint8_t> block;
        ASSERT_EQ(GetConnectionDetails(session, connection, &block), kWlanOk);
        // The name begins 4 bytes into the block as UTF-16, so its letters are at 4, 6 and 8. The
        // zero at 10 ends it, which keeps a longer name that starts with Lab from being counted.
        if (block[4] == 'L' && block[6] == 'a' && block[8] == 'b' && block[10] == 0) ++labs;
    }
    CmCloseSession(session);
    EXPECT_EQ(labs, 1);
}

TEST_F(WlanConnectionTest, OverlongNamesAndKeysAndMissingInterfacesAreRefused) {
    // The longest name and key that are accepted. They are used with success at the end, so the
    // refusals in between come from the one extra byte or character.
    const std::u16string name32(32, u'n');
    const std::u16string key64(64, u'k');
    EXPECT_EQ(ConnectWlanNetwork(name32, u"WPA2PSK", u"AES", key64, 0), kWlanNotFound);  // no adapter
    // Without an adapter the request must not store anything: either no registry file exists yet
    // or it has no Connections entry.
    EXPECT_FALSE(root_.Exists("FlashDisk/registry.dat") &&
                 root_.Read("FlashDisk/registry.dat").find("Connections") != std::string::npos);
    StartAdapter(kLab);
    EXPECT_EQ(ConnectWlanNetwork(name32 + u"n", u"WPA2PSK", u"AES", u"", 0), kWlanInvalidParameter);
    // The limit counts bytes and not characters: the accented letter takes two in UTF-8, so 32
    // characters make 2 + 31 = 33 bytes.
    EXPECT_EQ(ConnectWlanNetwork(u"\u00e9" + std::u16string(31, u'n'), u"open", u"none", u"", 0),
              kWlanInvalidParameter);  // 33 bytes
    EXPECT_EQ(ConnectWlanNetwork(u"Lab", u"WPA2PSK", u"AES", key64 + u"k", 0), kWlanInvalidParameter);
    EXPECT_EQ(ConnectWlanNetwork(name32, u"WPA2PSK", u"AES", key64, 0), kWlanOk);
}

TEST_F(WlanConnectionTest, AThirtyTwoByteNameIsReportedWholeAndTerminated) {
    const std::string name(32, 'N');
    StartAdapter(R"({"ssid": ")" + name + R"(", "auth": "open", "cipher": "none", "quality": 100})");
    InitWlan();
    ConnectWlanNetwork(std::u16string(32, u'N'), u"open", u"none", u"", 0);
    uint32_t state = 0;
    uint32_t quality = 0;
    char text[40];
    // The buffer is longer than needed and filled with x. If the zero after the 32nd byte were
    // missing, the text read back would run on into the x's and differ from the name.
    memset(text, 'x', sizeof text);
    QueryWlanConnection(&state, text, &quality);
    EXPECT_EQ(state, kWlanStateConnected);
    EXPECT_EQ(std::string(text), name);
    EXPECT_EQ(quality, 100u);
}

TEST_F(WlanConnectionTest, NoAdapterMeansNoInterfaceAndAFailedRegistrationIsNotFatal) {
    EXPECT_EQ(InitWlan(), kWlanOk);
    EXPECT_EQ(gWlanInterfacePresent, 0);
    StartAdapter(kLab);
    WlanFailNextRegistrationForTest();
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitWlan(), kWlanOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "qes580: WLAN: unable to register for notifications (error 1062)\n");
    EXPECT_EQ(gWlanInterfacePresent, 1);
    // With the registration refused no notification will come, so the test does not wait for one
    // and asks for the connection directly.
    ConnectWlanNetwork(u"Lab", u"WPA2PSK", u"AES", u"correct horse 42", 0);
    EXPECT_EQ(Connected(), "Lab 77");
}

TEST_F(WlanConnectionTest, AStoredConfigurationInRangeIsJoinedAtPowerOnAndForgottenOnRequest) {
    StartAdapter(kLab);
    InitWlan();
    ConnectWlanNetwork(u"Lab", u"WPA2PSK", u"AES", u"correct horse 42", 0);
    // Unloading, loading and starting the adapter again stand for a power cycle. No new connect
    // request is made, so the join that follows can come only from the configuration read back
    // from the file.
    RegistryUnload();
    ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
    StartAdapter(kLab);
    EXPECT_EQ(Connected(), "Lab 77");
    EXPECT_EQ(Wnd_SSID::ForgetNetworks(), 0);
    // The registry is read from the file once more, because forgetting must hold in what was
    // stored and not just in memory.
    RegistryUnload();
    ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
    StartAdapter(kLab);
    EXPECT_EQ(Connected(), "none");
    RegKey* key = nullptr;
    EXPECT_EQ(RegOpenKey(kRegLocalMachine, "\\Comm\\Connmgr\\Settings\\Connections", &key), kRegNotFound);
    const std::string registry = root_.Read("FlashDisk/registry.dat");
    EXPECT_EQ(registry.find("\\Profiles]"), std::string::npos);
    // The value itself stays, as an empty list; the profile keys and the Connections key are what
    // goes.
    EXPECT_NE(registry.find("\"ProfileList\" = multi \"\""), std::string::npos);
}

TEST_F(WlanConnectionTest, ForgettingWithoutTheInterfacesKeyAnswersOne) {
    // The registry of a new root has no interfaces key, and the answer 1 tells this apart from the
    // 0 given after networks were forgotten.
    EXPECT_EQ(Wnd_SSID::ForgetNetworks(), 1);
}

}  // namespace
