#include "acquisition/sample_fifo.h"

#include <iterator>

#include "acquisition/channel_conversion.h"
#include "acquisition/channel_programming.h"
#include "acquisition/fpga_registers.h"
#include "acquisition/frame_records.h"
#include "acquisition/sensor_linearisation.h"
#include "acquisition/tick_hook.h"
#include "acquisition/value_blocks.h"
#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/system_utils.h"

uint16_t gRawFrame[kRawFrameWords] = {};
uint16_t* gLogicWordPointer = &gRawFrame[kLogicWordIndex];
uint16_t gFifoValues[kFifoChannels] = {};
uint16_t gSpecialWords[4] = {};
SharedWord<uint8_t> gSetupApplied = 0;
SharedWord<uint8_t> gDemoMode = 0;
SharedWord<uint32_t> gFifoRestartCount = 0;

namespace {

constexpr int kDemoFramesPerPass = 5;
constexpr int kInputsPerModule = 20;
constexpr int kAdjustmentInputCode = 21;

// Register 18 is 1 for 41 passes, then 0 for 899.
constexpr uint16_t kActivityOnReload = 42;
constexpr uint16_t kActivityOffReload = 900;

struct ActivityIndicator {
    bool on = false;
    uint16_t countdown = 0;
    uint16_t reload = 200;
};
ActivityIndicator gActivity;

// Divisors of the averaging codes 0..6; the others leave the sum undivided.
const uint32_t kAveragingDivisor[] = {8, 108, 408, 908, 1908, 4908, 9908};

struct FifoRecord {
    uint16_t header;
    uint16_t low;
    uint16_t high;
    uint16_t logic;
    uint16_t special[4];
};

bool FifoEmpty() { return (ReadFpgaRegister(kFpgaRegFifoStatus) & kFifoStatusEmpty) != 0; }

// The restart after a fault of the FIFO, counted.
void RestartAcquisition() {
    PulseAcquisitionRestart();
    gFifoRestartCount = gFifoRestartCount + 1;
}

// Words ahead of the sync word belong to no record and are dropped; the
// search stops at an empty FIFO or after kSyncSearchWords words.
bool FindSyncWord() {
    for (int word = 0; word < kSyncSearchWords; ++word) {
        if (FifoEmpty()) return false;
        if (ReadFpgaRegister(kFpgaRegFifoData) == kFifoSyncWord) return true;
    }
    return false;
}

// The eight words after the sync word. A FIFO that runs empty inside a
// record delivered only part of it: reading on would take words that do not
// belong to it.
bool ReadRecordBody(FifoRecord* record) {
    uint16_t words[kFifoRecordWords - 1];
    for (uint16_t& word : words) {
        if (FifoEmpty()) return false;
        word = ReadFpgaRegister(kFpgaRegFifoData);
    }
    *record = {words[0], words[1], words[2], words[3], {words[4], words[5], words[6], words[7]}};
    return true;
}

void StoreChannelValue(const FifoRecord& record) {
    const int channel = ChannelOfFifoHeader(record.header);
    if (channel < 0 || (record.header & kHeaderSkip) != 0) return;
    const uint32_t sum = static_cast<uint32_t>(record.high) << 16 | record.low;
    const uint16_t code = FifoValueCode(sum, (record.header >> kHeaderAveragingShift) & kHeaderAveragingMask);
    if ((record.header & kHeaderLead) != 0) {
        UpdateLeadResistance(channel, code);
        return;
    }
    if ((record.header & kHeaderDiscard) != 0) return;
    gFifoValues[channel] = code;
    ConvertChannelSample(channel);
}

void ProcessRecord(const FifoRecord& record) {
    StoreChannelValue(record);
    gRawFrame[kLogicWordIndex] = record.logic;
    for (int i = 0; i < 4; ++i) gSpecialWords[i] = record.special[i];
    OnAcquisitionFrame();
}

// One record; false when the pass is to end on a fault.
bool ReadOneRecord(FifoRecord* record) {
    if (!FindSyncWord() || !ReadRecordBody(record)) {
        RestartAcquisition();
        return false;
    }
    return true;
}

// Records the tick took from the FIFO while another thread held the data
// lock, oldest first. The FIFO holds under half a second of 1 ms slots: a
// display or a settings change holding the lock longer made it overflow,
// and each restart began the scan list again, so the inputs late in it
// were never read and the run recorded their old values. Only the tick
// thread touches the queue.
constexpr int kQueuedRecordsLimit = 16384;  // 16 s of 1 ms slots
FifoRecord gQueuedRecords[kQueuedRecordsLimit];
int gQueuedFirst = 0;
int gQueuedCount = 0;

bool FifoFaultOrEmpty() {
    const uint16_t status = ReadFpgaRegister(kFpgaRegFifoStatus);
    if ((status & kFifoStatusFault) != 0) {
        RestartAcquisition();
        return true;
    }
    return (status & kFifoStatusEmpty) != 0;
}

void QueueFifoRecords();

// The queued records first, up to kQueuedRecordsPerPass: a backlog is
// worked off faster than it grows. A long pass keeps emptying the FIFO
// behind the queue as it goes.
void ProcessQueuedRecords() {
    constexpr int kRecordsBetweenDrains = 50;
    for (int done = 0; done < kQueuedRecordsPerPass && gQueuedCount > 0; ++done) {
        const FifoRecord record = gQueuedRecords[gQueuedFirst];
        gQueuedFirst = (gQueuedFirst + 1) % kQueuedRecordsLimit;
        --gQueuedCount;
        ProcessRecord(record);
        if (done % kRecordsBetweenDrains == kRecordsBetweenDrains - 1 && gQueuedCount > 0) QueueFifoRecords();
    }
}

void QueueFifoRecords() {
    while (gQueuedCount < kQueuedRecordsLimit) {
        FifoRecord record;
        if (FifoFaultOrEmpty() || !ReadOneRecord(&record)) return;
        gQueuedRecords[(gQueuedFirst + gQueuedCount) % kQueuedRecordsLimit] = record;
        ++gQueuedCount;
    }
}

}  // namespace

void PulseAcquisitionRestart() {
    WriteFpgaRegister(kFpgaRegRestart, 1);
    BusyWaitOneMicrosecond();
    WriteFpgaRegister(kFpgaRegRestart, 0);
}

int ChannelOfFifoHeader(uint16_t header) {
    const int moduleCode = header & kHeaderModuleMask;
    const int inputCode = (header >> kHeaderInputShift) & kHeaderInputMask;
    const int module = gTenChannelVariant != 0 ? 0 : moduleCode - 1;
    if (module < 0 || module >= kModuleSlots) return -1;
    int input = -1;
    if (inputCode <= 10) input = 10 - inputCode;  // codes 1..10 are inputs 9..0, code 0 input 10
    if (inputCode >= 11 && inputCode <= 20) input = inputCode - 1;
    if (inputCode == kAdjustmentInputCode) input = 0;
    if (input < 0) return -1;
    return module * kInputsPerModule + input;
}

uint16_t FifoValueCode(uint32_t sum, unsigned averagingCode) {
    const uint32_t divisor = averagingCode < std::size(kAveragingDivisor) ? kAveragingDivisor[averagingCode] : 1;
    return static_cast<uint16_t>(sum / divisor) ^ 0xFFFF;
}

void StepActivityIndicator() {
    if (gProgrammingChannels != 0) return;
    gActivity.countdown = static_cast<uint16_t>(gActivity.countdown - 1);
    if (gActivity.countdown > gActivity.reload) gActivity.countdown = 1;
    if (gActivity.countdown > 1) return;
    gActivity.on = !gActivity.on;
    WriteFpgaRegister(kFpgaRegActivity, gActivity.on ? 1 : 0);
    gActivity.reload = gActivity.on ? kActivityOnReload : kActivityOffReload;
    gActivity.countdown = gActivity.reload;
}

// A pass ends on an empty FIFO, on a fault (after the restart strobe) or
// after kRecordsPerPassLimit records: what is left waits for the next tick,
// which keeps one pass inside its 5 ms even when the FIFO never runs dry.
void ReadSampleFifo() {
    StepActivityIndicator();
    ProcessQueuedRecords();
    // The queue keeps the order: while it holds records the FIFO's go
    // behind them.
    if (gQueuedCount > 0) {
        QueueFifoRecords();
        return;
    }
    for (int records = 0; records < kRecordsPerPassLimit; ++records) {
        FifoRecord record;
        if (FifoFaultOrEmpty() || !ReadOneRecord(&record)) return;
        ProcessRecord(record);
    }
}

void QueueSampleFifo() {
    if (gSetupApplied == 0 || gDemoMode != 0) return;
    QueueFifoRecords();
}

int QueuedSampleRecords() { return gQueuedCount; }

void AcquirePass() {
    if (gSetupApplied == 0) return;
    const uint64_t framesBefore = gFrameCounter;
    if (gDemoMode == 0) {
        ReadSampleFifo();
    } else {
        for (int frame = 0; frame < kDemoFramesPerPass; ++frame) {
            GenerateDemoFrame();
            OnAcquisitionFrame();
        }
    }
    if (gFrameCounter != framesBefore) BuildValueBlocks();
}
