// The command interpreter: reads one command per main-loop pass from the
// input ring, finds its node in the command table, checks its arguments
// into the parameter slots and runs the node's handler or prints its reply.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

enum RemoteError : uint8_t {
    kRemoteErrorNone = 0,
    kRemoteErrorUnknownKeyword = 1,
    kRemoteErrorUnknownArgument = 2,
    kRemoteErrorProhibitedArgument = 3,
    kRemoteErrorMissingArgument = 4,
    kRemoteErrorArgumentSeparator = 5,
    kRemoteErrorMessageSeparator = 6,
    kRemoteErrorTooLongWord = 7,
    kRemoteErrorStringFormat = 8,
    kRemoteErrorInterrogationProhibited = 9,
    kRemoteErrorNumberOutOfRange = 10,
    kRemoteErrorTextOutOfRange = 11,
    kRemoteErrorMandatoryInterrogation = 12,
    kRemoteErrorSendBufferFull = 13,
    kRemoteErrorContext = 14,
    kRemoteErrorChecksum = 15,
};

constexpr int kRemoteIntSlots = 18;
constexpr int kRemoteRealSlots = 4;
constexpr int kRemoteStringSize = 256;
constexpr int kRemoteEchoSize = 40;

extern int32_t gRemoteIntParams[kRemoteIntSlots];
extern float gRemoteRealParams[kRemoteRealSlots];
extern char gRemoteStringParam[kRemoteStringSize];
extern uint8_t gRemoteLastError;
// The first 39 bytes of the failing command, for the status bar.
extern char gRemoteEcho[kRemoteEchoSize];
// 0 local, 1 remote; the board's status shows it.
extern SharedWord<uint8_t> gRemoteMode;
// The node being executed, for handlers shared by several nodes.
extern int gRemoteNodeIndex;
// Set while a setup block is being received: no command runs.
extern uint8_t gRemoteBusy;

// The first error of a command stays.
void SetRemoteError(uint8_t code);
void ExecuteRemoteCommand();
// What ends a command once its handler has run: the rest of it skipped, its
// error reported, its count given back.
void EndRemoteCommand(int node);
// A command that works on a medium does so with the data lock given back:
// its set handler (under the lock) names the work, which runs without the
// lock, and the settle, which runs under it again and gives the command its
// error; the command ends after the settle, and no next command begins
// before. The main loop takes (true when a handler left work), runs and
// settles it right after the commands; any other caller's next
// ProcessRemoteCommands does it whole first.
void DeferRemoteMediumWork(void (*work)(), void (*settle)());
bool TakeRemoteMediumWork();
void RunRemoteMediumWork();
void SettleRemoteMediumWork();
void EnterRemoteMode();
// Remote mode for a connection the link has just taken, once.
void EnterRemoteModeOnConnect();
void ReturnToLocal();

// The lock window's flag is gLockWindowFlag (remote/keyboard_lock); the lock
// word itself is gSavedState.RemoteLockState, which survives restarts.
// KEYBlock: 1 sets both flags and opens the lock window unless either is
// set already; 0, when either is set, clears both and closes the window.
void SetRemoteLock(uint8_t on);
// 0 when keyword matches text (stop ends the text as NUL does); adds the
// characters compared, the final one included, to *counter.
int MatchKeyword(const char* keyword, const char* text, int* counter, char stop);
// For the setup reception: the command ends where the reader stands, and
// the bytes after it are not part of it.
void EndCurrentCommandHere();
// Back to the state of a fresh start (tests).
void ResetRemoteInterpreter();
