#include "core/remote_status.h"

#include "platform/os/os_sync.h"

SharedWord<uint8_t> gRecordingErrorReport = 0;

namespace {

RemoteStatusRegisters gRegisters = {};

OsCriticalSection* StatusLock() {
    static OsCriticalSection* const section = OsCreateCriticalSection();
    return section;
}

class StatusHold {
public:
    StatusHold() { OsEnterCriticalSection(StatusLock()); }
    ~StatusHold() { OsLeaveCriticalSection(StatusLock()); }
    StatusHold(const StatusHold&) = delete;
    StatusHold& operator=(const StatusHold&) = delete;
};

// Rule 1: setting summary bits can only ever raise the request-service bit.
void SetStatusBits(uint8_t bits) {
    if ((gRegisters.statusByte & bits) == bits) return;
    gRegisters.statusByte |= bits;
    if ((bits & gRegisters.serviceRequestEnable) != 0) gRegisters.statusByte |= kStatusRequestService;
}

// Rule 2: after a clear the request-service bit follows what is left.
void ClearStatusBits(uint8_t bits) {
    gRegisters.statusByte &= static_cast<uint8_t>(~bits);
    const uint8_t rest = gRegisters.statusByte & static_cast<uint8_t>(~kStatusRequestService);
    if ((rest & gRegisters.serviceRequestEnable) != 0) {
        gRegisters.statusByte |= kStatusRequestService;
    } else {
        gRegisters.statusByte &= static_cast<uint8_t>(~kStatusRequestService);
    }
}

// A new mask over pending events: the summary clears when it selects none
// of them, and is set when it selects one its previous mask did not. The
// previous mask is the register's own, not the service-request mask.
template <typename Mask>
void ApplyEnableMask(Mask mask, Mask* enable, Mask events, uint8_t summary) {
    const Mask pending = mask & events;
    const Mask fresh = pending & static_cast<Mask>(~*enable);
    if (pending == 0) {
        ClearStatusBits(summary);
    } else if ((gRegisters.statusByte & summary) == 0 && fresh != 0) {
        SetStatusBits(summary);
    }
    *enable = mask;
}

template <typename Mask>
Mask TakeEvents(Mask* events, uint8_t summary) {
    StatusHold hold;
    const Mask taken = *events;
    *events = 0;
    ClearStatusBits(summary);
    return taken;
}

}  // namespace

// A summary bit reports only events that its enable mask selects, as
// IEEE-488.2 has it: a mask that shares no bit with the event leaves the
// summary alone.
void RaiseStandardEvent(uint8_t mask) {
    StatusHold hold;
    gRegisters.eventStatus |= mask;
    if ((mask & gRegisters.eventStatusEnable) != 0) SetStatusBits(kStatusStandardSummary);
}

void RaiseInstrumentEvent(uint32_t mask) {
    StatusHold hold;
    gRegisters.instrumentEvents |= mask;
    if ((mask & gRegisters.instrumentEventEnable) != 0) SetStatusBits(kStatusInstrumentSummary);
}

void ReportRunEndedByMedium(uint8_t status) {
    gRecordingErrorReport = status;
    RaiseInstrumentEvent(kRunEndedByMediumEvent);
}

RemoteStatusRegisters ReadRemoteStatus() {
    StatusHold hold;
    return gRegisters;
}

void MarkReplyAvailable() {
    StatusHold hold;
    SetStatusBits(kStatusReplyAvailable);
}

void SetServiceRequestEnable(uint8_t mask) {
    StatusHold hold;
    gRegisters.serviceRequestEnable = mask & static_cast<uint8_t>(~kStatusRequestService);
    ClearStatusBits(0);
}

void SetEventStatusEnable(uint8_t mask) {
    StatusHold hold;
    ApplyEnableMask(mask, &gRegisters.eventStatusEnable, gRegisters.eventStatus, kStatusStandardSummary);
}

void SetInstrumentEventEnable(uint32_t mask) {
    StatusHold hold;
    ApplyEnableMask(mask, &gRegisters.instrumentEventEnable, gRegisters.instrumentEvents, kStatusInstrumentSummary);
}

void SetParallelPoll(float value) {
    StatusHold hold;
    gRegisters.parallelPoll = value;
}

uint8_t TakeEventStatus() { return TakeEvents(&gRegisters.eventStatus, kStatusStandardSummary); }

uint32_t TakeInstrumentEvents() { return TakeEvents(&gRegisters.instrumentEvents, kStatusInstrumentSummary); }

void ClearRemoteStatus() {
    TakeInstrumentEvents();
    TakeEventStatus();
}

void ResetRemoteStatus() {
    StatusHold hold;
    gRegisters = {};
}
