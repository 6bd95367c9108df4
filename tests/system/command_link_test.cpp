/*
 * Drives the instrument process through its command link over TCP and checks replies, error codes,
 * stored files and the remote/local state. A test starts the process through the fixture, connects
 * a client to the port the harness gives and sends command lines. It then judges the outcome from
 * the link itself or from the harness's status, which does not depend on the link. Setup blocks
 * are the exception to plain lines: the end of their reception has to be awaited before the next
 * command goes out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCommandPort = 23;

class CommandLinkSystem : public ::testing::Test {
protected:
    // A test may already have stopped the process, as the identification test does; otherwise the
    // exit code is part of what is tested.
    void TearDown() override {
        if (instrument.Running()) {
            EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
        }
    }
    // Called by the test body rather than by SetUp, because one test places files first and starts
    // the process several times with different arguments.
    void Start(const std::vector<std::string>& arguments = {}) {
        ASSERT_TRUE(instrument.StartAndWaitReady(arguments));
    }
    int Port() const { return instrument.Port(kCommandPort); }

    // True once `status` shows remote=expected within ms.
    bool RemoteBecomes(const char* expected, int ms) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        // The status is looked at before the deadline is, so even a wait of 0 ms makes one check.
        do {
            if (instrument.Status()["remote"] == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < deadline);
        return false;
    }

    // Returns the block with its head, unlike the client's ReadSetupImage, so it can be sent back
    // as it is after "SENDSETup ". On a time-out the result is empty and the failure is recorded.
    std::string ReadSetup(CommandLinkClient& client) {
        std::string block;
        EXPECT_TRUE(client.SendLine("READSETup ?"));
        EXPECT_TRUE(client.ReadBytes(kSetupBlock, &block));
        return block;
    }

    // The reception drops whatever follows a block, so a client waits for
    // it to end (the status counts the receptions ended) before its next
    // command.
    std::string Receptions() { return instrument.Status()["uploads"]; }
    // The count in `before` must be taken before the block is sent. Taken afterwards, it could
    // already include this reception, and the wait would run to its time-out.
    void AwaitReception(const std::string& before) {
        EXPECT_TRUE(instrument.WaitUntil([&] { return Receptions() != before; })) << "the block's reception ended";
    }

    InstrumentProcess instrument{"command_link"};
};

TEST_F(CommandLinkSystem, StatusSequences) {
    Start();
    CommandLinkClient client(Port());
    ASSERT_TRUE(client.connected());
    // Reading the event register clears it: 128, the power-on bit, comes once and then 0. Numbers
    // are right-aligned in three columns after a blank.
    EXPECT_EQ(client.Query("*ESR?"), " 128");
    EXPECT_EQ(client.Query("*ESR?"), "   0");
    const char* const sets[] = {"*CLS", "*ESE 32", "*SRE 32", "FOO"};
    for (const char* line : sets) ASSERT_TRUE(client.SendLine(line));
    // 112 = 64 + 32 + 16. FOO sets event bit 32, which *ESE 32 lets into the status byte as 32;
    // *SRE 32 lets that raise the summary bit 64; 16 stands for the reply waiting to be read.
    EXPECT_EQ(client.Query("*STB?"), " 112");
    EXPECT_EQ(client.Query("*ESR?"), "  32");
    client.SendLine("*SRE 255");
    // Bit 64 is the summary itself and cannot be enabled: 255 - 64 = 191.
    EXPECT_EQ(client.Query("*SRE?"), " 191");
    client.SendLine("*SRE 256");
    EXPECT_EQ(client.Error(), 10);
    const char* const masked[] = {"*CLS", "*SRE 0", "*ESE 1", "FOO"};
    for (const char* line : masked) ASSERT_TRUE(client.SendLine(line));
    // FOO sets event bit 32 again, but the mask is now 1, so neither 32 nor 64 appears and 16 is
    // left.
    EXPECT_EQ(client.Query("*STB?"), "  16");
}

struct ModelCase {
    std::vector<std::string> arguments;
    const char* model;
    bool confApp;
    const char* board;  // board.json
    // Expected text in the reply, padded with zeros to five digits: 4321 reads "04321".
    const char* serial;
};

// A unit leaves the factory with its serial number (10001 on the simulated
// one) unless board.json takes it away; a ConfApp.bin of its own holds.
TEST_F(CommandLinkSystem, IdentificationOnBothModels) {
    const ModelCase cases[] = {{{}, "QES580", false, "{}", "10001"},
                               {{"--model", "560"}, "QES560", false, "{}", "10001"},
                               {{}, "QES580", false, R"({"serial": "absent"})", "65535"},
                               {{"--model", "560"}, "QES560", false, R"({"serial": "absent"})", "65535"},
                               {{}, "QES580", false, R"({"serial": 4321})", "04321"},
                               {{}, "QES580", true, "{}", "01234"},
                               {{"--model", "560"}, "QES560", true, "{}", "01234"}};
    for (const ModelCase& c : cases) {
        // The cases share one root folder, so a ConfApp.bin left by an earlier run would decide
        // the next serial number. Removing a file that does not exist is no error.
        std::filesystem::remove(instrument.root() / "FlashDisk" / "ConfApp.bin");
        // The first two bytes, low byte first, give 0x04D2 = 1234, expected as "01234". The
        // explicit length keeps the zero bytes, at which a plain C string would end.
        if (c.confApp) instrument.PlaceFile("FlashDisk/ConfApp.bin", std::string("\xD2\x04\x05\x00\x00\x00", 6));
        instrument.PlaceFile("board.json", c.board);
        Start(c.arguments);
        CommandLinkClient client(Port());
        const std::string reply = client.Query("*IDN?");
        // rfind from position 0 can match at the start alone, so this is a prefix test.
        EXPECT_EQ(reply.rfind(std::string(" VESKOR ") + c.model + " version:", 0), 0u) << reply;
        EXPECT_NE(reply.find(std::string(" (N:") + c.serial + ")"), std::string::npos) << reply;
        EXPECT_EQ(reply.back(), ')');
        EXPECT_EQ(instrument.Stop(), 0);
    }
}

TEST_F(CommandLinkSystem, OneCommandPerErrorCodeWithLfOrCrLf) {
    Start();
    // Each code belongs to the command just sent, so the cases need no *CLS between them.
    const std::vector<std::pair<std::string, int>> cases = {
        {"*CLS", 0},          {"FOO", 1},          {"MODE D", 2},          {"MODE", 4},
        {"DATe 1,2", 5},      {"MODE DIRect X", 6}, {std::string(120, 'A'), 7}, {"NAMe 'abc", 8},
        {"ALArm:DEF ?", 9},   {"*SRE 256", 10},     {"*PRE nan", 10},        {"NAMe '" + std::string(30, 'x') + "'", 11},
        {"*IDN", 12},         {"SCREen:RUN ON", 14},
    };
    for (bool crLf : {false, true}) {
        CommandLinkClient client(Port());
        ASSERT_TRUE(client.connected());
        for (const auto& [line, error] : cases) {
            ASSERT_TRUE(client.SendLine(line, crLf));
            // Error() ends its own query with LF in both rounds, so the CR LF round also mixes the
            // two line ends on one connection.
            EXPECT_EQ(client.Error(), error) << line << (crLf ? " (CR LF)" : " (LF)");
        }
        EXPECT_EQ(client.Query("*OPC?", crLf), " ");
    }
}

TEST_F(CommandLinkSystem, LocalModeRunsCommonCommandsOnly) {
    Start();
    CommandLinkClient client(Port());
    ASSERT_TRUE(RemoteBecomes("1", InstrumentProcess::kWaitMs));
    client.SendLine("*LOC");
    ASSERT_TRUE(RemoteBecomes("0", InstrumentProcess::kWaitMs));
    client.SendLine("ERRor ?");  // arguments outside the common commands: skipped
    EXPECT_TRUE(client.Silent(300));
    // A late reply to the skipped query would be read here in place of the blank, so this also
    // confirms the silence.
    EXPECT_EQ(client.Query("*OPC?"), " ");
    client.SendLine("*REM");
    EXPECT_TRUE(RemoteBecomes("1", InstrumentProcess::kWaitMs));
    EXPECT_EQ(client.Error(), 0);
}

TEST_F(CommandLinkSystem, SetupReadAndWrittenBack) {
    Start();
    // The chart page the cover leads to stores its own settings as it
    // loads: the setups compared here are read once it has.
    ASSERT_TRUE(instrument.WaitPage(10));
    bool loaded = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !loaded;) {
        for (const std::string& line : instrument.ListCommand("tree"))
            if (line.find(" grdPgFT ") != std::string::npos) loaded = true;
        if (!loaded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(loaded);
    CommandLinkClient client(Port());
    // The page stores the channels it shows after it is laid out: the
    // setup is read once it holds them, or they would come in midway.
    std::string block;
    // The search starts at the shown-channels field and must find a non-zero byte before the field
    // ends. With all zeros it finds a later byte or npos, and both fail the comparison.
    instrument.WaitUntil([&] {
        block = ReadSetup(client);
        return block.size() == kSetupBlock &&
               block.find_first_not_of('\0', kBlockHead + kShownChannels) < kBlockHead + kShownChannels + kShownChannelsSize;
    });
    ASSERT_EQ(block.size(), kSetupBlock);
    // The head opens with the length, low byte first: 0x84DE = 34014. The length cases at the end
    // of this test fill the same four bytes.
    EXPECT_EQ(block.substr(0, 4), std::string("\xDE\x84\x00\x00", 4));
    EXPECT_EQ(block.substr(6, 2), std::string("\x32\x00", 2));
    EXPECT_EQ(SetupBlockWithSum(block), block);

    std::string receptions = Receptions();
    ASSERT_TRUE(client.Send("SENDSETup " + block));
    AwaitReception(receptions);
    EXPECT_EQ(client.Error(), 0);

    std::string titled = block;
    memcpy(&titled[kBlockHead + kTitleOffset], "LAB TITLE", 9);
    receptions = Receptions();
    // The new title changes the sum, which therefore has to be computed again; the next step shows
    // the refusal when it is not.
    ASSERT_TRUE(client.Send("SENDSETup   " + SetupBlockWithSum(titled)));  // three blanks
    AwaitReception(receptions);
    EXPECT_EQ(client.Error(), 0);
    const std::string applied = ReadSetup(client);
    EXPECT_EQ(applied.substr(kBlockHead + kTitleOffset, 9), "LAB TITLE");

    std::string broken = applied;
    broken[kBlockHead + kTitleOffset] = 'X';  // the sum is left as it was
    receptions = Receptions();
    ASSERT_TRUE(client.Send("SENDSETup " + broken));
    AwaitReception(receptions);
    EXPECT_EQ(client.Error(), 15);
    EXPECT_EQ(ReadSetup(client), applied);

    const std::string bytes = "SENDSETup " + applied;
    receptions = Receptions();
    // The same block in pieces of 4000 bytes with pauses, the command word being in the first
    // piece: the reception has to join them into one block.
    for (size_t at = 0; at < bytes.size(); at += 4000) {
        ASSERT_TRUE(client.Send(bytes.substr(at, 4000)));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    AwaitReception(receptions);
    EXPECT_EQ(client.Error(), 0);

    // One length too small and one too large, each sent as a bare head with no data after it. Both
    // must end the reception with error 15 and leave the setup alone.
    for (uint32_t length : {100u, 60000u}) {
        std::string head(6, '\0');
        memcpy(head.data(), &length, 4);
        receptions = Receptions();
        ASSERT_TRUE(client.Send("SENDSETup " + head));
        AwaitReception(receptions);
        EXPECT_EQ(client.Error(), 15) << length;
    }
    EXPECT_EQ(ReadSetup(client), applied);
}

TEST_F(CommandLinkSystem, HalfASetupBlockReturnsToLocalMode) {
    Start();
    CommandLinkClient client(Port());
    const std::string block = ReadSetup(client);
    ASSERT_TRUE(client.Send("SENDSETup " + block.substr(0, block.size() / 2)));
    EXPECT_TRUE(RemoteBecomes("0", InstrumentProcess::kWaitMs));
    EXPECT_EQ(client.Query("*OPC?"), " ");
    // The connection outlives the broken-off block, but local mode skips ERRor ?, so remote mode
    // has to be asked for first.
    client.SendLine("*REM");
    EXPECT_EQ(client.Error(), 0);
}

TEST_F(CommandLinkSystem, NewClientReplacesTheOld) {
    Start();
    CommandLinkClient first(Port());
    first.SendLine("*SRE 8");
    EXPECT_EQ(first.Query("*SRE?"), "   8");
    // A backlog for the first client, ending in a command that would set the mask to 32. If it
    // still ran after the replacement, the second client's mask of 4 would be overwritten or stray
    // replies would reach it.
    std::string queued;
    for (int i = 0; i < 500; ++i) queued += "*SRE?\n";
    ASSERT_TRUE(first.Send(queued + "*SRE 32\n"));
    CommandLinkClient second(Port());
    EXPECT_TRUE(first.ReadsEnd(InstrumentProcess::kWaitMs));
    second.SendLine("*SRE 4");
    EXPECT_EQ(second.Query("*SRE?"), "   4");
    EXPECT_TRUE(second.Silent(1000));
    EXPECT_EQ(second.Query("*SRE?"), "   4");
}

TEST_F(CommandLinkSystem, ManyCommandsInOneSendAndABadLine) {
    Start();
    CommandLinkClient client(Port());
    std::string lines;
    // Two commands per line, of which the query alone replies. For i = 70 the mask is 70 % 64 = 6
    // and the reply "   6"; staying below 64 keeps clear of the bit that cannot be set.
    for (int i = 0; i < 300; ++i) lines += "*SRE " + std::to_string(i % 64) + ";*SRE?\n";
    ASSERT_TRUE(client.Send(lines));
    for (int i = 0; i < 300; ++i) {
        std::string reply;
        ASSERT_TRUE(client.ReadLine(&reply, InstrumentProcess::kWaitMs)) << i;
        char expected[8];
        snprintf(expected, sizeof expected, " %3d", i % 64);
        EXPECT_EQ(reply, expected);
    }
    ASSERT_TRUE(client.SendLine(std::string(300, 'Q') + " 1,2,3"));
    EXPECT_EQ(client.Error(), 7);
    EXPECT_EQ(client.Query("*IDN?").rfind(" VESKOR", 0), 0u);
}

TEST_F(CommandLinkSystem, ClientThatNeverReadsIsDropped) {
    Start();
    {
        CommandLinkClient greedy(Port());
        ASSERT_TRUE(RemoteBecomes("1", InstrumentProcess::kWaitMs));
        std::string lines;
        while (lines.size() < 200000) lines += "READSETup ?\n";
        // The count sent is not checked: the instrument may stop taking input, or drop the client,
        // before everything is out.
        greedy.SendWithoutReading(lines, 10000);
        // The greedy client is still in scope here, so the return to local mode is the
        // instrument's doing and not the result of the client going away.
        EXPECT_TRUE(RemoteBecomes("0", 60000));  // board.sock answers throughout
    }
    CommandLinkClient next(Port());
    EXPECT_EQ(next.Query("*OPC?"), " ");
    EXPECT_EQ(next.Error(), 0);
}

// `printf '...' | socat - TCP:...`: the client ends its side as soon as its
// input is sent; every command it sent still runs and is answered, then the
// instrument ends the connection and returns to local mode.
TEST_F(CommandLinkSystem, PipelineClosingItsSideGetsEveryReply) {
    Start();
    CommandLinkClient client(Port());
    ASSERT_TRUE(client.connected());
    // SRQ_ENABLE 5 gives no reply, so 52 lines are expected: the identification, the value 5 and
    // fifty blanks.
    std::string lines = "*IDN?\nSRQ_ENABLE 5\nSRQ_ENABLE ?\n";
    for (int i = 0; i < 50; ++i) lines += "*OPC?\n";
    ASSERT_TRUE(client.Send(lines));
    ASSERT_TRUE(client.CloseSending());
    std::string reply;
    ASSERT_TRUE(client.ReadLine(&reply, 30000));
    EXPECT_EQ(reply.rfind(" VESKOR", 0), 0u) << reply;
    ASSERT_TRUE(client.ReadLine(&reply, 30000));
    EXPECT_EQ(reply, ":SRQ_ENABLE     5");
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(client.ReadLine(&reply, 30000)) << i;
        EXPECT_EQ(reply, " ") << i;
    }
    // Has to come after the replies are read, since ReadsEnd drops whatever is still arriving.
    EXPECT_TRUE(client.ReadsEnd(30000));
    EXPECT_TRUE(RemoteBecomes("0", 30000));
}

// Each connection of a burst replaces the one before it: only the last one
// waits out the replacement pause, so the client after the burst is served
// at once, not after one pause per connection.
TEST_F(CommandLinkSystem, ClientAfterABurstOfConnectionsIsServed) {
    Start();
    for (int i = 0; i < 200; ++i) {
        CommandLinkClient brief(Port());
        ASSERT_TRUE(brief.connected()) << i;
    }
    CommandLinkClient last(Port());
    ASSERT_TRUE(last.SendLine("*IDN?"));
    std::string reply;
    // With one pause for each of the 200 connections, any pause above 150 ms would overrun these
    // 30 s.
    ASSERT_TRUE(last.ReadLine(&reply, 30000)) << "not served after the burst";
    EXPECT_EQ(reply.rfind(" VESKOR", 0), 0u) << reply;
}

// The string slot holds the last string any command read; a command whose
// string is missing is refused instead of acting on that text.
TEST_F(CommandLinkSystem, MissingFileNameStoresNothing) {
    Start();
    CommandLinkClient client(Port());
    // Leaves a valid string in the slot, which a STORe without a name could mistake for its file
    // name.
    ASSERT_TRUE(client.SendLine("CHART:TITle 'STALE1'"));
    EXPECT_EQ(client.Error(), 0);
    for (const char* line : {"STORe", "STORe   ", "RECAll"}) {
        ASSERT_TRUE(client.SendLine(line));
        EXPECT_EQ(client.Error(), 8) << line;
    }
    ASSERT_TRUE(client.SendLine("STORe 'FRESH1'"));
    EXPECT_EQ(client.Error(), 0);
    // Shows where STORe puts its file, which gives meaning to the absence of STALE1.cnf in the
    // same folder.
    EXPECT_TRUE(std::filesystem::exists(instrument.root() / "SD card" / "FRESH1.cnf"));
    EXPECT_FALSE(std::filesystem::exists(instrument.root() / "SD card" / "STALE1.cnf"));
}

}  // namespace
