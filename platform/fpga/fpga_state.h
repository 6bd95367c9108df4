// Shared between the simulated FPGA's own files; nothing outside
// platform/fpga includes this. Every field of gFpga is guarded by gFpgaLock:
// the tick thread and the start-up thread use the register block, the board
// socket thread sets signals and reads the status.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/fpga/fpga_device.h"

constexpr int kFpgaModuleSlots = 10;
constexpr int kFpgaMaxModuleInputs = 20;
constexpr int kFpgaAnalogInputs = kFpgaModuleSlots * kFpgaMaxModuleInputs;
constexpr int kFpgaSpecialInputs = 4;
constexpr int kFpgaScanSlots = 1024;
constexpr uint32_t kFpgaFifoWords = 4096;
constexpr uint32_t kFpgaRecordWords = 9;
constexpr uint16_t kFpgaSyncWord = 0xDEBA;
constexpr uint16_t kFpgaVersionWord = 80;
constexpr uint32_t kFpgaRegisterCount = kFpgaWindowSize / 2;
constexpr uint32_t kFpgaModuleMemoryBytes = 4096;  // a 32-kbit two-wire memory

enum FpgaSourceKind {
    kSourceDc, kSourceSine, kSourceSquare, kSourceRamp, kSourceNoise, kSourceOhm,
    kSourceHz, kSourceCount, kSourceDuty, kSourceWord,
};

struct FpgaSource {
    FpgaSourceKind kind = kSourceDc;
    double args[4] = {0, 0, 0, 0};
    std::string text = "dc 0";
};

struct FpgaSlot {
    uint16_t select = 0;
    uint16_t range = 0;
    uint16_t averaging = 0;
};

struct FpgaScan {
    FpgaSlot slots[kFpgaScanSlots];
    uint32_t slotCount = 1;
    bool running = false;
    uint32_t cursor = 0;
    int64_t slotStartUs = 0;  // when the conversion of slot `cursor` began
    uint64_t records = 0;     // records put into the FIFO since power-on
    uint64_t dropped = 0;     // records lost to a full FIFO
    uint64_t scans = 0;       // passes of the whole list completed, dropped or not
    uint64_t noiseSerial = 0;
    // The sample clock (register 48): with a period, a pass of the list
    // starts on each of its ticks; 0 leaves the passes back to back.
    int64_t clockPeriodUs = 0;
    int64_t tickStartUs = 0;  // when the current tick began
    bool tickPassDone = false;  // the tick's first pass has completed
    // The time at which producing last found nothing due: until the scan
    // changes, the same time finds nothing again (the FIFO is read word by
    // word, and every read asks).
    bool settled = false;
    int64_t settledAtUs = 0;
};

struct FpgaFifo {
    uint16_t words[kFpgaFifoWords] = {};
    uint32_t head = 0;
    uint32_t count = 0;
    bool overflow = false;
};

struct FpgaSpecialState {
    int64_t edges = -1;          // edges counted up to the last record
    uint8_t edgePosition = 0;    // frequency mode: fine position of the last edge
    uint32_t lowSteps = 0;       // duty-cycle mode: steps counted with the input low
};

// A module's two-wire serial memory, as a slave on the module bus.
enum FpgaBusPhase { kBusIdle, kBusReceive, kBusAckOut, kBusTransmit, kBusAckIn };

struct FpgaModuleMemory {
    uint8_t bytes[kFpgaModuleMemoryBytes] = {};
    FpgaBusPhase phase = kBusIdle;
    int bits = 0;
    uint8_t shift = 0;
    int byteIndex = 0;  // bytes of the transfer so far, the device address first
    bool reading = false;
    bool masterAck = false;
    uint16_t address = 0;
    int sdaOut = 1;  // what the memory drives on the data line (1 = released)
};

struct FpgaBus {
    uint16_t controlWord = 0;
    int selected = -1;  // module whose memory is on the bus
    FpgaModuleMemory memories[kFpgaModuleSlots];
    uint16_t temperatureWords[2] = {0, 0};  // registers 66 and 68
};

struct FpgaConfigPort {
    bool inProgress = false;  // between the program pulse and the done signal
    bool syncFound = false;
    uint32_t shift = 0;
    uint32_t bytesAfterSync = 0;
    int programLevel = 0;
};

struct FpgaState {
    bool present = true;
    bool configured = true;
    int modules = kFpgaModuleSlots;
    int moduleInputs = kFpgaMaxModuleInputs;
    double moduleTemperature = 25.0;
    uint16_t written[kFpgaRegisterCount] = {};  // the last word written to each register
    FpgaScan scan;
    FpgaFifo fifo;
    FpgaSpecialState special[kFpgaSpecialInputs];
    FpgaBus bus;
    FpgaConfigPort configPort;
    FpgaSource analog[kFpgaAnalogInputs];
    FpgaSource specialSources[kFpgaSpecialInputs];
    FpgaSource logic;
};

extern std::mutex gFpgaLock;
extern FpgaState gFpga;

// The functions below expect gFpgaLock to be held.

// Time since power-on, in microseconds (fpga_clock.cpp).
int64_t FpgaNowMicros();
void FpgaRestartClock();
// The period of a sampling-period (time-base) code 0..39, in microseconds;
// 0 for any other code.
double FpgaTimeBasePeriodUs(uint16_t code);

// fpga_device.cpp: the registers, scan list, FIFO and bus lines as a
// configuration leaves them.
void FpgaResetRegisterBlock();

// fpga_registers.cpp
uint16_t FpgaReadRegister(uint32_t byteOffset);
void FpgaWriteRegister(uint32_t byteOffset, uint16_t value);
uint16_t FpgaWritten(uint32_t byteOffset);

// fpga_fifo.cpp
uint32_t FpgaFifoFree();
void FpgaFifoPush(const uint16_t* words, uint32_t count);
bool FpgaFifoPop(uint16_t* word);
void FpgaFifoClear();

// fpga_scan.cpp
void FpgaTakeSlotRecord();
void FpgaSetSlotCount(uint16_t countMinusOne);
void FpgaStartScan();
void FpgaRestartScan();
void FpgaProduceDueRecords();
// Register 48: the sampling-period index of the sample clock; an index
// faster than the 1 ms frame, or none, leaves the scan free-running.
void FpgaSetSampleClock(uint16_t periodIndex);
// The module inputs the scan list measures, each once, in channel order:
// channels[i] and the slot that measures it; returns how many (at most max).
int FpgaScanRowChannels(int* channels, uint32_t* slots, int max);
// The converter code of a slot's input at one instant (seconds since
// power-on), as one conversion would give it.
uint16_t FpgaSlotCodeAt(uint32_t slot, double seconds);

// fpga_signals.cpp
bool FpgaParseChannel(const std::string& label, int* channel);
bool FpgaParseSource(int channel, const std::string* words, size_t count, FpgaSource* source,
                     std::string* error);
void FpgaSetDefaultSignals();
// Sets a channel's source from its text ("sine 1 50"); false when it does not parse.
bool FpgaSetSourceText(int channel, const std::string& text);
FpgaSource* FpgaSourceOf(int channel);
// Level of a module input's source at time t (seconds); serial makes noise
// deterministic: the same serial gives the same value.
double FpgaSourceLevel(const FpgaSource& source, bool resistanceRange, double seconds,
                       uint64_t serial);

// fpga_alarm_outputs.cpp: the board socket's `alarms` command and status
// field. Called without gFpgaLock.
void FpgaRegisterAlarmCommand();

// fpga_pulse_inputs.cpp
void FpgaSpecialWords(int64_t startUs, int64_t endUs, uint16_t words[kFpgaSpecialInputs]);
uint16_t FpgaLogicWord();

// fpga_module_bus.cpp
void FpgaInitModules();
void FpgaLatchControlWord(uint16_t word);
int FpgaBusDataLine();
void FpgaMeasureModuleTemperature();

// fpga_config_port.cpp
void FpgaAttachConfigPort();

// fpga_factory_calibration.cpp: writes the unit's calibration files on its
// flash disk unless the factory copy is there. Works on the file layer, not
// on gFpga: called without gFpgaLock.
void FpgaShipFactoryCalibration();

// Channel numbers of the special inputs and the logic word, as the
// instrument numbers them.
constexpr int kFpgaFirstSpecialChannel = 200;
constexpr int kFpgaLogicChannel = 244;
