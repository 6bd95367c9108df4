#include "platform/fpga/fpga_state.h"

namespace {

// Input flags (register 76): bit 1 set says the board is not the variant
// whose resistance probes need the extra correction.
constexpr uint16_t kInputFlagNotVariant = 1u << 1;
constexpr uint16_t kFifoStatusEmpty = 1u << 0;
constexpr uint16_t kFifoStatusOverflow = 1u << 1;
constexpr uint16_t kLoadScanList = 0xC000;  // the end-of-programming word of register 52

uint32_t Index(uint32_t byteOffset) { return byteOffset / 2; }

// Side effects of a write; the word itself is always kept in `written`.
using WriteEffect = void (*)(uint16_t value);

void TemperatureStrobe(uint16_t value) {
    if (value & 1) FpgaMeasureModuleTemperature();
}

void SlotCount(uint16_t value) { FpgaSetSlotCount(value); }

void RestartStrobe(uint16_t value) {
    if (value & 1) FpgaRestartScan();
}

void SampleClock(uint16_t value) { FpgaSetSampleClock(value); }

void ControlWordLatch(uint16_t value) {
    // The module bus sees the control word only while it is enabled (register 42).
    if ((value & 1) && FpgaWritten(42) == 1) FpgaLatchControlWord(FpgaWritten(34));
}

void EndOfProgramming(uint16_t value) {
    if ((value & kLoadScanList) == kLoadScanList) FpgaStartScan();
}

void ConfigurationStrobe(uint16_t value) {
    if (value & 1) FpgaTakeSlotRecord();
}

struct WriteRow {
    uint32_t offset;
    WriteEffect effect;
};

const WriteRow kWrites[] = {
    {14, TemperatureStrobe}, {38, SlotCount},        {40, RestartStrobe},
    {44, ControlWordLatch},  {48, SampleClock},      {52, EndOfProgramming},
    {56, ConfigurationStrobe},
};

using ReadEffect = uint16_t (*)();

uint16_t Version() { return kFpgaVersionWord; }
uint16_t TemperatureLow() { return gFpga.bus.temperatureWords[0]; }
uint16_t TemperatureHigh() { return gFpga.bus.temperatureWords[1]; }

uint16_t FifoData() {
    FpgaProduceDueRecords();
    uint16_t word = 0;  // an empty FIFO reads 0
    FpgaFifoPop(&word);
    return word;
}

uint16_t FifoStatus() {
    FpgaProduceDueRecords();
    uint16_t status = gFpga.fifo.count == 0 ? kFifoStatusEmpty : 0;
    if (gFpga.fifo.overflow) status |= kFifoStatusOverflow;
    return status;
}

uint16_t InputFlags() { return static_cast<uint16_t>(kInputFlagNotVariant | FpgaBusDataLine()); }

struct ReadRow {
    uint32_t offset;
    ReadEffect read;
};

const ReadRow kReads[] = {
    {64, Version}, {66, TemperatureLow}, {68, TemperatureHigh}, {72, FifoData}, {74, FifoStatus}, {76, InputFlags},
};

}  // namespace

uint16_t FpgaWritten(uint32_t byteOffset) { return gFpga.written[Index(byteOffset)]; }

// Registers that are only written read 0.
uint16_t FpgaReadRegister(uint32_t byteOffset) {
    for (const ReadRow& row : kReads) {
        if (row.offset == byteOffset) return row.read();
    }
    return 0;
}

void FpgaWriteRegister(uint32_t byteOffset, uint16_t value) {
    gFpga.written[Index(byteOffset)] = value;
    for (const WriteRow& row : kWrites) {
        if (row.offset == byteOffset) row.effect(value);
    }
}
