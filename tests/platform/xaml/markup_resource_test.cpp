// The packed resource format and the resource table compiled into the program.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/xaml_markup.h"
#include "platform/xaml/xaml_resource.h"
#include "platform/xaml/xaml_schema.h"

namespace {

// Overwrites four bytes, lowest first: 0x0102 is stored as 02 01 00 00. There is no range check,
// so at + 4 must not exceed the size of the vector.
void SetLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads what SetLe32 writes, with the same precondition on the range. The top byte is cast before
// its shift because a uint8_t promotes to int, where a value of 0x80 or more shifted by 24 would
// reach the sign bit.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Pins the layout the damage cases below rely on: eight magic bytes, the inflated size at offset
// 8, the deflated size at 12, then the zlib stream up to the end of the data.
TEST(XamlResourceFormat, PackedTextUnpacksToItself) {
    std::string large;
    // Each of the 20000 lines has 21 fixed bytes and one to five digits, 508,890 bytes in all.
    // That is far more than the two short texts and still well under the 16 MB bound.
    for (int i = 0; i < 20000; ++i) large += "<TextBlock Text=\"" + std::to_string(i) + "\"/>\n";
    // The second text holds a two-byte and a three-byte UTF-8 character, so a header that counted
    // characters instead of bytes would fail the size check below.
    const std::string texts[] = {"<Grid/>", "<TextBlock Text=\"Voie \xC3\xA9\xE2\x82\xAC\"/>", large};
    for (const std::string& text : texts) {
        const std::vector<uint8_t> packed = PackXamlResource(text);
        ASSERT_GT(packed.size(), kXamlResourceHeaderSize);
        // The zero is the eighth magic byte, hence memcmp with a length: a string comparison would
        // stop in front of it.
        EXPECT_EQ(memcmp(packed.data(), "QESXAML\0", 8), 0);
        EXPECT_EQ(Le32(packed, 8), text.size());
        EXPECT_EQ(Le32(packed, 12), packed.size() - kXamlResourceHeaderSize);
        std::string unpacked;
        std::string error;
        ASSERT_TRUE(UnpackXamlResource(packed.data(), packed.size(), &unpacked, &error)) << error;
        EXPECT_EQ(unpacked, text);
    }
    // The stream is zlib's own format: zlib alone inflates it.
    const std::vector<uint8_t> packed = PackXamlResource(large);
    // uncompress does not grow its target. The string must have its full size beforehand, and
    // inflatedSize goes in as the capacity and comes back as the number of bytes written.
    std::string inflated(large.size(), '\0');
    uLongf inflatedSize = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedSize,
                         packed.data() + kXamlResourceHeaderSize, packed.size() - kXamlResourceHeaderSize),
              Z_OK);
    EXPECT_EQ(inflated, large);
}

TEST(XamlResourceFormat, PaddingAfterTheStreamIsAllowed) {
    std::vector<uint8_t> packed = PackXamlResource("<Grid/>");
    // Only the data grows here; the deflated size in the header stays. The stream's end is
    // therefore still known, and the three zero bytes behind it are ignored. The reverse, a header
    // size larger than the data, is refused in the table below.
    packed.resize(packed.size() + 3, 0);
    std::string text;
    std::string error;
    EXPECT_TRUE(UnpackXamlResource(packed.data(), packed.size(), &text, &error)) << error;
    EXPECT_EQ(text, "<Grid/>");
}

// One way to spoil a resource and the message it must lead to. The damage is a plain function
// pointer, so the lambdas in the table cannot capture anything; what they need they read from the
// bytes they are given.
struct DamageCase {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    const char* error;  // a part of the message
};

// Each row is meant to reach one particular check, and the message shows which one refused the
// data. The last row also fixes an order: a deflated size of 0xFFFFFFFF would run past the end
// too, but the 16 MB bound has to be reported, so it is tested first.
const DamageCase kDamageCases[] = {
    {"no data", [](std::vector<uint8_t>& b) { b.clear(); }, "shorter than its 16-byte header"},
    {"truncated header", [](std::vector<uint8_t>& b) { b.resize(15); }, "shorter than its 16-byte header"},
    {"wrong magic", [](std::vector<uint8_t>& b) { b[3] = 'Y'; }, "magic"},
    {"deflated size past the end", [](std::vector<uint8_t>& b) { SetLe32(b, 12, Le32(b, 12) + 1); }, "runs past"},
    {"stream shorter than the header says",
     [](std::vector<uint8_t>& b) {
         // Cuts the last four bytes, the checksum that ends a zlib stream, and lowers the size in
         // the header to match. The range check then passes, and it is left to the inflating
         // itself to notice that the stream is incomplete.
         b.resize(b.size() - 4);
         SetLe32(b, 12, Le32(b, 12) - 4);
     },
     "corrupt or truncated"},
    {"stream ends before its deflated size",
     [](std::vector<uint8_t>& b) {
         // Adds three zero bytes as in the padding test, but counts them in the header. The stream
         // then finishes three bytes before its stated end, which is an error and not padding.
         b.resize(b.size() + 3, 0);
         SetLe32(b, 12, Le32(b, 12) + 3);
     },
     "stream ends after"},
    {"inflated size too small", [](std::vector<uint8_t>& b) { SetLe32(b, 8, Le32(b, 8) - 1); }, "inflates to more"},
    {"inflated size too large", [](std::vector<uint8_t>& b) { SetLe32(b, 8, Le32(b, 8) + 1); }, "the header says"},
    {"corrupt stream", [](std::vector<uint8_t>& b) { b[kXamlResourceHeaderSize + 4] ^= 0xFF; }, "corrupt"},
    {"corrupt zlib header", [](std::vector<uint8_t>& b) { b[kXamlResourceHeaderSize] = 0; }, "corrupt"},
    {"empty text", [](std::vector<uint8_t>& b) { b = PackXamlResource(""); }, "empty markup"},
    {"inflated size over the bound", [](std::vector<uint8_t>& b) { SetLe32(b, 8, 0x7FFFFFFF); }, "16 MB"},
    {"deflated size over the bound", [](std::vector<uint8_t>& b) { SetLe32(b, 12, 0xFFFFFFFF); }, "16 MB"},
};

TEST(XamlResourceFormat, DamagedResourcesAreRefused) {
    const std::string text = "<Grid><TextBlock Text=\"Acquisition\"/><TextBlock Text=\"Voie A1\"/></Grid>";
    for (const DamageCase& c : kDamageCases) {
        std::vector<uint8_t> bytes = PackXamlResource(text);
        c.damage(bytes);
        // A copy of exactly the damaged size, so that the sanitizers see any read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        memcpy(exact.get(), bytes.data(), bytes.size());
        // A marker: a refused resource must leave the caller's string as it was, even if the fault
        // shows up only after part of the text has been inflated.
        std::string out = "unchanged";
        std::string error;
        // The "no data" case passes a null pointer with size 0, so the length has to be checked
        // before the magic is read.
        EXPECT_FALSE(UnpackXamlResource(bytes.empty() ? nullptr : exact.get(), bytes.size(), &out, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out, "unchanged") << c.what;
    }
}

TEST(XamlResourceTable, HoldsTheApplicationResources) {
    // An entry is found by type and id together: the same id 100 under the image type, and the
    // unused id 99 under the markup type, both give null below.
    const XamlResourceEntry* app = FindXamlResource(kXamlMarkupType, 100);
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(app->name, "App");
    // Compares addresses: both lookups must lead to the same row of the table, not merely to one
    // with equal contents.
    EXPECT_EQ(FindXamlResourceByName(kXamlMarkupType, "App"), app);
    EXPECT_EQ(FindXamlResource(kXamlImageType, 100), nullptr);
    EXPECT_EQ(FindXamlResource(kXamlMarkupType, 99), nullptr);

    std::string text;
    std::string error;
    ASSERT_TRUE(UnpackXamlResource(app->data, app->size, &text, &error)) << error;
    XamlNode root;
    ASSERT_TRUE(ParseXamlMarkup(text, "App.xaml", &root, &error)) << error;
    EXPECT_EQ(root.name, "ResourceDictionary");
    std::vector<std::string> keys;
    for (const XamlNode& child : root.children) {
        // Looks at the direct children of the dictionary and skips those without a key, such as
        // may stand there without being looked up by name.
        if (const std::string* key = FindXamlAttribute(child, "x:Key")) keys.push_back(*key);
    }
    for (const char* key : {"Button_DarkTheme", "RadioButtonGros", "CheckBoxGeante", "RepeatButtonStyleDark",
                            "Button_DarkTheme_Menu", "CheckBoxGrande", "BackGroundBrush", "SliderGrand",
                            "BorderBrushBlue", "TextBoxSpecial", "ListBoxGrand", "WindowBorderBrush",
                            "Button_DarkTheme_MenuP", "CheckBoxGrandeDark", "Button_DarkTheme_Group", "LED",
                            "TextBoxFocus", "TextBoxSaisie", "TextBoxColor", "ScrollViewerGrand", "ScrollBarGrande",
                            "TreeViewGrand"}) {
        // Requires these keys to be present but allows others beside them, so a new style in
        // App.xaml needs no change here, while renaming or dropping one of these does.
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
}

// Every packed markup resource unpacks and passes the schema, as the packer
// promised when it wrote the table.
TEST(XamlResourceTable, EveryMarkupEntryUnpacksAndValidates) {
    ASSERT_GT(XamlResourceCount(), 0u);
    // The index one past the last entry gives null instead of reading beyond the table.
    EXPECT_EQ(XamlResourceAt(XamlResourceCount()), nullptr);
    for (size_t i = 0; i < XamlResourceCount(); ++i) {
        const XamlResourceEntry* entry = XamlResourceAt(i);
        ASSERT_NE(entry, nullptr);
        // The name must lead back to this very row. Two rows of one type whose names differ only
        // in case or separators would fail here, since a lookup can return just one of them.
        EXPECT_EQ(FindXamlResourceByName(entry->type, entry->name), entry) << entry->name;
        // The remaining checks are for markup; other rows, such as images, hold no text to unpack
        // and parse.
        if (strcmp(entry->type, kXamlMarkupType) != 0) continue;
        EXPECT_EQ(FindXamlResource(entry->type, entry->id), entry) << entry->name;
        std::string text;
        std::string error;
        XamlNode root;
        ASSERT_TRUE(UnpackXamlResource(entry->data, entry->size, &text, &error)) << entry->name << ": " << error;
        ASSERT_TRUE(ParseXamlMarkup(text, entry->name, &root, &error)) << error;
        std::vector<std::string> errors;
        // The class check accepts any name, so this covers elements, attributes and structure but
        // does not notice a user control whose class does not exist.
        EXPECT_TRUE(ValidateXamlTree(root, entry->name, [](const std::string&) { return true; }, &errors))
            << (errors.empty() ? "" : errors[0]);
    }
}

TEST(XamlResourceTable, NamesMatchWithoutCaseAndSeparatorDifferences) {
    static const uint8_t kBytes[1] = {0};
    // A small table of its own keeps the matching rules independent of the resources built into
    // the program. The one-byte data is never unpacked; only type and name matter here.
    const XamlResourceEntry table[] = {
        {kXamlMarkupType, 113, "Page_Garde", kBytes, 1},
        {kXamlImageType, 0, "images/logo.png", kBytes, 1},
        {kXamlImageType, 0, "images/Voies/A1.png", kBytes, 1},
    };
    struct Case {
        const char* type;
        const char* name;
        int index;  // -1: not found
    };
    // Case and the direction of slashes are ignored, and one leading separator is skipped but not
    // two. Otherwise the whole name must match: "images/logo.pn" is too short, "images/logo.png2"
    // too long, and "logo.png" lacks its folder. The type has to fit as well, so "Page_Garde" is
    // not found among the images.
    const Case cases[] = {
        {kXamlImageType, "images/logo.png", 1},
        {kXamlImageType, "Images/Logo.PNG", 1},
        {kXamlImageType, "/Images/logo.png", 1},
        {kXamlImageType, "\\images\\logo.png", 1},
        {kXamlImageType, "IMAGES\\VOIES/a1.png", 2},
        {kXamlImageType, "images/logo.pn", -1},
        {kXamlImageType, "images/logo.png2", -1},
        {kXamlImageType, "//images/logo.png", -1},
        {kXamlImageType, "logo.png", -1},
        {kXamlImageType, "Page_Garde", -1},
        {kXamlMarkupType, "page_garde", 0},
        {kXamlMarkupType, "images/logo.png", -1},
        {"XAML", "images/logo.png", -1},
        {kXamlImageType, "", -1},
    };
    for (const Case& c : cases) {
        const XamlResourceEntry* found = FindXamlResourceByNameIn(table, 3, c.type, c.name);
        EXPECT_EQ(found, c.index < 0 ? nullptr : &table[c.index]) << c.type << " " << c.name;
    }
    // A null name is an ordinary miss and must not be read.
    EXPECT_EQ(FindXamlResourceByNameIn(table, 3, kXamlImageType, nullptr), nullptr);
    // The built-in table follows the same rules: "/app" has its separator skipped and matches
    // "App", the entry with id 100.
    EXPECT_EQ(FindXamlResourceByName(kXamlMarkupType, "/app"), FindXamlResource(kXamlMarkupType, 100));
}

}  // namespace
