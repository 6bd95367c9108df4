// The harmonics text file: its name beside the record, what it may replace,
// its cells and lines, and a table a spreadsheet reader opens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "epa_fixture.h"
#include "platform/fs/instrument_media.h"
#include "power_analysis/epa_harmonics_file.h"
#include "core/file_layer.h"
#include "support/temp_root.h"

namespace {

constexpr uint32_t kOneSecondIndex = 28;   // 1,000,000 µs

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

class EpaHarmonicsFile : public EpaFixture {
protected:
    void SetUp() override {
        EpaFixture::SetUp();
        gSetup.HarmonicExportOn = 1;
        gSetup.SpeedIndex = kOneSecondIndex;
        snprintf(gCurrentFilePath, kCurrentFilePathSize, "\\SD card\\REC0001.rec");
        for (int r = 2; r <= kEpaHarmonicRanks; ++r) gEpaHarmonics[0][r - 1] = static_cast<int16_t>(r * 10 + 5);
        gEpaFundamental[0] = 230;
        gEpaRms[4] = 77;
    }
    void TearDown() override {
        CloseHarmonicsTextFile();
        EpaFixture::TearDown();
    }
    // The file once the main loop has written what the tick left for it.
    std::string Written() {
        WriteWaitingHarmonicsText();
        return root_.Read("SD card/REC0001.txt");
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines = Split(Written(), "\r\n");
        EXPECT_EQ(lines.back(), "") << "every line ends with CR LF";
        lines.pop_back();
        return lines;
    }
    TempRoot root_;
};

TEST_F(EpaHarmonicsFile, NamesBesideTheRecord) {
    struct Case {
        const char* record;
        const char* harmonics;   // nullptr: no harmonics file
    } cases[] = {
        {"\\SD card\\REC0001.rec", "\\SD card\\REC0001.txt"},
        {"\\SD card\\my.dir\\REC0001.rec", "\\SD card\\my.dir\\REC0001.txt"},
        {"\\SD card\\my.dir\\REC0001", nullptr},   // the only dot is the folder's
        {"\\SD card\\REC0001.txt", nullptr},       // a text record is never replaced by its own name
        {"REC0002", nullptr},
    };
    for (const Case& c : cases) {
        char path[kCurrentFilePathSize] = {};
        const bool named = BuildHarmonicsFilePath(c.record, path, sizeof path);
        EXPECT_EQ(named, c.harmonics != nullptr) << c.record;
        if (named) {
            EXPECT_STREQ(path, c.harmonics) << c.record;
        }
    }
}

TEST_F(EpaHarmonicsFile, ASinglePhaseExportHoldsFiftyOneCellsALine) {
    gSavedState.Language = 1;
    OpenHarmonicsTextFile();
    ASSERT_EQ(gHarmonicsExportActive, 1);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << "the heading and the first line at once";
    const std::vector<std::string> heading = Split(lines[0], "\t");
    ASSERT_EQ(heading.size(), 51u);
    EXPECT_EQ(heading[0], "Harmonique");
    EXPECT_EQ(heading[1], "A1fund");
    EXPECT_EQ(heading[2], "A1H02");
    EXPECT_EQ(heading[50], "A1H50");
    const std::vector<std::string> values = Split(lines[1], "\t");
    ASSERT_EQ(values.size(), 51u);
    EXPECT_EQ(values[1], "230");
    EXPECT_EQ(values[2], "2.5");    // rank 2: 25 tenths of a percent
    EXPECT_EQ(values[50], "50.5");
}

TEST_F(EpaHarmonicsFile, FrenchNumbersTakeADecimalComma) {
    OpenHarmonicsTextFile();
    const std::vector<std::string> values = Split(Lines()[1], "\t");
    EXPECT_EQ(values[2], "2,5");
    EXPECT_EQ(values[50], "50,5");
}

TEST_F(EpaHarmonicsFile, AThreePhaseExportOfBothHoldsThreeHundredAndOneCells) {
    gSetup.NetworkType = 2;
    gSetup.HarmonicSource = 2;
    OpenHarmonicsTextFile();
    const std::vector<std::string> lines = Lines();
    for (const std::string& line : lines) EXPECT_EQ(Split(line, "\t").size(), 301u);
    const std::vector<std::string> values = Split(lines[1], "\t");
    // U3 has no spectrum: its rms in the fundamental cell, its levels empty.
    EXPECT_EQ(Split(lines[0], "\t")[201], "A5fund");
    EXPECT_EQ(values[201], "77");
    EXPECT_EQ(values[202], "");
}

TEST_F(EpaHarmonicsFile, ALineFollowsEveryTwoHundredSlowPassesAtOneSecond) {
    OpenHarmonicsTextFile();
    for (int pass = 1; pass <= 400; ++pass) {
        WriteHarmonicsTextLine();
        const size_t lines = Split(Written(), "\r\n").size() - 1;
        const size_t expected = 2 + pass / 200;
        ASSERT_EQ(lines, expected) << "after pass " << pass;
    }
    CloseHarmonicsTextFile();
    EXPECT_EQ(gHarmonicsExportActive, 0);
    WriteHarmonicsTextLine();
    EXPECT_EQ(Split(root_.Read("SD card/REC0001.txt"), "\r\n").size() - 1, 4u);
}

// The tick only formats its lines: on a card that takes a minute for an
// access it never waits, and the main loop's write then puts every line
// into the file in order.
TEST_F(EpaHarmonicsFile, TheTickNeverWaitsOnASlowCard) {
    OpenHarmonicsTextFile();
    WriteWaitingHarmonicsText();
    ASSERT_EQ(FsSetMediumLatency(kFsSdCard, 60000), kFsOk);
    std::atomic<bool> done{false};
    std::thread tick([&] {
        for (int pass = 1; pass <= 400; ++pass) WriteHarmonicsTextLine();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && FsGetMediumFaults(kFsSdCard).waiting == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(FsGetMediumFaults(kFsSdCard).waiting, 0u) << "the tick waits on the card";
    ASSERT_EQ(FsSetMediumLatency(kFsSdCard, 0), kFsOk);
    tick.join();
    EXPECT_TRUE(done);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u) << "the heading, the first line and one each 200 passes";
    EXPECT_EQ(lines[0].rfind("Harmonique\t", 0), 0u);
}

// A close during the main loop's write of the file is that write's to end:
// the lines that waited behind it follow, and the file is closed after.
TEST_F(EpaHarmonicsFile, ACloseDuringTheWriteEndsWithTheWrite) {
    OpenHarmonicsTextFile();
    ASSERT_TRUE(TakeHarmonicsText());
    for (int pass = 1; pass <= 200; ++pass) WriteHarmonicsTextLine();
    CloseHarmonicsTextFile();
    EXPECT_EQ(gHarmonicsExportActive, 0);
    EXPECT_EQ(gHarmonicsFile, nullptr);
    WriteHarmonicsText();
    SettleHarmonicsText();
    EXPECT_FALSE(TakeHarmonicsText());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u) << "the heading, the first line, the line of pass 200";
}

TEST_F(EpaHarmonicsFile, OnlyAnEarlierHarmonicsFileIsReplaced) {
    root_.Write("SD card/REC0001.txt", "Harmonique\told\r\n");
    OpenHarmonicsTextFile();
    EXPECT_EQ(gHarmonicsExportActive, 1);
    CloseHarmonicsTextFile();
    EXPECT_EQ(Split(root_.Read("SD card/REC0001.txt"), "\r\n").size(), 3u);

    root_.Write("SD card/REC0001.txt", "a text record of that number\r\n");
    OpenHarmonicsTextFile();
    EXPECT_EQ(gHarmonicsExportActive, 0);
    EXPECT_EQ(root_.Read("SD card/REC0001.txt"), "a text record of that number\r\n");
}

TEST_F(EpaHarmonicsFile, NothingWithoutTheExportOption) {
    gSetup.HarmonicExportOn = 0;
    OpenHarmonicsTextFile();
    EXPECT_EQ(gHarmonicsExportActive, 0);
    EXPECT_FALSE(root_.Exists("SD card/REC0001.txt"));
}

// Python's csv module, as a spreadsheet would, reads the file as a table:
// every row as long as the heading, every level a number in the language's
// notation.
TEST_F(EpaHarmonicsFile, PythonsCsvReaderReadsATable) {
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
    for (int language : {0, 1}) {
        gSavedState.Language = static_cast<uint8_t>(language);
        gSetup.NetworkType = 2;
        gSetup.HarmonicSource = 2;
        OpenHarmonicsTextFile();
        for (int pass = 0; pass < 600; ++pass) WriteHarmonicsTextLine();
        CloseHarmonicsTextFile();
        const std::string script =
            "import csv,sys\n"
            "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),dialect='excel-tab'))\n"
            "assert len(rows)==5, len(rows)\n"
            "assert all(len(r)==len(rows[0])==301 for r in rows), [len(r) for r in rows]\n"
            "sep=sys.argv[2]\n"
            "for r in rows[1:]:\n"
            "    for c in r[1:]:\n"
            "        if c: float(c.replace(sep,'.'))\n"
            "        assert ('.' if sep==',' else ',') not in c, c\n";
        const std::string scriptPath = root_.path() + "/read.py";
        root_.Write("read.py", script);
        const std::string command = "python3 '" + scriptPath + "' '" + root_.path() + "/SD card/REC0001.txt' " +
                                    (language == 1 ? "." : ",");
        EXPECT_EQ(std::system(command.c_str()), 0) << "language " << language;
    }
}

}  // namespace
