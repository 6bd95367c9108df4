/*
 * Checks the start of the FPGA: which versions are accepted, when the bitstream is sent and what
 * the program falls back to when that does not help. The fixture combines the fake registers with
 * simulated pins, an SPI sink and a temporary root for files; a test sets these up, calls InitFpga
 * and reads the program's global flags. Further tests cover the date text in the bitstream header,
 * the opening of the demonstration recording, and the status commands with their channel names.
 */
#include "acquisition/fpga_bringup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_status.h"
#include "acquisition/demo_recording.h"
#include "acquisition/sample_fifo.h"
#include "core/device_files.h"
#include "fake_fpga.h"
#include "platform/board/board.h"
#include "platform/board/board_socket.h"
#include "platform/board/board_spi.h"
#include "support/temp_root.h"

namespace {

// Both logs are at namespace scope because the lambdas that fill them capture nothing.
std::vector<uint32_t> gSpiWords;
std::vector<int> gProgramLevels;

// Fixture whose default is an unconfigured FPGA that is ready for data, with no bitstream file in
// place. SetUp also clears the result flags, so that a value seen after InitFpga does not come
// from an earlier round.
class AcquisitionFpgaBringUp : public FakeFpgaTest {
protected:
    void SetUp() override {
        FakeFpgaTest::SetUp();
        BoardReset();
        BoardSetInputLevel(kPinFpgaDone, 0);
        BoardSetInputLevel(kPinFpgaReady, 1);
        gSpiWords.clear();
        BoardSetSpiSink(kFpgaSpiPort, [](int, uint32_t word) { gSpiWords.push_back(word); });
        gNoFpga = 0;
        gFpgaNotLoaded = 0;
        gFpgaFault = 0;
        gFpgaVersion = 0;
        gDemoMode = 0;
    }
    void TearDown() override {
        // The sink is taken off because the board is shared by the whole test program and outlives
        // the fixture.
        BoardSetSpiSink(kFpgaSpiPort, nullptr);
        FakeFpgaTest::TearDown();
    }
    void PlaceBitstream(const std::string& bytes) { root_.Write("FlashDisk/xcqes580.bit", bytes); }
    TempRoot root_;
};

TEST_F(AcquisitionFpgaBringUp, AcceptedVersionsNeedNoLoad) {
    // 70 and 87 are the two ends of the accepted range; the next test takes 69 and 88 just outside
    // it.
    for (uint16_t version : {70, 75, 87}) {
        SetUp();
        // A file is there to be sent, so an empty SPI log shows a decision not to load rather than
        // a lack of data.
        PlaceBitstream("\x01\x02\x03\x04");
        fake_.versions = {version};
        InitFpga();
        EXPECT_EQ(gNoFpga, 0) << version;
        EXPECT_EQ(gFpgaVersion, version);
        EXPECT_EQ(gFpgaFault, 0);
        EXPECT_EQ(gDemoMode, 0);
        EXPECT_TRUE(gSpiWords.empty()) << version;
        EXPECT_NE(gFpgaRegs, nullptr);
        EXPECT_NE(gAcqStatusRecord, nullptr);
        EXPECT_NE(gAcqMemoryWindow, nullptr);
        EXPECT_EQ(gAcqMemoryWords, 1024u);
    }
}

TEST_F(AcquisitionFpgaBringUp, VersionOutOfRangeLoadsTheBitstream) {
    for (uint16_t bad : {0, 69, 88, 0xFFFF}) {
        SetUp();
        // The length is given explicitly. Six bytes fill one and a half SPI words, which shows the
        // byte order, high byte first, and the padding of the tail with 0xFF: 0x1122FFFF.
        PlaceBitstream(std::string("\xAA\xBB\xCC\xDD\x11\x22", 6));
        // The first read is refused and starts the load; reads after it find 80, as if the new
        // design were running.
        fake_.versions = {bad, 80};
        gProgramLevels.clear();
        BoardAttachOutputWatcher(kPinFpgaProgram, [](int, int level) { gProgramLevels.push_back(level); });
        InitFpga();
        BoardAttachOutputWatcher(kPinFpgaProgram, nullptr);
        EXPECT_EQ(gSpiWords, (std::vector<uint32_t>{0xAABBCCDD, 0x1122FFFF})) << bad;
        EXPECT_EQ(gProgramLevels, (std::vector<int>{0, 1})) << "program pulsed low, then high";
        EXPECT_EQ(gNoFpga, 0);
        EXPECT_EQ(gFpgaNotLoaded, 0);
        EXPECT_EQ(gFpgaVersion, 80);
        EXPECT_EQ(gDemoMode, 0);
    }
}

// A version outside the range with no file to load leads to the demonstration mode, with the
// not-loaded and fault flags set as well.
TEST_F(AcquisitionFpgaBringUp, NoBitstreamMeansNoFpgaAndDemonstration) {
    fake_.versions = {0xFFFF};
    InitFpga();
    EXPECT_TRUE(gSpiWords.empty());
    EXPECT_EQ(gNoFpga, 1);
    EXPECT_EQ(gFpgaNotLoaded, 1);
    EXPECT_EQ(gFpgaFault, 1);
    EXPECT_EQ(gDemoMode, 1);
}

TEST_F(AcquisitionFpgaBringUp, ALoadThatDoesNotTakeIsAFault) {
    PlaceBitstream("\x01\x02\x03\x04");
    fake_.versions = {0, 0};
    InitFpga();
    // Four bytes make exactly one word, so the load did take place; it is the version still
    // reading 0 afterwards that makes it a fault.
    EXPECT_EQ(gSpiWords.size(), 1u);
    EXPECT_EQ(gNoFpga, 1);
    EXPECT_EQ(gFpgaFault, 1);
    EXPECT_EQ(gDemoMode, 1);
}

TEST_F(AcquisitionFpgaBringUp, AConfiguredFpgaIsNotSentTheBitstream) {
    PlaceBitstream("\x01\x02\x03\x04");
    // With the done pin already high nothing is sent although a file exists, and the second
    // version read settles the matter.
    BoardSetInputLevel(kPinFpgaDone, 1);
    fake_.versions = {0, 75};
    InitFpga();
    EXPECT_TRUE(gSpiWords.empty());
    EXPECT_EQ(gNoFpga, 0);
    EXPECT_EQ(gFpgaVersion, 75);
}

TEST_F(AcquisitionFpgaBringUp, AnFpgaNeverReadyGetsNoDataAndTheWaitEnds) {
    PlaceBitstream("\x01\x02\x03\x04");
    // The ready pin stays low for the whole test, so the wait for it needs a limit of its own or
    // InitFpga would not return.
    BoardSetInputLevel(kPinFpgaReady, 0);
    fake_.versions = {0};
    InitFpga();
    EXPECT_TRUE(gSpiWords.empty());
    EXPECT_EQ(gNoFpga, 1);
    EXPECT_EQ(gDemoMode, 1);
}

// Builds one header field: key byte, two length bytes with the high one first, then the text. The
// length includes the closing NUL, so a ten-character text has length 11. The high byte is fixed
// at 0, which limits the text to 254 characters.
std::string Field(char key, const std::string& text) {
    const std::string withNul = text + '\0';
    return std::string(1, key) + static_cast<char>(0) + static_cast<char>(withNul.size()) + withNul;
}

TEST_F(AcquisitionFpgaBringUp, DateTextComesFromTheBitstreamHeader) {
    // The 200-character design name pushes the later fields further back, so the date is found
    // only by stepping from field to field by their lengths.
    for (const std::string& design : {std::string("top;UserID=0xFFFFFFFF"), std::string(200, 'd')}) {
        const std::string header = std::string(13, '\x0F') + Field('a', design) + Field('b', "6slx9tqg144") +
                                   Field('c', "2021/03/04") + Field('d', "12:34:56") + "e\x00\x00\x10";
        PlaceBitstream(header);
        char text[64] = "untouched";
        GetBitstreamDateText(text, sizeof text);
        EXPECT_STREQ(text, "2021/03/04 12:34:56");
    }
    root_.Write("FlashDisk/xcqes580.bit", "");
    std::filesystem::remove(root_.path() + "/FlashDisk/xcqes580.bit");
    char text[16] = "untouched";
    GetBitstreamDateText(text, sizeof text);
    // Without a file the caller's buffer keeps its old text, so a caller has to fill it
    // beforehand.
    EXPECT_STREQ(text, "untouched");
}

TEST_F(AcquisitionFpgaBringUp, HeadDeviceCannotBeProgrammedWithoutAPlayer) { EXPECT_EQ(LoadHeadXsvf(), 1); }

// Fixture for the recording, whose handle is a global that outlives a test. It is closed before
// and after, and the demonstration flag is cleared again because later tests share the
// configuration.
class AcquisitionDemoRecording : public ::testing::Test {
protected:
    void SetUp() override { CloseDataFile(&gDemoRecordingFile); }
    void TearDown() override {
        CloseDataFile(&gDemoRecordingFile);
        gAppConfig.demonstrationMode = 0;
    }
    TempRoot root_;
};

TEST_F(AcquisitionDemoRecording, OpensOnlyWithTheDemonstrationFlagAndOnce) {
    root_.Write("FlashDisk/TST_FIC.rec", std::string(200, '\x42'));
    gAppConfig.demonstrationMode = 0;
    LoadDemoRecording();
    EXPECT_EQ(gDemoRecordingFile, nullptr);
    gAppConfig.demonstrationMode = 1;
    // Set to 1 so that the 0 expected below can be seen to come from opening the recording.
    gFifoSubstitution = 1;
    LoadDemoRecording();
    ASSERT_NE(gDemoRecordingFile, nullptr);
    EXPECT_EQ(gFifoSubstitution, 0);
    // Byte 95 holding the file's filler shows that at least 96 bytes of header were read.
    EXPECT_EQ(gDemoRecordingHeader[95], 0x42);
    DataFileHandle first = gDemoRecordingFile;
    LoadDemoRecording();
    // A second call keeps the open handle and does not open the file again.
    EXPECT_EQ(gDemoRecordingFile, first);
}

TEST_F(AcquisitionDemoRecording, AMissingFileLeavesNoHandle) {
    gAppConfig.demonstrationMode = 1;
    LoadDemoRecording();
    EXPECT_EQ(gDemoRecordingFile, nullptr);
}

TEST(AcquisitionStatus, RawCommandAnswersTheRawFrameWord) {
    RegisterAcquisitionStatus();
    // Registering twice is deliberate: the status line must still show its fpga entry once, which
    // the last check confirms.
    RegisterAcquisitionStatus();
    gRawFrame[0] = 12345;
    gRawFrame[199] = 7;
    EXPECT_EQ(BoardRunCommand("raw A1"), "ok raw A1=12345");
    // J is the tenth letter, so J20 is 9 * 20 + 19 = 199, the last channel with such a name.
    EXPECT_EQ(BoardRunCommand("raw J20"), "ok raw J20=7");
    EXPECT_EQ(BoardRunCommand("raw K1").rfind("error", 0), 0u);
    EXPECT_EQ(BoardRunCommand("raw").rfind("error", 0), 0u);
    // The frame is global, so the words are put back to 0 for later tests.
    gRawFrame[0] = 0;
    gRawFrame[199] = 0;
    const std::string status = BoardRunCommand("status");
    EXPECT_NE(status.find(" fpga="), std::string::npos) << status;
    EXPECT_NE(status.find(" modules="), std::string::npos) << status;
    EXPECT_EQ(status.find(" fpga=", status.find(" fpga=") + 1), std::string::npos) << "registered once: " << status;
}

// A name is a letter A..J and a number 1..20, giving letter * 20 + number - 1: B1 is 20. Lower
// case, a leading zero and a lone letter are refused with -1.
TEST(AcquisitionStatus, ChannelNames) {
    struct Row {
        const char* name;
        int channel;
    };
    for (const Row& row : {Row{"A1", 0}, Row{"A20", 19}, Row{"B1", 20}, Row{"J20", 199}, Row{"A0", -1},
                           Row{"A21", -1}, Row{"K1", -1}, Row{"A01", -1}, Row{"a1", -1}, Row{"A", -1}}) {
        EXPECT_EQ(ChannelOfName(row.name), row.channel) << row.name;
    }
}

// Labels extend the names with K1..K4 at 200..203 and FA1..FJ4 from 204 on, four to a letter: FJ4
// is 204 + 9 * 4 + 3 = 243. F has two meanings, so the second character decides: F1 is channel
// 100, FA1 is 204.
TEST(AcquisitionStatus, ChannelLabels) {
    struct Row {
        const char* label;
        int channel;
    };
    for (const Row& row : {Row{"A1", 0}, Row{"F1", 100}, Row{"F20", 119}, Row{"K1", 200}, Row{"K4", 203},
                           Row{"FA1", 204}, Row{"FA4", 207}, Row{"FB1", 208}, Row{"FJ4", 243}, Row{"K5", -1},
                           Row{"K0", -1}, Row{"FA5", -1}, Row{"FK1", -1}, Row{"FA0", -1}, Row{"F", -1}}) {
        EXPECT_EQ(ChannelOfLabel(row.label), row.channel) << row.label;
    }
}

}  // namespace
