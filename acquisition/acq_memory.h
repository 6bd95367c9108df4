// The acquisition memory window and the memory controller's status record:
// blocks of ordinary memory the FPGA start-up allocates.
#pragma once
#include <cstdint>

constexpr int kAcqStatusRecordWords = 274;
constexpr int kAcqMemoryWindowBytes = 1036;

struct AcqMemoryWindow {
    uint8_t Bytes[kAcqMemoryWindowBytes];
};
static_assert(sizeof(AcqMemoryWindow) == kAcqMemoryWindowBytes);

extern uint16_t* gAcqStatusRecord;
extern AcqMemoryWindow* gAcqMemoryWindow;
extern uint32_t gAcqMemoryWords;

// Each frees the previous block first; the new block starts zeroed.
void AllocateAcqStatusRecord();
void AllocateAcqMemoryWindow();
