// Multi-strings, value sizes as the platform counts them, and the keys
// below a key: what the network settings and the forgetting of stored
// wireless networks rely on.
#include <string>
#include <vector>

#include "tests/platform/registry/registry_fixture.h"

namespace {

using Items = std::vector<std::string>;

struct ListCase {
    const char* name;
    Items items;
    uint32_t platformBytes;  // UTF-16, a zero after each item
};

const ListCase kLists[] = {
    {"OneAddress", {"192.168.1.10"}, 26},
    {"TwoItems", {"a", "bc"}, 10},
    {"EmptyItem", {""}, 2},
    {"NoItems", {}, 0},
    {"HighBytes", {"caf\xE9", "%00"}, 18},
};

TEST_F(RegistryTest, MultiStringsRoundTripThroughTheFileWithTheirSizes) {
    RegKey* key = Create("Comm\\Lists");
    for (const ListCase& c : kLists) ASSERT_EQ(RegSetMultiString(key, c.name, c.items), kRegOk) << c.name;
    Reload();
    key = Open("Comm\\Lists");
    ASSERT_NE(key, nullptr);
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        // The outputs start with wrong content, here and for type and bytes below, so a getter
        // that appends or leaves them untouched is noticed. It matters most for the empty list.
        Items items = {"stale"};
        ASSERT_EQ(RegGetMultiString(key, c.name, &items), kRegOk);
        EXPECT_EQ(items, c.items);
        RegType type = kRegString;
        ASSERT_EQ(RegGetType(key, c.name, &type), kRegOk);
        EXPECT_EQ(type, kRegMultiString);
        uint32_t bytes = 1;
        ASSERT_EQ(RegGetDataSize(key, c.name, &bytes), kRegOk);
        EXPECT_EQ(bytes, c.platformBytes);
    }
    // The zero that ends an item appears in the file as %00, which keeps the file printable.
    EXPECT_NE(ReadHost(HostFile("registry.dat")).find("\"OneAddress\" = multi \"192.168.1.10%00\"\n"),
              std::string::npos);
}

// Strings and multi-strings are separate types in both directions; neither getter converts.
TEST_F(RegistryTest, AMultiStringIsNotAStringAndTakesNoZeroInsideAnItem) {
    RegKey* key = Create("Comm\\Lists");
    ASSERT_EQ(RegSetMultiString(key, "List", {"one"}), kRegOk);
    ASSERT_EQ(RegSetString(key, "Text", "one"), kRegOk);
    std::string text;
    Items items;
    EXPECT_EQ(RegGetString(key, "List", &text), kRegWrongType);
    EXPECT_EQ(RegGetMultiString(key, "Text", &items), kRegWrongType);
    EXPECT_EQ(RegGetMultiString(key, "Missing", &items), kRegNotFound);
    // The explicit length puts a real zero between a and b. Since a zero ends an item, the text
    // could not be told from two items and is refused.
    EXPECT_EQ(RegSetMultiString(key, "Bad", {std::string("a\0b", 3)}), kRegInvalidParameter);
    EXPECT_EQ(RegGetMultiString(key, "List", nullptr), kRegInvalidParameter);
}

TEST_F(RegistryTest, DataSizesCountWideTextsNumbersAndBlocks) {
    RegKey* key = Create("Drivers\\BuiltIn\\USBOTG");
    ASSERT_EQ(RegSetString(key, "Dll", "libnvusbotg.dll"), kRegOk);
    ASSERT_EQ(RegSetNumber(key, "Index", 1), kRegOk);
    ASSERT_EQ(RegSetBinary(key, "Block", "abc", 3), kRegOk);
    // Texts are counted as UTF-16 with their final zero: "libnvusbotg.dll" has 15 characters, so
    // (15 + 1) * 2 = 32. Numbers take 4 bytes, and blocks count their raw bytes with nothing
    // added.
    const struct {
        const char* name;
        uint32_t bytes;
    } cases[] = {{"Dll", 32}, {"Index", 4}, {"Block", 3}};
    for (const auto& c : cases) {
        uint32_t bytes = 0;
        ASSERT_EQ(RegGetDataSize(key, c.name, &bytes), kRegOk) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    uint32_t bytes = 0;
    EXPECT_EQ(RegGetDataSize(key, "Missing", &bytes), kRegNotFound);
}

TEST_F(RegistryTest, SubKeysAreCountedAndNamedInTheOrderTheyWereMade) {
    RegKey* interfaces = Create("SOFTWARE\\Microsoft\\Wlansvc\\Interfaces");
    // {B} is made before {A}, so sorting by name would give another order than the expected one.
    // The levels below {B} must not be counted: only direct children are, which makes 2.
    Create("SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\{B}\\Profiles\\Lab");
    Create("SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\{A}");
    uint32_t count = 0;
    ASSERT_EQ(RegCountSubKeys(interfaces, &count), kRegOk);
    EXPECT_EQ(count, 2u);
    std::string name;
    ASSERT_EQ(RegGetSubKeyName(interfaces, 0, &name), kRegOk);
    EXPECT_EQ(name, "{B}");
    ASSERT_EQ(RegGetSubKeyName(interfaces, 1, &name), kRegOk);
    EXPECT_EQ(name, "{A}");
    // Valid indexes run from 0 to count - 1; the first one past the end gives kRegNoMoreItems, so
    // a caller can loop until it sees that.
    EXPECT_EQ(RegGetSubKeyName(interfaces, 2, &name), kRegNoMoreItems);
    ASSERT_EQ(RegDeleteKey(interfaces, "{B}"), kRegOk);
    ASSERT_EQ(RegCountSubKeys(interfaces, &count), kRegOk);
    EXPECT_EQ(count, 1u);
    Reload();
    // Deleting {B} took the keys below it along, and the file agrees after the reload.
    EXPECT_EQ(Open("SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\{B}\\Profiles"), nullptr);
    EXPECT_NE(Open("SOFTWARE\\Microsoft\\Wlansvc\\Interfaces\\{A}"), nullptr);
}

}  // namespace
