// Any bytes as a client sends them, cut into receives at random: the
// interpreter must come back to idle, never overrun the reply ring, and end
// every text reply with one LF.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/setup_validation.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_link.h"
#include "remote/remote_replies.h"
#include "remote/remote_services.h"
#include "core/remote_status.h"
#include "remote/service_commands.h"
#include "remote/system_commands.h"
#include "remote/command_table.h"

namespace {

// A main-loop pass lasts 20 ms: four slow passes of the tick.
constexpr uint16_t kSlowPassesPerPass = 4;

uint8_t gText[kRemoteReplySize];
int gRestartsAsked = 0;
// OUTSample would start the fuzzer again in place: it is counted instead.
void CountRestart(int) { ++gRestartsAsked; }
// An adjustment would drive the modules for seconds: counted as well.
int gCalibrationsAsked = 0;
void CountCalibration() { ++gCalibrationsAsked; }
uint8_t gBlock[kRemoteBlockSize];

void TickUploadCountdown() {
    const uint16_t left = gSetupUploadCountdown;
    gSetupUploadCountdown = left > kSlowPassesPerPass ? left - kSlowPassesPerPass : 0;
}

// At most one command runs per pass, so one take holds at most one reply.
void PassAndCheck() {
    ProcessRemoteCommands();
    TickUploadCountdown();
    RemoteReplyTake take{};
    if (!TakeRemoteReply(gText, gBlock, &take)) return;
    if (take.textLength > kRemoteReplyLimit) abort();
    if (take.textLength == 0) return;
    if (gText[take.textLength - 1] != '\n') abort();
    // The status lines are the one reply whose text holds line feeds.
    if (gRemoteNodeIndex != kRemoteNodeStatus && memchr(gText, '\n', take.textLength - 1) != nullptr) abort();
}

// What is left without an end is a command that waits for it; a full ring
// must never wait.
bool Idle() {
    return gRemotePendingCount.load() <= 0 && gRemoteBusy == 0 && RemoteInputWaiting() < kRemoteInputCapacity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (ResetSetupToDefaults(), gRemoteRestartAction = CountRestart,
                                  gRemoteCalibrationAction = CountCalibration, true);
    (void)prepared;
    if (size == 0) return 0;
    ResetRemoteInterpreter();
    ResetRemoteStatus();
    gRemoteMode = data[0] & 1;
    uint32_t seed = data[0] * 2654435761u + 1;
    size_t at = 1;
    size_t passes = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        size_t piece = 1 + (seed >> 16) % 700;
        if (piece > size - at) piece = size - at;
        // A full ring is held back, as TCP holds the client.
        at += AppendRemoteInput(data + at, static_cast<uint32_t>(piece));
        PassAndCheck();
        if (++passes > 4 * size + 4000) abort();
    }
    const size_t limit = passes + 2 * size + 2000;
    while (!Idle()) {
        PassAndCheck();
        if (++passes > limit) abort();  // a stall
    }
    return 0;
}
