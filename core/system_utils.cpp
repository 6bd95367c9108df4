/*
 * Provides short waits that spin on a monotonic clock, text searches that accept a null text, and
 * the program restart that serves as a reboot. The mutable search overloads give the same answers
 * as the const ones.
 */
#include "core/system_utils.h"

#include <time.h>

#include <cstring>

#include "platform/os/os_process.h"

namespace {

// The performance counter: CLOCK_MONOTONIC_RAW, counted in nanoseconds.
constexpr int64_t kCounterFrequency = 1000000000;

int64_t QueryCounterFrequency() { return kCounterFrequency; }

int64_t QueryCounter() {
    timespec now {};
    // The raw clock is not slewed or set by time adjustments, so differences between readings stay
    // usable.
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return static_cast<int64_t>(now.tv_sec) * kCounterFrequency + now.tv_nsec;
}

}  // namespace

void BusyWaitOneMicrosecond() {
    // 1,000,000,000 / 1,000,000 gives 1000 ticks.
    const int64_t ticks = QueryCounterFrequency() / 1000000;
    const int64_t start = QueryCounter();
    while (QueryCounter() - start < ticks) {
    }
}

void BusyWaitMicroseconds(uint8_t count) {
    // Each call takes its own start, so overhead adds up and the total is at least count
    // microseconds.
    for (unsigned call = 0; call < count; ++call) BusyWaitOneMicrosecond();
}

const char16_t* FindWideSubstring(const char16_t* text, const char16_t* pattern) {
    if (text == nullptr || pattern == nullptr) return nullptr;
    if (*pattern == u'\0') return text;
    for (const char16_t* at = text; *at != u'\0'; ++at) {
        // A terminator in the text fails the comparison, so matching never reads past its end.
        size_t matched = 0;
        while (pattern[matched] != u'\0' && at[matched] == pattern[matched]) ++matched;
        if (pattern[matched] == u'\0') return at;
    }
    return nullptr;
}

char16_t* FindWideSubstring(char16_t* text, const char16_t* pattern) {
    // The cast to const selects the other overload; without it this function would call itself.
    return const_cast<char16_t*>(FindWideSubstring(static_cast<const char16_t*>(text), pattern));
}

const char* FindCharInString(const char* text, int character) {
    return text != nullptr ? std::strchr(text, character) : nullptr;
}

char* FindCharInString(char* text, int character) {
    return text != nullptr ? std::strchr(text, character) : nullptr;
}

void RebootSystem(int) { OsRestartProgram(); }
