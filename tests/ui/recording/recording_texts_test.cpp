// The texts and counts of the recording set-up screens, by tables of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/acq_memory.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_sync.h"
#include "ui/recording/page_trigger.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Checks the functions behind the captions without showing a screen: a test fills gSetup and,
// where needed, the memory size, calls a function and compares its result, mostly from tables of
// cases. Texts are compared as the functions give them, with one byte per character, whereas the
// page tests read UTF-8. The fixture makes the two mutexes itself, because it starts no
// application.
class RecordingTexts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gDataMutex) gDataMutex = OsCreateMutex();
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        // Clears actions and once-only flags left by earlier tests; a flag still set would keep a
        // new commit out of the queue and upset the count one test makes.
        RunUiActions();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        // Several tests replace the memory size, a global, so TearDown puts it back.
        savedWords = gAcqMemoryWords;
    }
    void TearDown() override {
        gAcqMemoryWords = savedWords;
        gSavedState.Language = 0;
        RunUiActions();
    }
    static void Record(std::initializer_list<int> channels) {
        std::memset(&gSetup.RecordedChannels, 0, sizeof gSetup.RecordedChannels);
        gSetup.LogicEnabled = 0;
        for (int c : channels) ChannelSetAdd(&gSetup.RecordedChannels, c);
    }
    uint32_t savedWords = 0;
};

std::string Duration(double ms) {
    char text[64];
    FormatDuration(ms, text, sizeof text);
    return text;
}

TEST_F(RecordingTexts, DurationsTakeTheirTwoLargestUnits) {
    // Each limit still belongs to the smaller unit: 60000 ms stays in seconds and 60001 becomes
    // minutes, while 60 minutes stay minutes and 24 hours stay hours. What lies below the two
    // units is dropped, not rounded: 16,777 s is 4 h 39 min 37 s and shows 4 h 39.
    const struct {
        double ms;
        const char* french;
        const char* english;
    } kCases[] = {
        {59999, "59.999 s", "59.999 s"},      {60000, "60.000 s", "60.000 s"},   {60001, "1 mn 0 s", "1 min 0 s"},
        {3600000, "60 mn 0 s", "60 min 0 s"}, {86400000, "24 h 0 mn", "24 h 0 min"}, {90061000, "1 j 1 h", "1 d 1 h"},
        {16777000, "4 h 39 mn", "4 h 39 min"}, {0, "0.000 s", "0.000 s"},
    };
    for (const auto& c : kCases) {
        gSavedState.Language = 0;
        EXPECT_EQ(Duration(c.ms), c.french) << c.ms;
        gSavedState.Language = 1;
        EXPECT_EQ(Duration(c.ms), c.english) << c.ms;
    }
    // Five bytes hold four characters and the terminator, so the text is cut to fit.
    char small[5];
    FormatDuration(59999, small, sizeof small);
    EXPECT_STREQ(small, "59.9");
}

TEST_F(RecordingTexts, SamplesPerChannelUseWholeThousands) {
    gAcqMemoryWords = 134217728;
    // 2 stands for 4 blocks: 134217728 / 4 / 2 channels is 16,777,216 samples, and the part below
    // a thousand is dropped.
    gSetup.MemoryBlocks = 2;
    EXPECT_EQ(SamplesPerChannelK(2), 16777u);
    // No channel gives 0 instead of a division by zero.
    EXPECT_EQ(SamplesPerChannelK(0), 0u);
    // 2 to the power 40 blocks is more than the memory has words, so the share is 0.
    gSetup.MemoryBlocks = 40;
    EXPECT_EQ(SamplesPerChannelK(2), 0u);
}

TEST_F(RecordingTexts, ThePreTriggerDurationFollowsTheMode) {
    gAcqMemoryWords = 134217728;
    Record({0, 1});
    gSetup.MemoryBlocks = 2;
    gSetup.SamplingSpeedIndex = 19;  // 1 ms
    gSetup.AcquisitionModeOn = 1;
    gSetup.RecordToFile = 0;
    gSetup.StartTriggerKind = 1;
    gSetup.ExternalClock = 0;
    gSetup.PreTriggerPercent = -10;
    char text[64];
    FormatPreTriggerDuration(text, sizeof text);
    EXPECT_STREQ(text, Duration(16777000 / 10.0).c_str()) << "the share of the block, without its sign";
    // Formatting also counts the recorded channels into this global.
    EXPECT_EQ(gRecordedAnalogCount, 2);
    const struct {
        // Direct mode, an automatic start, and an external clock in memory mode give no duration.
        // With a file, the external clock does not prevent one.
        uint8_t memory, file, start, clock;
        bool empty;
    } kCases[] = {{0, 0, 1, 0, true}, {1, 0, 3, 0, true}, {1, 0, 1, 1, true}, {1, 1, 1, 1, false}};
    for (const auto& c : kCases) {
        gSetup.AcquisitionModeOn = c.memory;
        gSetup.RecordToFile = c.file;
        gSetup.StartTriggerKind = c.start;
        gSetup.ExternalClock = c.clock;
        FormatPreTriggerDuration(text, sizeof text);
        EXPECT_EQ(text[0] == 0, c.empty) << int(c.memory) << int(c.file) << int(c.start) << int(c.clock);
    }
    gSetup.RecordToFile = 1;
    // 90 thousand samples at 1 ms last 90 s. The clock is still external from the last case.
    gSetup.FilePreTriggerLength = 90;  // thousands of samples at 1 ms
    FormatPreTriggerDuration(text, sizeof text);
    EXPECT_STREQ(text, "1 mn 30 s");
    // No channel recorded: no share to compute, an empty text.
    Record({});
    gSetup.RecordToFile = 0;
    gSetup.ExternalClock = 0;
    FormatPreTriggerDuration(text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(RecordingTexts, PeriodNamesAreTheVariantTenBelowTheIndex) {
    // Index 10 has the first name and 39 the last, thirty in all; their neighbours 9 and 40 give
    // an empty text.
    EXPECT_STREQ(PeriodText(10), "1 \xB5s (1MHz)");
    EXPECT_STREQ(PeriodText(22), "10 ms (100 Hz)");
    EXPECT_STREQ(PeriodText(38), "20 min (0.8 mHz)");
    EXPECT_STREQ(PeriodText(39), "1 heure (0.3 mHz)");
    EXPECT_STREQ(PeriodText(9), "");
    EXPECT_STREQ(PeriodText(40), "");
}

TEST_F(RecordingTexts, FileSizesAreKeptWithinTheirBoundsAndUnits) {
    // The bounds are 1 k and 1000 M: 999 and -3 rise to the lower, 5e9 falls to the upper. Exactly
    // one million stays 1000 k, and the unit changes above it. Reaching the upper bound also sets
    // the largest-size mode.
    const struct {
        double entered;
        float value;
        uint8_t unit, largest;
        const char* shown;
    } kCases[] = {
        {999, 1, 0, 0, "1 k"},           {1000, 1, 0, 0, "1 k"},         {1e6, 1000, 0, 0, "1000 k"},
        {1000001, 1.000001f, 1, 0, "1 M"}, {1500000, 1.5f, 1, 0, "1.5 M"}, {1e9, 1000, 1, 1, "1000 M"},
        {5e9, 1000, 1, 1, "1000 M"},     {-3, 1, 0, 0, "1 k"},
    };
    for (const auto& c : kCases) {
        // Starts at the opposite of the expected mode, so the store has to change it.
        gSetup.FileSizeMode = 1 - c.largest;
        StoreRecordingMaximumSamples(c.entered);
        EXPECT_FLOAT_EQ(gSetup.FileSizeLimit, c.value) << c.entered;
        EXPECT_EQ(gSetup.FileSizeUnit, c.unit) << c.entered;
        EXPECT_EQ(gSetup.FileSizeMode, c.largest) << c.entered;
        // The literal is split after \xE9 because the c that follows is a hexadecimal digit and
        // would be read as part of the escape.
        EXPECT_EQ(FileSizeLine(), std::string("Taille du fichier\n") + c.shown + " \xE9" "chantillons") << c.entered;
    }
    EXPECT_EQ(gUiActionCount, 1) << "one commit for the whole run of entries";
    EXPECT_EQ(gUiActionQueue[0], CommitSetupRecordOnce);
}

TEST_F(RecordingTexts, TheCapacityIsTheFileSharedByTheChannels) {
    Record({0, 1, 2, 3});
    gSetup.SamplingSpeedIndex = 19;
    gSetup.FileSizeMode = 0;
    // 1000 k shared by 4 channels is 250 k each, which at 1 ms lasts 250 s, or 4 mn 10 s.
    gSetup.FileSizeLimit = 1000;
    gSetup.FileSizeUnit = 0;  // a million samples
    gSetup.ExternalClock = 0;
    EXPECT_EQ(FormatSamplingRateText(), "250 k \xE9" "chant./voie  (4 mn 10 s)");
    // Mode 1 overrides the limit and unit set above: 1000 M shared by 4 is 250 M. With an external
    // clock the duration is left out.
    gSetup.FileSizeMode = 1;  // a thousand millions
    gSetup.ExternalClock = 1;
    EXPECT_EQ(FormatSamplingRateText(), "250 M \xE9" "chant./voie");
}

TEST_F(RecordingTexts, TheChannelListNamesLogicInputsLast) {
    // Twenty channels go to a letter: 22 is 20 + 2, the third of B, and 200 is 10 x 20, the first
    // of K.
    Record({0, 22, 200});
    char text[200];
    FormatLogicChannelList(text, sizeof text);
    EXPECT_STREQ(text, "A1 B3 K1 ");
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 1;
    FormatLogicChannelList(text, sizeof text);
    EXPECT_STREQ(text, "A1 B3 K1 , 1 voie logique");
    gSetup.LogicChannelCount = 12;
    FormatLogicChannelList(text, sizeof text);
    EXPECT_STREQ(text, "A1 B3 K1 , 12 voies logiques");
}

TEST_F(RecordingTexts, AChosenFileGivesItsPrefixAndFolder) {
    // The prefix is 12 characters wide: a longer name is cut, a shorter one filled with
    // underscores, and the space, colon and asterisk become underscores. The last extension alone
    // is removed, so .v2 stays. The folder leaves out the first part of the path, the medium, and
    // is empty when no folder follows it.
    const struct {
        const char16_t* path;
        const char* prefix;
        const char* folder;
    } kCases[] = {
        {u"\\USB HD\\Essais\\Moteur_A_0003.rec", "Moteur_A_000", "\\Essais\\"},
        {u"\\SD card\\FolderREC\\Test.rec", "Test________", "\\FolderREC\\"},
        {u"\\SD card\\A\\B\\run 1.rec", "run_1_______", "\\A\\B\\"},
        {u"\\only.rec", "only________", ""},
        {u"plain", "plain_______", ""},
        {u"", "____________", ""},
        {u"\\SD card\\x\\na:me*.v2.rec", "na_me_.v2___", "\\x\\"},
    };
    for (const auto& c : kCases) {
        const ChosenRecordPath chosen = SplitChosenRecordPath(c.path, 512);
        EXPECT_STREQ(chosen.prefix, c.prefix);
        EXPECT_STREQ(chosen.folder, c.folder);
    }
    // A folder longer than the setting is cut, still terminated.
    std::u16string longPath = u"\\SD card";
    while (longPath.size() < 400) longPath += u"\\abcdefgh";
    // The folder part comes to 397 characters, of which 255 fit.
    longPath += u"\\f.rec";
    const ChosenRecordPath chosen = SplitChosenRecordPath(longPath.c_str(), longPath.size());
    EXPECT_EQ(std::strlen(chosen.folder), 255u);
    // Searching from position 0 tests the beginning, so the cut must fall at the end.
    EXPECT_EQ(std::string(chosen.folder).rfind("\\abcdefg", 0), 0u);
}

TEST_F(RecordingTexts, AStartOnAChannelNotRecordedIsFound) {
    Record({0});
    gSetup.StartTriggerKind = 1;
    gSetup.StartCondition.IsLogic = 0;
    gSetup.StartCondition.ChannelMode = 0;
    gSetup.StartCondition.Channel = 22;
    EXPECT_EQ(TriggerUsesUnrecordedChannel(), 1);
    gSetup.StartCondition.Channel = 0;
    EXPECT_EQ(TriggerUsesUnrecordedChannel(), 0);
    gSetup.StartCondition.ChannelMode = 1;
    // Both sets are emptied first, so that A6 in S2 alone has to give the answer.
    std::memset(&gSetup.StartCondition.S1Channels, 0, sizeof(ChannelSet));
    std::memset(&gSetup.StartCondition.S2Channels, 0, sizeof(ChannelSet));
    ChannelSetAdd(&gSetup.StartCondition.S2Channels, 5);
    EXPECT_EQ(TriggerUsesUnrecordedChannel(), 1);
    gSetup.StartTriggerKind = 0;
    EXPECT_EQ(TriggerUsesUnrecordedChannel(), 0) << "a manual start uses no channel";
}

}  // namespace
