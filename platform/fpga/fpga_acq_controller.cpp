#include "platform/fpga/fpga_acq_controller.h"

#include "platform/fpga/fpga_state.h"

namespace {

// Word numbers of the status record the controller reads.
constexpr int kTriggerLevels = 15;  // 15 + 2 x channel + threshold index
constexpr int kTimeBase = 27;
constexpr int kMode = 28;
constexpr int kDepthSamples = 30;
constexpr int kPostTriggerSamples = 34;
constexpr int kBelowMasks = 36;     // 36 + 2 x threshold index + row
constexpr int kChannelMasks = 40;   // 40 + 2 x threshold index + row
constexpr int kRowControl = 44;
constexpr int kLogicRowWords = 46;  // levels (2 words), ignore mask (2 words)
constexpr int kRecordedMask = 54;
constexpr int kLastPageBytes = 56;
constexpr int kLastPage = 57;
constexpr int kStartPosition = 58;
constexpr int kFrameMirror = 70;

constexpr uint32_t kPageBytes = 1024;
constexpr uint32_t kLogicInputs = 0x0FFF;
constexpr int kMaskChannels = 16;
constexpr int kLevelChannels = 4;  // the level table holds channels 0..3

// A file run stores continuously: its block is a ring the recorder empties.
constexpr uint16_t kModeFileRecording = 5;
constexpr int kSpecialInputs = 4;
constexpr int kFirstSpecialMirror = kFrameMirror + 200;

// Time-base codes below this one are faster than 1 ms; slower codes, and
// the external clock, pace the controller by the passes of the scan list.
constexpr uint16_t kFastCodes = 19;

// Trigger row control bits.
constexpr uint16_t kRowEnabled = 0x01;
constexpr uint16_t kRowAnyChannel = 0x02;
constexpr uint16_t kRowLogic = 0x04;
constexpr uint16_t kRowLevel = 0x08;

struct Controller {
    uint16_t lastControl = 0;
    uint64_t scansSeen = 0;
    uint32_t postLeft = 0;
    bool rowWasTrue = true;  // an edge row fires on a new crossing only
    // A file run on the fast time base: each sample is taken at its own
    // instant, start + n x period, from the inputs of the scan list.
    bool timeBased = false;
    double periodUs = 0;
    int64_t runStartUs = 0;
    uint64_t samplesTaken = 0;
    int rowChannels = 0;
    uint32_t rowSlots[kFpgaAnalogInputs] = {};
};

// Guarded by gFpgaLock, as the scan it follows.
Controller gController;

uint16_t Word(const FpgaAcqMemory& m, int word) { return m.record != nullptr ? m.record[word] : 0; }

uint32_t Dword(const FpgaAcqMemory& m, int word) {
    return Word(m, word) | static_cast<uint32_t>(Word(m, word + 1)) << 16;
}

// The run's bytes are what its page words give; a sample is the share of
// one sample of them.
uint32_t WordsPerSample(const FpgaAcqMemory& m) {
    const uint32_t depth = Dword(m, kDepthSamples);
    const uint32_t bytes = Word(m, kLastPage) * kPageBytes + Word(m, kLastPageBytes);
    const uint32_t words = depth == 0 ? 0 : bytes / (2 * depth);
    return words == 0 ? 1 : words;
}

uint64_t ScansNow() {
    if (gFpga.present && gFpga.configured) FpgaProduceDueRecords();
    return gFpga.scan.scans;
}

// One condition of a row: the channel above its level or, with its bit in
// the below mask, at or under it.
bool ChannelBeyond(const FpgaAcqMemory& m, int channel, int threshold, bool below) {
    const uint16_t value = Word(m, kFrameMirror + channel);
    const uint16_t level = Word(m, kTriggerLevels + 2 * channel + threshold);
    return below ? value <= level : value > level;
}

// The logic inputs as the scan samples them, against the row's levels;
// inputs in the ignore mask count as met (all) or never met (any).
bool LogicRowTrue(const FpgaAcqMemory& m, uint16_t control) {
    const uint32_t word = FpgaLogicWord();
    const uint32_t levels = Dword(m, kLogicRowWords);
    const uint32_t ignored = Dword(m, kLogicRowWords + 2);
    if (control & kRowAnyChannel) return (~(word ^ levels) & ~ignored & kLogicInputs) != 0;
    return ((word | ignored) & kLogicInputs) == ((levels | ignored) & kLogicInputs);
}

// One channel, any or all of the selected channels on the frame the
// program last published.
bool ChannelRowTrue(const FpgaAcqMemory& m, uint16_t control) {
    const bool any = (control & kRowAnyChannel) != 0;
    int selected = 0;
    int beyond = 0;
    for (int threshold = 0; threshold < 2; ++threshold) {
        const uint16_t mask = Word(m, kChannelMasks + 2 * threshold);
        const uint16_t below = Word(m, kBelowMasks + 2 * threshold);
        for (int n = 0; n < kLevelChannels; ++n) {
            if (!(mask & 1u << n)) continue;
            ++selected;
            if (ChannelBeyond(m, n, threshold, (below & 1u << n) != 0)) ++beyond;
        }
    }
    return selected > 0 && (any ? beyond > 0 : beyond == selected);
}

// Row 0, the start condition; a level row fires while its condition holds,
// an edge row only when it becomes true.
bool RowZeroFires(const FpgaAcqMemory& m) {
    const uint16_t control = Word(m, kRowControl);
    if (!(control & kRowEnabled)) return false;
    const bool now = (control & kRowLogic) ? LogicRowTrue(m, control) : ChannelRowTrue(m, control);
    const bool fires = now && ((control & kRowLevel) || !gController.rowWasTrue);
    gController.rowWasTrue = now;
    return fires;
}

void MarkTrigger(const FpgaAcqMemory& m, FpgaAcqStatus* status) {
    status->flags |= kFpgaAcqTriggered;
    status->triggerPosition = status->writePosition;
    gController.postLeft = Dword(m, kPostTriggerSamples);
}

// The recorded channels among 0..15 in channel order, one word each from the
// published frame; words of a sample beyond them (channels the mask cannot
// name, the logic word) are stored as 0.
void StoreSample(const FpgaAcqMemory& m, FpgaAcqStatus* status) {
    const uint32_t words = WordsPerSample(m);
    const uint32_t start = Dword(m, kStartPosition);
    const uint32_t end = start + words * Dword(m, kDepthSamples);
    const uint16_t recorded = static_cast<uint16_t>(Word(m, kRecordedMask) >> 1);
    int channel = 0;
    for (uint32_t i = 0; i < words; ++i) {
        while (channel < kMaskChannels && !(recorded & 1u << channel)) ++channel;
        const uint16_t word = channel < kMaskChannels ? Word(m, kFrameMirror + channel++) : 0;
        if (m.memory != nullptr && m.memoryWords != 0) m.memory[status->writePosition % m.memoryWords] = word;
        ++status->writePosition;
    }
    if (status->writePosition >= end) {
        status->writePosition = start;
        status->flags |= kFpgaAcqMemoryFull;
    }
}

// A file run's sample: the scan list's inputs in channel order at the
// sample's instant; a row wider than them ends with the logic word, and the
// words between are the special inputs K1.. as the program last published
// them (the registers name no channel above 15, so the row is derived from
// what was programmed).
uint16_t RowWord(const FpgaAcqMemory& m, uint32_t i, uint32_t words, double seconds) {
    const uint32_t analog = static_cast<uint32_t>(gController.rowChannels);
    if (i < analog) return FpgaSlotCodeAt(gController.rowSlots[i], seconds);
    if (i + 1 == words) return FpgaLogicWord();
    const uint32_t special = i - analog;
    return special < kSpecialInputs ? Word(m, kFirstSpecialMirror + static_cast<int>(special)) : 0;
}

void StoreRow(const FpgaAcqMemory& m, FpgaAcqStatus* status, double seconds) {
    const uint32_t words = WordsPerSample(m);
    const uint32_t start = Dword(m, kStartPosition);
    const uint32_t end = start + words * Dword(m, kDepthSamples);
    for (uint32_t i = 0; i < words; ++i) {
        const uint16_t word = RowWord(m, i, words, seconds);
        if (m.memory != nullptr && m.memoryWords != 0) m.memory[status->writePosition % m.memoryWords] = word;
        ++status->writePosition;
    }
    if (status->writePosition >= end) {
        status->writePosition = start;
        status->flags |= kFpgaAcqMemoryFull;
    }
}

void TakeTimedSample(const FpgaAcqMemory& m, FpgaAcqStatus* status, double seconds) {
    if (!(status->flags & kFpgaAcqTriggered) && RowZeroFires(m)) MarkTrigger(m, status);
    StoreRow(m, status, seconds);
}

// The samples whose instant has passed; of a backlog longer than the block
// only the last block's worth is stored (the earlier ones would be
// overwritten before anyone read them).
void CatchUpTimed(const FpgaAcqMemory& m, FpgaAcqStatus* status) {
    gController.scansSeen = ScansNow();
    const double elapsed = static_cast<double>(FpgaNowMicros() - gController.runStartUs);
    const uint64_t dueTotal = static_cast<uint64_t>(elapsed / gController.periodUs);
    if (dueTotal <= gController.samplesTaken) return;
    uint64_t due = dueTotal - gController.samplesTaken;
    const uint64_t depth = Dword(m, kDepthSamples) == 0 ? 1 : Dword(m, kDepthSamples);
    if (due > depth) {
        gController.samplesTaken += due - depth;
        due = depth;
    }
    for (; due > 0 && (status->flags & kFpgaAcqRunning); --due) {
        const double atUs = static_cast<double>(gController.runStartUs) +
                            static_cast<double>(gController.samplesTaken) * gController.periodUs;
        TakeTimedSample(m, status, atUs / 1e6);
        ++gController.samplesTaken;
    }
}

void StartTimedRun(const FpgaAcqMemory& m) {
    const uint16_t code = Word(m, kTimeBase);
    gController.timeBased = Word(m, kMode) == kModeFileRecording && code < kFastCodes;
    if (!gController.timeBased) return;
    gController.periodUs = FpgaTimeBasePeriodUs(code);
    gController.runStartUs = FpgaNowMicros();
    gController.samplesTaken = 0;
    int channels[kFpgaAnalogInputs];
    gController.rowChannels = FpgaScanRowChannels(channels, gController.rowSlots, kFpgaAnalogInputs);
}

void TakeSample(const FpgaAcqMemory& m, FpgaAcqStatus* status) {
    if (!(status->flags & kFpgaAcqTriggered) && RowZeroFires(m)) MarkTrigger(m, status);
    StoreSample(m, status);
    if (!(status->flags & kFpgaAcqTriggered)) return;
    if (gController.postLeft > 0) --gController.postLeft;
    if (gController.postLeft == 0) status->flags &= static_cast<uint16_t>(~(kFpgaAcqRunning | kFpgaAcqBusy));
}

void CatchUpLocked(const FpgaAcqMemory& m, FpgaAcqStatus* status) {
    if (gController.timeBased) {
        CatchUpTimed(m, status);
        return;
    }
    const uint64_t scans = ScansNow();
    // A power-on restarts the scan count.
    if (scans < gController.scansSeen) gController.scansSeen = scans;
    uint64_t due = scans - gController.scansSeen;
    gController.scansSeen = scans;
    while (due-- > 0 && (status->flags & kFpgaAcqRunning)) TakeSample(m, status);
}

}  // namespace

void FpgaAcqControl(uint16_t control, const FpgaAcqMemory& memory, FpgaAcqStatus* status) {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    CatchUpLocked(memory, status);
    const uint16_t rising = static_cast<uint16_t>(control & ~gController.lastControl);
    gController.lastControl = control;
    if (control & kFpgaAcqReset) {
        status->flags = 0;
        status->triggerPosition = 0;
        status->writePosition = Dword(memory, kStartPosition);
        gController.postLeft = 0;
        gController.rowWasTrue = true;
    }
    if (control & kFpgaAcqRunEnable) {
        // Scans before the run was enabled are not the run's.
        if (rising & kFpgaAcqRunEnable) {
            gController.scansSeen = ScansNow();
            StartTimedRun(memory);
        }
        status->flags |= kFpgaAcqRunning;
    } else {
        status->flags &= static_cast<uint16_t>(~kFpgaAcqRunning);
        gController.timeBased = false;
    }
    if ((control & kFpgaAcqForceTrigger) && !(status->flags & kFpgaAcqTriggered)) MarkTrigger(memory, status);
}

void FpgaAcqCatchUp(const FpgaAcqMemory& memory, FpgaAcqStatus* status) {
    std::lock_guard<std::mutex> guard(gFpgaLock);
    CatchUpLocked(memory, status);
}
