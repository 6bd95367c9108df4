// The shell's execute operation and the process list. This instrument runs
// no program of the host: each execute request is recorded (program,
// parameters, whether its window is shown), so that the rig can read what
// the instrument asked for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OsShellRequest {
    std::string program;
    std::string parameters;
    bool shown;
};

// Records the request and answers true, as the shell does when it accepts.
bool OsShellExecute(const char* program, const char* parameters, bool shown);
// The last requests (at most kOsShellRequestsKept), oldest first, and how
// many were made since start.
constexpr size_t kOsShellRequestsKept = 64;
std::vector<OsShellRequest> OsShellRequests();
uint32_t OsShellRequestCount();
void OsClearShellRequests();

// The executable names of the running processes; false when no list can be
// had.
bool OsListProcessNames(std::vector<std::string>* names);
