// Text lookup: the scanner, the fallbacks and the variants, on entries
// written out byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "core/saved_state.h"
#include "core/text_lookup.h"

namespace {

// Every entry ends with the end mark; "\001" is written apart so that no
// following character joins the escape.
#define END "\001"

// Acquisition, as the instrument carries it: Swedish has no translation.
const TextEntry kAcquisition = "Acquisition\0Acquisition\0Erfassung\0Adquisici\363n\0Acquisizione\0?\0" END;
// English missing too: French is the last resort.
const TextEntry kFrenchOnly = "Seul\0?\0?\0?\0?\0?\0" END;
// Two groups of six strings in the order French, English, German, Spanish, Italian, Swedish. A
// string's index is variant * 6 + language, so the German "An" of variant 1 is number 8.
const TextEntry kOffOn = "Off\0Off\0Aus\0Off\0Off\0Av\0On\0On\0An\0On\0On\0P\345\0" END;
// The second variant has no German (missing) and no Swedish (missing).
const TextEntry kTwoLines = "Un\0One\0Eins\0Uno\0Uno\0En\0Deux\0Two\0?\0Dos\0Due\0?\0" END;

class TextLookup : public ::testing::Test {
protected:
    // Tests in this fixture set the global language; the value found at the start is put back in
    // TearDown, also after a failed assertion.
    void SetUp() override { saved_ = gSavedState.Language; }
    void TearDown() override { gSavedState.Language = saved_; }
    uint8_t saved_ = 0;
};

struct ScanCase {
    const char* name;
    TextEntry entry;
    // Index over the whole entry, counted across the groups, not a language number.
    int n;
    const char* text;
    // Byte distance from the start of the entry, with terminators and absent marks counted.
    uint16_t offset;
};

class TextScanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TextScanner, FindsTheStringAfterTheAbsentRule) {
    const ScanCase& c = GetParam();
    // Both start at 99, a value no row expects, so an output that is not written shows up.
    uint16_t offset = 99;
    uint16_t length = 99;
    const char* text = FindTextVariant(c.entry, c.n, &offset, &length);
    // Stops on null before a std::string is built from the pointer below.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(length, std::string(c.text).size());
    // Both outputs may be null, and the three functions have to return the same address, not just
    // equal text.
    EXPECT_EQ(FindTextEntry(c.entry, c.n, nullptr, nullptr), text);
    EXPECT_EQ(GetTextVariant(c.entry, c.n), text);
}

// An empty string still takes up its terminator: "Aa" fills bytes 0 to 2, the empty one is byte 3
// and "Cc" starts at 4.
const TextEntry kSecondEmpty = "Aa\0\0Cc\0Dd\0" END;
// The mark "^" stands for a whole string without a terminator of its own, so "Cc" again starts at
// byte 4.
const TextEntry kSecondAbsent = "Aa\0^Cc\0Dd\0" END;
const TextEntry kFirstEmpty = "\0Bb\0" END;
// Two marks in a row are two strings: numbers 1 and 2 both give "Aa", and number 3 is "Dd" at byte
// 5.
const TextEntry kTwoAbsent = "Aa\0^^Dd\0" END;

// An empty or absent string gives the nearest one before it, with that string's offset. The first
// string has none before it and stays empty. A number past the end gives the last string: 40 in
// kOffOn, which has twelve, returns the one at byte 38.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextScanner,
    ::testing::Values(ScanCase{"first", kAcquisition, 0, "Acquisition", 0},
                      ScanCase{"german", kAcquisition, 2, "Erfassung", 24},
                      ScanCase{"swedish_mark", kAcquisition, 5, "?", 59},
                      ScanCase{"second_variant", kOffOn, 8, "An", 29},
                      ScanCase{"empty_gives_previous", kSecondEmpty, 1, "Aa", 0},
                      ScanCase{"after_empty", kSecondEmpty, 2, "Cc", 4},
                      ScanCase{"absent_gives_previous", kSecondAbsent, 1, "Aa", 0},
                      ScanCase{"after_absent", kSecondAbsent, 2, "Cc", 4},
                      ScanCase{"two_absent", kTwoAbsent, 2, "Aa", 0},
                      ScanCase{"after_two_absent", kTwoAbsent, 3, "Dd", 5},
                      ScanCase{"first_empty_kept", kFirstEmpty, 0, "", 0},
                      ScanCase{"past_end_gives_last", kOffOn, 40, "P\345", 38},
                      ScanCase{"far_past_end", kSecondEmpty, 255, "Dd", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The outputs start at 7 to show that they are set to 0 even though there is no entry to scan.
TEST(TextScannerNull, NullEntryGivesNullWithZeroOffsetAndLength) {
    uint16_t offset = 7;
    uint16_t length = 7;
    EXPECT_EQ(FindTextVariant(nullptr, 3, &offset, &length), nullptr);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(length, 0);
}

TEST(TextScannerGroups, CountsTheGroupsBeforeTheEndMark) {
    // Six strings make one group, so this entry counts 1 and the twelve strings of kOffOn count 2;
    // a null entry has none.
    EXPECT_EQ(CountTextGroups(kAcquisition), 1);
    EXPECT_EQ(CountTextGroups(kOffOn), 2);
    EXPECT_EQ(CountTextGroups("a\0b\0^\0d\0e\0f\0" END), 1);
    EXPECT_EQ(CountTextGroups(nullptr), 0);
}

struct TrCase {
    TextEntry entry;
    uint8_t language;
    int variant;
    const char* text;
};

// Takes the saving and restoring of the language from TextLookup, as each case sets it.
class TextTr : public TextLookup, public ::testing::WithParamInterface<TrCase> {};

TEST_P(TextTr, GivesTheLanguageOrItsFallback) {
    const TrCase& c = GetParam();
    gSavedState.Language = c.language;
    EXPECT_EQ(std::string(TrVariant(c.entry, c.variant)), c.text);
    // Tr has no variant argument, so it can agree with TrVariant only for variant 0.
    if (c.variant == 0) {
        EXPECT_EQ(std::string(Tr(c.entry)), c.text);
    }
}

// A "?" is replaced by the English string of the same variant, and by the French one if English is
// "?" too. In kTwoLines German variant 1 gives "Two", not "Eins" from variant 0; in kFrenchOnly
// even English gives "Seul".
INSTANTIATE_TEST_SUITE_P(Cases, TextTr,
                         ::testing::Values(TrCase{kAcquisition, 0, 0, "Acquisition"},
                                           TrCase{kAcquisition, 2, 0, "Erfassung"},
                                           TrCase{kAcquisition, 3, 0, "Adquisici\363n"},
                                           TrCase{kAcquisition, 5, 0, "Acquisition"},
                                           TrCase{kFrenchOnly, 2, 0, "Seul"},
                                           TrCase{kFrenchOnly, 1, 0, "Seul"},
                                           TrCase{kOffOn, 2, 0, "Aus"},
                                           TrCase{kOffOn, 2, 1, "An"},
                                           TrCase{kOffOn, 5, 1, "P\345"},
                                           TrCase{kTwoLines, 2, 1, "Two"},
                                           TrCase{kTwoLines, 5, 0, "En"},
                                           TrCase{kTwoLines, 5, 1, "Two"},
                                           TrCase{kTwoLines, 4, 1, "Due"},
                                           // A variant past the last group stays in the entry's last group.
                                           TrCase{kOffOn, 2, 7, "An"},
                                           TrCase{kTwoLines, 3, 41, "Dos"},
                                           // A language byte out of 0..5 reads as French.
                                           TrCase{kOffOn, 9, 1, "On"}));

TEST_F(TextLookup, ForLanguageHasNoFallback) {
    gSavedState.Language = 5;
    uint16_t offset = 0;
    uint16_t length = 0;
    // Tr gives "Acquisition" for this entry and language; here the mark itself is returned, with
    // length 1.
    EXPECT_EQ(std::string(FindTextForLanguage(kAcquisition, 0, &offset, &length)), "?");
    EXPECT_EQ(length, 1);
    EXPECT_EQ(std::string(FindTextForLanguage(kOffOn, 1, &offset, &length)), "P\345");
    // Counted from the start of the entry and not of the second group, which begins at byte 23.
    EXPECT_EQ(offset, 38);
    gSavedState.Language = 2;
    EXPECT_EQ(std::string(FindTextForLanguage(kTwoLines, 1, nullptr, nullptr)), "?");
}

TEST_F(TextLookup, ResultPointsIntoTheEntry) {
    // In this entry English and French have the same text, so only the address shows which string
    // was returned.
    gSavedState.Language = 1;
    const char* text = Tr(kAcquisition);
    // "Acquisition" and its terminator take 12 bytes, so the English string starts there. The
    // pointer leads into the entry itself; no copy is made.
    EXPECT_EQ(text, kAcquisition + 12);
}

}  // namespace
