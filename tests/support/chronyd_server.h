#pragma once

// chronyd serving its own clock (the host's) on a loopback port, leaving the
// host's clock alone (-x), for as long as the object lives: the real time
// server of the clock's system test and benchmark. Its files and its log are
// in a temporary folder of its own.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ChronydServer {
public:
    explicit ChronydServer(int port) {
        char pattern[] = "/tmp/qes580-chrony-XXXXXX";
        folder_ = mkdtemp(pattern) ? pattern : "";
        const std::string conf = folder_ + "/chrony.conf";
        std::ofstream(conf) << "bindaddress 127.0.0.1\nport " << port
                            << "\nlocal stratum 8\nallow 127.0.0.1\ncmdport 0\nbindcmdaddress /\npidfile " << folder_
                            << "/chronyd.pid\n";
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const std::string log = folder_ + "/chronyd.log";
            freopen(log.c_str(), "w", stdout);
            freopen(log.c_str(), "w", stderr);
            execlp("chronyd", "chronyd", "-x", "-d", "-f", conf.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ChronydServer() {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string Log() const {
        std::ifstream in(folder_ + "/chronyd.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string folder_;
    pid_t pid_ = -1;
};
