// The binary setup transfer: «READSETup ?» answers the setup record as a
// framed block, "SENDSETup" followed by such a block replaces and applies it.
#pragma once
#include <cstdint>

// L of a setup block: the 34,008-byte image and its 6-byte head.
constexpr uint32_t kSetupBlockLength = 34014;
// 5 s of slow passes of the hardware tick.
constexpr uint16_t kSetupUploadTimeoutPasses = 1000;

// The set handler of SENDSETup.
void BeginSetupUpload();
// The query handler of READSETup.
void SendSetupBlock();
// One reception step, at the start of every interpreter pass.
void PollSetupUpload();
// SENDSETup receptions ended so far (applied, refused or timed out), for
// the board's status: whatever the link sends before an end is dropped.
uint32_t SetupUploadsEnded();
// A reception that a new client makes void: no error, nothing applied.
void CancelSetupUpload();
// True when the ring begins with a SENDSETup header ended by a blank: its
// block carries no command end of its own. keptDepth is the interpreter's.
bool SetupCommandWaiting(int keptDepth);
