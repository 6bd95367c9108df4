// The instrument's system clock and time zone. The system clock is the
// host's UTC plus an offset of the instrument's own, so that setting it
// never touches the host's clock; like the instrument's own clock it starts
// at host UTC on every start of the program.
#pragma once
#include <cstdint>

// A calendar date and time: month 1..12, day of week 0 (Sunday) to 6.
struct OsDateTime {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

constexpr int kOsTimeZoneNameLength = 32;

// Bias in minutes (UTC = local + bias); a transition date whose month is 0
// means no daylight-saving rule.
struct OsTimeZone {
    int32_t bias;
    char standardName[kOsTimeZoneNameLength];
    OsDateTime standardDate;
    int32_t standardBias;
    char daylightName[kOsTimeZoneNameLength];
    OsDateTime daylightDate;
    int32_t daylightBias;
};

// The host's UTC in 100-ns units since 1 January 1601, which setting the
// system clock leaves alone (the board's battery clock runs on it).
uint64_t OsGetHostTimeAsFileTime();
// The system clock in the same units.
uint64_t OsGetSystemTimeAsFileTime();
void OsGetSystemTime(OsDateTime* time);
// False, leaving the clock, for a record that names no instant (month 13,
// 30 February, 24:00, a year before 1601 or after 30827). The day of week
// is not looked at.
bool OsSetSystemTime(const OsDateTime& time);

void OsGetTimeZone(OsTimeZone* zone);
void OsSetTimeZone(const OsTimeZone& zone);

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12), and
// back (with the day of week); the one calendar of the platform.
int64_t OsDaysFromCivil(int64_t year, int month, int day);
void OsCivilFromDays(int64_t days, int64_t* year, int* month, int* day, int* dayOfWeek);
int OsDaysInMonth(int64_t year, int month);
// The record of a file time, and the file time of a record (false as
// OsSetSystemTime refuses).
void OsFileTimeToDateTime(uint64_t fileTime, OsDateTime* time);
bool OsDateTimeToFileTime(const OsDateTime& time, uint64_t* fileTime);
