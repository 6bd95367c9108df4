#include "core/clock_texts.h"

#include <cstdio>
#include <cstring>

#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"

char gClockTimeText[kClockTimeTextSize] = {};
char gClockDateText[kClockDateTextSize] = {};
ClockTimeOfDay gClockTimeOfDay = {};
ClockDate gClockDate = {1, 1, 2000};

namespace {

constexpr int kMonthsPerYear = 12;
// The low 16 bits of a milliseconds field that holds none.
constexpr uint16_t kNoMilliseconds = 0xFFFF;

bool MillisecondsShown(int milliseconds) {
    return static_cast<uint16_t>(milliseconds) != kNoMilliseconds && gClockMillisecondsValid == 1;
}

void FormatTimeText(const ClockTime& time, bool clock12Hour, char* text) {
    if (clock12Hour) {
        char suffix[3];
        const int hour = SplitHour12(time.hours, suffix);
        snprintf(text, kClockTimeTextSize, "%.2d:%02d:%02d:%s", hour, time.minutes, time.seconds, suffix);
        return;
    }
    if (MillisecondsShown(time.milliseconds)) {
        snprintf(text, kClockTimeTextSize, "%02d:%02d:%02d:%03d", time.hours, time.minutes, time.seconds,
                 static_cast<uint16_t>(time.milliseconds));
        return;
    }
    snprintf(text, kClockTimeTextSize, "%02d:%02d:%02d", time.hours, time.minutes, time.seconds);
}

// The fields of a date in the order it is written: first, second, third,
// with the separator after each of the first two.
struct DateLayout {
    const char* format;  // printf format of the three texts, "20" and the year
    int first, second, third;
};

enum DateField { kFieldDay, kFieldMonth, kFieldYear };

// By date order, then by style (month name, month digits).
const DateLayout kDateLayouts[3][2] = {
    {{"%s %s 20%s", kFieldDay, kFieldMonth, kFieldYear}, {"%s/%s/20%s", kFieldDay, kFieldMonth, kFieldYear}},
    {{"%s,%s 20%s", kFieldMonth, kFieldDay, kFieldYear}, {"%s/%s/20%s", kFieldMonth, kFieldDay, kFieldYear}},
    {{"20%s %s %s", kFieldYear, kFieldMonth, kFieldDay}, {"20%s/%s/%s", kFieldYear, kFieldMonth, kFieldDay}},
};

void FormatDateText(const ClockTime& time, int dateOrder, int dateStyle, char* text) {
    if (dateOrder < 0 || dateOrder > 2) return;
    int month = static_cast<uint8_t>(time.month);
    if (month >= kMonthsPerYear) month = 0;
    int year = static_cast<uint8_t>(time.years);
    if (year >= 100) year -= 100;
    char fields[3][16];
    snprintf(fields[kFieldDay], sizeof fields[kFieldDay], "%02d", time.day);
    if (dateStyle == kDateStyleMonthName) {
        snprintf(fields[kFieldMonth], sizeof fields[kFieldMonth], "%s", TrVariant(kTxtMonthNames, month));
    } else {
        snprintf(fields[kFieldMonth], sizeof fields[kFieldMonth], "%02d", month + 1);
    }
    snprintf(fields[kFieldYear], sizeof fields[kFieldYear], "%02d", year);
    const DateLayout& layout = kDateLayouts[dateOrder][dateStyle == kDateStyleMonthName ? 0 : 1];
    snprintf(text, kClockDateTextSize, layout.format, fields[layout.first], fields[layout.second],
             fields[layout.third]);
}

}  // namespace

int SplitHour12(int hour, char* suffix) {
    const bool afternoon = hour > 11;
    strcpy(suffix, afternoon ? "PM" : "AM");
    const int shown = afternoon ? hour - 12 : hour;
    // Noon and midnight are 12 on a 12-hour clock, never 00.
    return shown == 0 ? 12 : shown;
}

void FormatTimeAndDate(const ClockTime& time, char* timeText, char* dateText, int dateStyle) {
    // The settings and the language (for the month name) live in the setup
    // and the saved state.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    FormatTimeText(time, gSetup.ClockDisplayMode != 0, timeText);
    FormatDateText(time, gSetup.DateFormat, dateStyle, dateText);
}

void UpdateClockTexts() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    const ClockTime time = gClockTime;
    FormatTimeAndDate(time, gClockTimeText, gClockDateText, kDateStyleMonthName);
    gClockTimeOfDay = {static_cast<uint8_t>(time.hours), static_cast<uint8_t>(time.minutes),
                       static_cast<uint8_t>(time.seconds)};
    gClockDate = {static_cast<uint8_t>(time.day), static_cast<uint8_t>(time.month + 1),
                  static_cast<uint16_t>(time.years + 1900)};
}

void RefreshClockTexts() { UpdateClockTexts(); }
