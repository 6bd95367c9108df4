// The board's screen, tree and touch commands, carried out on the thread
// that runs the user interface's host window.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/board/board_socket.h"
#include "platform/screen/screen.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"
#include "screen_touch_recorder.h"
#include "support/temp_root.h"

namespace {

// Marks every message handled with result 0 and acts on kWmClose alone: StopLoop posts it, the
// loop dispatches it here, and HostQuitLoop then lets HostRunMessageLoop return so that the thread
// can be joined.
intptr_t QuitOnClose(void*, HostWindow* window, uint32_t message, uintptr_t, intptr_t, bool* handled) {
    if (message == kWmClose) HostQuitLoop(window, 0);
    *handled = true;
    return 0;
}

// A user interface whose loop runs on a thread of its own, as the
// instrument's does.
class ScreenCommandsTest : public ::testing::Test {
protected:
    // The window must exist before the thread starts, since the thread's loop runs on it from its
    // first step.
    void SetUp() override {
        ScreenRegisterBoardCommands();
        ScreenRegisterBoardCommands();  // a second registration changes nothing
        gRecorder.Clear();
        window_ = HostCreateWindow(QuitOnClose, nullptr);
        loop_ = std::thread([this] { HostRunMessageLoop(window_); });
        // Kept apart from loop_ because a joined std::thread reports the empty id; the recorded
        // thread ids can thus still be compared after StopLoop.
        loopId_ = loop_.get_id();
        ScreenSetClient(&kRecordingClient, window_);
    }
    // The loop is joined first, so its thread is no longer using the window or the client when
    // they are taken away.
    void TearDown() override {
        StopLoop();
        ScreenSetClient(nullptr, nullptr);
        HostDestroyWindow(window_);
    }
    void StopLoop() {
        // A test may have stopped the loop itself. After that join the thread is no longer
        // joinable, so TearDown's call returns here; a second join would throw.
        if (!loop_.joinable()) return;
        HostPostMessage(window_, kWmClose, 0, 0);
        loop_.join();
    }
    // Every call the client got was on the loop's thread.
    void ExpectAllOnLoopThread() {
        // With no recorded call this passes without checking anything, so a test that needs a call
        // to have happened must check the recorder as well.
        for (std::thread::id id : gRecorder.Threads()) EXPECT_EQ(id, loopId_);
    }

    HostWindow* window_ = nullptr;
    std::thread loop_;
    std::thread::id loopId_;
};

TEST_F(ScreenCommandsTest, TouchesReachTheClientOnTheUserInterfaceThread) {
    struct Case {
        const char* line;
        const char* answer;
    };
    // The cases run in order and share the last position. "touch up" carries no coordinates and
    // answers with those of the last accepted touch: 0 0 after the move to 0 0, and 7 8 at the
    // end, the rejected lines between having changed nothing. Coordinates are plain decimal, so
    // "+5" and "0x10" are refused, and the error repeats the text as it was typed.
    const Case cases[] = {
        {"touch down 10 20", "ok touch down 10 20 taken"},
        {"touch move 1023 599", "ok touch move 1023 599 taken"},
        {"touch move 0 0", "ok touch move 0 0 taken"},
        {"touch up", "ok touch up 0 0 taken"},
        {"touch down 1024 0", "error X must be 0 to 1023: 1024"},
        {"touch down 0 600", "error Y must be 0 to 599: 600"},
        {"touch down -1 5", "error X must be 0 to 1023: -1"},
        {"touch move +5 5", "error X must be 0 to 1023: +5"},
        {"touch move 5 0x10", "error Y must be 0 to 599: 0x10"},
        {"touch move 99999 5", "error X must be 0 to 1023: 99999"},
        {"touch down 5", "error usage: touch down X Y | touch move X Y | touch up"},
        {"touch down 1 2 3", "error usage: touch down X Y | touch move X Y | touch up"},
        {"touch up 1 2", "error usage: touch down X Y | touch move X Y | touch up"},
        {"touch press 1 2", "error usage: touch down X Y | touch move X Y | touch up"},
        {"touch", "error usage: touch down X Y | touch move X Y | touch up"},
        {"touch down 7 8", "ok touch down 7 8 taken"},
        {"touch up", "ok touch up 7 8 taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(BoardRunCommand(c.line), c.answer);
    }
    // Of the seventeen lines six are accepted, and just those six reach the client; an error
    // answer leaves no touch behind.
    const std::vector<RecordedTouch> expected = {
        {TouchKind::Down, 10, 20}, {TouchKind::Move, 1023, 599}, {TouchKind::Move, 0, 0},
        {TouchKind::Up, 0, 0},     {TouchKind::Down, 7, 8},      {TouchKind::Up, 7, 8},
    };
    EXPECT_EQ(gRecorder.Touches(), expected);
    ExpectAllOnLoopThread();
}

TEST_F(ScreenCommandsTest, ScreenPaintsThenWritesTheCapture) {
    TempRoot folder;
    // The command makes no folders, as the "absent" case below shows, so "SD card" must already be
    // there in the temporary root.
    const std::string path = folder.path() + "/SD card/shot.png";  // blanks in the host path
    // Fully opaque, so cairo's premultiplied pixels hold the colour unchanged through the PNG and
    // back.
    gRecorder.paintColour = 0xFF3366CCu;
    EXPECT_EQ(BoardRunCommand("screen " + path), "ok " + path);
    ExpectAllOnLoopThread();
    ASSERT_EQ(gRecorder.Threads().size(), 1u);  // painted once

    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed read through the surface's status, not by a null pointer, so this
    // must hold before the pixels are touched.
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 1024);
    EXPECT_EQ(cairo_image_surface_get_height(read), 600);
    const unsigned char* data = cairo_image_surface_get_data(read);
    const int stride = cairo_image_surface_get_stride(read);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(data)[0], 0xFF3366CCu);
    // The stride counts bytes, so the row is stepped to on the byte pointer before the cast: row
    // 599, then word 1023, is the bottom right pixel. With the first pixel, this checks opposite
    // corners.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(data + 599 * stride)[1023], 0xFF3366CCu);
    cairo_surface_destroy(read);

    EXPECT_EQ(BoardRunCommand("screen " + folder.path() + "/absent/shot.png"),
              "error cannot write " + folder.path() + "/absent/shot.png: No such file or directory");
    EXPECT_EQ(BoardRunCommand("screen"), "error usage: screen FILE");
}

TEST_F(ScreenCommandsTest, TreeIsCountedLines) {
    struct Case {
        const char* tree;
        const char* answer;
    };
    // A final newline ends the last line and opens no further one, so the count is the same with
    // or without it. A blank line inside does count: the last case gives 3. The carriage return is
    // dropped and the control character becomes "?".
    const Case cases[] = {
        {"", "ok 0"},
        {"0 Grid LayoutRoot Visible\n", "ok 1\n0 Grid LayoutRoot Visible"},
        {"0 Grid Root Visible\n1 TextBlock Title Visible Hello\n2 Image Logo Collapsed",
         "ok 3\n0 Grid Root Visible\n1 TextBlock Title Visible Hello\n2 Image Logo Collapsed"},
        {"0 A\r\n\n1 B\x01x\n", "ok 3\n0 A\n\n1 B?x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        gRecorder.tree = c.tree;
        EXPECT_EQ(BoardRunCommand("tree"), c.answer);
    }
    EXPECT_EQ(BoardRunCommand("tree please"), "error usage: tree");
    ExpectAllOnLoopThread();
}

// The socket carries the counted lines as they are: a reader takes "ok N"
// and then N lines, and the next answer follows them.
TEST_F(ScreenCommandsTest, TreeCrossesTheSocketAsCountedLines) {
    TempRoot folder;
    const std::string path = folder.path() + "/board.sock";
    ASSERT_TRUE(BoardStartControlSocket(path));
    gRecorder.tree = "0 Grid Root Visible\n1 Button Ok Visible OK\n";

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and the zeroed structure supplies the
    // terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Both commands go out in one send, so the server has to split them at the newlines and answer
    // them in order.
    const std::string request = "tree\ntouch down 3 4\n";
    // MSG_NOSIGNAL turns a closed peer into a failed send, where SIGPIPE would end the whole test
    // process.
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    const std::string expected = "ok 2\n0 Grid Root Visible\n1 Button Ok Visible OK\nok touch down 3 4 taken\n";
    std::string received;
    timeval timeout{3, 0};
    // The 3 seconds apply to each recv, not to the whole answer. On expiry recv returns -1, the
    // loop ends, and the comparison shows what had arrived.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[256];
    // A stream may deliver the answer in pieces, so reading goes on until the expected length is
    // reached.
    while (received.size() < expected.size()) {
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        received.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    BoardStopControlSocket();
    EXPECT_EQ(received, expected);
}

// The answer says what the user interface made of the touch, as the
// client tells it on the user-interface thread after taking it.
bool gTakesTouches = false;
bool TakesTouches() { return gTakesTouches; }

TEST_F(ScreenCommandsTest, TheTouchAnswerSaysWhetherTheTouchWasTakenOrRefused) {
    const ScreenClient judging = {RecordTouch, PaintWholeScreen, DescribeTree, TakesTouches};
    ScreenSetClient(&judging, window_);
    gTakesTouches = false;
    EXPECT_EQ(BoardRunCommand("touch down 30 40"), "ok touch down 30 40 refused");
    // The position is remembered even from a refused touch: the up repeats 30 40.
    EXPECT_EQ(BoardRunCommand("touch up"), "ok touch up 30 40 refused");
    gTakesTouches = true;
    EXPECT_EQ(BoardRunCommand("touch down 50 60"), "ok touch down 50 60 taken");
    EXPECT_EQ(BoardRunCommand("touch move 55 65"), "ok touch move 55 65 taken");
    EXPECT_EQ(BoardRunCommand("touch up"), "ok touch up 55 65 taken");
    EXPECT_EQ(gRecorder.Touches().size(), 5u) << "a refused touch still reached the user interface";
}

TEST_F(ScreenCommandsTest, WithoutAUserInterfaceEveryCommandSaysSo) {
    const char* lines[] = {"touch down 1 2", "touch up", "tree", "screen /tmp/never.png"};
    auto expectRefused = [&lines](const char* why) {
        for (const char* line : lines) {
            SCOPED_TRACE(std::string(why) + ": " + line);
            EXPECT_EQ(BoardRunCommand(line), "error no user interface");
        }
    };
    ScreenSetClient(nullptr, window_);
    expectRefused("no client");
    // Touch and screen are refused too, although their functions are present: a client lacking its
    // tree counts as none.
    const ScreenClient withoutTree = {RecordTouch, PaintWholeScreen, nullptr, nullptr};
    ScreenSetClient(&withoutTree, window_);
    expectRefused("a client lacking its tree");
    ScreenSetClient(&kRecordingClient, nullptr);
    expectRefused("no window");
    ScreenSetClient(&kRecordingClient, window_);
    // Client and window were both set again just before, so the ended loop is the one reason left
    // for the refusal.
    StopLoop();
    expectRefused("the loop has ended");
    // Covers all four rounds: each refusal came without a single call into the client.
    EXPECT_TRUE(gRecorder.Touches().empty());
    EXPECT_TRUE(gRecorder.Threads().empty());
}

}  // namespace
