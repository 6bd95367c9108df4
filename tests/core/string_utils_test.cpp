// Byte-string utilities: inputs and results as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "core/string_utils.h"

namespace {

// Parts joined by appending (GCC 12 warns falsely on "text" + std::string).
std::string Join(std::initializer_list<std::string> parts) {
    std::string joined;
    // Appending works on std::string values, so a part's length comes from the string itself; the
    // parts keep their order and an empty list gives "".
    for (const std::string& part : parts) joined.append(part);
    return joined;
}

struct IntCase {
    int width;
    int16_t value;
    // Expected text with its leading blanks; it is compared up to the terminator, so the number of
    // blanks counts.
    const char* text;
};

class TextFormatIntWidth : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextFormatIntWidth, RightAlignsInTheField) {
    // Fifteen x's and the terminator fill the array. A missing terminator after the formatted
    // number would leave x's behind it and fail the comparison.
    char text[16] = "xxxxxxxxxxxxxxx";
    FormatIntWidth(text, GetParam().width, GetParam().value);
    EXPECT_STREQ(text, GetParam().text);
}

// The width is a minimum: -7 in 4 columns gets two blanks, while 123 in 1 column keeps its three
// digits. The field stops growing at nine characters, so width 12 gives eight blanks and "1". The
// int16_t limits are included because -32768 is the longest text, six characters.
INSTANTIATE_TEST_SUITE_P(Cases, TextFormatIntWidth,
                         ::testing::Values(IntCase{4, -7, "  -7"}, IntCase{0, -7, "-7"}, IntCase{1, 123, "123"},
                                           IntCase{3, 5, "  5"}, IntCase{9, -32768, "   -32768"},
                                           IntCase{6, 32767, " 32767"}, IntCase{12, 1, "        1"}));

struct TwoDigitCase {
    uint8_t value;
    const char* text;
};

class TextFormatTwoDigits : public ::testing::TestWithParam<TwoDigitCase> {};

TEST_P(TextFormatTwoDigits, KeepsALeadingZero) {
    // Filled with x's so that the formatter has to write its own terminator; "05" without one
    // would read "05xxxxx".
    char text[8] = "xxxxxxx";
    FormatTwoDigits(text, GetParam().value);
    EXPECT_STREQ(text, GetParam().text);
}

// Two digits are a minimum too: 5 becomes "05", but 123 and 255 come out with three digits. A
// caller's buffer therefore needs four bytes for the full uint8_t range.
INSTANTIATE_TEST_SUITE_P(Cases, TextFormatTwoDigits,
                         ::testing::Values(TwoDigitCase{5, "05"}, TwoDigitCase{0, "00"}, TwoDigitCase{59, "59"},
                                           TwoDigitCase{123, "123"}, TwoDigitCase{255, "255"}));

// One text operation on an input and its result.
struct EditCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // Takes the text alone; operations with a further argument enter the table through the small
    // wrappers below.
    void (*edit)(char*);
    const char* input;
    const char* output;
};

class TextEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(TextEdit, GivesTheExpectedText) {
    // Much larger than the table's inputs, because the append and prepend operations lengthen the
    // text in place and get no buffer size.
    char text[400] = {};
    strcpy(text, GetParam().input);
    GetParam().edit(text);
    EXPECT_EQ(std::string(text), GetParam().output);
}

// These wrappers fix the second argument so that each operation fits the one-parameter pointer in
// EditCase.
void TrimZeros(char* text) { TrimTrailingChar(text, '0'); }
void AppendThree(char* text) { AppendSpaces(text, 3); }
void AppendNone(char* text) { AppendSpaces(text, 0); }
void AppendX(char* text) { AppendChar(text, 'x'); }
// The micro sign is a byte above 0x7F, negative where char is signed; the case checks that it is
// appended unchanged.
void AppendMicro(char* text) { AppendChar(text, '\xB5'); }

// Trimming from the end keeps the first character: "000" gives "0" and four blanks give one.
// TrimSpaces still empties a blank text, as leading blanks are removed completely.
// TrimFractionZeros needs a point, so "1230" stays whole, and it drops the point when no decimals
// remain: "2.000" gives "2".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEdit,
    ::testing::Values(EditCase{"trim_zeros", TrimZeros, "2.500", "2.5"},
                      EditCase{"trim_zeros_keeps_first", TrimZeros, "000", "0"},
                      EditCase{"trim_zeros_inner_kept", TrimZeros, "1001", "1001"},
                      EditCase{"fraction_zeros", TrimFractionZeros, "1.500", "1.5"},
                      EditCase{"fraction_all_zeros", TrimFractionZeros, "2.000", "2"},
                      EditCase{"fraction_zero_value", TrimFractionZeros, "0.000", "0"},
                      EditCase{"fraction_negative_zero", TrimFractionZeros, "-0.000", "-0"},
                      EditCase{"fraction_tens_kept", TrimFractionZeros, "10.000", "10"},
                      EditCase{"fraction_no_point", TrimFractionZeros, "1230", "1230"},
                      EditCase{"fraction_full", TrimFractionZeros, "0.125", "0.125"},
                      EditCase{"fraction_inner_zero", TrimFractionZeros, "3.010", "3.01"},
                      EditCase{"trim_trailing_spaces", TrimTrailingSpaces, "ab c  ", "ab c"},
                      EditCase{"trim_blanks_keeps_first", TrimTrailingSpaces, "    ", " "},
                      EditCase{"trim_empty", TrimTrailingSpaces, "", ""},
                      EditCase{"trim_leading", TrimLeadingSpaces, "   ab c ", "ab c "},
                      EditCase{"trim_leading_none", TrimLeadingSpaces, "ab", "ab"},
                      EditCase{"trim_leading_all", TrimLeadingSpaces, "   ", ""},
                      EditCase{"trim_both", TrimSpaces, "  a b  ", "a b"},
                      EditCase{"trim_both_blanks", TrimSpaces, "   ", ""},
                      EditCase{"prepend", PrependSpace, "abc", " abc"},
                      EditCase{"prepend_blank", PrependSpace, " a", "  a"},
                      EditCase{"prepend_empty", PrependSpace, "", " "},
                      EditCase{"append_spaces", AppendThree, "ab", "ab   "},
                      EditCase{"append_no_space", AppendNone, "ab", "ab"},
                      EditCase{"append_char", AppendX, "ab", "abx"},
                      EditCase{"append_micro", AppendMicro, "", "\xB5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is 1 + 300 + 20 = 321 characters long; a length or index held in one byte would wrap at
// 256 and trim in the wrong place.
TEST(TextEditLong, TrimsTextsLongerThanAByteCounter) {
    std::string text(300, 'a');
    text += std::string(20, ' ');
    std::string buffer = Join({" ", text});
    TrimSpaces(buffer.data());
    // The trim edits the characters only and the std::string still has its old size of 321, so the
    // result is read through c_str() up to the new terminator.
    EXPECT_EQ(std::string(buffer.c_str()), std::string(300, 'a'));
    char prepended[400] = {};
    // The remaining 200 bytes stay zero; they end the text and leave room for the shift by one
    // character.
    memset(prepended, 'b', 200);
    PrependSpace(prepended);
    EXPECT_EQ(std::string(prepended), Join({" ", std::string(200, 'b')}));
}

// The 16-bit forms follow the same rule as the byte forms: three blanks shrink to one because the
// first character is kept, "1..." loses its three dots, and an empty text stays empty.
TEST(TextWideTrim, TrimsSixteenBitTexts) {
    char16_t text[] = u"ab\u00E9  ";
    TrimTrailingWideSpaces(text);
    EXPECT_EQ(std::u16string(text), u"ab\u00E9");
    char16_t blanks[] = u"   ";
    TrimTrailingWideSpaces(blanks);
    EXPECT_EQ(std::u16string(blanks), u" ");
    char16_t dots[] = u"1...";
    TrimTrailingWideChar(dots, u'.');
    EXPECT_EQ(std::u16string(dots), u"1");
    char16_t empty[] = u"";
    TrimTrailingWideChar(empty, u'.');
    EXPECT_EQ(std::u16string(empty), u"");
}

struct SubstringCase {
    const char* name;
    std::string start;
    // Held as std::string because some sources are built at run time by repetition and by Join.
    std::string source;
    // Number of source characters skipped before copying starts.
    int offset;
    std::string result;
};

class TextAppendSubstring : public ::testing::TestWithParam<SubstringCase> {};

TEST_P(TextAppendSubstring, AppendsTheTailWithinTheLimit) {
    char text[400] = {};
    strcpy(text, GetParam().start.c_str());
    AppendSubstring(text, GetParam().source.c_str(), GetParam().offset);
    EXPECT_EQ(std::string(text), GetParam().result);
}

// The limit of 99 applies to the appended part, not to the whole text: "<" plus 150 y's ends with
// 100 characters. The offset is taken first, so skipping ten a's still leaves 120 b's to cut to
// 99. An offset at or past the end, such as 3 or 9 for "cde", appends nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextAppendSubstring,
    ::testing::Values(SubstringCase{"whole", "ab", "cde", 0, "abcde"},
                      SubstringCase{"tail", "ab", "cde", 1, "abde"},
                      SubstringCase{"at_end", "ab", "cde", 3, "ab"},
                      SubstringCase{"past_end", "ab", "cde", 9, "ab"},
                      SubstringCase{"99_kept", "", std::string(99, 'x'), 0, std::string(99, 'x')},
                      SubstringCase{"cut_to_99", "<", std::string(150, 'y'), 0, Join({"<", std::string(99, 'y')})},
                      SubstringCase{"cut_after_offset", "", Join({std::string(10, 'a'), std::string(120, 'b')}), 10,
                                    std::string(99, 'b')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextAppendEntry, AppendsStringNAfterTheAbsentRule) {
    // The literal is split after \xE9 because a hex escape takes in all following hex digits, and
    // the "c" of "chant" is one.
    const TextEntry entry = " k \xE9" "chant.\0 k sample\0^\0 k muestras\0 k campioni\0 k sampel\0" "\001";
    char text[64] = "12";
    // The text is added after the existing "12"; the second call then continues after the first
    // result.
    AppendTextEntry(text, entry, 1);
    EXPECT_STREQ(text, "12 k sample");
    // German is absent: English stands in.
    AppendTextEntry(text, entry, 2);
    EXPECT_STREQ(text, "12 k sample k sample");
    // Emptied first, so that the next result shows string 0 alone.
    strcpy(text, "");
    AppendTextEntry(text, entry, 0);
    EXPECT_STREQ(text, " k \xE9" "chant.");
}

// The result points at the found character itself, so it reads as the rest of the text including
// that character, and it is null when there is none.
TEST(TextFindLastChar, LastOccurrenceOrNone) {
    const char path[] = "\\SD card\\FolderREC\\File.rec";
    EXPECT_STREQ(FindLastChar(path, '\\'), "\\File.rec");
    EXPECT_STREQ(FindLastChar(path, '.'), ".rec");
    EXPECT_EQ(FindLastChar(path, '/'), nullptr);
    // A writable array, since the returned pointer is used to cut the text at its last point.
    char name[] = "a.b.c";
    *FindLastChar(name, '.') = '\0';
    EXPECT_STREQ(name, "a.b");
}

}  // namespace

// "Pump:42" needs eight bytes with its terminator. A box of six keeps five characters and the
// terminator, and the false result reports the cut; "P:42" needs five bytes and gives true.
TEST(TextFormatCut, CutsALongTextToItsBufferAndSaysSo) {
    char box[6];
    EXPECT_FALSE(FormatCut(box, sizeof box, "%s:%d", "Pump", 42));
    EXPECT_STREQ(box, "Pump:");
    EXPECT_TRUE(FormatCut(box, sizeof box, "%s:%d", "P", 42));
    EXPECT_STREQ(box, "P:42");
}
