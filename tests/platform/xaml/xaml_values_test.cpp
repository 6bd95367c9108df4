// Markup forms of property values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/xaml/xaml_elements.h"

namespace {

// Checks the parsers that turn attribute text into colours, thicknesses, corners, points, grid
// lengths and numbers, and the conversions between UTF-8 and UTF-16. Tables pair each text with
// the expected result, and a refusal shows as a false return, or as -1 for font weights. The
// few-number parsers are instead held against ParseXamlDoubleList, which serves as the reference
// for what counts as a number and a separator.
struct ColourCase {
    const char* text;
    bool ok;
    XRColor argb;
};

TEST(XamlValues, Colours) {
    // Six digits get an alpha of FF. Short forms double each digit, so #8123 becomes 88 11 22 33.
    // Five digits fit no form and are refused.
    const ColourCase cases[] = {
        {"#FF102030", true, 0xFF102030}, {"#102030", true, 0xFF102030}, {"#80102030", true, 0x80102030},
        {"#123", true, 0xFF112233},      {"#8123", true, 0x88112233},   {"White", true, 0xFFFFFFFF},
        {"transparent", true, 0x00FFFFFF}, {"#12345", false, 0},        {"#GG0000", false, 0},
        {"Chartreuse-ish", false, 0},    {"", false, 0},
    };
    for (const ColourCase& c : cases) {
        XRColor v = 0;
        EXPECT_EQ(ParseXamlColor(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.argb) << c.text;
        }
    }
}

// Margins, corners and points read as the general number list reads the
// same text: the same numbers, and refused unless their count fits.
TEST(XamlValues, FewNumbersReadAsTheNumberListReadsThem) {
    const char* const texts[] = {"5",       "1,2",       "1 2 3 4", "1,2,3",   "1 2 3 4 5", "1,2,3,4,5,6,7,8",
                                 "",        "  ",        "1,,2",    " 3 ,4 ",  "1 x",       "x",
                                 "2.5e1 -3", "\t7\r\n8", "1 2 3 4,", "nan 1",   "-0 0 0 0",  "1,2,3,4 y"};
    for (const char* text : texts) {
        std::vector<float> list;
        // Whatever the list parser refuses, the three parsers below must refuse too; when it
        // accepts, the count of numbers decides.
        const bool listed = ParseXamlDoubleList(text, &list);
        const auto n = [&](size_t i) { return list[i]; };
        // Bit for bit: a NaN read is the same NaN.
        const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        // No text in the table holds -9, so a side the parser failed to write shows up as a
        // mismatch.
        XRThickness t{-9, -9, -9, -9};
        const bool thickness = listed && (list.size() == 1 || list.size() == 2 || list.size() == 4);
        ASSERT_EQ(ParseXamlThickness(text, &t), thickness) << "'" << text << "'";
        if (thickness) {
            const size_t k = list.size();
            // One number fills all four sides. Two give left and top, which right and bottom
            // repeat: "1,2" becomes 1, 2, 1, 2. Four are taken in order.
            const float want[4] = {n(0), n(k > 1 ? 1 : 0), n(k == 4 ? 2 : 0), n(k == 4 ? 3 : k > 1 ? 1 : 0)};
            const float got[4] = {t.left, t.top, t.right, t.bottom};
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(same(got[i], want[i])) << "'" << text << "' side " << i;
        }
        XRCornerRadius c{-9, -9, -9, -9};
        // Two numbers make a thickness but not a set of corners, so "1,2" is accepted above and
        // refused here.
        const bool corners = listed && (list.size() == 1 || list.size() == 4);
        ASSERT_EQ(ParseXamlCornerRadius(text, &c), corners) << "'" << text << "'";
        if (corners) {
            // Four numbers run clockwise from the top left, so the third is bottomRight and not
            // bottomLeft.
            const bool four = list.size() == 4;
            EXPECT_TRUE(same(c.topLeft, n(0))) << text;
            EXPECT_TRUE(same(c.topRight, n(four ? 1 : 0))) << text;
            EXPECT_TRUE(same(c.bottomRight, n(four ? 2 : 0))) << text;
            EXPECT_TRUE(same(c.bottomLeft, n(four ? 3 : 0))) << text;
        }
        XRPoint p{-9, -9};
        const bool point = listed && list.size() == 2;
        ASSERT_EQ(ParseXamlPoint(text, &p), point) << "'" << text << "'";
        if (point) {
            EXPECT_TRUE(same(p.x, n(0))) << text;
            EXPECT_TRUE(same(p.y, n(1))) << text;
        }
    }
}

TEST(XamlValues, ThicknessGridLengthAndNumbers) {
    XRThickness t;
    ASSERT_TRUE(ParseXamlThickness("5", &t));
    EXPECT_EQ(t.right, 5);
    ASSERT_TRUE(ParseXamlThickness("1,2", &t));
    EXPECT_EQ(t.left, 1);
    EXPECT_EQ(t.top, 2);
    EXPECT_EQ(t.right, 1);
    EXPECT_EQ(t.bottom, 2);
    ASSERT_TRUE(ParseXamlThickness("1 2 3 4", &t));
    EXPECT_EQ(t.bottom, 4);
    EXPECT_FALSE(ParseXamlThickness("1,2,3", &t));

    struct LengthCase {
        const char* text;
        bool ok;
        float value;
        XRGridUnitType unit;
    };
    // Auto carries a value of 1, as a bare star does. "-1" is a number but is refused as a length,
    // and the value and unit in refused rows are not checked.
    const LengthCase lengths[] = {{"Auto", true, 1, XRGridUnitType_Auto}, {"*", true, 1, XRGridUnitType_Star},
                                  {"2.5*", true, 2.5f, XRGridUnitType_Star}, {"40", true, 40, XRGridUnitType_Pixel},
                                  {"-1", false, 0, XRGridUnitType_Pixel},   {"x*", false, 0, XRGridUnitType_Star}};
    for (const LengthCase& c : lengths) {
        XRGridLength g;
        EXPECT_EQ(ParseXamlGridLength(c.text, &g), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(g.unit, c.unit) << c.text;
        EXPECT_FLOAT_EQ(g.value, c.value) << c.text;
    }
    float f = 0;
    // For a plain float, Auto reads as NaN, the same mark an element has for a width that is not
    // set.
    EXPECT_TRUE(ParseXamlFloat("Auto", &f));
    EXPECT_TRUE(std::isnan(f));
    EXPECT_FALSE(ParseXamlFloat("12px", &f));
    EXPECT_EQ(ParseXamlFontWeight("Bold"), 700);
    EXPECT_EQ(ParseXamlFontWeight("SemiBold"), 600);
    EXPECT_EQ(ParseXamlFontWeight("Heavyish"), -1);
    std::vector<XRPoint> points;
    EXPECT_TRUE(ParseXamlPointList("0,0 10,5 20,0", &points));
    EXPECT_EQ(points.size(), 3u);
    // Points need pairs, and the third number here has no partner, so the whole list is refused.
    EXPECT_FALSE(ParseXamlPointList("0,0 10", &points));
}

TEST(XamlValues, Utf8AndUtf16RoundTrip) {
    // The four characters take one, two, three and four bytes in UTF-8. The last lies beyond
    // U+FFFF and needs a surrogate pair, so the wide text has five units.
    const std::string text = "A\xC2\xB5\xE2\x82\xAC\xF0\x9F\x98\x80";  // A µ € 😀
    std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, std::u16string(u"Aµ€\U0001F600"));
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    // Broken input becomes replacement characters, never a crash.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), std::u16string(u"\uFFFD\uFFFD"));
    // A high surrogate with no partner has no UTF-8 form, so it becomes the three bytes of U+FFFD.
    // In the other direction, the two bytes of the cut-off sequence above give one replacement
    // character each.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
