#include <cmath>

#include "platform/fpga/fpga_state.h"

namespace {

// Control word bits.
constexpr uint16_t kSlotMask = 0x000F;
constexpr uint16_t kConnect = 1u << 12;
constexpr uint16_t kDataDriven = 1u << 13;
constexpr uint16_t kClockHigh = 1u << 14;
constexpr uint16_t kDataLevel = 1u << 15;

constexpr uint8_t kMemoryDeviceAddress = 0xA0;  // 0xA1 reads

// What each module's memory holds: the cold-junction offset (hundredths of
// a degree; 0 = adjusted with no correction), a sensor number, and the time
// of adjustment as the high 32 bits of a file time (1 March 2024, 00:00 UTC).
constexpr int16_t kColdJunctionOffset = 0;
constexpr uint16_t kFirstSensorNumber = 1000;
constexpr uint64_t kAdjustedFileTime = (1709251200ull + 11644473600ull) * 10000000ull;
constexpr uint32_t kAdjustedStamp = static_cast<uint32_t>(kAdjustedFileTime >> 32);

// The temperature sensor answers with two words s and r whose ratio gives
// T = 421 - (s / r) x 751; r is its fixed reference count.
constexpr double kSensorReference = 40000.0;

int Bit(uint16_t word, uint16_t mask) { return (word & mask) ? 1 : 0; }

int MasterData(uint16_t word) { return Bit(word, kDataDriven) ? Bit(word, kDataLevel) : 1; }

int ModuleOfWord(uint16_t word) {
    const int slot = word & kSlotMask;
    if (!(word & kConnect) || slot < 1 || slot > gFpga.modules) return -1;
    return slot - 1;
}

FpgaModuleMemory* Selected() {
    return gFpga.bus.selected >= 0 ? &gFpga.bus.memories[gFpga.bus.selected] : nullptr;
}

// The data line is wired-and: the memory and the program each pull it low.
int Line(uint16_t word) {
    const FpgaModuleMemory* memory = Selected();
    return MasterData(word) & (memory ? memory->sdaOut : 1);
}

void EndTransfer(FpgaModuleMemory& memory) {
    memory.phase = kBusIdle;
    memory.bits = 0;
    memory.sdaOut = 1;
}

void BeginTransfer(FpgaModuleMemory& memory) {
    EndTransfer(memory);
    memory.phase = kBusReceive;
    memory.byteIndex = 0;
}

void SendNextByte(FpgaModuleMemory& memory) {
    memory.shift = memory.bytes[memory.address % kFpgaModuleMemoryBytes];
    memory.address = static_cast<uint16_t>((memory.address + 1) % kFpgaModuleMemoryBytes);
    memory.bits = 0;
    memory.phase = kBusTransmit;
    memory.sdaOut = memory.shift >> 7 & 1;
}

// A whole byte has come in: the device address, the two address bytes, then
// data to store. Anything but this memory's address leaves the bus alone.
void TakeByte(FpgaModuleMemory& memory) {
    const uint8_t byte = memory.shift;
    if (memory.byteIndex == 0) {
        if ((byte & 0xFE) != kMemoryDeviceAddress) return EndTransfer(memory);
        memory.reading = (byte & 1) != 0;
    } else if (memory.byteIndex == 1) {
        memory.address = static_cast<uint16_t>(byte << 8);
    } else if (memory.byteIndex == 2) {
        memory.address = static_cast<uint16_t>(memory.address | byte);
    } else {
        memory.bytes[memory.address % kFpgaModuleMemoryBytes] = byte;
        memory.address = static_cast<uint16_t>((memory.address + 1) % kFpgaModuleMemoryBytes);
    }
    memory.phase = kBusAckOut;
    memory.sdaOut = 0;
}

void ClockRises(FpgaModuleMemory& memory, int line) {
    if (memory.phase == kBusReceive) {
        memory.shift = static_cast<uint8_t>(memory.shift << 1 | line);
        ++memory.bits;
    } else if (memory.phase == kBusAckIn) {
        memory.masterAck = line == 0;
    }
}

void ClockFalls(FpgaModuleMemory& memory) {
    switch (memory.phase) {
        case kBusReceive:
            if (memory.bits == 8) TakeByte(memory);
            break;
        case kBusAckOut:
            memory.sdaOut = 1;
            ++memory.byteIndex;
            memory.bits = 0;
            if (memory.reading) SendNextByte(memory);
            else memory.phase = kBusReceive;
            break;
        case kBusTransmit:
            if (++memory.bits < 8) {
                memory.sdaOut = memory.shift >> (7 - memory.bits) & 1;
            } else {
                memory.phase = kBusAckIn;
                memory.sdaOut = 1;
            }
            break;
        case kBusAckIn:
            // An acknowledged byte asks for the next; without one the memory
            // waits for the stop.
            if (memory.masterAck) SendNextByte(memory);
            else EndTransfer(memory);
            break;
        case kBusIdle:
            break;
    }
}

void Select(int module) {
    FpgaBus& bus = gFpga.bus;
    if (module == bus.selected) return;
    if (FpgaModuleMemory* old = Selected()) EndTransfer(*old);
    bus.selected = module;
    if (FpgaModuleMemory* now = Selected()) EndTransfer(*now);
}

void PutWord(uint8_t* bytes, uint16_t word) {
    bytes[0] = static_cast<uint8_t>(word >> 8);
    bytes[1] = static_cast<uint8_t>(word & 0xFF);
}

void WriteModuleRecord(FpgaModuleMemory& memory, int module) {
    const uint16_t record[4] = {
        static_cast<uint16_t>(kColdJunctionOffset),
        static_cast<uint16_t>(kFirstSensorNumber + module),
        static_cast<uint16_t>(kAdjustedStamp >> 16),
        static_cast<uint16_t>(kAdjustedStamp & 0xFFFF),
    };
    uint16_t checksum = 0;
    PutWord(memory.bytes, 0);
    for (int i = 0; i < 4; ++i) {
        PutWord(memory.bytes + 2 + 2 * i, record[i]);
        checksum = static_cast<uint16_t>(checksum + record[i]);
    }
    PutWord(memory.bytes + 10, checksum);
}

// The module whose representative slot is switched to its temperature
// sensor (select word bits 10-11 both set); module A when none is.
int ModuleUnderMeasurement() {
    for (uint32_t i = 0; i < gFpga.scan.slotCount; ++i) {
        const uint16_t select = gFpga.scan.slots[i].select;
        if ((select & 0x0C00) == 0x0C00) return (select & kSlotMask) - 1;
    }
    return 0;
}

}  // namespace

void FpgaInitModules() {
    for (int module = 0; module < kFpgaModuleSlots; ++module) {
        gFpga.bus.memories[module] = FpgaModuleMemory{};
        if (module < gFpga.modules) WriteModuleRecord(gFpga.bus.memories[module], module);
    }
}

// One line change at a time is what the program makes; should both lines
// move in one word, the data line is taken first, at the old clock level.
void FpgaLatchControlWord(uint16_t word) {
    FpgaBus& bus = gFpga.bus;
    const uint16_t old = bus.controlWord;
    Select(ModuleOfWord(word));
    FpgaModuleMemory* memory = Selected();
    bus.controlWord = word;
    if (!memory) return;
    const int lineBefore = MasterData(old) & memory->sdaOut;
    const int lineAfter = Line(word);
    if (Bit(old, kClockHigh) && lineBefore != lineAfter) {
        if (lineAfter == 0) BeginTransfer(*memory);
        else EndTransfer(*memory);
    }
    if (Bit(old, kClockHigh) == Bit(word, kClockHigh)) return;
    if (Bit(word, kClockHigh)) ClockRises(*memory, Line(word));
    else ClockFalls(*memory);
}

int FpgaBusDataLine() { return Line(gFpga.bus.controlWord); }

void FpgaMeasureModuleTemperature() {
    const int module = ModuleUnderMeasurement();
    uint16_t* words = gFpga.bus.temperatureWords;
    words[0] = words[1] = 0;  // a slot with no module: no sensor answers
    if (module < 0 || module >= gFpga.modules) return;
    const double ratio = (421.0 - gFpga.moduleTemperature) / 751.0;
    const double s = std::lround(kSensorReference * ratio);
    words[0] = static_cast<uint16_t>(kSensorReference);
    words[1] = static_cast<uint16_t>(s < 0 ? 0 : (s > 65535 ? 65535 : s));
}
