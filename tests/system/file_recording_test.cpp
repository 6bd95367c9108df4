// A lab records to the SD card through the command link (MODE FILE, RECord
// ON, RECord TRIG), waits for the run to end at its sample limit and reads
// the record file back with a reader of its own: the header's offsets and
// byte sum, exactly the limit's rows, every channel on its ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;
// The state file.
constexpr size_t kStateLanguage = 0;
// A ramp's 2 V fall reads many thousand codes on any range that holds it;
// the steps of a run are far below this.
constexpr int kFallCodes = 4000;
// A fresh instrument records into the folder its reset created on the card.
const char kRecordFolder[] = "SD card/FolderREC";
const char kRecordFile[] = "SD card/FolderREC/File_Record_0001.rec";

// The record file as the format lays it out.
constexpr size_t kFixedStart = 96;
constexpr size_t kDescriptorBytes = 72;
constexpr size_t kLogicNameBytes = 20;
constexpr size_t kMarkerBytes = 152;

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

// A medium fault, the board command that undoes it, and the status and
// message the run ends with.
struct FaultCase {
    const char* fault;
    const char* undo;
    const char* status;
    const char* message;
};

class FileRecording : public ::testing::Test {
protected:
    void TearDown() override {
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }

    // Starts once for the default setup (unless it runs), then again with
    // the run's; edit changes the setup and the state file before that.
    using Edit = std::function<void(std::string* setup, std::string* state)>;
    void StartWithSetup(const RunCase& run, const Edit& edit = nullptr) {
        if (!instrument_.Running()) {
            ASSERT_TRUE(instrument_.StartAndWaitReady());
        }
        ASSERT_EQ(instrument_.Stop(), 0);
        std::string setup = ReadFile(instrument_.root() / "FlashDisk/qes580.cnf");
        std::string state = ReadFile(instrument_.root() / "FlashDisk/qes580.bbb");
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
        if (edit) edit(&setup, &state);
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        instrument_.PlaceFile("FlashDisk/qes580.bbb", state);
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

    // The file (below the root) as a header, whole rows and a marker block
    // of whole markers.
    RecordFile ReadRecord(const RunCase& run, const std::string& relative = kRecordFile) {
        RecordFile file;
        file.bytes = ReadFile(instrument_.root() / relative);
        file.columns = static_cast<size_t>(run.inputs) + (run.logic ? 1 : 0);
        file.markerBytes = At<uint32_t>(file.bytes, kMarkerBytesAt);
        file.headerLength = At<uint32_t>(file.bytes, kHeaderLengthAt);
        EXPECT_EQ(At<uint16_t>(file.bytes, 0), kRecordMark) << relative;
        EXPECT_EQ(file.markerBytes % kMarkerBytes, 0u) << relative;
        EXPECT_GE(file.bytes.size(), size_t{file.headerLength} + file.markerBytes) << relative;
        if (file.bytes.size() < size_t{file.headerLength} + file.markerBytes) return file;
        const size_t data = file.bytes.size() - file.headerLength - file.markerBytes;
        file.rows = data / (2 * file.columns);
        EXPECT_EQ(data % (2 * file.columns), 0u);
        return file;
    }

    // What the instrument told its user since the last call, a line each.
    std::string Messages() {
        std::string all;
        for (const std::string& line : instrument_.Answer("messages")) all += line + "\n";
        return all;
    }
    // What the instrument told since the last call, gathered until it holds
    // text: the window is shown by the user interface after the run's state
    // says the run ended.
    std::string MessagesUntil(const std::string& text) {
        std::string all;
        instrument_.WaitUntil([&] { return (all += Messages()).find(text) != std::string::npos; });
        return all;
    }
    // Until the run's file on the root has grown past its first 4 kB: rows
    // are on the medium.
    bool WaitRowsIn(const std::string& relativePath) {
        return instrument_.WaitUntil([&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(instrument_.root() / relativePath, error);
            return !error && size > 4096;
        });
    }
    // The value the wait saw, or the last one when it timed out. A second
    // read could land in a passing state: the end of a file run clears the
    // status while it loads the file for review, then puts it back.
    std::string WaitFor(const char* key, const char* value) {
        if (instrument_.WaitStatus(key, value)) return value;
        return instrument_.Status()[key];
    }
    bool Board(const std::string& line) {
        const std::string answer = instrument_.Command(line);
        EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << ": " << answer;
        return answer.rfind("ok", 0) == 0;
    }
    // A file run from its start through its trigger. The link takes its
    // commands in order: once the query is answered the run has started, and
    // the status of an earlier run is gone.
    static void StartRun(CommandLinkClient* link) {
        ASSERT_TRUE(link->SendLine("RECord ON"));
        ASSERT_TRUE(link->SendLine("RECord TRIG"));
        link->Query("RECord ?");
    }

    // The lab's link, connected, with the instrument in file mode.
    std::unique_ptr<CommandLinkClient> LinkInFileMode() {
        auto link = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        EXPECT_TRUE(link->connected());
        EXPECT_TRUE(link->SendLine("MODE FILE"));
        return link;
    }

    // A file run of the case, writing, on a card that from then on takes a
    // minute for an access.
    void RecordOnASlowCard(const RunCase& run, std::unique_ptr<CommandLinkClient>* link, const Edit& edit = nullptr) {
        StartWithSetup(run, edit);
        *link = LinkInFileMode();
        StartRun(link->get());
        ASSERT_EQ(WaitFor("writer", "2"), "2") << instrument_.Command("status");
        ASSERT_TRUE(Board("medium sd latency 60000"));
    }

    // A run of the case's inputs to its limit, read back: every row whole,
    // every input rising along the rows and above the one before it. With
    // traceShown the chart page and its scrolling trace run beside it.
    void RecordAndCheckEveryRow(const RunCase& run, bool traceShown = false);
    // The checks of the record file of a run that ended at its limit.
    void CheckEveryRow(const RunCase& run);

    InstrumentProcess instrument_;
};

class FileRecordingSystem : public FileRecording, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FileRecordingSystem, EveryRowOfEveryChannelComesBackInOrder) { RecordAndCheckEveryRow(GetParam()); }

// The chart page shown and its live trace scrolling beside the run: what
// the display does never reaches the recorded rows.
TEST_F(FileRecording, TwoHundredInputsBesideTheScrollingTraceComeBackInOrder) {
    const RunCase run{"TwoHundredInputsTraceShown", 200, false, 27, 0.05f, 50, 400.0};
    RecordAndCheckEveryRow(run, /*traceShown=*/true);
}

void FileRecording::RecordAndCheckEveryRow(const RunCase& run, bool traceShown) {
    StartWithSetup(run);
    if (traceShown) {
        const std::string shown = instrument_.Command("page 10");
        EXPECT_EQ(shown.rfind("ok page 10", 0), 0u) << shown;
        const std::string path = (instrument_.root() / "trace.png").string();
        EXPECT_EQ(instrument_.Command("trace " + path), "ok " + path);
    }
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
    CheckEveryRow(run);
}

void FileRecording::CheckEveryRow(const RunCase& run) {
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

// A card that takes a minute for an access while the run's writer is on
// it: the tick goes on taking frames and the screen goes on answering, as
// the writer waits on the card without the data lock. The card then answers
// in 200 ms an access, as a worn one, and the run still ends at its limit
// with every row of its 200 inputs.
TEST_F(FileRecording, SlowCardStallsNeitherTheTickNorTheScreenAndLosesNoRow) {
    const RunCase run{"TwoHundredInputsSlowCard", 200, false, 27, 0.025f, 25, 400.0};
    std::unique_ptr<CommandLinkClient> link;
    ASSERT_NO_FATAL_FAILURE(RecordOnASlowCard(run, &link));
    EXPECT_TRUE(instrument_.MovesOnWhileMediumWaits("sd_waiting", 10));
    ASSERT_TRUE(Board("medium sd latency 200"));
    auto status = WaitForTheEnd();
    EXPECT_EQ(status["rec_status"], "6") << instrument_.Log();
    ASSERT_TRUE(Board("medium sd latency off"));
    EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");
    CheckEveryRow(run);
}

// The end of a file run on a card that takes a minute for an access: its
// last rows, its close and the stamp of its header wait on the card without
// the data lock, so the tick and the screen go on meanwhile. Once the card
// answers again the file is whole: its header and whole rows.
TEST_F(FileRecording, SlowCardAtTheEndOfARunStallsNeitherTheTickNorTheScreen) {
    const RunCase run{"EndOnSlowCard", 20, false, 27, 1.0f, 1000, 400.0};
    std::unique_ptr<CommandLinkClient> link;
    ASSERT_NO_FATAL_FAILURE(RecordOnASlowCard(run, &link));
    ASSERT_TRUE(link->SendLine("RECord OFF"));
    EXPECT_TRUE(instrument_.MovesOnWhileMediumWaits("sd_waiting", 10));
    ASSERT_TRUE(Board("medium sd latency off"));
    EXPECT_EQ(WaitFor("writer", "0"), "0");
    EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");
    const RecordFile file = ReadRecord(run);
    ASSERT_GT(file.bytes.size(), kFixedStart);
    EXPECT_EQ(At<uint16_t>(file.bytes, 0), kRecordMark);
    EXPECT_EQ(file.headerLength, kFixedStart + kDescriptorBytes * run.inputs + kSetupSize);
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

// A fresh instrument, one file run from the link with the set-up as the
// reset left it: the record lies in the folder the reset created on the
// card, and nothing lands beside it at the card's root.
TEST_F(FileRecording, FreshInstrumentRecordsIntoFolderRec) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    auto link = LinkInFileMode();
    StartRun(link.get());
    ASSERT_EQ(WaitFor("writer", "2"), "2") << instrument_.Command("status");
    ASSERT_TRUE(link->SendLine("RECord OFF"));
    ASSERT_EQ(WaitFor("writer", "0"), "0");
    EXPECT_TRUE(std::filesystem::is_regular_file(instrument_.root() / kRecordFile));
    const std::string bytes = ReadFile(instrument_.root() / kRecordFile);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(At<uint16_t>(bytes, 0), kRecordMark);
    for (const auto& entry : std::filesystem::directory_iterator(instrument_.root() / "SD card")) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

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
    ASSERT_EQ(file.rows, run.rows);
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
    const auto messages = [this] { return Messages(); };
    const auto waitFor = [this](const char* key, const char* value) { return WaitFor(key, value); };
    const auto fileAt = [this](int number) {
        char name[64];
        snprintf(name, sizeof name, "SD card/FolderREC/File_Record_%04d.rec", number);
        return instrument_.root() / name;
    };
    messages();

    const FaultCase atStart[] = {
        {"medium sd capacity 999", "medium sd capacity off", "7", "Disque plein"},
        {"medium sd protect on", "medium sd protect off", "2", "Protection"},
    };
    for (const FaultCase& c : atStart) {
        ASSERT_EQ(instrument_.Command(c.fault).rfind("ok", 0), 0u) << c.fault;
        ASSERT_TRUE(link.SendLine("RECord ON"));
        EXPECT_EQ(link.Error(), 14) << c.fault << ": the start was refused";
        EXPECT_EQ(waitFor("rec_status", c.status), c.status) << c.fault;
        EXPECT_EQ(link.Query("RECord ?"), ":RECORD OFF") << c.fault;
        EXPECT_NE(MessagesUntil(c.message).find(c.message), std::string::npos) << c.fault;
        EXPECT_FALSE(std::filesystem::exists(fileAt(1))) << c.fault;
        ASSERT_EQ(instrument_.Command(c.undo).rfind("ok", 0), 0u) << c.undo;
    }

    // The card pulled while the run writes: a disk error, one message, the
    // file as far as its last whole row.
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    ASSERT_EQ(waitFor("writer", "2"), "2");
    // Rows on the card before it goes.
    ASSERT_TRUE(WaitRowsIn(std::string(kRecordFolder) + "/File_Record_0001.rec"));
    ASSERT_EQ(instrument_.Command("sd remove"), "ok sd=out");
    EXPECT_EQ(waitFor("rec_status", "3"), "3");
    EXPECT_EQ(waitFor("writer", "0"), "0");
    EXPECT_EQ(link.Query("RECord ?"), ":RECORD OFF") << instrument_.Command("status");
    const std::string said = MessagesUntil("Erreur disque");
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
    EXPECT_EQ(waitFor("rec_status", "0"), "0");
    EXPECT_TRUE(std::filesystem::exists(fileAt(2)));
}

// No file of any kind below a folder (the recording folders may be there).
bool NoFileBelow(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) return false;
    }
    return true;
}

// A start the instrument refuses tells the link so: error 14, nothing
// runs, no file. 204 columns at 1 ms are 204,000 values a second, above
// the card's 200,000.
TEST_F(FileRecording, ARunTooFastForTheCardAnswersAContextError) {
    const RunCase run{"Refused", 1, false, 19, 0.05f, 50, 100.0};
    StartWithSetup(run, [](std::string* setup, std::string*) {
        for (int channel = 0; channel < 204; ++channel) {
            (*setup)[kRecordedChannels + channel / 8] |= static_cast<char>(1 << channel % 8);
        }
    });
    const auto link = LinkInFileMode();
    ASSERT_TRUE(link->SendLine("RECord ON"));
    EXPECT_EQ(link->Error(), 14);
    EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");
    EXPECT_EQ(instrument_.Status()["writer"], "0");
    EXPECT_TRUE(NoFileBelow(instrument_.root() / "SD card"));
}

// The record key streams A1, A2 and A3 every 200 ms to "Stream_File_".
void StreamOfThreeInputs(std::string* setup, std::string*) {
    for (size_t i = 0; i < 36; ++i) (*setup)[kChartChannels + i] = 0;
    (*setup)[kChartChannels] = 0x07;  // A1, A2, A3
    Put<uint32_t>(setup, kStreamPeriodIndex, 26);  // 200 ms
    (*setup)[kStreamSwitch] = 1;
    memcpy(setup->data() + kStreamFileName, "Stream_File_\0", 13);
}

std::string RecordName(const char* prefix, int number, const char* extension = ".rec") {
    char name[64];
    snprintf(name, sizeof name, "%s%04d%s", prefix, number, extension);
    return name;
}

// The SD card chosen in the setup's place when the USB key is not there:
// the run records on the card as if it had been chosen, without a fault.
TEST_F(FileRecording, UsbChosenButAbsentRecordsOnTheCard) {
    const RunCase run{"UsbAbsent", 1, false, 19, 0.05f, 50, 100.0};
    StartWithSetup(run, [](std::string* setup, std::string*) { (*setup)[kRecordingMedium] = 1; });
    ASSERT_EQ(instrument_.Status()["usb"], "out");
    const auto link = LinkInFileMode();
    Messages();
    for (int number : {1, 2}) {
        StartRun(link.get());
        EXPECT_EQ(WaitForTheEnd()["rec_status"], "6") << number;
        const std::string said = Messages();
        EXPECT_EQ(said.find("Disque plein"), std::string::npos) << said;
        EXPECT_EQ(said.find("Erreur disque"), std::string::npos) << said;
        const RecordFile file = ReadRecord(run, std::string(kRecordFolder) + "/" + RecordName("File_Record_", number));
        EXPECT_EQ(file.rows, run.rows) << number;
    }
    EXPECT_FALSE(std::filesystem::exists(instrument_.root() / "USB HD"));
}

// A fault met while the run writes: the run ends in the fault's status with
// its message; the file holds its header, whole rows and whole markers; the
// next run works.
TEST_F(FileRecording, MediumFaultsMidRunEndTheRunInTheirStatus) {
    const RunCase run{"FaultsMidRun", 2, false, 19, 1000.0f, 0, 100.0};
    StartWithSetup(run);
    const auto link = LinkInFileMode();
    Messages();
    // The card's used bytes: what its files hold.
    const auto usedOnCard = [this] {
        uintmax_t used = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(instrument_.root() / "SD card")) {
            if (entry.is_regular_file()) used += entry.file_size();
        }
        return used;
    };
    // The fault is the medium's own word here: fail, protect or full.
    const FaultCase cases[] = {
        {"fail", "medium sd fail off", "3", "Erreur disque"},
        {"protect", "medium sd protect off", "2", "Protection"},
        {"full", "medium sd capacity off", "7", "Disque plein"},
    };
    // The event a client enables to learn of a run its medium ended.
    ASSERT_TRUE(link->SendLine("SRQ_ENABLE 16"));
    const auto events = [&link] {
        const std::string reply = link->Query("SRQ_TYPE ?");
        return reply.rfind(":SRQ_TYPE ", 0) == 0 ? std::stoi(reply.substr(10)) : -1;
    };
    int number = 0;
    for (const FaultCase& c : cases) {
        ++number;
        StartRun(link.get());
        ASSERT_EQ(WaitFor("writer", "2"), "2") << c.fault;
        ASSERT_TRUE(link->SendLine("WRIte 'before the fault'"));
        ASSERT_TRUE(WaitRowsIn(std::string(kRecordFolder) + "/" + RecordName("File_Record_", number))) << c.fault;
        // A room of 4k + 3 bytes: what is written into it must stop at a row.
        const std::string fault = std::string(c.fault) == "full"
                                      ? "medium sd capacity " + std::to_string(usedOnCard() + 1203)
                                      : std::string("medium sd ") + c.fault + " on";
        ASSERT_TRUE(Board(fault));
        EXPECT_EQ(WaitFor("rec_status", c.status), c.status) << c.fault;
        EXPECT_EQ(WaitFor("writer", "0"), "0") << c.fault;
        EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF") << c.fault;
        const std::string said = MessagesUntil(c.message);
        EXPECT_NE(said.find(c.message), std::string::npos) << c.fault << ": " << said;
        const std::string summary = link->Query("*STB?");
        EXPECT_EQ(std::stoi(summary) & 1, 1) << c.fault << ": " << summary;
        EXPECT_EQ(events() & 16, 16) << c.fault;
        EXPECT_NE(link->Query("ERSTAtus ?").find(c.message), std::string::npos) << c.fault;
        EXPECT_EQ(link->Query("ERSTAtus ?").find(c.message), std::string::npos) << c.fault << ": told once";
        ASSERT_TRUE(Board(c.undo));
        const RecordFile file = ReadRecord(run, std::string(kRecordFolder) + "/" + RecordName("File_Record_", number));
        EXPECT_GT(file.headerLength, kFixedStart) << c.fault;
        EXPECT_EQ(file.headerLength, kFixedStart + kDescriptorBytes * run.inputs + kSetupSize) << c.fault;
    }
    // The next run takes the next name and ends as the user asks.
    StartRun(link.get());
    ASSERT_EQ(WaitFor("writer", "2"), "2");
    ASSERT_TRUE(link->SendLine("WRIte 'after the faults'"));
    ASSERT_TRUE(WaitRowsIn(std::string(kRecordFolder) + "/" + RecordName("File_Record_", number + 1)));
    ASSERT_TRUE(link->SendLine("RECord OFF"));
    EXPECT_EQ(WaitFor("writer", "0"), "0");
    EXPECT_EQ(WaitFor("rec_status", "0"), "0");
    EXPECT_EQ(events() & 16, 0) << "a stop the user asked for";
    EXPECT_EQ(link->Query("ERSTAtus ?"), "0");
    const RecordFile next = ReadRecord(run, std::string(kRecordFolder) + "/" + RecordName("File_Record_", number + 1));
    EXPECT_GT(next.rows, 0u);
    EXPECT_EQ(next.markerBytes, kMarkerBytes);
}

// With every number of the prefix taken, the prefix's last character steps
// and the numbering starts again at 0001.
TEST_F(FileRecording, NamesGoPastNineThousandNineHundredNinetyNine) {
    const RunCase run{"PastNines", 1, false, 19, 0.05f, 50, 100.0};
    StartWithSetup(run);
    ASSERT_EQ(instrument_.Stop(), 0);
    for (int number = 1; number <= 9999; ++number) {
        std::ofstream(instrument_.root() / kRecordFolder / RecordName("File_Record_", number));
    }
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    const auto link = LinkInFileMode();
    for (int number : {1, 2}) {
        StartRun(link.get());
        EXPECT_EQ(WaitForTheEnd()["rec_status"], "6") << number;
        const RecordFile file = ReadRecord(run, std::string(kRecordFolder) + "/" + RecordName("File_Record0", number));
        EXPECT_EQ(file.rows, run.rows) << number;
    }
    EXPECT_EQ(std::filesystem::file_size(instrument_.root() / kRecordFolder / RecordName("File_Record_", 9999)), 0u);
}

// The USB key takes 10,000 values a second: ten inputs and the logic word
// at 1 ms are refused there (nothing is created) and taken by the card once
// the key is pulled; nine and the logic word are taken by the key.
TEST_F(FileRecording, UsbKeyAdmitsItsRateOnly) {
    // The key is there from the start, or the choice of it falls back to
    // the card.
    instrument_.PlaceFile("board.json", R"({"media": {"usb": {"inserted": true}}})");
    const auto onTheKey = [](std::string* setup, std::string*) { (*setup)[kRecordingMedium] = 1; };
    const RunCase tooFast{"UsbTooFast", 10, true, 19, 0.05f, 50, 100.0};
    StartWithSetup(tooFast, onTheKey);
    ASSERT_EQ(instrument_.Status()["usb"], "in");
    {
        const auto link = LinkInFileMode();
        Messages();
        StartRun(link.get());
        EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");
        const std::string said = MessagesUntil("\n13 ");
        EXPECT_NE(said.find("\n13 "), std::string::npos) << said;
        EXPECT_EQ(instrument_.Status()["writer"], "0");
        EXPECT_TRUE(std::filesystem::is_empty(instrument_.root() / "USB HD"));
        ASSERT_TRUE(Board("usb remove"));
        StartRun(link.get());
        EXPECT_EQ(WaitForTheEnd()["rec_status"], "6");
        // The record folder was cut back to the root on the key, which has
        // no "FolderREC": the card takes the run at its root.
        EXPECT_EQ(ReadRecord(tooFast, "SD card/File_Record_0001.rec").rows, tooFast.rows);
        ASSERT_TRUE(Board("usb insert"));
    }
    const RunCase admitted{"UsbAdmitted", 9, true, 19, 0.05f, 50, 100.0};
    StartWithSetup(admitted, onTheKey);
    const auto link = LinkInFileMode();
    StartRun(link.get());
    EXPECT_EQ(WaitForTheEnd()["rec_status"], "6");
    EXPECT_EQ(ReadRecord(admitted, "USB HD/" + RecordName("File_Record_", 1)).rows, admitted.rows);
}

// The text form in each language: its heading lines, then a line a row of
// the time and the value, with the language's decimal mark.
struct TextCase {
    const char* name;
    uint8_t language;
    const char* trigger;
    const char* dating;
    char decimal;
    char other;
};

class TextRecordingSystem : public FileRecording, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextRecordingSystem, RowsCarryTimeAndValueInTheLanguagesForm) {
    const TextCase& c = GetParam();
    const RunCase run{"Text", 1, false, 19, 1.0f, 1000, 100.0};
    StartWithSetup(run, [&c](std::string* setup, std::string* state) {
        (*setup)[kTextFormat] = 1;
        (*state)[kStateLanguage] = static_cast<char>(c.language);
    });
    ASSERT_TRUE(Board("signal A1 dc 0.0125"));
    const auto link = LinkInFileMode();
    StartRun(link.get());
    // A marker has no place in the text form: the text stays whole.
    ASSERT_TRUE(link->SendLine("WRIte 'in the text'"));
    EXPECT_EQ(WaitForTheEnd()["rec_status"], "6");

    const std::string text = ReadFile(instrument_.root() / kRecordFolder / RecordName("File_Record_", 1, ".txt"));
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 3 + run.rows) << text.substr(0, 400);
    EXPECT_EQ(lines[0].rfind(c.trigger, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], " 1ms ");
    EXPECT_EQ(lines[2], std::string(c.dating) + "Voie A1\t") << "the default name of A1";
    for (size_t row = 0; row < run.rows; ++row) {
        const std::string& line = lines[3 + row];
        ASSERT_EQ(line.find_first_of(" =<>"), std::string::npos) << line;
        ASSERT_EQ(line.find(c.other), std::string::npos) << line;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        ASSERT_EQ(line.back(), '\t') << line;
        std::string time = line.substr(0, tab);
        std::string value = line.substr(tab + 1, line.size() - tab - 2);
        EXPECT_NE(time.find(c.decimal), std::string::npos) << line;
        std::replace(time.begin(), time.end(), ',', '.');
        std::replace(value.begin(), value.end(), ',', '.');
        EXPECT_NEAR(std::stod(time), 0.001 * row, 1e-9) << line;
        EXPECT_NEAR(std::stod(value), 0.0125, 0.0005) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextRecordingSystem,
                         ::testing::Values(TextCase{"French", 0, "D\xE9" "clencheur\t", "Datation\t", ',', '.'},
                                           TextCase{"English", 1, "Trigger\t", "Dating\t", '.', ','}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A text run on a card that takes a minute for an access: its lines are
// made under the data lock and written without it, so the tick and the
// screen go on while the card waits. Once the card answers again the run
// ends at its limit with the line of every row, in order.
TEST_F(FileRecording, SlowCardUnderATextRunStallsNeitherTheTickNorTheScreenAndLosesNoRow) {
    const RunCase run{"TextOnSlowCard", 1, false, 19, 5.0f, 5000, 100.0};
    std::unique_ptr<CommandLinkClient> link;
    ASSERT_NO_FATAL_FAILURE(RecordOnASlowCard(run, &link, [](std::string* setup, std::string*) { (*setup)[kTextFormat] = 1; }));
    EXPECT_TRUE(instrument_.MovesOnWhileMediumWaits("sd_waiting", 10));
    ASSERT_TRUE(Board("medium sd latency off"));
    EXPECT_EQ(WaitForTheEnd()["rec_status"], "6") << instrument_.Log();
    EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");

    const std::string text = ReadFile(instrument_.root() / kRecordFolder / RecordName("File_Record_", 1, ".txt"));
    std::vector<std::string> lines;
    for (size_t at = 0, end = 0; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(text.size() >= 2 ? text.substr(text.size() - 2) : text, "\r\n") << "the file ends in a whole line";
    ASSERT_EQ(lines.size(), 3 + run.rows) << text.substr(0, 400);
    for (size_t row = 0; row < run.rows; ++row) {
        const std::string& line = lines[3 + row];
        ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << "row " << row << ": " << line;
        std::string time = line.substr(0, line.find('\t'));
        std::replace(time.begin(), time.end(), ',', '.');
        ASSERT_NEAR(std::stod(time), 0.001 * static_cast<double>(row), 1e-9) << "row " << row << ": " << line;
    }
}

// The CSV summary's option is cleared by every validation of the setup and
// set only by a menu this instrument does not show: a lab cannot switch it
// on, so its heading and lines are tested on the summary itself. What a lab
// sees is the name file, created empty at the first start.
TEST(MathFile, FirstStartCreatesItEmpty) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    const std::filesystem::path mathfile = instrument.root() / "FlashDisk/mathfile";
    EXPECT_TRUE(std::filesystem::exists(mathfile));
    EXPECT_EQ(std::filesystem::file_size(mathfile), 0u);
    EXPECT_EQ(instrument.Stop(), 0);
}

// The stream the record key opens while file mode streams: a record file
// of the header and the captures of the chart channels, raw words in
// channel order, under the next free number of the stream's name.
TEST_F(FileRecording, StreamFileReadsBackAsHeaderAndCaptures) {
    // The chart channels are recorded too, so that they are scanned.
    const RunCase run{"Stream", 3, false, 19, 1.0f, 0, 100.0};
    StartWithSetup(run, StreamOfThreeInputs);
    ASSERT_EQ(instrument_.Stop(), 0);
    instrument_.PlaceFile(std::string(kRecordFolder) + "/" + RecordName("Stream_File_", 1), "an earlier stream");
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    for (const char* line : {"signal A1 dc 1", "signal A2 dc 2", "signal A3 dc 3"}) ASSERT_TRUE(Board(line));
    const auto link = LinkInFileMode();
    for (int number : {2, 3}) {
        ASSERT_TRUE(link->SendLine("RECord ON"));  // the key opens the stream
        // The stream's own period is what is counted: two seconds of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        ASSERT_TRUE(link->SendLine("RECord ON"));  // and closes it
        EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");
        const std::string bytes = ReadFile(instrument_.root() / kRecordFolder / RecordName("Stream_File_", number));
        ASSERT_GT(bytes.size(), kFixedStart) << number;
        EXPECT_EQ(At<uint16_t>(bytes, 0), kRecordMark);
        const uint32_t header = At<uint32_t>(bytes, 64);
        EXPECT_EQ(header, kFixedStart + 3 * kDescriptorBytes + kSetupSize);
        EXPECT_EQ(At<uint32_t>(bytes, 60), 0u);
        ASSERT_GE(bytes.size(), header);
        const size_t data = bytes.size() - header;
        ASSERT_EQ(data % 6, 0u) << "whole captures of three words";
        const size_t captures = data / 6;
        EXPECT_GE(captures, 5u) << "five captures a second";
        EXPECT_LE(captures, 15u);
        for (size_t k = 0; k < captures; ++k) {
            const uint16_t a1 = At<uint16_t>(bytes, header + 6 * k);
            const uint16_t a2 = At<uint16_t>(bytes, header + 6 * k + 2);
            const uint16_t a3 = At<uint16_t>(bytes, header + 6 * k + 4);
            EXPECT_LT(a1, a2) << "capture " << k;
            EXPECT_LT(a2, a3) << "capture " << k;
            EXPECT_NEAR(a1, At<uint16_t>(bytes, header), 50) << "capture " << k;
        }
    }
    EXPECT_EQ(ReadFile(instrument_.root() / kRecordFolder / RecordName("Stream_File_", 1)), "an earlier stream");

    // The card failing under a stream: the end of the stream says so, and
    // the file holds the captures before the fault, none after it.
    Messages();
    ASSERT_TRUE(link->SendLine("RECord ON"));
    // The stream's own period again: captures before the fault, a fault
    // longer than a period, and periods after it that must write nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(Board("medium sd fail on"));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(Board("medium sd fail off"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(link->SendLine("RECord ON"));
    EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");
    const std::string said = MessagesUntil("Erreur disque");
    EXPECT_NE(said.find("Erreur disque"), std::string::npos) << said;
    const std::string failed = ReadFile(instrument_.root() / kRecordFolder / RecordName("Stream_File_", 4));
    const uint32_t header = At<uint32_t>(failed, 64);
    ASSERT_GE(failed.size(), header);
    EXPECT_EQ((failed.size() - header) % 6, 0u);
    EXPECT_LE((failed.size() - header) / 6, 5u) << "nothing after the fault";
}

// A stream on a card that takes a minute for an access: the main loop writes
// the captures without the data lock, so the tick and the screen go on
// meanwhile. Once the card answers again the stream ends with whole captures.
TEST_F(FileRecording, SlowCardUnderAStreamStallsNeitherTheTickNorTheScreen) {
    const RunCase run{"StreamOnSlowCard", 3, false, 19, 1.0f, 0, 100.0};
    StartWithSetup(run, StreamOfThreeInputs);
    for (const char* line : {"signal A1 dc 1", "signal A2 dc 2", "signal A3 dc 3"}) ASSERT_TRUE(Board(line));
    const auto link = LinkInFileMode();
    ASSERT_TRUE(link->SendLine("RECord ON"));  // the key opens the stream
    const auto path = instrument_.root() / kRecordFolder / RecordName("Stream_File_", 1);
    const size_t header = kFixedStart + 3 * kDescriptorBytes + kSetupSize;
    ASSERT_TRUE(instrument_.WaitUntil([&] {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return !error && size > header;
    })) << "no capture on the card";
    ASSERT_TRUE(Board("medium sd latency 60000"));
    EXPECT_TRUE(instrument_.MovesOnWhileMediumWaits("sd_waiting", 10));
    ASSERT_TRUE(Board("medium sd latency off"));
    ASSERT_TRUE(link->SendLine("RECord ON"));  // and closes it
    EXPECT_EQ(link->Query("RECord ?"), ":RECORD OFF");
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(At<uint16_t>(bytes, 0), kRecordMark);
    EXPECT_EQ(At<uint32_t>(bytes, 64), header);
    ASSERT_GT(bytes.size(), header);
    EXPECT_EQ((bytes.size() - header) % 6, 0u) << "whole captures of three words";
}

// A channel changed over the link during a file run takes effect at once:
// the query answers the new span, and the next run's file describes the
// channel with it, while the running file keeps what its run began with.
TEST_F(FileRecording, ASpanChangedDuringARunIsWhatTheNextFileDescribes) {
    const RunCase run{"SpanDuringARun", 2, false, 22, 1000.0f, 0, 100.0};
    StartWithSetup(run);
    auto link = LinkInFileMode();
    StartRun(link.get());
    ASSERT_EQ(WaitFor("writer", "2"), "2") << instrument_.Command("status");
    const RecordFile first = ReadRecord(run);
    const float spanBefore = At<float>(first.bytes, kFixedStart + 8);
    ASSERT_NE(spanBefore, 5.0f);
    ASSERT_TRUE(link->SendLine("CHannel A1"));
    ASSERT_TRUE(link->SendLine("RANGE 5,1,0"));
    EXPECT_EQ(link->Query("RANGE ?").rfind(":RANGE +5.000E+00,+1.000E+00", 0), 0u);
    EXPECT_EQ(link->Error(), 0) << "no change during a run is refused over the link";
    ASSERT_TRUE(link->SendLine("RECord OFF"));
    ASSERT_EQ(WaitFor("writer", "0"), "0");
    EXPECT_EQ(At<float>(ReadRecord(run).bytes, kFixedStart + 8), spanBefore) << "the first run's header";

    StartRun(link.get());
    ASSERT_EQ(WaitFor("writer", "2"), "2") << instrument_.Command("status");
    ASSERT_TRUE(link->SendLine("RECord OFF"));
    ASSERT_EQ(WaitFor("writer", "0"), "0");
    const RecordFile next = ReadRecord(run, std::string(kRecordFolder) + "/" + RecordName("File_Record_", 2));
    // A1's descriptor, the first: raw offset, gain, span, position.
    EXPECT_EQ(At<float>(next.bytes, kFixedStart + 8), 5.0f);
    EXPECT_EQ(At<float>(next.bytes, kFixedStart + 12), 1.0f);
    EXPECT_EQ(link->Query("RANGE ?").rfind(":RANGE +5.000E+00,+1.000E+00", 0), 0u);
}

}  // namespace
