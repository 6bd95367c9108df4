// The microsecond busy-wait and small system utilities.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

// Spins on the performance counter until one microsecond has passed: reads
// the counter frequency, ticks = frequency / 1,000,000, then polls the
// counter until counter - start >= ticks. Never sleeps.
void BusyWaitOneMicrosecond();
// BusyWaitOneMicrosecond, count times (0 returns at once).
void BusyWaitMicroseconds(uint8_t count);

// The device's reboot: the program starts again in place at once, saving
// nothing. The argument is the kernel request's optional zero word, which
// changes nothing here.
void RebootSystem(int withArgument);

// The first occurrence of pattern in text (16-bit texts), or nullptr; an
// empty pattern is found at the start of the text.
const char16_t* FindWideSubstring(const char16_t* text, const char16_t* pattern);
char16_t* FindWideSubstring(char16_t* text, const char16_t* pattern);
// The first occurrence of the character in text, or nullptr (the C
// library's character search: the terminator itself can be found).
const char* FindCharInString(const char* text, int character);
char* FindCharInString(char* text, int character);

// Blocks held through a pointer variable, allocated with malloc and freed
// with free. For raw blocks only: no constructor or destructor runs.
template <typename T>
concept RawBlockElement = std::is_void_v<T> || std::is_trivial_v<T>;

// When the variable holds a block: frees it and sets the variable to null.
template <RawBlockElement T>
void FreeAndClear(T** variable) {
    if (variable == nullptr || *variable == nullptr) return;
    std::free(*variable);
    *variable = nullptr;
}

// FreeAndClear, then a new block of `size` bytes into the variable (the old
// contents are lost). 1 when the variable then holds a block, 0 when the
// allocation failed (the variable is then null).
template <RawBlockElement T>
int ReallocateBlock(T** variable, size_t size) {
    if (variable == nullptr) return 0;
    FreeAndClear(variable);
    *variable = static_cast<T*>(std::malloc(size));
    return *variable != nullptr ? 1 : 0;
}
