// The file window's names, sizes, labels and paths, as tables of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "ui/files/file_paths.h"

namespace {

// The size cases leave the language at 4, so the global is set back to 0 on both sides of a test.
class FilePaths : public ::testing::Test {
protected:
    void SetUp() override { gSavedState.Language = 0; }
    void TearDown() override { gSavedState.Language = 0; }
};

// Recordings are told apart by exact case: rec and Rec are two kinds, and REC or rEc is neither.
// The text after the last dot of the last path part decides, so a.rec.txt and a dot in a folder
// name give no recording, while .png with nothing before the dot is an image.
TEST_F(FilePaths, KindsByExtension) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"essai.rec", kFileKindRecording},       {"essai.Rec", kFileKindAnalysisRecording},
        {"essai.REC", kFileKindUnknown},          {"essai.rEc", kFileKindUnknown},
        {"photo.JPEG", kFileKindImage},           {"photo.bmp", kFileKindImage},
        {"photo.TiFf", kFileKindImage},           {"Mesure.CNF", kFileKindConfiguration},
        {"Mesure.cnf", kFileKindConfiguration},   {"sans extension", kFileKindUnknown},
        {"a.rec.txt", kFileKindUnknown},          {"dossier.rec\\x.txt", kFileKindUnknown},
        {"", kFileKindUnknown},                   {".png", kFileKindImage},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileKind(c.name), c.kind) << c.name;
    EXPECT_STREQ(FileKindIcon(kFileKindUnknown), "\\FLASHDISK\\Pictures\\interrogation.png");
    EXPECT_STREQ(FileKindIcon(kFileKindAnalysisRecording), "\\FLASHDISK\\Pictures\\ModeEPA.png");
}

// The size is divided by 1024 until it is below that or the giga step is reached: 30458 / 1024 =
// 29.74 kilo, while 5 << 40 stays in giga as 5120.00. Plain bytes have a blank in place of the
// prefix, hence the two spaces.
TEST_F(FilePaths, SizesInPowersOf1024WithTheLanguagesUnit) {
    const struct {
        uint64_t bytes;
        int language;
        const char* text;
    } cases[] = {
        {30458, 0, "29.74 ko"},
        {512, 0, "512.00  o"},
        {0, 0, "0.00  o"},
        {1023, 1, "1023.00  B"},
        {1024, 1, "1.00 kB"},
        {1048576, 2, "1.00 MB"},
        {1610612736ull, 3, "1.50 Gb"},
        {5ull << 40, 4, "5120.00 Go"},
    };
    for (const auto& c : cases) {
        gSavedState.Language = static_cast<uint8_t>(c.language);
        EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
    }
}

// With n separators in the path, the label gets 2n - 3 tabs: two give one tab, three give three,
// four give five. The medium's own item passes an empty path and keeps its text without tabs or
// arrow.
TEST_F(FilePaths, FolderLabelsIndentByDepth) {
    EXPECT_EQ(FolderItemLabel(u"\\SD card\\", ""), u"\\SD card\\");
    EXPECT_EQ(FolderItemLabel(u"Essais", "\\SD card\\Essais"), u"\t\u25BAEssais");
    EXPECT_EQ(FolderItemLabel(u"Serie", "\\SD card\\Essais\\Serie"), u"\t\t\t\u25BASerie");
    EXPECT_EQ(FolderItemLabel(u"x", "\\USB HD\\a\\b\\x"), u"\t\t\t\t\t\u25BAx");
}

// Nine forbidden characters become underscores and the name is cut to 16, so twenty digits keep
// their first sixteen. Dots are kept, because ..\..\x is a single name once its separators are
// replaced. A refused name is left as typed.
TEST_F(FilePaths, TypedNamesAreCleanedAndRefusedWhenTheyNameNoFile) {
    const struct {
        const char* typed;
        bool accepted;
        const char* name;
    } cases[] = {
        {"a/b:c", true, "a_b_c"},
        {"Mesure", true, "Mesure"},
        {"12345678901234567890", true, "1234567890123456"},
        {"\\/:*?\"<>|", true, "_________"},
        {"..\\..\\x", true, ".._.._x"},
        {"", false, ""},
        {".", false, "."},
        {"..", false, ".."},
    };
    for (const auto& c : cases) {
        std::string name = c.typed;
        EXPECT_EQ(SanitiseName(&name), c.accepted) << c.typed;
        EXPECT_EQ(name, c.name) << c.typed;
    }
}

// FromSecondSeparator drops the medium and gives a lone separator when nothing follows it.
// CopyPrefixBefore gives an empty text both when the mark is absent and when it comes first, so a
// caller cannot tell the two apart.
TEST_F(FilePaths, PathPartsAndMediumConfinement) {
    EXPECT_EQ(FromSecondSeparator("\\SD card\\Essais\\Mesure.cnf"), "\\Essais\\Mesure.cnf");
    EXPECT_EQ(FromSecondSeparator("\\SD card\\Essais\\"), "\\Essais\\");
    EXPECT_EQ(FromSecondSeparator("\\SD card\\"), "\\");
    EXPECT_EQ(FromSecondSeparator("\\SD card"), "\\");
    EXPECT_EQ(PatternFolder("\\SD card\\Essais\\*"), "\\SD card\\Essais\\");
    EXPECT_EQ(PatternPath("\\SD card\\Essais\\*"), "\\SD card\\Essais");
    EXPECT_EQ(ExtractFileName("\\SD card\\Essais\\Mesure.cnf"), "Mesure.cnf");
    EXPECT_EQ(ExtractFileName("Mesure"), "Mesure");
    EXPECT_EQ(ExtractFileNameW(u"\\USB HD\\x\\essai"), u"essai");
    EXPECT_EQ(CopyPrefixBefore(u"essai_0001.rec", u"_0"), u"essai");
    EXPECT_EQ(CopyPrefixBefore(u"essai", u"_0"), u"");
    EXPECT_EQ(CopyPrefixBefore(u"_0essai", u"_0"), u"");
    EXPECT_EQ(ExtensionOf("a.b.cnf"), "cnf");
    EXPECT_EQ(ExtensionOf("abc"), "");
    // The medium's name matches in either case but must end at a separator, so SD cards is another
    // medium. A step of one or two dots, or a colon, refuses the path.
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"\\SD card", true},
        {"\\SD card\\Essais\\a.cnf", true},
        {"\\sd CARD\\a", true},
        {"\\SD cards\\a", false},
        {"\\USB HD\\a", false},
        {"\\SD card\\..\\FlashDisk\\qes580.cnf", false},
        {"\\SD card\\a\\.\\b", false},
        {"\\SD card\\C:\\x", false},
        {"\\SD card\\a/../../b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PathInsideMedium(c.path, "\\SD card"), c.inside) << c.path;
    // The medium and its separators take 9 characters: 251 more make 260 and are refused, 250 make
    // 259 and pass.
    EXPECT_FALSE(PathInsideMedium("\\SD card\\" + std::string(251, 'a'), "\\SD card"));
    EXPECT_TRUE(PathInsideMedium("\\SD card\\" + std::string(250, 'a'), "\\SD card"));
}

TEST_F(FilePaths, NewestFirstAndTiesInListingOrder) {
    // The higher third field comes first: 300, 200, 100. The fourth breaks the tie of d and b,
    // while a, c and f, equal in both, keep their listing order.
    std::vector<ListedFile> files = {
        {"a", 1, 100, 0}, {"b", 1, 300, 0}, {"c", 1, 100, 0}, {"d", 1, 300, 5}, {"e", 1, 200, 0}, {"f", 1, 100, 0},
    };
    SortNewestFirst(&files);
    std::string order;
    for (const ListedFile& f : files) order += f.name;
    EXPECT_EQ(order, "dbeacf");
}

}  // namespace

namespace {

// Names of any bytes, up to 300, through every routine: each answer keeps
// the routine's promise whatever it was given.
TEST(FilePathsProperties, NamesOfAnyBytesKeepTheRoutinesPromises) {
    // A xorshift generator with a fixed seed gives the same names on each run, so a failure can be
    // repeated. The state must not be zero, or it would stay zero.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const char alphabet[] = "\\/:*?\"<>|.. aZ\t\x01\xE9\xFF" "rec" "Rec" "cnf";
    for (int round = 0; round < 20000; ++round) {
        std::string name(next() % 301, '\0');
        // Three characters in four come from the alphabet, which is rich in separators, dots and
        // extension letters; the fourth can be any byte, zero included. The - 1 leaves out the
        // literal's terminating zero.
        for (char& c : name) c = (next() & 3) ? alphabet[next() % (sizeof alphabet - 1)] : static_cast<char>(next());
        std::string cleaned = name;
        if (SanitiseName(&cleaned)) {
            EXPECT_LE(cleaned.size(), kTypedNameLength);
            EXPECT_EQ(cleaned.find_first_of("\\/:*?\"<>|"), std::string::npos);
            EXPECT_TRUE(cleaned != "" && cleaned != "." && cleaned != "..");
            // A cleaned name never leads out of the folder it is put in.
            EXPECT_TRUE(PathInsideMedium("\\SD card\\" + cleaned, "\\SD card")) << cleaned;
        }
        const std::string path = "\\SD card" + name;
        if (PathInsideMedium(path, "\\SD card")) {
            EXPECT_LE(path.size(), kFileWindowMaxPath);
            EXPECT_EQ(path.find("\\..\\"), std::string::npos);
            // A final .. has no separator after it and escapes the search above. The size test
            // keeps substr from starting past the end.
            EXPECT_NE(path.substr(path.size() >= 3 ? path.size() - 3 : 0), "\\..");
        }
        const int kind = GetFileKind(name);
        EXPECT_TRUE(kind >= kFileKindUnknown && kind <= kFileKindAnalysisRecording);
        EXPECT_LE(ExtractFileName(name).size(), name.size());
        // The lone separator returned for a short path can be longer than an empty name, hence the
        // minimum of 1.
        EXPECT_LE(FromSecondSeparator(name).size(), std::max<size_t>(name.size(), 1));
        EXPECT_LE(PatternPath(name).size(), name.size());
        const std::u16string wide(name.begin(), name.end());
        const std::u16string label = FolderItemLabel(wide, name);
        EXPECT_GE(label.size(), wide.size());
        EXPECT_LE(label.size(), wide.size() + 2 * std::min<size_t>(name.size(), 1000) + 2);
        EXPECT_LE(CopyPrefixBefore(wide, u"_").size(), wide.size());
    }
}

}  // namespace
