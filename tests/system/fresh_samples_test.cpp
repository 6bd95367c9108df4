// What a run records is what its inputs did: a lab drives every input with
// a ramp, records (to a file, or in memory saved to the card), and reads back
// from the card with the README's reader that each row of each column
// is the ramp's next step (no value held over from the row before, no step
// passed over, no input left unmeasured), whichever way its channels were
// put in use; and a live value follows a sine from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLinkPort = 23;
constexpr int kDeadlineSeconds = 30;
constexpr uint8_t kTypeCounter = 6;
constexpr int kFirstSpecial = 200;
constexpr int kSpecials = 4;
constexpr uint16_t kLogicWord = 0x0A5;

std::string Label(int channel) {
    if (channel >= kFirstSpecial) return "K" + std::to_string(channel - kFirstSpecial + 1);
    return std::string(1, static_cast<char>('A' + channel / 20)) + std::to_string(channel % 20 + 1);
}

void SetInUse(std::string* setup, int channel, bool on) {
    char& byte = (*setup)[kRecordedChannels + channel / 8];
    byte = static_cast<char>(on ? byte | 1 << channel % 8 : byte & ~(1 << channel % 8));
}

bool Ok(const std::string& answer) { return answer.rfind("ok", 0) == 0; }

struct RampRun {
    const char* name;
    int inputs;          // A1.. in order
    uint8_t speedIndex;  // the sampling period index
    size_t rows;
    double rampSeconds;  // of each input's 2 V rise
    const char* mode;    // MODE FILE, or MODE MEMory saved to the card at its end
    size_t stride;        // rows from one conversion of an input to its next
    int countsPerSecond;  // of K1; K2.. count two, three, four times as fast
    bool Memory() const { return std::string(mode) != "FILE"; }
};

// Inputs the setup file leaves out and the link puts in use (one VALid
// each), a run starting right behind them.
const int kLateInputs[] = {22, 199};

class FreshSamples : public ::testing::Test {
protected:
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }

    // The first start writes the default setup; edit changes it before the
    // second start.
    void StartWith(const std::function<void(std::string*)>& edit) {
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        ASSERT_EQ(instrument_.Stop(), 0);
        std::string setup = ReadFile(instrument_.root() / "FlashDisk/qes580.cnf");
        ASSERT_EQ(setup.size(), kSetupSize);
        edit(&setup);
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
    }

    // Every input rises 2 V over rampSeconds, 10 mV above the one before;
    // each counter counts at its own rate; the logic word stands still.
    void DriveInputs(const RampRun& run) {
        for (int channel = 0; channel < run.inputs; ++channel) {
            const double low = -2.0 + 0.01 * channel;
            const std::string line = "signal " + Label(channel) + " ramp " + std::to_string(low) + " " +
                                     std::to_string(low + 2.0) + " " + std::to_string(run.rampSeconds);
            ASSERT_TRUE(Ok(instrument_.Command(line))) << line;
        }
        for (int k = 0; k < kSpecials; ++k) {
            const std::string line =
                "signal " + Label(kFirstSpecial + k) + " count " + std::to_string(run.countsPerSecond * (k + 1));
            ASSERT_TRUE(Ok(instrument_.Command(line))) << line;
        }
        ASSERT_TRUE(Ok(instrument_.Command("signal logic word " + std::to_string(kLogicWord))));
    }

    // Waits until the run has ended: the writer idle with its status set.
    std::map<std::string, std::string> WaitForTheEnd(int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        std::map<std::string, std::string> status = instrument_.Status();
        while (Clock::now() < deadline &&
               (status["writer"] != "0" || status["rec_status"] == "0" || status["rec_status"] == "1")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            status = instrument_.Status();
        }
        return status;
    }

    // Waits until `raw CHANNEL` reads other than what it read before.
    std::string WaitRawChange(const std::string& channel, const std::string& before) {
        const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
        std::string now = instrument_.Command("raw " + channel);
        while (Clock::now() < deadline && now == before) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = instrument_.Command("raw " + channel);
        }
        return now;
    }

    // The run's record file: the only one on the card (the setup names its
    // folder; the default setup's is not the card's root).
    std::filesystem::path RecordFile() const {
        const std::filesystem::path card = instrument_.root() / "SD card";
        if (!std::filesystem::exists(card)) return {};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(card)) {
            if (entry.path().extension() == ".rec") return entry.path();
        }
        return {};
    }

    // The run's file has its rows and the marker block behind them.
    bool FileIsWhole() const {
        const std::string bytes = ReadFile(RecordFile());
        const size_t header = At<uint32_t>(bytes, kHeaderLengthAt);
        return header != 0 && bytes.size() > header + At<uint32_t>(bytes, kMarkerBytesAt);
    }

    // The data rows of the run's file, columns in channel order and the
    // logic word last.
    std::vector<std::vector<uint16_t>> ReadColumns(size_t columns) {
        const std::string bytes = ReadFile(RecordFile());
        EXPECT_EQ(At<uint16_t>(bytes, 0), kRecordMark);
        const size_t header = At<uint32_t>(bytes, kHeaderLengthAt);
        const size_t markers = At<uint32_t>(bytes, kMarkerBytesAt);
        std::vector<std::vector<uint16_t>> out(columns);
        if (bytes.size() < header + markers) {
            ADD_FAILURE() << "file of " << bytes.size() << " bytes";
            return out;
        }
        const size_t data = bytes.size() - header - markers;
        EXPECT_EQ(data % (2 * columns), 0u);
        const size_t rows = data / (2 * columns);
        for (size_t row = 0; row < rows; ++row) {
            for (size_t column = 0; column < columns; ++column) {
                out[column].push_back(At<uint16_t>(bytes, header + 2 * (row * columns + column)));
            }
        }
        return out;
    }

    InstrumentProcess instrument_{"fresh_samples"};
    std::unique_ptr<CommandLinkClient> link_;
};

// Along a column the steps between an input's conversions are one and the
// same (a code of rounding either way): a value held over reads as no step,
// a conversion passed over as two, an input never converted as code 0. With
// a scan longer than the period an input is converted on every stride-th
// row and holds its value on the rows between, from the first row on which
// it changes; a change off its turn is a fault too.
int CountStaleRows(const std::vector<uint16_t>& rows, size_t stride, const std::string& what, int* reported) {
    int stale = 0;
    const auto fault = [&](const std::string& text) {
        ++stale;
        if ((*reported)++ < 10) ADD_FAILURE() << what << " " << text;
    };
    size_t first = 0;
    if (stride > 1) {
        first = 1;
        while (first < rows.size() && rows[first] == rows[first - 1]) ++first;
    }
    std::vector<uint16_t> column;
    for (size_t row = first; row < rows.size(); ++row) {
        if ((row - first) % stride == 0) {
            column.push_back(rows[row]);
        } else if (rows[row] != rows[row - 1]) {
            fault("row " + std::to_string(row) + " changes off its turn");
        }
    }
    std::vector<int> steps;
    for (size_t at = 1; at < column.size(); ++at) {
        // A step down is the ramp starting again (a conversion may straddle the fall).
        const int step = column[at] - column[at - 1];
        if (step >= 0) steps.push_back(step);
    }
    if (steps.empty()) return stale;
    std::vector<int> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int usual = sorted[sorted.size() / 2];
    EXPECT_GE(usual, 2) << what << " does not move from conversion to conversion";
    for (size_t at = 1; at < column.size(); ++at) {
        const int step = column[at] - column[at - 1];
        if (column[at] == 0 || (step >= 0 && (step < usual - 1 || step > usual + 1))) {
            fault("row " + std::to_string(first + at * stride) + ": " + std::to_string(column[at - 1]) + " then " +
                  std::to_string(column[at]) + " (steps of " + std::to_string(usual) + ")");
        }
    }
    return stale;
}

// The README's reader of a record file, taken from the README as a user
// pastes it: its rows in physical units, turned back into codes with each
// column's own offset and gain, column by column.
std::vector<std::vector<uint16_t>> ReadmeReaderColumns(const std::filesystem::path& file, size_t columns) {
    static const char kScript[] = R"py(
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
code = re.search(r"```python\n(.*?)```", text, re.S).group(1)
scope = {}
exec(code[:code.index("\nperiod_us, columns")], scope)
period_us, table, rows, markers = scope["read_rec"](sys.argv[2])
for row in rows:
    print(" ".join(str(round(v / c[4] + c[3])) for v, c in zip(row, table)))
)py";
    const std::string command = std::string(QES_PYTHON) + " -c '" + kScript + "' '" + QES_README + "' '" + file.string() + "'";
    std::vector<std::vector<uint16_t>> out(columns);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << QES_PYTHON;
        return {};
    }
    std::string text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << "the README's reader on " << file;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream row(line);
        size_t column = 0;
        for (long code; row >> code; ++column) {
            if (column < columns) out[column].push_back(static_cast<uint16_t>(code));
        }
        EXPECT_EQ(column, columns) << "a row of the README's reader: " << line;
    }
    return out;
}

class FreshSampleRuns : public FreshSamples, public ::testing::WithParamInterface<RampRun> {};

// The setup file puts the inputs in use but a few, the link the rest, and
// the run starts behind the last VALid.
TEST_P(FreshSampleRuns, EveryRowOfEveryColumnIsTheNextStep) {
    const RampRun& run = GetParam();
    StartWith([&run](std::string* setup) {
        for (size_t i = 0; i < 36; ++i) (*setup)[kRecordedChannels + i] = 0;
        for (int channel = 0; channel < run.inputs; ++channel) {
            SetInUse(setup, channel, true);
            (*setup)[kAveraging + channel] = 0;
        }
        for (int channel : kLateInputs) SetInUse(setup, channel, false);
        for (int k = 0; k < kSpecials; ++k) {
            SetInUse(setup, kFirstSpecial + k, true);
            (*setup)[kChannelType + kFirstSpecial + k] = static_cast<char>(kTypeCounter);
        }
        (*setup)[kPeakHysteresis] = 0;
        (*setup)[kLogicEnabled] = 1;
        (*setup)[kLogicChannelCount] = 12;
        (*setup)[kSamplingSpeedIndex] = static_cast<char>(run.speedIndex);
        Put<float>(setup, kFileSizeLimit, static_cast<float>(run.rows) / 1000.0f);
        (*setup)[kFileSizeMode] = 0;
        (*setup)[kFileSizeUnit] = 0;
        Put<int32_t>(setup, kFilePreTrigger, 0);
    });
    DriveInputs(run);
    ASSERT_TRUE(link_->SendLine(std::string("MODE ") + run.mode));
    if (run.Memory()) {
        ASSERT_TRUE(link_->SendLine("MEM:CONT NOPlot,File"));
    }
    for (int channel : kLateInputs) {
        if (channel < run.inputs) {
            ASSERT_TRUE(link_->SendLine("VALid " + Label(channel) + ",ON"));
        }
    }
    ASSERT_TRUE(link_->SendLine("RECord ON"));
    ASSERT_TRUE(link_->SendLine("RECord TRIG"));
    EXPECT_EQ(link_->Error(), 0);
    if (run.Memory()) {
        // A memory run ends at its last sample and is then saved to the
        // card; the file writer is not the run's.
        ASSERT_TRUE(instrument_.WaitUntil([this] { return link_->Query("RECord ?") == ":RECORD OFF"; }))
            << instrument_.Log();
        ASSERT_TRUE(instrument_.WaitUntil([this] { return FileIsWhole(); })) << instrument_.Log();
    } else {
        const double seconds = static_cast<double>(run.rows) * (run.speedIndex == 26 ? 0.2 : 0.02);
        const auto status = WaitForTheEnd(kDeadlineSeconds + static_cast<int>(seconds));
        ASSERT_EQ(status.at("rec_status"), "6") << instrument_.Log();
    }

    const size_t columns = static_cast<size_t>(run.inputs + kSpecials + 1);
    const auto data = ReadColumns(columns);
    ASSERT_EQ(data[0].size(), run.rows);
    // The inputs' columns as a user reads them: the README's reader, which
    // leaves out the logic word, gives the same rows.
    const auto read = ReadmeReaderColumns(RecordFile(), columns - 1);
    ASSERT_EQ(read.size(), columns - 1);
    int reported = 0;
    int stale = 0;
    for (size_t column = 0; column + 1 < columns; ++column) {
        const int channel = column < static_cast<size_t>(run.inputs)
                                ? static_cast<int>(column)
                                : kFirstSpecial + static_cast<int>(column) - run.inputs;
        EXPECT_EQ(read[column], data[column]) << Label(channel) << " as the README's reader reads it";
        const size_t stride = column < static_cast<size_t>(run.inputs) ? run.stride : 1;
        stale += CountStaleRows(read[column], stride, Label(channel), &reported);
    }
    EXPECT_EQ(stale, 0);
    const std::vector<uint16_t>& logic = data[columns - 1];
    EXPECT_EQ(std::count(logic.begin(), logic.end(), kLogicWord), static_cast<long>(logic.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FreshSampleRuns,
    ::testing::Values(
        // 200 one-slot inputs: a scan of 200 ms, and 200 ms the fastest period.
        RampRun{"TwoHundredInputsAt200ms", 200, 26, 50, 100.0, "FILE", 1, 100},
        // 20 inputs: 20 ms.
        RampRun{"TwentyInputsAt20ms", 20, 23, 500, 40.0, "FILE", 1, 100},
        // The same in memory runs: the acquisition memory's 1,024 words hold
        // 40 rows of 25 words, and 4 of 205.
        RampRun{"MemoryTwentyInputsAt20ms", 20, 23, 40, 40.0, "MEMory", 1, 100},
        RampRun{"MemoryTwoHundredInputsAt200ms", 200, 26, 4, 100.0, "MEMory", 1, 100},
        // 20 inputs at 1 ms, below their 20 ms: the front end converts one
        // input a millisecond, so each input comes round on every 20th row,
        // every conversion recorded once; the special inputs on every row.
        RampRun{"TwentyInputsAt1ms", 20, 19, 1000, 40.0, "FILE", 20, 2000}),
    [](const ::testing::TestParamInfo<RampRun>& info) { return std::string(info.param.name); });

// How a lab puts B3 in use, and the channel it then measures.
struct InUsePath {
    const char* name;
    const char* channel;
    std::function<void(FreshSamples*, CommandLinkClient*, const std::string& setup)> apply;
};

class InUsePaths : public FreshSamples, public ::testing::WithParamInterface<InUsePath> {
public:
    void PlaceOnCard(const std::string& name, const std::string& setup) { instrument_.PlaceFile("SD card/" + name, setup); }
    InstrumentProcess& instrument() { return instrument_; }
};

// Whatever the path, the channel is measured from then on: `raw` reads its
// input, and a run records it, never as code 0.
TEST_P(InUsePaths, TheChannelIsMeasuredAndRecorded) {
    const InUsePath& path = GetParam();
    std::string setup;
    StartWith([&setup](std::string* s) {
        SetInUse(s, 0, false);
        SetInUse(s, 22, false);
        SetInUse(s, 1, true);  // the scan is never empty
        (*s)[kSamplingSpeedIndex] = 23;
        setup = *s;
    });
    const std::string signal = std::string("signal ") + path.channel + " dc 2";
    ASSERT_TRUE(Ok(instrument_.Command(signal)));
    const std::string before = instrument_.Command(std::string("raw ") + path.channel);
    ASSERT_EQ(before, std::string("ok raw ") + path.channel + "=0") << "measured before it is in use";
    path.apply(this, link_.get(), setup);
    // The instrument shows the change: until then the link is not used
    // (the reception of a setup block drops what follows it).
    const std::string measured = WaitRawChange(path.channel, before);
    ASSERT_NE(measured, before) << path.name;

    ASSERT_TRUE(link_->SendLine("MODE FILE"));
    ASSERT_TRUE(link_->SendLine("RECord ON"));
    ASSERT_TRUE(link_->SendLine("RECord TRIG"));
    EXPECT_EQ(link_->Error(), 0);
    const auto deadline = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
    // A few hundred bytes of rows on the card (the header first).
    const auto dataBytes = [this] {
        const std::string bytes = ReadFile(RecordFile());
        const size_t header = At<uint32_t>(bytes, kHeaderLengthAt);
        return header == 0 || bytes.size() < header ? size_t{0} : bytes.size() - header;
    };
    while (Clock::now() < deadline && dataBytes() < 400) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(link_->SendLine("RECord OFF"));
    const auto stopBy = Clock::now() + std::chrono::seconds(kDeadlineSeconds);
    while (Clock::now() < stopBy && (link_->Query("RECord ?") != ":RECORD OFF" || instrument_.Status()["writer"] != "0")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(instrument_.Status()["writer"], "0") << instrument_.Log();

    // The channel's column: the channels in use in order, the logic word last.
    const std::string valid = link_->Query("VALid ?");
    const std::string inUse = valid.substr(valid.find(' ') + 1) + (valid.find("LOG") == std::string::npos ? "" : ",");
    const size_t columns = static_cast<size_t>(std::count(inUse.begin(), inUse.end(), ','));
    const size_t at = ("," + inUse).find("," + std::string(path.channel) + ",");
    ASSERT_NE(at, std::string::npos) << valid;
    const size_t column = static_cast<size_t>(std::count(inUse.begin(), inUse.begin() + static_cast<long>(at), ','));
    const auto data = ReadColumns(columns);
    ASSERT_GT(data[column].size(), 10u) << path.name;
    EXPECT_EQ(std::count(data[column].begin(), data[column].end(), 0), 0) << path.name;
    EXPECT_EQ(data[column].front(), static_cast<uint16_t>(std::stoi(measured.substr(measured.find('=') + 1))))
        << path.name << ": the level the input reads from the first row on";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InUsePaths,
    ::testing::Values(
        InUsePath{"VALid", "B3",
                  [](FreshSamples*, CommandLinkClient* link, const std::string&) {
                      ASSERT_TRUE(link->SendLine("VALid B3,ON"));
                  }},
        InUsePath{"VALidAll", "B3",
                  [](FreshSamples*, CommandLinkClient* link, const std::string&) {
                      ASSERT_TRUE(link->SendLine("VALid ALL,ON"));
                  }},
        // A setup stored on the card with B3 in use.
        InUsePath{"RECAll", "B3",
                  [](FreshSamples* self, CommandLinkClient* link, const std::string& setup) {
                      std::string stored = setup;
                      SetInUse(&stored, 22, true);
                      static_cast<InUsePaths*>(self)->PlaceOnCard("LAB.cnf", stored);
                      ASSERT_TRUE(link->SendLine("RECAll 'LAB'"));
                      ASSERT_EQ(link->Error(), 0);
                  }},
        InUsePath{"SENDSETup", "B3",
                  [](FreshSamples*, CommandLinkClient* link, const std::string&) {
                      std::string block;
                      ASSERT_TRUE(link->SendLine("READSETup ?"));
                      ASSERT_TRUE(link->ReadBytes(kSetupBlock, &block));
                      block[6 + kRecordedChannels + 22 / 8] |= static_cast<char>(1 << 22 % 8);
                      ASSERT_TRUE(link->Send("SENDSETup " + SetupBlockWithSum(block)));
                  }},
        // A1's page, reached from its head on the overview, by the board's
        // touches: its "Validation voie" box.
        InUsePath{"ChannelPage", "A1",
                  [](FreshSamples* self, CommandLinkClient* link, const std::string&) {
                      InstrumentProcess& instrument = static_cast<InUsePaths*>(self)->instrument();
                      // The chart page the cover leads to stores its own settings as it
                      // loads; the screen takes touches in local mode.
                      ASSERT_TRUE(instrument.WaitPage(10));
                      // The link's connection, served after its pause, brings
                      // remote mode: local once the link has run its «*LOC».
                      ASSERT_TRUE(link->Local());
                      ASSERT_TRUE(instrument.WaitLocal());
                      ASSERT_EQ(instrument.Command("page 6"), "ok page 6 Page_Voie");
                      // The heads are 40 px high: found by their tree line.
                      std::string head;
                      ASSERT_TRUE(instrument.WaitUntil([&] {
                          for (const std::string& line : instrument.ListCommand("tree"))
                              if (line.find(" btngrdVoies_60 visible ") != std::string::npos) head = line;
                          return !head.empty();
                      }));
                      ASSERT_TRUE(instrument.TapLine(head));
                      ASSERT_TRUE(instrument.WaitPage(14));
                      ASSERT_TRUE(instrument.TapWhenShown("chkSeuilVoieValidation_4"));
                      // The link takes the run's commands in remote mode again.
                      ASSERT_TRUE(link->SendLine("*REM"));
                  }},
        // The default setup has A1 in use.
        InUsePath{"Reset", "A1",
                  [](FreshSamples*, CommandLinkClient* link, const std::string&) {
                      ASSERT_TRUE(link->SendLine("*RST"));
                  }}),
    [](const ::testing::TestParamInfo<InUsePath>& info) { return std::string(info.param.name); });

// A1's live value follows a 1 Hz sine: after each new slow pass, the pass
// that converts the values the board's `value` reads, the value read is a
// new one. (A frame alone converts nothing: four in five change no value.)
TEST_F(FreshSamples, TheLiveValueFollowsASineFromFrameToFrame) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    ASSERT_TRUE(Ok(instrument_.Command("signal A1 sine 2 1")));
    const auto until = Clock::now() + std::chrono::seconds(3);
    std::string lastValue = instrument_.Command("value A1");
    std::string lastPasses = instrument_.Status()["slow_passes"];
    int afterNewPass = 0;
    int changed = 0;
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string passes = instrument_.Status()["slow_passes"];
        const std::string value = instrument_.Command("value A1");
        if (passes != lastPasses) {
            ++afterNewPass;
            if (value != lastValue) ++changed;
        }
        lastPasses = passes;
        lastValue = value;
    }
    ASSERT_GT(afterNewPass, 20);
    EXPECT_GE(changed * 100, afterNewPass * 95) << changed << " of " << afterNewPass;
}

}  // namespace
