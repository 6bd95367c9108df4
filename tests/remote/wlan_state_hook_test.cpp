// A WLAN connection's state reaches only what start-up registered: nothing
// before (the call answers false), the registered hand-over after, with its
// code and its answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "remote/wlan_state_hook.h"
#include "ui/system/wnd_ssid.h"

namespace {

std::vector<uint32_t> gCodes;
bool gAnswer = true;

bool TakeState(uint32_t code) {
    gCodes.push_back(code);
    return gAnswer;
}

class WlanStateHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCodes.clear();
        gAnswer = true;
    }
    // The program's other tests hand states to the WLAN window.
    void TearDown() override { RegisterWlanStatePost(Wnd_SSID::QueueConnectionState); }
};

TEST_F(WlanStateHookTest, AStateBeforeRegistrationGoesNowhereAndAnswersFalse) {
    RegisterWlanStatePost(nullptr);
    EXPECT_FALSE(PostWlanConnectionState(10));
    EXPECT_TRUE(gCodes.empty());
}

TEST_F(WlanStateHookTest, EachStateReachesTheRegisteredPostWithItsCodeAndAnswer) {
    RegisterWlanStatePost(TakeState);
    EXPECT_TRUE(PostWlanConnectionState(10));
    gAnswer = false;
    EXPECT_FALSE(PostWlanConnectionState(21));
    EXPECT_EQ(gCodes, (std::vector<uint32_t>{10, 21}));
    RegisterWlanStatePost(nullptr);
    EXPECT_FALSE(PostWlanConnectionState(11));
    EXPECT_EQ(gCodes.size(), 2u);
}

}  // namespace
