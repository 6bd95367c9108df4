/*
 * Checks how the time moves between the clock chip, the system clock and the shared record
 * gClockTime. Some tests put a simulated device on the bus lines and compare its log of starts,
 * bytes, acknowledges and stops with the expected transfer. Others use the board's own chip and
 * read back its registers or time. The record counts years from 1900 and months from 0, while the
 * chip holds two BCD year digits and months from 1. The tests take gDataMutex around their direct
 * use of the record.
 */
#include "core/rtc_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "platform/board/board.h"
#include "platform/board/board_rtc.h"
#include "platform/os/os_clock.h"
#include "platform/os/os_sync.h"
#include "core/rtc_clock_test_hooks.h"
#include "support/temp_root.h"

namespace {

// File times count in steps of 100 ns, so 10000 of them make a millisecond.
constexpr int64_t kTicksPerMs = 10000;

// A device of the test's making on the chip's lines: it logs what the
// processor sends ("S" start, "P" stop, each byte in hex with "+" when it
// was acknowledged and "-" when not, "r" before a byte it sent itself),
// pulls SDA low for an acknowledge only from the ackAfter-th read of SDA on,
// and sends the bytes of `reply` when read.
struct FakeDevice {
    // An idle bus has both lines high, with the processor driving SDA.
    int scl = 1, sda = 1, sdaOutput = 1;
    // Set by a start and cleared after the first byte, whose lowest bit tells whether the device
    // will send or receive.
    bool addressFrame = false;
    bool reading = false;
    int clocks = 0;  // SCL rises since the start, modulo 9
    uint8_t shift = 0;
    int ackAfter = 1;
    int readsThisAck = 0;
    bool inAck = false;
    int level = 1;  // what the device puts on SDA
    uint8_t reply[8] = {};
    int replied = 0;
    std::string log;
};

FakeDevice gDevice;

void Log(const char* prefix, uint8_t byte, const char* mark) {
    char text[16];
    snprintf(text, sizeof text, " %s%02X%s", prefix, byte, mark);
    gDevice.log += text;
}

// Acts on rising edges alone. Clocks 0 to 7 carry a byte, highest bit first, and clock 8 carries
// the acknowledge from whichever side received the byte.
void FakeScl(int level) {
    FakeDevice& d = gDevice;
    const bool rising = level == 1 && d.scl == 0;
    d.scl = level;
    if (!rising) return;
    const int bit = d.clocks;
    d.clocks = (d.clocks + 1) % 9;
    d.inAck = false;
    if (bit == 0) d.shift = 0;
    const bool deviceSends = d.reading && !d.addressFrame;
    if (bit < 8) {
        if (deviceSends) {
            // The bit is put out on the rising edge and stays for the processor to read while SCL
            // is high. For 0x31, clocks 2, 3 and 7 give a 1.
            d.level = (d.reply[d.replied] >> (7 - bit)) & 1;
        } else {
            d.shift = static_cast<uint8_t>(d.shift << 1 | d.sda);
        }
        return;
    }
    if (deviceSends) {  // the processor's acknowledge, or none
        // The processor acknowledges only by driving SDA low itself. A released line counts as no
        // acknowledge, as after the last byte of a read.
        const bool acknowledged = d.sdaOutput && d.sda == 0;
        Log("r", d.reply[d.replied], acknowledged ? "+" : "-");
        d.replied = (d.replied + 1) % 8;
        d.level = 1;
        return;
    }
    // Logged without a mark, because FakeRead adds + or - once the processor polls for the
    // acknowledge.
    Log("", d.shift, "");
    // Address D1 has its lowest bit set and turns the device to sending, while D0 leaves it
    // receiving.
    if (d.addressFrame) d.reading = (d.shift & 1) != 0;
    d.addressFrame = false;
    d.inAck = true;
    d.readsThisAck = 0;
}

// Data changes while SCL is low, so a change while it is high is a start when SDA falls and a stop
// when it rises. The new level is stored in either case, because FakeScl samples it later.
void FakeSda(int level) {
    FakeDevice& d = gDevice;
    const int before = d.sda;
    d.sda = level;
    if (d.scl == 0 || before == level || !d.sdaOutput) return;
    d.log += level == 0 ? " S" : " P";
    // The SCL rise that leads up to a stop or a repeated start was counted as bit 0. Without this
    // reset the next byte would be shifted by one bit.
    d.clocks = 0;
    d.reading = false;
    d.addressFrame = level == 0;
}

void FakeDirection(int output) { gDevice.sdaOutput = output; }

// Returns the processor's own level while it drives SDA, the device's bit during data, and the
// acknowledge after a received byte. There each call counts as one poll, and SDA reads 0 from the
// ackAfter-th poll on.
int FakeRead() {
    FakeDevice& d = gDevice;
    if (d.sdaOutput) return d.sda;
    if (!d.inAck) return d.level;
    const bool acknowledges = ++d.readsThisAck >= d.ackAfter;
    // Equality marks the acknowledge once, although later polls read 0 as well.
    if (d.readsThisAck == d.ackAfter) d.log += "+";
    if (d.readsThisAck == 10000 && !acknowledges) d.log += "-";
    return acknowledges ? 0 : 1;
}

const RtcBusLines kFakeLines = {FakeScl, FakeSda, FakeDirection, FakeRead};

uint64_t SystemMs() { return OsGetSystemTimeAsFileTime() / kTicksPerMs; }
uint64_t ChipMs() {
    OsDateTime chip{};
    BoardGetRtcTime(&chip);
    uint64_t fileTime = 0;
    OsDateTimeToFileTime(chip, &fileTime);
    return fileTime / kTicksPerMs;
}

// A failed ASSERT here leaves this helper but not the test that called it.
void SetSystemTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour) {
    ASSERT_TRUE(OsSetSystemTime(OsDateTime{year, month, 0, day, hour, 0, 0, 0}));
}

// Years count from 1900 and months from 0, so Record(199, 11, 31, ...) is 31 December 2099.
// Milliseconds of -1 mean that none are known.
ClockTime Record(int years, int month, int day, int hours, int minutes, int seconds) {
    ClockTime time{};
    time.years = years;
    time.month = month;
    time.day = day;
    time.hours = hours;
    time.minutes = minutes;
    time.seconds = seconds;
    time.milliseconds = -1;
    return time;
}

class RtcClock : public ::testing::Test {
protected:
    void SetUp() override {
        BoardReset();
        BoardStartRtc(root_.path() + "/rtc.txt", "", false, nullptr);
        InitRtcI2cBus();
        gDevice = FakeDevice{};
    }
    void TearDown() override {
        // The fake lines come off before the board is reset, so that later tests do not drive
        // gDevice.
        UseRtcBusLinesForTest(nullptr);
        BoardReset();
        OsDateTime host{};
        // Tests move the system clock to other years, so it is set back to the host's time.
        OsFileTimeToDateTime(OsGetHostTimeAsFileTime(), &host);
        OsSetSystemTime(host);
    }
    // The acknowledge setting lives in gDevice, so a test that replaces the device must do that
    // before calling this.
    static void UseFake(int ackAfter) {
        gDevice.ackAfter = ackAfter;
        UseRtcBusLinesForTest(&kFakeLines);
    }
    TempRoot root_;
};

TEST(Bcd, BothWays) {
    struct Case {
        int binary;
        uint8_t bcd;
    };
    const Case cases[] = {{0, 0x00}, {9, 0x09}, {10, 0x10}, {23, 0x23}, {31, 0x31}, {59, 0x59}, {99, 0x99}};
    for (const Case& c : cases) {
        EXPECT_EQ(BinaryToBcd(c.binary), c.bcd) << c.binary;
        EXPECT_EQ(BcdToBinary(c.bcd), c.binary) << c.binary;
    }
    // The sum is 150 + 6 * 15 = 240, which is 0xF0. For 59 it is 59 + 6 * 5 = 89, which is 0x59.
    EXPECT_EQ(BinaryToBcd(150), 0xF0) << "past 99: n + 6 (n / 10), truncated to 8 bits";
}

TEST_F(RtcClock, WriteSendsTheRegistersThenClearsControlAndStatus) {
    UseFake(1);
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gClockTime = Record(199, 11, 31, 23, 59, 59);
    }
    EXPECT_TRUE(WriteClockToRtc());
    // After address D0 and register 00 come seconds, minutes, hours, weekday, day, month and year.
    // Month 11 goes out as 12 and year 199 as 99. A second transfer starts at register 0E and
    // writes two zeros.
    EXPECT_EQ(gDevice.log, " S D0+ 00+ 59+ 59+ 23+ 00+ 31+ 12+ 99+ P S D0+ 0E+ 00+ 00+ P");
}

TEST_F(RtcClock, LoadPointsAtSecondsThenReadsSevenWithARepeatedStart) {
    UseFake(1);
    const uint8_t registers[8] = {0x09, 0x08, 0x07, 0x02, 0x06, 0x05, 0x31, 0};
    memcpy(gDevice.reply, registers, sizeof registers);
    EXPECT_TRUE(LoadClockFromRtc());
    // No P stands before the second S, so the bus is not given up between setting the register and
    // reading. The processor leaves the seventh byte unacknowledged, which ends the read.
    EXPECT_EQ(gDevice.log, " S D0+ 00+ S D1+ r09+ r08+ r07+ r02+ r06+ r05+ r31- P");
    OsDateTime now{};
    OsGetSystemTime(&now);
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.month, 5);
    EXPECT_EQ(now.day, 6);
    EXPECT_EQ(now.hour, 7);
    // The seconds are not compared, since the system clock runs on. Starting at 9 seconds leaves
    // 51 before the minute changes.
    EXPECT_EQ(now.minute, 8);
}

TEST_F(RtcClock, AnAcknowledgeOnTheTenThousandthReadCounts) {
    const uint8_t pointer = 0;
    UseFake(kRtcAckReads);
    EXPECT_EQ(RtcI2cWrite(&pointer, 1, 0), 1);
    // A new device starts with an empty log, so the text below belongs to the second write alone.
    gDevice = FakeDevice{};
    UseFake(kRtcAckReads + 1);
    EXPECT_EQ(RtcI2cWrite(&pointer, 1, 0), 0);
    EXPECT_EQ(gDevice.log, " S D0-") << "no stop after a byte not acknowledged";
}

// Each row has one wrong register among valid ones, so the refusal can be put down to that field.
TEST_F(RtcClock, RegistersThatNameNoTimeLeaveTheClock) {
    struct Case {
        const char* what;
        uint8_t registers[7];
    };
    const Case cases[] = {
        {"seconds not BCD", {0x5A, 0x08, 0x07, 0, 0x06, 0x05, 0x31}},
        {"month 0", {0x09, 0x08, 0x07, 0, 0x06, 0x00, 0x31}},
        {"month 13", {0x09, 0x08, 0x07, 0, 0x06, 0x13, 0x31}},
        {"day 0", {0x09, 0x08, 0x07, 0, 0x00, 0x05, 0x31}},
        {"day not BCD", {0x09, 0x08, 0x07, 0, 0x0F, 0x05, 0x31}},
        {"hour 24", {0x09, 0x08, 0x24, 0, 0x06, 0x05, 0x31}},
        {"minute 60", {0x09, 0x60, 0x07, 0, 0x06, 0x05, 0x31}},
        {"year not BCD", {0x09, 0x08, 0x07, 0, 0x06, 0x05, 0xA1}},
    };
    for (const Case& c : cases) {
        // The starting year differs from the 31 in the registers, so a time wrongly taken over
        // would show.
        SetSystemTime(2030, 1, 2, 3);
        // A load reads seven of the eight reply bytes, so the old device would go on at index 7
        // instead of at the seconds.
        gDevice = FakeDevice{};
        memcpy(gDevice.reply, c.registers, 7);
        UseFake(1);
        EXPECT_FALSE(LoadClockFromRtc()) << c.what;
        OsDateTime now{};
        OsGetSystemTime(&now);
        EXPECT_EQ(now.year, 2030) << c.what;
        EXPECT_EQ(now.hour, 3) << c.what;
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        EXPECT_EQ(gClockTime.years, 130) << c.what << ": the record follows the system clock";
    }
}

TEST_F(RtcClock, ASilentChipLeavesTheClock) {
    SetSystemTime(2030, 1, 2, 3);
    BoardSetRtcPresent(false);
    EXPECT_FALSE(LoadClockFromRtc());
    OsDateTime now{};
    OsGetSystemTime(&now);
    EXPECT_EQ(now.year, 2030);
    EXPECT_EQ(now.day, 2);
}

TEST_F(RtcClock, TheChipReadsBackTheLastDayOfTheCentury) {
    const OsDateTime last{2099, 12, 0, 31, 23, 59, 59, 0};
    BoardSetRtcTime(last);
    const uint8_t pointer = 0;
    uint8_t registers[7] = {};
    ASSERT_EQ(RtcI2cWrite(&pointer, 1, 1), 1);
    ASSERT_EQ(RtcI2cRead(registers, 7), 1);
    const uint8_t expected[7] = {0x59, 0x59, 0x23, 5, 0x31, 0x12, 0x99};  // a Thursday: weekday 5 of 1..7
    EXPECT_EQ(memcmp(registers, expected, 7), 0);
    // The chip stands one second before the year 2100, so it is set afresh rather than loaded
    // after the time the raw read took.
    BoardSetRtcTime(last);
    ASSERT_TRUE(LoadClockFromRtc());
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    EXPECT_EQ(gClockTime.day, 31);
    EXPECT_EQ(gClockTime.month, 11);
    EXPECT_EQ(gClockTime.years, 199);
    EXPECT_EQ(gClockTime.hours, 23);
}

TEST_F(RtcClock, TheCenturyBitOfTheMonthIsMasked) {
    BoardSetRtcTime(OsDateTime{2100, 3, 0, 5, 10, 0, 0, 0});
    // 0x83 is the century flag 0x80 plus BCD 03 for March. With the flag masked off, the record
    // gets month 2.
    EXPECT_EQ(BoardRtcRegister(5), 0x83);
    ASSERT_TRUE(LoadClockFromRtc());
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    EXPECT_EQ(gClockTime.month, 2);
    EXPECT_EQ(gClockTime.day, 5);
    EXPECT_EQ(gClockTime.years, 100) << "the chip's two year digits";
}

// The start-up, user-interface and main processing threads all read or
// write the chip: their transfers never mix on the bus.
TEST_F(RtcClock, ThreadsTakeTheBusOneTransactionAtATime) {
    BoardSetRtcTime(OsDateTime{2031, 5, 0, 6, 7, 8, 9, 0});
    std::vector<std::thread> threads;
    std::vector<int> loaded(3, 0);
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&loaded, t] {
            // Each thread adds to its own element, and the sums are read after the joins, so they
            // need no lock.
            for (int i = 0; i < 40; ++i) loaded[t] += LoadClockFromRtc() ? 1 : 0;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(loaded[t], 40) << "thread " << t;
    OsDateTime now{};
    OsGetSystemTime(&now);
    EXPECT_EQ(now.year, 2031);
}

TEST_F(RtcClock, OnlyTheTwentyFourHourModeIsWritten) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gClockTime = Record(131, 4, 6, 23, 8, 9);
    }
    UseFake(1);
    WriteClockToRtc();
    EXPECT_NE(gDevice.log.find(" 23+ 00+ 06+"), std::string::npos) << gDevice.log << ": hours without bit 6";
}

TEST_F(RtcClock, WriteSetsChipAndSystemClockToTheSameInstant) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gClockTime = Record(131, 4, 6, 7, 8, 9);
    }
    uint64_t written = 0;
    ASSERT_TRUE(OsDateTimeToFileTime(OsDateTime{2031, 5, 0, 6, 7, 8, 9, 0}, &written));
    ASSERT_TRUE(WriteClockToRtc());
    const uint64_t system = SystemMs();
    const uint64_t chip = ChipMs();
    // Writing to the chip includes a pause of a second, so the system clock must stand at least
    // 1000 ms past the time that was written.
    EXPECT_GE(system, written / kTicksPerMs + 1000) << "the system clock counts the pause";
    // The values are unsigned, so the smaller is taken from the larger to keep the difference from
    // wrapping.
    EXPECT_LT(system > chip ? system - chip : chip - system, 1000u) << "not a second behind the chip";
    EXPECT_EQ(BoardRtcRegister(0x0E), 0);
    EXPECT_EQ(BoardRtcRegister(0x0F), 0);
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    EXPECT_EQ(gClockTime.years, 131);
    EXPECT_EQ(gClockTime.day, 6);
}

TEST_F(RtcClock, WriteToASilentChipStillSetsTheSystemClock) {
    BoardSetRtcPresent(false);
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gClockTime = Record(131, 4, 6, 7, 8, 9);
    }
    // The result reports the chip alone: it is false here although the system clock was set.
    EXPECT_FALSE(WriteClockToRtc());
    OsDateTime now{};
    OsGetSystemTime(&now);
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.day, 6);
    BoardSetRtcPresent(true);
    OsDateTime chip{};
    BoardGetRtcTime(&chip);
    EXPECT_NE(chip.year, 2031) << "the chip kept its own time";
}

TEST_F(RtcClock, SettingTheClockFixesTheTimeZone) {
    OsTimeZone other{};
    // A zone with offsets other than zero makes the zeros below prove that the zone was replaced.
    other.bias = -120;
    other.daylightBias = -60;
    strcpy(other.standardName, "Elsewhere");
    OsSetTimeZone(other);
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gClockTime = Record(131, 4, 6, 7, 8, 9);
    }
    SetSystemTimeFromClock();
    OsTimeZone zone{};
    OsGetTimeZone(&zone);
    EXPECT_EQ(zone.bias, 0);
    EXPECT_EQ(zone.daylightBias, 0);
    EXPECT_EQ(zone.standardBias, 0);
    EXPECT_EQ(zone.daylightDate.month, 0) << "no daylight-saving rule";
    EXPECT_STREQ(zone.standardName, "W. Europe Standard Time");
    EXPECT_STREQ(zone.daylightName, "W. Europe Daylight Time");
    OsDateTime now{};
    OsGetSystemTime(&now);
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.hour, 7);
}

TEST_F(RtcClock, ClockRecordKeepsMillisecondsOnlyWithTheTimeCode) {
    ClockTime time{};
    time.weekday = 77;
    GetClockTime(&time);
    EXPECT_EQ(time.milliseconds, -1);
    EXPECT_EQ(time.weekday, 77) << "weekday, day of year and daylight flag are not written";
    gClockMillisecondsValid = 1;
    GetClockTime(&time);
    // Cleared before the checks, so that the flag does not stay set for later tests.
    gClockMillisecondsValid = 0;
    EXPECT_GE(time.milliseconds, 0);
    EXPECT_LE(time.milliseconds, 999);
}

TEST(SoftwareClock, FiveMillisecondsPerSlowPassMakeASecondIn200) {
    // From the turn of a second on.
    const uint32_t start = SoftwareClockSeconds();
    while (SoftwareClockSeconds() == start) AdvanceClockMilliseconds(5);
    const uint32_t second = SoftwareClockSeconds();
    for (int pass = 0; pass < 199; ++pass) AdvanceClockMilliseconds(5);
    EXPECT_EQ(SoftwareClockSeconds(), second);
    AdvanceClockMilliseconds(5);
    EXPECT_EQ(SoftwareClockSeconds(), second + 1);
}

}  // namespace
