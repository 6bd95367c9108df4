// The board socket's `messages`: what the instrument showed its user since
// the last call, in UTF-8, whatever else was posted meanwhile.
#include "core/ui_message_log.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ui_command.h"
#include "platform/board/board_socket.h"

namespace {

class UiMessageLog : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiMessageLog();
        TakeLoggedUiCommands();
    }
};

TEST_F(UiMessageLog, AnErrorPostedBeforeAFloodOfRefreshesIsStillAnswered) {
    LogUiCommand(kUiCommandErrorText, "Disque plein");
    // Chart refreshes come every few tens of milliseconds: many logs' worth.
    for (size_t i = 0; i < 4 * kUiMessageLogSize; ++i) LogUiCommand(kUiCommandChartRefresh, nullptr);
    LogUiCommand(kUiCommandInfoText, "Protection");
    EXPECT_EQ(BoardRunCommand("messages"), "ok 2\n16 Disque plein\n38 Protection");
    EXPECT_EQ(BoardRunCommand("messages"), "ok 0");
}

TEST_F(UiMessageLog, RefreshesAndPageSwitchesAreNotAnswered) {
    for (uint32_t code : {kUiCommandChartRefresh, kUiCommandShowPageAgain, kUiCommandMeasurementPage,
                          kUiCommandTracePageRefresh, kUiCommandRemoteMode})
        LogUiCommand(code, nullptr);
    EXPECT_EQ(BoardRunCommand("messages"), "ok 0");
}

TEST_F(UiMessageLog, WindowsAndErrorsAreAnsweredInTheOrderPosted) {
    LogUiCommand(kUiCommandPowerOffQuestion, nullptr);
    LogUiCommand(kUiCommandChartRefresh, nullptr);
    LogUiCommand(kUiCommandLowBattery, nullptr);
    LogUiCommand(kUiCommandUnknownError, nullptr);
    EXPECT_EQ(BoardRunCommand("messages"), "ok 3\n1\n31\n14");
}

TEST_F(UiMessageLog, WhenOnlyShownMessagesFillTheLogTheOldestGoes) {
    for (size_t i = 0; i <= kUiMessageLogSize; ++i) LogUiCommand(kUiCommandErrorText, std::to_string(i).c_str());
    const std::string answer = BoardRunCommand("messages");
    EXPECT_EQ(answer.rfind("ok " + std::to_string(kUiMessageLogSize) + "\n16 1\n", 0), 0u) << answer;
}

// The texts are the instrument's Windows-1252: the answer is UTF-8 like the
// tree's, the euro sign (0x80) and the line break included.
TEST_F(UiMessageLog, TextsAreAnsweredInUtf8) {
    LogUiCommand(kUiCommandErrorText, "Carte prot\xE9g\xE9" "e\n\x80 5");
    EXPECT_EQ(BoardRunCommand("messages"), "ok 1\n16 Carte prot\xC3\xA9g\xC3\xA9" "e\\n\xE2\x82\xAC 5");
}

}  // namespace
