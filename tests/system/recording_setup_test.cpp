// A new user prepares a file recording on the recording set-up page by
// touch alone (period, arrows, file size), reads the setup back through the
// REST service, then runs it from the status bar and finds the file on the
// SD card at the chosen period.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kHttpPort = 8080;
constexpr size_t kHeaderPeriod = 20;

using Lines = std::vector<std::string>;

template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class RecordingSetupSystem : public ::testing::Test {
protected:
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    Lines Tree() { return instrument_.ListCommand("tree"); }
    static bool Has(const Lines& tree, const std::string& text) {
        for (const std::string& line : tree)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The tree's line of the named element, "" when it is not there.
    static std::string LineOf(const Lines& tree, const std::string& name) {
        for (const std::string& line : tree)
            if (line.find(" " + name + " ") != std::string::npos) return line;
        return "";
    }
    void Touch(const std::string& name) {
        ASSERT_TRUE(instrument_.TouchElement(name));
        // What the touch asked of the main loop is done a pass later.
        instrument_.WaitLoopPasses();
    }
    // Waits until the tree shows (or no longer shows) text.
    bool WaitFor(const std::string& text, bool shown = true) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
        do {
            if (Has(Tree(), text) == shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    std::string FileConfig() {
        LoopbackClient client(instrument_.Port(kHttpPort));
        EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose();
        const size_t body = all.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }
    // The setup once the queued commit has run: two reads that agree.
    std::string SettledSetup() {
        std::string last = FileConfig();
        for (InstrumentProcess::Deadline until; until.Pending();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string next = FileConfig();
            if (next == last) return next;
            last = next;
        }
        return last;
    }
    std::vector<std::filesystem::path> RecordFiles() const {
        std::vector<std::filesystem::path> found;
        const auto card = instrument_.root() / "SD card";
        if (!std::filesystem::exists(card)) return found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(card))
            if (entry.path().extension() == ".rec") found.push_back(entry.path());
        return found;
    }

    InstrumentProcess instrument_{"recording-setup"};
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(RecordingSetupSystem, ARecordingSetByTouchRunsAtItsPeriodIntoTheCardsFile) {
    ASSERT_TRUE(instrument_.StartAndWaitReady({"--screen", "none"}));
    ASSERT_TRUE(instrument_.WaitPage(10)) << "the chart page the cover leads to";
    link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link_->connected());
    ASSERT_TRUE(link_->SendLine("MODE FILE"));
    EXPECT_EQ(link_->Error(), 0);
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    ASSERT_EQ(instrument_.Command("usb insert").rfind("ok", 0), 0u);
    // Home, then "Déclenchement".
    Touch("btngrdStatus_38");
    ASSERT_TRUE(instrument_.WaitPage(2));
    Touch("btngrdPage_1");
    ASSERT_TRUE(instrument_.WaitPage(4));
    Lines tree = Tree();
    EXPECT_NE(LineOf(tree, "grdFichier").find(" visible "), std::string::npos);
    // The name root: the record folder the setup holds, then the prefix. A
    // fresh instrument keeps the folder its reset named and created.
    const std::string before = SettledSetup();
    ASSERT_EQ(before.size(), kSetupSize);
    const std::string folder(before.c_str() + kRecordFolderName);
    ASSERT_EQ(folder, "\\FolderREC\\");
    EXPECT_TRUE(Has(tree, "\"" + folder + "File_Record_\""));
    EXPECT_TRUE(Has(tree, "\"" + folder + "\"")) << "the folder button";
    EXPECT_TRUE(Has(tree, "\"File_Record_\"")) << "the prefix button";

    // The period window: "10 ms (100 Hz)".
    Touch("btngrdFichier_5");
    ASSERT_TRUE(WaitFor("Wnd_Periode"));
    EXPECT_TRUE(Has(Tree(), "\"10 ms (100 Hz)\""));
    Touch("rbtgrdPeriode_13");
    ASSERT_TRUE(WaitFor("Wnd_Periode", false)) << "the window closes on a choice";
    EXPECT_NE(LineOf(Tree(), "btngrdFichier_5").find("visible"), std::string::npos);
    EXPECT_TRUE(WaitFor("\"10 ms (100 Hz)\"")) << "the button shows the period";
    std::string setup = SettledSetup();
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(At<int32_t>(setup, kSamplingSpeedIndex), 22);
    EXPECT_EQ(setup[kExternalClock], 0);

    // The arrows: up to 20 min and no further, down to the fastest period
    // the channels allow and no further, then back to 10 ms.
    for (int i = 0; i < 18; ++i) Touch("rbtngrdFichier_7");
    EXPECT_TRUE(WaitFor("\"20 min (0.8 mHz)\""));
    EXPECT_EQ(At<int32_t>(SettledSetup(), kSamplingSpeedIndex), 38);
    for (int i = 0; i < 21; ++i) Touch("rbtngrdFichier_6");
    const int32_t fastest = At<int32_t>(SettledSetup(), kSamplingSpeedIndex);
    EXPECT_GE(fastest, 19);
    EXPECT_LT(fastest, 22);
    Touch("rbtngrdFichier_6");
    EXPECT_EQ(At<int32_t>(SettledSetup(), kSamplingSpeedIndex), fastest) << "the fastest period stops the arrow";
    while (At<int32_t>(SettledSetup(), kSamplingSpeedIndex) < 22) Touch("rbtngrdFichier_7");
    EXPECT_EQ(At<int32_t>(SettledSetup(), kSamplingSpeedIndex), 22);

    // The size keypad: 1500, the kilo key, OK.
    Touch("btngrdFichier_4");
    ASSERT_TRUE(WaitFor("Wnd_Num"));
    for (const char* key : {"btngrdNum_1", "btngrdNum_5", "btngrdNum_0", "btngrdNum_0"}) Touch(key);
    Touch("btngrdNumUnite_0");
    Touch("btngrdNum_18");
    ASSERT_TRUE(WaitFor("Wnd_Num", false));
    setup = SettledSetup();
    EXPECT_FLOAT_EQ(At<float>(setup, kFileSizeLimit), 1.5f);
    EXPECT_EQ(setup[kFileSizeUnit], 1);
    EXPECT_EQ(setup[kFileSizeMode], 0);
    EXPECT_TRUE(WaitFor("1.5 M ")) << "the size line";
    EXPECT_NE(setup[kRecordedChannels] & 1, 0) << "A1 is recorded";

    // The record key of the status bar, two seconds, STOP.
    Touch("btngrdStatus_26");
    // The run's own length.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The record key leads to the chart page; back on the set-up page the
    // period keys do nothing during the run.
    ASSERT_TRUE(instrument_.WaitPage(10)) << "the record key leads to the chart page";
    ASSERT_EQ(instrument_.Command("page 4"), "ok page 4 Page_Trigger");
    Touch("rbtngrdFichier_7");
    EXPECT_EQ(At<int32_t>(SettledSetup(), kSamplingSpeedIndex), 22);
    Touch("btngrdStatus_22");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    while (std::chrono::steady_clock::now() < deadline &&
           (instrument_.Status()["writer"] != "0" || RecordFiles().empty()))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<std::filesystem::path> files = RecordFiles();
    ASSERT_EQ(files.size(), 1u) << instrument_.Log();
    EXPECT_EQ(files[0].filename(), "File_Record_0001.rec") << files[0];
    std::string below = folder.substr(1);
    for (char& c : below)
        if (c == '\\') c = '/';
    EXPECT_EQ(files[0], instrument_.root() / ("SD card/" + below + "File_Record_0001.rec"));
    std::ifstream in(files[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FLOAT_EQ(At<float>(bytes, kHeaderPeriod), 10000.0f);
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

TEST_F(RecordingSetupSystem, MemoryBlocksByTouchAndTheTemplateGroup) {
    ASSERT_TRUE(instrument_.StartAndWaitReady({"--screen", "none"}));
    ASSERT_TRUE(instrument_.WaitPage(10));
    link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link_->connected());
    ASSERT_TRUE(link_->SendLine("MODE MEMory"));
    EXPECT_EQ(link_->Error(), 0);
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    Touch("btngrdStatus_38");
    ASSERT_TRUE(instrument_.WaitPage(2));
    Touch("btngrdPage_1");
    ASSERT_TRUE(instrument_.WaitPage(4));
    EXPECT_NE(LineOf(Tree(), "grdBlocs").find(" visible "), std::string::npos);
    EXPECT_EQ(LineOf(Tree(), "grdFichier").find(" visible "), std::string::npos);
    for (int i = 0; i < 9; ++i) Touch("rbtngrdBlocs_2");
    EXPECT_TRUE(WaitFor("\"Nombre de blocs 128\""));
    EXPECT_EQ(SettledSetup()[kMemoryBlocks], 7);
    for (int i = 0; i < 9; ++i) Touch("rbtngrdBlocs_1");
    EXPECT_TRUE(WaitFor("\"Nombre de blocs 1\""));
    EXPECT_EQ(SettledSetup()[kMemoryBlocks], 0);
    // The template mode: its group in place of the stop summary.
    ASSERT_TRUE(link_->SendLine("*REM"));
    ASSERT_TRUE(link_->SendLine("MODE GONOgo"));
    EXPECT_EQ(link_->Error(), 0);
    ASSERT_TRUE(link_->SendLine("*LOC"));
    ASSERT_TRUE(instrument_.WaitLocal());
    ASSERT_EQ(instrument_.Command("page 4"), "ok page 4 Page_Trigger");
    EXPECT_NE(LineOf(Tree(), "grdGabarit").find(" visible "), std::string::npos);
    EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
}

}  // namespace
