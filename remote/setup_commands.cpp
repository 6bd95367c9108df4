#include "remote/setup_commands.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/configuration_actions.h"
#include "core/reject_if_running.h"
#include "menus/system_actions.h"
#include "platform/os/os_clock.h"
#include "core/clock_texts.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"
#include "core/rtc_clock.h"
#include "remote/trigger_commands.h"
#include "core/file_layer.h"
#include "storage/recording_status.h"

namespace {

constexpr char kSetupFolder[] = "\\SD card\\";
constexpr char kReplicationProgram[] = "repllog.exe";
constexpr uint8_t kStatusBadName = 5;
constexpr uint8_t kStatusWritten = 1;
constexpr uint8_t kStatusExists = 4;
constexpr uint8_t kWidthClockField = 2;
constexpr uint8_t kWidthSpeed = 3;
constexpr int32_t kUnitMillimetresPerSecond = 2;
constexpr int32_t kSlowUnitHighestIndex = 4;
constexpr int32_t kFirstSecondsCode = 10;
constexpr uint16_t kCenturyStart = 2000;
// The alarm kinds as the ALArm:DEF keyword list spells them.
constexpr const char* kAlarmKindNames[] = {"NO", "TRigger", "RECtr", "ERRor"};
// The speeds a base speed is given in, per unit (mm/h, mm/min, mm/s).
constexpr int32_t kBaseSpeedValues[] = {1, 2, 5, 10, 20, 25, 50, 100, 200};

// The client names a file of the card's root, and nothing else: a name with
// a separator, a drive or "..", or a character no file name holds, would
// reach another folder or medium.
// STORe's file (room for the folder, the name and the extension the save
// appends) and the outcome of its write, from the command (under the data
// lock) to the card (without it) and back.
char gStorePath[sizeof kSetupFolder + kRemoteStringSize + 5];
SetupRecord gStoreImage;
uint8_t gStoreRefused = 0;
uint8_t gStoreStatus = 0;

void WriteStoredSetup() {
    gStoreRefused = WriteConfigurationFile(gStorePath, gStoreImage);
    gStoreStatus = gRecordingStatus;
}

// The save reports on the instrument's screen; the client learns of a
// refusal too: a name already on the card is the argument's fault, a card
// that takes no file the instrument's state.
void SettleStoredSetup() {
    if (gStoreRefused != 0) {
        SetRemoteError(kRemoteErrorContext);
    } else if (gStoreStatus == kStatusExists) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
    } else if (gStoreStatus != kStatusWritten) {
        SetRemoteError(kRemoteErrorContext);
    }
}

// RECAll's file and what the card gave, from the command to the card and
// back to the setup, which is applied under the data lock.
char gRecallPath[sizeof kSetupFolder + kRemoteStringSize + 5];
bool gRecallMissing = false;
bool gRecallRead = false;
std::vector<uint8_t> gRecallBytes;

void ReadRecalledSetup() {
    gRecallMissing = IsFileMissing(gRecallPath) != 0;
    gRecallRead = !gRecallMissing && ReadSetupFileBytes(gRecallPath, &gRecallBytes);
}

void ApplyRecalledSetup() {
    if (gRecallMissing) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
    } else if (!gRecallRead || ApplySetupFileBytes(gRecallPath, gRecallBytes) != 0) {
        SetRemoteError(kRemoteErrorContext);
    }
    gRecallBytes.clear();
}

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

bool SetSystemClock(const ClockDate& date, const ClockTimeOfDay& time) {
    OsDateTime record{};
    record.year = date.year;
    record.month = date.month;
    record.day = date.day;
    record.hour = time.hours;
    record.minute = time.minutes;
    record.second = time.seconds;
    // A time the clock refuses leaves it as it was: the texts are rewritten
    // from the unchanged clock and the caller reports the refusal.
    const bool taken = OsSetSystemTime(record);
    ClearUserNotificationsOf(kReplicationProgram);
    GetClockTime(&gClockTime);
    FinishClockChange();
    return taken;
}

void SetClockReply(int32_t a, int32_t b, int32_t c) {
    gRemoteIntParams[0] = a;
    gRemoteIntParams[1] = b;
    gRemoteIntParams[2] = c;
    gReplyIntWidth = kWidthClockField;
}

// The clock as it runs now: the shared texts hold the time of their last
// refresh, which may be minutes old or from before an NTP correction.
void ReadRunningClock(ClockDate* date, ClockTimeOfDay* time) {
    ClockTime now{};
    GetClockTime(&now);
    *date = {static_cast<uint8_t>(now.day), static_cast<uint8_t>(now.month + 1),
             static_cast<uint16_t>(now.years + 1900)};
    *time = {static_cast<uint8_t>(now.hours), static_cast<uint8_t>(now.minutes),
             static_cast<uint8_t>(now.seconds)};
}

}  // namespace

uint8_t gRemoteSelectedAlarm = 0;

// The TRIG commands then edit the chosen output's condition.
void SelectAlarmCommand() {
    gRemoteSelectedAlarm = static_cast<uint8_t>(gRemoteIntParams[0] & 3);
    gRemoteCondition.store(&gSetup.AlarmCondition[gRemoteSelectedAlarm], std::memory_order_release);
}

void QueryAlarmCommand() {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "%s", kAlarmKindNames[gSetup.AlarmKind[gRemoteSelectedAlarm] & 3]);
    gRemoteIntParams[0] = 0;
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeAlarmDefQuery);
    gReplyNodeCount = 1;
}

void SetAlarmKindCommand() { gSetup.AlarmKind[gRemoteSelectedAlarm] = static_cast<uint8_t>(gRemoteIntParams[0]); }

// The setup summary goes to the chart paper, which this instrument has not:
// the action stops the paper drive and prints nothing.
void PrintSetupCommand() { PrintSetupOnPaper(); }

void StoreSetupCommand() {
    if (!TakeSetupFilePath(gStorePath, sizeof gStorePath - 5)) {
        gRecordingStatus = kStatusBadName;
        PostRecordingErrorMessage();
        return;
    }
    if (RejectIfRunning() != 0) {
        SetRemoteError(kRemoteErrorContext);
        return;
    }
    gConfigSaveAsText = 0;
    // The setup as the command finds it; the card is written with the data
    // lock given back.
    memcpy(&gStoreImage, &gSetup, sizeof gStoreImage);
    DeferRemoteMediumWork(WriteStoredSetup, SettleStoredSetup);
}

// A name the card does not hold is refused as an argument; a file that is
// there but holds no setup this instrument takes, as the state it found.
void RecallSetupCommand() {
    if (!TakeSetupFilePath(gRecallPath, sizeof gRecallPath - 5)) return;
    snprintf(gRecallPath + strlen(gRecallPath), 5, ".cnf");
    // The card is read with the data lock given back.
    DeferRemoteMediumWork(ReadRecalledSetup, ApplyRecalledSetup);
}

void SetBenchCommand() {
    if (SetBenchMode(static_cast<uint8_t>(gRemoteIntParams[0])) != 0) SetRemoteError(kRemoteErrorContext);
}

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

// A day the month does not have (31 February) is refused before the clock
// is touched: error 3, the date unchanged. The time of day stays as it runs.
void SetDateCommand() {
    const int32_t year = kCenturyStart + gRemoteIntParams[2];
    if (gRemoteIntParams[0] > OsDaysInMonth(year, gRemoteIntParams[1])) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    ClockDate date{};
    ClockTimeOfDay time{};
    ReadRunningClock(&date, &time);
    date.day = static_cast<uint8_t>(gRemoteIntParams[0]);
    date.month = static_cast<uint8_t>(gRemoteIntParams[1]);
    date.year = static_cast<uint16_t>(year);
    if (!SetSystemClock(date, time)) SetRemoteError(kRemoteErrorProhibitedArgument);
}

void QueryDateCommand() {
    ClockDate date{};
    ClockTimeOfDay time{};
    ReadRunningClock(&date, &time);
    SetClockReply(date.day, date.month, date.year % 100);
}

// Today's date stays as the clock runs.
void SetTimeOfDayCommand() {
    ClockDate date{};
    ClockTimeOfDay time{};
    ReadRunningClock(&date, &time);
    time.hours = static_cast<uint8_t>(gRemoteIntParams[0]);
    time.minutes = static_cast<uint8_t>(gRemoteIntParams[1]);
    time.seconds = static_cast<uint8_t>(gRemoteIntParams[2]);
    if (!SetSystemClock(date, time)) SetRemoteError(kRemoteErrorProhibitedArgument);
}

void QueryTimeOfDayCommand() {
    ClockDate date{};
    ClockTimeOfDay time{};
    ReadRunningClock(&date, &time);
    SetClockReply(time.hours, time.minutes, time.seconds);
}
