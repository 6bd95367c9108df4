// The channels a run stores: a table of (recording settings, stored set, count).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "acquisition/run_programming.h"
#include "core/setup_record.h"

namespace {

struct RecordedCase {
    const char* name;
    std::function<void()> set;
    std::vector<int> stored;   // channels of the resulting set
    int count;
};

std::vector<int> BitsOf(const ChannelSet& set) {
    std::vector<int> bits;
    for (int n = 0; n < kChannelSetBits; ++n) {
        if (ChannelSetHasBit(set, n)) bits.push_back(n);
    }
    return bits;
}

void Record(std::initializer_list<int> channels) {
    for (int channel : channels) ChannelSetAdd(&gSetup.RecordedChannels, channel);
}

// Function channel 204 + k computed from s1 and s2.
void Function(int k, uint8_t s1, uint8_t s2) {
    gSetup.func_chX[k] = s1;
    gSetup.func_chY[k] = s2;
}

class CountRecordedChannelsTest : public ::testing::TestWithParam<RecordedCase> {
protected:
    void SetUp() override {
        setup_ = gSetup;
        memset(&gSetup, 0, sizeof(gSetup));
    }
    void TearDown() override { gSetup = setup_; }
    SetupRecord setup_{};
};

TEST_P(CountRecordedChannelsTest, StoredSetAndCount) {
    GetParam().set();
    ChannelSet out;
    memset(&out, 0xA5, sizeof(out));
    EXPECT_EQ(CountRecordedChannels(&out), GetParam().count);
    EXPECT_EQ(BitsOf(out), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountRecordedChannelsTest,
    ::testing::Values(
        RecordedCase{"PlainSet", [] { Record({0, 5, 199, 203}); }, {0, 5, 199, 203}, 4},
        RecordedCase{"Empty", [] {}, {}, 0},
        RecordedCase{"FunctionChannelBringsItsSources",
                     [] {
                         Record({3, 204});
                         gSetup.RecordedChannels.FunctionFlag = 1;
                         Function(0, 10, 12);
                     },
                     {3, 10, 12, 204}, 3},
        // Without the flag function channels are not recorded at all.
        RecordedCase{"FunctionChannelWithoutTheFlag",
                     [] {
                         Record({3, 204});
                         Function(0, 10, 12);
                     },
                     {3, 204}, 1},
        // A value supplied elsewhere needs no sources.
        RecordedCase{"OwnValueFunctionChannel",
                     [] {
                         Record({204});
                         gSetup.RecordedChannels.FunctionFlag = 1;
                         Function(0, 10, 12);
                         gSetup.FunctionCopyMode[0] = 1;
                     },
                     {204}, 0},
        // FJ4 computed from FA2 and A4; FA2 from A8 and A9.
        RecordedCase{"SourceThatIsAFunctionChannel",
                     [] {
                         Record({243});
                         gSetup.RecordedChannels.FunctionFlag = 1;
                         Function(39, 205, 3);
                         Function(1, 7, 8);
                     },
                     {3, 7, 8, 205, 243}, 3},
        RecordedCase{"SharedSourcesCountOnce",
                     [] {
                         Record({1, 204, 205});
                         gSetup.RecordedChannels.FunctionFlag = 1;
                         Function(0, 1, 2);
                         Function(1, 2, 1);
                     },
                     {1, 2, 204, 205}, 2},
        RecordedCase{"LogicWordCountsOne",
                     [] {
                         Record({0, 1});
                         gSetup.LogicEnabled = 1;
                     },
                     {0, 1}, 3},
        RecordedCase{"LogicWordAlone", [] { gSetup.LogicEnabled = 1; }, {}, 1},
        // Power analysis stores its items, whatever the recorded channels.
        RecordedCase{"AnalysisItems",
                     [] {
                         Record({100, 150});
                         gSetup.LogicEnabled = 1;
                         gSetup.AnalysisMode = 1;
                         gSetup.AnalysisItemCount = 5;
                     },
                     {0, 1, 2, 3, 4}, 5},
        RecordedCase{"AllAnalysisItems",
                     [] {
                         gSetup.AnalysisMode = 1;
                         gSetup.AnalysisItemCount = 61;
                     },
                     [] {
                         std::vector<int> items;
                         for (int i = 0; i < 61; ++i) items.push_back(i);
                         return items;
                     }(),
                     61}),
    [](const ::testing::TestParamInfo<RecordedCase>& info) { return std::string(info.param.name); });

}  // namespace
