// The remote command table as the command language defines it: vocabulary,
// node order, descriptors and flags.
#include "remote/command_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The keyword spellings of a node's path joined by ':'; "" for an empty path.
std::string PathSpelling(const RemoteCommandNode& node) {
    std::string spelling;
    for (int level = 0; level < 3 && node.path[level] != 0; ++level) {
        if (level > 0) spelling += ':';
        spelling += gRemoteKeywords[node.path[level]];
    }
    return spelling;
}

// Node 0 has a path, made of the keyword whose spelling is empty, so its spelling is "" just like
// that of a pathless node. Testing the first level tells the two apart; testing the spelling would
// not.
bool HasPath(const RemoteCommandNode& node) { return node.path[0] != 0; }

// The four shared lists are recognised by address before any entry is read. A separate array with
// the same words is spelled out instead, "K:OFF,ON" rather than "off/on", so the expected texts
// also show which array a node points to.
std::string KeywordListText(const char* const* list) {
    if (list == gChannelKeywords) return "channel";
    if (list == gRemoteTimeUnits) return "unit";
    if (list == gRemoteOffOn) return "off/on";
    if (list == gRemoteReplyTextList) return "text";
    std::string text = "K:";
    for (int i = 0; list[i] != nullptr; ++i) text.append(i ? "," : "").append(list[i]);
    return text;
}

// One descriptor as a short text: "I0..100", "R-1e+06..1e+06", "I", "S26",
// "K:A,B", the shared lists by name, "raw".
std::string ArgumentText(const RemoteArgument& argument) {
    char text[64];
    switch (argument.kind) {
        case kRemoteArgInteger: {
            // An integer without a range is printed as a bare "I", which keeps it apart from one
            // whose range happens to be wide. Reals follow the same rule with "R".
            if (argument.detail == nullptr) return "I";
            auto range = static_cast<const RemoteIntRange*>(argument.detail);
            std::snprintf(text, sizeof text, "I%d..%d", range->minimum, range->maximum);
            return text;
        }
        case kRemoteArgReal: {
            if (argument.detail == nullptr) return "R";
            auto range = static_cast<const RemoteRealRange*>(argument.detail);
            // %g keeps six significant digits and drops trailing zeros, so a limit of 16000000
            // appears as "1.6e+07" and the expected texts must be written that way.
            std::snprintf(text, sizeof text, "R%g..%g", range->minimum, range->maximum);
            return text;
        }
        case kRemoteArgKeyword:
            return KeywordListText(static_cast<const char* const*>(argument.detail));
        case kRemoteArgString:
            return std::string("S").append(std::to_string(static_cast<const RemoteStringLimit*>(argument.detail)->maximumLength));
        case kRemoteArgRaw:
            return "raw";
    }
    // Reached only by a kind outside the enumerated ones; the text then matches no expected row.
    return "?";
}

std::string ArgumentsText(const RemoteCommandNode& node) {
    // Without descriptors the count decides: 0 means that the command takes no argument, anything
    // else that an argument is announced but not described. Both cases return here, before the
    // descriptors are read.
    if (node.arguments == nullptr) return node.argumentCount == 0 ? "" : "unchecked";
    std::string text;
    for (int k = 0; k < node.argumentCount; ++k) text.append(k ? " " : "").append(ArgumentText(node.arguments[k]));
    return text;
}

// A node is listed once for each argument that matches, so one with two channel arguments appears
// twice, and the result climbs by node index. The predicate is a plain function pointer: a lambda
// passed here cannot capture anything.
std::vector<int> NodesWhere(bool (*predicate)(const RemoteArgument&)) {
    std::vector<int> nodes;
    for (int i = 0; i < kRemoteNodeCount; ++i) {
        const RemoteCommandNode& node = gRemoteNodes[i];
        for (int k = 0; node.arguments != nullptr && k < node.argumentCount; ++k)
            if (predicate(node.arguments[k])) nodes.push_back(i);
    }
    return nodes;
}

// Compares the address of the list, not its words. The kind is tested first because the same
// pointer field leads to a range or a limit for other kinds.
bool ListedBy(const RemoteArgument& argument, const char* const* list) {
    return argument.kind == kRemoteArgKeyword && argument.detail == list;
}

// Spellings are compared exactly, so "ONOFf" here is a different keyword from the "ONOff" that
// node 194 uses. "TEXTe" also occurs as an argument choice, for instance of PAPMode, but argument
// lists hold their own text and do not count as paths.
const std::set<std::string> kNeverMatched = {"ONOFf", "Mes_COEF_DT", "LOGCOLOR", "TEXTe", "SENsor", "TypGra", "VIDE"};

TEST(RemoteKeywords, VocabularyHasItsFixedEntries) {
    // Index 0 marks the end of a path, so its entry may be null or empty. Index 1 is a real
    // keyword with an empty spelling, used by node 0.
    EXPECT_TRUE(gRemoteKeywords[0] == nullptr || gRemoteKeywords[0][0] == '\0');
    EXPECT_STREQ(gRemoteKeywords[1], "");
    const struct { int index; const char* spelling; } cases[] = {
        {2, "MODE"},        {3, "FUNCtion"},    {7, "CHannel"},    {29, "Mes_COEF_DT"},
        {37, "SENDSETup"},  {66, "TYpe"},       {87, "READSETup"}, {100, "SRQ_ENABLE"},
        {110, "*RST"},      {112, "*IDN?"},     {123, "*ESE"},     {124, "*CLS"},
        {125, "*ESE?"},     {135, "*TRG"},      {159, "INITCOUNT"}, {172, "CHANNELSAMPPERIOD"},
        {173, "VIDE"},
    };
    for (const auto& c : cases) EXPECT_STREQ(gRemoteKeywords[c.index], c.spelling) << "keyword " << c.index;
    std::set<std::string> distinct;
    // Starts at 1 because entry 0 may be null. Distinct means distinct letter for letter, case
    // included, so "ONOFf" and "ONOff" may both be present.
    for (int i = 1; i < kRemoteKeywordCount; ++i) {
        ASSERT_NE(gRemoteKeywords[i], nullptr) << "keyword " << i;
        EXPECT_TRUE(distinct.insert(gRemoteKeywords[i]).second) << "repeated keyword " << gRemoteKeywords[i];
    }
}

TEST(RemoteCommandTable, PathsEndAtTheirFirstEmptyLevelAndUseTableKeywords) {
    for (int i = 0; i < kRemoteNodeCount; ++i) {
        const RemoteCommandNode& node = gRemoteNodes[i];
        bool ended = false;
        for (int level = 0; level < 3; ++level) {
            EXPECT_LT(node.path[level], kRemoteKeywordCount) << "node " << i;
            // A keyword after an empty level would be out of reach, since the loops over a path
            // stop at the first 0.
            if (ended) {
                EXPECT_EQ(node.path[level], 0) << "node " << i << " continues past its end";
            }
            ended = ended || node.path[level] == 0;
            // The empty keyword belongs to node 0 alone, as its first level. Elsewhere it would
            // put an empty word into a path, to be typed as "X:".
            if (node.path[level] == kRemoteKeywordEmpty) {
                EXPECT_TRUE(i == 0 && level == 0) << "node " << i;
            }
        }
    }
    EXPECT_EQ(gRemoteNodes[kRemoteNodeEmpty].path[0], kRemoteKeywordEmpty);
    EXPECT_EQ(gRemoteNodes[kRemoteNodeEmpty].path[1], 0);
}

// Every keyword but the seven unmatched ones is reachable through some path,
// and those seven appear in none.
TEST(RemoteCommandTable, KeywordsInPathsAreAllButTheSevenNeverMatched) {
    // Collects the keyword indexes above the empty one, which leaves out both the end mark 0 and
    // keyword 1. The loop below therefore starts at the entry after it.
    std::set<int> used;
    for (const RemoteCommandNode& node : gRemoteNodes)
        for (int level = 0; level < 3; ++level)
            if (node.path[level] > kRemoteKeywordEmpty) used.insert(node.path[level]);
    for (int k = kRemoteKeywordEmpty + 1; k < kRemoteKeywordCount; ++k) {
        bool neverMatched = kNeverMatched.count(gRemoteKeywords[k]) != 0;
        // Both sides are truth values, so "not equal" means that exactly one holds: a keyword is
        // either used in a path or listed as unmatched. Adding a keyword without a node fails
        // here, and so does giving a node to a listed one.
        EXPECT_NE(used.count(k) != 0, neverMatched) << gRemoteKeywords[k];
    }
    EXPECT_EQ(kNeverMatched.size(), 7u);
}

TEST(RemoteCommandTable, ArgumentCountsMatchTheirDescriptors) {
    for (int i = 0; i < kRemoteNodeCount; ++i) {
        const RemoteCommandNode& node = gRemoteNodes[i];
        // START:DATe reaches this bound with day, month, year, hour, minute and second.
        EXPECT_LE(node.argumentCount, 6) << "node " << i;
        // A count of 0 must go with a null pointer. The reverse is allowed, a null pointer with a
        // count above 0, and has its own test for the nodes concerned.
        if (node.argumentCount == 0) {
            EXPECT_EQ(node.arguments, nullptr) << "node " << i;
        }
        for (int k = 0; node.arguments != nullptr && k < node.argumentCount; ++k) {
            const RemoteArgument& argument = node.arguments[k];
            SCOPED_TRACE("node " + std::to_string(i) + " argument " + std::to_string(k));
            switch (argument.kind) {
                case kRemoteArgInteger:
                    if (argument.detail != nullptr) {
                        auto range = static_cast<const RemoteIntRange*>(argument.detail);
                        // Strictly less: an empty or reversed range would refuse every value, and
                        // a range of one value is not accepted either.
                        EXPECT_LT(range->minimum, range->maximum);
                    }
                    break;
                case kRemoteArgReal:
                    if (argument.detail != nullptr) {
                        auto range = static_cast<const RemoteRealRange*>(argument.detail);
                        EXPECT_LT(range->minimum, range->maximum);
                    }
                    break;
                case kRemoteArgKeyword: {
                    auto list = static_cast<const char* const*>(argument.detail);
                    ASSERT_NE(list, nullptr);
                    // The scan reads at most up to the index where the longest list, the channel
                    // list, has its closing null. A list without a terminator ends one past the
                    // maximum and fails the upper check below.
                    int entries = 0;
                    while (entries <= kRemoteChannelKeywordCount && list[entries] != nullptr) ++entries;
                    EXPECT_GE(entries, 1);
                    EXPECT_LE(entries, kRemoteChannelKeywordCount);
                    break;
                }
                case kRemoteArgString:
                    ASSERT_NE(argument.detail, nullptr);
                    // A limit of 0 would leave room for no text at all.
                    EXPECT_GT(static_cast<const RemoteStringLimit*>(argument.detail)->maximumLength, 0u);
                    break;
                case kRemoteArgRaw:
                    // A raw argument has no range, list or limit to point to, so a pointer here
                    // would suggest a check that this kind does not describe.
                    EXPECT_EQ(argument.detail, nullptr);
                    break;
                default:
                    ADD_FAILURE() << "kind " << int(argument.kind);
            }
        }
    }
}

// Query-only list nodes whose one argument is read as "?" without a
// descriptor: exactly READSETup, RDC, TYPe, BASESPeed, READCUrren,
// READCyclique (and its repeat), READPAcq, READMem, STAtus and ERSTAtus.
TEST(RemoteCommandTable, OnlyTheNamedListNodesHaveAnUncheckedArgument) {
    const std::set<int> expected = {14, 18, 25, 55, 113, 115, 117, 128, 129, 169, 199};
    std::set<int> found;
    for (int i = 0; i < kRemoteNodeCount; ++i) {
        const RemoteCommandNode& node = gRemoteNodes[i];
        // Skips nodes that have descriptors and nodes that take nothing. What is left has a count
        // without a description, and must be exactly the expected set.
        if (node.arguments != nullptr || node.argumentCount == 0) continue;
        found.insert(i);
        EXPECT_EQ(node.argumentCount, 1) << "node " << i;
        // Query-only matters here: a node that could be set would take a value with nothing to
        // check it against.
        EXPECT_EQ(node.flags, kRemoteQueryOnly | kRemoteListReply) << "node " << i;
    }
    EXPECT_EQ(found, expected);
}

TEST(RemoteCommandTable, FlagsTakeOnlyTheValuesTheLanguageUses) {
    // The five combinations are 0, 1, 2, 0x80 and 0x82 in the numbers of the rows further down.
    // Set-only together with a list reply is not among them, because such a node would have no
    // query to answer with its list.
    const std::set<uint32_t> allowed = {0, kRemoteSetOnly, kRemoteQueryOnly, kRemoteListReply,
                                        kRemoteListReply | kRemoteQueryOnly};
    for (int i = 0; i < kRemoteNodeCount; ++i)
        EXPECT_TRUE(allowed.count(gRemoteNodes[i].flags)) << "node " << i << " flags " << gRemoteNodes[i].flags;
}

// Pathless nodes exist only to be named in reply lists; node 116 is named by
// none.
TEST(RemoteCommandTable, PathlessNodesAreTheReplyNodes) {
    // Node 0 is not in this set although its spelling is empty, since its first level holds a
    // keyword.
    const std::set<int> expected = {15, 17, 19, 114, 116, 118, 130, 135, 141, 170, 172};
    std::set<int> found;
    for (int i = 0; i < kRemoteNodeCount; ++i)
        if (!HasPath(gRemoteNodes[i])) found.insert(i);
    EXPECT_EQ(found, expected);
}

// Several nodes share a path: the first is found by the search, the later ones
// are printed through lists or are never chosen.
TEST(RemoteCommandTable, PathsAreDistinctExceptTheKnownRepeats) {
    const std::map<std::string, std::vector<int>> expected = {
        {"VALid", {3, 4}},         {"ALArm:DEF", {7, 8}},    {"RANGE", {21, 22}},    {"THREshold", {37, 38}},
        {"COEFf", {40, 41, 42}},   {"GRID:LENGth", {80, 81}}, {"MEMBloc", {98, 99}}, {"RECord", {105, 136}},
        {"PLOTRec", {110, 111}},   {"READCyclique", {115, 199}}, {"UPGrade", {167, 168}}, {"CALDEC", {196, 197}},
        {"TEXT", {205, 210, 211}},
    };
    std::map<std::string, std::vector<int>> byPath;
    // Nodes are added in rising order, so each list is sorted and its first entry is the node that
    // a search from the start meets. Pathless nodes are left out; they would otherwise all gather
    // under "".
    for (int i = 0; i < kRemoteNodeCount; ++i)
        if (HasPath(gRemoteNodes[i])) byPath[PathSpelling(gRemoteNodes[i])].push_back(i);
    std::map<std::string, std::vector<int>> repeated;
    // Paths with a single node are dropped, so a new repeat and a lost one both show up as a
    // difference between the maps.
    for (const auto& [path, nodes] : byPath)
        if (nodes.size() > 1) repeated[path] = nodes;
    EXPECT_EQ(repeated, expected);
}

// The query handler of "*X?" answers through node index - 1, which must be
// "*X" and must answer queries.
TEST(RemoteCommandTable, EveryStarQueryFollowsItsKeywordWithoutTheMark) {
    int starQueries = 0;
    // Starts at 1 because the node before is read for each match.
    for (int i = 1; i < kRemoteNodeCount; ++i) {
        std::string spelling = PathSpelling(gRemoteNodes[i]);
        if (spelling.empty() || spelling[0] != '*' || spelling.back() != '?') continue;
        ++starQueries;
        const RemoteCommandNode& before = gRemoteNodes[i - 1];
        // Inserting a node between "*X" and "*X?" breaks this, and the query would then answer
        // with the wrong node's values. For example, "*IDN?" at 143 relies on "*IDN" at 142.
        EXPECT_EQ(PathSpelling(before), spelling.substr(0, spelling.size() - 1)) << "node " << i;
        EXPECT_NE(before.flags & kRemoteAccessMask, kRemoteSetOnly) << "node " << i - 1;
        // "*X?" has no argument of its own, so the node before it must carry at least one to reply
        // with.
        EXPECT_GE(before.argumentCount, 1) << "node " << i - 1;
        EXPECT_EQ(gRemoteNodes[i].argumentCount, 0) << "node " << i;
        EXPECT_EQ(gRemoteNodes[i].flags, kRemoteQueryOnly | kRemoteListReply) << "node " << i;
    }
    // The fixed count also keeps the loop from passing without having found a single pair.
    EXPECT_EQ(starQueries, 10);  // IDN OPT STB SRE ESR ESE PRE IST TST OPC
}

TEST(RemoteChannelKeywords, IndexKNamesChannelKMinusOne) {
    // The generated list has 1 + 10 * 20 + 4 + 10 * 4 + 1 = 246 entries. "ALL" comes first, at
    // index 0, which is why a channel's keyword sits one place after its number.
    std::vector<std::string> expected = {"ALL"};
    for (char module = 'A'; module <= 'J'; ++module)
        for (int input = 1; input <= 20; ++input) expected.push_back(module + std::to_string(input));
    // K1 follows J20 and is channel 200. The F names then start at 204 with four per module, so
    // FJ4 is 204 + 9 * 4 + 3 = 243 and LOG is 244.
    for (int input = 1; input <= 4; ++input) expected.push_back(std::string("K").append(std::to_string(input)));
    for (char module = 'A'; module <= 'J'; ++module)
        for (int input = 1; input <= 4; ++input) expected.push_back(std::string("F") + module + std::to_string(input));
    expected.push_back("LOG");
    // Asserted, not just expected: the loop below indexes the generated list up to the table's
    // count.
    ASSERT_EQ(expected.size(), size_t(kRemoteChannelKeywordCount));
    for (int k = 0; k < kRemoteChannelKeywordCount; ++k) {
        ASSERT_NE(gChannelKeywords[k], nullptr) << "entry " << k;
        EXPECT_EQ(gChannelKeywords[k], expected[k]) << "entry " << k;
    }
    // The closing null is what ends a walk along the list; without it a word that matches nothing
    // would be compared with whatever follows.
    EXPECT_EQ(gChannelKeywords[kRemoteChannelKeywordCount], nullptr);
    // Written by hand at the borders of each group, so a slip in the generating loops above cannot
    // hide the same slip in the table.
    const struct { int channel; const char* keyword; } channels[] = {
        {0, "A1"}, {19, "A20"}, {20, "B1"}, {199, "J20"}, {200, "K1"}, {203, "K4"}, {204, "FA1"}, {243, "FJ4"}, {244, "LOG"},
    };
    for (const auto& c : channels) EXPECT_STREQ(gChannelKeywords[c.channel + 1], c.keyword);
}

TEST(RemoteSharedLists, SpellTheirEntriesInIndexOrder) {
    // The capitals keep similar units apart: "MI" can only be MIn, since MICro needs "MIC" and
    // MILlisec needs "MIL". The index of the matching entry is what a handler receives, so
    // reordering would change the meaning of a command without any error.
    const char* const units[] = {"MICro", "MILlisec", "Sec", "MIn", "HOurs"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(gRemoteTimeUnits[i], units[i]);
    EXPECT_EQ(gRemoteTimeUnits[5], nullptr);
    // OFF at 0 and ON at 1 let the index of the word serve directly as the switch value.
    EXPECT_STREQ(gRemoteOffOn[0], "OFF");
    EXPECT_STREQ(gRemoteOffOn[1], "ON");
    EXPECT_EQ(gRemoteOffOn[2], nullptr);
    // Compares addresses: the list's single entry is the reply text buffer itself, so whatever is
    // written there is what the list shows.
    EXPECT_EQ(gRemoteReplyTextList[0], gRemoteReplyText);
    EXPECT_EQ(gRemoteReplyTextList[1], nullptr);
}

// Which nodes point to the shared lists is part of the language: a copied
// list would print the same but no longer be the shared one.
TEST(RemoteSharedLists, AreUsedByTheNodesTheLanguageNames) {
    // Node 44 appears twice because FUNCXY takes a channel on both sides of its operator.
    EXPECT_EQ(NodesWhere([](const RemoteArgument& a) { return ListedBy(a, gChannelKeywords); }),
              (std::vector<int>{3, 16, 44, 44, 46, 50, 75, 82, 140}));
    EXPECT_EQ(NodesWhere([](const RemoteArgument& a) { return ListedBy(a, gRemoteTimeUnits); }),
              (std::vector<int>{48, 58, 76, 96}));
    // Only the number of uses is fixed here, so moving the list from one node to another is
    // noticed just where the node has a row in the table below.
    EXPECT_EQ(NodesWhere([](const RemoteArgument& a) { return ListedBy(a, gRemoteOffOn); }).size(), 18u);
    EXPECT_EQ(NodesWhere([](const RemoteArgument& a) { return ListedBy(a, gRemoteReplyTextList); }),
              (std::vector<int>{4, 8, 17, 19, 22, 38, 42, 51, 60, 66, 81, 130, 141, 142, 144, 168, 170, 172, 197,
                                207}));
    // All four are pathless reply nodes, so no typed header leads to a raw argument.
    EXPECT_EQ(NodesWhere([](const RemoteArgument& a) { return a.kind == kRemoteArgRaw; }),
              (std::vector<int>{15, 114, 118, 135}));
}

// Each row: what the command families give for one node. Arguments as
// ArgumentText prints them.
struct NodeCase {
    // Index into the node table. Rows may leave gaps, and a node without a row is covered only by
    // the general rules tested above.
    int index;
    const char* path;
    // Written as plain numbers in the rows, so a changed flag constant is caught as well: 1 is
    // set-only, 2 query-only, 0x80 a list reply and 0x82 the last two together.
    uint32_t flags;
    const char* arguments;
};

const NodeCase kNodeCases[] = {
    {0, "", kRemoteSetOnly, ""},
    {1, "MODE", 0, "K:DIRect,MEMory,GONOgo,FILE,POWer"},
    {3, "VALid", 0x80, "channel off/on"},
    {4, "VALid", 2, "text"},
    {5, "PAGe", 0, "K:SETUP,CHAN,TRigger,CHart,SCOpe,REPLay"},
    {6, "ALArm", 0x80, "K:A,B,C,D"},
    {7, "ALArm:DEF", 1, "K:NO,TRigger,RECtr,ERRor"},
    {9, "DATe", 0, "I1..31 I1..12 I0..99"},
    {10, "HOUrs", 0, "I0..23 I0..59 I0..59"},
    {12, "STORe", 1, "S16"},
    {13, "SENDSETup", 1, ""},
    {14, "READSETup", 0x82, "unchecked"},
    {15, "", 0, "raw"},
    {16, "CHannel", 0x80, "channel"},
    {20, "NAMe", 0, "S26"},
    {21, "RANGE", 0x80, "R0.0005..1e+06 R-1e+06..1e+06 I-100..100"},
    {24, "FILter", 0, "R0..10"},
    {27, "TYPe:SHUNT", 1, "R0..10"},
    {29, "TYPe:PT100", 1, "K:W2,W3,W4 R0..3000"},
    {30, "TYPe:THErmo", 1, "K:J,K,T,S,B,E,N,C,L,R K:COMP,NOCOMP K:CEL,FAR,KEL"},
    {31, "TYPe:GAUge", 1, "K:HALF,FULL K:2V,5V R1.8..2.2"},
    {33, "TYPe:PWM", 1, ""},
    {34, "UNIT", 0, "K:CEL,FAR,KEL"},
    {36, "TYPe:RESistance", 1, ""},
    {37, "THREshold", 0x80, "K:S1,S2 off/on R-1e+06..1e+06"},
    {39, "FUNCMATH", 0, "K:NONe,UNIT,AX,ABSX,SQRX,LOGX,SQROOTX,EXPX,AINVX,ADVDT,AINTV"},
    {40, "COEFf", 0x80, "K:A,B,C,X1,Y1,X2,Y2,Z,K,D R-9.999e+09..9.999e+09"},
    {43, "UNITFunction", 0, "S6"},
    {44, "FUNCXY", 0, "channel K:PLUS,MINus,MULt,DIV channel"},
    {45, "TRIG:LOG", 1, "S16"},
    {48, "TRIG:COm:DELta", 1, "I0..500 unit"},
    {50, "TRIG:COm:ADD", 1, "channel K:S1,S2 K:POS,NEG"},
    {51, "TRIG", 2, "text"},
    {53, "TRIG:TYPe", 1, "K:EDGE,LEVEL"},
    {56, "BASESPeed:SPEed", 1, "I1..200 K:MM_H,MM_M,MM_S"},
    {58, "TEXTSpeed", 0x80, "I0..500 unit"},
    {60, "START", 0x82, "text"},
    {64, "START:DATe", 1, "I1..31 I1..12 I0..99 I0..23 I0..59 I0..59"},
    {69, "STOP:WAIt", 1, "I0..23 I0..59 I0..59"},
    {71, "STOP:LENGth", 1, "I1..50"},
    {74, "SCREen:FT", 0, "K:BOUNOFF,BOUNON K:FULLOFF,FULLON"},
    {75, "SCREen:XY", 1, "channel"},
    {78, "GRID", 0, "I1..245 K:SEPLOGOFF,SEPLOGON,WOUT,G5Fine,G5Coarse,G10Fine,G10Coarse"},
    {79, "GRID:LOG", 0, "I1..16 I0..250 K:UP,DOWN"},
    {82, "GRID:CHannel", 0, "channel I1..245 I1..8"},
    {83, "COLOR", 0, "I0..100 I0..100 I0..100"},
    {84, "DEFLOG", 0, "I1..16 I0..100 I0..100 I0..100 S26"},
    {86, "CHART:TITle", 0, "S124"},
    {89, "RDCBINary", 0x80, ""},
    {90, "RDCBINary:TYpe", 0, "K:NOname,NAme K:NOnumber,NUmber K:NO,Value,Range,Scale,MINMAX"},
    {93, "REARm:SETup", 1, "I1..15"},
    {95, "SAVE:MEM", 0, "K:DIRect,TRig,MANual K:NOCont,CONt"},
    {98, "MEMBloc", 0x80, "I1..128"},
    {100, "POSTrig", 0, "I-100..100 off/on"},
    {102, "FILE:NAMe", 0, "K:BINary,TEXte,SECURE S12"},
    {103, "FILE:LENGth", 0, "I0..1000 K:KSample,MSample"},
    {105, "RECord", 0x80, "K:OFF,ON,TRIG,MEMTRIG"},
    {107, "WRIte", 1, "S124"},
    {108, "OUTBloc", 0, "I1..128 R0..100 R0..100"},
    {109, "OUTREC", 0, "K:FT,XY,TEXTe I1..10000"},
    {112, "KEYBlock", 1, "off/on"},
    {116, "", 0, ""},
    {119, "DEFPAcq", 1, "R0..1e+06 R0..1e+06"},
    {121, "ADJust:GAIn", 1, "I0..204 I0..20"},
    {122, "ADJust:PT100", 1, "I0..204 I0..10000"},
    {125, "OUTSample", 1, ""},
    {127, "OUTMem", 0, "I1..16 K:ISO,NORMe,PAP R0..1.6e+07 R0..1.6e+07"},
    {131, "ERRor", 2, "I"},
    {132, "SRQ_ENABLE", 0, "I0..511"},
    {133, "SRQ_TYPE", 2, "I"},
    {134, "RDUnit", 0, "K:ISO,NORMe,PAP"},
    {137, "SERIal", 0, "I1..9999"},
    {138, "SPEed:LOGEXT", 1, "R16..5000"},
    {139, "MATH", 0x80, "I0..5"},
    {140, "MATHDEF", 1,
     "I0..5 channel K:MIN,MAX,PK_PK,LOW,HIGH,AMPL,P_OVERSH,N_OVERSH,FREQ,PERIOD,R_EDGE,F_EDGE,P_WIDHT,N_WIDTH,"
     "P_DUTTY_CYCLE,N_DUTTY_CYCLE,MEAN,RMS,STD_DEV"},
    {142, "*IDN", 2, "text"},
    {143, "*IDN?", 0x82, ""},
    {146, "*LOC", 1, ""},
    {147, "*RST", 1, ""},
    {148, "*STB", 2, "I"},
    {150, "*SRE", 0, "I0..255"},
    {154, "*ESE", 0, "I0..255"},
    {156, "*PRE", 0, "R0..65535"},
    {162, "*OPC", 0, "I"},
    {164, "*CLS", 1, ""},
    {165, "*TRG", 1, ""},
    {166, "*WAI", 1, ""},
    {167, "UPGrade", 0x80, "K:ON,REBOOT"},
    {171, "HARDcopy", 0x80, "off/on"},
    {173, "TXTMarq", 1, "S124"},
    {174, "MARQ", 1, "I1..4"},
    {175, "BANC", 1, "K:NORMAL,BIS,SIMU"},
    {177, "POSLOG", 1, "K:UP,DOWN I10..250"},
    {178, "NOMLOG", 1, "I1..18 K:NAME,1,0 S20"},
    {181, "BLOCclav", 1, "off/on"},
    {182, "NAMEFILE", 1, "S12"},
    {183, "PARM", 1, "off/on I0..252"},
    {185, "PTEX", 1, "I1..6 I0..252"},
    {186, "PLAR", 1, "K:PK,HM I0..9"},
    {187, "PTOR", 1, "K:H,B I0..252"},
    {188, "TX", 1, "I1..6 S64"},
    {189, "CO", 1, "K:G,A,D"},
    {190, "WS", 1, "K:L1,L2 I0..252 S64"},
    {191, "AR", 1, ""},
    {192, "EPAI", 1, "I0..252"},
    {193, "INITCOUNT", 1, ""},
    {194, "ONOff", 0, "off/on"},
    {195, "PAPMode", 0, "K:FT,TEXTe,XY"},
    {196, "CALDEC", 0x80, "R0.0005..1e+06 R-1e+06..1e+06"},
    {198, "GRID:LINe", 1, "I1..18 R R I1..18 off/on"},
    {199, "READCyclique", 0x82, "unchecked"},
    {200, "PRINT_Pict", 1, ""},
    {203, "RDCBINary:BMP", 0, "K:WOUT,WITH"},
    {204, "LINE", 1, ""},
    {205, "TEXT", 1, "I0..252 S124"},
    {206, "MODULE", 1, "I1..9999 I1..9999"},
    {207, "REPMODULE", 2, "text"},
    {208, "CHANNELSAMPPERIOD", 0, "I0..100"},
    {209, "*REM", 1, ""},
    {211, "TEXT", 1, "I0..252 S124"},
};

TEST(RemoteCommandTable, NodesCarryThePathsFlagsAndArgumentsOfTheirCommands) {
    for (const NodeCase& c : kNodeCases) {
        const RemoteCommandNode& node = gRemoteNodes[c.index];
        // Path, flags and arguments are compared separately, so one run shows everything that
        // differs for a node.
        EXPECT_EQ(PathSpelling(node), c.path) << "node " << c.index;
        EXPECT_EQ(node.flags, c.flags) << "node " << c.index;
        EXPECT_EQ(ArgumentsText(node), c.arguments) << "node " << c.index;
    }
}

// The named indexes the handlers bind by point at the nodes they name.
TEST(RemoteCommandTable, NodeIndexConstantsNameTheirNodes) {
    // The constants are bare positions. When a node is inserted or removed, the ones after it must
    // move too, or a handler would be bound to its neighbour.
    const struct { int index; const char* path; } cases[] = {
        {kRemoteNodeSendSetup, "SENDSETup"}, {kRemoteNodeReadSetup, "READSETup"}, {kRemoteNodeError, "ERRor"},
        {kRemoteNodeSrqEnable, "SRQ_ENABLE"}, {kRemoteNodeSrqType, "SRQ_TYPE"}, {kRemoteNodeIdn, "*IDN"},
        {kRemoteNodeIdnQuery, "*IDN?"}, {kRemoteNodeOptQuery, "*OPT?"}, {kRemoteNodeStb, "*STB"},
        {kRemoteNodeEsrQuery, "*ESR?"}, {kRemoteNodeEse, "*ESE"}, {kRemoteNodeEseQuery, "*ESE?"},
        {kRemoteNodeCls, "*CLS"}, {kRemoteNodeOpcQuery, "*OPC?"}, {kRemoteNodeWai, "*WAI"},
        {kRemoteNodeRem, "*REM"}, {kRemoteNodeChannelSampPeriod, "CHANNELSAMPPERIOD"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathSpelling(gRemoteNodes[c.index]), c.path) << "node " << c.index;
    // The reply node has no path, so only the empty spelling can be checked; its raw argument is
    // covered by the row for node 15 if the constant still points there.
    EXPECT_EQ(PathSpelling(gRemoteNodes[kRemoteNodeReadSetupReply]), "");
}

}  // namespace
