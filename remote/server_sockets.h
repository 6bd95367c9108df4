// What the instrument's TCP servers share: listeners, bounded waits and
// bounded sends. Every wait looks at its stop condition every 100 ms, so
// that a stop or the shutdown ends it promptly.
#pragma once
#include <cstddef>
#include <cstdint>

using StopCheck = bool (*)();

// True once the instrument shuts down.
bool QuitRequested();

// A TCP listener on every address, on the instrument port plus the port
// offset; receiveTimeoutMs above 0 is set as the sockets' receive time-out.
// The socket, or -1 with nothing left open and errno telling why.
int OpenTcpListener(int instrumentPort, int backlog, int receiveTimeoutMs);

// Milliseconds left of limitMs since start (a tick count), at least 0.
int RemainingMs(uint32_t start, int limitMs);

// Waits until fd is ready for the poll events; false on time-out, a stop or
// an error.
bool WaitSocketReady(int fd, short events, int timeoutMs, StopCheck stopping = QuitRequested);

// Has a blocking receive on fd return after at most one wait slice (100
// ms) without data, so that ReceiveWithin looks at its stop condition that
// often. False when the socket refuses.
bool SliceReceives(int fd);

// Receives up to length bytes from a socket SliceReceives set up, waiting
// for the first up to limitMs: the bytes received, 0 when the peer closed,
// -1 on time-out, a stop or an error. One call a request where data is
// waiting or comes within the slice, as a plain blocking receive, where a
// wait for readiness before it cost another.
long ReceiveWithin(int fd, void* into, size_t length, int limitMs, StopCheck stopping = QuitRequested);

// Sends every byte within limitMs. 0, or -1 when the peer is gone, the
// limit passed or the instrument shuts down.
int SendAllWithin(int fd, const void* bytes, size_t length, int limitMs);

// The pause after a failed accept, so that a failing listener does not spin.
void PauseAfterFailedAccept();
