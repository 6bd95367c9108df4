#include <cmath>

#include "platform/fpga/fpga_state.h"

namespace {

// Modes written to registers 6, 8, 10, 12.
constexpr uint16_t kModeFrequency = 2;

// A record period is cut into 250 fine steps (4 us of a 1 ms record).
constexpr double kStepsPerRecord = 250.0;
constexpr uint8_t kNoEdgeMark = 255;  // duty-cycle mode: no cycle began in the record

// A special input's source as a pulse train: a rising edge every 1 / hz
// seconds, the input high for `high` of each period, from time 0.
struct PulseTrain {
    double hz;
    double high;
};

PulseTrain TrainOf(const FpgaSource& source) {
    if (source.kind == kSourceDuty) return {source.args[0], source.args[1] / 100.0};
    return {source.args[0], 0.5};
}

int64_t EdgesUpTo(const PulseTrain& train, double seconds) {
    return static_cast<int64_t>(std::floor(seconds * train.hz));
}

// Time spent low from 0 to `seconds`.
double LowTimeUpTo(const PulseTrain& train, double seconds) {
    if (train.hz <= 0) return 0;
    const double period = 1.0 / train.hz;
    const double cycles = std::floor(seconds / period);
    const double into = seconds - cycles * period;
    return cycles * (1.0 - train.high) * period + std::fmax(0.0, into - train.high * period);
}

uint8_t FinePosition(double at, double start, double duration) {
    const double step = std::floor((at - start) / duration * kStepsPerRecord);
    if (step < 0) return 0;
    return static_cast<uint8_t>(step > kStepsPerRecord - 1 ? kStepsPerRecord - 1 : step);
}

struct Period {
    double start;
    double end;
    double duration() const { return end - start; }
};

// Low byte: edges counted, modulo 256; high byte: fine position of the last
// edge, kept from the record in which it came.
uint16_t FrequencyWord(FpgaSpecialState& state, const PulseTrain& train, const Period& record) {
    const int64_t edges = EdgesUpTo(train, record.end);
    if (edges != state.edges && train.hz > 0) {
        state.edgePosition = FinePosition(static_cast<double>(edges) / train.hz, record.start, record.duration());
    }
    state.edges = edges;
    return static_cast<uint16_t>(state.edgePosition << 8 | (edges & 0xFF));
}

uint16_t CounterWord(FpgaSpecialState& state, const PulseTrain& train, const Period& record) {
    state.edges = EdgesUpTo(train, record.end);
    return static_cast<uint16_t>(state.edges & 0xFFFF);
}

// High byte: fine steps counted with the input low, running modulo 256; low
// byte: fine position of the first rising edge (start of a cycle) in the
// record, or 255 when none came.
uint16_t DutyWord(FpgaSpecialState& state, const PulseTrain& train, const Period& record) {
    const double low = LowTimeUpTo(train, record.end) - LowTimeUpTo(train, record.start);
    state.lowSteps += static_cast<uint32_t>(std::lround(low / record.duration() * kStepsPerRecord));
    const int64_t before = EdgesUpTo(train, record.start);
    const int64_t after = EdgesUpTo(train, record.end);
    uint8_t mark = kNoEdgeMark;
    if (after > before) mark = FinePosition(static_cast<double>(before + 1) / train.hz, record.start, record.duration());
    state.edges = after;
    return static_cast<uint16_t>((state.lowSteps & 0xFF) << 8 | mark);
}

}  // namespace

void FpgaSpecialWords(int64_t startUs, int64_t endUs, uint16_t words[kFpgaSpecialInputs]) {
    using WordMaker = uint16_t (*)(FpgaSpecialState&, const PulseTrain&, const Period&);
    // By the mode register: 0 counter, 1 duty cycle, 2 frequency; any other
    // value counts.
    static const WordMaker kByMode[] = {CounterWord, DutyWord, FrequencyWord};
    const Period record{static_cast<double>(startUs) / 1e6, static_cast<double>(endUs) / 1e6};
    for (int i = 0; i < kFpgaSpecialInputs; ++i) {
        const uint16_t mode = FpgaWritten(6 + 2 * static_cast<uint32_t>(i));
        const WordMaker make = mode <= kModeFrequency ? kByMode[mode] : CounterWord;
        words[i] = make(gFpga.special[i], TrainOf(gFpga.specialSources[i]), record);
    }
}

uint16_t FpgaLogicWord() { return static_cast<uint16_t>(gFpga.logic.args[0]); }
