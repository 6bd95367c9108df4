// The command link on TCP port 23: the input ring that the receive thread
// fills and the interpreter reads, and the three threads (accept, receive,
// reply) that serve one client at a time.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kRemotePort = 23;
// Positions 0 to 50,000; one place always stays free so that a full ring
// is told from an empty one.
constexpr uint32_t kRemoteInputSize = 50001;
constexpr uint32_t kRemoteInputCapacity = kRemoteInputSize - 1;

extern uint8_t gRemoteInput[kRemoteInputSize];
// Advanced by the receive thread only; publishes the bytes before it.
extern std::atomic<uint32_t> gRemoteInputWrite;
// Advanced by the interpreter and the setup reception only.
extern std::atomic<uint32_t> gRemoteInputRead;
// Command ends (LF, ';') received and not yet read. It can dip below 0 for a
// moment when a discard counts ends whose increment is still on its way.
extern std::atomic<int32_t> gRemotePendingCount;
// Set by the accept thread for ApplyPendingRemoteState.
extern SharedWord<uint8_t> gRemoteConnectRequest;

inline uint32_t RemoteInputNext(uint32_t position) {
    return position + 1 == kRemoteInputSize ? 0 : position + 1;
}
inline bool IsRemoteCommandEnd(uint8_t byte) { return byte == '\n' || byte == ';'; }

// Receiver side: stores as many bytes as the ring has room for, publishes
// them, then counts their command ends. Returns the bytes taken.
uint32_t AppendRemoteInput(const uint8_t* bytes, uint32_t length);
uint32_t RemoteInputFree();
// Reader side.
uint32_t RemoteInputWaiting();
// Moves the read position to target, taking back the ends it passes.
void DiscardRemoteInputTo(uint32_t target);
// Discards everything received, up to a new client's first byte when one
// has begun to arrive.
void DiscardAllRemoteInput();
// Empties the ring and the counts (tests, start-up).
void ResetRemoteInput();

// A client boundary: everything before it belongs to a client that is gone.
// Returns the sequence of the last boundary not yet served, or the served
// one when none is new; the interpreter serves it at the start of a pass.
bool TakeRemoteInputBoundary(uint32_t* sequence, uint32_t* position);
// Receiver side: records a boundary at the write position.
uint32_t MarkRemoteInputBoundary();

// The client whose replies are being built; a reply reaches a connection
// only when its epoch is the connection's.
extern SharedWord<uint32_t> gRemoteReplyEpoch;
// Generation of the last client accepted and of the last one that ended by
// itself (peer close, receive or send failure), for ApplyPendingRemoteState.
extern SharedWord<uint32_t> gRemoteAcceptedGeneration;
extern SharedWord<uint32_t> gRemoteEndedGeneration;

// Wakes the reply thread.
void SignalReplyReady();
bool RemoteClientConnected();

void StartRemoteLink();
