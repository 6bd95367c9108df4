// The status bar's 500 ms refresh tick on the home page with the repaint of
// the screen it leads to; and the screen capture against a plain write of
// the same 2,457,654 bytes through the same file layer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/instrument_locks.h"
#include "display/screen_capture.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "platform/screen/screen.h"
#include "platform/xaml/host_window.h"
#include "core/file_layer.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"

namespace {

constexpr uint32_t kBmpBytes = 2457654;

bool BringUpShell() {
    if (gApp) return true;
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    return AppCreate(0) == S_OK && AppShow() == S_OK && gApp->PrepareRun() == S_OK;
}

// A flash disk and an SD card in a folder of their own.
const std::string& BenchRoot() {
    static const std::string root = [] {
        std::string path = (std::filesystem::temp_directory_path() / ("qes580-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(path + "/FlashDisk");
        std::filesystem::create_directories(path + "/SD card/FolderBMP");
        FsSetRoot(path);
        return path;
    }();
    return root;
}

void BM_StatusRefreshTickWithRepaint(benchmark::State& state) {
    if (!BringUpShell()) return state.SkipWithError("no application");
    ShowPage(2);
    gVisualHost->UpdateLayout();
    ScreenPaintNow();
    for (auto _ : state) {
        HostFireTimer(gMainWindow, kTimerStatusRefresh);
        ScreenPaintNow();
    }
    state.counters["period_ms"] = 500;
}
BENCHMARK(BM_StatusRefreshTickWithRepaint)->Unit(benchmark::kMillisecond);

void BM_CaptureToBmp(benchmark::State& state) {
    if (!BringUpShell()) return state.SkipWithError("no application");
    BenchRoot();
    ShowPage(2);
    gVisualHost->UpdateLayout();
    for (auto _ : state) {
        if (SaveScreenToBmp("\\SD card\\FolderBMP\\BMP0000.bmp") != 1) return state.SkipWithError("capture failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBmpBytes);
}
BENCHMARK(BM_CaptureToBmp)->Unit(benchmark::kMillisecond);

// The reference: the same number of bytes written whole, no screen read.
void BM_PlainWriteOfACapturesBytes(benchmark::State& state) {
    BenchRoot();
    const std::vector<uint8_t> bytes(kBmpBytes, 0x5A);
    for (auto _ : state) {
        if (WriteDataFileWhole("\\SD card\\FolderBMP\\PLAIN.bin", bytes.data(), kBmpBytes) != 0)
            return state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBmpBytes);
}
BENCHMARK(BM_PlainWriteOfACapturesBytes)->Unit(benchmark::kMillisecond);

}  // namespace
