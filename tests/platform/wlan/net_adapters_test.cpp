// The platform's adapter list: the wired adapter as board.json gives it,
// its address by DHCP or from its key, and the WLAN adapter beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/wlan/net_adapters.h"
#include "platform/wlan/wlan.h"
#include "support/temp_root.h"

namespace {

// The adapter's name is part of the path, and the list reports the same name, AX88772B1.
constexpr char kWiredKey[] = "Comm\\AX88772B1\\Parms\\TcpIp";

class NetAdapters : public ::testing::Test {
protected:
    // root_ is a member, so the temporary folder exists before the registry is loaded and is
    // removed only after TearDown has unloaded it.
    void SetUp() override { ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk); }
    void TearDown() override {
        WlanStopAdapter();
        std::string error;
        // The adapter settings outlast a test; starting with an empty object drops the mac and
        // lent address this test gave.
        NetStartAdapters("{}", &error);
        RegistryUnload();
    }
    // Writes both the DHCP switch and the fixed address. Creating the key also serves when it
    // exists already, as one test calls this several times.
    static void SetWired(uint32_t dhcp, const char* staticAddress) {
        RegKey* key = nullptr;
        ASSERT_EQ(RegCreateKey(kRegLocalMachine, kWiredKey, &key), kRegOk);
        RegSetNumber(key, "EnableDHCP", dhcp);
        RegSetMultiString(key, "IpAddress", {staticAddress});
        RegCloseKey(key);
    }
    static std::vector<NetAdapter> List() {
        std::vector<NetAdapter> adapters;
        // The helper returns a value, so it has to use EXPECT; Google Test's ASSERT macros work
        // only in functions returning void.
        EXPECT_TRUE(NetListAdapters(&adapters));
        return adapters;
    }
    TempRoot root_;
};

TEST_F(NetAdapters, BoardJsonGivesTheWiredAdaptersHardwareAndLentAddress) {
    // The problem column is a fragment of the message; an empty one is found in any text, so the
    // accepted rows check only the result. Refused are five or seven bytes, a digit G, an address
    // of three parts and a part above 255.
    const struct {
        const char* json;
        bool accepted;
        const char* problem;
    } cases[] = {
        {"{}", true, ""},
        {R"({"ethernet": {}})", true, ""},
        {R"({"ethernet": {"mac": "02:00:00:AB:cd:01", "dhcp_address": "10.1.2.3"}})", true, ""},
        {R"({"ethernet": 5})", false, "must be an object"},
        {R"({"ethernet": {"mac": "02-00-00-AB-CD"}})", false, "six hexadecimal bytes"},
        {R"({"ethernet": {"mac": "02-00-00-AB-CD-01-02"}})", false, "six hexadecimal bytes"},
        {R"({"ethernet": {"mac": "02-00-00-AB-CD-0G"}})", false, "six hexadecimal bytes"},
        {R"({"ethernet": {"dhcp_address": "10.1.2"}})", false, "dotted IPv4"},
        {R"({"ethernet": {"dhcp_address": "10.1.2.300"}})", false, "dotted IPv4"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(NetStartAdapters(c.json, &error), c.accepted) << c.json;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.json << ": " << error;
    }
    EXPECT_TRUE(NetAdapterSettingsKeyKnown("ethernet"));
    EXPECT_FALSE(NetAdapterSettingsKeyKnown("eth"));

    std::string error;
    // Started afresh, because the table ended with a refused text and the list must not depend on
    // what that left behind.
    ASSERT_TRUE(NetStartAdapters(R"({"ethernet": {"mac": "02:00:00:AB:cd:01", "dhcp_address": "10.1.2.3"}})", &error));
    SetWired(1, "192.168.0.7");
    const std::vector<NetAdapter> adapters = List();
    // ASSERT rather than EXPECT, since the lines below index the first entry.
    ASSERT_EQ(adapters.size(), 1u);  // no WLAN adapter
    EXPECT_EQ(adapters[0].name, "AX88772B1");
    EXPECT_EQ(adapters[0].type, kNetAdapterEthernet);
    // The text had "AB:cd": capital and small hexadecimal digits give the same bytes.
    const uint8_t mac[6] = {0x02, 0x00, 0x00, 0xAB, 0xCD, 0x01};
    EXPECT_EQ(std::memcmp(adapters[0].hardwareAddress, mac, 6), 0);
    EXPECT_EQ(adapters[0].ipAddress, "10.1.2.3");
}

TEST_F(NetAdapters, TheWiredAddressIsTheLentOneWithDhcpAndTheKeysOtherwise) {
    std::string error;
    ASSERT_TRUE(NetStartAdapters(R"({"ethernet": {"dhcp_address": "10.9.8.7"}})", &error));
    struct Case {
        uint32_t dhcp;
        const char* staticAddress;
        const char* listed;
    };
    for (const Case& c : {Case{0, "192.168.0.7", "192.168.0.7"}, Case{0, "not an address", "0.0.0.0"},
                          Case{1, "192.168.0.7", "10.9.8.7"}}) {
        SCOPED_TRACE(c.staticAddress);
        SetWired(c.dhcp, c.staticAddress);
        EXPECT_EQ(List()[0].ipAddress, c.listed);
    }
    // With DHCP on, the key holds what the list says.
    RegKey* key = nullptr;
    ASSERT_EQ(RegOpenKey(kRegLocalMachine, kWiredKey, &key), kRegOk);
    std::vector<std::string> lent;
    // The test never writes DhcpIPAddress itself, so the value must have been stored by the
    // platform.
    EXPECT_EQ(RegGetMultiString(key, "DhcpIPAddress", &lent), kRegOk);
    RegCloseKey(key);
    EXPECT_EQ(lent, std::vector<std::string>{"10.9.8.7"});
}

TEST_F(NetAdapters, TheWlanAdapterIsListedWhileItExists) {
    std::string error;
    // An empty network list is enough for the adapter to exist; no access point is needed.
    ASSERT_TRUE(WlanStartAdapter(R"({"wlan": {"networks": []}})", &error)) << error;
    std::vector<NetAdapter> adapters = List();
    ASSERT_EQ(adapters.size(), 2u);
    // The wired adapter stays first and the WLAN adapter follows it. Nothing has connected it, so
    // its address is 0.0.0.0.
    EXPECT_EQ(adapters[1].name, "NETRTWLANU1");
    EXPECT_NE(adapters[1].type, kNetAdapterEthernet);
    EXPECT_EQ(adapters[1].ipAddress, "0.0.0.0");
    WlanStopAdapter();
    EXPECT_EQ(List().size(), 1u);
}

}  // namespace
