// Stores of one setting shared with the worker threads, each made while
// holding gDataMutex (at most 5 s of waiting). A setter whose wait runs out
// stores nothing, logs it and returns false: the caller learns that the
// value is not in place rather than racing the tick with it.
#pragma once
#include <cstddef>
#include <cstdint>

bool SetLockedByte(uint8_t* destination, int32_t value);
bool SetLockedByteFromChar(uint8_t* destination, uint8_t value);
bool SetLockedSByte(int8_t* destination, int32_t value);
bool SetLockedSByteFromChar(int8_t* destination, int8_t value);
bool SetLockedByteFromShort(uint8_t* destination, int16_t value);
bool SetLockedByteFromFloat(uint8_t* destination, float value);
bool SetLockedSByteFromFloat(int8_t* destination, float value);
bool SetLockedByteFromDouble(uint8_t* destination, double value);
bool SetLockedSByteFromDouble(int8_t* destination, double value);
bool SetSettingU16(uint16_t* destination, uint16_t value);
bool SetLockedInt(int32_t* destination, int32_t value);
bool SetLockedIntFromByte(int32_t* destination, uint8_t value);
bool SetLockedIntFromDouble(uint32_t* destination, double value);
// Four bytes copied as they are, to any alignment.
bool SetLockedBytes4(void* destination, const uint8_t (&value)[4]);
bool SetSharedWord(float* destination, float value);
bool SetLockedFloat(float* destination, double value);
bool SetLockedFloatFromInt(float* destination, int32_t value);
// The low eight bits of value as a whole 32-bit word.
bool SetLockedWordFromByte(uint32_t* destination, int32_t value);
// A 32-bit word stored as it is (item descriptors and the like).
bool CopyLockedWord(uint32_t* destination, uint32_t value);
// count bytes from source to destination; the two must not overlap.
bool CopyLocked(void* destination, const void* source, size_t count);

// The processor's conversions from floating point: truncation toward zero,
// saturated at the 32-bit limits, NaN giving 0.
uint32_t SaturateToUint32(double value);
int32_t SaturateToInt32(double value);
