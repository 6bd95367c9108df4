#include "platform/board/board.h"
#include "platform/board/board_spi.h"
#include "platform/fpga/fpga_state.h"

namespace {

constexpr int kPinDone = 23;
constexpr int kPinProgram = 25;
constexpr int kPinReady = 85;
constexpr int kConfigSpiPort = 4;

constexpr uint32_t kXilinxSyncWord = 0xAA995566;
// A real bitstream carries hundreds of kilobytes after its sync word; this
// much is enough to tell a bitstream from a file that only happens to hold
// the sync word at its end.
constexpr uint32_t kMinConfigBytes = 64;

void ShowPins(int done, int ready) {
    BoardSetInputLevel(kPinDone, done);
    BoardSetInputLevel(kPinReady, ready);
}

// Program low clears the device: it forgets its configuration and holds
// ready low; the rising edge starts a configuration and raises ready.
void ProgramPinWritten(int, int level) {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    FpgaConfigPort& port = gFpga.configPort;
    const int before = port.programLevel;
    port.programLevel = level;
    if (!gFpga.present) return;
    if (level == 0) {
        gFpga.configured = false;
        port.inProgress = false;
        ShowPins(0, 0);
        return;
    }
    if (before != 0) return;
    port = FpgaConfigPort{};
    port.programLevel = 1;
    port.inProgress = true;
    ShowPins(0, 1);
}

void TakeConfigByte(FpgaConfigPort& port, uint8_t byte) {
    if (!port.syncFound) {
        port.shift = port.shift << 8 | byte;
        port.syncFound = port.shift == kXilinxSyncWord;
        return;
    }
    if (++port.bytesAfterSync < kMinConfigBytes) return;
    port.inProgress = false;
    gFpga.configured = true;
    FpgaResetRegisterBlock();
    ShowPins(1, 1);
}

// The words come most significant byte first; the sync word may sit at any
// byte of the stream (the file's header has no fixed length).
void ConfigWordSent(int, uint32_t word) {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    FpgaConfigPort& port = gFpga.configPort;
    for (int shift = 24; shift >= 0 && port.inProgress; shift -= 8) {
        TakeConfigByte(port, static_cast<uint8_t>(word >> shift));
    }
}

}  // namespace

void FpgaAttachConfigPort() {
    BoardAttachOutputWatcher(kPinProgram, ProgramPinWritten);
    BoardSetSpiSink(kConfigSpiPort, ConfigWordSent);
    const int configured = gFpga.present && gFpga.configured ? 1 : 0;
    ShowPins(configured, configured);
}
