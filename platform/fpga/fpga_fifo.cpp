#include "platform/fpga/fpga_state.h"

uint32_t FpgaFifoFree() { return kFpgaFifoWords - gFpga.fifo.count; }

// The caller has checked the room: a record goes in whole or not at all.
void FpgaFifoPush(const uint16_t* words, uint32_t count) {
    FpgaFifo& fifo = gFpga.fifo;
    for (uint32_t i = 0; i < count && fifo.count < kFpgaFifoWords; ++i) {
        fifo.words[(fifo.head + fifo.count) % kFpgaFifoWords] = words[i];
        ++fifo.count;
    }
}

bool FpgaFifoPop(uint16_t* word) {
    FpgaFifo& fifo = gFpga.fifo;
    if (fifo.count == 0) return false;
    *word = fifo.words[fifo.head];
    fifo.head = (fifo.head + 1) % kFpgaFifoWords;
    --fifo.count;
    return true;
}

void FpgaFifoClear() {
    gFpga.fifo.head = 0;
    gFpga.fifo.count = 0;
    gFpga.fifo.overflow = false;
}
