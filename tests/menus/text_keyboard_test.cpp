// The on-screen text keyboard: opening on a text item, typing, character
// steps, touches on the grid and the commit back into the setting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/setup_record.h"
#include "menus/menu_fixture.h"
#include "menus/text_keyboard.h"

namespace {

// Six characters and the end mark take 7 of the 8 bytes, which matches the 6 given in the item
// below.
char gName[8] = {};
const MenuItem kName = {EditItemText, gName, kItemText, 6, "Nom\0Name\0^^^^\x01", nullptr, nullptr, nullptr};
// A filler without a handler or a value. Its address is what the tests compare, to see which rows
// the keyboard takes over and which come back.
const MenuItem kOther = {nullptr, nullptr, kItemAction, 1, "Autre\0Other\0^^^^\x01", nullptr, nullptr, nullptr};

class TextKeyboard : public MenuScreenFixture {
protected:
    // Rows 0 and 2 lie among those the keyboard takes over, while row 10 lies outside and must
    // stay. The selected row is the text item, and the callback starts empty so that a test can
    // see the opening set it.
    void SetUp() override {
        MenuScreenFixture::SetUp();
        setup_ = gSetup;
        memcpy(gName, "Ab~d?f", 7);
        gMenuColumnTitles[0] = "Menu\0Menu\0^^^^\x01";
        gMenuItems[0] = &kOther;
        gMenuItems[2] = &kName;
        gMenuItems[10] = &kOther;
        gMenuColumnCount = 1;
        cursor_.selectedRow[0] = 2;
        gLastMenuKey = kNoMenuRow;
        gTextEditDoneCallback = nullptr;
    }
    // The commit changes fields of gSetup beyond the edited text, so the whole record is put back.
    void TearDown() override {
        gSetup = setup_;
        MenuScreenFixture::TearDown();
    }
    // Takes the counted length, so trailing blanks stay part of the comparison.
    static std::string Buffer() { return std::string(gTextEdit.buffer, gTextEdit.length); }
    // Reads back what was drawn, not the keyboard's own table. The offset of 3 pixels lands inside
    // the cell instead of on its border, so cell (1, 0) is looked up at left + pitchX + 3, top +
    // 3.
    static char GridCharDrawn(int column, int row) {
        const KeyboardGeometry g = GetKeyboardGeometry();
        return GetTextCell(g.left + column * g.pitchX + 3, g.top + row * g.pitchY + 3)->character;
    }
    SetupRecord setup_{};
};

TEST_F(TextKeyboard, OpensOnTheColumnsTextItem) {
    EditItemText();
    EXPECT_EQ(gMenuUiState, kMenuUiTextKeyboard);
    EXPECT_EQ(MenuItemAt(0, 0), &kReturnItem);
    EXPECT_EQ(MenuItemAt(0, 1), nullptr);
    EXPECT_EQ(MenuItemAt(0, 2), nullptr);
    EXPECT_EQ(MenuItemAt(0, 3), &kSpaceItem);
    EXPECT_EQ(MenuItemAt(0, 4), &kKeyboardLeftItem);
    EXPECT_EQ(MenuItemAt(0, 5), &kKeyboardRightItem);
    EXPECT_EQ(MenuItemAt(0, 10), &kOther);
    // No row is selected while the keyboard is up; the old selection has to be remembered, since
    // the return puts row 2 back.
    EXPECT_EQ(cursor_.selectedRow[0], kNoMenuRow);
    EXPECT_EQ(gTextEditDoneCallback, &CommitTextEdit);
    EXPECT_EQ(gTextEdit.length, 6);
    EXPECT_EQ(gTextEdit.cursor, 0);
    // Characters off the grid show as blanks once the keyboard is drawn.
    EXPECT_EQ(Buffer(), "Ab d?f");
    EXPECT_EQ(GridCharDrawn(1, 0), '0');
    // The grid has 18 columns and 6 rows, so column 17 of row 5 is the last cell.
    EXPECT_EQ(GridCharDrawn(17, 5), ':');
    EXPECT_EQ(GridCharDrawn(17, 4), '\xB0');
}

TEST_F(TextKeyboard, OpenWithoutValidateAddsTheFileManagersValidate) {
    // Row 1 holds the validate item here, where EditItemText leaves the row empty.
    OpenTextEditor(0);
    EXPECT_EQ(MenuItemAt(0, 1), &kValidateItem);
}

TEST_F(TextKeyboard, AColumnWithoutTextItemOpensNothing) {
    // With row 2 empty the column has only plain action items. The state, the rows and the
    // selection must then stay as they were, or the user would be left in an editor without a
    // text.
    gMenuItems[2] = nullptr;
    EditItemText();
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    EXPECT_EQ(MenuItemAt(0, 0), &kOther);
    EXPECT_EQ(cursor_.selectedRow[0], 2);
}

TEST_F(TextKeyboard, ReturnStoresTheTextAndPutsThePageBack) {
    // The prefix is not the edited item, yet the commit cleans it too: the slash and the colon
    // become underscores. TitleEnd starts non-zero so that its clearing shows.
    memcpy(gSetup.RecordFilePrefix, "a/b:c", 6);
    gSetup.TitleEnd = 'x';
    EditItemText();
    // Typing overwrites at cursor 0, so A becomes Z. The tilde turned into a blank when the
    // keyboard was drawn, which gives "Zb d?f".
    TypeKeyboardChar('Z');
    // Called through the item's handler, as a key press would do, so the link from the item to the
    // commit is tested as well.
    kReturnItem.handler();
    EXPECT_STREQ(gName, "Zb d?f");
    EXPECT_EQ(MenuItemAt(0, 0), &kOther);
    EXPECT_EQ(MenuItemAt(0, 2), &kName);
    EXPECT_EQ(MenuItemAt(0, 3), nullptr);
    EXPECT_EQ(cursor_.selectedRow[0], 2);
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    EXPECT_EQ(std::string(gSetup.RecordFilePrefix, 5), "a_b_c");
    EXPECT_EQ(gSetup.TitleEnd, 0);
    EXPECT_EQ(Line(1), "MenuNomZb d?f");
}

// The text keeps its six characters whatever is typed. Backspace blanks the character before the
// cursor without closing the gap: at 2, "Ab d?f" becomes "A" and two blanks before "d?f". Delete
// does close the gap and fills the end with a blank: at 1 it gives "A d?f" and a blank. Codes 7
// and 31 are control codes without a meaning here and change nothing.
TEST_F(TextKeyboard, TypedCodes) {
    const struct {
        uint8_t cursor;
        int code;
        const char* text;
        uint8_t after;
    } kCases[] = {
        {0, 8, "Ab d?f", 0},      // backspace at the start: nothing
        {2, 8, "A  d?f", 1},
        {5, 127, "Ab d? ", 5},    // delete at the last position: a blank
        {1, 127, "A d?f ", 1},
        {5, 'x', "Ab d?x", 5},    // typing at the last position stays there
        {0, 0xE9, "\xE9" "b d?f", 1},
        {0, 7, "Ab d?f", 0},
        {0, 31, "Ab d?f", 0},
    };
    for (const auto& c : kCases) {
        memcpy(gName, "Ab~d?f", 7);
        // The editor is opened anew for each case and committed at the end. Without the commit the
        // text item would still be replaced by the keyboard's rows, and the next opening would not
        // find it.
        EditItemText();
        gTextEdit.cursor = c.cursor;
        TypeKeyboardChar(c.code);
        EXPECT_EQ(Buffer(), c.text) << c.code << " at " << int{c.cursor};
        EXPECT_EQ(gTextEdit.cursor, c.after) << c.code;
        CommitTextEdit();
    }
}

TEST_F(TextKeyboard, CursorMovesStayInsideTheText) {
    EditItemText();
    KeyboardCursorLeft();
    EXPECT_EQ(gTextEdit.cursor, 0);
    // Nine steps on a text of six characters stop at index 5, the last character, not one past it.
    for (int i = 0; i < 9; ++i) KeyboardCursorRight();
    EXPECT_EQ(gTextEdit.cursor, 5);
    // The space overwrites the f under the cursor, so the text does not grow.
    InsertKeyboardSpace();
    EXPECT_EQ(Buffer(), "Ab d? ");
}

// A step by one follows the grid order and wraps between the last cell and the first. A row step
// moves 18 characters, so A leads to S, and a column step wraps inside its row, so R leads back to
// A. A character that is not on the grid, such as the tilde, counts as the blank in cell 0: one to
// the right is 0 and one row down is A.
TEST_F(TextKeyboard, CharacterStepsWrap) {
    using Step = void (*)();
    const struct {
        char from;
        Step step;
        char to;
    } kCases[] = {
        {':', NextKeyboardChar, ' '},          {' ', PreviousKeyboardChar, ':'},
        {'A', NextKeyboardChar, 'B'},          {'R', NextKeyboardChar, 'S'},
        {'\xE8', KeyboardCharRowDown, ' '},    {' ', KeyboardCharRowUp, '\xE8'},
        {'A', KeyboardCharRowDown, 'S'},       {'R', KeyboardCharColumnRight, 'A'},
        {'A', KeyboardCharColumnLeft, 'R'},    {'~', KeyboardCharRowDown, 'A'},
        {'~', KeyboardCharColumnRight, '0'},   {'~', NextKeyboardChar, '0'},
    };
    EditItemText();
    for (const auto& c : kCases) {
        // Cleared before each step, because every step must set it to 1 by itself.
        gTouchDragState = 0;
        gTextEdit.buffer[0] = c.from;
        c.step();
        EXPECT_EQ(gTextEdit.buffer[0], c.to) << c.from;
        EXPECT_EQ(gTouchDragState, 1);
    }
}

// The left and top borders belong to the grid and the right and bottom ones do not: the corner of
// cell (17, 5) counts, but left + 18 pitches is already outside. A hit stores the character and
// moves the cursor from 0 to 1, and a miss changes neither.
TEST_F(TextKeyboard, TouchesOnTheGrid) {
    EditItemText();
    const KeyboardGeometry g = GetKeyboardGeometry();
    const struct {
        int x;
        int y;
        char expected;
        uint8_t cursor;
    } kCases[] = {
        {g.left + 2 * g.pitchX + 1, g.top + g.pitchY + 1, 'C', 1},      // column 2, row 1
        {g.left + 17 * g.pitchX, g.top + 5 * g.pitchY, ':', 1},          // last cell
        {g.left - 1, g.top + 1, 'A', 0},                                  // left of the grid
        {g.left + 18 * g.pitchX, g.top + 1, 'A', 0},                      // right of it
        {g.left + 1, g.top + 6 * g.pitchY, 'A', 0},                       // below the last row
        {g.left + 1, g.top - 1, 'A', 0},                                  // above the first
    };
    for (const auto& c : kCases) {
        gTextEdit.cursor = 0;
        gTextEdit.buffer[0] = 'A';
        gTouchX = static_cast<int16_t>(c.x);
        gTouchY = static_cast<int16_t>(c.y);
        OnTextKeyboardTouch();
        EXPECT_EQ(gTextEdit.buffer[0], c.expected) << c.x << "," << c.y;
        EXPECT_EQ(gTextEdit.cursor, c.cursor) << c.x << "," << c.y;
    }
    // Once the menu state is no longer the keyboard's, a touch on the first cell must be ignored;
    // otherwise its blank would replace the A.
    gMenuUiState = kMenuUiMenuShown;
    gTextEdit.cursor = 0;
    gTouchX = static_cast<int16_t>(g.left + 1);
    gTouchY = static_cast<int16_t>(g.top + 1);
    OnTextKeyboardTouch();
    EXPECT_EQ(gTextEdit.buffer[0], 'A');
}

TEST_F(TextKeyboard, ZeroLineHeightStillHasAGrid) {
    // Set before opening, so that the keyboard is laid out with it. The pitch must still be above
    // zero, and a touch just inside the first cell must still find the blank there.
    gLineHeight = 0;
    EditItemText();
    const KeyboardGeometry g = GetKeyboardGeometry();
    EXPECT_GT(g.pitchY, 0);
    gTouchX = static_cast<int16_t>(g.left + 1);
    gTouchY = static_cast<int16_t>(g.top + 1);
    OnTextKeyboardTouch();
    EXPECT_EQ(gTextEdit.buffer[0], ' ');
}

}  // namespace
