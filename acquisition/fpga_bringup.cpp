#include "acquisition/fpga_bringup.h"

#include "acquisition/acq_memory.h"
#include "acquisition/sample_fifo.h"
#include "platform/board/board.h"
#include "platform/fpga/fpga_device.h"
#include "platform/os/os_time.h"

const volatile void* gFpgaRegs = nullptr;
SharedWord<uint8_t> gNoFpga = 0;
uint8_t gFpgaNotLoaded = 0;
uint8_t gFpgaFault = 0;
SharedWord<uint16_t> gFpgaVersion = 0;
uint16_t gBoardVariantFlag = 0;

namespace {

constexpr uint32_t kAcqMemoryWordsAtStart = 1024;
constexpr uint32_t kSettleAfterLoadMs = 10;
constexpr uint32_t kBusMapSettleMs = 10;
constexpr uint32_t kTristateSettleMs = 1;

// The processor's own registers (external-bus controller, clock and reset
// controller) have no counterpart on the host: the bus to the simulated
// FPGA needs no set-up. The steps still write, in their order, into this
// block of ordinary memory, which nothing reads.
struct ProcessorRegisterStandIn {
    uint32_t busConfig;        // external-bus controller, offset 0
    uint32_t busTiming0x10;
    uint32_t busTiming0x14;
    uint32_t busClockHz;       // peripheral clock 42
    uint32_t gpio176Tristate;
    uint32_t clock0x58;
    uint32_t clock0xA8;
    uint32_t clock0x18;
    uint32_t clock0xA0;
};
ProcessorRegisterStandIn gProcessorRegisters;

constexpr uint32_t kBusClockHz = 50000000;
constexpr int kBusPinFunction = 2;
// The data, address and control lines of the external bus.
const int kBusPins[] = {111, 113, 115, 117, 119, 121, 123, 125, 110, 112, 114, 116, 149, 151, 153, 155,
                        157, 159, 161, 163, 165, 167, 169, 171, 173, 175, 177, 179, 89,  91,  105, 107};
constexpr int kBusEnablePin = 93;

bool VersionAccepted(uint16_t version) {
    return version >= kFpgaVersionLowest && version <= kFpgaVersionHighest;
}

void MapFpgaWindow() {
    static const uint32_t kWindowBase = kFpgaPhysicalBase;
    gFpgaRegs = &kWindowBase;
}

void AcceptVersion(uint16_t version) {
    gFpgaVersion = version;
    gNoFpga = 0;
    gFpgaNotLoaded = 0;
}

void RetryAfterLoad() {
    if (gNoFpga == 0) LoadFpgaBitstream();
    SetUpFpgaClocks();
    OsSleep(kSettleAfterLoadMs);
    const uint16_t version = ReadFpgaRegister(kFpgaRegVersion);
    if (VersionAccepted(version)) {
        AcceptVersion(version);
        return;
    }
    gFpgaVersion = version;
    gNoFpga = 1;
    gFpgaFault = 1;
    gFpgaNotLoaded = 1;
}

}  // namespace

void SetUpFpgaBus() {
    gProcessorRegisters.busClockHz = kBusClockHz;
    OsSleep(kBusMapSettleMs);
    for (int pin : kBusPins) {
        BoardSetPinAlternateFunction(pin, kBusPinFunction, kGpioOutput);
        BoardSetPadSetting(pin, 0);  // no pull, driven
    }
    gProcessorRegisters.gpio176Tristate = 1;
    OsSleep(kTristateSettleMs);
    BoardSetPinAlternateFunction(kBusEnablePin, kBusPinFunction, kGpioOutput);
    gProcessorRegisters.busConfig = 0x00000040;
    gProcessorRegisters.busTiming0x14 = 0x00060601;
    gProcessorRegisters.busTiming0x10 = 0x30101211;
    gProcessorRegisters.busConfig = 0x00800040;
}

void SetUpFpgaClocks() {
    gProcessorRegisters.clock0x58 = 0x80000002;
    gProcessorRegisters.clock0xA8 = 0x10070707;
    gProcessorRegisters.clock0x18 |= 1u << 28;
    gProcessorRegisters.clock0xA0 |= 1u << 30;
}

void InitFpga() {
    SetUpFpgaBus();
    AllocateAcqStatusRecord();
    MapFpgaWindow();
    gProcessorRegisters.busConfig |= 0x80000000u;
    const uint16_t version = ReadFpgaRegister(kFpgaRegVersion);
    if (VersionAccepted(version)) {
        AcceptVersion(version);
    } else {
        RetryAfterLoad();
    }
    if (gNoFpga == 1) gDemoMode = 1;
    gAcqMemoryWords = kAcqMemoryWordsAtStart;
    AllocateAcqMemoryWindow();
}

// No XSVF player exists in this program yet, so the head device cannot be
// programmed: the result is the one of an image that cannot be opened.
int LoadHeadXsvf() { return 1; }
