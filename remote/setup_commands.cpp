#include "remote/setup_commands.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/configuration_actions.h"
#include "menus/system_actions.h"
#include "platform/os/os_clock.h"
#include "remote/clock_texts.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"
#include "remote/rtc_clock.h"
#include "storage/file_layer.h"
#include "storage/recording_status.h"

namespace {

constexpr char kSetupFolder[] = "\\SD card\\";
constexpr char kReplicationProgram[] = "repllog.exe";
constexpr uint8_t kStatusBadName = 5;
constexpr uint8_t kWidthClockField = 2;
constexpr uint8_t kWidthSpeed = 3;
constexpr int32_t kUnitMillimetresPerSecond = 2;
constexpr int32_t kSlowUnitHighestIndex = 4;
constexpr int32_t kFirstSecondsCode = 10;
constexpr uint16_t kCenturyStart = 2000;
// The speeds a base speed is given in, per unit (mm/h, mm/min, mm/s).
constexpr int32_t kBaseSpeedValues[] = {1, 2, 5, 10, 20, 25, 50, 100, 200};

// The client names a file of the card's root, and nothing else: a name with
// a separator, a drive or "..", or a character no file name holds, would
// reach another folder or medium.
bool TakeSetupFilePath(char* path, size_t size) {
    if (!IsPlainFileName(gRemoteStringParam)) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return false;
    }
    snprintf(path, size, "%s%s", kSetupFolder, gRemoteStringParam);
    return true;
}

// The clock chip and the system clock from gClockTime, then the texts.
void FinishClockChange() {
    ApplyDateTime();
    UpdateClockTexts();
}

void SetSystemClock(const ClockDate& date, const ClockTimeOfDay& time) {
    OsDateTime record{};
    record.year = date.year;
    record.month = date.month;
    record.day = date.day;
    record.hour = time.hours;
    record.minute = time.minutes;
    record.second = time.seconds;
    // An impossible date is refused by the clock, which keeps its time.
    OsSetSystemTime(record);
    ClearUserNotificationsOf(kReplicationProgram);
    GetClockTime(&gClockTime);
    FinishClockChange();
}

void SetClockReply(int32_t a, int32_t b, int32_t c) {
    gRemoteIntParams[0] = a;
    gRemoteIntParams[1] = b;
    gRemoteIntParams[2] = c;
    gReplyIntWidth = kWidthClockField;
}

}  // namespace

void StoreSetupCommand() {
    // Room for the folder, the name and the extension the save appends.
    char path[sizeof kSetupFolder + kRemoteStringSize + 5];
    if (!TakeSetupFilePath(path, sizeof path - 5)) {
        gRecordingStatus = kStatusBadName;
        PostRecordingErrorMessage();
        return;
    }
    SaveConfigurationFile(path);
}

void RecallSetupCommand() {
    char path[sizeof kSetupFolder + kRemoteStringSize + 5];
    if (!TakeSetupFilePath(path, sizeof path - 5)) return;
    snprintf(path + strlen(path), 5, ".cnf");
    LoadSetupFile(path);
}

void SetBenchCommand() { SetBenchMode(static_cast<uint8_t>(gRemoteIntParams[0])); }

void QueryBaseSpeedCommand() {
    const bool none = (gSetup.ChartSpeedIndex & kNoBaseSpeed) != 0;
    gReplyNodes[0] = static_cast<uint8_t>(none ? kRemoteNodeBaseSpeedNone : kRemoteNodeBaseSpeedSpeed);
    gReplyNodeCount = 1;
}

// A value with no place in its unit is refused and the speed stays: a
// stored fallback code would change the chart speed behind the error.
void SetBaseSpeedCommand() {
    int32_t index = 0;
    bool found = false;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBaseSpeedValues)); ++i) {
        if (kBaseSpeedValues[i] == gRemoteIntParams[0]) {
            index = i;
            found = true;
        }
    }
    const int32_t unit = gRemoteIntParams[1];
    if (!found || (unit < kUnitMillimetresPerSecond && index > kSlowUnitHighestIndex)) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    gSetup.ChartSpeedIndex = static_cast<uint32_t>(index + 5 * unit);
    ApplyChartSpeed();
}

void QueryBaseSpeedValueCommand() {
    const int32_t code = static_cast<int32_t>(gSetup.ChartSpeedIndex & 0x7F);
    int32_t unit = code / 5;
    int32_t index = code % 5;
    if (code >= kFirstSecondsCode) {
        unit = kUnitMillimetresPerSecond;
        index = code - kFirstSecondsCode;
    }
    gRemoteIntParams[0] = index < static_cast<int32_t>(std::size(kBaseSpeedValues)) ? kBaseSpeedValues[index] : 0;
    gRemoteIntParams[1] = unit;
    gReplyIntWidth = kWidthSpeed;
}

void SetNoBaseSpeedCommand() {
    gSetup.ChartSpeedIndex = kNoBaseSpeed;
    ApplyChartSpeed();
}

void SetLogicPlacementCommand() {
    gSetup.LogicPosition = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.LogicTraceHeight = static_cast<uint16_t>(gRemoteIntParams[1]);
    ClampLogicTraceHeight();
}

void SetDateCommand() {
    const ClockTimeOfDay kept = gClockTimeOfDay;
    gClockDate.day = static_cast<uint8_t>(gRemoteIntParams[0]);
    gClockDate.month = static_cast<uint8_t>(gRemoteIntParams[1]);
    gClockDate.year = static_cast<uint16_t>(kCenturyStart + gRemoteIntParams[2]);
    SetSystemClock(gClockDate, kept);
}

void QueryDateCommand() { SetClockReply(gClockDate.day, gClockDate.month, gClockDate.year % 100); }

void SetTimeOfDayCommand() {
    gClockTimeOfDay.hours = static_cast<uint8_t>(gRemoteIntParams[0]);
    gClockTimeOfDay.minutes = static_cast<uint8_t>(gRemoteIntParams[1]);
    gClockTimeOfDay.seconds = static_cast<uint8_t>(gRemoteIntParams[2]);
    SetSystemClock(gClockDate, gClockTimeOfDay);
}

void QueryTimeOfDayCommand() {
    SetClockReply(gClockTimeOfDay.hours, gClockTimeOfDay.minutes, gClockTimeOfDay.seconds);
}
