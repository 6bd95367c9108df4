#pragma once

// The one allocator of the ports a test opens, or makes a program it starts
// open: a lease on a port offset whose every port (offset + each of the given
// instrument ports, TCP and UDP) is held by no other test that runs at the
// same time, in this process or any other (ctest -j runs many). Each port
// has a lock file under /tmp/qes580-ports; the lease holds an exclusive
// flock on the file of every port it covers for as long as it lives, and
// the kernel lets go of it when the process ends however it ends. A port
// something outside the tests holds (bind fails) is skipped as well.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

class PortLease {
public:
    // ports: the instrument's own port numbers (23, 123, 502...); the lease
    // finds an offset in [10000, 40000) that leaves every one of them free.
    explicit PortLease(std::vector<int> ports) : ports_(std::move(ports)) {
        mkdir(kFolder, 0777);
        chmod(kFolder, 0777);  // shared by every user's tests on the host
        std::mt19937 random(static_cast<unsigned>(getpid()) * 2654435761u ^
                            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::uniform_int_distribution<int> pick(kLowestOffset, kLowestOffset + kOffsetSpan - 1);
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (TryOffset(pick(random))) return;
        }
        throw std::runtime_error("no free port offset after " + std::to_string(kAttempts) + " attempts");
    }
    ~PortLease() { Release(); }
    PortLease(const PortLease&) = delete;
    PortLease& operator=(const PortLease&) = delete;

    int offset() const { return offset_; }
    int Port(int instrumentPort) const { return instrumentPort + offset_; }

    // The instrument's ports: its TCP servers (the command link, Modbus, the
    // two web servers, the remote screen) and the time server's UDP port it
    // asks, which a clock test's responder binds.
    static std::vector<int> InstrumentPorts() { return {23, 123, 502, 5900, 8080, 8181}; }

private:
    static constexpr const char* kFolder = "/tmp/qes580-ports";
    static constexpr int kLowestOffset = 10000;
    static constexpr int kOffsetSpan = 30000;
    static constexpr int kAttempts = 200;

    static bool Bindable(int type, int port) {
        const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return free;
    }

    // Locks first, then checks: two tests never both find a port free and
    // both take it.
    bool TryOffset(int offset) {
        for (int port : ports_) {
            const std::string path = std::string(kFolder) + "/" + std::to_string(port + offset);
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || !Bindable(SOCK_STREAM, port + offset) ||
                !Bindable(SOCK_DGRAM, port + offset)) {
                if (fd >= 0) close(fd);
                Release();
                return false;
            }
            locks_.push_back(fd);
        }
        offset_ = offset;
        return true;
    }

    void Release() {
        for (int fd : locks_) close(fd);
        locks_.clear();
    }

    std::vector<int> ports_;
    std::vector<int> locks_;
    int offset_ = 0;
};
