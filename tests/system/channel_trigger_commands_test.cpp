// A lab script configures a channel and a start trigger over the command
// link alone, reads the setup image back and runs a memory recording that
// the signal on the board triggers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"

namespace {

constexpr int kLinkPort = 23;
constexpr size_t kBlockHead = 6;
constexpr size_t kSetupSize = 34008;
constexpr int kTriggerEvent = 128;

class ChannelTriggerScript : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
    }
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    int Run(const std::string& line) {
        EXPECT_TRUE(link_->SendLine(line));
        return link_->Error();
    }
    std::string ReadSetupImage() {
        std::string block;
        EXPECT_TRUE(link_->SendLine("READSETup ?"));
        EXPECT_TRUE(link_->ReadBytes(kSetupSize + kBlockHead, &block));
        return block.size() > kBlockHead ? block.substr(kBlockHead) : std::string();
    }
    static float RealAt(const std::string& image, size_t offset) {
        float value = 0.0f;
        if (image.size() >= offset + sizeof value) memcpy(&value, image.data() + offset, sizeof value);
        return value;
    }
    bool Board(const std::string& line) { return instrument_.Command(line).rfind("ok", 0) == 0; }
    // The RECord state once it reads `expected`, or the last one read.
    std::string RecordBecomes(const std::string& expected, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::string state;
        do {
            state = link_->Query("RECord ?");
            if (state == expected) return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return state;
    }

    InstrumentProcess instrument_;
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(ChannelTriggerScript, ConfiguresAChannelAndATriggerThenRunsOnTheSignal) {
    ASSERT_TRUE(link_->SendLine("*REM"));
    for (const char* line : {"CHannel A1", "TYPe:VOLtage", "RANGE 10,0,0", "NAMe 'Pump'", "THREshold S1,ON,1.0",
                             "CHANNELSAMPPERIOD 10"}) {
        EXPECT_EQ(Run(line), 0) << line;
    }
    EXPECT_EQ(link_->Query("NAMe ?"), ":NAME 'Pump'");
    EXPECT_EQ(link_->Query("RANGE ?"), ":RANGE +1.000E+01,+0.000E+00,  0");
    EXPECT_EQ(link_->Query("THREshold ?").rfind(":THRESHOLD S1,ON,+1.000E+00,", 0), 0u);
    const std::string image = ReadSetupImage();
    ASSERT_EQ(image.size(), kSetupSize);
    EXPECT_EQ(image[256], 0) << "voltage input";
    EXPECT_FLOAT_EQ(RealAt(image, 4540), 10.0f);
    EXPECT_EQ(image.substr(24194, 5), "Pump ");
    EXPECT_FLOAT_EQ(RealAt(image, 15200), 1.0f);
    EXPECT_EQ(image[17152], 1);
    EXPECT_EQ(image[12348], 3);

    EXPECT_EQ(Run("MODE MEMory"), 0);
    EXPECT_EQ(Run("START:TRIG"), 0);
    EXPECT_EQ(Run("TRIG:CHannel A1,S1,POS"), 0);
    EXPECT_EQ(link_->Query("TRIG ?"), ":TRIG :CHannel A1,S1,POS");
    EXPECT_EQ(link_->Query("START ?"), ":START:TRIG ");
    ASSERT_TRUE(Board("signal A1 dc 0"));
    link_->Query("SRQ_TYPE ?");  // clears the events of the start-up
    EXPECT_EQ(Run("RECord ON"), 0);
    EXPECT_EQ(RecordBecomes(":RECORD WAIT TRIGGER", 5000), ":RECORD WAIT TRIGGER");
    ASSERT_TRUE(Board("signal A1 dc 2.5"));
    const std::string after = RecordBecomes(":RECORD WAIT END", 10000);
    // On a loaded machine the post-trigger block may fill before a poll
    // sees it waiting for its end: a run that ended has passed through it.
    EXPECT_TRUE(after == ":RECORD WAIT END" || after == ":RECORD OFF") << after << instrument_.Command("status");
    const std::string events = link_->Query("SRQ_TYPE ?");
    ASSERT_EQ(events.rfind(":SRQ_TYPE ", 0), 0u) << events;
    EXPECT_NE(std::stoi(events.substr(10)) & kTriggerEvent, 0) << events;
    EXPECT_EQ(Run("RECord OFF"), 0);
    EXPECT_EQ(RecordBecomes(":RECORD OFF", 10000), ":RECORD OFF");
    EXPECT_EQ(instrument_.Status()["acq_state"], "0");
}

}  // namespace
