#pragma once

// The built program run as a lab runs the instrument: a separate process on a
// root of its own, reached only through the board socket, the network ports,
// the files on the root and /proc. Nothing here links with the program.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class InstrumentProcess {
public:
    // name: the log file's name in the work folder, to tell two instruments apart.
    explicit InstrumentProcess(const std::string& name = "qes580");
    ~InstrumentProcess();
    InstrumentProcess(const InstrumentProcess&) = delete;
    InstrumentProcess& operator=(const InstrumentProcess&) = delete;

    // The root does not exist until a file is placed or the program creates it.
    const std::filesystem::path& root() const { return root_; }
    int portOffset() const { return portOffset_; }
    int Port(int instrumentPort) const { return instrumentPort + portOffset_; }
    pid_t pid() const { return pid_; }

    // relativePath is below the root, e.g. "board.json" or "FlashDisk/x.reg".
    void PlaceFile(const std::string& relativePath, const std::string& contents);

    // Start only spawns, so that several instruments come up at once;
    // WaitReady waits for `ready=1`. Either fails with the program's log.
    // Start may be called again once the program has exited (same root).
    ::testing::AssertionResult Start(const std::vector<std::string>& extraArguments = {});
    ::testing::AssertionResult WaitReady(int timeoutMs = 30000);
    ::testing::AssertionResult StartAndWaitReady(
        const std::vector<std::string>& extraArguments = {});

    // One line to the board socket, its one answer line back (without LF).
    // A broken link is reported as a test failure and answered with "".
    std::string Command(const std::string& line);
    // A command whose answer is a list ("ok N" and N more lines, as `tree`):
    // the N lines; empty (and a failure) unless it answers "ok N".
    std::vector<std::string> ListCommand(const std::string& line);
    // Any command's whole answer: its line, followed by the N lines of a
    // list when the line is "ok N".
    std::vector<std::string> Answer(const std::string& line);
    // The key=value pairs of `status`; empty (and a failure) unless it answers "ok".
    std::map<std::string, std::string> Status();
    // Waits until `status` names page as the one shown.
    bool WaitPage(int page, int timeoutMs = 8000);
    // Touches the middle of the element `tree` names, which must be shown
    // and at least 44 px each way, as a finger would: down, then up.
    ::testing::AssertionResult TouchElement(const std::string& name);

    std::vector<std::string> ThreadNames() const;
    std::string Log() const;
    bool Running();

    // The exit status (exit code, or 128 + signal), or -1 while it still runs
    // after timeoutMs. For programs that end by themselves (the power key).
    int WaitExit(int timeoutMs);
    // Sends the signal and waits; on time-out kills it with SIGKILL and fails.
    int Stop(int signal = SIGTERM, int timeoutMs = 10000);

private:
    bool Connect(std::string* error);
    void Disconnect();
    bool Exchange(const std::string& line, std::string* answer, std::string* error);
    bool ReadLine(std::string* line, std::string* error);
    bool ConnectionIsOpen();
    bool ReapIfExited(int* exitStatus);
    ::testing::AssertionResult Failure(const std::string& what) const;

    std::filesystem::path work_;
    std::filesystem::path root_;
    std::filesystem::path log_;
    int portOffset_ = 0;
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    int socket_ = -1;
    std::string received_;  // bytes after the last answer line
};
