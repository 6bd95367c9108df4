/*
 * Checks the control socket from the outside, as a client that sends command lines and reads one
 * answer line for each. The server works on its own thread, splits what it receives into lines per
 * client, runs each line as a board command and answers with "ok" or "error" in front.
 * BoardSocketTest has the socket running before each test, while BoardSocketLifeTest leaves
 * starting and stopping to the tests themselves. Both stop it at the end, because there can be
 * only one socket at a time in the process.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "support/temp_root.h"

namespace {

// A person at the other end of ROOT/board.sock.
class SocketClient {
public:
    // A failed connection leaves fd_ at -1, which connected() reports, so a refusal is a result
    // and not an error. The address starts zeroed and at most size - 1 bytes are copied, so the
    // path stays terminated.
    explicit SocketClient(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
    }
    ~SocketClient() { Close(); }
    // A copy would close the same descriptor a second time, and by then the number might belong to
    // another file.
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    bool Send(const std::string& text) {
        if (fd_ < 0) return false;
        // MSG_NOSIGNAL turns writing to a closed connection into an error return; without it
        // SIGPIPE would end the test program. A partly sent text counts as a failure too.
        return send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // The next answer line without its LF, or "<none>" when none came in time.
    std::string ReadLine(int timeoutMs = 3000) {
        // Bytes and lines do not match up on a stream: one read may bring several answers or part
        // of one. What follows the first LF stays in received_ for the next call. The timeout
        // applies to each read, not to the whole line.
        for (;;) {
            size_t end = received_.find('\n');
            if (end != std::string::npos) {
                std::string line = received_.substr(0, end);
                received_.erase(0, end + 1);
                return line;
            }
            if (!ReadMore(timeoutMs)) return "<none>";
        }
    }
    std::string Ask(const std::string& line) {
        Send(line + "\n");
        return ReadLine();
    }

private:
    bool ReadMore(int timeoutMs) {
        pollfd ready{fd_, POLLIN, 0};
        // poll also reports a connection the server has closed. recv then returns 0, so ReadLine
        // gives up at once instead of sitting out the timeout.
        if (fd_ < 0 || poll(&ready, 1, timeoutMs) != 1) return false;
        char buffer[8192];
        ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
        if (count <= 0) return false;
        received_.append(buffer, size_t(count));
        return true;
    }

    int fd_ = -1;
    std::string received_;
};

class BoardSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        BoardReset();
        path_ = root_.path() + "/board.sock";
        ASSERT_TRUE(BoardStartControlSocket(path_));
    }
    void TearDown() override {
        // The socket stops first, so that no client command can still change the board after the
        // reset.
        BoardStopControlSocket();
        BoardReset();
    }

    TempRoot root_;
    std::string path_;
};

TEST_F(BoardSocketTest, EachLineGetsItsAnswerLine) {
    BoardSetPinDirection(kPinPowerHold, kGpioOutput);
    // sent is a std::string because one row holds a zero byte, which would end a C string; its
    // length of 6 is given explicitly. Bytes that cannot be printed come back as question marks,
    // one each. A CR is dropped just before the LF, but inside a line it does not separate words.
    const struct {
        std::string sent;
        const char* answer;
    } cases[] = {
        {"pin 7 0\n", "ok pin 7=0"},
        {"pin 7 1\r\n", "ok pin 7=1"},
        {"\n", "error empty command"},
        {"\r\n", "error empty command"},
        {"pin 32 1\n", "error pin 32 is an output"},
        {"pin 7 9\n", "error usage: pin N 0|1"},
        {"battery 11800\n", "ok battery=11800"},
        {"battery x\n", "error usage: battery MV"},
        {"key hatch\n", "error unknown key hatch"},
        {"hello there\n", "error unknown command hello"},
        {"\x80\xfe\x1b[2J\n", "error unknown command ???[2J"},
        {"pin 7\r0\n", "error usage: pin N 0|1"},
        {std::string("a\0b c\n", 6), "error unknown command a?b"},
    };
    SocketClient client(path_);
    ASSERT_TRUE(client.connected());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ASSERT_TRUE(client.Send(c.sent));
        EXPECT_EQ(client.ReadLine(), c.answer);
    }
    // The refused commands changed nothing: "battery x" left 11800 in place, and neither "pin 7 9"
    // nor the line with the CR inside moved pin 7 from 1.
    EXPECT_EQ(BoardBatteryMillivolts(), 11800u);
    EXPECT_EQ(BoardReadPin(7), 1);
}

TEST_F(BoardSocketTest, LinesSentTogetherAreAnsweredInOrder) {
    SocketClient client(path_);
    ASSERT_TRUE(client.Send("pin 3 0\nbattery 10500\npin 3 1\n"));
    EXPECT_EQ(client.ReadLine(), "ok pin 3=0");
    EXPECT_EQ(client.ReadLine(), "ok battery=10500");
    EXPECT_EQ(client.ReadLine(), "ok pin 3=1");
}

TEST_F(BoardSocketTest, KeyPowerGivesTheFallingEdgeAndLeavesTheKeyUp) {
    OsEvent* pressed = OsCreateEvent(false, false);
    ASSERT_TRUE(BoardAttachPinInterrupt(kPinPowerKey, kEdgeFalling, pressed));
    SocketClient client(path_);
    uint64_t start = OsUptimeMs();
    EXPECT_EQ(client.Ask("key power"), "ok key power");
    // The answer comes after the press is over, so the key has already been down and up again when
    // the client reads it.
    EXPECT_GE(OsUptimeMs() - start, 99u);
    EXPECT_EQ(OsWaitForEvent(pressed, 1000), kOsWaitSignaled);
    EXPECT_EQ(BoardReadPin(kPinPowerKey), 1);
    // One press, one falling edge: the release did not signal again.
    EXPECT_EQ(OsWaitForEvent(pressed, 20), kOsWaitTimeout);
    BoardDetachPinInterrupt(kPinPowerKey);
    OsDestroyEvent(pressed);
}

void SocketTestProvider(std::string* out) { *out += "socket_test=ready"; }

// words[0] is the command itself, so "double 21" has two words. The return value decides whether
// the reply goes out behind "ok" or "error".
bool Double(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() != 2) {
        *reply = "usage: double N";
        return false;
    }
    *reply = std::to_string(2 * std::stoi(words[1]));
    return true;
}

TEST_F(BoardSocketTest, StatusAndRegisteredCommandsOverTheSocket) {
    // Initialised once per process, so the provider is not added again when the test is repeated
    // in the same run. The comma expression is there to give the variable a value.
    static const bool added = (BoardAddStatusProvider(SocketTestProvider), true);
    ASSERT_TRUE(added);
    BoardRegisterCommand("double", "N", Double);
    SocketClient client(path_);
    std::string status = client.Ask("status");
    EXPECT_EQ(status.rfind("ok uptime_ms=", 0), 0u) << status;
    EXPECT_NE(status.find(" socket_test=ready"), std::string::npos) << status;
    EXPECT_EQ(client.Ask("double 21"), "ok 42");
    EXPECT_EQ(client.Ask("double"), "error usage: double N");
}

TEST_F(BoardSocketTest, SeveralClientsAtOnce) {
    SocketClient first(path_);
    SocketClient second(path_);
    SocketClient leaving(path_);
    ASSERT_TRUE(first.connected() && second.connected() && leaving.connected());

    ASSERT_TRUE(first.Send("pin 7 "));             // half a line, finished later
    ASSERT_TRUE(leaving.Send("pin 8 0"));          // never finished
    leaving.Close();
    // The half lines of the other two clients are still pending or abandoned here, and neither may
    // hold up this client or mix with its text.
    EXPECT_EQ(second.Ask("battery 9000"), "ok battery=9000");
    ASSERT_TRUE(first.Send("0\n"));
    EXPECT_EQ(first.ReadLine(), "ok pin 7=0");
    EXPECT_EQ(second.Ask("pin 9 0"), "ok pin 9=0");
    EXPECT_EQ(BoardReadPin(8), 1);  // the half line of the client that left did nothing

    // A client leaving in the middle of a line must not keep the server from accepting new ones.
    SocketClient later(path_);
    EXPECT_EQ(later.Ask("pin 8 0"), "ok pin 8=0");
}

TEST_F(BoardSocketTest, AnOverlongLineIsRefusedOnceAndDropped) {
    SocketClient client(path_);
    // The rest of the long line is skipped up to its LF, so the battery command behind it is read
    // as a line of its own.
    ASSERT_TRUE(client.Send(std::string(5000, 'x') + "\n" + "battery 10000\n"));
    EXPECT_EQ(client.ReadLine(), "error line too long");
    EXPECT_EQ(client.ReadLine(), "ok battery=10000");

    // 4096 bytes is still a line.
    std::string longest(4096, 'y');
    // The limit does not count the LF. The answer repeats the whole word, so it is 22 + 4096 =
    // 4118 bytes long and may take several reads.
    EXPECT_EQ(client.Ask(longest), "error unknown command " + longest);
    // The refusal comes before the line ends.
    ASSERT_TRUE(client.Send(std::string(4097, 'z')));
    EXPECT_EQ(client.ReadLine(), "error line too long");
    // The text up to the LF still belongs to the refused line and gets no second answer; the next
    // answer is the battery's.
    ASSERT_TRUE(client.Send(" still the same line\nbattery 10100\n"));
    EXPECT_EQ(client.ReadLine(), "ok battery=10100");
}

// Linux lists the threads of a process under /proc/self/task and gives each one's name in comm.
// The kernel cuts names to 15 characters, so a longer name would never match.
bool HasThreadNamed(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "comm");
        std::string comm;
        std::getline(file, comm);
        if (comm == name) return true;
    }
    return false;
}

// The new thread names itself when it first runs.
bool ThreadAppears(const std::string& name) {
    // Up to 100 looks 10 ms apart, so a thread that never appears fails the test after about a
    // second.
    for (int tries = 0; tries < 100; ++tries) {
        if (HasThreadNamed(name)) return true;
        OsSleep(10);
    }
    return false;
}

class BoardSocketLifeTest : public ::testing::Test {
protected:
    void TearDown() override { BoardStopControlSocket(); }
    std::string HostPath(const std::string& name) const { return root_.path() + "/" + name; }

    TempRoot root_;
};

TEST_F(BoardSocketLifeTest, StartReplacesAnOldFileAndStopRemovesIt) {
    // Binding a Unix socket fails when the path already exists, even as an ordinary file, so the
    // start has to clear it away first.
    root_.Write("board.sock", "left over from an earlier run");
    std::string path = HostPath("board.sock");
    ASSERT_TRUE(BoardStartControlSocket(path));
    EXPECT_TRUE(ThreadAppears("BoardSocket"));
    EXPECT_FALSE(BoardStartControlSocket(path));  // one socket at a time
    EXPECT_EQ(SocketClient(path).Ask("pin 4 1"), "ok pin 4=1");

    BoardStopControlSocket();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(SocketClient(path).connected());
    BoardStopControlSocket();  // a second stop does nothing

    ASSERT_TRUE(BoardStartControlSocket(path));
    EXPECT_EQ(SocketClient(path).Ask("pin 4 1"), "ok pin 4=1");
}

// A script connects the moment the file appears: it is never refused,
// and the name the socket was bound under does not stay behind.
TEST_F(BoardSocketLifeTest, TheSocketAppearsOnlyOnceItListens) {
    const std::string path = HostPath("board.sock");
    for (int cycle = 0; cycle < 40; ++cycle) {
        std::atomic<bool> stop{false};
        // A value still at 0 after the join means the watcher never tried to connect, which also
        // fails the check below.
        std::atomic<int> outcome{0};  // 1 connected, -1 refused
        std::thread watcher([&] {
            // Spins without sleeping so as to connect as close as possible to the moment the file
            // appears; a pause could hide a gap between appearing and listening. The 40 cycles
            // give that gap more chances to show.
            while (!stop && !std::filesystem::exists(path)) {
            }
            if (!stop) outcome = SocketClient(path).connected() ? 1 : -1;
        });
        const bool started = BoardStartControlSocket(path);
        // If the start failed, the file would never appear and the join below would wait for ever.
        if (!started) stop = true;
        watcher.join();
        // Checked only after the join, because leaving the test with the thread still joinable
        // would end the program through std::terminate.
        ASSERT_TRUE(started);
        EXPECT_EQ(outcome.load(), 1) << "cycle " << cycle;
        EXPECT_FALSE(std::filesystem::exists(path + "~"));
        BoardStopControlSocket();
    }
}

TEST_F(BoardSocketLifeTest, StopWithClientsStillConnected) {
    std::string path = HostPath("board.sock");
    ASSERT_TRUE(BoardStartControlSocket(path));
    SocketClient client(path);
    EXPECT_EQ(client.Ask("pin 4 1"), "ok pin 4=1");
    // Leaves a line without its end in the server, so that stopping has unfinished input to
    // discard.
    ASSERT_TRUE(client.Send("pin 4"));
    BoardStopControlSocket();
    EXPECT_EQ(client.ReadLine(1000), "<none>");  // closed without an answer
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BoardSocketLifeTest, StopWithoutStartIsHarmless) {
    BoardStopControlSocket();
    EXPECT_FALSE(root_.Exists("board.sock"));
    ASSERT_TRUE(BoardStartControlSocket(HostPath("board.sock")));
    EXPECT_EQ(SocketClient(HostPath("board.sock")).Ask("battery 8100"), "ok battery=8100");
}

TEST_F(BoardSocketLifeTest, APathTooLongForASocketFailsCleanly) {
    // The name alone is as long as the whole address field, so with the folder in front the path
    // cannot fit. The start has to fail rather than bind to a shortened path.
    std::string path = HostPath(std::string(sizeof(sockaddr_un::sun_path), 'p'));
    EXPECT_FALSE(BoardStartControlSocket(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Nothing was left half started.
    ASSERT_TRUE(BoardStartControlSocket(HostPath("board.sock")));
    EXPECT_EQ(SocketClient(HostPath("board.sock")).Ask("battery 8000"), "ok battery=8000");
}

}  // namespace
