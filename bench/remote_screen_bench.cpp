// The remote screen on loopback: a whole-screen update from paint to the
// viewer's framebuffer, against a plain copy of the same bytes in the same
// run; and the update after one small change (a text's worth) against the
// whole frame, in bytes and time.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/tick_share.h"
#include "platform/os/os_ports.h"
#include "platform/screen/remote_screen.h"
#include "platform/screen/screen.h"
#include "tests/rfb_test_client.h"

namespace {

constexpr size_t kFrameBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight * 4;

bool PortFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return free;
}

void Fill(int x0, int y0, int w, int h, uint32_t colour) {
    uint32_t* pixels = ScreenPixels();
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) pixels[y * kScreenWidth + x] = colour;
    ScreenMarkDirty();
}

// Painted, handed over, sent and applied: one update of what changed.
double UpdateSeconds(RfbTestClient& viewer, long* bytes) {
    const auto start = BenchClock::now();
    RemoteScreenPump();
    if (!viewer.RequestUpdate(true) || !viewer.ReadUpdate(nullptr, bytes)) return -1;
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

void BM_RemoteScreenUpdateAgainstPlainCopy(benchmark::State& state) {
    int offset = 30000;
    while (!PortFree(kRemoteScreenPort + offset)) ++offset;
    OsSetPortOffset(offset);
    // No registry loaded: no password, loopback only.
    if (!RemoteScreenStart()) {
        state.SkipWithError("remote screen did not start");
        return;
    }
    RfbTestClient viewer;
    if (!viewer.Connect("127.0.0.1", OsHostPort(kRemoteScreenPort)) || !viewer.Handshake("")) {
        state.SkipWithError(viewer.error.c_str());
        RemoteScreenStop();
        return;
    }
    std::vector<uint8_t> copy(kFrameBytes);
    double whole = 0, small = 0, plain = 0;
    long wholeBytes = 0, smallBytes = 0;
    uint32_t colour = 0xFF000000u;
    for (auto _ : state) {
        colour ^= 0x00FFFFFFu;
        Fill(0, 0, kScreenWidth, kScreenHeight, colour);
        long bytes = 0;
        const double w = UpdateSeconds(viewer, &bytes);
        if (w < 0) {
            state.SkipWithError(viewer.error.c_str());
            break;
        }
        whole += w;
        wholeBytes += bytes;
        Fill(500, 300, 60, 14, colour ^ 0x00FF0000u);  // about one short text line
        const double s = UpdateSeconds(viewer, &bytes);
        if (s < 0) {
            state.SkipWithError(viewer.error.c_str());
            break;
        }
        small += s;
        smallBytes += bytes;
        const auto start = BenchClock::now();
        std::memcpy(copy.data(), ScreenPixels(), kFrameBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        plain += std::chrono::duration<double>(BenchClock::now() - start).count();
    }
    RemoteScreenStop();
    const double runs = static_cast<double>(state.iterations());
    state.counters["whole_update_ms"] = 1000.0 * whole / runs;
    state.counters["plain_copy_ms"] = 1000.0 * plain / runs;
    state.counters["whole_to_copy"] = whole / plain;
    state.counters["whole_update_bytes"] = static_cast<double>(wholeBytes) / runs;
    state.counters["small_update_ms"] = 1000.0 * small / runs;
    state.counters["small_update_bytes"] = static_cast<double>(smallBytes) / runs;
    state.counters["small_to_whole_time"] = small / whole;
    state.counters["small_to_whole_bytes"] = static_cast<double>(smallBytes) / static_cast<double>(wholeBytes);
}
BENCHMARK(BM_RemoteScreenUpdateAgainstPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
