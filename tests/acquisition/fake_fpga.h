// A register-level stand-in for the FPGA: every write is logged, the sample
// FIFO is a queue of words, and the module bus is answered bit by bit by
// serial memories in the slots, as the program drives its lines.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "acquisition/acquisition_test_hooks.h"
#include "acquisition/fpga_registers.h"
#include "acquisition/module_bus.h"

struct ModuleMemory {
    bool present = false;
    std::array<uint8_t, 12> bytes{};
    int readAddressesRefused = 0;  // address bytes 0xA1 left unanswered first
    int readAddressesSeen = 0;
};

// The serial memory of the selected slot, as a two-wire device.
class ModuleBusSlave {
public:
    void Reset() { state_ = kIdle; slaveLow_ = false; }
    bool SlaveLow() const { return slaveLow_; }
    void OnLines(ModuleMemory* memory, bool scl, bool sda);

private:
    enum State { kIdle, kReceive, kAckOut, kSend, kAckIn };
    void OnStart();
    void OnRising(ModuleMemory* memory, bool sda);
    void OnFalling(ModuleMemory* memory);
    void ByteReceived(ModuleMemory* memory);

    State state_ = kIdle;
    bool scl_ = false;
    bool sda_ = true;
    bool slaveLow_ = false;
    bool reading_ = false;
    bool masterAck_ = false;
    int bits_ = 0;
    int bytesInFrame_ = 0;
    uint8_t shift_ = 0;
    uint16_t pointer_ = 0;
};

struct FakeFpga {
    std::vector<std::pair<uint32_t, uint16_t>> writes;
    std::deque<uint16_t> fifo;
    uint16_t faultBits = 0;
    std::deque<uint16_t> versions;  // reads of register 64; the last one repeats
    uint16_t inputFlags = kInputFlagBoardVariant;
    uint16_t temperatureSensor = 0;
    uint16_t temperatureReference = 0;
    std::array<ModuleMemory, kModuleSlots> modules{};
    ModuleBusSlave slave;
    uint16_t sharedData = 0;
    int selectedSlot = -1;
    int fifoDataReads = 0;

    bool DataLine() const;
    // Writes to one register, in order.
    std::vector<uint16_t> WritesTo(uint32_t offset) const;
};

extern FakeFpga* gFakeFpga;

// The memory image of a module holding `words` (record words 0..3); the
// checksum is their sum plus checksumError.
std::array<uint8_t, 12> ModuleImage(const std::array<uint16_t, 4>& words, uint16_t checksumError = 0);
// A FIFO record of nine words.
std::vector<uint16_t> FifoRecord(uint16_t header, uint32_t sum, uint16_t logic = 0,
                                 std::array<uint16_t, 4> special = {});
uint16_t FifoHeader(int moduleCode, int inputCode, int averagingCode = 0, uint16_t flags = 0);

// Puts the fake in place of the device for the test's duration.
class FakeFpgaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Queue(const std::vector<uint16_t>& words) { fake_.fifo.insert(fake_.fifo.end(), words.begin(), words.end()); }
    FakeFpga fake_;
};
