// Text cleaning: inputs and expected outputs as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_cleaning.h"

namespace {

// The allowed characters, spelled out once more as a string.
const std::string kAllowed =
    " 0123456789+-*/;,.ABCDEFGHIJKLMNOPQRSTUVWXYZ()[]<>{}_?abcdefghijklmnopqrstuvwxyz&#=!%\"|\\'"
    "\xB0\xE8\xE9\xEA\xE0\xE1\xE2\xEC\xED\xEE\xB5\xEF\xE7\xE5\xF1\xDF\xB1\xB2:";

TEST(TextCleaningAllowed, TableHoldsThePartsCharactersInOrder) {
    // Checked before the table is read, as the next line takes kAllowedTextCharCount bytes from
    // it; a differing count ends the test here.
    ASSERT_EQ(kAllowed.size(), kAllowedTextCharCount);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gAllowedTextChars), kAllowedTextCharCount), kAllowed);
}

TEST(TextCleaningAllowed, EveryOtherByteIsRefused) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int c = 0; c < 256; ++c) {
        // kAllowed is built from a literal without a NUL inside, so byte 0 is expected to be
        // refused like the control bytes.
        const bool expected = kAllowed.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(IsAllowedTextChar(static_cast<unsigned char>(c)), expected) << "byte " << c;
    }
}

struct TextCase {
    const char* name;
    // A std::string and not a char pointer, because several inputs contain NUL bytes that have to
    // count as text.
    std::string input;
    std::string output;
};

class TextCleaningSanitise : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCleaningSanitise, ReplacesRefusedBytesByBlanks) {
    std::string text = GetParam().input;
    // The size is passed explicitly, so cleaning goes on past a NUL; the text is changed in place
    // and keeps its length.
    SanitiseText(text.data(), text.size());
    EXPECT_EQ(text, GetParam().output);
}

// Inputs with a NUL inside give their length, otherwise the std::string would end at the first
// one. "Voie" with three NULs is seven bytes and becomes "Voie" with three blanks, so the cleaned
// text has no terminator left within that length.
INSTANTIATE_TEST_SUITE_P(
    TextCleaningTexts, TextCleaningSanitise,
    ::testing::Values(
        TextCase{"Empty", "", ""},
        TextCase{"AllAllowedKept", kAllowed, kAllowed},
        TextCase{"TabNulAndEAcute", std::string("a\tb\0c\xE9", 6), "a b c\xE9"},
        TextCase{"ControlBytes", std::string("\x01\x1F\x7F\r\n", 5), "     "},
        TextCase{"PunctuationOutsideTheSet", "@$^`~", "     "},
        TextCase{"Windows1252OutsideTheSet", "\x80\xA9\xC9\xFF\xE4", "     "},
        TextCase{"UnitTexts", "\xB0" "C  mV/s  \xB5" "A", "\xB0" "C  mV/s  \xB5" "A"},
        TextCase{"NulPadding", std::string("Voie\0\0\0", 7), "Voie   "}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct FileNameCase {
    const char* name;
    std::string field;    // 13 bytes
    std::string result;   // 13 bytes, the last one NUL
};

class TextCleaningFileName : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(TextCleaningFileName, MakesTwelveFileSafeCharacters) {
    std::string field = GetParam().field;
    // The function gets only a pointer, so a row of another length is stopped here before the call
    // could work beyond its bytes.
    ASSERT_EQ(field.size(), kFileNameFieldLength);
    SanitiseFileNameField(field.data());
    EXPECT_EQ(field, GetParam().result);
}

// The first NUL ends the name: in "ab", NUL, "cdefghijkl" the last ten characters are discarded
// and positions 2 to 11 become underscores. Byte 12 always ends as NUL, so the "9" of the
// 13-character "File_Record_9" is lost. An empty field gives twelve underscores, not an empty
// name.
INSTANTIATE_TEST_SUITE_P(
    TextCleaningFields, TextCleaningFileName,
    ::testing::Values(
        FileNameCase{"ShortNameIsPadded", std::string("AB C\0\0\0\0\0\0\0\0\0", 13),
                     std::string("AB_C________\0", 13)},
        FileNameCase{"TextAfterTheFirstNulIsReplaced", std::string("ab\0cdefghijkl", 13),
                     std::string("ab__________\0", 13)},
        FileNameCase{"ForbiddenCharacters", std::string("a\\b/c:d*e?f\"X", 13),
                     std::string("a_b_c_d_e_f_\0", 13)},
        FileNameCase{"MoreForbidden", std::string("<x>y|zFILE.tx", 13), std::string("_x_y_zFILE.t\0", 13)},
        FileNameCase{"FullNameIsCutAtTwelve", "File_Record_9", std::string("File_Record_\0", 13)},
        FileNameCase{"EmptyField", std::string(13, '\0'), std::string("____________\0", 13)}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) { return std::string(info.param.name); });

TEST(TextCleaningForbidden, ReplaceForbiddenFileNameChar) {
    for (char c : std::string("\\/:*?\"<>|")) {
        // The function changes its character in place, so it works on a copy and c stays available
        // for the comparison and the message.
        char copy = c;
        ReplaceForbiddenFileNameChar(&copy);
        EXPECT_EQ(copy, '_') << c;
    }
    // A blank passes here, although SanitiseFileNameField turns "AB C" into "AB_C"; the two
    // functions differ on this character.
    for (char c : std::string("aZ09 ._-\xE9")) {
        char copy = c;
        ReplaceForbiddenFileNameChar(&copy);
        EXPECT_EQ(copy, c) << c;
    }
}

TEST(TextCleaningStrings, FindSubstringAndAppendCrLf) {
    const char text[] = "QES580_00042";
    EXPECT_EQ(FindSubstring(text, "580"), text + 3);
    EXPECT_EQ(FindSubstring(text, "QES"), text);
    EXPECT_EQ(FindSubstring(text, "560"), nullptr);
    // "*IDN?" with CR, LF and terminator takes eight of the sixteen bytes; AppendCrLf is given no
    // size and relies on this room.
    char line[16] = "*IDN?";
    AppendCrLf(line);
    EXPECT_STREQ(line, "*IDN?\r\n");
}

TEST(TextCleaningSetupTexts, CleansTheFiveTextAreasAndEndsTheTitle) {
    // Static storage keeps the large records off the stack; the setup record alone is more than 32
    // KB.
    static SetupRecord setup;
    static SavedState state;
    // 0x01 is a refused character, so each cleaned byte turns into a blank and each untouched one
    // still reads 0x01.
    std::memset(&setup, 0x01, sizeof setup);
    std::memset(&state, 0x01, sizeof state);
    SanitiseSetupTexts(setup, state);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&setup);
    const auto* stateBytes = reinterpret_cast<const uint8_t*>(&state);
    // Byte offsets into the setup record, so a moved field shows up as well. ChannelName ends at
    // 24194 + 244 * 27 = 30782, where UnitText begins, and that ends at 30782 + 244 * 7 = 32490,
    // where LogicName begins.
    struct Area { size_t start, length; } cleaned[] = {
        {24068, 124},                     // Title
        {24194, 244 * 27},                // ChannelName
        {30782, 244 * 7},                 // UnitText
        {32490, 16 * 20},                 // LogicName, the 16 used ones
    };
    for (const Area& area : cleaned) {
        for (size_t i = area.start; i < area.start + area.length; ++i) ASSERT_EQ(bytes[i], ' ') << i;
    }
    EXPECT_EQ(bytes[24192], 0) << "TitleEnd";
    EXPECT_EQ(bytes[24193], 0x01) << "the byte after TitleEnd is left";
    // Byte 32810, the first one after the sixteen cleaned names of 20 bytes.
    EXPECT_EQ(bytes[32490 + 16 * 20], 0x01) << "logic names 17 to 32 are left";
    EXPECT_EQ(bytes[24067], 0x01);
    // The fifth area lies in the saved state: 124 bytes from 642 to 765. Bytes 641 and 766 on
    // either side have to keep their fill.
    for (size_t i = 642; i < 642 + 124; ++i) ASSERT_EQ(stateBytes[i], ' ') << i;
    EXPECT_EQ(stateBytes[641], 0x01);
    EXPECT_EQ(stateBytes[766], 0x01);
}

}  // namespace
