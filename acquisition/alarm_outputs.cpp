#include "acquisition/alarm_outputs.h"

#include "acquisition/fpga_registers.h"
#include "acquisition/run_control.h"
#include "acquisition/trigger_conditions.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "platform/os/os_sync.h"

uint8_t gAlarmOutputCount = kAlarmOutputs;
SharedWord<uint8_t> gAlarmMask = 0xFF;
uint8_t gAlarmHoldOff = 0;
SharedWord<uint8_t> gAlarmDisplayDirty = 0;
SharedWord<uint8_t> gAlarmLatched[kAlarmOutputs] = {};

namespace {

constexpr uint8_t kChartRunning = 1;
// The tick never waits longer for the user interface.
constexpr uint32_t kLatchWaitMs = 1;

int OutputCount() { return gAlarmOutputCount < kAlarmOutputs ? gAlarmOutputCount : kAlarmOutputs; }

// When the user interface holds the latches too long the output still
// switches; only its latch is missed on this change.
void LatchActivatedOutputs(uint8_t mask) {
    for (int k = 0; k < OutputCount(); ++k) {
        if ((mask >> k & 1) == 0 || gSetup.AlarmKind[k] == kAlarmNone || gAlarmLatched[k] != 0) continue;
        OsMutexLock lock(gAlarmLatchMutex, kLatchWaitMs);
        if (lock.held()) gAlarmLatched[k] = 1;
    }
}

}  // namespace

uint8_t EvaluateAlarm(uint8_t k) {
    if (k >= kAlarmOutputs) return 1;
    switch (gSetup.AlarmKind[k]) {
    case kAlarmCondition:
        return EvaluateCondition(gSetup.AlarmCondition[k], &gAlarmConditionState);
    case kAlarmTrigger:
        // A chart run of direct mode that runs has been triggered.
        if (gSetup.AcquisitionModeOn == 0 && gChartRunState == kChartRunning) gAcquisitionTriggered = 1;
        return gAcquisitionTriggered;
    case kAlarmPaperFault:
        return gPaperFault == 0 ? 1 : 0;
    default:
        return 1;
    }
}

void UpdateAlarmOutputs() {
    if (gSetup.AnalysisMode == 1) return;
    if (gAlarmHoldOff != 0) {
        gAlarmHoldOff = static_cast<uint8_t>(gAlarmHoldOff - 1);
        return;
    }
    uint8_t mask = 0;
    for (int k = 0; k < OutputCount(); ++k) {
        if (EvaluateAlarm(static_cast<uint8_t>(k)) != 0) mask |= static_cast<uint8_t>(1u << k);
    }
    if (mask == gAlarmMask) return;
    gAlarmHoldOff = kAlarmHoldOffPasses;
    gAlarmDisplayDirty = 1;
    gAlarmMask = mask;
    LatchActivatedOutputs(mask);
    WriteAlarmOutputs();
}

void WriteAlarmOutputs() { WriteFpgaRegister(kFpgaRegAlarmOutputs, gAlarmMask); }
