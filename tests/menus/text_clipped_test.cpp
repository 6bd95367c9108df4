// The clipped text drawer of the legacy drawn screens: the caller's text is
// shortened to fit, blanks move the cursor by a digit's width, and the line
// is cleared up to the right edge.
#include <gtest/gtest.h>

#include <cstring>

#include "core/legacy_drawing.h"
#include "display/channel_texts.h"

namespace {

struct ClippedCase {
    int cursor;
    const char* text;
    int rightEdge;
    const char* kept;        // the caller's buffer afterwards
    int cursorAfter;
};

class TextDrawClipped : public ::testing::TestWithParam<ClippedCase> {
protected:
    void SetUp() override {
        InitLegacyScreen();
        gTextCursorY = 20;
    }
};

TEST_P(TextDrawClipped, FitsTheTextBeforeTheRightEdge) {
    const ClippedCase& c = GetParam();
    char text[40] = {};
    strncpy(text, c.text, sizeof text - 1);
    gTextCursorX = static_cast<int16_t>(c.cursor);
    DrawTextClipped(text, c.rightEdge);
    EXPECT_STREQ(text, c.kept);
    EXPECT_EQ(gTextCursorX, c.cursorAfter);
    EXPECT_EQ(gTextCursorY, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextDrawClipped,
    ::testing::Values(ClippedCase{100, "AB CD", 200, "AB CD", 200},
                      ClippedCase{100, "AB CD", 124, "AB ", 124},
                      ClippedCase{100, "AB CD", 123, "AB", 123},
                      // Right edge off the screen: nothing is cleared; the characters move the
                      // cursor by their width, the blanks by one cell each.
                      ClippedCase{100, "A B C", 2000, "A B C", 100 + 5 * kTextCellWidth},
                      // Blanks stop moving the cursor at the screen's right edge.
                      ClippedCase{1010, "   ", 2000, "   ", 1010 + kTextCellWidth},
                      // No room at all: the text is emptied and nothing is drawn.
                      ClippedCase{300, "Voie", 200, "", 300},
                      ClippedCase{200, "Voie", 200, "", 200}));

}  // namespace
