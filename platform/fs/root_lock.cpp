#include "platform/fs/root_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kLockName[] = "qes580.lock";
// A holder writes its id just after it takes the lock: a second program
// that comes in between reads again for this long before it gives up.
constexpr int kHolderReadAttempts = 50;
constexpr useconds_t kHolderReadPauseUs = 2000;

int gLockFd = -1;

long ReadHolder(int fd) {
    for (int attempt = 0; attempt < kHolderReadAttempts; ++attempt) {
        char text[32] = {};
        const ssize_t length = pread(fd, text, sizeof text - 1, 0);
        char* end = nullptr;
        const long pid = length > 0 ? std::strtol(text, &end, 10) : 0;
        if (pid > 0 && end != text && *end == '\n') return pid;
        usleep(kHolderReadPauseUs);
    }
    return 0;
}

bool WriteHolder(int fd) {
    const std::string text = std::to_string(static_cast<long>(getpid())) + "\n";
    return ftruncate(fd, 0) == 0 && pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

bool Fail(int fd, const std::string& what, long* holder, std::string* error) {
    *error = what + ": " + std::strerror(errno);
    *holder = -1;
    if (fd >= 0) close(fd);
    return false;
}

}  // namespace

bool FsLockRoot(const std::string& hostRoot, long* holder, std::string* error) {
    if (gLockFd >= 0) return true;
    const std::string path = hostRoot + "/" + kLockName;
    // Not inherited by the programs the instrument starts, which would keep
    // the root locked after it ended.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(fd, "cannot open " + path, holder, error);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return Fail(fd, "cannot lock " + path, holder, error);
        *holder = ReadHolder(fd);
        close(fd);
        return false;
    }
    if (!WriteHolder(fd)) return Fail(fd, "cannot write " + path, holder, error);
    gLockFd = fd;
    return true;
}
