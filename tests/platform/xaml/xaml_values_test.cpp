// Markup forms of property values.
#include <gtest/gtest.h>

#include "platform/xaml/xaml_elements.h"

namespace {

struct ColourCase {
    const char* text;
    bool ok;
    XRColor argb;
};

TEST(XamlValues, Colours) {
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
    EXPECT_TRUE(ParseXamlFloat("Auto", &f));
    EXPECT_TRUE(std::isnan(f));
    EXPECT_FALSE(ParseXamlFloat("12px", &f));
    EXPECT_EQ(ParseXamlFontWeight("Bold"), 700);
    EXPECT_EQ(ParseXamlFontWeight("SemiBold"), 600);
    EXPECT_EQ(ParseXamlFontWeight("Heavyish"), -1);
    std::vector<XRPoint> points;
    EXPECT_TRUE(ParseXamlPointList("0,0 10,5 20,0", &points));
    EXPECT_EQ(points.size(), 3u);
    EXPECT_FALSE(ParseXamlPointList("0,0 10", &points));
}

TEST(XamlValues, Utf8AndUtf16RoundTrip) {
    const std::string text = "A\xC2\xB5\xE2\x82\xAC\xF0\x9F\x98\x80";  // A µ € 😀
    std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, std::u16string(u"Aµ€\U0001F600"));
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    // Broken input becomes replacement characters, never a crash.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), std::u16string(u"\uFFFD\uFFFD"));
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
