#include "core/system_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

TEST(SystemUtilsBusyWait, ZeroReturnsAtOnce) {
    // "At once": far below one microsecond per call would be too strict for
    // a loaded machine; no wait at all must stay well under a millisecond.
    const auto start = Clock::now();
    BusyWaitMicroseconds(0);
    EXPECT_LT(MicrosecondsSince(start), 1000);
}

// Only a lower bound: the calls themselves and the scheduler add time.
TEST(SystemUtilsBusyWait, LastsAtLeastTheCount) {
    for (uint8_t count : {uint8_t{1}, uint8_t{10}, uint8_t{100}, uint8_t{255}}) {
        SCOPED_TRACE(testing::Message() << count << " us");
        const auto start = Clock::now();
        BusyWaitMicroseconds(count);
        EXPECT_GE(MicrosecondsSince(start), count);
    }
}

TEST(SystemUtilsBusyWait, OneMicrosecondLastsAtLeastOne) {
    const auto start = Clock::now();
    BusyWaitOneMicrosecond();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count(), 1000);
}

TEST(SystemUtilsFind, WideSubstringFindsTheFirstDot) {
    const char16_t name[] = u"Rec.0001.rec";
    const char16_t* dot = FindWideSubstring(name, u".");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot - name, 3) << "the first dot, not the extension's";
    const char16_t* next = FindWideSubstring(dot + 1, u".");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next - name, 8) << "the extension takes repeated calls";
    EXPECT_EQ(FindWideSubstring(next + 1, u"."), nullptr);
}

TEST(SystemUtilsFind, WideSubstringTable) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        long offset;  // -1: not found
    } const cases[] = {
        {u"ABCABD", u"ABD", 3},
        {u"ABCABD", u"ABC", 0},
        {u"ABCABD", u"ABDX", -1},
        {u"ABCABD", u"", 0},
        {u"", u"A", -1},
        {u"", u"", 0},
        {u"caf\u00e9.txt", u"\u00e9", 3},
        {u"\\USB HD\\x", u"HD", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case offset " << c.offset);
        const char16_t* found = FindWideSubstring(c.text, c.pattern);
        if (c.offset < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found - c.text, c.offset);
        }
    }
}

TEST(SystemUtilsFind, WideSubstringOnWritableText) {
    char16_t text[] = u"a.b";
    char16_t* dot = FindWideSubstring(text, u".");
    ASSERT_EQ(dot, text + 1);
    *dot = u'_';
    EXPECT_EQ(FindWideSubstring(text, u"."), nullptr);
}

TEST(SystemUtilsFind, CharInStringTable) {
    const char text[] = "\\SD card\\Essais\\";
    struct Case {
        int character;
        long offset;
    } const cases[] = {
        {'\\', 0},
        {'c', 4},
        {'E', 9},
        {'z', -1},
        {'\0', 16},  // the terminator, as the C library finds it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character);
        const char* found = FindCharInString(text, c.character);
        if (c.offset < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found - text, c.offset);
        }
    }
    char writable[] = "a\xe9" "b";  // Windows-1252 e acute
    EXPECT_EQ(FindCharInString(writable, 0xe9), writable + 1);
}

TEST(SystemUtilsBlocks, FreeAndClearOnNullDoesNothing) {
    uint8_t* block = nullptr;
    FreeAndClear(&block);
    EXPECT_EQ(block, nullptr);
    FreeAndClear(static_cast<uint8_t**>(nullptr));
}

TEST(SystemUtilsBlocks, FreeAndClearFreesAndClears) {
    void* block = std::malloc(64);
    ASSERT_NE(block, nullptr);
    FreeAndClear(&block);  // AddressSanitizer reports a leak if not freed
    EXPECT_EQ(block, nullptr);
    FreeAndClear(&block);
    EXPECT_EQ(block, nullptr) << "a second call finds nothing to free";
}

TEST(SystemUtilsBlocks, ReallocateIntoNullVariable) {
    uint16_t* words = nullptr;
    ASSERT_EQ(ReallocateBlock(&words, 100 * sizeof(uint16_t)), 1);
    ASSERT_NE(words, nullptr);
    for (int i = 0; i < 100; ++i) words[i] = static_cast<uint16_t>(i);  // the whole block is usable
    EXPECT_EQ(words[99], 99);
    FreeAndClear(&words);
    EXPECT_EQ(words, nullptr);
}

TEST(SystemUtilsBlocks, ReallocateFreesTheHeldBlockFirst) {
    char* block = nullptr;
    ASSERT_EQ(ReallocateBlock(&block, 16), 1);
    std::strcpy(block, "old contents");
    // The old block is freed (AddressSanitizer would report it leaked) and
    // a new one of the new size is stored; nothing of the old one is kept.
    ASSERT_EQ(ReallocateBlock(&block, 4096), 1);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, 4096);  // the whole new size is usable
    FreeAndClear(&block);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedAllocator = true;
#else
constexpr bool kSanitizedAllocator = false;
#endif
#else
constexpr bool kSanitizedAllocator = false;
#endif

TEST(SystemUtilsBlocks, ReallocateFailureLeavesTheVariableNull) {
    if (kSanitizedAllocator) GTEST_SKIP() << "AddressSanitizer's allocator aborts on an impossible size";
    uint8_t* block = nullptr;
    ASSERT_EQ(ReallocateBlock(&block, 8), 1);
    volatile size_t impossible = SIZE_MAX / 2;  // not a constant the compiler would warn about
    EXPECT_EQ(ReallocateBlock(&block, impossible), 0);
    EXPECT_EQ(block, nullptr) << "the old block is gone as well";
}

}  // namespace
