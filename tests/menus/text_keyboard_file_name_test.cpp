// The text keyboard in file-name mode: the medium, folder and file list
// above the text, and the touch that shows the other medium.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/saved_state.h"
#include "menus/file_manager_page.h"
#include "menus/menu_fixture.h"
#include "menus/text_keyboard.h"
#include "support/temp_root.h"

namespace {

// The 20 bytes leave room past the 16 given in the item below, so the text and its end mark both
// fit.
char gFileName[20] = {};
const MenuItem kFileNameItem = {EditItemText, gFileName, kItemText, 0x80 | 16, "Nom\0Name\0^^^^\x01", nullptr, nullptr,
                                nullptr};

class TextKeyboardFileName : public MenuScreenFixture {
protected:
    // The base SetUp runs first, since the lines after it replace parts of the menu state. Medium
    // 0 with an empty folder is the starting point, and each medium gets one file of its own, so a
    // name found on the screen tells which medium is listed.
    void SetUp() override {
        MenuScreenFixture::SetUp();
        gSavedState.ActiveUse = 0;
        gSavedState.MediumChoice1 = 0;
        gSavedState.FileWindowFolder[0] = '\0';
        gSavedState.FolderState = 0;
        memcpy(gFileName, "essai", 6);
        gMenuColumnTitles[0] = "Menu\0Menu\0^^^^\x01";
        gMenuItems[0] = &kFileNameItem;
        gMenuColumnCount = 1;
        gLastMenuKey = kNoMenuRow;
        root_.Write("SD card/carte.rec", "x");
        root_.Write("USB HD/cle.rec", "x");
    }
    // The selection flag and the menu state are globals that the tests change, so they go back to
    // their idle values here. The file lists are freed before the base fixture is torn down.
    void TearDown() override {
        gFileManagerSelection = 0;
        gMenuUiState = kMenuUiMenuShown;
        FreeFileLists();
        MenuScreenFixture::TearDown();
    }
    // Every cell line of the menu area above the grid, joined.
    static std::string Above() {
        std::string all;
        const KeyboardGeometry g = GetKeyboardGeometry();
        // Stopping at the grid's top keeps the keyboard's own characters out of the searched text.
        for (int y = gMenuAreaTop; y < g.top; y += kTextCellWidth) {
            char text[kTextCellColumns + 1];
            ReadTextCellLine(gMenuAreaLeft, y, text);
            all += std::string(text) + "|";
        }
        return all;
    }
    TempRoot root_;
};

TEST_F(TextKeyboardFileName, ShowsTheFolderAndItsFiles) {
    EditItemText();
    EXPECT_EQ(gTextEdit.fileNameMode, 1);
    const std::string above = Above();
    EXPECT_NE(above.find("carte.rec"), std::string::npos) << above;
    EXPECT_EQ(above.find("cle.rec"), std::string::npos) << above;
}

TEST_F(TextKeyboardFileName, ATouchTwoRowsAboveTheGridShowsTheOtherMedium) {
    EditItemText();
    const KeyboardGeometry g = GetKeyboardGeometry();
    gTouchX = static_cast<int16_t>(g.left + 1);
    // Two pitches up and one pixel down lands just inside the second row above the grid.
    gTouchY = static_cast<int16_t>(g.top - 2 * g.pitchY + 1);
    // The length is passed because the edited text is counted, not taken up to an end mark.
    const std::string before(gTextEdit.buffer, gTextEdit.length);
    OnTextKeyboardTouch();
    EXPECT_EQ(gSavedState.MediumChoice1, 1);
    EXPECT_EQ(std::string(gTextEdit.buffer, gTextEdit.length), before) << "no character typed";
    // The cells are emptied first, so that the name found below can only come from the new drawing
    // and not from what was left on the screen.
    ClearTextCells();
    DrawTextKeyboard();
    EXPECT_NE(Above().find("cle.rec"), std::string::npos) << Above();
    // One row above the grid is neither a cell nor the medium.
    gTouchY = static_cast<int16_t>(g.top - g.pitchY + 1);
    OnTextKeyboardTouch();
    EXPECT_EQ(gSavedState.MediumChoice1, 1);
}

TEST_F(TextKeyboardFileName, PlainTextWhileTheFileManagerSelects) {
    // Set before the editor opens, because the mode is checked right after opening.
    gFileManagerSelection = 1;
    EditItemText();
    EXPECT_EQ(gTextEdit.fileNameMode, 0);
    const KeyboardGeometry g = GetKeyboardGeometry();
    // The same point switched the medium in the test above; in plain mode it must leave the choice
    // at 0.
    gTouchX = static_cast<int16_t>(g.left + 1);
    gTouchY = static_cast<int16_t>(g.top - 2 * g.pitchY + 1);
    OnTextKeyboardTouch();
    EXPECT_EQ(gSavedState.MediumChoice1, 0);
}

}  // namespace
