// SPI ports of the board. Port 4 reaches the FPGA's configuration port.
#pragma once
#include <cstdint>

// Status bit of a controller: its transmit FIFO is empty.
constexpr uint32_t kSpiStatusTxEmpty = 1u << 21;

// Initialises a port: word size in bits, clock setting in the library's
// unit, SPI mode. False for an unknown port.
bool BoardSpiInit(int port, int wordBits, uint32_t clockSetting, int mode);
// Sends one word; false when the port is not initialised.
bool BoardSpiWrite(int port, uint32_t word);
// The status register of the port's controller.
uint32_t BoardSpiStatus(int port);

// Where the words sent on a port go (the simulated device behind it).
using BoardSpiSink = void (*)(int port, uint32_t word);
void BoardSetSpiSink(int port, BoardSpiSink sink);
