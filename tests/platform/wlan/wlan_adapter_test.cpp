// The adapter that board.json describes, and the device key that seals the
// stored WLAN keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/wlan/wlan.h"
#include "platform/wlan/wlan_key_vault.h"
#include "support/temp_root.h"

namespace {

TEST(WlanAdapterSettings, TheAccessPointsOfBoardJsonAreCheckedWhole) {
    // An empty problem matches any message. The rows sit on the limits: quality 0 and 100 pass and
    // 101 fails, and the refused long ssid has 33 bytes, one more than allowed. A key that is not
    // a string is refused even on an open network.
    const struct {
        const char* json;
        bool accepted;
        const char* problem;  // a fragment of the message
    } cases[] = {
        {"{}", true, ""},
        {R"({"wlan": {"networks": []}})", true, ""},
        {R"({"wlan": {"networks": [{"ssid": "Lab", "auth": "open", "cipher": "none", "quality": 0}]}})", true, ""},
        {R"({"wlan": {"networks": [{"ssid": "Lab", "auth": "WPA2PSK", "cipher": "AES", "key": "k", "quality": 100}]}})",
         true, ""},
        {R"({"wlan": []})", false, "\"wlan\" must be an object"},
        {R"({"wlan": {"networks": [1]}})", false, "network 1"},
        {R"({"wlan": {"networks": [{"ssid": "", "auth": "open", "cipher": "none", "quality": 1}]}})", false, "ssid"},
        {R"({"wlan": {"networks": [{"ssid": "123456789012345678901234567890123", "auth": "open", "cipher": "none", "quality": 1}]}})",
         false, "1 to 32 bytes"},
        {R"({"wlan": {"networks": [{"ssid": "L", "auth": "WPA3", "cipher": "none", "quality": 1}]}})", false, "auth"},
        {R"({"wlan": {"networks": [{"ssid": "L", "auth": "open", "cipher": "CCMP", "quality": 1}]}})", false, "cipher"},
        {R"({"wlan": {"networks": [{"ssid": "L", "auth": "open", "cipher": "none", "quality": 101}]}})", false, "quality"},
        {R"({"wlan": {"networks": [{"ssid": "L", "auth": "open", "cipher": "none", "key": 5, "quality": 1}]}})", false, "key"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(WlanStartAdapter(c.json, &error), c.accepted) << c.json;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.json << ": " << error;
    }
    // The accepted rows started an adapter that would outlast this test.
    WlanStopAdapter();
    EXPECT_TRUE(WlanBoardSettingsKeyKnown("wlan"));
    EXPECT_FALSE(WlanBoardSettingsKeyKnown("wifi"));
}

TEST(WlanKeyVault, AKeyOpensOnlyUnderItsOwnNameAndUntouched) {
    // The temporary root has to exist before the first seal, which creates the board-key file in
    // it.
    TempRoot root;
    std::string sealed;
    ASSERT_TRUE(WlanSealKey("correct horse", "Lab", &sealed));
    EXPECT_EQ(sealed.find("correct horse"), std::string::npos);
    struct stat info;
    ASSERT_EQ(stat((root.path() + "/board-key").c_str(), &info), 0);
    // The mask drops the file type bits. Only the owner may read or write the key file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    // A value left from before shows that opening replaces it on success and, in the loop below,
    // empties it on failure.
    std::string clear = "stale";
    ASSERT_TRUE(WlanOpenKey(sealed, "Lab", &clear));
    EXPECT_EQ(clear, "correct horse");
    std::string tampered = sealed;
    // Changing a single bit must be enough for the sealed text to be refused.
    tampered[14] ^= 1;
    const struct {
        std::string sealed;
        // In turn: a sound text under another label, the changed one, one cut to its first 27
        // bytes, and an empty one.
        const char* label;
    } refused[] = {{sealed, "Other"}, {tampered, "Lab"}, {sealed.substr(0, 27), "Lab"}, {"", "Lab"}};
    for (const auto& r : refused) {
        clear = "stale";
        EXPECT_FALSE(WlanOpenKey(r.sealed, r.label, &clear)) << r.label;
        EXPECT_EQ(clear, "");
    }
}

TEST(WlanKeyVault, AnotherBoardsKeyOrADamagedKeyFileOpensNothing) {
    TempRoot root;
    std::string sealed;
    ASSERT_TRUE(WlanSealKey("correct horse", "Lab", &sealed));
    std::string clear;
    // A key of the right length but other contents. The refusal also shows that the file is
    // consulted again after sealing, not a copy kept from then.
    root.Write("board-key", std::string(32, 'x'));
    EXPECT_FALSE(WlanOpenKey(sealed, "Lab", &clear));
    // One byte short of the 32 a key file must have, so sealing fails too and does not go on with
    // a damaged key.
    root.Write("board-key", std::string(31, 'x'));
    EXPECT_FALSE(WlanSealKey("k", "Lab", &sealed));
}

}  // namespace
