// The special inputs, channels 200..203: frequency, event count or duty
// cycle measured from the special word that every FIFO record carries for
// each input, once per frame. Passes are counted in records, one record
// being taken as one millisecond.
//
// Special word, frequency and counter modes: low byte the input's edges
// modulo 256 (a counter reads the whole word as a 16-bit count), high byte
// the fine position of the last edge in the record, in 4/1000 of a record.
// Duty-cycle mode: high byte the steps counted with the input low, running
// modulo 256 (250 steps a record); low byte the fine position of the cycle's
// start in the record, 252 and above when none began in it.
#pragma once
#include "core/channel_set.h"
#include <cstdint>

constexpr int kSpecialInputs = 4;

// Frequency in hertz of each frequency input, held from window to window.
extern float gSpecialValue[kSpecialInputs];
// Duty cycle in percent of each duty-cycle input.
extern float gDutyCycleValue[kSpecialInputs];
// Events counted by each counter input since its reset.
extern uint32_t gCounterTotal[kSpecialInputs];
// Records a counter skips before it counts.
extern uint8_t gCounterStartDelay[kSpecialInputs];
extern uint16_t gCounterPreviousWord[kSpecialInputs];
// Frames measured since start-up, shared by the four inputs.
extern uint64_t gSpecialRecordCounter;

struct FrequencyInputState {
    uint16_t edgeCount;
    uint32_t windowPasses;
    uint64_t lastEdgeRecord;   // record counter at the last counted edge
    uint16_t previousWord;
    uint16_t latchedWord;      // the word at the last change
    uint16_t timeStamp;        // low bits of the last-edge record at the window's close
    uint16_t previousTimeStamp;
    uint8_t previousHigh;      // fine position of the last edge of the previous window
    uint8_t ready;
    uint8_t noEdgeCount;
    uint8_t slowInput;         // 1 at or below 100 Hz; 2..3 hold-off after an edge
    uint8_t holdOffGuard;
    uint16_t minEdgeInterval;  // records
    uint8_t fastFlag;          // below 1000 Hz: at most one edge a record
};

// One reading of the duty-cycle detector: the low steps counted in the
// record and the fine position of a cycle start.
struct DutyPair {
    uint16_t counted;
    uint16_t mark;
};

struct DutyCycleInputState {
    int32_t totalSteps;
    int32_t countedSteps;
    uint8_t recordCount;
    uint8_t cycleState;  // 0 waiting for a record without a cycle start, 1 for a start, 2 closing
    DutyPair current;
    DutyPair previous;
    DutyPair savedCurrent;   // the two pairs at the last cycle close
    DutyPair savedPrevious;
    uint16_t previousWord;
};

extern FrequencyInputState gFrequencyInput[kSpecialInputs];
extern DutyCycleInputState gDutyCycleInput[kSpecialInputs];

// Per frame: the four inputs' codes in gRawFrame[200..203], from the
// latest record's special words (or the fixed values of the demonstration).
void ProcessSpecialChannels();
// Advances the record counter and runs each input's measurement by its type.
void MeasureSpecialInputs();
// The counter restarts from zero and skips its next 10 records.
void ResetSpecialChannel(int input);
void ResetSpecialChannels();
// ResetSpecialChannels, acknowledged by the restart melody.
void RestartSpecialChannels();
// Passes a counter input through its start delay again (channel programmed).
void DelayCounterStart(int input);
// Frames until every counter input in the set counts again after a restart
// (0 when the set records none).
int32_t CounterRestartFrames(const ChannelSet& set);
// value on the channel's display scale into gRawFrame[200 + input].
void SpecialValueToCode(int input, float value);

// The measurements of one record, for the per-frame pass and its tests.
void TrackFrequencyInput(int input, uint16_t word);
void StepDutyCycleInput(int input, uint16_t word);
void StepCounterInput(int input, uint16_t word);
