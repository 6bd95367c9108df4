// The shell's execute operation and the process list. This instrument runs
// no program of the host: each execute request is recorded (program,
// parameters, whether its window is shown), so that the rig can read what
// the instrument asked for. A program of the instrument's own image that
// this host carries inside the process (the remote-screen server) is
// registered here: an execute request for it starts it, and while it runs
// the process list shows its name. The process list is the instrument's
// own: the host's processes are not in it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OsShellRequest {
    std::string program;
    std::string parameters;
    bool shown;
};

struct OsShellProgram {
    const char* path;         // as the shell is asked for it, compared without regard to case
    const char* processName;  // as the process list shows it while it runs
    bool (*start)();          // called only while it does not run: one instance at most
    void (*terminate)();      // returns once the program has ended
    bool (*running)();
};
// Keeps the program (its texts must outlive the process); a second
// registration of the same path replaces the first.
void OsRegisterShellProgram(const OsShellProgram& program);
// Ends every registered program that runs under that process name (exact
// comparison), as terminating its process would; true when one ran. A
// host process is never ended.
bool OsTerminateProcessNamed(const char* processName);

// Records the request and answers true, as the shell does when it accepts;
// a registered program is started unless it runs (false when its start
// failed).
bool OsShellExecute(const char* program, const char* parameters, bool shown);
// The last requests (at most kOsShellRequestsKept), oldest first, and how
// many were made since start.
constexpr size_t kOsShellRequestsKept = 64;
std::vector<OsShellRequest> OsShellRequests();
uint32_t OsShellRequestCount();
void OsClearShellRequests();

// The names of the instrument's running processes: the registered programs
// that run (what its shell started), never the host's processes. Always
// true: the list can always be had.
bool OsListProcessNames(std::vector<std::string>* names);
