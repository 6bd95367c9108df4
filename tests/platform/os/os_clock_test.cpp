/*
 * Checks conversions between day counts, calendar dates and 64-bit file times, then the adjustable
 * system clock and the time zone record. The system clock keeps its setting beyond a single call,
 * so the test that moves it sets it back to host time at its end. Invalid records are tried on
 * both the conversion and the clock setter.
 */
#include "platform/os/os_clock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
// The 134774 days from 1601 to 1970, times 86400 seconds, give 11644473600; the same day count
// appears in the 1601 row below.
constexpr uint64_t kFileTime1970 = 11644473600ull * kTicksPerSecond;

// days counts from 1 January 1970 and may be negative; dayOfWeek starts at 0 for Sunday, so that
// first Thursday is 4.
struct CivilCase {
    int64_t days;
    int year, month, day, dayOfWeek;
};

TEST(OsClock, DaysAndDatesBothWays) {
    // Day 59 is 31 + 28 days after 1 January, hence 1 March 1970. The same 59 days separate 47482
    // from 47541, since 2100 is not a leap year.
    const CivilCase cases[] = {
        {0, 1970, 1, 1, 4},          {-1, 1969, 12, 31, 3},       {59, 1970, 3, 1, 0},
        {10957, 2000, 1, 1, 6},      {11016, 2000, 2, 29, 2},     {47481, 2099, 12, 31, 4},
        {47482, 2100, 1, 1, 5},      {47541, 2100, 3, 1, 1},      {-134774, 1601, 1, 1, 1},
        {19675, 2023, 11, 14, 2},
    };
    for (const CivilCase& c : cases) {
        EXPECT_EQ(OsDaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
        int64_t year = 0;
        int month = 0, day = 0, dayOfWeek = 0;
        OsCivilFromDays(c.days, &year, &month, &day, &dayOfWeek);
        EXPECT_EQ(year, c.year) << c.days;
        EXPECT_EQ(month, c.month) << c.days;
        EXPECT_EQ(day, c.day) << c.days;
        EXPECT_EQ(dayOfWeek, c.dayOfWeek) << c.days;
    }
}

TEST(OsClock, DaysInMonth) {
    struct Case {
        int year, month, days;
    };
    const Case cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2100, 2, 28}, {2000, 2, 29}, {2024, 4, 30},
                          {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0}};
    for (const Case& c : cases) EXPECT_EQ(OsDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(OsClock, RecordsThatNameNoInstantAreRefused) {
    // The third field is the day of week and the fourth the day of the month: {2023, 2, 0, 29} is
    // 29 February 2023.
    const OsDateTime refused[] = {
        {2024, 13, 0, 1, 0, 0, 0, 0},   {2024, 0, 0, 1, 0, 0, 0, 0},    {2023, 2, 0, 29, 0, 0, 0, 0},
        {2024, 4, 0, 31, 0, 0, 0, 0},   {2024, 1, 0, 0, 0, 0, 0, 0},    {2024, 1, 0, 1, 24, 0, 0, 0},
        {2024, 1, 0, 1, 0, 60, 0, 0},   {2024, 1, 0, 1, 0, 0, 60, 0},   {2024, 1, 0, 1, 0, 0, 0, 1000},
        {1600, 12, 0, 31, 0, 0, 0, 0},  {30828, 1, 0, 1, 0, 0, 0, 0},
    };
    const uint64_t before = OsGetSystemTimeAsFileTime();
    for (const OsDateTime& time : refused) {
        uint64_t fileTime = 0;
        EXPECT_FALSE(OsDateTimeToFileTime(time, &fileTime)) << time.year << "-" << time.month << "-" << time.day;
        EXPECT_FALSE(OsSetSystemTime(time));
    }
    // The difference is unsigned, so a clock moved backwards wraps to a huge value and fails too.
    EXPECT_LT(OsGetSystemTimeAsFileTime() - before, 60 * kTicksPerSecond) << "the clock did not move";
}

TEST(OsClock, FileTimesOfRecords) {
    struct Case {
        OsDateTime time;
        uint64_t fileTime;
    };
    // In the third row 1700000000 seconds are 14 November 2023 22:13:20, and 500 ms add 5000000
    // ticks.
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, kFileTime1970},
        {{2023, 11, 2, 14, 22, 13, 20, 500}, kFileTime1970 + 1700000000ull * kTicksPerSecond + 5000000},
        {{2099, 12, 4, 31, 23, 59, 59, 999}, kFileTime1970 + (4102444800ull - 1) * kTicksPerSecond + 9990000},
    };
    for (const Case& c : cases) {
        uint64_t fileTime = 0;
        ASSERT_TRUE(OsDateTimeToFileTime(c.time, &fileTime));
        EXPECT_EQ(fileTime, c.fileTime) << c.time.year;
        OsDateTime back{};
        OsFileTimeToDateTime(c.fileTime, &back);
        EXPECT_EQ(memcmp(&back, &c.time, sizeof back), 0) << c.time.year << " with its day of week";
    }
}

// The system clock moves by what it is set to; the host's clock does not.
TEST(OsClock, SettingTheSystemClockLeavesTheHostClock) {
    const uint64_t hostBefore = OsGetHostTimeAsFileTime();
    // The day of week is given as 0, yet reads back as 2: it is derived from the date, not taken
    // from the caller.
    OsDateTime target{2031, 5, 0, 6, 7, 8, 9, 0};
    ASSERT_TRUE(OsSetSystemTime(target));
    OsDateTime now{};
    OsGetSystemTime(&now);
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.month, 5);
    EXPECT_EQ(now.day, 6);
    EXPECT_EQ(now.hour, 7);
    EXPECT_EQ(now.dayOfWeek, 2) << "6 May 2031 is a Tuesday";
    const uint64_t host = OsGetHostTimeAsFileTime();
    EXPECT_GE(host, hostBefore);
    EXPECT_LT(host - hostBefore, 60 * kTicksPerSecond);
    // Back to host time for the other tests.
    OsDateTime hostTime{};
    OsFileTimeToDateTime(OsGetHostTimeAsFileTime(), &hostTime);
    ASSERT_TRUE(OsSetSystemTime(hostTime));
}

TEST(OsClock, TimeZoneNamesAlwaysEndInTheirFields) {
    OsTimeZone zone{};
    zone.bias = -60;
    // Fills the field without a terminator; the name read back is one character shorter than the
    // field, which leaves room for the terminating zero.
    memset(zone.standardName, 'x', sizeof zone.standardName);
    strcpy(zone.daylightName, "summer");
    OsSetTimeZone(zone);
    OsTimeZone read{};
    OsGetTimeZone(&read);
    EXPECT_EQ(read.bias, -60);
    EXPECT_EQ(strlen(read.standardName), sizeof read.standardName - 1);
    EXPECT_STREQ(read.daylightName, "summer");
}

}  // namespace
