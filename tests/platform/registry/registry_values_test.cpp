// Values of every type and keys of every name survive a reload byte for byte;
// names match without regard to ASCII case; the wrong type or a missing name
// is an error, never a converted value.
#include <thread>

#include "registry_fixture.h"

namespace {

// The type decides which of the last two fields counts: number for kRegNumber, bytes for the
// others.
struct ValueCase {
    const char* name;
    RegType type;
    std::string bytes;  // strings and binary blocks
    uint32_t number;
};

std::string AllByteValues() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// A linear congruential generator modulo 2^32 with a fixed start, so each run gets the same block
// and a failure can be repeated. The top byte is used because the low bits of such a generator
// repeat after short cycles. The first state is 3554416254, so the first byte is 0xD3.
std::string PseudoRandomBlock(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// All cases go into one key, so their names must differ by more than ASCII case. The texts and the
// last name use characters with a meaning in the file, such as quotes, brackets, percent signs and
// line ends. "WithNul" takes an explicit length so that its inner and final zeros both count. The
// numbers include both ends of the 32-bit range.
std::vector<ValueCase> ValueCases() {
    return {
        {"EmptyText", kRegString, "", 0},
        {"WithNul", kRegString, std::string("a\0b\0", 4), 0},
        {"HighBytes", kRegString, "caf\xE9 \x80\xFF", 0},
        {"Delimiters", kRegString, "%41 \"q\" \\ [k] = \n\r\t end ", 0},
        {"", kRegString, "the default value", 0},
        {"Zero", kRegNumber, "", 0},
        {"AllOnes", kRegNumber, "", 0xFFFFFFFFu},
        {"Port", kRegNumber, "", 8080},
        {"EmptyBlock", kRegBinary, "", 0},
        {"EveryByte", kRegBinary, AllByteValues(), 0},
        {"LargeBlock", kRegBinary, PseudoRandomBlock(300000), 0},
        {"odd \"name\" = %20\n\xE9", kRegNumber, "", 7},
    };
}

// Whatever is neither number nor string is written as a block, so a case of a further type needs
// its own branch here and in ExpectCase().
RegError SetCase(RegKey* key, const ValueCase& c) {
    if (c.type == kRegNumber) return RegSetNumber(key, c.name, c.number);
    if (c.type == kRegString) return RegSetString(key, c.name, c.bytes);
    return RegSetBinary(key, c.name, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
}

// Checks the stored type before the value. A failed assertion leaves only this function, so the
// caller's loop goes on with the next case.
void ExpectCase(RegKey* key, const ValueCase& c) {
    RegType type = kRegString;
    ASSERT_EQ(RegGetType(key, c.name, &type), kRegOk);
    EXPECT_EQ(type, c.type);
    if (c.type == kRegNumber) {
        // Starts at 1 so that the "Zero" case cannot pass on an untouched variable; "stale" below
        // does the same for the empty text and block.
        uint32_t number = 1;
        ASSERT_EQ(RegGetNumber(key, c.name, &number), kRegOk);
        EXPECT_EQ(number, c.number);
        return;
    }
    std::string bytes = "stale";
    ASSERT_EQ(c.type == kRegString ? RegGetString(key, c.name, &bytes) : RegGetBinary(key, c.name, &bytes), kRegOk);
    EXPECT_EQ(bytes, c.bytes);
}

TEST_F(RegistryTest, EveryValueTypeRoundTripsThroughTheFile) {
    const std::vector<ValueCase> cases = ValueCases();
    RegKey* key = Create("Software\\Values");
    for (const ValueCase& c : cases) ASSERT_EQ(SetCase(key, c), kRegOk) << c.name;
    Reload();
    key = Open("Software\\Values");
    ASSERT_NE(key, nullptr);
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCase(key, c);
    }
}

TEST_F(RegistryTest, KeyNamesRoundTripThroughTheFile) {
    // Only backslashes separate levels, so "/", "/FileSystem" and "/WebService" are three keys
    // below HTTPD. The sixth path has two levels whose names contain bytes above 0x7F.
    const char* const paths[] = {
        "Comm\\HTTPD\\/",
        "Comm\\HTTPD\\/FileSystem",
        "Comm\\HTTPD\\/WebService",
        "SD card\\Folder with spaces",
        "odd%41[name]\"=",
        "caf\xE9\\\x80\xFF",
        "Empty\\Keys\\Are\\Kept",
    };
    // Each key stores its own path, so keys that were swapped or merged in the file would show
    // after the reload.
    for (const char* path : paths) RegSetString(Create(path), "Path", path);
    // The same path under the other root holds another value, which shows that the file keeps the
    // roots apart.
    RegSetString(Create("Comm\\HTTPD", kRegCurrentUser), "Path", "user");
    Reload();
    for (const char* path : paths) {
        RegKey* key = Open(path);
        ASSERT_NE(key, nullptr) << path;
        EXPECT_EQ(StringOf(key, "Path"), path);
    }
    EXPECT_EQ(StringOf(Open("Comm\\HTTPD", kRegCurrentUser), "Path"), "user");
    // "/" was made below kRegLocalMachine only and must not appear here.
    EXPECT_EQ(Open("Comm\\HTTPD\\/", kRegCurrentUser), nullptr);
}

TEST_F(RegistryTest, PathsSplitOnBackslashesOnlyAndIgnoreCase) {
    Create("Comm\\HTTPD\\/FileSystem");
    Create("Caf\xE9");
    struct Lookup {
        const char* path;
        RegError expected;
    };
    // Extra backslashes at the start, in the middle or at the end add no levels, while a forward
    // slash is part of a name. 0xE9 and 0xC9 are the two cases of one letter in Latin-1, yet they
    // do not match.
    const Lookup lookups[] = {
        {"Comm\\HTTPD\\/FileSystem", kRegOk},
        {"\\Comm\\\\HTTPD\\/FileSystem\\", kRegOk},
        {"COMM\\httpd\\/filesystem", kRegOk},
        {"Comm\\HTTPD", kRegOk},  // parents are created with the key
        {"", kRegOk},             // the root itself
        {"Comm\\HTTPD\\FileSystem", kRegNotFound},
        {"Comm\\HTTPD\\/", kRegNotFound},
        {"Comm/HTTPD", kRegNotFound},
        {"Comm\\HTTPD/FileSystem", kRegNotFound},
        {"CAF\xE9", kRegOk},
        {"Caf\xC9", kRegNotFound},  // only ASCII letters fold
    };
    for (const Lookup& lookup : lookups) {
        // Starts as a non-null dummy, so the check below proves that a failed open sets the handle
        // to null.
        RegKey* key = reinterpret_cast<RegKey*>(1);
        RegError error = RegOpenKey(kRegLocalMachine, lookup.path, &key);
        EXPECT_EQ(error, lookup.expected) << lookup.path;
        EXPECT_EQ(key != nullptr, lookup.expected == kRegOk) << lookup.path;
        // Only a handle from a successful open may be kept, because TearDown() closes everything
        // in the list.
        Keep(error == kRegOk ? key : nullptr);
    }
}

// The second create opens the existing key and the second set changes the existing value. Both use
// capitals, and neither may alter the spelling in the file.
TEST_F(RegistryTest, FirstSpellingOfANameIsKept) {
    RegSetNumber(Create("Software\\Qes"), "Volume", 3);
    RegKey* again = Create("SOFTWARE\\QES");
    ASSERT_EQ(RegSetNumber(again, "VOLUME", 5), kRegOk);
    EXPECT_EQ(NumberOf(Open("software\\qes"), "volume"), 5u);
    const std::string file = ReadHost(HostFile("registry.dat"));
    EXPECT_NE(file.find("\\Software\\Qes]"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Volume\""), std::string::npos) << file;
    // The closing bracket ties the search to a key line; "QES" alone would also match the magic
    // line.
    EXPECT_EQ(file.find("QES]"), std::string::npos) << file;
    EXPECT_EQ(file.find("VOLUME"), std::string::npos) << file;
}

TEST_F(RegistryTest, ReadingAnotherTypeOrAMissingNameFails) {
    RegKey* key = Create("Types");
    RegSetString(key, "Text", "x");
    RegSetNumber(key, "Number", 1);
    RegSetBinary(key, "Block", "b", 1);
    struct Read {
        const char* name;
        RegType as;
        RegError expected;
    };
    // Each stored type is read as the two others, then as itself. The empty name is the key's
    // default value, which nobody has set here, so it is missing like any other name.
    const Read reads[] = {
        {"Text", kRegNumber, kRegWrongType},   {"Text", kRegBinary, kRegWrongType},
        {"Number", kRegString, kRegWrongType}, {"Number", kRegBinary, kRegWrongType},
        {"Block", kRegString, kRegWrongType},  {"Block", kRegNumber, kRegWrongType},
        {"Text", kRegString, kRegOk},          {"NUMBER", kRegNumber, kRegOk},
        {"block", kRegBinary, kRegOk},         {"Missing", kRegString, kRegNotFound},
        {"Missing", kRegNumber, kRegNotFound}, {"", kRegBinary, kRegNotFound},
    };
    for (const Read& read : reads) {
        std::string bytes;
        uint32_t number = 0;
        // One getter is called per row, chosen by the type asked for and not by the type stored.
        RegError error = read.as == kRegNumber   ? RegGetNumber(key, read.name, &number)
                         : read.as == kRegString ? RegGetString(key, read.name, &bytes)
                                                 : RegGetBinary(key, read.name, &bytes);
        EXPECT_EQ(error, read.expected) << read.name << " as " << read.as;
    }
    RegType type = kRegString;
    EXPECT_EQ(RegGetType(key, "Missing", &type), kRegNotFound);
}

TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatingMakesTheParents) {
    RegKey* key = reinterpret_cast<RegKey*>(1);
    EXPECT_EQ(RegOpenKey(kRegLocalMachine, "Nowhere", &key), kRegNotFound);
    EXPECT_EQ(key, nullptr);
    RegKey* leaf = Create("A\\B\\C");
    // Set to a dummy again, since the failed open above has just cleared it.
    key = reinterpret_cast<RegKey*>(1);
    EXPECT_EQ(RegOpenSubKey(leaf, "D", &key), kRegNotFound);
    EXPECT_EQ(key, nullptr);
    RegKey* a = Open("A");
    ASSERT_NE(a, nullptr);
    // A relative path may span several levels and ignores case as a full one does.
    ASSERT_EQ(RegOpenSubKey(a, "b\\c", &key), kRegOk);
    ASSERT_EQ(RegSetNumber(Keep(key), "N", 9), kRegOk);
    EXPECT_EQ(NumberOf(leaf, "N"), 9u);  // both handles name one key
    ASSERT_EQ(RegCreateSubKey(a, "B\\E", &key), kRegOk);
    Keep(key);
    EXPECT_NE(Open("A\\B\\E"), nullptr);
    // A key made under one root does not exist under the other.
    EXPECT_EQ(Open("A", kRegCurrentUser), nullptr);
}

TEST_F(RegistryTest, BadArgumentsAreRefused) {
    RegKey* key = Create("Args");
    RegKey* out = nullptr;
    std::string bytes;
    uint32_t number = 0;
    EXPECT_EQ(RegOpenKey(kRegLocalMachine, "Args", nullptr), kRegInvalidParameter);
    // 7 and -1 lie past either end of the known roots.
    EXPECT_EQ(RegOpenKey(static_cast<RegRoot>(7), "Args", &out), kRegInvalidParameter);
    EXPECT_EQ(RegCreateKey(static_cast<RegRoot>(-1), "Args", &out), kRegInvalidParameter);
    EXPECT_EQ(RegOpenSubKey(nullptr, "Args", &out), kRegInvalidParameter);
    EXPECT_EQ(RegCreateSubKey(nullptr, "Args", &out), kRegInvalidParameter);
    EXPECT_EQ(RegSetString(nullptr, "V", "x"), kRegInvalidParameter);
    // A null block is refused when its size is not zero.
    EXPECT_EQ(RegSetBinary(key, "V", nullptr, 4), kRegInvalidParameter);
    EXPECT_EQ(RegGetString(key, "V", nullptr), kRegInvalidParameter);
    EXPECT_EQ(RegGetNumber(nullptr, "V", &number), kRegInvalidParameter);
    EXPECT_EQ(RegDeleteValue(nullptr, "V"), kRegInvalidParameter);
    // Neither an empty path nor one of backslashes alone names a child, and a key cannot be
    // deleted through its own handle.
    EXPECT_EQ(RegDeleteKey(key, ""), kRegInvalidParameter);
    EXPECT_EQ(RegDeleteKey(key, "\\\\"), kRegInvalidParameter);
    EXPECT_EQ(RegFlushKey(nullptr), kRegInvalidParameter);
    EXPECT_EQ(RegistryLoad(""), kRegInvalidParameter);
    EXPECT_EQ(RegGetBinary(key, "V", &bytes), kRegNotFound);  // nothing above was stored
}

TEST_F(RegistryTest, DeletedValuesAreGoneAfterAReload) {
    RegKey* key = Create("Delete");
    RegSetNumber(key, "First", 1);
    RegSetNumber(key, "Second", 2);
    // Deleting ignores case as reading does, so the second attempt under the first spelling finds
    // nothing left.
    ASSERT_EQ(RegDeleteValue(key, "FIRST"), kRegOk);
    EXPECT_EQ(RegDeleteValue(key, "First"), kRegNotFound);
    Reload();
    key = Open("Delete");
    uint32_t number = 0;
    EXPECT_EQ(RegGetNumber(key, "First", &number), kRegNotFound);
    EXPECT_EQ(NumberOf(key, "Second"), 2u);
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndKillsItsHandles) {
    RegKey* tree = Create("Tree");
    RegKey* leaf = Create("Tree\\Branch\\Leaf");
    RegSetString(leaf, "Fruit", "apple");
    RegSetNumber(Create("Tree\\Trunk"), "Rings", 40);
    ASSERT_EQ(RegDeleteKey(tree, "BRANCH"), kRegOk);
    EXPECT_EQ(RegDeleteKey(tree, "Branch"), kRegNotFound);
    // Made before the old handle is tried: a handle that merely looked up its path again would now
    // find this key, and the calls below would succeed.
    Create("Tree\\Branch\\Leaf");  // a new key of the same name is another key

    std::string text;
    uint32_t number = 0;
    RegType type = kRegString;
    RegKey* out = nullptr;
    EXPECT_EQ(RegGetString(leaf, "Fruit", &text), kRegNotFound);
    EXPECT_EQ(RegGetNumber(leaf, "Fruit", &number), kRegNotFound);
    EXPECT_EQ(RegGetType(leaf, "Fruit", &type), kRegNotFound);
    // The writing calls must fail too, or "pear" would end up in the new key.
    EXPECT_EQ(RegSetString(leaf, "Fruit", "pear"), kRegNotFound);
    EXPECT_EQ(RegDeleteValue(leaf, "Fruit"), kRegNotFound);
    EXPECT_EQ(RegOpenSubKey(leaf, "", &out), kRegNotFound);
    EXPECT_EQ(RegCreateSubKey(leaf, "Bud", &out), kRegNotFound);
    EXPECT_EQ(RegDeleteKey(leaf, "Bud"), kRegNotFound);
    EXPECT_EQ(RegFlushKey(leaf), kRegNotFound);
    // The failed open and create left no handle behind.
    EXPECT_EQ(out, nullptr);
    // The parent's handle is unaffected by the deletion below it.
    EXPECT_EQ(RegFlushKey(tree), kRegOk);

    Reload();
    RegKey* newLeaf = Open("Tree\\Branch\\Leaf");
    ASSERT_NE(newLeaf, nullptr);
    // The new leaf has neither the old "apple" nor the refused "pear", and the sibling Trunk kept
    // its value.
    EXPECT_EQ(RegGetString(newLeaf, "Fruit", &text), kRegNotFound);
    EXPECT_EQ(NumberOf(Open("Tree\\Trunk"), "Rings"), 40u);
}

TEST_F(RegistryTest, HandlesExpireWhenTheRegistryIsUnloaded) {
    RegKey* key = Create("Session");
    RegSetNumber(key, "Count", 1);
    // The same key comes back from the file, yet the old handle stays expired; only a fresh open
    // reaches it.
    Reload();
    uint32_t number = 0;
    EXPECT_EQ(RegGetNumber(key, "Count", &number), kRegNotFound);
    EXPECT_EQ(NumberOf(Open("Session"), "Count"), 1u);
}

TEST_F(RegistryTest, WithoutAFileChangesStayInMemory) {
    // After an unload no file is attached, so changes succeed and can be read back, but nothing is
    // written.
    RegistryUnload();
    RegSetString(Create("Memory"), "Only", "here");
    EXPECT_EQ(StringOf(Open("memory"), "only"), "here");
    EXPECT_FALSE(std::filesystem::exists(HostFile("registry.dat")));
}

// The threads race to create the shared parent "Threads" and to save their changes, then each
// fills its own subkey. All 4 * 20 = 80 values must be in the file at the end.
TEST_F(RegistryTest, ThreadsChangingTheRegistryLoseNothing) {
    constexpr int kThreads = 4;
    constexpr uint32_t kValues = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop moves on while the thread starts.
        threads.emplace_back([t] {
            RegKey* key = nullptr;
            std::string path = "Threads\\T" + std::to_string(t);
            // Uses the plain call and closes the handle itself: Create() would add to open_, a
            // vector that several threads may not change at once. A thread that fails here just
            // returns, and the null check after the reload reports it.
            if (RegCreateKey(kRegLocalMachine, path.c_str(), &key) != kRegOk) return;
            // The last digit names the thread, so a value that landed in the wrong key would show:
            // V19 of T3 is 19 * 10 + 3 = 193.
            for (uint32_t i = 0; i < kValues; ++i) RegSetNumber(key, std::string("V").append(std::to_string(i)).c_str(), i * 10 + t);
            RegCloseKey(key);
        });
    }
    // All threads must have ended before the reload, which would expire the handles they still
    // use.
    for (std::thread& thread : threads) thread.join();
    Reload();
    for (int t = 0; t < kThreads; ++t) {
        RegKey* key = Open(("Threads\\T" + std::to_string(t)).c_str());
        ASSERT_NE(key, nullptr) << t;
        for (uint32_t i = 0; i < kValues; ++i) EXPECT_EQ(NumberOf(key, std::string("V").append(std::to_string(i)).c_str()), i * 10 + t);
    }
}

}  // namespace
