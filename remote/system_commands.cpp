#include "remote/system_commands.h"

#include <cstdio>
#include <cstring>

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_adjustment.h"
#include "acquisition/module_bus.h"
#include "acquisition/pulse_inputs.h"
#include "acquisition/run_control.h"
#include "acquisition/status_banner.h"
#include "core/device_files.h"
#include "core/module_record.h"
#include "core/setup_record.h"
#include "core/system_utils.h"
#include "menus/calibration_actions.h"
#include "core/clock_texts.h"
#include "core/remote_status.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"
#include "remote/service_commands.h"
#include "storage/recording_status.h"

namespace {

constexpr uint8_t kWidthSerial = 4;
constexpr uint8_t kWidthMemory = 2;

constexpr int32_t kHighestModuleSetting = 100;
constexpr uint8_t kAdjustTemperatureReference = 2;
constexpr float kRestingReference = 23.0f;
constexpr int16_t kNotAdjustedWord = 1001;
// 1 January 2024, the high half of its file time: the date a module
// numbered from the link carries.
constexpr uint32_t kModuleNumberDate = 0x01DA3C45u;

// What OUTMem keeps, only to answer it.
struct ReadingMemory {
    int32_t number;
    float first;
    float second;
};
ReadingMemory sReadingMemory;

}  // namespace

void (*gRemoteRestartAction)(int withArgument) = RebootSystem;
uint8_t gRemoteReadingUnit = 0;

void SetSerialNumberCommand() {
    gAppConfig.serialNumber = static_cast<uint16_t>(gRemoteIntParams[0]);
    // A number the file did not take would be gone at the next start.
    if (SaveAppConfig() != 0) SetRemoteError(kRemoteErrorContext);
}

void QuerySerialNumberCommand() {
    gRemoteIntParams[0] = gAppConfig.serialNumber;
    gReplyIntWidth = kWidthSerial;
}

// Settings changed since the last save are lost, as the lab expects of
// this command.
void RestartWithoutSavingCommand() { gRemoteRestartAction(0); }

// No update is ever started from the link: the status is always "null".
void QueryUpgradeCommand() {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "null");
    gRemoteIntParams[0] = 0;
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeUpgradeQuery);
    gReplyNodeCount = 1;
}

void SetReadingUnitCommand() { gRemoteReadingUnit = static_cast<uint8_t>(gRemoteIntParams[0]); }
void QueryReadingUnitCommand() { gRemoteIntParams[0] = gRemoteReadingUnit; }

void SetReadingMemoryCommand() {
    sReadingMemory.number = gRemoteIntParams[0] - 1;
    gRemoteReadingUnit = static_cast<uint8_t>(gRemoteIntParams[1]);
    sReadingMemory.first = gRemoteRealParams[2];
    sReadingMemory.second = gRemoteRealParams[3];
}

void QueryReadingMemoryCommand() {
    gRemoteIntParams[0] = sReadingMemory.number;
    gRemoteIntParams[1] = gRemoteReadingUnit;
    gRemoteRealParams[2] = sReadingMemory.first;
    gRemoteRealParams[3] = sReadingMemory.second;
    gReplyIntWidth = kWidthMemory;
}

// An idle memory run's banner is rebuilt first; otherwise the lines are
// those last built.
void QueryStatusLinesCommand() {
    if (gSetup.AcquisitionModeOn == 1 && gAcquisitionState == kAcqIdle) {
        memset(gStatusBanner, 0, sizeof gStatusBanner);
        BuildStatusBannerText();
    }
    size_t length = strnlen(gStatusBanner[0], kStatusLineLength);
    memcpy(gRemoteReplyText, gStatusBanner[0], length);
    for (int line = 1; line < kStatusLineCount; ++line) {
        const size_t lineLength = strnlen(gStatusBanner[line], kStatusLineLength);
        if (lineLength == 0) continue;
        gRemoteReplyText[length++] = '\n';
        memcpy(gRemoteReplyText + length, gStatusBanner[line], lineLength);
        length += lineLength;
    }
    gRemoteReplyText[length] = 0;
    gRemoteIntParams[0] = 0;
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeStatusReply);
    gReplyNodeCount = 1;
}

// A second value above 100 is a reference temperature in tenths of a degree
// for module 0; otherwise the number goes into module 0's record, and a
// module that does not take it is reported.
void SetModuleNumberCommand() {
    const int32_t number = gRemoteIntParams[0];
    const int32_t second = gRemoteIntParams[1];
    gNumSoudure = static_cast<uint16_t>(number);
    SaveNumSoudureFile();
    if (second > kHighestModuleSetting) {
        gReferenceTemperature = static_cast<float>(second) / 10.0f;
        gAdjustMode = kAdjustTemperatureReference;
        gAdjustChannel = 0;
        gRemoteCalibrationAction();
        gReferenceTemperature = kRestingReference;
        return;
    }
    gModuleRecords[0].coldJunctionOffset = kNotAdjustedWord;
    gModuleRecords[0].coldJunctionSensor = static_cast<uint16_t>(number);
    gModuleRecords[0].adjustmentTime = kModuleNumberDate;
    if (WriteModuleRecord(0) == 1 || ProbeInputModule(0) == kProbeNoAnswer) {
        SetRemoteError(kRemoteErrorNumberOutOfRange);
    }
}

void ResetCountingInputsCommand() { RestartSpecialChannels(); }

// The text once, then "0" until a recording is refused again.
void QueryRecordingErrorCommand() {
    const uint8_t status = gRecordingErrorReport.exchange(0);
    if (status == 0) {
        snprintf(gRemoteReplyText, kRemoteReplyTextSize, "0");
    } else {
        CopyRecordingErrorText(status, gRemoteReplyText, kRemoteReplyTextSize);
    }
    gRemoteIntParams[0] = 0;
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeErrorStatusReply);
    gReplyNodeCount = 1;
}

// Each detected module: its slot, number, identification word and the date
// its record carries, as the time text, a blank and the date text.
void QueryModuleReportCommand() {
    size_t length = 0;
    gRemoteReplyText[0] = 0;
    for (int slot = 0; slot < gModuleCount && slot < kModuleSlots; ++slot) {
        const ModuleRecord& record = gModuleRecords[slot];
        OsDateTime at{};
        OsFileTimeToDateTime(static_cast<uint64_t>(record.adjustmentTime) << 32, &at);
        ClockTime time{};
        ClockTimeFromDateTime(at, &time);
        time.milliseconds = -1;
        char timeText[kClockTimeTextSize] = {};
        char dateText[kClockDateTextSize] = {};
        FormatTimeAndDate(time, timeText, dateText, 1);
        length += static_cast<size_t>(snprintf(gRemoteReplyText + length, kRemoteReplyTextSize - length,
                                               "T%d:%d:%d:%s %s , ", slot + 1, record.coldJunctionSensor,
                                               record.coldJunctionOffset, timeText, dateText));
        if (length >= kRemoteReplyTextSize) break;
    }
    gRemoteIntParams[0] = 0;
}
