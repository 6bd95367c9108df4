// The instrument keeps its configuration in its own files: a lab starts it,
// stops it and finds them on the flash disk; it starts again from them, from
// files of older instruments and from damaged ones.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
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

// Puts the byte at offset low and the next one high: 0x34 then 0x12 gives 0x1234, which is 4660.
// The casts through uint8_t matter where plain char is signed; without them a byte such as 0xFF
// would widen to -1 and fill the upper bits. The offset isn't checked, so callers make sure of the
// file's size first.
uint16_t Word(const std::string& bytes, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa". The log checks compare the result with 1, which catches a message that is missing and one
// that is printed twice. An empty part would match at each position, giving the text's length plus
// one.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Runs the instrument once on its root, from start to a clean stop.
void RunOnce(InstrumentProcess& instrument) {
    // A failed ASSERT leaves this helper, not the test that called it. After a start that fails,
    // the caller still goes on to its own file checks and reports those as well.
    ASSERT_TRUE(instrument.StartAndWaitReady());
    ASSERT_EQ(instrument.Stop(), 0);
}

// What every setup the instrument saves must show.
void ExpectValidSetupFile(const InstrumentProcess& instrument) {
    const std::string setup = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    // The checks below index as far as byte 70, so a setup of another size ends the helper here
    // before they read past its end.
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(Word(setup, 0), 50) << "format version";
    EXPECT_EQ(setup[3], 'E') << "variant letter";
    // Template (67), memory (69) and file (70): direct, memory, template or file.
    const int modeFlags = setup[69] << 2 | setup[70] << 1 | setup[67];
    // Memory weighs 4, file 2 and template 1. Memory with file is 4 + 2 = 6 and memory with
    // template is 4 + 1 = 5, while nothing set is direct, 0. File or template without memory (2,
    // 1, 3) and all three together (7) are combinations no saved setup may hold.
    EXPECT_TRUE(modeFlags == 0 || modeFlags == 4 || modeFlags == 5 || modeFlags == 6) << "mode flags " << modeFlags;
    EXPECT_EQ(ReadFile(instrument.root() / "FlashDisk/qes580.bbb").size(), 1920u);
}

// A process that dies keeps what was set over the link: the setup file
// shows the change a moment after it, and the next start takes it.
TEST(SystemSetupFiles, SettingsSetOverTheLinkOutliveAKill) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    {
        // The inner scope closes this connection before the process is killed; the check after the
        // restart opens a new one.
        CommandLinkClient link(instrument.Port(23));
        ASSERT_TRUE(link.connected());
        ASSERT_TRUE(link.SendLine("CHART:TITle 'KILLED9'"));
        ASSERT_TRUE(link.SendLine("MODE DIRect"));
        ASSERT_EQ(link.Error(), 0);
    }
    // The size is compared first, so a missing or half-written file counts as not shown yet and
    // compare() isn't given a position past the end, where it would throw. Byte 69 is 1 in a
    // default setup, so finding 0 there proves that the mode change reached the file along with
    // the title.
    const auto shown = [&instrument] {
        const std::string setup = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
        return setup.size() == kSetupSize && setup.compare(kTitleOffset, 7, "KILLED9") == 0 && setup[69] == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads the file again every 100 ms for up to 30 seconds, since the save follows the command
    // by an unstated delay. The steady clock keeps the limit right if the system time is changed
    // meanwhile.
    while (!shown() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown()) << "the setup file still holds the settings of the start";
    // SIGKILL can't be caught, so no shutdown code runs and the file keeps what the running
    // process had written. The expected status is 128 + 9 = 137.
    EXPECT_EQ(instrument.Stop(SIGKILL), 128 + SIGKILL);

    // The same object starts again on the same root, so the title and mode asked for below can
    // come from the file the killed process left.
    ASSERT_TRUE(instrument.StartAndWaitReady());
    CommandLinkClient link(instrument.Port(23));
    ASSERT_TRUE(link.connected());
    EXPECT_NE(link.Query("CHART:TITle ?").find("KILLED9"), std::string::npos);
    EXPECT_NE(link.Query("MODE ?").find("DIR"), std::string::npos);
    EXPECT_EQ(instrument.Stop(), 0);
}

// The test places no file before the run, so the values checked are the instrument's own defaults
// as its first start and stop leave them.
TEST(SystemSetupFiles, FirstStartLeavesTheSetupStateAndDeviceFiles) {
    InstrumentProcess instrument;
    RunOnce(instrument);
    ExpectValidSetupFile(instrument);
    const std::string setup = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    // With byte 67 at 0, these two flags give 4 + 2 = 6 in ExpectValidSetupFile: memory and file
    // together.
    EXPECT_EQ(setup[69], 1) << "the defaults record to a file";
    EXPECT_EQ(setup[70], 1);
    EXPECT_EQ(setup[67], 0);
    EXPECT_EQ(setup.substr(4, 7), "QES580_");
    EXPECT_EQ(setup.substr(24194, 7), "Voie A1") << "default channel name";
    EXPECT_TRUE(std::filesystem::exists(instrument.root() / "FlashDisk/Sniffeur.bin")) << "usage counters";
    EXPECT_EQ(std::filesystem::file_size(instrument.root() / "FlashDisk/Sniffeur.bin"), 24u);
    EXPECT_TRUE(std::filesystem::is_directory(instrument.root() / "SD card/FolderREC"));
    // What the factory leaves: the serial number (10001 on the simulated
    // unit) and the calibration named after it.
    EXPECT_EQ(ReadFile(instrument.root() / "FlashDisk/ConfApp.bin"), std::string("\x11\x27\0\0\0\0", 6));
    EXPECT_EQ(std::filesystem::file_size(instrument.root() / "FlashDisk/Etal10001_Fac.bin"), 92u);
    EXPECT_EQ(std::filesystem::file_size(instrument.root() / "FlashDisk/Etal10001.bin"), 92u);
}

// The file put back is one the instrument saved itself, with twelve title bytes changed. It should
// therefore pass as a whole: no ".bad" copy beside it and no line in the log that names it.
TEST(SystemSetupFiles, SecondStartLoadsThemBack) {
    InstrumentProcess instrument;
    RunOnce(instrument);
    // A lab edits the title in the saved file between two runs.
    std::string setup = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(setup.size(), kSetupSize);
    // Copies exactly the twelve letters, without a terminating zero. The file keeps its length and
    // the rest of the title field stays as it was saved.
    memcpy(&setup[kTitleOffset], "Four 3 essai", 12);
    // The edit has to wait until the first run has stopped, because the save at shutdown would
    // overwrite it.
    instrument.PlaceFile("FlashDisk/qes580.cnf", setup);
    RunOnce(instrument);
    const std::string again = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(again.size(), kSetupSize);
    EXPECT_EQ(again.substr(kTitleOffset, 12), "Four 3 essai");
    EXPECT_FALSE(std::filesystem::exists(instrument.root() / "FlashDisk/qes580.cnf.bad")) << "a setup it took whole";
    EXPECT_EQ(instrument.Log().find("FlashDisk/qes580.cnf"), std::string::npos) << instrument.Log();
}

TEST(SystemSetupFiles, DamagedFilesAreRepairedNotRefused) {
    InstrumentProcess instrument;
    // The size is right and the first two bytes give version 50, so the file gets past both of
    // those checks and its contents are judged field by field. With 0xFF in the version as well,
    // it would be a file of another version, for which the default setup is taken.
    std::string setup(kSetupSize, '\xFF');
    setup[0] = 50;
    setup[1] = 0;
    memcpy(&setup[kTitleOffset], "Damaged but kept", 16);
    instrument.PlaceFile("FlashDisk/qes580.cnf", setup);
    instrument.PlaceFile("FlashDisk/qes580.bbb", std::string(100, '\x07'));
    RunOnce(instrument);
    ExpectValidSetupFile(instrument);
    const std::string saved = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    EXPECT_EQ(saved.substr(kTitleOffset, 16), "Damaged but kept") << "repaired in place, not reset";
    // Byte 10640 was 255 in the placed file. A reset to the defaults would have lost the title
    // checked above, so the two checks together show a repair of single fields.
    EXPECT_EQ(static_cast<uint8_t>(saved[10640]), 8) << "thickness 255 lowered to its maximum";
    // Byte 42 lies within the 100 bytes that were placed, where it held 7. The saved value is 31
    // all the same, so a short state file doesn't pass on its own backlight level.
    EXPECT_EQ(static_cast<uint8_t>(ReadFile(instrument.root() / "FlashDisk/qes580.bbb")[42]), 31)
        << "a short state file sets the backlight level";
    // The copy must be the 100 bytes as they were placed, while the state file itself has grown to
    // 1920, as ExpectValidSetupFile has checked.
    EXPECT_EQ(ReadFile(instrument.root() / "FlashDisk/qes580.bbb.bad"), std::string(100, '\x07'));
    EXPECT_NE(instrument.Log().find("qes580: FlashDisk/qes580.bbb is 100 bytes: not 1920, only its first 100 bytes "
                                    "are taken; kept as FlashDisk/qes580.bbb.bad\n"),
              std::string::npos)
        << instrument.Log();
    EXPECT_EQ(ReadFile(instrument.root() / "FlashDisk/qes580.cnf.bad"), setup) << "a setup it repaired";
    EXPECT_EQ(Occurrences(instrument.Log(), "qes580: FlashDisk/qes580.cnf holds values no setup has: they are "
                                            "repaired and the rest of the setup is taken; kept as "
                                            "FlashDisk/qes580.cnf.bad\n"),
              1u)
        << instrument.Log();
}

// The shutdown's save replaces the refused file: the original is kept
// beside it, and the console says so once.
TEST(SystemSetupFiles, FilesOfAnotherSizeAreRefusedAndTheDefaultsTaken) {
    InstrumentProcess instrument;
    // A thousand bytes is neither the present size, 34008, nor one of the older sizes, 6900 and
    // 74600. Read as a version, "xx" would be 0x7878, yet the message expected below speaks of the
    // size: that is judged before the version.
    std::string setup(1000, 'x');
    instrument.PlaceFile("FlashDisk/qes580.cnf", setup);
    RunOnce(instrument);
    ExpectValidSetupFile(instrument);
    EXPECT_EQ(ReadFile(instrument.root() / "FlashDisk/qes580.cnf").substr(24194, 7), "Voie A1");
    EXPECT_EQ(ReadFile(instrument.root() / "FlashDisk/qes580.cnf.bad"), setup);
    EXPECT_EQ(Occurrences(instrument.Log(), "qes580: FlashDisk/qes580.cnf is 1000 bytes: no setup file's size, the "
                                            "default setup is taken; kept as FlashDisk/qes580.cnf.bad\n"),
              1u)
        << instrument.Log();
}

// Every damaged file start-up meets is named on the console and in one
// message window, and its original is kept beside it as ".bad".
TEST(SystemSetupFiles, DamagedFilesAreNamedAndKept) {
    // The size is right, so it is the version that refuses this file. The bytes 0x34 and 0x12 read
    // low byte first are 0x1234, the 4660 in the expected message.
    std::string wrongVersion(kSetupSize, '\x5A');
    wrongVersion[0] = 0x34;
    wrongVersion[1] = 0x12;
    std::string outOfRange(kSetupSize, '\0');  // of this version, with bytes no setup holds
    outOfRange[0] = 50;
    // Has the full 1920 bytes, so it is refused for its first byte and not for its length.
    std::string badState(1920, '\0');
    badState[0] = static_cast<char>(200);  // no language
    // The text in said leaves out the "qes580: " that starts the console line but keeps the line's
    // end. The name in kept is spelled out for each case because it doesn't follow one pattern:
    // registry.dat is set aside as registry.bad, the others add ".bad" to the full name.
    const struct {
        const char* file;
        std::string contents;
        const char* said;
        const char* kept;
    } kCases[] = {
        {"qes580.cnf", wrongVersion,
         "FlashDisk/qes580.cnf is of format version 4660, not 50: the default setup is taken; kept as "
         "FlashDisk/qes580.cnf.bad\n",
         "qes580.cnf.bad"},
        {"qes580.cnf", outOfRange,
         "FlashDisk/qes580.cnf holds values no setup has: they are repaired and the rest of the setup is taken; "
         "kept as FlashDisk/qes580.cnf.bad\n",
         "qes580.cnf.bad"},
        {"qes580.cnf", std::string(6900, '\0'),
         "FlashDisk/qes580.cnf is 6900 bytes: a setup of an older format, imported into this one; kept as "
         "FlashDisk/qes580.cnf.bad\n",
         "qes580.cnf.bad"},
        {"qes580.bbb", badState,
         "FlashDisk/qes580.bbb holds values no state has: the state starts from its defaults; set aside as "
         "FlashDisk/qes580.bbb.bad\n",
         "qes580.bbb.bad"},
        {"registry.dat", std::string("\x01\x02{{{ not a registry \xFF\xFE"),
         "FlashDisk/registry.dat could not be read: the registry starts empty; set aside as FlashDisk/registry.bad\n",
         "registry.bad"},
        {"Etal10001.bin", std::string("abc"),
         "FlashDisk/Etal10001.bin is 3 bytes: not a calibration of 92 bytes, only what it holds is taken and the "
         "calibration check repairs the rest; kept as FlashDisk/Etal10001.bin.bad\n",
         "Etal10001.bin.bad"},
        {"Etal10001_Fac.bin", std::string("abcde"),
         "FlashDisk/Etal10001_Fac.bin is 5 bytes: not a calibration of 92 bytes, only what it holds is taken and "
         "the calibration check repairs the rest; kept as FlashDisk/Etal10001_Fac.bin.bad\n",
         "Etal10001_Fac.bin.bad"},
    };
    // Each case runs an instrument of its own, so the count of log lines below concerns one
    // damaged file.
    for (const auto& c : kCases) {
        InstrumentProcess instrument;
        instrument.PlaceFile(std::string("FlashDisk/") + c.file, c.contents);
        ASSERT_TRUE(instrument.StartAndWaitReady());
        std::string messages;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Answers are added up over the passes, so a message seen once still counts if a later
        // answer no longer lists it. The wait ends when the copy's name turns up, or after 30
        // seconds, when the check below fails and prints what was gathered.
        while (messages.find(c.kept) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& line : instrument.Answer("messages")) messages += line + "\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_NE(messages.find(c.kept), std::string::npos) << c.file << ": " << messages;
        EXPECT_EQ(Occurrences(instrument.Log(), c.said), 1u) << c.file << ": " << instrument.Log();
        // Read while the instrument is still running: the copy has to be made at start-up, not by
        // the save at shutdown.
        EXPECT_EQ(ReadFile(instrument.root() / "FlashDisk" / c.kept), c.contents) << c.file;
        EXPECT_EQ(instrument.Stop(), 0) << c.file;
    }
}

// A setup file the shutdown cannot write ends the program as a failure.
TEST(SystemSetupFiles, ASetupFolderIsNamedAndItsFailedSaveEndsWithAnError) {
    InstrumentProcess instrument;
    // A folder under the setup's name can be neither read nor written as a file, so one obstacle
    // covers both the load and the save.
    std::filesystem::create_directories(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_NE(instrument.Log().find("FlashDisk/qes580.cnf is a folder: the default setup is taken"), std::string::npos)
        << instrument.Log();
    // RunOnce can't serve here, since it expects exit code 0. The start succeeds on the default
    // setup, and the failed save at the end turns the exit code into 1.
    EXPECT_EQ(instrument.Stop(), 1);
    EXPECT_NE(instrument.Log().find("saving qes580.cnf (error 5) failed; exit code 1"), std::string::npos)
        << instrument.Log();
}

TEST(SystemSetupFiles, OlderFormatsAreConvertedOnLoad) {
    // Pairs each older size with a version number: 6900 bytes with 14, 74600 with 33. All other
    // bytes are zero, so what must come out is a setup of the present size and version with mode
    // flags that are allowed, not particular values carried over.
    const struct { size_t size; uint8_t version; } kFormats[] = {{6900, 14}, {74600, 33}};
    for (const auto& format : kFormats) {
        InstrumentProcess instrument;
        std::string old(format.size, '\0');
        old[0] = static_cast<char>(format.version);
        instrument.PlaceFile("FlashDisk/qes580.cnf", old);
        RunOnce(instrument);
        ExpectValidSetupFile(instrument);
    }
}

TEST(SystemSetupFiles, PowerKeyHeldAtStartResetsTheSetupAndKeepsTheOldOne) {
    InstrumentProcess instrument;
    RunOnce(instrument);
    std::string setup = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    // Marks the old setup. A default title is blank, so without the mark the copy on the card and
    // the reset file couldn't be told apart by their titles.
    memcpy(&setup[kTitleOffset], "Before the reset", 16);
    instrument.PlaceFile("FlashDisk/qes580.cnf", setup);
    // The board file is what sets this start apart from the one in SecondStartLoadsThemBack, where
    // an edited title survives.
    instrument.PlaceFile("board.json", R"({"pins": {"30": 0}})");
    RunOnce(instrument);
    EXPECT_EQ(ReadFile(instrument.root() / "SD card/SETUP_ERROR.cnf"), setup) << "the old setup is kept";
    const std::string reset = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(reset.size(), kSetupSize);
    EXPECT_EQ(reset.substr(kTitleOffset, 16), std::string(16, ' ')) << "the setup is back to its defaults";
    EXPECT_EQ(static_cast<uint8_t>(ReadFile(instrument.root() / "FlashDisk/qes580.bbb")[42]), 31);
}

// The low word comes first: the bytes AA AA AA 00 give 0xAAAA and 0x00AA, together 0x00AAAAAA. The
// high word is widened to uint32_t before the shift; as a uint16_t it would become an int, and a
// value from 0x8000 up would be shifted into its sign.
uint32_t Dword(const std::string& bytes, size_t offset) { return Word(bytes, offset) | uint32_t{Word(bytes, offset + 2)} << 16; }

float FloatAt(const std::string& bytes, size_t offset) {
    // The bits are copied into the float, not read through a cast pointer, which would break the
    // aliasing rules and might be misaligned. For example, the bytes 00 00 70 43 make 0x43700000,
    // which is 240.0.
    const uint32_t bits = Dword(bytes, offset);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Overwrites four bytes in place and doesn't lengthen the string, so offset + 4 must lie within
// it. The bytes go in as the host orders them, which matches FloatAt on a little-endian machine.
void PutFloat(std::string& bytes, size_t offset, float value) { memcpy(&bytes[offset], &value, sizeof value); }

TEST(SystemSetupFiles, FirstStartWritesThePowerAnalysisSetUp) {
    InstrumentProcess instrument;
    RunOnce(instrument);
    const std::string setup = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(FloatAt(setup, 20384), 240.0f) << "nominal voltage";
    EXPECT_EQ(FloatAt(setup, 20400), 100.0f) << "nominal current";
    EXPECT_EQ(setup[21128], 50) << "nominal frequency";
    EXPECT_EQ(setup[21126], 8) << "the single-phase item list";
    // The items' tables hold four bytes an item, so item 4 is at 21144 + 16 = 21160. The next
    // tables start at 21388 and 21632, each 244 bytes further on, which is room for 61 items,
    // numbered 0 to 60.
    EXPECT_EQ(Dword(setup, 21144 + 4 * 4), 48u) << "item 4, the U1 crest factor";
    EXPECT_EQ(FloatAt(setup, 21632 + 4 * 60), 10000.0f) << "upper window of the last item";
    EXPECT_EQ(Dword(setup, 22912 + 4), 0xAAAAAAu) << "I1 trace colour";
    EXPECT_EQ(Dword(setup, 23164), 502u) << "the Modbus port beside the item colours";
}

TEST(SystemSetupFiles, ADamagedPowerAnalysisSetUpIsRepairedOnLoad) {
    InstrumentProcess instrument;
    RunOnce(instrument);
    std::string setup = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(setup.size(), kSetupSize);
    // Item 5 gets a lower bound above its upper one, at 21388 + 20 = 21408 and 21632 + 20 = 21652.
    // Item 6 gets a NaN as its lower bound and keeps its default upper one. A NaN compares false
    // with every number, so a plain "too low or too high" test would let it through.
    PutFloat(setup, 21388 + 4 * 5, 12000.0f);   // item 5: window 12000 .. -5
    PutFloat(setup, 21632 + 4 * 5, -5.0f);
    PutFloat(setup, 21388 + 4 * 6, std::nanf(""));
    setup[20344] = 2;    // a current transformer in single-phase
    setup[20348] = 9;    // no such ratio unit
    setup[21124] = 1;    // two-phase
    instrument.PlaceFile("FlashDisk/qes580.cnf", setup);
    RunOnce(instrument);
    const std::string saved = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(saved.size(), kSetupSize);
    // The reversed window comes back as 0 to 1, while item 6 below has just its NaN replaced by 0
    // and keeps 10000 as its upper bound. A NaN left in the file would fail the comparison, since
    // it equals nothing.
    EXPECT_EQ(FloatAt(saved, 21388 + 4 * 5), 0.0f);
    EXPECT_EQ(FloatAt(saved, 21632 + 4 * 5), 1.0f);
    EXPECT_EQ(FloatAt(saved, 21388 + 4 * 6), 0.0f);
    EXPECT_EQ(FloatAt(saved, 21632 + 4 * 6), 10000.0f);
    EXPECT_EQ(saved[20344], 0) << "a clamp";
    EXPECT_EQ(saved[20348], 0);
    EXPECT_EQ(saved[21124], 0) << "single-phase";
}

}  // namespace
