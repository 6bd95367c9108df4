// The FPGA's acquisition memory controller, as the program sees it through
// its control and status record and the memory behind the memory window.
// Both live in the processor's memory (the acquisition code owns them); the
// controller is handed them on every call. With run enable set it stores one
// sample of the recorded channels per completed pass of the scan list at its
// write position, wrapping inside the run's block; it marks the trigger when
// a hardware trigger row fires or a forced trigger is written, and after the
// post-trigger samples it stops (running and busy cleared).
// A file run (mode 5) on a time base faster than 1 ms stores instead one
// sample per period, each taken at its own instant from the inputs of the
// scan list, and never stops after its trigger: the recorder empties the
// block as a ring.
#pragma once
#include <cstdint>

// Bits of the control word and of the flags word.
constexpr uint16_t kFpgaAcqRunEnable = 0x01;
constexpr uint16_t kFpgaAcqForceTrigger = 0x02;
constexpr uint16_t kFpgaAcqReset = 0x40;
constexpr uint16_t kFpgaAcqRunning = 0x01;
constexpr uint16_t kFpgaAcqTriggered = 0x02;
constexpr uint16_t kFpgaAcqMemoryFull = 0x04;
constexpr uint16_t kFpgaAcqBusy = 0x10;

// The words the controller reads back to the program.
struct FpgaAcqStatus {
    uint16_t flags = 0;
    uint32_t triggerPosition = 0;
    uint32_t writePosition = 0;
};

// record: the status record as the program last wrote it (274 words);
// memory: the acquisition memory (memoryWords words). Either may be null.
struct FpgaAcqMemory {
    const uint16_t* record = nullptr;
    uint16_t* memory = nullptr;
    uint32_t memoryWords = 0;
};

// The program wrote the control word.
void FpgaAcqControl(uint16_t control, const FpgaAcqMemory& memory, FpgaAcqStatus* status);
// Brings the controller up to now: the samples of the scans completed since
// the last call are stored (and the trigger rows evaluated on each).
void FpgaAcqCatchUp(const FpgaAcqMemory& memory, FpgaAcqStatus* status);
