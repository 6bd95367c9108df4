// The channel and trigger commands through the interpreter: the lab
// script's channel and trigger commands per second, and the heaviest of
// them one at a time (RDC ? with every channel in use, TRIG ? over a full
// combination, a range change that reprograms the acquisition), each as a
// share of the 20 ms main-loop pass that runs one command.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_link.h"
#include "remote/remote_replies.h"
#include "remote/remote_services.h"
#include "remote/trigger_commands.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPassUs = 20000.0;

uint8_t gText[kRemoteReplySize];
uint8_t gBlock[kRemoteBlockSize];

void Prepare() {
    ResetRemoteInterpreter();
    ResetSetupToDefaults();
    PointRemoteConditionAtStart();
    gRemoteMode = 1;
}

// Runs the lines, one command a pass, and reports the time of one command.
void RunLines(benchmark::State& state, const std::string& lines, int commands) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(lines.data());
    double totalUs = 0.0;
    for (auto _ : state) {
        AppendRemoteInput(bytes, static_cast<uint32_t>(lines.size()));
        const auto start = Clock::now();
        for (int i = 0; i < commands; ++i) ProcessRemoteCommands();
        totalUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        RemoteReplyTake take{};
        TakeRemoteReply(gText, gBlock, &take);
    }
    const double count = static_cast<double>(state.iterations()) * commands;
    state.SetItemsProcessed(state.iterations() * commands);
    state.counters["us_per_command"] = totalUs / count;
    state.counters["pass_share_pct"] = 100.0 * totalUs / (count * kPassUs);
    // Back to local mode: the screen benchmarks run after these in the same
    // program, and in remote mode their touches would be refused.
    gRemoteMode = 0;
}

void BM_LabScriptChannelAndTrigger(benchmark::State& state) {
    Prepare();
    const std::string lines =
        "CHannel A1\nTYPe:VOLtage\nRANGE 10,0,0\nNAMe 'Pump'\nTHREshold S1,ON,1.0\n"
        "START:TRIG\nTRIG:CHannel A1,S1,POS\nTRIG ?\nCHannel ?\nRANGE ?\n";
    RunLines(state, lines, 10);
}
BENCHMARK(BM_LabScriptChannelAndTrigger)->Unit(benchmark::kMicrosecond);

void BM_ReadingsEveryChannel(benchmark::State& state) {
    Prepare();
    ChannelSetClear(&gSetup.RecordedChannels);
    for (int c = 0; c < kChannelSlots; ++c) ChannelSetAdd(&gSetup.RecordedChannels, c);
    gSetup.RecordedChannels.FunctionFlag = 1;
    gSetup.LogicEnabled = 1;
    RunLines(state, "RDC ?\n", 1);
}
BENCHMARK(BM_ReadingsEveryChannel)->Unit(benchmark::kMicrosecond);

void BM_TriggerTextFullCombination(benchmark::State& state) {
    Prepare();
    ConditionRecord& rec = gSetup.StartCondition;
    rec.IsLogic = 0;
    rec.ChannelMode = 1;
    for (ChannelSet* set : {&rec.S1Channels, &rec.S2Channels, &rec.S1BelowChannels}) {
        for (int c = 0; c <= kLogicWordChannel; ++c) ChannelSetAdd(set, c);
    }
    RunLines(state, "TRIG ?\n", 1);
}
BENCHMARK(BM_TriggerTextFullCombination)->Unit(benchmark::kMicrosecond);

void BM_RangeChangeReprogramsAcquisition(benchmark::State& state) {
    Prepare();
    RunLines(state, "RANGE 10,0,0\n", 1);
}
BENCHMARK(BM_RangeChangeReprogramsAcquisition)->Unit(benchmark::kMicrosecond);

}  // namespace
