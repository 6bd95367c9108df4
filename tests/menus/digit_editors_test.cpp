// The scientific and digit editors: their texts, the cursor, and each step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "acquisition/run_control.h"
#include "menus/digit_editors.h"
#include "menus/menu_fixture.h"

namespace {

// Checks the scientific and digit editors through menu items that point at one shared float and
// one shared word, then reads back the texts, the cell backgrounds and the globals. A scientific
// step takes no item: it works on the address, mantissa and exponent that a selected draw leaves
// in gScientificEdit, so those tests draw before they step. A digit step is handed its item and
// needs no draw. Both editors take the place to change from gEditCursor.
float gFloat = 0;
uint16_t gWord = 0;
int gRefreshes = 0;
void CountRefresh() { ++gRefreshes; }

MenuItem Scientific() { return {nullptr, &gFloat, kItemScientific, 0, nullptr, nullptr, nullptr, nullptr}; }
// The count byte packs the format. The "mm" unit is added by the draw, not by FormatDigitValue,
// whose text ends at the space.
MenuItem Digits(uint8_t count) { return {nullptr, &gWord, kItemDigits, count, nullptr, "mm", nullptr, nullptr}; }

constexpr uint8_t kUnsigned5 = 5 << 2;            // 5 digits, no decimals
constexpr uint8_t kUnsigned4Tenths = 4 << 2 | 1;   // 4 digits, one decimal
// 0x40 marks a signed word, the digit count starts at bit 2 and the decimals sit in the lowest
// bits, so this is 64 + 12 + 1 = 77.
constexpr uint8_t kSigned3Tenths = 0x40 | 3 << 2 | 1;

class DigitEditors : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        gEditCursor = 0;
        gScientificEdit = {};
        gRefreshes = 0;
        gMenuPageCallback = CountRefresh;
        // Saved and zeroed because a state of 1 makes the scientific step do nothing.
        acquisition_ = gAcquisitionState;
        gAcquisitionState = 0;
        gTextCursorX = 100;
        gTextCursorY = 200;
    }
    void TearDown() override {
        gAcquisitionState = acquisition_;
        MenuScreenFixture::TearDown();
    }
    // Reads at the position SetUp gives the text cursor; a draw started elsewhere would not be
    // found here.
    static std::string Drawn() {
        char text[kTextCellColumns + 1];
        ReadTextCellLine(100, 200, text);
        return text;
    }
    uint8_t acquisition_ = 0;
};

TEST_F(DigitEditors, ScientificTextNormalises) {
    const float kInf = std::numeric_limits<float>::infinity();
    // The mantissa counts thousandths: 1500 with exponent 3 is 1.500 x 10^3. 9.9996 would round to
    // 10.000, so it carries to 1000 with exponent 1. Infinities, not-a-number and the tiny 1e-21
    // all give plain zero.
    const struct {
        float value;
        const char* text;
        int32_t mantissa;
        int8_t exponent;
    } kCases[] = {
        {0.0f, "+0.000 E+0", 0, 0},          {1e-21f, "+0.000 E+0", 0, 0},
        {9.9996f, "+1.000 E+1", 1000, 1},    {1500.0f, "+1.500 E+3", 1500, 3},
        {-0.25f, "-2.500 E-1", -2500, -1},   {1.0f, "+1.000 E+0", 1000, 0},
        {kInf, "+0.000 E+0", 0, 0},          {-kInf, "+0.000 E+0", 0, 0},
        {std::nanf(""), "+0.000 E+0", 0, 0}, {3e38f, "+3.000 E+38", 3000, 38},
    };
    for (const auto& c : kCases) {
        char text[24];
        // Starting from -1 proves that the zero cases write both outputs too.
        int32_t mantissa = -1;
        int8_t exponent = -1;
        FormatScientificValue(c.value, text, &mantissa, &exponent);
        EXPECT_STREQ(text, c.text) << c.value;
        EXPECT_EQ(mantissa, c.mantissa) << c.value;
        EXPECT_EQ(exponent, c.exponent) << c.value;
    }
}

TEST_F(DigitEditors, SelectedScientificEditorTakesTheStateAndHighlightsTheCursor) {
    gFloat = 1500.0f;
    const MenuItem item = Scientific();
    // In "+1.500 E+3" the cursor passes over the point at index 2 and jumps from the last mantissa
    // digit at index 5 to the exponent digit at index 9.
    const struct {
        uint8_t cursor;
        int index;
    } kCases[] = {{0, 0}, {1, 1}, {2, 3}, {4, 5}, {5, 9}};
    for (const auto& c : kCases) {
        ClearTextCells();
        // Set back on each pass so that the text starts at the cell Drawn() reads.
        gTextCursorX = 100;
        gEditCursor = c.cursor;
        DrawScientificEditor(true, item);
        EXPECT_EQ(Drawn(), "+1.500 E+3");
        for (int i = 0; i < 10; ++i) {
            const bool highlighted = GetTextCell(100 + 8 * i, 200)->background == kMenuHighlightBackground;
            EXPECT_EQ(highlighted, i == c.index) << int{c.cursor} << " at " << i;
        }
    }
    EXPECT_EQ(gScientificEdit.value, &gFloat);
    EXPECT_EQ(gScientificEdit.mantissa, 1500);
    EXPECT_EQ(gScientificEdit.exponent, 3);
}

TEST_F(DigitEditors, UnselectedScientificEditorStoresNothing) {
    gFloat = 2.0f;
    DrawScientificEditor(false, Scientific());
    EXPECT_EQ(gScientificEdit.value, nullptr);
}

TEST_F(DigitEditors, ScientificStepsByCursor) {
    // Cursor 0 flips the sign, cursors 1 to 4 add 1000, 100, 10 or 1 to the mantissa of 1500, and
    // cursor 5 moves the exponent. Cursor 2 downwards gives 1400, which is 1.400 x 10^3.
    const struct {
        uint8_t cursor;
        int direction;
        float expected;
    } kCases[] = {
        {0, 1, -1500.0f}, {1, 1, 2500.0f}, {2, -1, 1400.0f}, {3, 1, 1510.0f},
        {4, 1, 1501.0f},  {5, 1, 15000.0f}, {5, -1, 150.0f},
    };
    for (const auto& c : kCases) {
        gFloat = 1500.0f;
        gEditCursor = c.cursor;
        DrawScientificEditor(true, Scientific());
        StepScientificValue(c.direction);
        EXPECT_FLOAT_EQ(gFloat, c.expected) << int{c.cursor} << " " << c.direction;
    }
}

TEST_F(DigitEditors, ScientificExponentStopsAtTwelve) {
    gFloat = 5e11f;
    gEditCursor = 5;
    DrawScientificEditor(true, Scientific());
    // The first step goes from 11 to 12 and the other three change nothing. On the way down 24 of
    // the 40 steps reach -12.
    for (int i = 0; i < 4; ++i) StepScientificValue(1);
    EXPECT_EQ(gScientificEdit.exponent, 12);
    EXPECT_FLOAT_EQ(gFloat, 5e12f);
    for (int i = 0; i < 40; ++i) StepScientificValue(-1);
    EXPECT_EQ(gScientificEdit.exponent, -12);
}

TEST_F(DigitEditors, ScientificChangesNothingWhileAcquiring) {
    gFloat = 1500.0f;
    gEditCursor = 1;
    DrawScientificEditor(true, Scientific());
    // Set after the draw, so the step has a valid target and just the state can hold it back.
    gAcquisitionState = 1;
    StepScientificValue(1);
    EXPECT_FLOAT_EQ(gFloat, 1500.0f);
}

TEST_F(DigitEditors, DigitEditorText) {
    // A signed word is read as two's complement: 65413 - 65536 = -123, shown with one decimal as
    // "-12.3 ".
    const struct {
        uint8_t count;
        uint16_t word;
        const char* text;
    } kCases[] = {
        {kUnsigned4Tenths, 1234, "123.4 "}, {kUnsigned4Tenths, 5, "000.5 "},  {kUnsigned5, 42, "0042 "},
        {kSigned3Tenths, 65413, "-12.3 "},  {kSigned3Tenths, 45, "+04.5 "},   {kUnsigned5, 65535, "65535 "},
    };
    for (const auto& c : kCases) {
        gWord = c.word;
        char text[24];
        FormatDigitValue(Digits(c.count), text);
        EXPECT_STREQ(text, c.text) << c.word;
    }
}

TEST_F(DigitEditors, DigitCursorIsLimitedAndSkipsThePoint) {
    gWord = 1234;
    // Four digits allow cursors 0 to 3, so the draw itself brings 5 down to 3 and writes it back.
    gEditCursor = 5;
    DrawDigitEditor(true, Digits(kUnsigned4Tenths));
    EXPECT_EQ(gEditCursor, 3);
    EXPECT_EQ(Drawn(), "123.4 mm");
    EXPECT_EQ(GetTextCell(100 + 8 * 4, 200)->background, kMenuHighlightBackground);   // the "4" past the point
    EXPECT_EQ(DigitCursorIndex(Digits(kUnsigned4Tenths), 2), 2);
    EXPECT_EQ(DigitCursorIndex(Digits(kSigned3Tenths), 3), 4);
    EXPECT_EQ(DigitCursorIndex(Digits(kUnsigned5), 4), 4);
}

TEST_F(DigitEditors, DigitSteps) {
    // Unsigned steps add the weight of the cursor's digit and stop at 0 and 65535: cursor 2 of
    // five digits weighs 100, so 65500 would become 65600 and is held. In the signed format cursor
    // 0 negates whatever the direction, and cursor 1 weighs 100.
    const struct {
        uint8_t count;
        uint8_t cursor;
        uint16_t word;
        int direction;
        uint16_t expected;
    } kCases[] = {
        {kUnsigned5, 2, 65500, 1, 65535},        // limited at the top
        {kUnsigned5, 2, 30, -1, 0},              // and at 0
        {kUnsigned5, 0, 1, 1, 10001},
        {kUnsigned5, 4, 1, 1, 2},
        {kUnsigned4Tenths, 0, 0, 1, 1000},       // four digits: the weights a tenth
        {kUnsigned4Tenths, 3, 9, 1, 10},
        {kSigned3Tenths, 0, 45, 1, static_cast<uint16_t>(-45)},
        {kSigned3Tenths, 0, static_cast<uint16_t>(-45), -1, 45},
        {kSigned3Tenths, 1, 32700, 1, static_cast<uint16_t>(32800)},   // signed wraps at 16 bits
        {kSigned3Tenths, 3, 5, -1, 4},
    };
    for (const auto& c : kCases) {
        gWord = c.word;
        gEditCursor = c.cursor;
        StepDigitValue(Digits(c.count), c.direction);
        EXPECT_EQ(gWord, c.expected) << int{c.count} << " cursor " << int{c.cursor} << " word " << c.word;
    }
}

TEST_F(DigitEditors, ArrowsMoveTheCursorAndStopAtTheEnds) {
    gMenuColumnTitles[0] = "M\0M\0^^^^\x01";
    gEditCursor = 4;
    OnEditCursorRight();
    EXPECT_EQ(gEditCursor, 5);
    EXPECT_EQ(gRefreshes, 1);
    EXPECT_EQ(gTouchDragState, 1);
    OnEditCursorRight();
    EXPECT_EQ(gEditCursor, 5);
    EXPECT_EQ(gRefreshes, 1);
    gEditCursor = 0;
    // Cleared to show that an arrow press which cannot move the cursor still sets it, though it
    // causes no refresh.
    gTouchDragState = 0;
    OnEditCursorLeft();
    EXPECT_EQ(gEditCursor, 0);
    EXPECT_EQ(gRefreshes, 1);
    EXPECT_EQ(gTouchDragState, 1);
    gEditCursor = 1;
    OnEditCursorLeft();
    EXPECT_EQ(gEditCursor, 0);
    EXPECT_EQ(gRefreshes, 2);
}

}  // namespace
