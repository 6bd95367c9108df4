// The clock as texts: one formatter for every time and date the instrument
// shows or sends outside the dialogs that draw their own clock, following
// the setup's 12/24-hour choice and date order and the interface language.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/clock_time.h"

// Every time-text buffer handed to FormatTimeAndDate holds at least this
// many bytes, every date-text buffer at least kClockDateTextSize.
constexpr size_t kClockTimeTextSize = 20;
constexpr size_t kClockDateTextSize = 24;

// Date styles: the month as its name ("05 janv 2024") or as two digits
// ("05/01/2024").
constexpr int kDateStyleMonthName = 0;
constexpr int kDateStyleMonthDigits = 1;

struct ClockTimeOfDay {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
};

struct ClockDate {
    uint8_t day;
    uint8_t month;  // 1..12
    uint16_t year;  // the full year, 2024
};

// The shared texts and the date and time of their last refresh, guarded by
// gDataMutex as the setup they follow.
extern char gClockTimeText[kClockTimeTextSize];
extern char gClockDateText[kClockDateTextSize];
extern ClockTimeOfDay gClockTimeOfDay;
extern ClockDate gClockDate;

// Writes the time text always and the date text for date orders 0 to 2 (any
// other order leaves dateText as it was). Reads the setup's clock settings
// and the language under gDataMutex. Time "14:05:09", with ":042" while the
// time-code input gives milliseconds, or "02:05:09:PM" on the 12-hour clock.
void FormatTimeAndDate(const ClockTime& time, char* timeText, char* dateText, int dateStyle);

// The hour as the 12-hour clock shows it (12, 1..11) and "AM" or "PM" in
// suffix (three bytes).
int SplitHour12(int hour, char* suffix);

// Formats gClockTime into the shared texts (month names) and keeps its date
// and time of day, under gDataMutex. RefreshClockTexts is the same under the
// name the printouts use.
void UpdateClockTexts();
void RefreshClockTexts();
