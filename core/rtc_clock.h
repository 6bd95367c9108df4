// The clock: the battery-backed chip on its bit-banged two-wire bus, the
// system clock it sets, the software clock the slow passes advance. The
// clock record the instrument reads is clock_time.h.
#pragma once
#include <cstdint>

#include "core/clock_time.h"

// Bus addresses of the chip (7-bit address 0x68).
constexpr uint8_t kRtcWriteAddress = 0xD0;
constexpr uint8_t kRtcReadAddress = 0xD1;
// Reads of SDA that an acknowledge may take before the byte counts as not
// acknowledged.
constexpr int kRtcAckReads = 10000;

uint8_t BcdToBinary(uint8_t bcd);
uint8_t BinaryToBcd(int value);

// One transfer each: start, address, bytes. They return 1 when every byte
// (the address included) was acknowledged, 0 at the first that was not.
// The caller holds the bus (RtcBusLock) for the whole transaction.
int RtcI2cWrite(const uint8_t* bytes, int count, int keepBus);
int RtcI2cRead(uint8_t* bytes, int count);
int I2cWaitAck();
void I2cAck();
void I2cStop();
void StartI2cBitTimer();
void WaitI2cBitTime();

// One chip transaction at a time: the start-up, user-interface and main
// processing threads all use the bus.
void RtcBusLock();
void RtcBusUnlock();

void InitRtcI2cBus();
// Reads the chip into gClockTime and sets the system clock from it. A chip
// that does not answer, or registers that name no time (bad BCD, month 0 or
// over 12, day 0, ...), leave the system clock as it is and gClockTime
// following it, are said on standard error, and give false.
bool LoadClockFromRtc();

// Writes gClockTime into the chip, clears its control and status
// registers, and sets the system clock to that time plus the time the
// write took. True when the chip acknowledged every byte; the system clock
// is set either way.
bool WriteClockToRtc();
// The time zone fixed to zero bias and the two zone names, then the system
// clock from gClockTime.
void SetSystemTimeFromClock();
// Removes the platform's user notifications that would start a program
// whose path contains `program`. 0 when they cannot be listed.
int ClearUserNotificationsOf(const char* program);

// The software clock that every slow pass advances.
void AdvanceClockMilliseconds(int milliseconds);
uint32_t SoftwareClockSeconds();

// Adds `clock=` (the system clock, to the millisecond) to board `status`.
void RegisterClockStatus();
