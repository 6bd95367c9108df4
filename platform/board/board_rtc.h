// The battery-backed clock chip on the board's bit-banged two-wire bus: SCL
// on pin 31, SDA on pin 33, 7-bit address 0x68 (0xD0 to write, 0xD1 to
// read). It answers as the real chip does, bit by bit through the pins'
// output watchers, acknowledge included: time registers 0x00-0x06 in BCD
// (24-hour mode, century bit 7 of the month for 2100-2199), control 0x0E and
// status 0x0F, a register pointer that advances with every byte.
//
// Its time is host UTC plus an offset of its own, kept with 0x0E and 0x0F in
// ROOT/rtc.txt (rewritten after every write to the chip), so that it runs on
// while the instrument is off. A fresh board holds host UTC, or the time
// that board.json's "rtc" gives it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/os/os_clock.h"

constexpr int kPinRtcScl = 31;
constexpr int kPinRtcSda = 33;
constexpr int kRtcFirstYear = 2000;
constexpr int kRtcLastYear = 2199;

// "YYYY-MM-DD HH:MM:SS" with a year the chip holds; false for anything else.
bool BoardParseRtcTime(const std::string& date, const std::string& time, OsDateTime* parsed);
std::string BoardRtcTimeText(const OsDateTime& time);

// Puts the chip on the bus and its commands on the board socket. rtcFile is
// the host path of rtc.txt; firstTime is board.json's "rtc" ("" for host
// UTC), used only when rtcFile does not exist yet; absent keeps the chip off
// the bus. A file that cannot be read gives a fresh chip and *note says so.
void BoardStartRtc(const std::string& rtcFile, const std::string& firstTime, bool absent, std::string* note);

// What the outside does to the chip (the board socket, tests).
void BoardSetRtcTime(const OsDateTime& time);
void BoardGetRtcTime(OsDateTime* time);
void BoardSetRtcPresent(bool present);
bool BoardRtcPresent();
uint8_t BoardRtcRegister(int index);
