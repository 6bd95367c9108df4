/*
 * Keeps the settings of SPI ports 1 to 4 and hands each word written to the sink registered for
 * its port, cut to the port's word size. A write is refused until the port is initialised, while a
 * sink may be registered before or after that, since initialising leaves it alone. One mutex
 * guards the whole table.
 */
#include "platform/board/board_spi.h"

#include <mutex>

namespace {

// The module's SPI ports the program may use; port 4 reaches the FPGA.
constexpr int kFirstPort = 1;
constexpr int kLastPort = 4;
constexpr int kPortCount = kLastPort - kFirstPort + 1;

struct SpiPort {
    bool initialised = false;
    int wordBits = 0;
    uint32_t clockSetting = 0;
    int mode = 0;
    BoardSpiSink sink = nullptr;
};

std::mutex gSpiLock;
SpiPort gPorts[kPortCount];

SpiPort* PortOf(int port) {
    if (port < kFirstPort || port > kLastPort) return nullptr;
    return &gPorts[port - kFirstPort];
}

uint32_t MaskToWord(uint32_t word, int wordBits) {
    // Shifting a 32-bit value by 32 is undefined, so full-width words leave early. With wordBits 8
    // the mask is 0xFF and 0x1234 goes out as 0x34.
    if (wordBits >= 32) return word;
    return word & ((1u << wordBits) - 1u);
}

}  // namespace

bool BoardSpiInit(int port, int wordBits, uint32_t clockSetting, int mode) {
    std::lock_guard<std::mutex> guard(gSpiLock);
    SpiPort* state = PortOf(port);
    if (!state || wordBits < 4 || wordBits > 32) return false;
    state->initialised = true;
    state->wordBits = wordBits;
    state->clockSetting = clockSetting;
    state->mode = mode;
    return true;
}

bool BoardSpiWrite(int port, uint32_t word) {
    BoardSpiSink sink = nullptr;
    uint32_t sent = 0;
    {
        // The lock covers only the copying: the mutex is not recursive, so a sink called under it
        // would deadlock on using this port table itself.
        std::lock_guard<std::mutex> guard(gSpiLock);
        SpiPort* state = PortOf(port);
        if (!state || !state->initialised) return false;
        sink = state->sink;
        sent = MaskToWord(word, state->wordBits);
    }
    // The device takes the word at once, so the transmit FIFO is empty again
    // by the time the caller reads the status.
    if (sink) sink(port, sent);
    return true;
}

uint32_t BoardSpiStatus(int port) {
    std::lock_guard<std::mutex> guard(gSpiLock);
    SpiPort* state = PortOf(port);
    if (!state || !state->initialised) return 0;
    return kSpiStatusTxEmpty;
}

void BoardSetSpiSink(int port, BoardSpiSink sink) {
    std::lock_guard<std::mutex> guard(gSpiLock);
    SpiPort* state = PortOf(port);
    if (state) state->sink = sink;
}
