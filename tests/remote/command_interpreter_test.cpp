/*
 * Drives the remote command interpreter with raw text lines and compares the reply bytes, the
 * error codes, the status registers and the settings left behind. Most cases go through the
 * fixture's Ask, which puts bytes into the input ring, runs passes until nothing waits and takes
 * the replies, or through ErrorAfter, which then asks for the error code. Interpreter and status
 * are globals reset before each case, so lines inside one case build on each other. The later
 * cases generate commands from the command table's own descriptors and expect a bad argument to be
 * refused with all settings unchanged.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/module_bus.h"
#include "command_link_fixture.h"
#include "core/device_files.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "remote/command_table.h"

namespace {

using CommandInterpreter = CommandLinkFixture;

struct MatchCase {
    const char* keyword;
    const char* text;
    bool matches;
};

// Digits, '_', '*' and '?' count as capitals. "G5Fine" therefore needs at least "G5F", and letters
// beyond that must continue the keyword: "cha" fits "CHannel", "CHANNELS" runs past its end.
TEST(KeywordMatch, CapitalsMustBeTypedLowerCaseMayBeLeftOff) {
    const MatchCase cases[] = {
        {"CHannel", "CH", true},     {"CHannel", "cha", true},     {"CHannel", "CHANNEL", true},
        {"CHannel", "C", false},     {"CHannel", "CHANNELS", false}, {"TYpe", "TY", true},
        {"TYpe", "typ", true},       {"G5Fine", "G5F", true},      {"G5Fine", "g5fine", true},
        {"G5Fine", "G5", false},     {"P_OVERSH", "P_OVERSH", true}, {"P_OVERSH", "P_OVER", false},
        {"*IDN?", "*idn?", true},    {"*IDN?", "*IDN", false},     {"", "", true},
        {"", "X", false},
    };
    for (const MatchCase& c : cases) {
        int compared = 0;
        EXPECT_EQ(MatchKeyword(c.keyword, c.text, &compared, 0) == 0, c.matches) << c.keyword << " / " << c.text;
    }
}

// An empty reply means that the row is run but its answer is not compared.
struct ReplyCase {
    const char* lines;
    const char* reply;
};

// The rows share one status, so their order matters: the first "*STB?" reads 0, and its own reply
// leaves bit 4 set, which the next one reads as 16. "*PRE 12.7" is printed rounded to 13, and
// "*SRE 255" comes back as 191 because bit 6 (64) is not kept.
TEST_F(CommandInterpreter, RepliesByteForByte) {
    const ReplyCase cases[] = {
        {"*STB?\n", "   0\n"},
        {"*STB?\n", "  16\n"},
        {"*STB ?\n", "  16\n"},
        {"*OPC?\n", " \n"},
        {"*IST?\n", " 0\n"},
        {"*TST ?\n", " 0\n"},
        {"*PRE 12.7\n*PRE?\n", "    13\n"},
        {"*SRE 255\n*SRE?\n", " 191\n"},
        {"*ESE 36\n*ESE?\n", "  36\n"},
        {"SRQ_ENABLE 128\nSRQ_ENABLE ?\n", ":SRQ_ENABLE   128\n"},
        {"FOO\nERRor ?\n", ":ERROR  1\n"},
        {"*IDN?;*OPC?\n", ""},  // the second header is read under the first: error 1, one reply
    };
    for (const ReplyCase& c : cases) {
        const std::string reply = Ask(c.lines);
        if (c.reply[0] != 0) {
            EXPECT_EQ(reply, c.reply) << c.lines;
        }
    }
}

TEST_F(CommandInterpreter, PowerOnEventReadOnceThenZero) {
    RaiseStandardEvent(kStandardEventPowerOn);
    EXPECT_EQ(Ask("*ESR?\n"), " 128\n");
    EXPECT_EQ(Ask("*ESR?\n"), "   0\n");
}

TEST_F(CommandInterpreter, IdentificationNamesModelAndSerial) {
    gAppConfig.serialNumber = 42;
    const std::string reply = Ask("*IDN?\n");
    // Finding the text at position 0 checks the prefix. The version between prefix and serial
    // number is left open, and serial 42 is padded to five digits.
    EXPECT_EQ(reply.rfind(" VESKOR QES580 version:", 0), 0u) << reply;
    EXPECT_NE(reply.find(" (N:00042)\n"), std::string::npos) << reply;
    EXPECT_EQ(Ask("*IDN ?\n"), reply);
}

TEST_F(CommandInterpreter, OptionsCountChannelsAndBattery) {
    // The fixture resets neither the channel count nor the application configuration, so a case
    // that depends on them sets both itself.
    gInstalledChannels = 200;
    gAppConfig.batteryFitted = 0;
    EXPECT_EQ(Ask("*OPT?\n"), " Channel:200,bat:on\n");
    gAppConfig.batteryFitted = 1;
    EXPECT_EQ(Ask("*OPT?\n"), " Channel:200,bat:off\n");
}

TEST_F(CommandInterpreter, InstrumentEventsReadAndCleared) {
    Ask("SRQ_ENABLE 128\n");
    RaiseInstrumentEvent(32);
    RaiseInstrumentEvent(128);
    // Event 32 is outside the enable mask 128, event 128 is inside it, so the summary bit is set.
    // The read below returns both, 32 + 128 = 160, and clears them together with the summary.
    EXPECT_EQ(ReadRemoteStatus().statusByte & kStatusInstrumentSummary, kStatusInstrumentSummary);
    EXPECT_EQ(Ask("SRQ_TYPE ?\n"), ":SRQ_TYPE   160\n");
    EXPECT_EQ(ReadRemoteStatus().statusByte & kStatusInstrumentSummary, 0);
    RaiseInstrumentEvent(256);  // beyond eight bits
    EXPECT_EQ(Ask("SRQ_TYPE ?\n"), ":SRQ_TYPE   256\n");
}

struct ErrorCase {
    std::string lines;
    int error;
};

// Several rows sit just past a limit: 256 for a range ending at 255, 27 characters for a name of
// at most 26, 1e39 for a float. "MODE D" gives 2 because DIRect needs "DIR", and "DATe 1,2" gives
// 5 because its third number is missing.
TEST_F(CommandInterpreter, OneCommandPerErrorCode) {
    const std::vector<ErrorCase> cases = {
        {"*CLS", 0},
        {"FOO", 1},
        {"MODE D", 2},
        {"MODE", 4},
        {"DATe 1,2", 5},
        {"MODE DIRect X", 6},
        {std::string(99, 'A'), 7},
        {"NAMe 'abc", 8},
        {"ALArm:DEF ?", 9},
        {"*SRE 256", 10},
        {"*SRE 99999999999", 10},
        {"*PRE nan", 10},
        {"*PRE inf", 10},
        {"*PRE 1e39", 10},
        {"*PRE -1", 10},
        {"NAMe '" + std::string(27, 'x') + "'", 11},
        {"*IDN", 12},
        {"*STB", 12},
        {"SCREen:RUN ON", 14},
        {"TRIG ?", 14},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(ErrorAfter(c.lines), c.error) << c.lines;
}

TEST_F(CommandInterpreter, ArgumentsReachTheirSlots) {
    // The leading digits are taken and the rest of the word is dropped; a word without digits
    // reads as 0, with no error.
    Ask("*SRE 12abc\n");
    EXPECT_EQ(ReadRemoteStatus().serviceRequestEnable, 12);
    Ask("*SRE abc\n");
    EXPECT_EQ(ReadRemoteStatus().serviceRequestEnable, 0);
    Ask("*PRE 1.5E+2\n");
    EXPECT_FLOAT_EQ(ReadRemoteStatus().parallelPoll, 150.0f);
    // Either quote character closes a string, whichever one opened it.
    Ask("NAMe \"abc'\n");
    EXPECT_STREQ(gRemoteStringParam, "abc");
    Ask("MODE mem\n");
    EXPECT_EQ(gRemoteIntParams[0], 1);
    Ask("MODE D\n");
    EXPECT_EQ(gRemoteIntParams[0], 5);  // the list's length
}

TEST_F(CommandInterpreter, RefusedQueryPrintsNothingAndRaisesCommandError) {
    Ask("*ESE 32\n");
    // The refusal shows up as bit 5 of the event register, value 32, which the next query reads.
    EXPECT_EQ(Ask("TRIG ?\n"), "") << "no condition chosen";
    EXPECT_EQ(Ask("*ESR?\n"), "  32\n");
}

// In local mode the commands with arguments are found and skipped, and an
// error is only kept: the kept path shows without a handler running.
TEST_F(CommandInterpreter, PathsAreKeptWithinALine) {
    // After ';' a header is searched under the path of the one before: "SHUNT" becomes TYPe:SHUNT,
    // but "MODE" is not found under TYPe and gives 1. A leading ':' or a new line goes back to the
    // root. An empty command is accepted at the root and is an error below it.
    const ErrorCase cases[] = {
        {"TYPe:VOLtage 1;SHUNT 5\n", 0},
        {"TYPe:VOLtage 1;MODE DIRect\n", 1},
        {"TYPe:VOLtage 1;:MODE DIRect\n", 0},
        {"TYPe:VOLtage 1\nMODE DIRect\n", 0},
        {"TYPe:VOLtage 1;;", 1},
        {"MODE DIRect;;", 0},
        {"MODE?\n", 1},
        {"TYPe:VOLtage 1;*OPC?\n", 1},
    };
    gRemoteMode = 0;
    for (const ErrorCase& c : cases) {
        Ask(c.lines);
        EXPECT_EQ(gRemoteError, c.error) << c.lines;
        // The two rows ending in ";;" leave their line open. This newline closes it, so the next
        // row starts at the root.
        Ask("\n");
    }
}

TEST_F(CommandInterpreter, CrLfEndsALineLikeLf) {
    EXPECT_EQ(Ask("*OPC?\r\n"), " \n");
    EXPECT_EQ(ErrorAfter("SCREen:RUN ON\r"), 14);
    EXPECT_EQ(ErrorAfter("*OPC?\r;"), 1);  // a lone CR is an ordinary byte
    // A CR at the end of the received bytes may be the first half of a CR LF, so the query stays
    // unanswered until the LF arrives.
    Send("*OPC?\r");
    RunPasses();
    EXPECT_EQ(Replies(), "");
    Send("\n");
    RunPasses();
    EXPECT_EQ(Replies(), " \n");
}

TEST_F(CommandInterpreter, CommandEndsCountedExactly) {
    Send("*CLS;*CLS\n*CLS\r\n*CLS\r*CLS");
    // The three ends are ';', LF and CR LF. The lone CR ends nothing, and the last "*CLS" is still
    // open.
    EXPECT_EQ(gRemotePendingCount.load(), 3);
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "*CLS\n";
    // The first LF of this batch closes the open command, so 1000 line ends give 3 + 1000. The
    // count holds only while all bytes fit in the ring, because Send runs passes when it is full.
    Send(many);
    EXPECT_EQ(gRemotePendingCount.load(), 1003);
}

TEST_F(CommandInterpreter, ThreeHundredQueriesAnsweredInOrder) {
    std::string lines;
    // Values stay below 64, so bit 6 is not touched and each number comes back as it was sent.
    for (int i = 0; i < 300; ++i) lines += "*SRE " + std::to_string(i % 64) + ";*SRE?\n";
    const std::string replies = Ask(lines);
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        char line[8];
        snprintf(line, sizeof line, " %3d\n", i % 64);
        expected += line;
    }
    EXPECT_EQ(replies, expected);
}

TEST_F(CommandInterpreter, LongWordSkipsItsCommandOnly) {
    for (size_t length : {99u, 300u, 60000u}) {
        // The overlong word is skipped with its arguments up to ';'. The query after it is read
        // from the root and answered, which makes two replies.
        Send(std::string(length, 'X') + " 1,2;*OPC?\n*OPC?\n");
        RunPasses();
        EXPECT_EQ(Replies(), " \n \n") << length;
        EXPECT_EQ(gRemotePendingCount.load(), 0);
        EXPECT_EQ(RemoteInputWaiting(), 0u);
    }
}

TEST_F(CommandInterpreter, FullRingIsNeverOverwritten) {
    // Together with the six bytes of "*OPC?\n" this fills the ring exactly.
    const std::string filler(kRemoteInputCapacity - 6, 'A');
    Send("*OPC?\n");
    Send(filler);
    const uint8_t more[10] = {'B'};
    EXPECT_EQ(AppendRemoteInput(more, sizeof more), 0u);
    ProcessRemoteCommands();
    EXPECT_EQ(Replies(), " \n");
    // The pass freed just the six bytes of the query, so six of the ten offered are accepted; the
    // caller must offer the rest again.
    EXPECT_EQ(AppendRemoteInput(more, sizeof more), 6u);
}

TEST_F(CommandInterpreter, ReplyJoinsWholeOrNotAtAllAndTheMarkClears) {
    gInstalledChannels = 200;
    gAppConfig.batteryFitted = 0;
    Ask("*ESE 4\n");
    int replies = 0;
    // Replies are left untaken here so that they pile up. The bound of 5000 stops the loop if the
    // mark is not set.
    for (int i = 0; i < 5000 && gReplyFullMark == 0; ++i) {
        Send("*OPT?\n");
        RunPasses();
        ++replies;
    }
    ASSERT_EQ(gReplyFullMark, 1);
    Send("*OPC?\n");  // refused: the mark is still set
    RunPasses();
    EXPECT_EQ(gRemoteError, kRemoteErrorSendBufferFull);
    const std::string taken = Replies();
    EXPECT_LE(taken.size(), kRemoteReplyLimit);
    // Each reply is 20 bytes long, so a remainder would mean that one had been cut off. Taking the
    // replies is also what clears the mark.
    EXPECT_EQ(taken.size() % std::string(" Channel:200,bat:on\n").size(), 0u);
    EXPECT_EQ(gReplyFullMark, 0);
    EXPECT_EQ(Ask("*OPC?\n"), " \n");
    EXPECT_EQ(Ask("*ESR?\n"), "   4\n");
}

// "*ESR?" is left out because reading it clears the register, so two reads in a row may differ.
TEST_F(CommandInterpreter, EachStarQueryAnswersThroughTheNodeBefore) {
    const char* const pairs[][2] = {{"*IDN?", "*IDN ?"}, {"*OPT?", "*OPT ?"}, {"*STB?", "*STB ?"},
                                    {"*SRE?", "*SRE ?"}, {"*ESE?", "*ESE ?"}, {"*PRE?", "*PRE ?"},
                                    {"*IST?", "*IST ?"}, {"*TST?", "*TST ?"}, {"*OPC?", "*OPC ?"}};
    for (const auto& pair : pairs) {
        Ask("*STB?\n");  // bit 4 set before both
        EXPECT_EQ(Ask(std::string(pair[0]) + "\n"), Ask(std::string(pair[1]) + "\n")) << pair[0];
    }
}

TEST_F(CommandInterpreter, LocalModeRunsOnlyCommonAndArgumentFreeCommands) {
    gRemoteMode = 0;
    Ask("*ESE 32\n");
    // In remote mode this word gives error 2, so an empty event register shows that it was not
    // examined.
    Ask("MODE D\n");  // skipped without an error
    EXPECT_EQ(ReadRemoteStatus().eventStatus, 0);
    Ask("*OPC\n");
    EXPECT_EQ(Ask("*OPC?\n"), " \n");
    Ask("*REM\n");
    EXPECT_EQ(gRemoteMode, 1);
    Ask("*LOC\n");
    EXPECT_EQ(gRemoteMode, 0);
}

// The link takes a connection and reads its first bytes before the main
// loop's next pass: that connection's commands run in the remote mode it
// brings, and a «*LOC» among them holds.
TEST_F(CommandInterpreter, ANewConnectionsFirstCommandsRunInItsRemoteMode) {
    gRemoteMode = 0;
    gRemoteConnectRequest = 1;
    EXPECT_EQ(ErrorAfter("MODE D"), 2) << "run and answered, not skipped as in local mode";
    EXPECT_EQ(gRemoteMode, 1);

    // The connect request is used up before "*LOC" runs. Applying the pending state once more must
    // not switch remote mode back on.
    gRemoteMode = 0;
    gRemoteConnectRequest = 1;
    Ask("*LOC\n");
    ApplyPendingRemoteState();
    EXPECT_EQ(gRemoteMode, 0);
}

TEST_F(CommandInterpreter, OpcWithoutArgumentIsNoErrorInRemoteMode) {
    Ask("*ESE 32\n");
    // The table gives "*OPC" one integer argument, yet leaving it out is accepted, unlike "MODE"
    // without its argument.
    EXPECT_EQ(ErrorAfter("*OPC"), 0);
    EXPECT_EQ(ReadRemoteStatus().eventStatus, 0);
}

TEST_F(CommandInterpreter, NewClientNeitherRunsNorHearsTheOldOnesCommands) {
    Send("*SRE 8\n*SRE 16\n*SRE?\n");
    // The three commands are complete but not yet run when the boundary is set, so the enable
    // register stays 0 and no reply appears.
    MarkRemoteInputBoundary();
    ProcessRemoteCommands();
    RunPasses();
    EXPECT_EQ(ReadRemoteStatus().serviceRequestEnable, 0);
    EXPECT_EQ(Replies(), "");
    EXPECT_EQ(Ask("*SRE?\n"), "   0\n");
}

// Commands built from the table itself, so that every node with an
// argument of a kind is covered: its header, then a word inside the range or
// list for each argument before `position`.
std::string Header(const RemoteCommandNode& node) {
    std::string header;
    for (int level = 0; level < 3 && node.path[level] != 0; ++level) {
        if (level > 0) header += ':';
        header += gRemoteKeywords[node.path[level]];
    }
    return header;
}

std::string AcceptedWord(const RemoteArgument& argument) {
    char word[64] = "0";
    switch (argument.kind) {
        case kRemoteArgInteger:
            if (argument.detail != nullptr) {
                snprintf(word, sizeof word, "%d", static_cast<const RemoteIntRange*>(argument.detail)->minimum);
            }
            break;
        case kRemoteArgReal:
            if (argument.detail != nullptr) {
                const auto* range = static_cast<const RemoteRealRange*>(argument.detail);
                // The midpoint keeps clear of rounding at either limit, and nine significant
                // digits are enough to carry a float exactly: 1.8..2.2 gives "2".
                snprintf(word, sizeof word, "%.9g", (range->minimum + range->maximum) / 2);
            }
            break;
        case kRemoteArgKeyword:
            return static_cast<const char* const*>(argument.detail)[0];
        case kRemoteArgString:
            return "'x'";
        case kRemoteArgRaw:
            break;
    }
    return word;
}

std::string CommandUpTo(const RemoteCommandNode& node, int position) {
    std::string command = Header(node);
    for (int k = 0; k < position; ++k) command.append(k == 0 ? " " : ",").append(AcceptedWord(node.arguments[k]));
    // The trailing comma leaves the argument at the position missing: DEFLOG at position 4 gives
    // "DEFLOG 1,0,0,0,". At position 0 the bare header is returned.
    if (position > 0) command += ',';
    return command;
}

// The rest after `position`, in range, so that only the word at it can fail.
std::string CommandWith(const RemoteCommandNode& node, int position, const std::string& word) {
    std::string command = CommandUpTo(node, position);
    // The space is added only at position 0; later positions already end in a comma. RANGE with
    // "nan" at position 1 gives "RANGE 500000,nan,-100".
    command.append(position == 0 ? " " : "").append(word);
    for (int k = position + 1; k < node.argumentCount; ++k) command.append(",").append(AcceptedWord(node.arguments[k]));
    return command;
}

// The settable nodes the search reaches, with each argument position whose
// descriptor passes `wanted`.
template <typename Wanted>
std::vector<std::pair<int, int>> SettableArguments(Wanted wanted) {
    std::vector<std::pair<int, int>> found;
    for (int node = 1; node < kRemoteSearchedNodeCount; ++node) {
        const RemoteCommandNode& record = gRemoteNodes[node];
        if (record.path[0] == 0 || record.arguments == nullptr) continue;
        if ((record.flags & kRemoteAccessMask) == kRemoteQueryOnly) continue;
        for (int k = 0; k < record.argumentCount; ++k) {
            if (wanted(record.arguments[k])) found.push_back({node, k});
        }
    }
    return found;
}

// Byte copies of the records, so a changed setting is noticed without listing the members here.
struct SettingsImage {
    SetupRecord setup;
    SavedState saved;
    uint8_t channel;
    static SettingsImage Take() { return {gSetup, gSavedState, gActiveChannel}; }
    bool operator==(const SettingsImage& other) const {
        return memcmp(&setup, &other.setup, sizeof setup) == 0 && memcmp(&saved, &other.saved, sizeof saved) == 0 &&
               channel == other.channel;
    }
};

class ArgumentChecks : public CommandLinkFixture {
protected:
    // Runs each command as one line and expects the node it was built from
    // to refuse it with `error`, leaving every setting as it was. Returns how
    // many commands reached their node (repeated paths reach an earlier one).
    int ExpectRefusedUnchanged(const std::vector<std::pair<int, std::string>>& commands, int error) {
        int reached = 0;
        for (const auto& [node, command] : commands) {
            const SettingsImage before = SettingsImage::Take();
            Ask(command + "\n");
            // A repeated path is found at its first node, as TEXT at 205 and not at 211, so a
            // command built from the later node is not counted.
            if (gRemoteNodeIndex != node) continue;
            ++reached;
            EXPECT_EQ(gRemoteError, error) << command;
            EXPECT_TRUE(SettingsImage::Take() == before) << command << " changed a setting";
        }
        return reached;
    }
};

// The string slot keeps the text of the last command that had one: a
// command whose string is missing must not run on it.
TEST_F(ArgumentChecks, MissingStringIsAFormatErrorForEveryStringCommand) {
    std::vector<std::pair<int, std::string>> commands;
    for (const auto& [node, position] :
         SettableArguments([](const RemoteArgument& a) { return a.kind == kRemoteArgString; })) {
        const std::string upTo = CommandUpTo(gRemoteNodes[node], position);
        commands.push_back({node, upTo});
        commands.push_back({node, upTo + "   "});
    }
    Ask("CHART:TITle 'STALE1'\n");
    ASSERT_STREQ(gRemoteStringParam, "STALE1");
    // The minimum keeps the test from passing because no command was built or none reached its
    // node.
    EXPECT_GE(ExpectRefusedUnchanged(commands, kRemoteErrorStringFormat), 30);
    EXPECT_EQ(ErrorAfter("STORe"), kRemoteErrorStringFormat);
    EXPECT_EQ(ErrorAfter("RECAll"), kRemoteErrorStringFormat);
    EXPECT_EQ(ErrorAfter("STORe ?"), kRemoteErrorInterrogationProhibited);
}

TEST_F(ArgumentChecks, NanAndInfinityAreOutOfRangeForEveryRealArgument) {
    // NaN fails every comparison, so a check for "below minimum or above maximum" would let it
    // through. 1e39 exceeds the largest float and turns into infinity.
    const char* const words[] = {"nan", "NaN", "-nan", "nan(1)", "inf", "-inf", "+inf", "infinity", "-INFINITY", "1e39"};
    std::vector<std::pair<int, std::string>> commands;
    for (const auto& [node, position] :
         SettableArguments([](const RemoteArgument& a) { return a.kind == kRemoteArgReal; })) {
        for (const char* word : words) commands.push_back({node, CommandWith(gRemoteNodes[node], position, word)});
    }
    EXPECT_GE(ExpectRefusedUnchanged(commands, kRemoteErrorNumberOutOfRange), 150);
}

TEST_F(ArgumentChecks, AWordThatIsNoChannelIsAnUnknownArgumentForEveryChannelArgument) {
    const char* const words[] = {"2", "0", "A0", "A21", "K5", "FA5", "LOGIC", "A1X"};
    std::vector<std::pair<int, std::string>> commands;
    for (const auto& [node, position] : SettableArguments([](const RemoteArgument& a) {
             return a.kind == kRemoteArgKeyword && a.detail == gChannelKeywords;
         })) {
        for (const char* word : words) commands.push_back({node, CommandWith(gRemoteNodes[node], position, word)});
    }
    // C3 is channel 2 * 20 + 2 = 42. Starting away from 0 makes a refused word that still selected
    // the first channel visible.
    Ask("CHannel C3\n");
    ASSERT_EQ(gActiveChannel, 42);
    EXPECT_GE(ExpectRefusedUnchanged(commands, kRemoteErrorUnknownArgument), 60);
    EXPECT_EQ(gActiveChannel, 42);
}

}  // namespace
