#include "platform/fpga/fpga_input_stage.h"
#include "platform/fpga/fpga_state.h"

namespace {

// Select word fields.
constexpr uint16_t kSelectModuleMask = 0x000F;
constexpr int kSelectInputShift = 4;
constexpr uint16_t kSelectInputMask = 0x1F;
constexpr uint16_t kAdjustmentInputCode = 21;

// Header flags. The skip flag (bit 14) is never set: the module's
// temperature is converted on its own path when register 14 is pulsed (into
// registers 66 and 68), and the input of the slot that carries the
// temperature-mode bits (select bits 10-11) is converted as on any other
// slot, while the temperature circuit is prepared, settles and is read.
constexpr uint16_t kHeaderDiscard = 1u << 13;
constexpr uint16_t kHeaderLead = 1u << 15;

// Sample-clock codes faster than the 1 ms frame leave the scan free-running.
constexpr uint16_t kFirstFrameClockCode = 19;

// An input that is not there (no module, no such input) reads full scale.
constexpr uint16_t kAbsentInputCode = 65535;

int AveragingCode(const FpgaSlot& slot) { return slot.averaging & 0x0F; }

bool IsAutoZero(const FpgaSlot& slot) { return (slot.range & kRangeAutoZero) == kRangeAutoZero; }

// The extra auto-zero slots count 1 in the sampling load whatever their code.
int64_t SlotMicros(const FpgaSlot& slot) {
    return 1000 * static_cast<int64_t>(IsAutoZero(slot) ? 1 : FpgaSlotMilliseconds(AveragingCode(slot)));
}

// Input index 0..19 of a select word's input code: codes 1..10 are inputs
// 9..0, codes 11..20 inputs 10..19, the adjustment input 21 is wired to
// input 0; -1 for any other code.
int InputIndexOfCode(int code) {
    if (code >= 1 && code <= 10) return 10 - code;
    if (code >= 11 && code <= 20) return code - 1;
    return code == kAdjustmentInputCode ? 0 : -1;
}

// Analog channel (module x 20 + input) measured by a slot, or -1 when the
// slot points at an input that is not installed.
int ChannelOfSlot(const FpgaSlot& slot) {
    const int module = slot.select & kSelectModuleMask;
    const int input = InputIndexOfCode((slot.select >> kSelectInputShift) & kSelectInputMask);
    if (module < 1 || module > gFpga.modules || input < 0 || input >= gFpga.moduleInputs) return -1;
    return (module - 1) * kFpgaMaxModuleInputs + input;
}

uint16_t HeaderOf(const FpgaSlot& slot) {
    uint16_t header = static_cast<uint16_t>((slot.select & 0x01FF) | AveragingCode(slot) << 9);
    if (IsAutoZero(slot)) header |= kHeaderDiscard;
    if (slot.range & kRangeLeadSlot) header |= kHeaderLead;
    return header;
}

// Each conversion of a noise source draws a value of its own, the same one
// on every run of the same program.
uint64_t Serial(int channel) { return static_cast<uint64_t>(channel) << 48 ^ gFpga.scan.noiseSerial++; }

// A level that does not move within the slot needs one conversion only.
bool IsSteady(const FpgaSource& source) {
    return source.kind == kSourceDc || source.kind == kSourceOhm || source.kind >= kSourceHz;
}

// Sum of the inverted codes of the slot's conversions (see fpga_input_stage.h).
uint32_t AccumulatedValue(const FpgaSlot& slot, int64_t startUs, int64_t durationUs) {
    const uint32_t conversions = FpgaConversionsPerSlot(AveragingCode(slot));
    const int channel = ChannelOfSlot(slot);
    uint16_t steadyCode = kFpgaZeroCode;  // auto-zero slots read the input stage's zero
    if (channel < 0) steadyCode = kAbsentInputCode;
    const bool measures = channel >= 0 && !IsAutoZero(slot);
    const FpgaSource* source = measures ? &gFpga.analog[channel] : nullptr;
    const bool resistance = FpgaRangeIsResistance(slot.range);
    if (source && IsSteady(*source)) {
        steadyCode = FpgaInputCode(slot.range, FpgaSourceLevel(*source, resistance, 0, 0));
        source = nullptr;
    }
    if (!source) return conversions * static_cast<uint32_t>(steadyCode ^ 0xFFFF);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < conversions; ++i) {
        const double at = (static_cast<double>(startUs) + (i + 0.5) * static_cast<double>(durationUs) / conversions) / 1e6;
        const double level = FpgaSourceLevel(*source, resistance, at, Serial(channel));
        sum += FpgaInputCode(slot.range, level) ^ 0xFFFFu;
    }
    return sum;
}

void AppendRecord(const FpgaSlot& slot, int64_t startUs, int64_t durationUs) {
    const uint32_t value = AccumulatedValue(slot, startUs, durationUs);
    uint16_t record[kFpgaRecordWords] = {
        kFpgaSyncWord, HeaderOf(slot), static_cast<uint16_t>(value & 0xFFFF), static_cast<uint16_t>(value >> 16),
        FpgaLogicWord(),
    };
    FpgaSpecialWords(startUs, startUs + durationUs, record + 5);
    FpgaFifoPush(record, kFpgaRecordWords);
    ++gFpga.scan.records;
}

// The slots from `first` to the end of the list.
int64_t ScanMicrosFrom(uint32_t first) {
    int64_t total = 0;
    for (uint32_t i = first; i < gFpga.scan.slotCount; ++i) total += SlotMicros(gFpga.scan.slots[i]);
    return total;
}

int64_t ScanMicros() { return ScanMicrosFrom(0); }

// A new tick of the sample clock starts the list again once the tick's
// first pass is complete; a pass longer than the period runs to its end and
// the next one waits for the tick after it. Between its first pass and the
// next tick the list goes round again, so that the live values stay fresh,
// but a pass the tick interrupts is given up.
void FollowSampleClock(int64_t slotMicros) {
    FpgaScan& scan = gFpga.scan;
    const int64_t period = scan.clockPeriodUs;
    if (period <= 0) return;
    const int64_t nextTick = scan.tickStartUs + period;
    if (scan.slotStartUs >= nextTick) {
        // The tick has come (or, after a pass longer than the period, has
        // been passed: the last one begun counts).
        scan.tickStartUs += (scan.slotStartUs - scan.tickStartUs) / period * period;
        if (!scan.tickPassDone) return;
    } else {
        if (!scan.tickPassDone || scan.slotStartUs + slotMicros <= nextTick) return;
        scan.tickStartUs = nextTick;
        scan.slotStartUs = nextTick;
    }
    scan.cursor = 0;
    scan.tickPassDone = false;
}

// A pass that ends as the clock's first tick begins (the clock was set in
// its middle) is no tick's pass: the tick's own is still to come, whole.
void NextSlot(int64_t slotMicros) {
    FpgaScan& scan = gFpga.scan;
    scan.slotStartUs += slotMicros;
    scan.cursor = (scan.cursor + 1) % scan.slotCount;
    if (scan.cursor != 0) return;
    ++scan.scans;
    if (scan.slotStartUs > scan.tickStartUs) scan.tickPassDone = true;
}

// Records that find the FIFO full are lost. After a long time without a
// reader, whole scans (whole ticks of the sample clock) are passed over at
// once rather than one record at a time. The first slot, being dropped, is
// passed over by the caller: the scans skipped here end before the first
// slot of the one after them does.
void DropWholeScans(int64_t now, int64_t firstSlotMicros) {
    FpgaScan& scan = gFpga.scan;
    const int64_t period = scan.clockPeriodUs > 0 ? scan.clockPeriodUs : ScanMicros();
    const int64_t scans = (now - scan.slotStartUs - firstSlotMicros) / period;
    if (scans < 1) return;
    scan.slotStartUs += scans * period;
    scan.tickStartUs += scans * period;
    scan.dropped += static_cast<uint64_t>(scans) * scan.slotCount;
    scan.scans += static_cast<uint64_t>(scans);
}

void RestartTicks() {
    FpgaScan& scan = gFpga.scan;
    scan.settled = false;
    scan.cursor = 0;
    scan.slotStartUs = FpgaNowMicros();
    scan.tickStartUs = scan.slotStartUs;
    scan.tickPassDone = false;
}

}  // namespace

int FpgaScanRowChannels(int* channels, uint32_t* slots, int max) {
    bool seen[kFpgaAnalogInputs] = {};
    uint32_t slotOf[kFpgaAnalogInputs] = {};
    for (uint32_t i = 0; i < gFpga.scan.slotCount; ++i) {
        const FpgaSlot& slot = gFpga.scan.slots[i];
        const int channel = ChannelOfSlot(slot);
        const bool measures = !IsAutoZero(slot) && !(slot.range & kRangeLeadSlot);
        if (channel < 0 || !measures || seen[channel]) continue;
        seen[channel] = true;
        slotOf[channel] = i;
    }
    int count = 0;
    for (int channel = 0; channel < kFpgaAnalogInputs && count < max; ++channel) {
        if (!seen[channel]) continue;
        channels[count] = channel;
        slots[count++] = slotOf[channel];
    }
    return count;
}

uint16_t FpgaSlotCodeAt(uint32_t slotIndex, double seconds) {
    const FpgaSlot& slot = gFpga.scan.slots[slotIndex % kFpgaScanSlots];
    const int channel = ChannelOfSlot(slot);
    if (channel < 0) return kAbsentInputCode;
    const double level = FpgaSourceLevel(gFpga.analog[channel], FpgaRangeIsResistance(slot.range), seconds,
                                         Serial(channel));
    return FpgaInputCode(slot.range, level);
}

void FpgaTakeSlotRecord() {
    const uint16_t slot = FpgaWritten(36);
    if (slot >= kFpgaScanSlots) return;
    gFpga.scan.slots[slot] = {FpgaWritten(34), FpgaWritten(32), FpgaWritten(54)};
    gFpga.scan.settled = false;
}

void FpgaSetSlotCount(uint16_t countMinusOne) {
    const uint32_t count = static_cast<uint32_t>(countMinusOne) + 1;
    gFpga.scan.slotCount = count > kFpgaScanSlots ? kFpgaScanSlots : count;
    if (gFpga.scan.cursor >= gFpga.scan.slotCount) gFpga.scan.cursor = 0;
    gFpga.scan.settled = false;
}

void FpgaStartScan() {
    gFpga.scan.running = true;
    RestartTicks();
}

void FpgaRestartScan() {
    FpgaFifoClear();
    RestartTicks();
}

void FpgaSetSampleClock(uint16_t periodIndex) {
    const double periodUs = periodIndex >= kFirstFrameClockCode ? FpgaTimeBasePeriodUs(periodIndex) : 0;
    const int64_t period = static_cast<int64_t>(periodUs);
    FpgaScan& scan = gFpga.scan;
    if (period == scan.clockPeriodUs) return;
    FpgaProduceDueRecords();
    scan.clockPeriodUs = period;
    scan.settled = false;
    // The first tick begins with the next pass.
    scan.tickStartUs = scan.slotStartUs;
    scan.tickPassDone = false;
    if (scan.cursor != 0) scan.tickStartUs += ScanMicrosFrom(scan.cursor);
}

void FpgaProduceDueRecords() {
    FpgaScan& scan = gFpga.scan;
    if (!scan.running) return;
    const int64_t now = FpgaNowMicros();
    if (scan.settled && scan.settledAtUs == now) return;
    // At most a FIFO's worth of records and two scans of drops per call.
    const uint32_t bound = kFpgaFifoWords / kFpgaRecordWords + 2 * kFpgaScanSlots;
    for (uint32_t done = 0; done < bound; ++done) {
        FollowSampleClock(SlotMicros(scan.slots[scan.cursor]));
        const FpgaSlot& slot = scan.slots[scan.cursor];
        const int64_t duration = SlotMicros(slot);
        if (scan.slotStartUs + duration > now) {
            scan.settled = true;
            scan.settledAtUs = now;
            return;
        }
        if (FpgaFifoFree() >= kFpgaRecordWords) {
            AppendRecord(slot, scan.slotStartUs, duration);
        } else {
            gFpga.fifo.overflow = true;
            ++scan.dropped;
            if (scan.cursor == 0) DropWholeScans(now, duration);
        }
        NextSlot(duration);
    }
}
