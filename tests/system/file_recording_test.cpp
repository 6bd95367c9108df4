// A lab records to the SD card through the command link (MODE FILE, RECord
// ON, RECord TRIG), waits for the run to end at its sample limit and reads
// the record file back with a reader of its own: the header's offsets and
// byte sum, exactly the limit's rows, every channel on its ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"

namespace {

constexpr int kLinkPort = 23;
constexpr size_t kSetupSize = 34008;
constexpr size_t kRecordedChannels = 76;
constexpr size_t kPeakHysteresis = 71;
constexpr size_t kLogicEnabled = 109;
constexpr size_t kLogicChannelCount = 110;
constexpr size_t kAveraging = 12348;
constexpr size_t kFileSizeLimit = 18128;
constexpr size_t kFileSizeMode = 18132;
constexpr size_t kFileSizeUnit = 18133;
constexpr size_t kSamplingSpeedIndex = 18152;
constexpr size_t kFilePreTrigger = 20116;
// A ramp's 2 V fall reads many thousand codes on any range that holds it;
// the steps of a run are far below this.
constexpr int kFallCodes = 4000;
const char kRecordFile[] = "SD card/File_Record_0001.rec";

// The record file as the format lays it out.
constexpr uint16_t kRecordMark = 576;
constexpr size_t kFixedStart = 96;
constexpr size_t kDescriptorBytes = 72;
constexpr size_t kLogicNameBytes = 20;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <typename T>
void Put(std::string* bytes, size_t offset, T value) {
    memcpy(bytes->data() + offset, &value, sizeof value);
}

struct RunCase {
    const char* name;
    int inputs;           // A1.. in order
    bool logic;
    uint8_t speedIndex;
    float limitThousands;  // rows = limit x 1000
    size_t rows;
    double rampSeconds;   // of a 2 V rise
};

// The test's reading of a record file: header fields and the data rows.
struct RecordFile {
    std::string bytes;
    uint32_t markerBytes = 0;
    uint32_t headerLength = 0;
    size_t columns = 0;
    size_t rows = 0;
    uint16_t Word(size_t row, size_t column) const {
        return At<uint16_t>(bytes, headerLength + 2 * (row * columns + column));
    }
};

class FileRecording : public ::testing::Test {
protected:
    void TearDown() override {
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }

    // Starts once for the default setup, then again with the run's.
    void StartWithSetup(const RunCase& run) {
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        ASSERT_EQ(instrument_.Stop(), 0);
        std::string setup = ReadFile(instrument_.root() / "FlashDisk/qes580.cnf");
        ASSERT_EQ(setup.size(), kSetupSize);
        for (size_t i = 0; i < 36; ++i) setup[kRecordedChannels + i] = 0;
        for (int channel = 0; channel < run.inputs; ++channel) {
            setup[kRecordedChannels + channel / 8] |= static_cast<char>(1 << channel % 8);
            setup[kAveraging + channel] = 0;
        }
        setup[kPeakHysteresis] = 0;
        setup[kLogicEnabled] = run.logic ? 1 : 0;
        setup[kLogicChannelCount] = run.logic ? 12 : 0;
        setup[kSamplingSpeedIndex] = static_cast<char>(run.speedIndex);
        Put<float>(&setup, kFileSizeLimit, run.limitThousands);
        setup[kFileSizeMode] = 0;
        setup[kFileSizeUnit] = 0;
        Put<int32_t>(&setup, kFilePreTrigger, 0);
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        // Each input rises 2 V over rampSeconds from its own start, 10 mV
        // above the input before it.
        for (int channel = 0; channel < run.inputs; ++channel) {
            const std::string label = std::string(1, static_cast<char>('A' + channel / 20)) + std::to_string(channel % 20 + 1);
            const double low = -2.0 + 0.01 * channel;
            const std::string line = "signal " + label + " ramp " + std::to_string(low) + " " + std::to_string(low + 2.0) +
                                     " " + std::to_string(run.rampSeconds);
            ASSERT_EQ(instrument_.Command(line).rfind("ok", 0), 0u) << line;
        }
        if (run.logic) {
            ASSERT_EQ(instrument_.Command("signal logic word 5").rfind("ok", 0), 0u);
        }
    }

    // Waits until the run has ended (the writer idle with a status set).
    std::map<std::string, std::string> WaitForTheEnd() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::map<std::string, std::string> status = instrument_.Status();
        while (std::chrono::steady_clock::now() < deadline &&
               (status["writer"] != "0" || status["rec_status"] == "0" || status["rec_status"] == "1")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            status = instrument_.Status();
        }
        return status;
    }

    RecordFile ReadRecord(const RunCase& run) {
        RecordFile file;
        file.bytes = ReadFile(instrument_.root() / kRecordFile);
        file.columns = static_cast<size_t>(run.inputs) + (run.logic ? 1 : 0);
        file.markerBytes = At<uint32_t>(file.bytes, 60);
        file.headerLength = At<uint32_t>(file.bytes, 64);
        const size_t data = file.bytes.size() - file.headerLength - file.markerBytes;
        file.rows = data / (2 * file.columns);
        EXPECT_EQ(data % (2 * file.columns), 0u);
        return file;
    }

    InstrumentProcess instrument_;
};

class FileRecordingSystem : public FileRecording, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FileRecordingSystem, EveryRowOfEveryChannelComesBackInOrder) {
    const RunCase& run = GetParam();
    StartWithSetup(run);
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(link.SendLine("MODE FILE"));
    EXPECT_EQ(link.Query("MODE ?"), ":MODE FILE");
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    EXPECT_EQ(link.Error(), 0);

    auto status = WaitForTheEnd();
    EXPECT_EQ(status["rec_status"], "6") << instrument_.Log();
    EXPECT_EQ(link.Query("RECord ?"), ":RECORD OFF");

    const RecordFile file = ReadRecord(run);
    ASSERT_GT(file.bytes.size(), kFixedStart);
    EXPECT_EQ(At<uint16_t>(file.bytes, 0), kRecordMark);
    const size_t names = run.logic ? 12 : 0;
    ASSERT_EQ(file.headerLength, kFixedStart + kDescriptorBytes * run.inputs + kLogicNameBytes * names + kSetupSize);
    uint32_t sum = 0;
    for (size_t i = file.headerLength - kSetupSize; i < file.headerLength; ++i) sum += static_cast<uint8_t>(file.bytes[i]);
    EXPECT_EQ(At<uint16_t>(file.bytes, 82), static_cast<uint16_t>(sum));
    ASSERT_EQ(file.rows, run.rows);

    // Each input holds its last measurement until its slot comes round
    // again: along the rows it never runs backwards (but for the ramp's
    // fall to its start) and it rises over the run; within a row each input
    // stands its 10 mV above the one before it, so a swapped or shifted
    // word shows. Codes per volt follow from the ramp's fall.
    const auto valueAt = [&file](size_t row, size_t column) { return static_cast<int>(file.Word(row, column)); };
    int faults = 0;
    for (size_t column = 0; column < static_cast<size_t>(run.inputs) && faults < 10; ++column) {
        int rise = 0;
        for (size_t row = 1; row < file.rows; ++row) {
            const int d = valueAt(row, column) - valueAt(row - 1, column);
            if (d < -kFallCodes) continue;  // the ramp starts again
            if (d < 0) {
                ADD_FAILURE() << "input " << column << " runs back at row " << row << ": " << d;
                ++faults;
                break;
            }
            rise += d;
        }
        EXPECT_GT(rise, 0) << "input " << column << " never moves";
    }
    for (size_t row = 0; row < file.rows && faults < 10; ++row) {
        for (size_t column = 1; column < static_cast<size_t>(run.inputs) && faults < 10; ++column) {
            const int d = valueAt(row, column) - valueAt(row, column - 1);
            if (d <= 0 && d > -kFallCodes) {
                ADD_FAILURE() << "row " << row << ": input " << column << " at " << valueAt(row, column)
                              << " not above input " << column - 1 << " at " << valueAt(row, column - 1);
                ++faults;
            }
        }
        if (run.logic && file.Word(row, static_cast<size_t>(run.inputs)) != 5) {
            ADD_FAILURE() << "row " << row << " logic word " << file.Word(row, static_cast<size_t>(run.inputs));
            ++faults;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FileRecordingSystem,
    ::testing::Values(
        // 200 inputs of one 1 ms slot each: in 500 ms every input is
        // measured at least once (the first input of a module not on every
        // scan).
        RunCase{"TwoHundredInputs", 200, false, 27, 0.05f, 50, 400.0},
        // 19 inputs and the logic word: 20 columns at 1 ms, the fastest
        // sampling the setup takes (20,000 values a second for the card).
        RunCase{"NineteenInputsAndLogicAtOneMillisecond", 19, true, 19, 1.0f, 1000, 100.0}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Three texts written during the run: three markers of 152 bytes at the
// file's end, their size in bytes 60-63.
TEST_F(FileRecording, ThreeWrittenTextsBecomeTheMarkerBlock) {
    const RunCase run{"Markers", 1, false, 19, 3.0f, 3000, 100.0};
    StartWithSetup(run);
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(link.SendLine("MODE FILE"));
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    EXPECT_EQ(link.Query("RECord ?"), ":RECORD WAIT END");
    for (const char* text : {"first mark", "second mark", "third mark"}) {
        ASSERT_TRUE(link.SendLine(std::string("WRIte '") + text + "'"));
    }
    EXPECT_EQ(link.Error(), 0);
    EXPECT_EQ(WaitForTheEnd()["rec_status"], "6");
    const RecordFile file = ReadRecord(run);
    EXPECT_EQ(file.markerBytes, 456u);
    EXPECT_EQ(file.rows, run.rows);
    const std::string block = file.bytes.substr(file.bytes.size() - 456);
    size_t at = 0;
    for (const char* text : {"first mark", "second mark", "third mark"}) {
        at = block.find(text, at);
        EXPECT_NE(at, std::string::npos) << text;
    }
}

// The medium's faults, each met by a run that starts or one that runs:
// the run ends in the fault's status with its message, what was written
// is a header and whole rows, and the next run works.
TEST_F(FileRecording, MediumFaultsEndTheRunInTheirStatus) {
    const RunCase run{"Faults", 1, false, 19, 1000.0f, 0, 100.0};
    StartWithSetup(run);
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(link.SendLine("MODE FILE"));
    const auto messages = [this] {
        std::string all;
        for (const std::string& line : instrument_.Answer("messages")) all += line + "\n";
        return all;
    };
    const auto waitFor = [this](const char* key, const char* value) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && instrument_.Status()[key] != value) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return instrument_.Status()[key];
    };
    const auto fileAt = [this](int number) {
        char name[64];
        snprintf(name, sizeof name, "SD card/File_Record_%04d.rec", number);
        return instrument_.root() / name;
    };
    messages();

    struct StartCase {
        const char* fault;
        const char* undo;
        const char* status;
        const char* message;
    };
    const StartCase atStart[] = {
        {"medium sd capacity 999", "medium sd capacity off", "7", "Disque plein"},
        {"medium sd protect on", "medium sd protect off", "2", "Protection"},
    };
    for (const StartCase& c : atStart) {
        ASSERT_EQ(instrument_.Command(c.fault).rfind("ok", 0), 0u) << c.fault;
        ASSERT_TRUE(link.SendLine("RECord ON"));
        EXPECT_EQ(waitFor("rec_status", c.status), c.status) << c.fault;
        EXPECT_EQ(link.Query("RECord ?"), ":RECORD OFF") << c.fault;
        EXPECT_NE(messages().find(c.message), std::string::npos) << c.fault;
        EXPECT_FALSE(std::filesystem::exists(fileAt(1))) << c.fault;
        ASSERT_EQ(instrument_.Command(c.undo).rfind("ok", 0), 0u) << c.undo;
    }

    // The card pulled while the run writes: a disk error, one message, the
    // file as far as its last whole row.
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    ASSERT_EQ(waitFor("writer", "2"), "2");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(instrument_.Command("sd remove"), "ok sd=out");
    EXPECT_EQ(waitFor("rec_status", "3"), "3");
    EXPECT_EQ(waitFor("writer", "0"), "0");
    EXPECT_EQ(link.Query("RECord ?"), ":RECORD OFF") << instrument_.Command("status");
    const std::string said = messages();
    EXPECT_NE(said.find("Erreur disque"), std::string::npos) << said;
    ASSERT_EQ(instrument_.Command("sd insert"), "ok sd=in");
    const std::string pulled = ReadFile(fileAt(1));
    const uint32_t header = At<uint32_t>(pulled, 64);
    ASSERT_GE(pulled.size(), header);
    EXPECT_EQ((pulled.size() - header - At<uint32_t>(pulled, 60)) % 2, 0u);

    // The next run takes the next name and ends as the user asks.
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    ASSERT_EQ(waitFor("writer", "2"), "2");
    ASSERT_TRUE(link.SendLine("RECord OFF"));
    EXPECT_EQ(waitFor("writer", "0"), "0");
    EXPECT_EQ(instrument_.Status()["rec_status"], "0");
    EXPECT_TRUE(std::filesystem::exists(fileAt(2)));
}

}  // namespace
