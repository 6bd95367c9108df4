// The recording, display and system commands through the interpreter: the
// time of one command against the 20 ms main-loop pass it runs in, for the
// heaviest of them (every channel put in use, the live-value blocks) and a
// set-and-query mix of the option commands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/setup_record.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_link.h"
#include "remote/remote_replies.h"
#include "remote/remote_services.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPassMs = 20.0;

uint8_t gText[kRemoteReplySize];
uint8_t gBlock[kRemoteBlockSize];

// One command per pass: each is timed alone.
void TimeCommands(benchmark::State& state, const char* commands, int count) {
    ResetRemoteInterpreter();
    gRemoteMode = 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(commands);
    const uint32_t length = static_cast<uint32_t>(strlen(commands));
    double totalUs = 0.0;
    double worstUs = 0.0;
    for (auto _ : state) {
        AppendRemoteInput(bytes, length);
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            ProcessRemoteCommands();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            totalUs += us;
            worstUs = std::max(worstUs, us);
            RemoteReplyTake take{};
            TakeRemoteReply(gText, gBlock, &take);
        }
    }
    const double done = static_cast<double>(state.iterations()) * count;
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["us_per_command"] = totalUs / done;
    state.counters["pass_share_pct"] = 100.0 * totalUs / (done * kPassMs * 1000.0);
    state.counters["worst_command_us"] = worstUs;
    // Back to local mode: the screen benchmarks run after these in the same
    // program, and in remote mode their touches would be refused.
    gRemoteMode = 0;
}

void BM_OptionMix(benchmark::State& state) {
    TimeCommands(state,
                 "MEMSpeed 10,MILlisec\nMEMSpeed ?\nMEMBloc 64\nGRID 3,G10Coarse\nGRATicule ?\n"
                 "FILE:NAMe TEXte,'run'\nOUTREC XY,200\nSERIal ?\n",
                 8);
}
BENCHMARK(BM_OptionMix)->Unit(benchmark::kMicrosecond);

void BM_AllChannelsInUseAndListed(benchmark::State& state) {
    gSetup.RecordedChannels.FunctionFlag = 1;
    TimeCommands(state, "VALid ALL,ON\nVALid ?\n", 2);
}
BENCHMARK(BM_AllChannelsInUseAndListed)->Unit(benchmark::kMicrosecond);

void BM_LiveValueBlocks(benchmark::State& state) {
    TimeCommands(state, "READMem ?\nREADCyclique ?\nRDCBINary\n", 3);
}
BENCHMARK(BM_LiveValueBlocks)->Unit(benchmark::kMicrosecond);

// The view and report commands: a colour change that has the brushes
// recoloured, the logic trace's definition, the read-out values, the
// module report, the alarm and the screen forms.
void BM_ViewAndReportMix(benchmark::State& state) {
    TimeCommands(state,
                 "CHannel A1\nCOLOR 100,50,0\nDEFLOG 3,100,0,0,'Pump'\nMATH 5\nMATH ?\nREPMODULE ?\n"
                 "ALArm C\nALArm ?\nSCREen:FT BOUNON,FULLOFF\nSCREen ?\nGRID:LENGth ?\nERSTAtus ?\n",
                 12);
}
BENCHMARK(BM_ViewAndReportMix)->Unit(benchmark::kMicrosecond);

}  // namespace
