// The IEEE-488.2 status model of the command link: the status byte, the
// standard event register and the instrument's own event register, with
// their enable masks. The runs, the triggers, the recording writer and the
// calibration raise instrument events from their own threads, so the
// registers sit below them and every change is made under one short lock.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Status byte bits.
constexpr uint8_t kStatusInstrumentSummary = 1;
constexpr uint8_t kStatusReplyAvailable = 16;
constexpr uint8_t kStatusStandardSummary = 32;
constexpr uint8_t kStatusRequestService = 64;

// Standard events.
constexpr uint8_t kStandardEventQueryError = 4;
constexpr uint8_t kStandardEventCommandError = 32;
constexpr uint8_t kStandardEventPowerOn = 128;

// The registers as the queries read them.
struct RemoteStatusRegisters {
    uint8_t statusByte;
    uint8_t serviceRequestEnable;
    uint8_t eventStatus;
    uint8_t eventStatusEnable;
    uint32_t instrumentEvents;
    uint32_t instrumentEventEnable;
    float parallelPoll;
};

// A summary bit reports only events that its enable mask selects.
void RaiseStandardEvent(uint8_t mask);
// Instrument events: 1 chart run, 32 run started, 128 trigger, 256 calibration.
void RaiseInstrumentEvent(uint32_t mask);
// The one bit of the register no other event uses: a recording ended by
// its medium rather than by its own end or the user's stop.
constexpr uint32_t kRunEndedByMediumEvent = 16;

// The recording status of the last recording refused for a full medium or
// ended by its medium, 0 when none is to be reported; a successful start
// clears it. ERSTAtus tells its text once.
extern SharedWord<uint8_t> gRecordingErrorReport;

// A run its medium ended (write-protected, failing, full, pulled): the
// status for ERSTAtus and the instrument event kRunEndedByMediumEvent, so
// that a client on the link tells it from an end it asked for.
void ReportRunEndedByMedium(uint8_t status);

RemoteStatusRegisters ReadRemoteStatus();
// Every query reply sets this bit; nothing clears it.
void MarkReplyAvailable();
void SetServiceRequestEnable(uint8_t mask);
void SetEventStatusEnable(uint8_t mask);
void SetInstrumentEventEnable(uint32_t mask);
void SetParallelPoll(float value);
// Read and clear: "*ESR?" and «SRQ_TYPE ?».
uint8_t TakeEventStatus();
uint32_t TakeInstrumentEvents();
// "*CLS".
void ClearRemoteStatus();
// All registers back to their power-on zeros (tests).
void ResetRemoteStatus();
