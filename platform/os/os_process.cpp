/*
 * Starts and stops child processes, and can replace the program itself by a fresh run of its own
 * command line. The restart needs OsKeepProgramCommandLine called first; without a kept path and
 * arguments, or after OsRefuseRestart, it returns at once.
 */
#include "platform/os/os_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/os_time.h"

extern char** environ;

long OsStartProcess(const char* hostPath, const char* const* args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(hostPath));
    for (const char* const* arg = args; arg && *arg; ++arg) argv.push_back(const_cast<char*>(*arg));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, hostPath, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

bool OsStopProcess(long pid, uint32_t timeoutMs) {
    // The -1 of a failed start must not reach kill, where zero and negative ids address groups of
    // processes.
    if (pid <= 0) return false;
    kill(static_cast<pid_t>(pid), SIGTERM);
    const uint64_t end = OsUptimeMs() + timeoutMs;
    while (true) {
        int status = 0;
        pid_t done = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        // An error from waitpid, such as for a child already reaped, counts as ended too.
        if (done == pid || done < 0) return true;
        if (OsUptimeMs() >= end) break;
        OsSleep(10);
    }
    // SIGKILL cannot be caught, and the wait after it reaps the child so that no zombie stays. The
    // result false tells that the child did not end in time.
    kill(static_cast<pid_t>(pid), SIGKILL);
    waitpid(static_cast<pid_t>(pid), nullptr, 0);
    return false;
}

namespace {

std::string gProgramPath;
std::vector<std::string> gProgramArguments;
std::atomic<bool> gRestartRefused{false};

// Every descriptor but the standard three closes on the restart: the
// root's lock, the sockets and the files of the old run go with it.
void CloseOnExecAll() {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    const int own = dirfd(fds);
    while (dirent* entry = readdir(fds)) {
        // The entries "." and ".." turn into 0 and are skipped with the standard three.
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != own) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    closedir(fds);
}

}  // namespace

void OsKeepProgramCommandLine(const char* hostPath, const char* const* argv) {
    gProgramPath = hostPath ? hostPath : "";
    gProgramArguments.clear();
    for (const char* const* arg = argv; arg && *arg; ++arg) gProgramArguments.emplace_back(*arg);
}

void OsRefuseRestart() { gRestartRefused = true; }

void OsRestartProgram() {
    if (gRestartRefused || gProgramPath.empty() || gProgramArguments.empty()) return;
    std::vector<char*> argv;
    for (std::string& arg : gProgramArguments) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The descriptors are marked, not closed: if execv fails, the program goes on with them open.
    CloseOnExecAll();
    execv(gProgramPath.c_str(), argv.data());
}
