// A lab records a run through the command link (MODE MEMory, RECord ON,
// RECord TRIG, RECord OFF), reads its descriptor (READCUrren) and its stored
// samples in paced packets (DEFPAcq, READPAcq), and picks a block and the
// replay page for review (OUTBloc, PAGe REPLay).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;
constexpr uint8_t kOneMillisecond = 19;
// The descriptor as the wire carries it.
constexpr size_t kDescriptorSize = 4704;
constexpr size_t kFramedDescriptor = kDescriptorSize + 6;
constexpr size_t kDescriptorRecorded = 4636;
constexpr size_t kDescriptorLogic = 4669;
constexpr size_t kDescriptorPeriod = 4688;
// Two inputs and the logic word: three words a row.
constexpr uint32_t kWordsPerRow = 3;
constexpr uint32_t kPacketBytes = 40000;
constexpr uint16_t kRecordMark = 576;
// The binary recording header: its fixed start, two channel descriptors,
// twelve logic names and the setup.
constexpr uint32_t kHeaderBytes = 96 + 72 * 2 + 20 * 12 + kSetupSize;

class StoredRunSystem : public ::testing::Test {
protected:
    void TearDown() override {
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }

    // A1 and A2 recorded with the logic word at 1 ms, one memory block;
    // A2 stands 0.5 V above A1 and both rise slowly.
    void StartWithSetup() {
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        ASSERT_EQ(instrument_.Stop(), 0);
        std::string setup = ReadFile(instrument_.root() / "FlashDisk/qes580.cnf");
        ASSERT_EQ(setup.size(), kSetupSize);
        for (size_t i = 0; i < 36; ++i) setup[kRecordedChannels + i] = 0;
        setup[kRecordedChannels] = 0x3;
        setup[kAveraging] = 0;
        setup[kAveraging + 1] = 0;
        setup[kPeakHysteresis] = 0;
        setup[kLogicEnabled] = 1;
        setup[kLogicChannelCount] = 12;
        setup[kSamplingSpeedIndex] = static_cast<char>(kOneMillisecond);
        setup[kMemoryBlocks] = 0;
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        ASSERT_EQ(instrument_.Command("signal A1 ramp -2 0 20").rfind("ok", 0), 0u);
        ASSERT_EQ(instrument_.Command("signal A2 ramp -1.5 0.5 20").rfind("ok", 0), 0u);
        ASSERT_EQ(instrument_.Command("signal logic word 5").rfind("ok", 0), 0u);
    }

    static bool RunEnds(CommandLinkClient& link) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (link.Query("RECord ?") == ":RECORD OFF") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // One packet of the size asked for, its head checked.
    static std::string Packet(CommandLinkClient& link, uint32_t start) {
        EXPECT_TRUE(link.SendLine("DEFPAcq " + std::to_string(start) + "," + std::to_string(kPacketBytes)));
        EXPECT_TRUE(link.SendLine("READPAcq ?"));
        std::string packet;
        EXPECT_TRUE(link.ReadBytes(kPacketBytes, &packet));
        EXPECT_EQ(At<uint32_t>(packet, 4), start);
        const uint32_t filled = At<uint32_t>(packet, 0);
        EXPECT_LE(filled, kPacketBytes);
        int32_t sum = 0;
        for (size_t at = start == 0 ? 16 : 12; at + 2 <= filled; at += 2) sum += At<int16_t>(packet, at);
        EXPECT_EQ(At<int32_t>(packet, 8), sum) << "packet " << start;
        return packet.substr(0, filled);
    }

    InstrumentProcess instrument_{"stored_run"};
};

// The setup validation always leaves the file mode, so MODE MEMory gives
// a file run in this system: its descriptor is the current acquisition's,
// and its packets carry the recording header and whole rows of three words.
TEST_F(StoredRunSystem, ARunIsReadBackThroughItsDescriptorAndPackets) {
    StartWithSetup();
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(link.SendLine("MODE MEMory"));
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    EXPECT_EQ(link.Error(), 0);
    // The run's length: a second and a half of the tick's frames, however
    // late a busy machine gives them.
    const auto frames = [&] { return std::strtoull(instrument_.Status()["frames"].c_str(), nullptr, 10); };
    const unsigned long long triggered = frames();
    ASSERT_TRUE(instrument_.WaitUntil([&] { return frames() >= triggered + 300; })) << instrument_.Command("status");
    ASSERT_TRUE(link.SendLine("RECord OFF"));
    ASSERT_TRUE(RunEnds(link)) << instrument_.Log();
    // The link answers the run off before the record writer has written its
    // last rows: the packets are read once it is idle.
    ASSERT_TRUE(instrument_.WaitStatus("writer", "0")) << instrument_.Command("status");

    ASSERT_TRUE(link.SendLine("READCUrren ?"));
    std::string descriptor;
    ASSERT_TRUE(link.ReadBytes(kFramedDescriptor, &descriptor));
    EXPECT_EQ(At<uint32_t>(descriptor, 0), kFramedDescriptor);
    uint16_t byteSum = 0;
    for (size_t i = 6; i < descriptor.size(); ++i) byteSum = static_cast<uint16_t>(byteSum + static_cast<uint8_t>(descriptor[i]));
    EXPECT_EQ(At<uint16_t>(descriptor, 4), byteSum);
    EXPECT_EQ(At<uint32_t>(descriptor, 6 + kDescriptorRecorded), 0x3u);
    EXPECT_EQ(At<uint8_t>(descriptor, 6 + kDescriptorLogic), 1);
    EXPECT_EQ(At<float>(descriptor, 6 + kDescriptorPeriod), 1000.0f);

    const std::string first = Packet(link, 0);
    EXPECT_EQ(At<uint16_t>(first, 16), kRecordMark) << "the recording header's mark";
    const uint32_t total = At<uint32_t>(first, 12);
    ASSERT_GT(total, kHeaderBytes);
    EXPECT_EQ((total - kHeaderBytes) % (2 * kWordsPerRow), 0u) << "whole rows of three words";
    EXPECT_EQ(first.size(), std::min<size_t>(kPacketBytes, 16 + total));
    // The repeat of a start value sends the same packet again.
    EXPECT_EQ(Packet(link, 0), first);
    if (total + 16 > kPacketBytes) {
        const std::string second = Packet(link, 1);
        EXPECT_EQ(Packet(link, 1), second);
    }

    ASSERT_TRUE(link.SendLine("OUTBloc 1,0,100"));
    EXPECT_EQ(link.Error(), 0);
    const std::string window = link.Query("OUTBloc ?");
    EXPECT_EQ(window.rfind(":OUTBLOC     1,", 0), 0u) << window;
    ASSERT_TRUE(link.SendLine("PAGe REPLay"));
    EXPECT_EQ(link.Error(), 0);
    EXPECT_EQ(link.Query("PAGe ?"), ":PAGE REPLay");
    ASSERT_TRUE(link.SendLine("PAGe SETUP"));
    EXPECT_EQ(link.Error(), 0);
    EXPECT_EQ(link.Query("PAGe ?"), ":PAGE REPLay") << "another page leaves the view alone";
    ASSERT_TRUE(link.SendLine("PAGe SCOpe"));
    EXPECT_EQ(link.Error(), 0);
    EXPECT_EQ(link.Query("PAGe ?"), ":PAGE SCOpe") << "the live view again";
}

// A memory run with the save-to-file option (MEM:CONT NOPlot,File) that
// ends on its own: the instrument saves the stored run into the next record
// file of the SD card, a header and whole rows of A1, A2 and the logic word.
TEST_F(StoredRunSystem, AMemoryRunIsSavedToTheSdCardAtItsEnd) {
    StartWithSetup();
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(link.SendLine("*REM"));
    ASSERT_TRUE(link.SendLine("MODE MEMory"));
    EXPECT_EQ(link.Query("MODE ?"), ":MODE MEMory");
    ASSERT_TRUE(link.SendLine("MEM:CONT NOPlot,File"));
    EXPECT_EQ(link.Error(), 0);
    EXPECT_EQ(link.Query("MEM:CONT ?"), ":MEM:CONT NOPlot,File");
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    EXPECT_EQ(link.Error(), 0);
    ASSERT_TRUE(RunEnds(link)) << instrument_.Log();

    const std::filesystem::path file = instrument_.root() / "SD card/FolderREC/File_Record_0001.rec";
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    uint32_t header = 0;
    uint32_t markers = 0;
    // The file is complete once its marker block follows the rows.
    while (std::chrono::steady_clock::now() < deadline) {
        bytes = ReadFile(file);
        header = At<uint32_t>(bytes, 64);
        markers = At<uint32_t>(bytes, 60);
        if (header != 0 && bytes.size() > size_t{header} + markers) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(At<uint16_t>(bytes, 0), kRecordMark) << instrument_.Log();
    EXPECT_EQ(header, kHeaderBytes);
    EXPECT_EQ(At<uint32_t>(bytes, 24), 0x3u) << "the run's set: A1 and A2";
    ASSERT_GT(bytes.size(), size_t{header} + markers);
    const size_t data = bytes.size() - header - markers;
    EXPECT_EQ(data % (2 * kWordsPerRow), 0u) << "whole rows of three words";
    const size_t rows = data / (2 * kWordsPerRow);
    EXPECT_GE(rows, 100u);
    size_t logicRows = 0;
    size_t above = 0;
    for (size_t row = 0; row < rows; ++row) {
        const size_t at = header + row * 2 * kWordsPerRow;
        logicRows += At<uint16_t>(bytes, at + 4) == 5 ? 1 : 0;
        above += At<int16_t>(bytes, at + 2) > At<int16_t>(bytes, at) ? 1 : 0;
    }
    EXPECT_EQ(logicRows, rows) << "the logic word of every row";
    EXPECT_EQ(above, rows) << "A2 stands above A1 in every row";
}

// The logic word switched on over the link while a memory run stores A1
// alone: the run goes on storing what its descriptor says, one word a
// sample, and the next run takes the logic word.
TEST_F(StoredRunSystem, TheLogicWordSwitchedOnDuringAMemoryRunIsForTheNextRun) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    ASSERT_EQ(instrument_.Command("signal A1 dc 1").rfind("ok", 0), 0u);
    ASSERT_EQ(instrument_.Command("signal logic word 5").rfind("ok", 0), 0u);
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    for (const char* line : {"MODE MEMory", "MEMSpeed 10,MILlisec", "VALid ALL,OFF", "VALid LOG,OFF", "VALid A1,ON"}) {
        ASSERT_TRUE(link.SendLine(line)) << line;
        EXPECT_EQ(link.Error(), 0) << line;
    }
    ASSERT_EQ(link.Query("VALid ?"), ":VALID A1,");
    ASSERT_TRUE(link.SendLine("RECord ON"));
    ASSERT_TRUE(link.SendLine("RECord TRIG"));
    EXPECT_EQ(link.Error(), 0);
    // Samples are being stored once the run's packets carry rows.
    const auto running = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < running && instrument_.Status()["acq_state"] == "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(instrument_.Status()["acq_state"], "0") << instrument_.Log();
    // Rows stored before and after the change: half a second of frames each.
    const auto framesPass = [this](long count) {
        const auto frames = [this] { return std::stol("0" + instrument_.Status()["frames"]); };
        const long from = frames();
        return instrument_.WaitUntil([&] { return frames() >= from + count; });
    };
    ASSERT_TRUE(framesPass(500));
    ASSERT_TRUE(link.SendLine("VALid LOG,ON"));
    EXPECT_EQ(link.Error(), 0);
    EXPECT_EQ(link.Query("VALid ?"), ":VALID A1,LOG") << "the setup takes the change at once";
    ASSERT_TRUE(framesPass(500));
    ASSERT_TRUE(link.SendLine("RECord OFF"));
    ASSERT_TRUE(RunEnds(link)) << instrument_.Log();
    // The link answers the run off before the record writer has written its
    // last rows: the packets are read once it is idle.
    ASSERT_TRUE(instrument_.WaitStatus("writer", "0")) << instrument_.Command("status");

    ASSERT_TRUE(link.SendLine("READCUrren ?"));
    std::string descriptor;
    ASSERT_TRUE(link.ReadBytes(kFramedDescriptor, &descriptor));
    EXPECT_EQ(At<uint32_t>(descriptor, 6 + kDescriptorRecorded), 0x1u) << "A1 alone";
    EXPECT_EQ(At<uint8_t>(descriptor, 6 + kDescriptorLogic), 0) << "the run began without the logic word";

    const std::string first = Packet(link, 0);
    ASSERT_EQ(At<uint16_t>(first, 16), kRecordMark) << "the recording header's mark";
    const uint32_t total = At<uint32_t>(first, 12);
    const uint32_t header = At<uint32_t>(first, 16 + 64);
    ASSERT_GT(header, 0u);
    ASSERT_GT(total, header + 2 * 100) << "at least 100 samples";
    const size_t end = std::min<size_t>(first.size(), 16 + size_t{total});
    const uint16_t a1 = At<uint16_t>(first, 16 + header);
    size_t words = 0;
    size_t others = 0;
    for (size_t at = 16 + header; at + 2 <= end; at += 2, ++words) others += At<uint16_t>(first, at) != a1 ? 1 : 0;
    EXPECT_GT(words, 100u);
    // 1 V on the ±5 V scale: far from the logic word's 5 and from 0.
    EXPECT_GT(a1, 30000u);
    EXPECT_EQ(others, 0u) << "every word is A1's level, none the logic word; first word " << a1;
}

}  // namespace
