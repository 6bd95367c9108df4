// The remote-screen server as a VNC viewer meets it: what it offers with and
// without a stored password, the painted surface it serves and only what
// changed, a viewer's button 1 as the touch panel, and the shell's
// execute, process list and terminate over it.
#include <cairo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/os_ports.h"
#include "platform/os/os_shell.h"
#include "platform/registry/registry.h"
#include "platform/screen/remote_screen.h"
#include "platform/screen/screen.h"
#include "platform/screen/vnc_password_block.h"
#include "platform/xaml/host_window.h"
#include "rfb_test_client.h"
#include "screen_touch_recorder.h"
#include "support/port_lease.h"
#include "support/temp_root.h"

namespace {

class RemoteScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No other test, here or in another process, serves on this port
        // while the lease lives.
        ports_ = std::make_unique<PortLease>(std::vector<int>{kRemoteScreenPort});
        OsSetPortOffset(ports_->offset());
        ASSERT_EQ(RegistryLoad("\\FlashDisk\\registry.dat"), kRegOk);
        gRecorder.Clear();
        window_ = HostCreateWindow(nullptr, nullptr);
        ScreenSetClient(&kRecordingClient, window_);
    }
    void TearDown() override {
        RemoteScreenStop();
        ScreenSetClient(nullptr, nullptr);
        HostDestroyWindow(window_);
        RegistryUnload();
        OsSetPortOffset(0);
        ports_.reset();
    }
    int Port() const { return OsHostPort(kRemoteScreenPort); }
    static void StorePassword(const std::string& password) {
        uint8_t block[8];
        ASSERT_TRUE(EncryptVncPassword(password, block));
        RegKey* key = nullptr;
        ASSERT_EQ(RegCreateKey(kRegCurrentUser, kVncPasswordKeyPath, &key), kRegOk);
        ASSERT_EQ(RegSetBinary(key, kVncPasswordValue, block, 8), kRegOk);
        RegCloseKey(key);
    }
    // Until done() or 5 s.
    template <class Done>
    static bool WaitUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The test's thread is the user interface's: it pumps until done() or 5 s.
    template <class Done>
    static bool PumpUntil(Done done) {
        return WaitUntil([&] {
            if (done()) return true;
            ScreenPump();
            return false;
        });
    }
    static void Paint(int x0, int y0, int w, int h, uint32_t colour) {
        uint32_t* pixels = ScreenPixels();
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) pixels[y * kScreenWidth + x] = colour;
        // As the user interface marks what it painted.
        ScreenMarkDirty(x0, y0, w, h);
    }
    static bool SameAsSurface(const RfbTestClient& viewer) {
        const uint32_t* pixels = ScreenPixels();
        for (size_t i = 0; i < viewer.pixels.size(); ++i) {
            if (viewer.pixels[i] != (pixels[i] & 0xFFFFFFu)) return false;
        }
        return true;
    }
    // Incremental updates until the viewer's copy equals the surface.
    static ::testing::AssertionResult Catch(RfbTestClient& viewer, long* area = nullptr) {
        long total = 0;
        for (int round = 0; round < 50; ++round) {
            ScreenPump();
            long got = 0;
            if (!viewer.RequestUpdate(true) || !viewer.ReadUpdate(&got)) return ::testing::AssertionFailure() << viewer.error;
            total += got;
            if (SameAsSurface(viewer)) {
                if (area) *area = total;
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "the viewer never caught up with the surface";
    }
    TempRoot root_;
    HostWindow* window_ = nullptr;
    std::unique_ptr<PortLease> ports_;
};

TEST(RemoteScreenPassword, ChallengeAnswerIsDesUnderTheMirroredPassword) {
    // The classic DES known answer: key 0123456789ABCDEF, "Now is t" -> 3FA40E8A984D4815;
    // the scheme mirrors each key byte, so the password is the mirror of that key.
    const uint8_t password[8] = {0x80, 0xC4, 0xA2, 0xE6, 0x91, 0xD5, 0xB3, 0xF7};
    const uint8_t challenge[16] = {0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74,
                                   0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74};
    const uint8_t expected[16] = {0x3F, 0xA4, 0x0E, 0x8A, 0x98, 0x4D, 0x48, 0x15,
                                  0x3F, 0xA4, 0x0E, 0x8A, 0x98, 0x4D, 0x48, 0x15};
    uint8_t answer[16] = {};
    ASSERT_TRUE(VncChallengeAnswer(password, challenge, answer));
    EXPECT_EQ(std::memcmp(answer, expected, 16), 0);
    // Held as its stored block, the password answers the same as a viewer's.
    uint8_t block[8], fromBlock[16], fromViewer[16];
    ASSERT_TRUE(EncryptVncPassword("abc", block));
    ASSERT_TRUE(VncChallengeAnswerOfBlock(block, challenge, fromBlock));
    ASSERT_TRUE(RfbTestClient::Answer("abc", challenge, fromViewer));
    EXPECT_EQ(std::memcmp(fromBlock, fromViewer, 16), 0);
}

TEST_F(RemoteScreenTest, WithoutAPasswordOnlyLoopbackIsServedWithoutAuthentication) {
    for (const char* stored : std::vector<const char*>{"", nullptr}) {
        SCOPED_TRACE(stored ? "empty password stored" : "no password stored");
        if (stored) StorePassword(stored);
        ASSERT_TRUE(RemoteScreenStart());
        EXPECT_STREQ(RemoteScreenState(), "loopback");
        for (const std::string& address : Listeners(Port(), getpid())) {
            EXPECT_TRUE(address == "0100007F" || address == "00000000000000000000000001000000") << address;
        }
        EXPECT_EQ(Listeners(Port(), getpid()).size(), 2u);  // 127.0.0.1 and ::1
        for (const char* host : {"127.0.0.1", "::1"}) {
            RfbTestClient viewer;
            ASSERT_TRUE(viewer.Connect(host, Port())) << host << ": " << viewer.error;
            ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
            EXPECT_EQ(viewer.offeredTypes, std::vector<uint8_t>{1});
            EXPECT_EQ(viewer.width, kScreenWidth);
            EXPECT_EQ(viewer.height, kScreenHeight);
            EXPECT_EQ(viewer.name, "QES580");
        }
        RemoteScreenStop();
        RegKey* key = nullptr;
        if (RegOpenKey(kRegCurrentUser, kVncPasswordKeyPath, &key) == kRegOk) {
            RegDeleteValue(key, kVncPasswordValue);
            RegCloseKey(key);
        }
    }
}

TEST_F(RemoteScreenTest, AStoredPasswordIsAskedForOnEveryAddress) {
    StorePassword("abc");
    ASSERT_TRUE(RemoteScreenStart());
    EXPECT_STREQ(RemoteScreenState(), "password");
    const std::vector<std::string> listeners = Listeners(Port(), getpid());
    EXPECT_EQ(listeners.size(), 2u);
    for (const std::string& address : listeners) EXPECT_EQ(address.find_first_not_of('0'), std::string::npos) << address;
    struct Case {
        const char* password;
        bool accepted;
    };
    for (const Case& c : {Case{"abc", true}, Case{"abd", false}, Case{"abcx", false}, Case{"ab", false}}) {
        SCOPED_TRACE(c.password);
        RfbTestClient viewer;
        ASSERT_TRUE(viewer.Connect("127.0.0.1", Port())) << viewer.error;
        EXPECT_EQ(viewer.Handshake(c.password), c.accepted) << viewer.error;
        EXPECT_EQ(viewer.offeredTypes, std::vector<uint8_t>{2});  // VNC authentication only
        if (!c.accepted) {
            EXPECT_EQ(viewer.error.rfind("authentication failed", 0), 0u) << viewer.error;
        }
    }
    RfbTestClient none;
    ASSERT_TRUE(none.Connect("127.0.0.1", Port()));
    EXPECT_FALSE(none.Handshake(""));
    EXPECT_EQ(none.error, "security type 1 not offered");
}

// A picture as the pages show one: flat panels, a smooth gradient (more
// colours than a palette holds), rows of small antialiased strokes and
// rings as text gives, and a thin diagonal line. `seed` moves them all.
void PaintPicture(int seed) {
    const double shade = 0.1 * (seed % 10);
    cairo_t* cr = cairo_create(ScreenCairoSurface());
    cairo_set_source_rgb(cr, 0.13, 0.16, 0.19);
    cairo_paint(cr);
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 700, 0);
    cairo_pattern_add_color_stop_rgb(ramp, 0, shade, 0.1, 0.9);
    cairo_pattern_add_color_stop_rgb(ramp, 1, 0.9, 0.8, shade);
    cairo_set_source(cr, ramp);
    cairo_rectangle(cr, 40, 60, 700, 230);
    cairo_fill(cr);
    cairo_pattern_destroy(ramp);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.9);
    cairo_set_line_width(cr, 1.3);
    for (int line = 0; line < 8; ++line) {
        for (int glyph = 0; glyph < 40; ++glyph) {
            const double x = 60 + 13.3 * glyph + seed, y = 340 + 30 * line;
            if ((glyph + line + seed) % 3 == 0) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + 4, y - 6, 4.2, 0, 6.2832);
            } else {
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + 3 + glyph % 5, y - 13);
            }
        }
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.2, 0.8, shade);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 0, 599);
    cairo_line_to(cr, 1023, 20 + seed);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(ScreenCairoSurface());
    ScreenMarkDirty(0, 0, kScreenWidth, kScreenHeight);
}

// Whichever encoding a viewer asks for alone (the server answers in the
// first it knows), the painted screen reaches it pixel for pixel, whole
// and again after the picture changed, over the same compressed streams.
TEST_F(RemoteScreenTest, EachEncodingAViewerAsksForBringsThePictureExactly) {
    using C = RfbTestClient;
    const struct {
        const char* name;
        std::vector<int32_t> encodings;
    } cases[] = {
        {"hextile", {C::kHextile}},
        {"zlib", {C::kZlib}},
        {"zrle", {C::kZrle}},
        {"tight", {C::kTight, C::kLastRect}},
        {"tight without zlib", {C::kTight, C::CompressLevel(0)}},
        {"rre", {C::kRre}},
        {"corre", {C::kCorre}},
        {"raw with copyrect", {C::kCopyRect, C::kRaw}},
    };
    ASSERT_TRUE(RemoteScreenStart());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaintPicture(2);
        RfbTestClient viewer;
        viewer.encodings = c.encodings;
        ASSERT_TRUE(viewer.Connect("127.0.0.1", Port()));
        ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
        ASSERT_TRUE(viewer.RequestUpdate(false) && viewer.ReadUpdate()) << viewer.error;
        ASSERT_TRUE(Catch(viewer));
        PaintPicture(7);
        ASSERT_TRUE(Catch(viewer));
    }
}

TEST_F(RemoteScreenTest, ServesTheSurfaceAndThenOnlyWhatChanged) {
    Paint(0, 0, kScreenWidth, kScreenHeight, 0xFF102030u);
    Paint(100, 50, 300, 200, 0xFFC08040u);
    ASSERT_TRUE(RemoteScreenStart());
    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    ASSERT_TRUE(viewer.RequestUpdate(false) && viewer.ReadUpdate()) << viewer.error;
    ASSERT_TRUE(Catch(viewer));
    EXPECT_EQ(viewer.Pixel(0, 0), 0x102030u);
    EXPECT_EQ(viewer.Pixel(399, 249), 0xC08040u);
    EXPECT_EQ(viewer.Pixel(400, 250), 0x102030u);
    // A second viewer at the same time: both are served.
    RfbTestClient second;
    ASSERT_TRUE(second.Connect("::1", Port()));
    ASSERT_TRUE(second.Handshake("")) << second.error;
    ASSERT_TRUE(second.RequestUpdate(false) && second.ReadUpdate()) << second.error;
    // One small change: only the squares around it are sent.
    Paint(500, 300, 10, 3, 0xFF00FF00u);
    long area = 0;
    ASSERT_TRUE(Catch(viewer, &area));
    EXPECT_GT(area, 0);
    EXPECT_LE(area, 32 * 32);
    EXPECT_EQ(viewer.Pixel(505, 301), 0x00FF00u);
    ASSERT_TRUE(Catch(second));
    EXPECT_EQ(second.Pixel(505, 301), 0x00FF00u);
    EXPECT_EQ(second.Pixel(399, 249), 0xC08040u);
}

// Whole changes and small ones in turn: each small one is sent as its
// squares alone, and what is served stays the surface throughout, as a
// viewer asking for the whole screen afterwards sees.
TEST_F(RemoteScreenTest, WholeAndSmallChangesInTurnKeepWhatIsServedTheSurface) {
    ASSERT_TRUE(RemoteScreenStart());
    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    ASSERT_TRUE(viewer.RequestUpdate(false) && viewer.ReadUpdate()) << viewer.error;
    const struct {
        int x, y;
    } smalls[] = {{40, 40}, {704, 480}, {0, 0}, {1000, 580}};
    uint32_t colour = 0xFF204060u;
    for (const auto& at : smalls) {
        colour ^= 0x00FFFFFFu;
        Paint(0, 0, kScreenWidth, kScreenHeight, colour);
        ASSERT_TRUE(Catch(viewer));
        Paint(at.x, at.y, 20, 10, colour ^ 0x00FF0000u);  // inside one square
        long area = 0;
        ASSERT_TRUE(Catch(viewer, &area));
        EXPECT_LE(area, 32 * 32) << at.x << "," << at.y;
    }
    ASSERT_TRUE(viewer.RequestUpdate(false) && viewer.ReadUpdate()) << viewer.error;
    EXPECT_TRUE(SameAsSurface(viewer));
    RfbTestClient second;
    ASSERT_TRUE(second.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(second.Handshake("")) << second.error;
    ASSERT_TRUE(second.RequestUpdate(false) && second.ReadUpdate()) << second.error;
    EXPECT_TRUE(SameAsSurface(second));
}

// A square painted while the server is busy sending a whole screen to a
// slow viewer is handed over by that one frame: the viewers get it once
// the update is out, without the user interface painting or waiting again.
TEST_F(RemoteScreenTest, ASquarePaintedWhileAViewerIsBeingSentFollowsOnceItIsOut) {
    ASSERT_TRUE(RemoteScreenStart());
    RfbTestClient watching;
    ASSERT_TRUE(watching.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(watching.Handshake("")) << watching.error;
    ASSERT_TRUE(watching.RequestUpdate(false) && watching.ReadUpdate()) << watching.error;
    // Its small receive buffer keeps the server writing the whole screen to
    // it until it reads.
    RfbTestClient slow;
    slow.receiveBuffer = 4096;
    ASSERT_TRUE(slow.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(slow.Handshake("")) << slow.error;
    ASSERT_TRUE(slow.RequestUpdate(false));
    ASSERT_TRUE(slow.SentWithin(5000)) << "the whole screen is on its way";
    Paint(200, 100, 20, 10, 0xFF30C050u);
    ScreenPump();
    ASSERT_TRUE(slow.ReadUpdate()) << slow.error;
    ASSERT_TRUE(watching.RequestUpdate(true) && watching.ReadUpdate()) << watching.error;
    EXPECT_EQ(watching.Pixel(205, 105), 0x30C050u);
    ASSERT_TRUE(slow.RequestUpdate(true) && slow.ReadUpdate()) << slow.error;
    EXPECT_EQ(slow.Pixel(205, 105), 0x30C050u);
}

// The server says its words as the viewers ask for them (depth 24 in 32
// bits, true colour), so that what it sends needs no translation.
TEST_F(RemoteScreenTest, ItsPixelFormatIsTheOneItsViewersAskFor) {
    ASSERT_TRUE(RemoteScreenStart());
    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    EXPECT_EQ(viewer.serverFormat, RfbTestClient::kAskedFormat);
}

// A server nobody watches costs no painting: each frame paints only while a
// viewer is connected, and a viewer that comes gets the surface painted whole.
TEST_F(RemoteScreenTest, TheScreenIsPaintedForItOnlyWhileAViewerIsConnected) {
    ASSERT_TRUE(RemoteScreenStart());
    EXPECT_TRUE(RemoteScreenRunning());
    EXPECT_FALSE(ScreenPaintsEachFrame()) << "no viewer yet";
    ScreenTakeWholePaint();
    {
        RfbTestClient viewer;
        ASSERT_TRUE(viewer.Connect("127.0.0.1", Port()));
        ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
        ASSERT_TRUE(PumpUntil([] { return ScreenPaintsEachFrame(); }));
        EXPECT_TRUE(ScreenTakeWholePaint()) << "the new viewer's whole paint";
        EXPECT_FALSE(ScreenTakeWholePaint());
        Paint(0, 0, 40, 40, 0xFF8090A0u);
        ASSERT_TRUE(Catch(viewer));
    }
    EXPECT_TRUE(PumpUntil([] { return !ScreenPaintsEachFrame(); })) << "the viewer left";
    EXPECT_TRUE(RemoteScreenRunning());
}

TEST_F(RemoteScreenTest, ButtonOneIsTheFingerAndOtherInputIsIgnored) {
    ASSERT_TRUE(RemoteScreenStart());
    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    ASSERT_TRUE(viewer.Pointer(0, 5, 5));      // passing over: no finger
    ASSERT_TRUE(viewer.Pointer(4, 7, 7));      // button 3: ignored
    ASSERT_TRUE(viewer.Pointer(0, 7, 7));
    ASSERT_TRUE(viewer.Pointer(1, 100, 200));  // down
    ASSERT_TRUE(viewer.Pointer(1, 100, 200));  // held, not moved
    ASSERT_TRUE(viewer.Pointer(1, 110, 210));  // drag
    ASSERT_TRUE(viewer.Pointer(0, 1500, 900));  // up, past the edge
    const std::vector<RecordedTouch> expected = {
        {TouchKind::Down, 100, 200}, {TouchKind::Move, 110, 210}, {TouchKind::Up, 1023, 599}};
    ASSERT_TRUE(PumpUntil([] { return gRecorder.Touches().size() >= 3; })) << gRecorder.Touches().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ScreenPump();
    EXPECT_EQ(gRecorder.Touches(), expected);
    for (std::thread::id id : gRecorder.Threads()) EXPECT_EQ(id, std::this_thread::get_id());
}

// The user interface's frame as an idle one: it pumps, and wants no next
// frame unless asked for one.
struct PumpedFrames {
    std::atomic<int> frames{0};
    std::atomic<int> wholePaints{0};
};
bool PumpFrame(void* context) {
    auto* pumped = static_cast<PumpedFrames*>(context);
    if (ScreenTakeWholePaint()) ++pumped->wholePaints;
    ScreenPump();
    ++pumped->frames;
    return false;
}

TEST_F(RemoteScreenTest, ANewViewerAndItsTouchesAskTheIdleUserInterfaceForAFrame) {
    ASSERT_TRUE(RemoteScreenStart());
    PumpedFrames pumped;
    HostSetFrameCallback(window_, PumpFrame, &pumped, 10);
    // The loop has no timer: only what asks for a frame wakes it.
    std::thread loop([this] { HostRunMessageLoop(window_); });
    EXPECT_TRUE(WaitUntil([&] { return pumped.frames >= 1; }));
    const int wholePaints = pumped.wholePaints;
    RfbTestClient viewer;
    EXPECT_TRUE(viewer.Connect("127.0.0.1", Port()));
    EXPECT_TRUE(viewer.Handshake("")) << viewer.error;
    EXPECT_TRUE(WaitUntil([&] { return pumped.wholePaints > wholePaints; })) << "the new viewer's whole paint";
    EXPECT_TRUE(viewer.Pointer(1, 100, 200));
    EXPECT_TRUE(viewer.Pointer(0, 100, 200));
    EXPECT_TRUE(WaitUntil([] { return gRecorder.Touches().size() >= 2; })) << gRecorder.Touches().size();
    HostQuitLoop(window_, 0);
    loop.join();
    const std::vector<RecordedTouch> expected = {{TouchKind::Down, 100, 200}, {TouchKind::Up, 100, 200}};
    EXPECT_EQ(gRecorder.Touches(), expected);
}

TEST_F(RemoteScreenTest, TheShellStartsItOnceListsItAndTerminateClosesItsPort) {
    RemoteScreenRegister();
    auto listed = [] {
        std::vector<std::string> names;
        OsListProcessNames(&names);
        return std::count(names.begin(), names.end(), std::string(kRemoteScreenProcessName));
    };
    EXPECT_EQ(listed(), 0);
    EXPECT_FALSE(OsTerminateProcessNamed(kRemoteScreenProcessName));
    ASSERT_TRUE(OsShellExecute("\\FlashDisk\\winvnc.EXE", "", false));
    ASSERT_TRUE(OsShellExecute(kRemoteScreenProgramPath, "", false));  // one server at most
    EXPECT_EQ(listed(), 1);
    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("127.0.0.1", Port()));
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    EXPECT_FALSE(OsTerminateProcessNamed("WINVNC.EXE"));  // the name is compared exactly
    EXPECT_TRUE(OsTerminateProcessNamed(kRemoteScreenProcessName));
    // Ended on return: the viewer is gone and the port is closed.
    EXPECT_EQ(listed(), 0);
    EXPECT_TRUE(viewer.ClosedWithin(2000));
    EXPECT_TRUE(Listeners(Port(), getpid()).empty());
    RfbTestClient late;
    EXPECT_FALSE(late.Connect("127.0.0.1", Port()));
}

TEST_F(RemoteScreenTest, APortAlreadyTakenIsSaidAndLeavesItOff) {
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port()));
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    std::string error;
    EXPECT_FALSE(RemoteScreenStart(&error));
    EXPECT_EQ(error, "remote screen: cannot listen on port " + std::to_string(Port()));
    EXPECT_STREQ(RemoteScreenState(), "off");
    close(holder);
    // Free again: the next start serves, on IPv6 too.
    ASSERT_TRUE(RemoteScreenStart());
    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("::1", Port())) << viewer.error;
    EXPECT_TRUE(viewer.Handshake("")) << viewer.error;
}

}  // namespace
