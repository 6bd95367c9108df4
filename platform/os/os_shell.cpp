/*
 * Records execute requests and runs the registered programs through their callbacks. A request
 * goes into a bounded log first and is then matched by path to a registered program, which is
 * started unless it runs. The log and the program table have a mutex each, and the callbacks are
 * called from a copy of the table with neither held.
 */
#include "platform/os/os_shell.h"

#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

std::mutex gShellLock;
std::deque<OsShellRequest> gShellRequests;
uint32_t gShellRequestCount = 0;

std::mutex gProgramsLock;
std::vector<OsShellProgram> gPrograms;

bool SameNameAnyCase(const std::string& a, const char* b) {
    if (!b || a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Returns a copy so that callers run the callbacks without the lock; a callback that registered a
// program would otherwise deadlock.
std::vector<OsShellProgram> Programs() {
    std::lock_guard<std::mutex> hold(gProgramsLock);
    return gPrograms;
}

}  // namespace

void OsRegisterShellProgram(const OsShellProgram& program) {
    if (!program.path || !program.processName || !program.start || !program.terminate || !program.running) return;
    std::lock_guard<std::mutex> hold(gProgramsLock);
    for (OsShellProgram& known : gPrograms) {
        if (SameNameAnyCase(known.path, program.path)) {
            known = program;
            return;
        }
    }
    gPrograms.push_back(program);
}

bool OsTerminateProcessNamed(const char* processName) {
    bool ended = false;
    for (const OsShellProgram& program : Programs()) {
        // The loop goes on after a match: several paths may share a process name, and each one
        // that runs is ended.
        if (!processName || std::strcmp(program.processName, processName) != 0 || !program.running()) continue;
        program.terminate();
        ended = true;
    }
    return ended;
}

bool OsShellExecute(const char* program, const char* parameters, bool shown) {
    const std::string path = program ? program : "";
    {
        std::lock_guard<std::mutex> hold(gShellLock);
        gShellRequests.push_back({path, parameters ? parameters : "", shown});
        // The count goes on when the oldest request is dropped: after 70 requests the log holds 64
        // and the count says 70.
        if (gShellRequests.size() > kOsShellRequestsKept) gShellRequests.pop_front();
        ++gShellRequestCount;
    }
    // Started outside the locks: a start may take the registry's.
    for (const OsShellProgram& registered : Programs()) {
        if (SameNameAnyCase(path, registered.path)) return registered.running() || registered.start();
    }
    // A program that is not registered is only recorded, and the caller is told that it was
    // accepted.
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
    // The instrument's own processes only: a program of the host that
    // happens to carry a name of the instrument's is none of them.
    names->clear();
    for (const OsShellProgram& program : Programs()) {
        if (program.running()) names->push_back(program.processName);
    }
    return true;
}
