// Threads of the instrument: named, with the priority numbers of the
// original real-time kernel (lower is more urgent), created suspended and
// resumed once their priority is set.
#pragma once
#include <cstdint>

struct OsThread;
using OsThreadProc = uint32_t (*)(void* arg);

// Creates a thread named `name` (at most 15 characters are shown by the
// host). With `suspended` the procedure does not run until OsResumeThread.
// Returns nullptr when the host cannot create the thread.
OsThread* OsCreateThread(const char* name, OsThreadProc proc, void* arg, bool suspended);

// The priority number is kept and reported as given; the host scheduler is
// told the nearest ordinary niceness, when it allows it.
void OsSetThreadPriority(OsThread* thread, int priority);
int OsGetThreadPriority(const OsThread* thread);
void OsResumeThread(OsThread* thread);

// Ends the calling thread with `code` (the procedure's return value does
// the same). Must be called on a thread made by OsCreateThread.
[[noreturn]] void OsExitThread(uint32_t code);

// Waits at most timeoutMs (kOsInfinite for ever) for the thread to end;
// returns true when it has ended, and its exit code in *exitCode.
bool OsJoinThread(OsThread* thread, uint32_t timeoutMs, uint32_t* exitCode);

// Gives up the handle; the thread record goes when the thread has ended too.
void OsCloseThread(OsThread* thread);

// Names the calling thread (used for the program's first thread).
void OsNameCurrentThread(const char* name);

// Gives the calling thread, not made by OsCreateThread (the program's first
// thread), a thread record with a name, so that its priority can be set.
OsThread* OsAdoptCurrentThread(const char* name);

// The thread record of the calling thread, or nullptr for a thread not
// made by OsCreateThread.
OsThread* OsCurrentThread();
const char* OsThreadName(const OsThread* thread);
