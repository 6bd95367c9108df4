// Child processes (the watchdog program, the remote-screen server).
#pragma once
#include <cstdint>

// Starts the program at hostPath with the given arguments (argv without the
// program itself, ended by nullptr). Returns the process id, or -1.
long OsStartProcess(const char* hostPath, const char* const* args);
// Asks a child to end (SIGTERM) and reaps it, waiting at most timeoutMs.
bool OsStopProcess(long pid, uint32_t timeoutMs);

// The program's own command line, kept at start for a restart in place.
void OsKeepProgramCommandLine(const char* hostPath, const char* const* argv);
// Replaces the running program by a fresh start of the one kept (the same
// process, every thread and open file gone, nothing saved), as the device
// reboots. Returns only when the start failed.
void OsRestartProgram();
// After this, a restart does nothing: the program has been asked to switch
// off, and a fresh start would forget that it was.
void OsRefuseRestart();
