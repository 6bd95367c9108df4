// The WLAN window's 5 s scan with 30 networks in range: the list rebuilt
// and the screen repainted, beside a full repaint of the same screen as
// the reference; the period is the budget.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/instrument_locks.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "platform/registry/registry.h"
#include "platform/screen/screen.h"
#include "platform/wlan/wlan.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_render.h"
#include "remote/remote_services.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/system/wnd_ssid.h"

namespace {

constexpr int kNetworks = 30;

// The popups' opening and closing steps run to their end.
void SettlePopups() {
    for (int i = 0; i < 10; ++i) {
        HostFireTimer(gMainWindow, kTimerPopupOpen);
        HostFireTimer(gMainWindow, kTimerPopupClose);
    }
}

// The networks in range, the first one's signal at quality.
std::string NetworksJson(int firstQuality) {
    std::string networks;
    for (int i = 0; i < kNetworks; ++i) {
        networks += std::string(i ? "," : "") + R"({"ssid": "Network-)" + std::to_string(i) +
                    R"(-on-the-third-floor", "auth": "WPA2PSK", "cipher": "AES", "key": "k", "quality": )" +
                    std::to_string(i ? i * 3 : firstQuality) + "}";
    }
    return "{\"wlan\": {\"networks\": [" + networks + "]}}";
}

bool WlanWindowShown() {
    static bool ready = false;
    if (ready) return true;
    std::string root = (std::filesystem::temp_directory_path() / "qes580-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) return false;
    std::filesystem::create_directories(root + "/FlashDisk");
    FsSetRoot(root);
    if (RegistryLoad("\\FlashDisk\\registry.dat") != kRegOk) return false;
    std::string error;
    if (!WlanStartAdapter(NetworksJson(0), &error) || InitWlan() != 0) return false;
    if (!gApp) {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        if (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK) return false;
    }
    // A window the benchmarks before left opening, or open, would keep this
    // one from opening (a request during an opening is taken as done).
    SettlePopups();
    CloseAllMessageWindows();
    CloseAllPopups();
    if (ShowPage(3) != S_OK || OpenWindow(kSsidWindow) != S_OK) return false;
    SettlePopups();
    gVisualHost->UpdateLayout();
    ScreenPaintNow();
    ready = IsWindowClassOpen(PopupClassName(kSsidWindow)) && HostTimerPeriod(gMainWindow, kTimerSsidScan, nullptr);
    return ready;
}

void BM_WlanListRebuildWithRepaint(benchmark::State& state) {
    if (!WlanWindowShown()) return state.SkipWithError("no WLAN window");
    for (auto _ : state) {
        HostFireTimer(gMainWindow, kTimerSsidScan);
        ScreenPaintNow();
    }
    state.counters["networks"] = kNetworks;
    state.counters["period_ms"] = kSsidScanPeriodMs;
}
BENCHMARK(BM_WlanListRebuildWithRepaint)->Unit(benchmark::kMillisecond);

// A scan that finds one network's signal changed: its row's icon repainted.
void BM_WlanListOneSignalChangedWithRepaint(benchmark::State& state) {
    if (!WlanWindowShown()) return state.SkipWithError("no WLAN window");
    const std::string weak = NetworksJson(0), strong = NetworksJson(90);
    std::string error;
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        if (!WlanStartAdapter(flip ? strong : weak, &error)) return state.SkipWithError(error.c_str());
        state.ResumeTiming();
        HostFireTimer(gMainWindow, kTimerSsidScan);
        ScreenPaintNow();
    }
    WlanStartAdapter(weak, &error);
    HostFireTimer(gMainWindow, kTimerSsidScan);
    ScreenPaintNow();
}
BENCHMARK(BM_WlanListOneSignalChangedWithRepaint)->Unit(benchmark::kMillisecond);

// The reference: the same screen painted again whole.
void BM_WlanWindowFullRepaint(benchmark::State& state) {
    if (!WlanWindowShown()) return state.SkipWithError("no WLAN window");
    for (auto _ : state) {
        XamlInvalidateVisual();
        ScreenPaintNow();
    }
}
BENCHMARK(BM_WlanWindowFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
