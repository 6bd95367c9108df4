// The pieces the condition windows share, without a screen: table pages,
// logic keys, wait steps, the past-date test and the period captions.
#include <gtest/gtest.h>

#include <cstring>

#include "core/condition_record.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "ui/conditions/condition_sections.h"

namespace {

// Everything not listed stays zero, so a page counts as used only through a channel named in one
// of the lists; leaving out s2 gives an S2 set with no channel in it.
ConditionRecord With(std::initializer_list<int> s1, std::initializer_list<int> s2 = {}) {
    ConditionRecord rec{};
    rec.S1Channels.FunctionFlag = 1;
    rec.S2Channels.FunctionFlag = 1;
    for (int c : s1) ChannelSetAdd(&rec.S1Channels, c);
    for (int c : s2) ChannelSetAdd(&rec.S2Channels, c);
    return rec;
}

// Pages 0 to 19 hold ten channels, so page 19 starts at 190; from page 20 on they hold four, so
// page 22 starts at 200 + 2 * 4 = 208. Page numbers outside 0 to 30 fall back to page 0.
TEST(ConditionTablePages, FirstChannelRowsAndLabel) {
    struct Case { int page; int first; int rows; const char* label; };
    const Case cases[] = {{0, 0, 10, "A1-A10"}, {2, 20, 10, "B1-B10"}, {19, 190, 10, "J11-J20"},
                          {20, 200, 4, "K1-K4"}, {21, 204, 4, "FA1-FA4"}, {22, 208, 4, "FB1-FB4"},
                          {30, 240, 4, "FJ1-FJ4"}, {31, 0, 10, "A1-A10"}, {-1, 0, 10, "A1-A10"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TablePageFirstChannel(c.page), c.first) << c.page;
        EXPECT_EQ(TablePageRows(c.page), c.rows) << c.page;
        EXPECT_EQ(TablePageLabel(c.page), c.label) << c.page;
    }
}

struct PageCase {
    int page;
    bool next;
    int modules;
    // Only a view: the array behind it lives as long as the local table it initialises, so a copy
    // must not outlive that table.
    std::initializer_list<int> used;
    int expected;
};

// A page is shown when it is installed or one of its channels is used. With m modules the
// installed pages are 0 to 2m - 1 and 20 to 20 + m, hence 0 to 3 and 20 to 22 for two modules.
// Channel 221 lies on page 20 + 21 / 4 = 25.
TEST(ConditionTablePages, ArrowsOnTheTwentyInputModel) {
    const PageCase cases[] = {
        {3, true, 2, {}, 20},        // past the installed modules to the special inputs
        {3, true, 2, {57}, 5},       // ... unless a channel of a later page is used
        {20, true, 2, {}, 21},
        {21, true, 2, {}, 22},
        {22, true, 2, {}, 0},        // no used function channel on pages 23-29
        {22, true, 2, {221}, 25},    // FE2 on page 25
        {29, true, 2, {}, 0},        // page 30 examined like the others: not installed, not used
        {29, true, 2, {242}, 30},    // ... shown when one of its channels is used
        {28, true, 2, {}, 0},
        {29, true, 10, {}, 30},      // installed with ten modules
        {30, true, 2, {}, 0},
        {0, false, 2, {}, 22},       // back from A1-A10 to the last installed function page
        {0, false, 2, {221}, 25},
        {20, false, 2, {}, 3},
        {20, false, 2, {120}, 12},
        {1, false, 1, {}, 0},
        {0, true, 10, {}, 1},
        {19, true, 10, {}, 20},
        {0, false, 10, {}, 30},
        {5, true, 1, {}, 20},        // a stored page past the modules steps on like the others
    };
    for (const PageCase& c : cases) {
        const ConditionRecord rec = With(c.used);
        const int got = c.next ? NextTablePage(c.page, rec, c.modules, false, false)
                               : PreviousTablePage(c.page, rec, c.modules, false, false);
        EXPECT_EQ(got, c.expected) << "page " << c.page << (c.next ? " next" : " previous") << " modules "
                                   << c.modules;
    }
}

TEST(ConditionTablePages, AChannelUsedThroughS2CountsLikeS1) {
    // Channel 91 lies on page 9. Going back from page 0 wraps to 30, which is skipped, and stops
    // at 29, whose first channel is 200 + 9 * 4 = 236.
    EXPECT_EQ(NextTablePage(3, With({}, {91}), 2, false, false), 9);
    EXPECT_EQ(PreviousTablePage(0, With({}, {236}), 2, false, false), 29);
}

// The first flag limits the walk to pages 0, 20 and 21; with the second flag false, 21 drops out
// too. A page outside this cycle, such as 7, leads to 0.
TEST(ConditionTablePages, TheTenInputModelCycles) {
    const ConditionRecord none{};
    EXPECT_EQ(NextTablePage(0, none, 1, true, true), 20);
    EXPECT_EQ(NextTablePage(20, none, 1, true, true), 21);
    EXPECT_EQ(NextTablePage(21, none, 1, true, true), 0);
    EXPECT_EQ(NextTablePage(20, none, 1, true, false), 0);
    EXPECT_EQ(PreviousTablePage(0, none, 1, true, true), 21);
    EXPECT_EQ(PreviousTablePage(0, none, 1, true, false), 20);
    EXPECT_EQ(PreviousTablePage(21, none, 1, true, true), 20);
    EXPECT_EQ(PreviousTablePage(20, none, 1, true, true), 0);
    EXPECT_EQ(NextTablePage(7, none, 1, true, true), 0);
}

TEST(ConditionLogicKeys, KeysChangeBothWordsAsTheirCaptionSays) {
    uint32_t levels = 0, ignore = 0xFFFF;
    ApplyLogicKey('1', 3, &levels, &ignore);
    EXPECT_EQ(levels, 1u << 3);
    EXPECT_EQ(ignore, 0xFFFFu & ~(1u << 3));
    ApplyLogicKey('X', 3, &levels, &ignore);
    EXPECT_EQ(levels, 1u << 3);  // kept under the X
    EXPECT_EQ(ignore, 0xFFFFu);
    ApplyLogicKey('0', 3, &levels, &ignore);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(ignore, 0xFFFFu & ~(1u << 3));
    // An unknown key or an input past the 32 bits of the words must change nothing; shifting a
    // 32-bit value by 32 would be undefined.
    ApplyLogicKey('?', 4, &levels, &ignore);
    ApplyLogicKey('1', 32, &levels, &ignore);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(ignore, 0xFFFFu & ~(1u << 3));
    ConditionRecord rec{};
    // Input 2 has its level bit and its ignore bit set and must read X: the ignore bit wins over
    // the level.
    rec.LogicLevels = 0b101;
    rec.LogicIgnoreMask = 0b100;
    EXPECT_STREQ(FormatLogicState(rec, 0), "1");
    EXPECT_STREQ(FormatLogicState(rec, 1), "0");
    EXPECT_STREQ(FormatLogicState(rec, 2), "X");
    EXPECT_STREQ(FormatLogicState(rec, 40), "0");
}

struct StepCase {
    uint8_t before[6];  // seconds, minutes, hours, day, month (0..11), year - 2000
    bool date;
    // In a time, 0 to 2 mean hours, minutes, seconds, which is byte 2 - which; in a date they mean
    // day, month, year, byte 3 + which.
    int which;
    bool up;
    uint8_t after[6];
};

// Fields wrap without carrying into the next one, but the year stops at both ends. After a month
// or year step the day is cut to the new month's length. A stored day that is too large is cut
// before the step: 31 February 2024 counts as 29, and one down gives 28.
TEST(ConditionWaitSteps, TimeAndDateStepsWrapAndKeepTheDayInItsMonth) {
    const StepCase cases[] = {
        {{0, 0, 23, 1, 0, 24}, false, 0, true, {0, 0, 0, 1, 0, 24}},     // 23 h + 1 = 00 h
        {{0, 0, 0, 1, 0, 24}, false, 0, false, {0, 0, 23, 1, 0, 24}},
        {{0, 0, 5, 1, 0, 24}, false, 1, false, {0, 59, 5, 1, 0, 24}},    // minutes 0 - 1 = 59
        {{59, 0, 5, 1, 0, 24}, false, 2, true, {0, 0, 5, 1, 0, 24}},
        {{0, 0, 0, 31, 0, 24}, true, 0, true, {0, 0, 0, 1, 0, 24}},      // day 31 + 1 = 1
        {{0, 0, 0, 1, 0, 24}, true, 0, false, {0, 0, 0, 31, 0, 24}},
        {{0, 0, 0, 5, 11, 24}, true, 1, true, {0, 0, 0, 5, 0, 24}},      // December + 1 = January, stored 0
        {{0, 0, 0, 5, 0, 24}, true, 1, false, {0, 0, 0, 5, 11, 24}},
        {{0, 0, 0, 31, 0, 23}, true, 1, true, {0, 0, 0, 28, 1, 23}},     // 31, then February: 28
        {{0, 0, 0, 31, 0, 24}, true, 1, true, {0, 0, 0, 29, 1, 24}},     // ... 29 in a leap year
        {{0, 0, 0, 28, 1, 23}, true, 0, true, {0, 0, 0, 1, 1, 23}},      // February 28 + 1 = 1
        {{0, 0, 0, 1, 1, 24}, true, 0, false, {0, 0, 0, 29, 1, 24}},     // 1 - 1 = 29 in a leap February
        {{0, 0, 0, 31, 1, 24}, true, 0, false, {0, 0, 0, 28, 1, 24}},    // a stored 31 February steps from 29
        {{0, 0, 0, 30, 3, 24}, true, 0, true, {0, 0, 0, 1, 3, 24}},      // April 30 + 1 = 1
        {{0, 0, 0, 29, 1, 24}, true, 2, true, {0, 0, 0, 28, 1, 25}},     // Feb 29 to a common year
        {{0, 0, 0, 1, 0, 14}, true, 2, false, {0, 0, 0, 1, 0, 14}},      // not below 2014
        {{0, 0, 0, 1, 0, 255}, true, 2, true, {0, 0, 0, 1, 0, 255}},     // not above 2255
    };
    for (const StepCase& c : cases) {
        uint8_t t[6];
        std::memcpy(t, c.before, 6);
        if (c.date)
            StepWaitDate(t, c.which, c.up);
        else
            StepWaitTime(t, c.which, c.up);
        // Comparing the six bytes together also catches a step that moves a neighbouring field.
        EXPECT_EQ(0, std::memcmp(t, c.after, 6))
            << "which " << c.which << (c.up ? " up" : " down") << ": day " << int(t[3]) << " month " << int(t[4])
            << " year " << int(t[5]) << " h " << int(t[2]) << " min " << int(t[1]) << " s " << int(t[0]);
    }
}

TEST(ConditionWaitSteps, ADateOneSecondBeforeNowHasPassedNowItselfHasNot) {
    ClockTime now{};
    // ClockTime counts years from 1900 and the wait bytes from 2000, so 126 and 26 are the same
    // year; both count months from 0.
    now.years = 126;  // 2026
    now.month = 11;   // December
    now.day = 27;
    now.hours = 10;
    now.minutes = 30;
    now.seconds = 15;
    const uint8_t same[6] = {15, 30, 10, 27, 11, 26};
    const uint8_t before[6] = {14, 30, 10, 27, 11, 26};
    const uint8_t later[6] = {0, 0, 0, 1, 0, 27};
    // Its day and time are larger than those of now, so only a comparison that starts with year
    // and month finds it past.
    const uint8_t earlierMonth[6] = {59, 59, 23, 31, 10, 26};
    EXPECT_FALSE(IsWaitDatePast(same, now));
    EXPECT_TRUE(IsWaitDatePast(before, now));
    EXPECT_FALSE(IsWaitDatePast(later, now));
    EXPECT_TRUE(IsWaitDatePast(earlierMonth, now));
}

TEST(ConditionPeriods, CaptionsFollowThePeriodTable) {
    gSavedState.Language = 0;
    EXPECT_STREQ(PeriodCaption(22), "10 ms (100 Hz)");
    EXPECT_STREQ(PeriodCaption(28), "1 s (1 Hz)");
    EXPECT_STREQ(PeriodCaption(38), "20 min (0.8 mHz)");
    EXPECT_STREQ(PeriodCaption(39), "30 min (0.55 mHz)");  // 1.8e9 us
    // B5 is the micro sign in Latin-1; the s after it is no hex digit, so the escape ends there.
    EXPECT_STREQ(PeriodCaption(10), "1 \xB5s (1MHz)");
    // 39 is the last code with a caption of its own; 40 and negative codes get the caption of 22.
    EXPECT_STREQ(PeriodCaption(40), "10 ms (100 Hz)");
    EXPECT_STREQ(PeriodCaption(-3), "10 ms (100 Hz)");
}

}  // namespace
