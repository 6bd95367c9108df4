// The chart font's codes of the Windows-1252 characters printed on paper.
#include <gtest/gtest.h>

#include "display/code_page_437.h"

namespace {

TEST(CodePage437, TableCharactersAndTheRestUnchanged) {
    struct Case {
        uint8_t character;
        uint8_t code;
    } cases[] = {{0xB0, 0xF8}, {0xE9, 0x82}, {0xF9, 0x97}, {0xFB, 0x96}, {0xE1, 0x61}, {0xB5, 0xE6},
                 {0xB1, 0xF1}, {0x8A, 0xB5}, {0x81, 0xB6}, {0x89, 0xBE}, {'A', 'A'},   {0xFF, 0xFF},
                 {0x00, 0x00}, {0xE8, 0x8A}};
    for (const Case& c : cases) EXPECT_EQ(ToCodePage437Char(c.character), c.code) << int(c.character);
}

TEST(CodePage437, TextInPlaceEachCharacterOnce) {
    // è becomes 0x8A, which is not converted again.
    char text[] = "\xE9t\xE8 25\xB0" "C";
    ToCodePage437Text(text);
    EXPECT_STREQ(text, "\x82t\x8A 25\xF8" "C");
}

}  // namespace
