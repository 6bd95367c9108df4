// Calendar and text-editing helpers of the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/memory_blocks.h"
#include "core/channel_set.h"
#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"
#include "ui/shell/message_services.h"

namespace {

// Months count from 0, so 1 is February, and the year is taken at face value: 100 and 200 are
// centuries not divisible by 400 and give 28 days, while 2000 gives 29. Month 12, past the end of
// the year, gives 30.
TEST(MessageServices, DaysInMonthOfAFullYear) {
    struct Case {
        int month, year, days;
    };
    for (const Case& c : {Case{1, 100, 28}, Case{1, 124, 29}, Case{1, 200, 28}, Case{1, 2000, 29},
                          Case{1, 1900, 28}, Case{12, 2024, 30}, Case{0, 2023, 31}, Case{10, 2023, 30}}) {
        EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << " " << c.year;
    }
}

TEST(MessageServices, ClampDayOfMonthKeepsTheTwentyNinthOfFebruary2000) {
    struct Case {
        int years, month, day, clamped;
    };
    // ClockTime counts its years from 1900. Year 100 is therefore 2000, a leap year, and the 29th
    // stays; year 0 is 1900 and the day drops to 28.
    for (const Case& c : {Case{100, 1, 29, 29}, Case{0, 1, 29, 28}, Case{124, 1, 31, 29}, Case{123, 3, 31, 30},
                          Case{123, 0, 31, 31}}) {
        ClockTime time{};
        time.years = c.years;
        time.month = c.month;
        time.day = c.day;
        ClampDayOfMonth(&time);
        EXPECT_EQ(time.day, c.clamped) << 1900 + c.years << "-" << c.month + 1;
    }
}

TEST(MessageServices, TheFirstFourChannelsStoredAreCountedFromTheRunsSet) {
    struct Case {
        std::vector<int> stored;
        int counted;
    };
    // Just channels 0 to 3 count: of 1, 3, 4, 5 and 200, two do.
    const Case cases[] = {{{}, 0}, {{0}, 1}, {{3}, 1}, {{0, 1, 2, 3}, 4}, {{1, 3, 4, 5, 200}, 2}, {{4, 7}, 0}};
    for (const Case& c : cases) {
        ChannelSet set{};
        for (int channel : c.stored) ChannelSetAdd(&set, channel);
        {
            // The braces release the mutex before the count is taken.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            SetRunRecordedChannels(set, 0);
        }
        EXPECT_EQ(CountFirstChannelsStored(), c.counted) << c.stored.size();
    }
}

TEST(MessageServices, WideTextEditing) {
    char16_t text[16] = u"abcd";
    RemoveWideCharAt(3, text);
    EXPECT_EQ(std::u16string(text), u"abc");
    RemoveWideCharAt(0, text);
    EXPECT_EQ(std::u16string(text), u"bc");
    InsertWideCharAt(1, text, u'X');
    EXPECT_EQ(std::u16string(text), u"bXc");
    InsertWideCharAt(3, text, u'!');
    EXPECT_EQ(std::u16string(text), u"bXc!");
    // Opening a gap moves the tail one place right and leaves the old character standing, hence
    // the doubled b.
    EXPECT_EQ(OpenWideCharGap(0, text), 0);
    EXPECT_EQ(std::u16string(text), u"bbXc!");
    // Eight units hold seven characters and the terminator, so five of the eight appended fit.
    char16_t joined[8] = u"ab";
    AppendNarrowText(joined, 8, "cdefghij");
    EXPECT_EQ(std::u16string(joined), u"abcdefg");
}

TEST(MessageServices, AnErrorTextIsCutToItsBuffer) {
    const std::string text(300, 'e');
    ShowErrorMessage(text.c_str());  // no application: nothing opens
    EXPECT_EQ(std::u16string(gErrorText).size(), kErrorTextLength - 1);
}

}  // namespace
