// The remote screen on loopback: a whole-screen update from paint to the
// viewer's framebuffer, against a plain copy of the same bytes and against
// the same bytes asked for and sent over a loopback TCP connection (the
// medium's own floor), in the same run; the update after one small change
// (a text's worth) against the whole frame, in bytes and time; the same
// with the encodings the common viewers ask for, on the instrument's own
// pages as well as on one colour; and a viewer's click to its framebuffer
// showing what the click painted.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/module_bus.h"
#include "bench/tick_share.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/display_pages.h"
#include "display/trace_bitmaps.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_ports.h"
#include "platform/screen/remote_screen.h"
#include "platform/screen/screen.h"
#include "platform/xaml/host_window.h"
#include "tests/rfb_test_client.h"
#include "ui/recording/page_trigger.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"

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
    // As the user interface marks what it painted.
    ScreenMarkDirty(x0, y0, w, h);
}

// The floor of the medium: a request as small as an update request, and
// the bytes it asks for (the whole frame, or as many as a small update)
// sent back from memory by another thread and received whole, over one
// loopback TCP connection.
class LoopbackFloor {
public:
    explicit LoopbackFloor(const uint32_t* frame) : frame_(frame) {}
    ~LoopbackFloor() {
        if (client_ >= 0) shutdown(client_, SHUT_RDWR);
        if (sender_.joinable()) sender_.join();
        for (int fd : {client_, served_}) {
            if (fd >= 0) close(fd);
        }
    }
    bool Open() {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bool ok = listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(listener, 1) == 0 &&
                  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        client_ = ok ? socket(AF_INET, SOCK_STREAM, 0) : -1;
        ok = ok && client_ >= 0 && connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        served_ = ok ? accept(listener, nullptr, nullptr) : -1;
        if (listener >= 0) close(listener);
        if (served_ < 0) return false;
        // As the test viewer's connection.
        const int one = 1;
        setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(served_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sender_ = std::thread([this] { Send(); });
        return true;
    }
    // `bytes` asked for, sent and received whole into `into`; -1 on a fault.
    double Seconds(uint8_t* into, size_t bytes = kFrameBytes) {
        bytes = std::min(bytes, kFrameBytes);
        const auto asked = static_cast<uint32_t>(bytes);
        uint8_t request[10] = {3};
        std::memcpy(request + 2, &asked, sizeof asked);
        const auto start = BenchClock::now();
        if (send(client_, request, sizeof request, MSG_NOSIGNAL) != sizeof request) return -1;
        if (recv(client_, into, bytes, MSG_WAITALL) != static_cast<ssize_t>(bytes)) return -1;
        return std::chrono::duration<double>(BenchClock::now() - start).count();
    }

private:
    void Send() {
        uint8_t request[10];
        const auto* bytes = reinterpret_cast<const uint8_t*>(frame_);
        while (recv(served_, request, sizeof request, MSG_WAITALL) == sizeof request) {
            uint32_t asked = 0;
            std::memcpy(&asked, request + 2, sizeof asked);
            size_t sent = 0;
            while (sent < asked) {
                const ssize_t n = send(served_, bytes + sent, asked - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    shutdown(served_, SHUT_RDWR);  // the receiver's wait ends
                    return;
                }
                sent += static_cast<size_t>(n);
            }
        }
    }
    const uint32_t* frame_;
    int client_ = -1, served_ = -1;
    std::thread sender_;
};

// Painted, handed over, sent and applied: one update of what changed. The
// viewer's own decoding (its time outside receiving) goes to *decode.
// The hand-over of the changed squares into the served frame (the pump's
// part) goes to *handover.
double UpdateSeconds(RfbTestClient& viewer, long* bytes, double* decode = nullptr, double* handover = nullptr) {
    const auto start = BenchClock::now();
    RemoteScreenPump();
    const auto pumped = BenchClock::now();
    if (handover) *handover = std::chrono::duration<double>(pumped - start).count();
    if (!viewer.RequestUpdate(true)) return -1;
    const auto asked = BenchClock::now();
    const double received = viewer.receiveSeconds;
    if (!viewer.ReadUpdate(nullptr, bytes)) return -1;
    const auto end = BenchClock::now();
    if (decode) *decode = std::chrono::duration<double>(end - asked).count() - (viewer.receiveSeconds - received);
    return std::chrono::duration<double>(end - start).count();
}

// What a viewer asks for, the preferred encoding first (the server takes
// the first it knows): TigerVNC's defaults, Tight with compression 2 and
// JPEG quality 8; Tight lossless at the server's compression and at 1;
// ZRLE, as RealVNC's viewer gets it; vncsnapshot lists Raw before the
// others and so gets Raw; Zlib at the server's compression and at 1; and
// the older encodings alone.
struct AskedEncodings {
    const char* name;
    std::vector<int32_t> encodings;
};
const std::vector<AskedEncodings>& Viewers() {
    using C = RfbTestClient;
    static const std::vector<AskedEncodings> viewers = {
        {"raw", {C::kRaw}},
        {"hextile", {C::kHextile, C::kRaw}},
        {"zlib", {C::kZlib, C::kRaw}},
        {"zlib_c1", {C::kZlib, C::kRaw, C::CompressLevel(1)}},
        {"zrle", {C::kZrle, C::kRaw}},
        {"tight", {C::kTight, C::kRaw, C::kLastRect}},
        {"tight_c1", {C::kTight, C::kRaw, C::CompressLevel(1), C::kLastRect}},
        {"tight_c2_q8",
         {C::kTight, C::kZrle, C::kHextile, C::kRaw, C::kCopyRect, C::CompressLevel(2), C::QualityLevel(8),
          C::kLastRect}},
        {"rre", {C::kRre, C::kRaw}},
        {"corre", {C::kCorre, C::kRaw}},
    };
    return viewers;
}

bool StartShell() {
    if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
    if (!gDataMutex) gDataMutex = OsCreateMutex();
    if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
    if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
    return gApp || (AppCreate(0) == S_OK && AppShow() == S_OK && gApp->PrepareRun() == S_OK);
}

std::vector<uint32_t> PaintedScreen() {
    HostDispatchPending(gMainWindow);
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
    gVisualHost->PaintScreen();
    cairo_surface_flush(ScreenCairoSurface());
    return std::vector<uint32_t>(ScreenPixels(), ScreenPixels() + kFrameBytes / 4);
}

// Eight traces over the chart's trace area, as a recording shows them:
// sines of their own periods, two pixels wide, antialiased, in the
// channels' colours (this bench runs no acquisition, so the renderer has
// nothing to draw).
void DrawTraces(uint32_t* pixels) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight, kScreenWidth * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, 270, 62, 566, 536);
    cairo_clip(cr);
    cairo_set_line_width(cr, 2);
    for (int c = 0; c < 8; ++c) {
        const uint32_t colour = gSetup.color[c];
        cairo_set_source_rgb(cr, (colour >> 16 & 255) / 255.0, (colour >> 8 & 255) / 255.0, (colour & 255) / 255.0);
        for (int x = 270; x < 836; ++x) {
            const double y = 100 + 62 * c + 28 * std::sin(0.011 * (1 + c % 5) * x + c);
            if (x == 270) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Two of the instrument's screens, painted once: the F(t) chart with eight
// channels' tiles and traces and a logic band, and the recording set-up
// page with its texts and fields.
bool PaintPages(std::vector<uint32_t>* chart, std::vector<uint32_t>* setup) {
    if (!StartShell()) return false;
    memset(&gSetup, 0, sizeof gSetup);
    InitLegacyScreen();
    AllocateTraceBitmaps();
    gInstalledChannels = 8;
    for (int c = 0; c < 8; ++c) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        gSetup.color[c] = 0x3070D0u * static_cast<uint32_t>(c + 1);
    }
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 8;
    gSetup.NumericDisplay = 1;  // the channels' tiles beside the chart
    DisplayPage& page = gDisplayPages.Pages[kFirstModulePage];
    page = DisplayPage{};
    page.PageNumber = kFirstModulePage;
    std::fill(std::begin(page.SlotChannel), std::end(page.SlotChannel), -1);
    std::fill(std::begin(page.SlotScreen), std::end(page.SlotScreen), -1);
    std::fill(std::begin(page.ScreenScaleChannel), std::end(page.ScreenScaleChannel), -1);
    for (int s = 0; s < 8; ++s) page.SlotChannel[s] = s;
    gDisplayPages.CurrentPage = kFirstModulePage;
    if (ShowPage(10) != S_OK) return false;
    *chart = PaintedScreen();
    DrawTraces(chart->data());
    ResetSetupToDefaults();
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    if (ShowPage(kRecordingSetupPage) != S_OK) return false;
    *setup = PaintedScreen();
    return true;
}

// A whole screen into the surface, as the user interface paints a page.
void Show(const std::vector<uint32_t>& screen) {
    std::memcpy(ScreenPixels(), screen.data(), kFrameBytes);
    cairo_surface_mark_dirty(ScreenCairoSurface());
    ScreenMarkDirty(0, 0, kScreenWidth, kScreenHeight);
}

// Pixels of the viewer's framebuffer that differ from the surface.
long WrongPixels(const RfbTestClient& viewer) {
    const uint32_t* pixels = ScreenPixels();
    long wrong = 0;
    for (size_t i = 0; i < kFrameBytes / 4; ++i) wrong += viewer.pixels[i] != (pixels[i] & 0xFFFFFFu);
    return wrong;
}

// Whole updates alternating two screens (one colour and its inverse, or
// two of the instrument's pages), each followed by a one-line change.
void MeasureUpdates(benchmark::State& state, const AskedEncodings& asked, bool pages) {
    std::vector<uint32_t> screens[2];
    if (pages && !PaintPages(&screens[0], &screens[1])) {
        state.SkipWithError("the pages were not painted");
        return;
    }
    if (!pages) {
        screens[0].assign(kFrameBytes / 4, 0xFF000000u);
        screens[1].assign(kFrameBytes / 4, 0xFFFFFFFFu);
    }
    int offset = 30000;
    while (!PortFree(kRemoteScreenPort + offset)) ++offset;
    OsSetPortOffset(offset);
    // No registry loaded: no password, loopback only.
    if (!RemoteScreenStart()) {
        state.SkipWithError("remote screen did not start");
        return;
    }
    RfbTestClient viewer;
    viewer.encodings = asked.encodings;
    if (!viewer.Connect("127.0.0.1", OsHostPort(kRemoteScreenPort)) || !viewer.Handshake("")) {
        state.SkipWithError(viewer.error.c_str());
        RemoteScreenStop();
        return;
    }
    // A new viewer is owed the whole screen: that first update is not measured.
    Show(screens[1]);
    RemoteScreenPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the server takes the frame
    if (!viewer.RequestUpdate(false) || !viewer.ReadUpdate()) state.SkipWithError(viewer.error.c_str());
    std::vector<uint8_t> copy(kFrameBytes);
    std::vector<uint32_t> sent(ScreenPixels(), ScreenPixels() + kFrameBytes / 4);
    std::vector<uint8_t> received(kFrameBytes);
    LoopbackFloor floor(sent.data());
    if (!floor.Open()) state.SkipWithError("no loopback connection");
    double whole = 0, small = 0, plain = 0, loopback = 0, smallLoopback = 0;
    double decoding = 0, handing = 0;
    long wholeBytes = 0, smallBytes = 0, wrong = 0, jpeg = 0;
    int shown = 1;
    for (auto _ : state) {
        shown ^= 1;
        Show(screens[shown]);
        long bytes = 0;
        double decode = 0, handover = 0;
        const double w = UpdateSeconds(viewer, &bytes, &decode, &handover);
        if (w < 0) {
            state.SkipWithError(viewer.error.c_str());
            break;
        }
        whole += w;
        decoding += decode;
        handing += handover;
        wholeBytes += bytes;
        jpeg += viewer.lossyArea;
        wrong += WrongPixels(viewer);
        Fill(500, 300, 60, 14, screens[shown][300 * kScreenWidth + 500] ^ 0x00FF0000u);  // about one short text line
        const double s = UpdateSeconds(viewer, &bytes);
        if (s < 0) {
            state.SkipWithError(viewer.error.c_str());
            break;
        }
        small += s;
        smallBytes += bytes;
        wrong += WrongPixels(viewer);
        const auto start = BenchClock::now();
        std::memcpy(copy.data(), ScreenPixels(), kFrameBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        plain += std::chrono::duration<double>(BenchClock::now() - start).count();
        const double l = floor.Seconds(received.data());
        if (l < 0) {
            state.SkipWithError("the loopback floor lost its connection");
            break;
        }
        loopback += l;
        const double ls = floor.Seconds(received.data(), static_cast<size_t>(bytes));
        if (ls < 0) {
            state.SkipWithError("the loopback floor lost its connection");
            break;
        }
        smallLoopback += ls;
    }
    RemoteScreenStop();
    const double runs = static_cast<double>(state.iterations());
    state.SetLabel(std::string(asked.name) + (pages ? " pages" : " one colour"));
    state.counters["whole_update_ms"] = 1000.0 * whole / runs;
    state.counters["plain_copy_ms"] = 1000.0 * plain / runs;
    state.counters["whole_to_copy"] = whole / plain;
    state.counters["loopback_ms"] = 1000.0 * loopback / runs;
    state.counters["whole_to_loopback"] = whole / loopback;
    state.counters["loopback_to_copy"] = loopback / plain;
    state.counters["whole_update_bytes"] = static_cast<double>(wholeBytes) / runs;
    // The whole update less the viewer's decoding: what the instrument and
    // the medium take.
    state.counters["viewer_decode_ms"] = 1000.0 * decoding / runs;
    state.counters["served_to_copy"] = (whole - decoding) / plain;
    state.counters["served_to_loopback"] = (whole - decoding) / loopback;
    state.counters["handover_to_copy"] = handing / plain;
    state.counters["small_update_ms"] = 1000.0 * small / runs;
    state.counters["small_update_bytes"] = static_cast<double>(smallBytes) / runs;
    state.counters["small_to_whole_time"] = small / whole;
    state.counters["small_loopback_ms"] = 1000.0 * smallLoopback / runs;
    state.counters["small_to_loopback"] = small / smallLoopback;
    state.counters["small_to_whole_bytes"] = static_cast<double>(smallBytes) / static_cast<double>(wholeBytes);
    // Pixels the viewer shows otherwise than the surface, and those sent as
    // JPEG (which are left as they were), a whole update's worth.
    state.counters["wrong_pixels"] = static_cast<double>(wrong) / runs;
    state.counters["jpeg_pixels"] = static_cast<double>(jpeg) / runs;
}

void BM_RemoteScreenUpdateAgainstPlainCopy(benchmark::State& state) { MeasureUpdates(state, Viewers()[0], false); }
BENCHMARK(BM_RemoteScreenUpdateAgainstPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same with each viewer's encodings (Viewers(), by index), on one
// colour (0) and on the instrument's pages (1).
void BM_RemoteScreenEncodedUpdate(benchmark::State& state) {
    MeasureUpdates(state, Viewers()[static_cast<size_t>(state.range(0))], state.range(1) != 0);
}
BENCHMARK(BM_RemoteScreenEncodedUpdate)
    ->ArgNames({"viewer", "pages"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace

namespace {

// A user interface that answers a touch down by painting a square where
// the finger is, as a button shows its press.
std::atomic<int> gTouchesDown{0};
void PaintOnTouch(TouchKind kind, int x, int y) {
    if (kind != TouchKind::Down) return;
    Fill(std::min(x, kScreenWidth - 40), std::min(y, kScreenHeight - 40), 40, 40,
         (gTouchesDown.fetch_add(1) & 1) ? 0xFF2060A0u : 0xFFA06020u);
}
void PaintNothing() {}
std::string NoTree() { return ""; }
const ScreenClient kPaintingClient = {PaintOnTouch, PaintNothing, NoTree, nullptr};

// From the viewer's click to its framebuffer showing the answer: pointer
// events in, the touch taken on this (the user interface's) thread at its
// next pump, the square painted, handed over and sent back.
void BM_RemoteScreenClickToViewerFrame(benchmark::State& state) {
    int offset = 31000;
    while (!PortFree(kRemoteScreenPort + offset)) ++offset;
    OsSetPortOffset(offset);
    // The client of the benchmarks before (an application's screen) comes
    // back at the end: those after paint through it.
    ScreenClient before{};
    HostWindow* beforeWindow = nullptr;
    const bool hadClient = ScreenCurrentClient(&before, &beforeWindow);
    HostWindow* window = HostCreateWindow(nullptr, nullptr);
    ScreenSetClient(&kPaintingClient, window);
    RfbTestClient viewer;
    if (!RemoteScreenStart() || !viewer.Connect("127.0.0.1", OsHostPort(kRemoteScreenPort)) ||
        !viewer.Handshake("") || !viewer.RequestUpdate(false) || !viewer.ReadUpdate()) {
        state.SkipWithError("no viewer");
    }
    double total = 0;
    int x = 100;
    for (auto _ : state) {
        if (!viewer.error.empty()) break;
        x = x >= 900 ? 100 : x + 50;
        const int before = gTouchesDown.load();
        const auto start = BenchClock::now();
        viewer.Pointer(1, x, 300);
        viewer.Pointer(0, x, 300);
        // The user interface's loop: a pump each millisecond until the touch came.
        while (gTouchesDown.load() == before) {
            ScreenPump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ScreenPump();
        if (!viewer.RequestUpdate(true) || !viewer.ReadUpdate()) {
            state.SkipWithError(viewer.error.c_str());
            break;
        }
        total += std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
    }
    RemoteScreenStop();
    if (hadClient) ScreenSetClient(&before, beforeWindow);
    else ScreenSetClient(nullptr, nullptr);
    HostDestroyWindow(window);
    state.counters["click_to_frame_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RemoteScreenClickToViewerFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
