// A lab script configures a channel and a start trigger over the command
// link alone, reads the setup image back, runs a memory recording that the
// signal on the board triggers, reads the values, saves and recalls the
// setup and restarts the instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kTriggerEvent = 128;
constexpr int kRunStartedEvent = 32;
constexpr int kHttpPort = 8080;
constexpr size_t kLiveValuesSize = 864;
constexpr int kB3 = 22;
constexpr int kChartPage = 10;

// The first offset where two images differ (a size difference counts),
// npos when they are the same.
size_t FirstDifference(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? std::string::npos : common;
}

// The number of `value CHANNEL` ("ok value A1=2.5 V"), NaN when unreadable.
double BoardValue(InstrumentProcess& instrument, const std::string& channel) {
    std::smatch match;
    const std::string answer = instrument.Command("value " + channel);
    if (!std::regex_search(answer, match, std::regex("=(\\S+)"))) return std::nan("");
    return std::stod(match[1]);
}

// The number RDC ? gives a channel ("A1:= 2.500 V,"), NaN when absent.
double ReadingOf(const std::string& readings, const std::string& channel) {
    std::smatch match;
    if (!std::regex_search(readings, match, std::regex("(^|,)" + channel + ":[=<>]?\\s*([-+0-9.Ee]+)"))) {
        return std::nan("");
    }
    return std::stod(match[2]);
}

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
    static float RealAt(const std::string& image, size_t offset) {
        float value = 0.0f;
        if (image.size() >= offset + sizeof value) memcpy(&value, image.data() + offset, sizeof value);
        return value;
    }
    // The setup image once the chart page has stored the channels it shows
    // (a load that found the data lock busy stores them at the next one)
    // and two reads half a second apart agree.
    std::string SettledSetupImage() {
        const auto shownStored = [](const std::string& image) {
            return image.size() == kSetupSize &&
                   image.find_first_not_of('\0', kShownChannels) < kShownChannels + kShownChannelsSize;
        };
        std::string settled = link_->ReadSetupImage();
        for (InstrumentProcess::Deadline until; until.Pending();) {
            // Settled is a setup that stays as it is over two passes.
            instrument_.WaitLoopPasses();
            const std::string again = link_->ReadSetupImage();
            if (again == settled && shownStored(again)) break;
            settled = again;
        }
        return settled;
    }
    bool Board(const std::string& line) { return instrument_.Command(line).rfind("ok", 0) == 0; }
    // The RECord state once it reads `expected`, or the last one read.
    std::string RecordBecomes(const std::string& expected, int ms) {
        std::string state;
        instrument_.WaitUntil([&] { return (state = link_->Query("RECord ?")) == expected; }, ms);
        return state;
    }

    bool AcquisitionStateBecomes(const std::string& state, int ms) {
        return instrument_.WaitStatus("acq_state", state, ms);
    }

    // A1 low, a run started, A1 raised as soon as the edge is looked for:
    // the events of the run (SRQ_TYPE), none when unreadable.
    int RunOnAnEdgeOfA1() {
        EXPECT_TRUE(Board("signal A1 dc 0"));
        link_->Query("SRQ_TYPE ?");  // clears the events of the start-up
        EXPECT_EQ(Run("RECord ON"), 0);
        EXPECT_EQ(RecordBecomes(":RECORD WAIT TRIGGER", InstrumentProcess::kWaitMs), ":RECORD WAIT TRIGGER");
        // The link says "WAIT TRIGGER" while the pre-trigger part still fills,
        // when an edge is not looked for yet: the board's state tells when it is.
        EXPECT_TRUE(AcquisitionStateBecomes("2", InstrumentProcess::kWaitMs)) << instrument_.Command("status");
        EXPECT_TRUE(Board("signal A1 dc 2.5"));
        const std::string after = RecordBecomes(":RECORD WAIT END", InstrumentProcess::kWaitMs);
        // On a loaded machine the post-trigger block may fill before a poll
        // sees it waiting for its end: a run that ended has passed through it.
        EXPECT_TRUE(after == ":RECORD WAIT END" || after == ":RECORD OFF") << after << instrument_.Command("status");
        const std::string events = link_->Query("SRQ_TYPE ?");
        EXPECT_EQ(events.rfind(":SRQ_TYPE ", 0), 0u) << events;
        return events.rfind(":SRQ_TYPE ", 0) == 0 ? std::stoi(events.substr(10)) : 0;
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
    const std::string image = link_->ReadSetupImage();
    ASSERT_EQ(image.size(), kSetupSize);
    EXPECT_EQ(image[256], 0) << "voltage input";
    EXPECT_FLOAT_EQ(RealAt(image, 4540), 10.0f);
    EXPECT_EQ(image.substr(24194, 5), "Pump ");
    EXPECT_FLOAT_EQ(RealAt(image, 15200), 1.0f);
    EXPECT_EQ(image[17152], 1);
    EXPECT_EQ(image[12348], 3);

    // The run records A1 and B3, an input of the second module.
    for (const char* line : {"VALid ALL,OFF", "VALid A1,ON", "VALid B3,ON"}) EXPECT_EQ(Run(line), 0) << line;
    EXPECT_EQ(link_->Query("VALid ?"), ":VALID A1,B3,");
    ASSERT_TRUE(Board("signal B3 dc 1.25"));

    EXPECT_EQ(Run("MODE MEMory"), 0);
    EXPECT_EQ(Run("START:TRIG"), 0);
    EXPECT_EQ(Run("TRIG:CHannel A1,S1,POS"), 0);
    EXPECT_EQ(link_->Query("TRIG ?"), ":TRIG :CHannel A1,S1,POS");
    EXPECT_EQ(link_->Query("START ?"), ":START:TRIG ");
    const int events = RunOnAnEdgeOfA1();
    EXPECT_NE(events & kTriggerEvent, 0) << events;
    EXPECT_NE(events & kRunStartedEvent, 0) << events;

    // The readings of the run, text and binary, are the values the board
    // shows. The first input of each module sits out of the scan while its
    // module's temperature is measured: a reading may lag by one cycle.
    // An input just added to the scan shows the bottom of its scale until
    // its first slow pass has converted it: a loaded machine takes longer.
    double a1 = 0, b3 = 0;
    const auto converted = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    do {
        a1 = BoardValue(instrument_, "A1");
        b3 = BoardValue(instrument_, "B3");
        if (std::fabs(a1 - 2.5) < 0.05 && std::fabs(b3 - 1.25) < 0.05) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < converted);
    EXPECT_NEAR(a1, 2.5, 0.05);
    EXPECT_NEAR(b3, 1.25, 0.05);
    std::string readings;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    do {
        readings = link_->Query("RDC ?");
        if (std::fabs(ReadingOf(readings, "A1") - a1) < 0.05 && std::fabs(ReadingOf(readings, "B3") - b3) < 0.05) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    std::string values;
    ASSERT_TRUE(link_->SendLine("READCyclique ?"));
    ASSERT_TRUE(link_->ReadBytes(kLiveValuesSize, &values));
    float live[kLiveValuesSize / 4] = {};
    memcpy(live, values.data(), sizeof live);
    EXPECT_NEAR(ReadingOf(readings, "A1"), a1, 0.05) << readings;
    EXPECT_NEAR(ReadingOf(readings, "B3"), b3, 0.05) << readings;
    EXPECT_NEAR(live[0], a1, 0.05);
    EXPECT_NEAR(live[kB3], b3, 0.05);
    EXPECT_EQ(Run("RECord OFF"), 0);
    EXPECT_EQ(RecordBecomes(":RECORD OFF", InstrumentProcess::kWaitMs), ":RECORD OFF");
    // The link answers the run off before the acquisition has stopped.
    EXPECT_TRUE(AcquisitionStateBecomes("0", InstrumentProcess::kWaitMs)) << instrument_.Command("status");

    // The setup saved on the card is the one the link reads; a reset loses
    // it and the recall brings it back. The chart page shown again at the
    // run's end stores its own settings as it loads: the setup is saved
    // once it reads the same twice half a second apart.
    EXPECT_TRUE(instrument_.WaitPage(kChartPage)) << instrument_.Command("status");
    SettledSetupImage();
    EXPECT_EQ(Run("STORe 'LAB1'"), 0);
    const std::string saved = link_->ReadSetupImage();
    const std::filesystem::path file = instrument_.root() / "SD card" / "LAB1.cnf";
    ASSERT_EQ(saved.size(), kSetupSize);
    EXPECT_EQ(FirstDifference(ReadFile(file), saved), std::string::npos) << "the file is the setup";
    EXPECT_EQ(Run("STORe 'LAB1'"), 3) << "the name is taken";
    EXPECT_EQ(Run("*RST"), 0);
    // The reset shows the chart page again, which stores its settings.
    EXPECT_NE(SettledSetupImage().substr(24194, 5), "Pump ");
    EXPECT_EQ(Run("RECAll 'LAB1'"), 0);
    // The reset and the recall each show the chart page again, which
    // stores its settings once loaded: compare once it has.
    const std::string recalled = SettledSetupImage();
    EXPECT_EQ(recalled.substr(24194, 5), "Pump ");
    EXPECT_FLOAT_EQ(RealAt(recalled, 4540), 10.0f);
    EXPECT_EQ(FirstDifference(recalled, saved), std::string::npos) << "the whole setup is back";
    EXPECT_EQ(Run("RECAll 'NONE'"), 3) << "no such file";
    LoopbackClient http(instrument_.Port(kHttpPort));
    ASSERT_TRUE(http.connected());
    ASSERT_TRUE(http.Send("GET /values HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const std::string served = http.ReadToClose();
    EXPECT_NE(served.find("Pump"), std::string::npos) << served;

    // A restart without saving: the instrument answers again, and the name
    // given just before is gone.
    EXPECT_EQ(Run("CHannel A1;NAMe 'Lost'"), 0);
    ASSERT_TRUE(link_->SendLine("OUTSample"));
    EXPECT_TRUE(link_->ReadsEnd(InstrumentProcess::kWaitMs)) << "the link closes with the program";
    ASSERT_TRUE(instrument_.WaitReady());
    link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link_->connected());
    EXPECT_EQ(Run("CHannel A1"), 0);
    const std::string name = link_->Query("NAMe ?");
    EXPECT_EQ(name.rfind(":NAME '", 0), 0u) << name;
    EXPECT_EQ(name.find("Lost"), std::string::npos) << name;
}

// A memory run whose start condition is an edge on A1, recorded alone, with
// an input of the same module or with one of the second module: the edge,
// made as soon as the board shows the run looking for it, starts the run.
struct RecordedInputs {
    const char* name;
    std::vector<const char*> inputs;  // A1 and the inputs recorded with it
};

void PrintTo(const RecordedInputs& c, std::ostream* os) { *os << c.name; }

class StartEdgeScript : public ChannelTriggerScript, public ::testing::WithParamInterface<RecordedInputs> {};

TEST_P(StartEdgeScript, AnEdgeOnA1StartsTheRun) {
    ASSERT_TRUE(link_->SendLine("*REM"));
    for (const char* line : {"CHannel A1", "TYPe:VOLtage", "RANGE 10,0,0", "THREshold S1,ON,1.0",
                             "CHANNELSAMPPERIOD 10", "VALid ALL,OFF"}) {
        EXPECT_EQ(Run(line), 0) << line;
    }
    for (const char* input : GetParam().inputs) {
        EXPECT_EQ(Run(std::string("VALid ") + input + ",ON"), 0) << input;
        if (std::string(input) != "A1") {
            ASSERT_TRUE(Board(std::string("signal ") + input + " dc 1.25"));
        }
    }
    for (const char* line : {"MODE MEMory", "START:TRIG", "TRIG:CHannel A1,S1,POS"}) EXPECT_EQ(Run(line), 0) << line;
    EXPECT_NE(RunOnAnEdgeOfA1() & kTriggerEvent, 0);
    EXPECT_EQ(Run("RECord OFF"), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, StartEdgeScript,
                         ::testing::Values(RecordedInputs{"A1Alone", {"A1"}}, RecordedInputs{"A1AndA3", {"A1", "A3"}},
                                           RecordedInputs{"A1AndB3", {"A1", "B3"}}),
                         [](const ::testing::TestParamInfo<RecordedInputs>& info) { return info.param.name; });

}  // namespace
