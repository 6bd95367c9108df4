// The program as a command on the lab's machine: what it says on standard
// error when it starts, falls back and ends, the arguments it refuses, and
// the one instrument a root may hold.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Starts the program with chosen arguments, files and environment, and judges it by its log, its
// exit code and the sockets it holds. Occurrences counts a message, so a test can ask for exactly
// one, and StartLine cuts out the line that names the ports. ListensOn asks /proc, since a log
// line alone does not prove that a port is served. PortHolder and UnsetVariable have to be in
// place before the start they are meant to affect. The closing message comes at shutdown, so tests
// of it read the log after Stop.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The start line, or "" when the log holds none.
std::string StartLine(const std::string& log) {
    std::smatch line;
    return std::regex_search(log, line, std::regex("qes580: QES5[68]0 ready;[^\n]*")) ? line.str() : "";
}

// A listening socket on a loopback port, as another program would hold it.
class PortHolder {
public:
    explicit PortHolder(int port) {
        // SOCK_CLOEXEC keeps a program started while this socket is open from inheriting it; an
        // inherited copy would go on holding the port after Release.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        holding_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 1) == 0;
    }
    ~PortHolder() { Release(); }
    bool holding() const { return holding_; }
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool holding_ = false;
};

// Whether the process itself listens on the TCP port: one of its sockets is
// a listener of /proc/net/tcp on that port. Another program that takes the
// port meanwhile does not count.
bool ListensOn(pid_t pid, int port) {
    std::set<std::string> sockets;
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    // A descriptor may close while the list is read. Its read_symlink then fails with an empty
    // target, which is passed over, and the increment sets `error` anew before the loop tests it.
    // If the process is gone the set stays empty and the answer is false.
    for (fs::directory_iterator entry(descriptors, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string target = fs::read_symlink(entry->path(), error).string();
        // "socket:[12345]" is 14 characters, 8 before the inode and one after it, so 14 - 9 leaves
        // the 5 digits.
        if (target.rfind("socket:[", 0) == 0) sockets.insert(target.substr(8, target.size() - 9));
    }
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column heads
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // The queue pair and the timer pair are each joined by a colon and read as one word, which
        // makes the inode the tenth.
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const size_t colon = local.find(':');
        constexpr const char* kListen = "0A";
        if (colon == std::string::npos || state != kListen || sockets.count(inode) == 0) continue;
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) return true;
    }
    return false;
}

bool ListensWithin(pid_t pid, int port, std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        // The port is checked before the time, so even a limit of 0 gets one look.
        if (ListensOn(pid, port)) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// An environment variable taken away for a scope.
class UnsetVariable {
public:
    // The value is copied before unsetenv, which may invalidate getenv's pointer. The name is kept
    // as a bare pointer and must outlive the object, as a literal does.
    explicit UnsetVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
        unsetenv(name);
    }
    ~UnsetVariable() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(CommandLine, TheStartLineNamesTheRootTheSocketAndThePortsItBound) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    const std::string line = StartLine(instrument.Log());
    const std::string root = instrument.root().string() + "/";
    std::smatch ports;
    // regex_match has to cover the whole line, so extra text at either end fails. The matches
    // point into `line`, which must stay unchanged while `ports` is in use.
    ASSERT_TRUE(std::regex_match(line, ports,
                                 std::regex("qes580: QES580 ready; root (.+); board (.+); link ([0-9]+), "
                                            "modbus ([0-9]+), http ([0-9]+), live ([0-9]+); vnc ([0-9]+)")))
        << instrument.Log();
    EXPECT_EQ(ports[1], root);
    EXPECT_EQ(ports[2], root + "board.sock");
    EXPECT_EQ(std::stoi(ports[3]), instrument.Port(23));
    EXPECT_EQ(std::stoi(ports[4]), instrument.Port(502));
    EXPECT_EQ(std::stoi(ports[5]), instrument.Port(8080));
    EXPECT_EQ(std::stoi(ports[6]), instrument.Port(8181));
    EXPECT_EQ(std::stoi(ports[7]), instrument.Port(5900));
    // 5900 is not in this list: the vnc port is checked as printed, not as listened on.
    for (int port : {23, 502, 8080, 8181}) {
        EXPECT_TRUE(ListensOn(instrument.pid(), instrument.Port(port))) << "the port named is the one it serves: " << port;
    }

    ASSERT_EQ(instrument.Stop(), 0);
    const std::string log = instrument.Log();
    EXPECT_EQ(Occurrences(log, "qes580: settings saved; exit code 0\n"), 1u) << log;
    EXPECT_EQ(Occurrences(log, " ready;"), 1u) << log;
}

TEST(CommandLine, PortsHeldByAnotherProgramAreNamedAndTheInstrumentRunsOn) {
    // `consequence` ends the server's log line, and `retries` says what must follow once the ports
    // are free: link and modbus bind after all, http and live stay off.
    const struct {
        const char* server;
        int port;
        const char* consequence;
        bool retries;
    } cases[] = {
        {"link", 23, "retrying", true},
        {"modbus", 502, "retrying", true},
        {"http", 8080, "not served", false},
        {"live", 8181, "not served", false},
    };
    InstrumentProcess instrument;
    // Held by pointer, because a growing vector would copy a PortHolder and the copy's descriptor
    // would be closed twice.
    std::vector<std::unique_ptr<PortHolder>> holders;
    for (const auto& c : cases) {
        holders.push_back(std::make_unique<PortHolder>(instrument.Port(c.port)));
        ASSERT_TRUE(holders.back()->holding()) << c.server;
    }
    ASSERT_TRUE(instrument.StartAndWaitReady());
    const std::string log = instrument.Log();
    for (const auto& c : cases) {
        const std::string said = "qes580: " + std::string(c.server) + " port " + std::to_string(instrument.Port(c.port)) +
                                 ": Address already in use; " + c.consequence + "\n";
        EXPECT_EQ(Occurrences(log, said), 1u) << log;
    }
    // "board.sock; " is 12 characters, so the text compared starts right behind it. With all four
    // ports held it says "no server" where the list would be, and still names vnc.
    EXPECT_EQ(StartLine(log).substr(StartLine(log).rfind("board.sock; ") + 12),
              "no server; vnc " + std::to_string(instrument.Port(5900)))
        << log;

    // The destructors free the four ports while the instrument runs, which gives the retrying
    // servers their chance.
    holders.clear();
    for (const auto& c : cases) {
        if (!c.retries) continue;
        EXPECT_TRUE(ListensWithin(instrument.pid(), instrument.Port(c.port), std::chrono::milliseconds(InstrumentProcess::kWaitMs))) << c.server;
    }
    // By now a server that tried again would have bound its port too.
    for (const auto& c : cases) {
        if (c.retries) continue;
        EXPECT_FALSE(ListensOn(instrument.pid(), instrument.Port(c.port))) << c.server;
    }
    EXPECT_EQ(instrument.Status()["ready"], "1");
    EXPECT_EQ(instrument.Stop(), 0);
}

TEST(CommandLine, ASecondStartOnTheSameRootEndsAtOnceAndLeavesTheFirstAlone) {
    InstrumentProcess first("first");
    InstrumentProcess second("second");
    ASSERT_TRUE(first.StartAndWaitReady());
    // A socket file removed and bound again under the same name is a new file, so its inode number
    // is noted here and compared after the second start.
    struct stat socketBefore {};
    ASSERT_EQ(stat((first.root() / "board.sock").c_str(), &socketBefore), 0);

    ASSERT_TRUE(second.Start({"--root", first.root().string()}));
    EXPECT_EQ(second.WaitExit(InstrumentProcess::kWaitMs), 1) << second.Log();
    EXPECT_NE(second.Log().find("qes580: root " + first.root().string() + " is in use by process " +
                                std::to_string(first.pid()) + "\n"),
              std::string::npos)
        << second.Log();

    struct stat socketAfter {};
    ASSERT_EQ(stat((first.root() / "board.sock").c_str(), &socketAfter), 0);
    EXPECT_EQ(socketAfter.st_ino, socketBefore.st_ino) << "the first one's socket was replaced";
    EXPECT_EQ(first.Status()["ready"], "1");
    // A failed save would end the first with code 1, so 0 also shows that its settings could still
    // be written.
    EXPECT_EQ(first.Stop(), 0) << first.Log();
}

TEST(CommandLine, HelpAndRefusedArgumentsTouchNoRoot) {
    // Help ends with 0 and a refused argument with 2, and the usage text is expected once in both.
    // The offset limit is 65535 - 8181 = 57354; with 57355 the highest server port would be 65536,
    // which does not exist.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* said;
    } cases[] = {
        {{"--help"}, 0, "  --port-offset N  added to every port the instrument opens, 0 to 57354 (default 0)\n"},
        {{"--colour", "red"}, 2, "qes580: unknown option --colour\n"},
        {{"--model", "570"}, 2, "qes580: --model must be 580 or 560\n"},
        {{"--port-offset", "60000"}, 2, "qes580: --port-offset must be 0 to 57354\n"},
        // The highest instrument port, 8181, must stay a port: 57354 is the last offset.
        {{"--port-offset", "57355"}, 2, "qes580: --port-offset must be 0 to 57354\n"},
        {{"--port-offset", "-1"}, 2, "qes580: --port-offset must be 0 to 57354\n"},
        {{"--screen"}, 2, "qes580: --screen needs a value\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        InstrumentProcess instrument;
        ASSERT_TRUE(instrument.Start(c.arguments));
        EXPECT_EQ(instrument.WaitExit(InstrumentProcess::kWaitMs), c.exitCode);
        const std::string log = instrument.Log();
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_EQ(Occurrences(log, "usage: qes580 [--root DIR]"), 1u) << log;
        // Arguments must be judged before anything is created, so not even the root directory may
        // appear.
        EXPECT_FALSE(fs::exists(instrument.root())) << log;
    }
}

TEST(CommandLine, AWindowWithoutADisplayEndsWithCodeOne) {
    // A forced driver may need no display at all, and then the failure expected below would not
    // come.
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) GTEST_SKIP() << "SDL's video driver is forced here";
    // Both variables are removed before Start, since a process gets its environment when it is
    // started.
    UnsetVariable display("DISPLAY");
    UnsetVariable wayland("WAYLAND_DISPLAY");
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.Start({"--screen", "window"}));
    EXPECT_EQ(instrument.WaitExit(InstrumentProcess::kWaitMs), 1);
    const std::string log = instrument.Log();
    EXPECT_NE(log.find("qes580: --screen window: no usable display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(instrument.root() / "board.sock")) << "nothing started";
}

TEST(CommandLine, StartUpFallbacksAreSaidOnce) {
    InstrumentProcess instrument;
    instrument.PlaceFile("board.json", R"({ "fpga_configured": false, "colour": "red" })");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_EQ(instrument.Status()["demo"], "1");
    ASSERT_EQ(instrument.Stop(), 0);
    const std::string log = instrument.Log();
    EXPECT_EQ(Occurrences(log, "qes580: board.json: unknown key \"colour\" ignored\n"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "qes580: the FPGA is not configured and FlashDisk/xcqes580.bit is missing; "
                               "running on demonstration frames\n"),
              1u)
        << log;
    // The first count pins the whole message for `colour`. This shorter text would match a
    // complaint about any key, so a total of 1 shows that fpga_configured was accepted.
    EXPECT_EQ(Occurrences(log, "board.json: unknown key"), 1u) << "its own keys are known: " << log;
}

// A directory in the temporary file's place cannot be opened for writing, so this one save fails
// whatever rights the user has, where a read-only file would not stop the superuser.
TEST(CommandLine, TheShutdownLineNamesTheSaveThatFailed) {
    InstrumentProcess instrument;
    // The setup is written through a temporary file of this name.
    fs::create_directories(instrument.root() / "FlashDisk/qes580.cnf.tmp");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    ASSERT_EQ(instrument.Stop(), 1) << "a failed save ends the program as a failure";
    const std::string log = instrument.Log();
    // The error number is left open and the rest is fixed; the leading line break makes the
    // message start a line of its own.
    EXPECT_TRUE(std::regex_search(log, std::regex("\nqes580: saving qes580\\.cnf \\(error [0-9]+\\) failed; exit code 1\n")))
        << log;
    EXPECT_EQ(Occurrences(log, "settings saved"), 0u) << log;
    // file_size throws if the file is missing, which GoogleTest reports as a failure, so this
    // checks both that the file was written and its length.
    EXPECT_EQ(fs::file_size(instrument.root() / "FlashDisk/qes580.bbb"), 1920u) << "the other saves went on";
}

}  // namespace
