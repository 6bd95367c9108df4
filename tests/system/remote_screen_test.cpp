// The remote screen as a lab uses it: a VNC viewer on the instrument's
// port 5900 (moved by the port offset) sees what the `screen` capture shows
// and works the panel with its pointer; the password set in the
// remote-screen window is then asked for, and a wrong one refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/rfb_test_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/trace_png.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int kVncPort = 5900;

class RemoteScreenLab {
public:
    explicit RemoteScreenLab(const char* name) : process(name) {}

    // The shown element lines of the last user control of that class.
    Lines Window(const std::string& className) { return ShownWindow(process.ListCommand("tree"), className); }
    bool WaitWindow(const std::string& className, bool shown, int timeoutMs = InstrumentProcess::kWaitMs) {
        return process.WaitUntil([&] { return Window(className).empty() != shown; }, timeoutMs);
    }
    // The centre of the named element, or of the element showing "text".
    bool Find(const std::string& className, const std::string& what, int* x, int* y) {
        for (const std::string& line : Window(className)) {
            if ((line.find(" " + what + " ") != std::string::npos || line.find("\"" + what + "\"") != std::string::npos) &&
                HasSize(line)) {
                int left = 0, top = 0, w = 0, h = 0;
                if (!BoxOf(line, &left, &top, &w, &h)) return false;
                *x = left + w / 2;
                *y = top + h / 2;
                return true;
            }
        }
        return false;
    }
    // Looked for once no window fades in or out, so that a window just
    // opened is read where it stands; touched through the harness.
    bool Tap(const std::string& className, const std::string& what) {
        int x = 0, y = 0;
        if (!process.WaitSettled() || !Find(className, what, &x, &y)) return false;
        return process.TapAt(x, y);
    }
    bool Type(const std::string& text) {
        for (char c : text) {
            const std::string key(1, c);
            if (Tap("Wnd_Texte", key)) continue;
            // The other page of letters and signs, then the key.
            if (!Tap("Wnd_Texte", "1a") && !Tap("Wnd_Texte", "A")) return false;
            if (!Tap("Wnd_Texte", key)) return false;
        }
        return true;
    }
    bool WaitStatus(const std::string& pair, int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs; waited += 100) {
            const auto status = process.Status();
            const size_t eq = pair.find('=');
            auto found = status.find(pair.substr(0, eq));
            if (found != status.end() && found->second == pair.substr(eq + 1)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Whole frames until one equals a capture taken just before it (the
    // status bar's clock may move between the two).
    ::testing::AssertionResult SeesTheCapture(RfbTestClient& viewer) {
        const std::string png = (process.root() / "capture.png").string();
        size_t differing = 0;
        for (InstrumentProcess::Deadline until; until.Pending();) {
            if (process.Command("screen " + png) != "ok " + png) return ::testing::AssertionFailure() << "no capture";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!viewer.RequestUpdate(false) || !viewer.ReadUpdate()) return ::testing::AssertionFailure() << viewer.error;
            const Image image = ReadPng(png);
            if (image.width != viewer.width || image.height != viewer.height)
                return ::testing::AssertionFailure() << "capture of " << image.width << "x" << image.height;
            differing = 0;
            for (size_t i = 0; i < image.pixels.size(); ++i) differing += image.pixels[i] != viewer.pixels[i];
            if (differing == 0) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << differing << " pixels differ from the capture";
    }

    InstrumentProcess process;
};

// A JPEG file as 0x00RRGGBB words.
Image ReadJpeg(const std::string& path) {
    Image image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return image;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        image.width = static_cast<int>(info.output_width);
        image.height = static_cast<int>(info.output_height);
        std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
        while (info.output_scanline < info.output_height) {
            unsigned char* rows[] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
            for (int x = 0; x < image.width; ++x)
                image.pixels.push_back(row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2]);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return image;
}

// Runs a shell command line of the test's own making; its exit code.
int RunShell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Click(RfbTestClient& viewer, int x, int y) {
    return viewer.Pointer(0, x, y) && viewer.Pointer(1, x, y) && viewer.Pointer(0, x, y);
}

TEST(RemoteScreen, AViewerSeesAndWorksTheScreenThenNeedsThePasswordSet) {
    RemoteScreenLab lab("remote-screen");
    ASSERT_TRUE(lab.process.StartAndWaitReady({"--screen", "vnc"}));
    const int port = lab.process.Port(kVncPort);
    // Served at once, no password stored: loopback only, without authentication.
    EXPECT_EQ(lab.process.Status()["vnc"], "loopback");
    const Lines loopback = Listeners(port);
    EXPECT_EQ(loopback.size(), 2u);
    for (const std::string& address : loopback)
        EXPECT_TRUE(address == "0100007F" || address == "00000000000000000000000001000000") << address;
    EXPECT_NE(lab.process.Log().find("remote screen on loopback only: no password set"), std::string::npos);

    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("127.0.0.1", port)) << viewer.error;
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    EXPECT_EQ(viewer.offeredTypes, std::vector<uint8_t>{1});
    ASSERT_EQ(lab.process.Command("page 3"), "ok page 3 Page_Config");
    ASSERT_TRUE(lab.WaitWindow("Page_Config", true));
    EXPECT_TRUE(lab.SeesTheCapture(viewer));

    // The viewer's click on the remote-screen button opens its window.
    int x = 0, y = 0;
    ASSERT_TRUE(lab.Find("Page_Config", "btngrdMisc_6", &x, &y));
    ASSERT_TRUE(Click(viewer, x, y)) << viewer.error;
    ASSERT_TRUE(lab.WaitWindow("Wnd_VNC", true));
    EXPECT_TRUE(lab.SeesTheCapture(viewer));

    // "abc" typed, shown masked, and confirmed: the server starts again with it.
    ASSERT_TRUE(lab.Tap("Wnd_VNC", "btnClavier"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Texte", true));
    ASSERT_TRUE(lab.Type("abc"));
    ASSERT_TRUE(lab.Tap("Wnd_Texte", "btnTexteExit"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Texte", false));
    for (const std::string& line : lab.Window("Wnd_VNC")) EXPECT_EQ(line.find("abc"), std::string::npos) << line;
    ASSERT_TRUE(lab.Tap("Wnd_VNC", "btnExitOK"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_VNC", false));
    ASSERT_TRUE(lab.WaitStatus("vnc=password", InstrumentProcess::kWaitMs));
    EXPECT_TRUE(viewer.ClosedWithin(InstrumentProcess::kWaitMs));  // the old server ended with its viewers
    const Lines everywhere = Listeners(port);
    EXPECT_EQ(everywhere.size(), 2u);
    for (const std::string& address : everywhere) EXPECT_EQ(address.find_first_not_of('0'), std::string::npos) << address;

    for (const char* wrong : {"abd", "", "abcd"}) {
        SCOPED_TRACE(wrong);
        RfbTestClient refused;
        ASSERT_TRUE(refused.Connect("127.0.0.1", port));
        EXPECT_FALSE(refused.Handshake(wrong));
        EXPECT_EQ(refused.offeredTypes, std::vector<uint8_t>{2});
    }
    RfbTestClient admitted;
    ASSERT_TRUE(admitted.Connect("127.0.0.1", port));
    ASSERT_TRUE(admitted.Handshake("abc")) << admitted.error;
    EXPECT_TRUE(lab.SeesTheCapture(admitted));

    // Another viewer, with the password file tigervncpasswd makes: its
    // snapshot is the capture, within JPEG's tolerance.
    const std::filesystem::path work = lab.process.root();
    const std::string block = (work / "vnc.passwd").string();
    ASSERT_EQ(RunShell("printf 'abc\\n' | tigervncpasswd -f > '" + block + "'"), 0);
    const std::string snapshot = (work / "snapshot.jpg").string();
    const std::string png = (work / "capture.png").string();
    double worst = 1;
    for (int round = 0; round < 5 && worst > 0.01; ++round) {
        ASSERT_EQ(lab.process.Command("screen " + png), "ok " + png);
        ASSERT_EQ(RunShell("vncsnapshot -quiet -passwd '" + block + "' 127.0.0.1::" + std::to_string(port) + " '" +
                      snapshot + "' > /dev/null 2>&1"),
                  0);
        const Image capture = ReadPng(png);
        const Image seen = ReadJpeg(snapshot);
        ASSERT_EQ(seen.width, capture.width);
        ASSERT_EQ(seen.height, capture.height);
        size_t far = 0;
        for (size_t i = 0; i < seen.pixels.size(); ++i) {
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int(seen.pixels[i] >> shift & 0xFF) - int(capture.pixels[i] >> shift & 0xFF)));
            far += most > 48;
        }
        worst = static_cast<double>(far) / static_cast<double>(seen.pixels.size());
    }
    EXPECT_LE(worst, 0.01);
    // A wrong password file is refused.
    const std::string wrong = (work / "wrong.passwd").string();
    ASSERT_EQ(RunShell("printf 'abd\\n' | tigervncpasswd -f > '" + wrong + "'"), 0);
    std::filesystem::remove(snapshot);
    EXPECT_NE(RunShell("vncsnapshot -quiet -passwd '" + wrong + "' 127.0.0.1::" + std::to_string(port) + " '" + snapshot +
                  "' > /dev/null 2>&1"),
              0);
    EXPECT_FALSE(std::filesystem::exists(snapshot));
    // The password is in no log line.
    EXPECT_EQ(lab.process.Log().find("abc"), std::string::npos);
}

TEST(RemoteScreen, WithoutTheOptionTheWatchdogStartsIt) {
    RemoteScreenLab lab("remote-screen-watchdog");
    ASSERT_TRUE(lab.process.StartAndWaitReady());
    // The status bar looks for the server every 8 s and starts it.
    ASSERT_TRUE(lab.WaitStatus("vnc=loopback", InstrumentProcess::kWaitMs));
    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("::1", lab.process.Port(kVncPort))) << viewer.error;
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    // A page whose only change is the clock's second.
    ASSERT_EQ(lab.process.Command("page 3"), "ok page 3 Page_Config");
    ASSERT_TRUE(lab.WaitWindow("Page_Config", true));
    EXPECT_TRUE(lab.SeesTheCapture(viewer));
}

}  // namespace
