#include "platform/os/os_shell.h"

#include <dirent.h>

#include <cctype>
#include <deque>
#include <fstream>
#include <mutex>

namespace {

std::mutex gShellLock;
std::deque<OsShellRequest> gShellRequests;
uint32_t gShellRequestCount = 0;

bool AllDigits(const char* name) {
    if (*name == 0) return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
    return true;
}

}  // namespace

bool OsShellExecute(const char* program, const char* parameters, bool shown) {
    std::lock_guard<std::mutex> hold(gShellLock);
    gShellRequests.push_back({program ? program : "", parameters ? parameters : "", shown});
    if (gShellRequests.size() > kOsShellRequestsKept) gShellRequests.pop_front();
    ++gShellRequestCount;
    return true;
}

std::vector<OsShellRequest> OsShellRequests() {
    std::lock_guard<std::mutex> hold(gShellLock);
    return {gShellRequests.begin(), gShellRequests.end()};
}

uint32_t OsShellRequestCount() {
    std::lock_guard<std::mutex> hold(gShellLock);
    return gShellRequestCount;
}

void OsClearShellRequests() {
    std::lock_guard<std::mutex> hold(gShellLock);
    gShellRequests.clear();
    gShellRequestCount = 0;
}

bool OsListProcessNames(std::vector<std::string>* names) {
    names->clear();
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    while (dirent* entry = readdir(proc)) {
        if (!AllDigits(entry->d_name)) continue;
        std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
        std::string name;
        if (comm && std::getline(comm, name)) names->push_back(name);
    }
    closedir(proc);
    return !names->empty();
}
