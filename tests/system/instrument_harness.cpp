/*
 * Runs the instrument program as a child process in a temporary folder of its own and drives it
 * through the Unix socket board.sock, one text line per command. Start forks the program,
 * WaitReady polls its status, and Command, Answer and ListCommand all go through Exchange and
 * ReadLine, which share one socket and one receive buffer. Waits poll the status pairs or the
 * element tree until a deadline, and taps turn a tree line's box into touch commands. pid_ and
 * exitStatus_ record the child's life: a negative status means it has not been reaped yet, and
 * reaping also drops the link. ScreenLab and the free functions read windows and boxes out of the
 * tree's text lines, where the leading depth number gives the nesting.
 */
#include "tests/system/instrument_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/system/file_bytes.h"
#include "tests/system/setup_offsets.h"

#ifndef QES580_PATH
#error "QES580_PATH must name the built program"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Bounds the wait for one whole answer line, however many pieces it arrives in.
constexpr int kAnswerTimeoutMs = 30000;
constexpr size_t kLogTailChars = 12000;
constexpr int kPollMs = 20;

// An empty TMPDIR counts as unset. A long one can make Connect fail, since the socket's path lies
// below this folder and AF_UNIX paths are short.
fs::path TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? fs::path(folder) : fs::path("/tmp");
}

// Undoes the coding of ExitStatusOf: 137 reads as "killed by signal 9", 3 as "exit code 3".
std::string DescribeExit(int status) {
    if (status > 128) return "killed by signal " + std::to_string(status - 128);
    return "exit code " + std::to_string(status);
}

// "ok N": a list of N lines follows.
bool IsListHead(const std::string& answer, size_t* count) {
    // The whole answer must match: "ok 12" gives 12, while "ok page 6 Page_Voie" is a plain answer
    // and leaves count untouched.
    std::smatch match;
    if (!std::regex_match(answer, match, std::regex("ok ([0-9]+)"))) return false;
    *count = std::stoul(match[1]);
    return true;
}

// Follows the shell's convention, 128 plus the signal. The result is not negative, which leaves -1
// free to mean "not ended yet".
int ExitStatusOf(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

}  // namespace

// The name only goes into the log's file name; mkdtemp makes the folder unique by rewriting the
// pattern in place. The port lease is kept as a member, so it is held as long as this object is.
InstrumentProcess::InstrumentProcess(const std::string& name) {
    std::string pattern = (TemporaryFolder() / "qes580-sys-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    }
    work_ = pattern;
    root_ = work_ / "root";
    log_ = work_ / (name + ".log");
    ports_ = std::make_unique<PortLease>(PortLease::InstrumentPorts());
    portOffset_ = ports_->offset();
}

// The program is killed and reaped before its folder is removed, so that it cannot write there
// meanwhile. A child already reaped is not signalled, as the system may have given its number to
// another process.
InstrumentProcess::~InstrumentProcess() {
    Disconnect();
    if (pid_ > 0 && exitStatus_ < 0) {
        // The whole group, so that a child the program started goes with it.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // Any value keeps the folder, even an empty one.
    if (std::getenv("QES_KEEP_ROOT") != nullptr) {
        std::cout << "kept instrument root " << root_.string() << " (log " << log_.string()
                  << ")\n";
        return;
    }
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(work_, ignored);
}

void InstrumentProcess::PlaceFile(const std::string& relativePath, const std::string& contents) {
    fs::path path = root_ / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    // Closed before the check, because buffered bytes may only fail to reach the disk at the
    // close.
    file.close();
    if (!file) ADD_FAILURE() << "could not write " << path;
}

::testing::AssertionResult InstrumentProcess::Start(const std::vector<std::string>& extraArguments) {
    // A second start would overwrite the pid of the first child. A program that ended by itself
    // still counts as running here until a call such as Running or WaitExit reaps it.
    if (pid_ > 0 && exitStatus_ < 0) return Failure("started while it still runs");
    std::vector<std::string> arguments = {QES580_PATH,  "--root",        root_.string(),
                                          "--screen",   "none",          "--port-offset",
                                          std::to_string(portOffset_)};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must not change from here on. The
    // list is built before the fork because allocating memory in the child is not
    // async-signal-safe.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Appending lets a restart of the same object add to the log of the run before. The
    // close-on-exec flag stays off the copies made by dup2, so the program inherits just its three
    // standard streams from these two files.
    int logFd = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (logFd < 0 || nullFd < 0) return Failure("could not open the log or /dev/null");
    pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec. If the test dies, so does
        // the instrument, instead of holding its ports for the next run.
        setpgid(0, 0);
        // Linux ties this signal to the thread that called fork, so Start belongs on a thread that
        // outlives the run.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test died before the prctl call, no death signal will come any more; the changed
        // parent pid gives that away.
        if (getppid() != parent) _exit(126);
        dup2(nullFd, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // Returns only on failure. The child then writes its message to the log and leaves by
        // _exit, which skips the exit handlers and buffers copied from the test.
        execv(argv[0], argv.data());
        static const char message[] = "harness: exec of the program failed\n";
        ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        (void)written;
        _exit(127);
    }
    close(logFd);
    close(nullFd);
    // Also here, so that the group exists before the child gets to run.
    if (child > 0) setpgid(child, child);
    if (child < 0) return Failure(std::string("fork: ") + std::strerror(errno));
    pid_ = child;
    // Marks the new child as not reaped; the status of an earlier run would otherwise make it look
    // ended.
    exitStatus_ = -1;
    received_.clear();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstrumentProcess::WaitReady(int timeoutMs) {
    // Looks for an early end first, so that a crash at start is reported with its exit code
    // instead of as a time-out. The deadline is checked after each attempt, and a single status
    // exchange may itself wait up to 30 seconds, so the call can outlast timeoutMs.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last = "no answer";
    for (;;) {
        int status = -1;
        if (ReapIfExited(&status)) {
            return Failure("ended before it was ready (" + DescribeExit(status) + ")");
        }
        std::string answer, error;
        if (Exchange("status", &answer, &error)) {
            last = answer;
            std::istringstream pairs(answer);
            std::string pair;
            while (pairs >> pair) {
                // Compared as a whole word, so "ready=10" would not do.
                if (pair == "ready=1") return ::testing::AssertionSuccess();
            }
        } else {
            // Failed connections are expected until the program has opened its socket; the last
            // error is kept for the message.
            last = error;
        }
        if (Clock::now() >= deadline) {
            return Failure("not ready after " + std::to_string(timeoutMs) + " ms; last: " + last);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

::testing::AssertionResult InstrumentProcess::StartAndWaitReady(
    const std::vector<std::string>& extraArguments) {
    ::testing::AssertionResult started = Start(extraArguments);
    if (!started) return started;
    return WaitReady();
}

::testing::AssertionResult InstrumentProcess::FreshSetupWithoutChannels(std::string* setup) {
    ::testing::AssertionResult started = StartAndWaitReady();
    if (!started) return started;
    // The first run writes the setup file, and the program is stopped before the file is read and
    // changed.
    const int status = Stop();
    if (status != 0) return Failure("the first run ended with status " + std::to_string(status));
    *setup = ReadFile(root_ / "FlashDisk/qes580.cnf");
    // The size is checked before the loop below writes at fixed offsets.
    if (setup->size() != kSetupSize) return Failure("a setup file of " + std::to_string(setup->size()) + " bytes");
    // The analog and function channels' bits; the logic flags that follow
    // them are left as they are.
    for (size_t i = 0; i < 32; ++i) (*setup)[kRecordedChannels + i] = 0;
    return ::testing::AssertionSuccess();
}

std::string InstrumentProcess::Command(const std::string& line) {
    // The board says the user interface is busy when its thread did not take
    // the request within the board's own wait: the request was dropped, not
    // run, and is asked again until the one deadline.
    std::string answer, error;
    // One deadline covers all the repeats. When it has passed, the busy answer itself is returned
    // and the caller's comparison fails on it.
    for (Deadline until;;) {
        // A broken link is not retried, as the command may already have been carried out. The
        // failure is recorded here, and the caller gets an empty answer.
        if (!Exchange(line, &answer, &error)) {
            ADD_FAILURE() << "board command \"" << line << "\": " << error << "\n" << Failure("").message();
            return "";
        }
        if (answer != "error user interface busy" || !until.Pending()) return answer;
    }
}

// Returns the first line alone for a plain answer, and the head plus its N lines for a list: "ok
// 2" gives three entries.
std::vector<std::string> InstrumentProcess::Answer(const std::string& line) {
    std::vector<std::string> lines = {Command(line)};
    size_t total = 0;
    if (!IsListHead(lines[0], &total)) return lines;
    for (size_t i = 0; i < total; ++i) {
        std::string next, error;
        if (!ReadLine(&next, &error)) {
            ADD_FAILURE() << "board command \"" << line << "\": line " << i + 1 << " of " << total << ": " << error;
            // ReadLine has dropped the link by now, so the rest of this list cannot be taken for
            // the answer to the next command.
            return {};
        }
        lines.push_back(next);
    }
    return lines;
}

// Strips the head line. An empty result means either "ok 0" or a failure, and the failure is
// already recorded.
std::vector<std::string> InstrumentProcess::ListCommand(const std::string& line) {
    std::vector<std::string> lines = Answer(line);
    if (lines.empty()) return lines;
    size_t count = 0;
    if (!IsListHead(lines[0], &count)) {
        ADD_FAILURE() << "board command \"" << line << "\" answered \"" << lines[0] << "\"";
        return {};
    }
    lines.erase(lines.begin());
    return lines;
}

std::map<std::string, std::string> InstrumentProcess::Status() {
    std::string answer = Command("status");
    std::istringstream words(answer);
    std::string word;
    if (!(words >> word) || word != "ok") {
        ADD_FAILURE() << "status answered \"" << answer << "\"";
        return {};
    }
    std::map<std::string, std::string> pairs;
    while (words >> word) {
        size_t equals = word.find('=');
        // Words without an equals sign are skipped. The split is at the first one, so "a=b=c"
        // gives key a and value "b=c".
        if (equals == std::string::npos) continue;
        pairs[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return pairs;
}

std::vector<std::string> InstrumentProcess::ThreadNames() const {
    std::vector<std::string> names;
    if (pid_ <= 0) return names;
    std::error_code error;
    fs::directory_iterator tasks("/proc/" + std::to_string(pid_) + "/task", error);
    // Threads may end during the walk. The error_code forms turn that into the end of the loop
    // instead of an exception.
    for (; !error && tasks != fs::directory_iterator(); tasks.increment(error)) {
        std::ifstream comm(tasks->path() / "comm");
        std::string name;
        if (!std::getline(comm, name)) continue;  // the thread ended meanwhile
        // For a name of blanks alone the search gives npos, and npos + 1 is 0, so the whole name
        // is erased.
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        names.push_back(name);
    }
    return names;
}

std::string InstrumentProcess::Log() const {
    std::ifstream file(log_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Also reaps the child if it has ended, which makes its status known to later calls.
bool InstrumentProcess::Running() {
    int status = -1;
    return pid_ > 0 && !ReapIfExited(&status);
}

// Returns -1 if the program still runs at the deadline; it is left running, and the caller decides
// what follows.
int InstrumentProcess::WaitExit(int timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = -1;
    while (!ReapIfExited(&status)) {
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// Asks with the given signal first and uses SIGKILL only after timeoutMs. Having nothing to stop
// is a test failure, so a program that crashed earlier does not pass unnoticed; its status is
// returned, or -1 if none was started.
int InstrumentProcess::Stop(int signal, int timeoutMs) {
    int status = -1;
    if (pid_ <= 0 || ReapIfExited(&status)) {
        ADD_FAILURE() << Failure("asked to stop, but it is not running").message();
        return status;
    }
    kill(pid_, signal);
    status = WaitExit(timeoutMs);
    if (status >= 0) return status;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int waitStatus = 0;
    waitpid(pid_, &waitStatus, 0);
    // This waitpid bypasses ReapIfExited, so the status must be stored here: a child can be
    // collected only once, and later calls rely on the stored value.
    exitStatus_ = ExitStatusOf(waitStatus);
    Disconnect();
    ADD_FAILURE() << Failure("still running " + std::to_string(timeoutMs) + " ms after signal " +
                             std::to_string(signal) + "; killed")
                         .message();
    return exitStatus_;
}

// Collects the child without blocking and remembers its status, so that repeated calls give the
// same answer. False means still running or not started.
bool InstrumentProcess::ReapIfExited(int* exitStatus) {
    if (pid_ <= 0) return false;
    if (exitStatus_ < 0) {
        int waitStatus = 0;
        if (waitpid(pid_, &waitStatus, WNOHANG) != pid_) return false;
        exitStatus_ = ExitStatusOf(waitStatus);
        Disconnect();
    }
    *exitStatus = exitStatus_;
    return true;
}

bool InstrumentProcess::Connect(std::string* error) {
    std::string path = (root_ / "board.sock").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs room too: with the 108 bytes Linux gives sun_path, 107 characters
    // is the longest path.
    if (path.size() >= sizeof address.sun_path) {
        *error = "socket path too long for AF_UNIX: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        *error = "connect " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    socket_ = fd;
    received_.clear();
    return true;
}

// Clears the buffer along with the socket, since half a line from the old link would corrupt the
// first answer on the next. It may be called with no link open.
void InstrumentProcess::Disconnect() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    received_.clear();
}

// A link the program closed (a restart, an idle time-out) is found before a
// command is sent on it, so that no command is ever sent twice.
bool InstrumentProcess::ConnectionIsOpen() {
    if (socket_ < 0) return false;
    pollfd check{socket_, POLLIN, 0};
    // Nothing to read and no hang-up within a zero wait: the link is idle and open.
    if (poll(&check, 1, 0) <= 0) return true;
    if ((check.revents & (POLLHUP | POLLERR)) != 0) return false;
    char byte;
    // A readable socket may hold data or the end of the stream. Peeking tells them apart without
    // taking a byte: 0 means the other side closed.
    return recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool InstrumentProcess::Exchange(const std::string& line, std::string* answer,
                                 std::string* error) {
    if (!ConnectionIsOpen()) {
        Disconnect();
        if (!Connect(error)) return false;
    }
    std::string request = line + "\n";
    // MSG_NOSIGNAL turns a closed link into an error; SIGPIPE would otherwise end the whole test
    // program. A partial send counts as a failure, as half a command is no command.
    if (send(socket_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        *error = std::string("send: ") + std::strerror(errno);
        Disconnect();
        return false;
    }
    return ReadLine(answer, error);
}

bool InstrumentProcess::ReadLine(std::string* answer, std::string* error) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    for (;;) {
        // Serves buffered lines before it reads the socket. If "ok 2\na\nb\n" arrives in one
        // piece, this call returns "ok 2" and the next two return a and b without waiting.
        size_t end = received_.find('\n');
        if (end != std::string::npos) {
            *answer = received_.substr(0, end);
            received_.erase(0, end + 1);
            return true;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        pollfd wait{socket_, POLLIN, 0};
        // The time left is tested first because poll takes a negative time-out as "wait for ever".
        if (left <= 0 || poll(&wait, 1, left) <= 0) {
            *error = "no answer within " + std::to_string(kAnswerTimeoutMs) + " ms";
            Disconnect();
            return false;
        }
        char buffer[4096];
        ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            *error = got == 0 ? "the program closed the link before answering"
                              : std::string("recv: ") + std::strerror(errno);
            Disconnect();
            return false;
        }
        received_.append(buffer, static_cast<size_t>(got));
    }
}

::testing::AssertionResult InstrumentProcess::Failure(const std::string& what) const {
    // Puts the end of the log into the message, at most the last 12000 characters, as the cause of
    // a failure usually stands there.
    std::string log = Log();
    if (log.size() > kLogTailChars) log = "...\n" + log.substr(log.size() - kLogTailChars);
    return ::testing::AssertionFailure()
           << what << "\n(root " << root_.string() << ", port offset " << portOffset_
           << ")\n--- " << log_.string() << " ---\n"
           << log << "--- end of log ---";
}

InstrumentProcess::Deadline::Deadline(int timeoutMs) : end_(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}

bool InstrumentProcess::Deadline::Pending() const { return Clock::now() < end_; }

void InstrumentProcess::Deadline::Pause() const { std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs)); }

// The state is tried before the clock is read, so even a time-out of 0 gives one look. A slow
// state function can carry the wait past its deadline.
bool InstrumentProcess::WaitUntil(const std::function<bool()>& state, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (state()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

bool InstrumentProcess::WaitStatus(const std::string& key, const std::string& value, int timeoutMs) {
    return WaitUntil(
        [&] {
            const std::map<std::string, std::string> pairs = Status();
            // A key the status lacks counts as not yet equal, and the wait goes on.
            const auto found = pairs.find(key);
            return found != pairs.end() && found->second == value;
        },
        timeoutMs);
}

bool InstrumentProcess::WaitLoopPasses(int passes, int timeoutMs) {
    const auto count = [this] { return std::strtoull(Status()["loop_passes"].c_str(), nullptr, 10); };
    // The target is relative to the count at the call: at 500 passes, asking for 2 waits for 502.
    // Work queued by an earlier command then has had its turn.
    const unsigned long long until = count() + static_cast<unsigned long long>(passes);
    return WaitUntil([&] { return count() >= until; }, timeoutMs);
}

bool InstrumentProcess::WaitPage(int page, int timeoutMs) {
    return WaitStatus("page", std::to_string(page), timeoutMs);
}

::testing::AssertionResult InstrumentProcess::MovesOnWhileMediumWaits(const std::string& waiting, int page) {
    if (!WaitUntil([&] { return Status()[waiting] != "0"; })) {
        return ::testing::AssertionFailure() << "no access of the medium began: " << Command("status");
    }
    const auto count = [this](const char* key) { return std::strtoull(Status()[key].c_str(), nullptr, 10); };
    const unsigned long long ticks = count("tick_passes");
    const unsigned long long frames = count("frames");
    // Both counters must grow by more than 200, so neither the tick nor the drawing can stand
    // still behind the other.
    if (!WaitUntil([&] { return count("tick_passes") > ticks + 200 && count("frames") > frames + 200; })) {
        return ::testing::AssertionFailure() << "the tick or the frames stood still: " << Command("status");
    }
    const std::string shown = Command("page " + std::to_string(page));
    if (shown.rfind("ok", 0) != 0 || !WaitPage(page)) {
        return ::testing::AssertionFailure() << "the screen stood still (" << shown << "): " << Command("status");
    }
    // Looked at last: if the access had already ended, the progress seen above would prove nothing
    // about a waiting medium.
    if (Status()[waiting] == "0") {
        return ::testing::AssertionFailure() << "the medium's access ended before the test looked";
    }
    return ::testing::AssertionSuccess();
}

int DepthOf(const std::string& treeLine) { return std::atoi(treeLine.c_str()); }

// The last " @" is used because quoted text earlier in the line may contain one. False means no
// box of four numbers was found, and the outputs may then be partly written.
bool BoxOf(const std::string& treeLine, int* x, int* y, int* w, int* h) {
    const size_t at = treeLine.rfind(" @");
    return at != std::string::npos && std::sscanf(treeLine.c_str() + at, " @%d,%d,%d,%d", x, y, w, h) == 4;
}

bool HasSize(const std::string& treeLine) { return treeLine.find("@0,0,0,0") == std::string::npos; }


TreeElement ParseTreeLine(const std::string& line) {
    TreeElement e;
    char type[64] = {}, name[128] = {}, shown[32] = {};
    // Each width is one less than its buffer, leaving room for the terminating zero. A line
    // without these four fields returns with its name, text and box not filled in.
    if (std::sscanf(line.c_str(), "%d %63s %127s %31s", &e.depth, type, name, shown) != 4) return e;
    e.type = type;
    e.name = name;
    e.visible = std::string(shown) == "visible";
    // From the first quote to the last, so a text that contains quotes itself is kept whole.
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open != std::string::npos && close > open) e.text = line.substr(open + 1, close - open - 1);
    const size_t at = line.rfind(" @");
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &e.x, &e.y, &e.w, &e.h);
    return e;
}

// Picks out a window's line and everything nested below it, skipping collapsed branches. With the
// window at depth 2, the following lines of depth 3 and 4 are taken and the next line of depth 2
// ends it.
std::vector<std::string> ShownWindow(const std::vector<std::string>& tree, const std::string& className) {
    std::vector<std::string> window;
    int depth = -1;
    int collapsed = -1;
    for (const std::string& line : tree) {
        if (collapsed >= 0 && DepthOf(line) > collapsed) continue;
        // Reached once the walk has left a collapsed branch; this line may itself start another
        // one.
        collapsed = line.find(" collapsed ") != std::string::npos ? DepthOf(line) : -1;
        if (collapsed >= 0) continue;
        if (line.find(" " + className + " ") != std::string::npos) {
            // Starts the list afresh, so of several windows of one class the last in the tree is
            // returned.
            window.assign(1, line);
            depth = DepthOf(line);
        } else if (depth >= 0 && DepthOf(line) > depth) {
            window.push_back(line);
        } else {
            depth = -1;
        }
    }
    return window;
}

namespace {

bool TreeHolds(const std::vector<std::string>& tree, const std::string& text) {
    return std::any_of(tree.begin(), tree.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// What a finger can press: shown, and as big as a fingertip each way.
bool Touchable(const std::string& line) {
    int x = 0, y = 0, w = 0, h = 0;
    return line.find(" visible ") != std::string::npos && BoxOf(line, &x, &y, &w, &h) && w >= 44 && h >= 44;
}

}  // namespace

bool InstrumentProcess::WaitTreeHas(const std::string& text, int timeoutMs) {
    return WaitUntil([&] { return TreeHolds(ListCommand("tree"), text); }, timeoutMs);
}

bool InstrumentProcess::WaitTreeLacks(const std::string& text, int timeoutMs) {
    return WaitUntil([&] { return !TreeHolds(ListCommand("tree"), text); }, timeoutMs);
}

namespace {

// The status bar's remote-mode cover: a full-screen rectangle among the
// status grid's own children, shown while the screen is locked.
bool RemoteCoverShown(const std::vector<std::string>& tree) {
    int statusDepth = -1;
    for (const std::string& line : tree) {
        const int depth = DepthOf(line);
        if (statusDepth < 0) {
            if (line.find(" Grid grdStatus ") != std::string::npos) statusDepth = depth;
            continue;
        }
        // A line no deeper than the status grid lies outside it, so the cover can no longer
        // follow. Deeper descendants are passed over, as only direct children count.
        if (depth <= statusDepth) return false;
        if (depth == statusDepth + 1 && line.find(" Rectangle - visible @0,0,1024,600") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

// The status flag alone is not enough, as the cover may still be on the screen and catch the
// touch. Each of the two waits has the full timeoutMs.
bool InstrumentProcess::WaitLocal(int timeoutMs) {
    return WaitStatus("remote", "0", timeoutMs) &&
           WaitUntil([&] { return !RemoteCoverShown(ListCommand("tree")); }, timeoutMs);
}

std::string InstrumentProcess::ShownLine(const std::string& name) {
    // Two controls of one screen can hold elements of one name (a page and
    // the value strip beside it): the finger goes to the one shown.
    std::string shown;
    for (const std::string& line : ListCommand("tree")) {
        if (line.find(" " + name + " ") != std::string::npos && Touchable(line)) shown = line;
    }
    return shown;
}

bool InstrumentProcess::WaitShown(const std::string& name, int timeoutMs) {
    return WaitUntil([&] { return !ShownLine(name).empty(); }, timeoutMs);
}

// The box @100,200,50,44 gives "125 222", the form the touch command takes. A line without a box
// gives an empty string.
std::string InstrumentProcess::CentreOf(const std::string& treeLine) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!BoxOf(treeLine, &x, &y, &w, &h)) return "";
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
}

bool InstrumentProcess::WaitSettled(int timeoutMs) {
    return WaitUntil(
        [&] {
            const std::map<std::string, std::string> pairs = Status();
            const auto fading = pairs.find("fading");
            // A status without the fading key counts as settled.
            return fading == pairs.end() || fading->second == "0";
        },
        timeoutMs);
}

::testing::AssertionResult InstrumentProcess::TapAt(const std::string& point) {
    // A window that fades in or out opens no other: the finger waits.
    if (!WaitSettled()) return ::testing::AssertionFailure() << "a pop-up window still fades after " << kWaitMs << " ms";
    const std::string down = Command("touch down " + point);
    // Sent even if the press was refused, so that no finger stays down for the next tap; both
    // answers are judged afterwards.
    const std::string up = Command("touch up");
    if (down == "ok touch down " + point + " taken" && up == "ok touch up " + point + " taken")
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a finger at " << point << ": \"" << down << "\", then \"" << up
                                         << "\"";
}

::testing::AssertionResult InstrumentProcess::TapAt(int x, int y) {
    return TapAt(std::to_string(x) + " " + std::to_string(y));
}

::testing::AssertionResult InstrumentProcess::TapLine(const std::string& treeLine) {
    const std::string centre = CentreOf(treeLine);
    if (centre.empty()) return ::testing::AssertionFailure() << "no box in the tree line: " << treeLine;
    return TapAt(centre);
}

::testing::AssertionResult InstrumentProcess::TapWhenShown(const std::string& name, int timeoutMs) {
    std::string line;
    // The condition keeps the very line that satisfied it, so the tap goes to the box that was
    // seen as shown and large enough.
    if (!WaitUntil([&] { return !(line = ShownLine(name)).empty(); }, timeoutMs))
        return ::testing::AssertionFailure() << name << " is not a shown key after " << timeoutMs << " ms";
    ::testing::AssertionResult tapped = TapLine(line);
    if (!tapped) return ::testing::AssertionFailure() << name << ": " << tapped.message();
    return tapped;
}

::testing::AssertionResult InstrumentProcess::TouchElement(const std::string& name) { return TapWhenShown(name); }

std::vector<std::string> ScreenLab::Window(const std::string& className) {
    return ShownWindow(process_.ListCommand("tree"), className);
}

bool ScreenLab::WaitWindow(const std::string& className, bool shown, int timeoutMs) {
    // Emptiness is compared with shown: true waits for the window to appear, false for it to go.
    return process_.WaitUntil([&] { return Window(className).empty() != shown; }, timeoutMs);
}

// Taps the first element of that name inside the window. It needs only a box that is not all
// zeros, so keys smaller than 44 pixels can be tapped here, unlike through TouchElement.
bool ScreenLab::Tap(const std::string& className, const std::string& name) {
    if (!process_.WaitSettled()) return false;
    for (const std::string& line : Window(className))
        if (line.find(" " + name + " ") != std::string::npos && HasSize(line)) return process_.TapLine(line);
    return false;
}

// The quotes make the text match whole: "1" does not hit a key labelled "10".
bool ScreenLab::TapText(const std::string& className, const std::string& text) {
    if (!process_.WaitSettled()) return false;
    for (const std::string& line : Window(className))
        if (line.find("\"" + text + "\"") != std::string::npos && HasSize(line)) return process_.TapLine(line);
    return false;
}

// Types one key at a time and stops at the first character that neither page offers. The page
// reached for one character stays open for the next, so each is tried on the current page first.
bool ScreenLab::Type(const std::string& text) {
    for (char c : text) {
        const std::string key(1, c);
        if (TapText("Wnd_Texte", key)) continue;
        // The other page of letters and signs, then the key.
        if (!TapText("Wnd_Texte", "1a") && !TapText("Wnd_Texte", "A")) return false;
        if (!TapText("Wnd_Texte", key)) return false;
    }
    return true;
}
