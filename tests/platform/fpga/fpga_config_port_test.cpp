/*
 * Drives the FPGA's configuration pins and SPI port the way a loader does, then judges the result
 * from register 64 and the done pin. The text given to PowerOn chooses a configured, blank or
 * absent FPGA. For the loading tests, Bitstream builds a file and SendBitstream pulses the program
 * pin, waits for ready and clocks the file out. A read of 0xFFFF stands for an FPGA that does not
 * answer, whether blank or absent.
 */
#include <string>

#include "platform/board/board_spi.h"
#include "tests/platform/fpga/fpga_test_support.h"

namespace fpga_test {
namespace {

constexpr int kPinDone = 23;
constexpr int kPinProgram = 25;
constexpr int kPinReady = 85;

// A bitstream file: a header of `headerBytes` bytes, optionally the sync
// word, then `dataBytes` of configuration data.
std::string Bitstream(size_t headerBytes, bool sync, size_t dataBytes) {
    // Neither filler byte, 0x42 here or 0x20 below, occurs in the sync word, so a file holds that
    // word only when `sync` asks for it.
    std::string file(headerBytes, '\x42');
    if (sync) file += std::string("\xAA\x99\x55\x66", 4);
    file += std::string(dataBytes, '\x20');
    return file;
}

// The load as the bring-up does it: program pulse, wait for ready, then the
// file in 32-bit words, most significant byte first, each after the
// transmit FIFO is empty. Returns false when ready never came.
bool SendBitstream(const std::string& file) {
    BoardSetPinDirection(kPinProgram, kGpioOutput);
    BoardSetPinDirection(kPinReady, kGpioInput);
    BoardWritePin(kPinProgram, 0);
    BoardWritePin(kPinProgram, 1);
    int polls = 0;
    while (BoardReadPin(kPinReady) == 0) {
        // The 101st low reading gives up, which keeps a board without an FPGA from hanging the
        // test.
        if (++polls > 100) return false;
    }
    EXPECT_TRUE(BoardSpiInit(4, 32, 13000, 0));
    for (size_t i = 0; i < file.size(); i += 4) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
            // The cast keeps bytes such as 0xAA from being sign-extended into the upper bits of
            // the word. Past the end of the file zeros fill the last word: 4161 bytes leave one
            // file byte and three zeros.
            const uint8_t byte = i + b < file.size() ? static_cast<uint8_t>(file[i + b]) : 0;
            word = word << 8 | byte;
        }
        EXPECT_NE(BoardSpiStatus(4) & kSpiStatusTxEmpty, 0u);
        EXPECT_TRUE(BoardSpiWrite(4, word));
    }
    return true;
}

class FpgaConfigPortTest : public FpgaFixture {};

TEST_F(FpgaConfigPortTest, ConfiguredAtPowerOnReadsItsVersionWithDoneHigh) {
    PowerOn();
    const uint16_t version = FpgaRead(64);
    EXPECT_GE(version, 70);
    EXPECT_LE(version, 87);
    EXPECT_EQ(BoardReadPin(kPinDone), 1);
    EXPECT_TRUE(FpgaPresent());
}

TEST_F(FpgaConfigPortTest, BitstreamConfiguresOnlyWithSyncWordAndEnoughData) {
    struct Case {
        const char* what;
        std::string file;
        bool configured;
    };
    // Headers of 61 and 62 bytes move the sync word off the 32-bit boundary: after 61, one word
    // ends in AA 99 55 and the next begins with 66. The last file is longer than the first, so
    // length alone cannot configure.
    const Case cases[] = {
        {"whole bitstream", Bitstream(60, true, 4096), true},
        {"sync word across two words", Bitstream(61, true, 4096), true},
        {"at least 64 bytes after sync", Bitstream(62, true, 64), true},
        {"too little after the sync word", Bitstream(60, true, 40), false},
        {"no sync word", Bitstream(4200, false, 0), false},
    };
    for (const Case& c : cases) {
        // A fresh power-on for each case keeps one load from deciding the next.
        PowerOn(R"({"fpga_configured": false})");
        EXPECT_EQ(FpgaRead(64), 0xFFFF) << c.what;
        EXPECT_EQ(BoardReadPin(kPinDone), 0) << c.what;
        EXPECT_EQ(BoardReadPin(kPinReady), 0) << c.what;
        ASSERT_TRUE(SendBitstream(c.file)) << c.what;
        EXPECT_EQ(FpgaRead(64), c.configured ? 80 : 0xFFFF) << c.what;
        EXPECT_EQ(BoardReadPin(kPinDone), c.configured ? 1 : 0) << c.what;
    }
}

TEST_F(FpgaConfigPortTest, WordsWithoutAProgramPulseAreIgnored) {
    PowerOn(R"({"fpga_configured": false})");
    ASSERT_TRUE(BoardSpiInit(4, 32, 13000, 0));
    // The same file as the "whole bitstream" case, which does configure, so the absent program
    // pulse is what makes the difference.
    const std::string file = Bitstream(60, true, 4096);
    for (size_t i = 0; i + 4 <= file.size(); i += 4) {
        BoardSpiWrite(4, static_cast<uint8_t>(file[i]) << 24 | static_cast<uint8_t>(file[i + 1]) << 16 |
                             static_cast<uint8_t>(file[i + 2]) << 8 | static_cast<uint8_t>(file[i + 3]));
    }
    EXPECT_EQ(FpgaRead(64), 0xFFFF);
}

TEST_F(FpgaConfigPortTest, BoardWithoutFpgaAnswersNothing) {
    PowerOn(R"({"fpga": false})");
    EXPECT_FALSE(FpgaPresent());
    EXPECT_EQ(FpgaRead(64), 0xFFFF);
    EXPECT_EQ(FpgaRead(74), 0xFFFF);
    EXPECT_EQ(BoardReadPin(kPinDone), 0);
    EXPECT_EQ(BoardReadPin(kPinReady), 0);
    // False comes from the ready poll running out, before any word is sent.
    EXPECT_FALSE(SendBitstream(Bitstream(60, true, 4096)));
    EXPECT_EQ(FpgaRead(64), 0xFFFF);
}

TEST_F(FpgaConfigPortTest, OutputRegistersAreKeptForTheBoard) {
    PowerOn();
    FpgaWrite(0, 0x0005);
    FpgaWrite(2, 500);
    FpgaWrite(4, 12);
    EXPECT_EQ(FpgaAlarmOutputs(), 0x0005);
    EXPECT_EQ(FpgaBuzzer(), 500);
    EXPECT_EQ(FpgaBacklight(), 12);
    EXPECT_EQ(FpgaRead(76) & 0x2, 0x2);  // not the board variant
    EXPECT_EQ(FpgaRead(kFpgaWindowSize), 0xFFFF);
}

}  // namespace
}  // namespace fpga_test
