// The older front end stays inert while the chart runs through the paths it
// shares with the live instrument: the annotation at arming of a numeric
// print-out and the scales at the stop of a graphic chart, with every analog
// channel recorded and a title of the longest length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;
constexpr uint8_t kManualStart = 2;

struct ChartCase {
    const char* name;
    uint8_t numericPrint;
    uint8_t annotateBoundary;
};

std::string WithSum(std::string block) {
    uint16_t sum = 0;
    for (size_t i = kBlockHead; i < block.size(); ++i) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(block[i]));
    block[4] = static_cast<char>(sum & 0xFF);
    block[5] = static_cast<char>(sum >> 8);
    return block;
}

// The instrument events (SRQ_TYPE ?): bit 128 is the start of a run.
constexpr int kTriggerEvent = 128;
int TriggerEvents(CommandLinkClient& link) {
    for (InstrumentProcess::Deadline until; until.Pending();) {
        std::string reply;
        if (!link.SendLine("SRQ_TYPE ?") || !link.ReadLine(&reply, InstrumentProcess::kWaitMs)) return -1;
        const int events = std::atoi(reply.substr(reply.find_last_of(' ') + 1).c_str());
        if ((events & kTriggerEvent) != 0) return events;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

class LegacyMenusSystem : public ::testing::TestWithParam<ChartCase> {
protected:
    void TearDown() override {
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    InstrumentProcess instrument_{std::string("legacy_menus_") + GetParam().name};
};

// The title fills its whole field, longer than a command word may be: it
// goes in with the setup block.
TEST_P(LegacyMenusSystem, ManualChartArmsAndStopsWithAFullTitle) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    {
        CommandLinkClient link(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link.connected());
        ASSERT_TRUE(link.SendLine("MODE DIRect"));
        ASSERT_TRUE(link.SendLine("VALid ALL,ON"));
        EXPECT_EQ(link.Error(), 0);
        std::string block;
        ASSERT_TRUE(link.SendLine("READSETup ?"));
        ASSERT_TRUE(link.ReadBytes(kSetupBlock, &block));
        ASSERT_EQ(block.size(), kSetupBlock);
        std::memset(&block[kBlockHead + kTitleOffset], 'T', kTitleLength);
        block[kBlockHead + kPaperKind] = static_cast<char>(GetParam().numericPrint);
        block[kBlockHead + kAnnotateBoundary] = static_cast<char>(GetParam().annotateBoundary);
        block[kBlockHead + kChartStart] = static_cast<char>(kManualStart);
        const std::string receptions = instrument_.Status()["uploads"];
        ASSERT_TRUE(link.Send("SENDSETup " + WithSum(block)));
        // The reception drops whatever follows the block until it ends.
        EXPECT_TRUE(instrument_.WaitUntil([&] { return instrument_.Status()["uploads"] != receptions; }));
        EXPECT_EQ(link.Error(), 0);
        EXPECT_EQ(link.Query("CHART:BOUndary ?"),
                  GetParam().annotateBoundary != 0 ? ":CHART:BOUNDARY WITH" : ":CHART:BOUNDARY WOUT");
        EXPECT_EQ(link.Query("CHART:TITle ?"), ":CHART:TITLE '" + std::string(kTitleLength, 'T') + "'");

        ASSERT_TRUE(link.SendLine("RECord ON"));
        // Armed, the chart starts at once on its manual start, and without
        // paper output it ends as it starts: the start's event tells it ran.
        const std::string state = link.Query("RECord ?");
        EXPECT_TRUE(state == ":RECORD OFF" || state == ":RECORD WAIT TRIGGER" || state == ":RECORD WAIT END") << state;
        EXPECT_EQ(TriggerEvents(link) & kTriggerEvent, kTriggerEvent);
        EXPECT_FALSE(instrument_.Status().empty());
        ASSERT_TRUE(link.SendLine("RECord OFF"));
        EXPECT_EQ(link.Query("RECord ?"), ":RECORD OFF");
        EXPECT_EQ(link.Error(), 0);
    }
    EXPECT_EQ(instrument_.Status().count("ready"), 1u);
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
    const std::string log = instrument_.Log();
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Charts, LegacyMenusSystem,
                         ::testing::Values(ChartCase{"numeric", 1, 0}, ChartCase{"graphic", 0, 1}),
                         [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

}  // namespace
