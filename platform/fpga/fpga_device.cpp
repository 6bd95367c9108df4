/*
 * Holds the simulated FPGA's shared state and brings it to power-on. Register accesses, status and
 * the output getters each take gFpgaLock and then work on that state.
 */
#include "platform/fpga/fpga_device.h"

#include <cstdio>

#include "platform/board/board.h"
#include "platform/board/board_config.h"
#include "platform/board/board_socket.h"
#include "platform/fpga/fpga_board_settings.h"
#include "platform/fpga/fpga_signals.h"
#include "platform/fpga/fpga_state.h"

// Not recursive: code that runs with it held must not call FpgaRead, FpgaWrite or the other
// functions here that lock it.
std::mutex gFpgaLock;
FpgaState gFpga;

namespace {

constexpr uint16_t kOpenBus = 0xFFFF;  // nothing drives the data lines

// Registers are 16 bits wide, so odd offsets are refused; the last valid one is 8190.
bool Addressable(uint32_t byteOffset) {
    return gFpga.present && gFpga.configured && byteOffset < kFpgaWindowSize && byteOffset % 2 == 0;
}

// "ok signal A1=sine 1 50": the answer names what was set.
bool SignalCommand(const std::vector<std::string>& words, std::string* reply) {
    // The first word is the command's own name and is dropped.
    const bool ok = FpgaSetSignal(std::vector<std::string>(words.begin() + 1, words.end()), reply);
    if (ok) *reply = "signal " + *reply;
    return ok;
}

void AppendStatus(std::string* out) {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    const bool working = gFpga.present && gFpga.configured;
    // Comes before the counts are read, so that they take in the records due by now.
    if (working) FpgaProduceDueRecords();
    *out += "device_version=" + std::to_string(working ? kFpgaVersionWord : kOpenBus);
    *out += " fifo_records=" + std::to_string(gFpga.fifo.count / kFpgaRecordWords);
    *out += " fpga_records=" + std::to_string(gFpga.scan.records);
    *out += " fpga_dropped=" + std::to_string(gFpga.scan.dropped);
}

// Power-on may run again, as in tests, but the commands must be registered once.
void RegisterWithBoardSocket() {
    static std::once_flag once;
    std::call_once(once, [] {
        BoardRegisterCommand("signal", "CHANNEL KIND ARGS", SignalCommand);
        BoardAddStatusProvider(AppendStatus);
        FpgaRegisterAlarmCommand();
    });
}

// A bad key does not stop power-on: the keys read before it hold and the others keep their
// defaults.
FpgaBoardSettings ReadSettings() {
    FpgaBoardSettings settings;
    std::string error;
    if (!FpgaReadBoardSettings(BoardCurrentConfig().json, &settings, &error)) {
        std::fprintf(stderr, "qes580: board.json: %s\n", error.c_str());
    }
    return settings;
}

// Needs the lock held. The default signals go in first, so the configured ones replace them
// channel by channel.
void ApplySettings(const FpgaBoardSettings& settings) {
    gFpga.present = BoardCurrentConfig().fpgaPresent;
    gFpga.configured = gFpga.present && settings.configured;
    gFpga.modules = settings.modules;
    const bool tenInputModel = BoardReadPin(kPinModelInput) == 1;
    gFpga.moduleInputs = settings.moduleInputs ? settings.moduleInputs : (tenInputModel ? 10 : 20);
    gFpga.moduleTemperature = settings.moduleTemperature;
    FpgaSetDefaultSignals();
    for (const auto& [label, text] : settings.signals) {
        int channel = 0;
        if (FpgaParseChannel(label, &channel)) FpgaSetSourceText(channel, text);
    }
}

}  // namespace

// Needs the lock held; runs at power-on and again when a bitstream has loaded. The module
// memories, the signals and the installed modules are left as they are.
void FpgaResetRegisterBlock() {
    for (uint16_t& word : gFpga.written) word = 0;
    gFpga.scan = FpgaScan{};
    FpgaFifoClear();
    for (FpgaSpecialState& state : gFpga.special) state = FpgaSpecialState{};
    gFpga.bus.controlWord = 0;
    gFpga.bus.selected = -1;
    gFpga.bus.temperatureWords[0] = gFpga.bus.temperatureWords[1] = 0;
}

void FpgaPowerOn() {
    const FpgaBoardSettings settings = ReadSettings();
    if (settings.calibrated) FpgaShipFactoryCalibration();
    {
        std::lock_guard<std::mutex> guard(gFpgaLock);
        gFpga.configPort = FpgaConfigPort{};
        FpgaResetRegisterBlock();
        FpgaRestartClock();
        // Must precede the next two calls: the module memories are filled according to the module
        // count, and the pins show whether the device is configured.
        ApplySettings(settings);
        FpgaInitModules();
        FpgaAttachConfigPort();
    }
    RegisterWithBoardSocket();
}

bool FpgaPresent() {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    return gFpga.present;
}

uint16_t FpgaRead(uint32_t byteOffset) {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    // A refused read never reaches the register code, so it has no side effect there.
    if (!Addressable(byteOffset)) return kOpenBus;
    return FpgaReadRegister(byteOffset);
}

void FpgaWrite(uint32_t byteOffset, uint16_t value) {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    if (Addressable(byteOffset)) FpgaWriteRegister(byteOffset, value);
}

// Skips the Addressable check that FpgaRead makes, so it does not turn into 0xFFFF on an
// unconfigured device.
uint16_t FpgaAlarmOutputs() {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    return FpgaWritten(0);
}

uint16_t FpgaBuzzer() {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    return FpgaWritten(2);
}

uint16_t FpgaBacklight() {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    return FpgaWritten(4);
}
