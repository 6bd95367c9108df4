/*
 * Keeps the system clock as an offset from the host's UTC and converts between 100-ns tick counts
 * and calendar records. Reading adds the offset to the host's time; setting turns the wanted
 * record into ticks and stores the difference, so the clock goes on running with the host's. Both
 * conversions meet in the day-number pair, which counts from 1970 and is shifted by 134774 days to
 * reach the ticks' start in 1601. The offset is one atomic word, while the zone record is copied
 * whole under a mutex and takes no part in the clock arithmetic.
 */
#include "platform/os/os_clock.h"

#include <ctime>

#include <mutex>

#include "platform/os/os_shared_word.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;  // 100-ns units
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kSeconds1601To1970 = 11644473600;
constexpr int kFirstYear = 1601;
// The last year that fits whole in a signed 64-bit count of ticks; the count runs out during
// 30828.
constexpr int kLastYear = 30827;

// Added to host UTC; written by whichever thread sets the clock.
SharedWord<int64_t> gOffsetTicks = 0;

std::mutex gZoneLock;
OsTimeZone gZone = {};

int64_t HostFileTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<int64_t>(now.tv_sec) + kSeconds1601To1970) * kTicksPerSecond + now.tv_nsec / 100;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// The civil-from-days pair follows the era arithmetic of H. Hinnant's
// "chrono-compatible low-level date algorithms": exact for every year.
int64_t OsDaysFromCivil(int64_t year, int month, int day) {
    // Years run from March here, so that a leap day is the last day of its year: January 1970
    // becomes month 10 of 1969, March being month 0.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: year -1 belongs to era -1, where plain division would
    // give 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m: 31 for April (1), 61 for May (2).
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 1 March of year 0 and 1
    // January 1970. For the latter, era is 4 and dayOfEra 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

void OsCivilFromDays(int64_t days, int64_t* year, int* month, int* day, int* dayOfWeek) {
    // 1 January 1970 was a Thursday.
    *dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would reach 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

int OsDaysInMonth(int64_t year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void OsFileTimeToDateTime(uint64_t fileTime, OsDateTime* time) {
    const int64_t ticks = static_cast<int64_t>(fileTime);
    const int64_t seconds = ticks / kTicksPerSecond;
    const int64_t daySeconds = seconds % kSecondsPerDay;
    int64_t year = 0;
    int month = 0;
    int day = 0;
    int dayOfWeek = 0;
    OsCivilFromDays(seconds / kSecondsPerDay - kSeconds1601To1970 / kSecondsPerDay, &year, &month, &day, &dayOfWeek);
    time->year = static_cast<uint16_t>(year);
    time->month = static_cast<uint16_t>(month);
    time->dayOfWeek = static_cast<uint16_t>(dayOfWeek);
    time->day = static_cast<uint16_t>(day);
    time->hour = static_cast<uint16_t>(daySeconds / 3600);
    time->minute = static_cast<uint16_t>(daySeconds / 60 % 60);
    time->second = static_cast<uint16_t>(daySeconds % 60);
    // Ticks below a millisecond are dropped, so a trip through the record and back can lose up to
    // 9999 of them.
    time->milliseconds = static_cast<uint16_t>(ticks % kTicksPerSecond / kTicksPerMillisecond);
}

bool OsDateTimeToFileTime(const OsDateTime& time, uint64_t* fileTime) {
    // A month outside 1..12 has 0 days, so the test of the day refuses it as well.
    const bool valid = time.year >= kFirstYear && time.year <= kLastYear && time.day >= 1 &&
                       time.day <= OsDaysInMonth(time.year, time.month) && time.hour < 24 && time.minute < 60 &&
                       time.second < 60 && time.milliseconds < 1000;
    if (!valid) return false;
    const int64_t days = OsDaysFromCivil(time.year, time.month, time.day) + kSeconds1601To1970 / kSecondsPerDay;
    const int64_t seconds = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    *fileTime = static_cast<uint64_t>(seconds * kTicksPerSecond + time.milliseconds * kTicksPerMillisecond);
    return true;
}

uint64_t OsGetHostTimeAsFileTime() { return static_cast<uint64_t>(HostFileTime()); }

uint64_t OsGetSystemTimeAsFileTime() { return static_cast<uint64_t>(HostFileTime() + gOffsetTicks.load()); }

void OsGetSystemTime(OsDateTime* time) { OsFileTimeToDateTime(OsGetSystemTimeAsFileTime(), time); }

bool OsSetSystemTime(const OsDateTime& time) {
    uint64_t wanted = 0;
    if (!OsDateTimeToFileTime(time, &wanted)) return false;
    // Measured from the host's time, not from the current system time, so a new setting replaces
    // the old offset instead of adding to it.
    gOffsetTicks = static_cast<int64_t>(wanted) - HostFileTime();
    return true;
}

void OsGetTimeZone(OsTimeZone* zone) {
    std::lock_guard<std::mutex> guard(gZoneLock);
    *zone = gZone;
}

void OsSetTimeZone(const OsTimeZone& zone) {
    std::lock_guard<std::mutex> guard(gZoneLock);
    gZone = zone;
    // Names always end inside their fields.
    gZone.standardName[kOsTimeZoneNameLength - 1] = '\0';
    gZone.daylightName[kOsTimeZoneNameLength - 1] = '\0';
}
