// Text output at the drawn screen's text cursor: what is drawn (the text
// converted into the scratch buffer) and where the cursor ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/legacy_drawing.h"
#include "core/saved_state.h"
#include "core/string_utils.h"
#include "core/text_conversion.h"
#include "texts/text_tables.h"

namespace {

class TextCursor : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the cursor and the colours are set, so that the values below are the ones
        // each test starts from.
        InitLegacyScreen();
        gTextCursorX = 100;
        gTextCursorY = 40;
        gDrawColour = 0x0000FF;
        gBackgroundColour = 0x00FF00;
        // Empties the scratch buffer, so a test cannot pass on text left there by the one before.
        ToWideScratch("");
    }
    // The language is global state that outlives the fixture; it goes back to 0 so that later
    // tests do not inherit a case's language.
    void TearDown() override { gSavedState.Language = 0; }
    // Returns a copy, which stays valid when the next drawing call overwrites the scratch buffer.
    static std::u16string Drawn() { return gTextScratch; }
};

struct TranslatedCase {
    TextEntry entry;
    int variant;
    uint8_t language;
    // Compared only when variant is 0; the row with variant 1 leaves it empty.
    const char16_t* translated;   // DrawTranslatedText / TrVariant form
    const char16_t* ownLanguage;  // DrawTextVariant form, no fallback
};

// Joins the fixture's screen setup with the table's parameters, since TextCursor itself has none.
class TextCursorTranslated : public TextCursor, public ::testing::WithParamInterface<TranslatedCase> {};

TEST_P(TextCursorTranslated, DrawsTheCurrentLanguage) {
    const TranslatedCase& c = GetParam();
    gSavedState.Language = c.language;
    // DrawTranslatedText takes no variant, so it can be compared only for the first one.
    if (c.variant == 0) {
        DrawTranslatedText(c.entry);
        EXPECT_EQ(Drawn(), c.translated);
    }
    // The first call may already have moved the cursor; the column check below counts from 100.
    // "Kanal" then ends at 100 + 8 * 5 = 140.
    gTextCursorX = 100;
    DrawTextVariant(c.entry, c.variant);
    EXPECT_EQ(Drawn(), c.ownLanguage);
    // The cursor moves on by the drawn width, one 8-pixel cell a character.
    EXPECT_EQ(gTextCursorX, 100 + 8 * static_cast<int>(std::u16string(c.ownLanguage).size()));
}

// The Acquisition row separates the two functions: for language 5 the entry has only the mark "?",
// which DrawTextVariant draws as it stands while DrawTranslatedText falls back to another
// language.
INSTANTIATE_TEST_SUITE_P(Cases, TextCursorTranslated,
                         ::testing::Values(TranslatedCase{kTxtVoie, 0, 2, u"Kanal", u"Kanal"},
                                           TranslatedCase{kTxtAcquisition, 0, 5, u"Acquisition", u"?"},
                                           TranslatedCase{kTxtOffOn, 1, 2, u"", u"An"},
                                           TranslatedCase{kTxtArreterLeTraceOuLAcquisition, 0, 0,
                                                          u"Arr\u00EAter le trac\u00E9 ou l'acquisition",
                                                          u"Arr\u00EAter le trac\u00E9 ou l'acquisition"}));

// Offset 3 skips "12." and draws "5 mV". An offset at the length of 7 or beyond draws an empty
// text, and a negative one draws from the start.
TEST_F(TextCursor, DrawTextAtOffsetStartsAtTheOffset) {
    const struct {
        int offset;
        const char16_t* drawn;
    } kCases[] = {{0, u"12.5 mV"}, {3, u"5 mV"}, {7, u""}, {40, u""}, {-2, u"12.5 mV"}};
    for (const auto& c : kCases) {
        DrawTextAtOffset("12.5 mV", c.offset);
        EXPECT_EQ(Drawn(), c.drawn) << c.offset;
    }
}

TEST_F(TextCursor, DrawCharAndRepeatedChar) {
    DrawChar('\xB0');
    EXPECT_EQ(Drawn(), u"\u00B0");
    DrawRepeatedChar('-', 3);
    // Three repeats leave a single "-" in the scratch buffer, so this shows which character was
    // drawn but not how often.
    EXPECT_EQ(Drawn(), u"-");
    // A marker text: with a count of 0 nothing may be converted, so it has to survive the call.
    ToWideScratch("unchanged");
    DrawRepeatedChar('x', 0);
    EXPECT_EQ(Drawn(), u"unchanged");
}

// The start column is the cursor plus half of what remains after the text, at 8 pixels a
// character. When the text is wider than the room the half is negative and the text starts left of
// the cursor: 15 characters need 120 of 100 pixels and start at 90.
TEST_F(TextCursor, DrawTextCenteredToMovesByHalfTheRoomLeft) {
    const struct {
        int cursor;
        const char* text;
        int right;
        int expected;
    } kCases[] = {
        {100, "ABCD", 200, 134},   // (200 - 100 - 32) / 2 = 34
        {100, "ABC", 201, 138},    // (201 - 100 - 24) / 2 = 38
        {100, "ABCDEFGHIJKLMN", 200, 94},   // (100 - 112) / 2 = -6
        {100, "ABCDEFGHIJKLMNO", 200, 90},  // (100 - 120) / 2 = -10
        {100, "ABCDEFGHIJKLM", 195, 96},    // (95 - 104) / 2 = -4.5, rounded towards zero
    };
    for (const auto& c : kCases) {
        gTextCursorX = static_cast<int16_t>(c.cursor);
        // For "ABCD" up to column 200 the text starts at 134 and the cursor ends at 134 + 32 =
        // 166.
        DrawTextCenteredTo(c.text, c.right);
        // The text starts at the expected column; the cursor ends after it.
        EXPECT_EQ(gTextCursorX, c.expected + 8 * static_cast<int>(strlen(c.text))) << c.text;
        EXPECT_EQ(Drawn(), std::u16string(c.text, c.text + strlen(c.text))) << c.text;
    }
}

// Column 1024 is the last one accepted; 1025 leaves the cursor at 100 instead of being limited to
// the edge. A column equal to or left of the cursor changes nothing.
TEST_F(TextCursor, ClearToColumnMovesOnlyRightAndWithinTheScreen) {
    const struct {
        int cursor;
        int x;
        int expected;
    } kCases[] = {
        {100, 300, 300}, {100, 1024, 1024}, {100, 1025, 100}, {100, 100, 100}, {100, 60, 100}, {0, 1, 1},
    };
    for (const auto& c : kCases) {
        gTextCursorX = static_cast<int16_t>(c.cursor);
        ClearToColumn(c.x);
        EXPECT_EQ(gTextCursorX, c.expected) << c.cursor << " to " << c.x;
        // Clearing may not leave other colours or another row behind, because the next text is
        // drawn with these globals.
        EXPECT_EQ(gDrawColour, 0x0000FFu);
        EXPECT_EQ(gBackgroundColour, 0x00FF00u);
        EXPECT_EQ(gTextCursorY, 40);
    }
    gTextCursorX = 100;
    ClearToColumnShort(int16_t{500});
    EXPECT_EQ(gTextCursorX, 500);
}

// The result is limited to the int16_t range of the cursor instead of wrapping. At 8 pixels a
// column, 1 << 28 columns are 2^31 pixels, one more than a 32-bit int holds, so these rows also
// catch an overflow in the multiplication or the addition.
TEST_F(TextCursor, AdvanceCursorColumnsEndsThereInAnyCase) {
    const struct {
        int cursor;
        int columns;
        int expected;
    } kCases[] = {
        {100, 3, 100 + 3 * kTextCellWidth},
        {100, 0, 100},
        {100, -2, 100 - 2 * kTextCellWidth},
        {1020, 5, 1020 + 5 * kTextCellWidth},   // past the screen: nothing cleared, the cursor still moves
        {100, 1 << 28, INT16_MAX},
        {-100, -(1 << 28), INT16_MIN},
    };
    for (const auto& c : kCases) {
        gTextCursorX = static_cast<int16_t>(c.cursor);
        AdvanceCursorColumns(c.columns);
        EXPECT_EQ(gTextCursorX, c.expected) << c.cursor << " by " << c.columns;
    }
}

struct TruncateCase {
    const char* text;
    int width;
    const char* kept;
};

class TextTruncateToWidth : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TextTruncateToWidth, DropsCharactersFromTheEndUntilItFits) {
    char text[32] = {};
    // Copies at most 31 characters; the zeroed last byte ends the text even if a longer one is
    // added to the table.
    strncpy(text, GetParam().text, sizeof text - 1);
    TruncateToWidth(text, GetParam().width);
    EXPECT_STREQ(text, GetParam().kept);
    // A negative width counts as 0 here, since even the emptied text measures 0 and could not be
    // below -5.
    EXPECT_LE(MeasureTextWidth(text), std::max(GetParam().width, 0));
}

// "Voie A1" measures 7 * 8 = 56 pixels and fits exactly. At 55 one character goes, at 47 two go
// and the blank after "Voie" stays. Below one cell nothing is left.
INSTANTIATE_TEST_SUITE_P(Cases, TextTruncateToWidth,
                         ::testing::Values(TruncateCase{"Voie A1", 56, "Voie A1"},
                                           TruncateCase{"Voie A1", 55, "Voie A"},
                                           TruncateCase{"Voie A1", 48, "Voie A"},
                                           TruncateCase{"Voie A1", 47, "Voie "},
                                           TruncateCase{"Voie A1", 7, ""},
                                           TruncateCase{"Voie A1", 0, ""},
                                           TruncateCase{"Voie A1", -5, ""},
                                           TruncateCase{"", 10, ""},
                                           TruncateCase{"\xB5" "S", 8, "\xB5"}));

}  // namespace
