// Channel sets: the operations as tables over the boundary
// channels 0, 31, 32, 203, 204, 243, 244 and 255, with and without the flag
// that admits the function channels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/channel_set.h"

namespace {

// Goes through ChannelSetAdd, so every table below relies on it. Channels from 204 up are stored
// even with flag 0; the flag only matters when the set is read.
ChannelSet SetOf(std::initializer_list<int> channels, uint8_t flag = 0) {
    ChannelSet set{};
    for (int n : channels) ChannelSetAdd(&set, n);
    set.FunctionFlag = flag;
    return set;
}

// Lists the stored bits whatever the flag says, including those from 244 up. The list is
// ascending, so the expected lists must be sorted too.
std::vector<int> BitsOf(const ChannelSet& set) {
    std::vector<int> bits;
    for (int n = 0; n < kChannelSetBits; ++n) {
        if (ChannelSetHasBit(set, n)) bits.push_back(n);
    }
    return bits;
}

// ---- add, test and remove, one boundary channel at a time

struct TestCase {
    int channel;
    // 1 admits the function channels to ChannelSetHas and CountSelectedChannels; the other columns
    // do not depend on it.
    uint8_t flag;
    int hasBit;       // ChannelSetHasBit after adding the channel
    int has;          // ChannelSetHas
    int countBelow;   // CountChannelsInSetBelow204
    int countAll;     // CountChannelsInSet
    int selected;     // CountSelectedChannels
};

class ChannelSetTest : public ::testing::TestWithParam<TestCase> {};

TEST_P(ChannelSetTest, AddTestCountRemove) {
    const TestCase& c = GetParam();
    ChannelSet set = SetOf({}, c.flag);
    EXPECT_EQ(ChannelSetHasBit(set, c.channel), 0);
    ChannelSetAdd(&set, c.channel);
    // Channel 203 is bit 11 of word 6, channel 255 bit 31 of word 7. The comparison also proves
    // that no other bit of that word was set.
    EXPECT_EQ(set.Words[c.channel / 32], 1u << (c.channel % 32)) << "bit n % 32 of word n / 32";
    EXPECT_EQ(ChannelSetHasBit(set, c.channel), c.hasBit);
    EXPECT_EQ(ChannelSetHas(set, c.channel), c.has);
    EXPECT_EQ(CountChannelsInSetBelow204(set), c.countBelow);
    EXPECT_EQ(CountChannelsInSet(set), c.countAll);
    EXPECT_EQ(CountSelectedChannels(set), c.selected);
    ChannelSetRemove(&set, c.channel);
    EXPECT_EQ(ChannelSetHasBit(set, c.channel), 0);
    // Checks the whole set, so a bit left behind under another number would show.
    EXPECT_EQ(BitsOf(set), std::vector<int>{});
    EXPECT_EQ(set.FunctionFlag, c.flag) << "add and remove leave the flag";
}

// Three zones: below 204 a channel counts everywhere; 204 to 243 are always stored but need the
// flag to be selected; from 244 up a bit is stored, and ChannelSetHas sees it with the flag, yet
// none of the counts includes it.
INSTANTIATE_TEST_SUITE_P(
    ChannelSetBoundary, ChannelSetTest,
    ::testing::Values(
        //        channel flag hasBit has below all selected
        TestCase{0, 0, 1, 1, 1, 1, 1},       TestCase{0, 1, 1, 1, 1, 1, 1},
        TestCase{31, 0, 1, 1, 1, 1, 1},      TestCase{31, 1, 1, 1, 1, 1, 1},
        TestCase{32, 0, 1, 1, 1, 1, 1},      TestCase{32, 1, 1, 1, 1, 1, 1},
        TestCase{203, 0, 1, 1, 1, 1, 1},     TestCase{203, 1, 1, 1, 1, 1, 1},
        TestCase{204, 0, 1, 0, 0, 1, 0},     TestCase{204, 1, 1, 1, 0, 1, 1},
        TestCase{210, 0, 1, 0, 0, 1, 0},     TestCase{210, 1, 1, 1, 0, 1, 1},
        TestCase{243, 0, 1, 0, 0, 1, 0},     TestCase{243, 1, 1, 1, 0, 1, 1},
        TestCase{244, 0, 1, 0, 0, 0, 0},     TestCase{244, 1, 1, 1, 0, 0, 0},
        TestCase{255, 0, 1, 0, 0, 0, 0},     TestCase{255, 1, 1, 1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<TestCase>& info) {
        // Must be unique for each case and made of letters and digits, as gtest requires of test
        // names.
        return "Channel" + std::to_string(info.param.channel) + "Flag" + std::to_string(info.param.flag);
    });

// ---- the whole-set operations

struct SetOperationCase {
    // Becomes part of the gtest name, so it may hold no spaces or punctuation.
    const char* name;
    ChannelSet before;
    // Takes only the set itself; the operations with a second set are in PairCase.
    void (*operation)(ChannelSet*);
    std::vector<int> after;
};

// Channels 0 to 203 in ascending order, the form in which BitsOf returns them.
const std::vector<int> kAllAnalog = [] {
    std::vector<int> v;
    for (int n = 0; n < 204; ++n) v.push_back(n);
    return v;
}();

class ChannelSetOperation : public ::testing::TestWithParam<SetOperationCase> {};

TEST_P(ChannelSetOperation, GivesTheExpectedBits) {
    const SetOperationCase& c = GetParam();
    ChannelSet set = c.before;
    // Three different values, so that an operation which clears, fills or swaps the padding bytes
    // is noticed.
    set.Pad[0] = 7;
    set.Pad[1] = 8;
    set.Pad[2] = 9;
    c.operation(&set);
    EXPECT_EQ(BitsOf(set), c.after);
    EXPECT_EQ(set.FunctionFlag, c.before.FunctionFlag) << "the flag is untouched";
    EXPECT_EQ(set.Pad[0], 7);
    EXPECT_EQ(set.Pad[1], 8);
    EXPECT_EQ(set.Pad[2], 9);
}

// Clearing ignores the flag. Selecting all analog channels replaces the set: 204, 243, 244 and 255
// go even with flag 1. Dropping the function channels changes nothing when the flag is 1;
// otherwise 204, 243 and 244 go while 255 stays. Flag 2 acts like 0 here, so it is not enough for
// the flag to be non-zero.
INSTANTIATE_TEST_SUITE_P(
    ChannelSetOperations, ChannelSetOperation,
    ::testing::Values(
        SetOperationCase{"ClearFlag0", SetOf({0, 31, 32, 203, 204, 243, 244, 255}),
                         ChannelSetClear, {}},
        SetOperationCase{"ClearFlag1", SetOf({0, 31, 32, 203, 204, 243, 244, 255}, 1),
                         ChannelSetClear, {}},
        SetOperationCase{"SelectAllAnalogFromEmpty", SetOf({}), ChannelSetSelectAllAnalog, kAllAnalog},
        SetOperationCase{"SelectAllAnalogDropsTheRest", SetOf({204, 243, 244, 255}, 1),
                         ChannelSetSelectAllAnalog, kAllAnalog},
        SetOperationCase{"DropFunctionChannelsFlag0", SetOf({0, 31, 32, 203, 204, 243, 244, 255}),
                         ChannelSetDropFunctionChannels, {0, 31, 32, 203, 255}},
        SetOperationCase{"DropFunctionChannelsFlag1", SetOf({0, 31, 32, 203, 204, 243, 244, 255}, 1),
                         ChannelSetDropFunctionChannels, {0, 31, 32, 203, 204, 243, 244, 255}},
        SetOperationCase{"DropFunctionChannelsFlag2", SetOf({203, 204, 244}, 2),
                         ChannelSetDropFunctionChannels, {203}}),
    [](const ::testing::TestParamInfo<SetOperationCase>& info) { return std::string(info.param.name); });

struct PairCase {
    const char* name;
    ChannelSet left;
    ChannelSet right;
    std::vector<int> intersection;
    std::vector<int> unionBits;
};

class ChannelSetPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(ChannelSetPair, IntersectAndUnite) {
    const PairCase& c = GetParam();
    // Both operations write into their first set, so each starts from a fresh copy of left.
    ChannelSet both = c.left;
    ChannelSetIntersect(&both, c.right);
    EXPECT_EQ(BitsOf(both), c.intersection);
    EXPECT_EQ(both.FunctionFlag, c.left.FunctionFlag) << "the flag of the target is kept";
    ChannelSet either = c.left;
    ChannelSetUnite(&either, c.right);
    EXPECT_EQ(BitsOf(either), c.unionBits);
    EXPECT_EQ(either.FunctionFlag, c.left.FunctionFlag);
}

// The first two cases give the sides different flags, 0 with 1 and then 1 with 0, so a flag taken
// or merged from the right would show. The empty set gives an empty intersection and leaves the
// union as it was.
INSTANTIATE_TEST_SUITE_P(
    ChannelSetPairs, ChannelSetPair,
    ::testing::Values(
        PairCase{"Disjoint", SetOf({0, 32, 204}), SetOf({31, 203, 255}, 1), {}, {0, 31, 32, 203, 204, 255}},
        PairCase{"Overlapping", SetOf({0, 31, 243, 244}, 1), SetOf({31, 32, 243}), {31, 243},
                 {0, 31, 32, 243, 244}},
        PairCase{"WithEmpty", SetOf({0, 255}), SetOf({}), {}, {0, 255}},
        PairCase{"Same", SetOf({203, 204}), SetOf({203, 204}), {203, 204}, {203, 204}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// ---- edge cases and the full counts

TEST(ChannelSetCounts, Bit210WithFlag0IsStoredButNotSelected) {
    const ChannelSet set = SetOf({210});
    // The flag decides when the set is read, not when a channel is added: the bit is there, but
    // the channel is not selected.
    EXPECT_EQ(ChannelSetHas(set, 210), 0);
    EXPECT_EQ(ChannelSetHasBit(set, 210), 1);
    EXPECT_EQ(CountSelectedChannels(set), 0);
    EXPECT_EQ(CountChannelsInSet(set), 1);
}

TEST(ChannelSetCounts, FullSet) {
    ChannelSet set{};
    // Sets every bit in the words, including those from 244 up, which the counts below must leave
    // out.
    std::memset(set.Words, 0xFF, sizeof set.Words);
    EXPECT_EQ(CountChannelsInSetBelow204(set), 204);
    EXPECT_EQ(CountChannelsInSet(set), 244);
    EXPECT_EQ(CountSelectedChannels(set), 204);
    set.FunctionFlag = 1;
    // The flag admits the 40 function channels: 204 + 40 = 244.
    EXPECT_EQ(CountSelectedChannels(set), 244);
}

TEST(ChannelSetCounts, OutOfRangeChannelsAreIgnored) {
    ChannelSet set{};
    // 256 would fall into word 8, past the last bit, and -1 has no bit at all. Adding them must
    // change nothing, and asking for them must give 0.
    ChannelSetAdd(&set, 256);
    ChannelSetAdd(&set, -1);
    EXPECT_EQ(BitsOf(set), std::vector<int>{});
    EXPECT_EQ(ChannelSetHasBit(set, 256), 0);
    EXPECT_EQ(ChannelSetHas(set, -1), 0);
}

TEST(ChannelSetModule, ModuleOfChannel) {
    // Twenty channels make a module, so 199 is in 9 and 200 in 10. From 204 on the answer is 12,
    // though 204 / 20 would give 10.
    const struct { int channel, module; } cases[] = {
        {0, 0}, {19, 0}, {20, 1}, {199, 9}, {200, 10}, {203, 10}, {204, 12}, {243, 12}, {244, 12}};
    for (const auto& c : cases) EXPECT_EQ(ModuleOfChannel(c.channel), c.module) << c.channel;
}

}  // namespace
