// The four alarm outputs: each follows the alarm kind its setup assigns it,
// evaluated 200 times a second, and reaches the FPGA's alarm register.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kAlarmOutputs = 4;
// Passes skipped after every change of the outputs (30 ms between changes).
constexpr uint8_t kAlarmHoldOffPasses = 5;

// Alarm kinds of the setup's AlarmKind.
enum AlarmKindValue : uint8_t {
    kAlarmNone = 0,        // "Sans alarme"
    kAlarmCondition = 1,   // "Déclencheur"
    kAlarmTrigger = 2,     // "Déclenchement acquisition"
    kAlarmPaperFault = 3,  // "Erreur papier"
};

extern uint8_t gAlarmOutputCount;
// The mask last written (bit k = output k); 0xFF at start, so that the
// first evaluation always writes the register.
// A shared word: the configuration page shows the outputs from it.
extern SharedWord<uint8_t> gAlarmMask;
extern uint8_t gAlarmHoldOff;
extern SharedWord<uint8_t> gAlarmDisplayDirty;
// 1 when output k has become active since the user last acknowledged;
// shared with the user interface under gAlarmLatchMutex.
extern SharedWord<uint8_t> gAlarmLatched[kAlarmOutputs];

// The bit of output k: 1 while its condition or the run's trigger holds,
// 1 while no paper fault is reported, and 1 for an output without alarm.
uint8_t EvaluateAlarm(uint8_t k);
// The 200 Hz step of the slow pass.
void UpdateAlarmOutputs();
// gAlarmMask to the FPGA's alarm register.
void WriteAlarmOutputs();
