// The build-time packer, run on resource folders of its own in a temporary
// folder: what it accepts, what it writes and how it reports a fault.
#include <gtest/gtest.h>
#include <cairo.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/xaml/xaml_resource.h"

namespace {

namespace fs = std::filesystem;

// The fixture writes a minimal resource folder, a test adds or replaces files in it, and Pack runs
// the packer as a separate process. Pack leaves the exit status, the messages and the generated
// C++ source for the test to compare. A good folder is checked down to the bytes in the source,
// while faulty ones must give status 1 and an exact message or position. Files have to be written
// before Pack, and ResourceBytes reads the source from the latest Pack.
const char kManifest[] =
    "# test manifest\n"
    "100 App\n"
    "\n"
    "106 Status\n"
    "113 Page_Garde\n"
    "117 Page_Home\n";

const char kApp[] =
    "<ResourceDictionary xmlns='p' xmlns:x='x'>\n"
    "  <SolidColorBrush x:Key='BackGroundBrush' Color='#FF1C1C1C'/>\n"
    "</ResourceDictionary>\n";

// Binary mode keeps every byte, which the PNG comparison needs. A file that can't be opened gives
// an empty string, so an output that was never written reads as "".
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class XamlPackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and the string
        // then holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "qes_packer_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        Reset();
    }
    void TearDown() override { fs::remove_all(base_); }

    // The smallest resource folder that packs: the manifest and App.xaml.
    void Reset() {
        // Clears what an earlier case left behind, so that only the next case's file can be at
        // fault. The out.cpp beside this folder is not removed.
        fs::remove_all(base_ / "resources");
        Write("xaml/resources.txt", kManifest);
        Write("xaml/App.xaml", kApp);
    }

    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((base_ / "resources" / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the packer starts. An existing file is replaced.
        std::ofstream(base_ / "resources" / relative, std::ios::binary) << text;
    }
    // Stores a shared sample under a name the test chooses, so that a faulty sample can stand in
    // for a class the manifest lists.
    void CopyMarkup(const std::string& testFile, const std::string& relative) {
        Write(relative, ReadText(fs::path(QES_MARKUP_TEST_DIR) / testFile));
    }
    // Built from the same folder that Pack hands to the packer, so it can be matched letter for
    // letter with the paths in messages.
    std::string Path(const std::string& relative) const { return (base_ / "resources" / relative).string(); }

    // Runs the packer; its exit status, and its messages in errors_.
    int Pack() {
        const fs::path out = base_ / "out.cpp";
        // The quotes keep each path one word for the shell, and stderr goes to a file so that the
        // messages can be read back.
        const std::string command = std::string("'") + QES_XAML_PACKER + "' '" + out.string() + "' '" +
                                    (base_ / "resources").string() + "' 2>'" + (base_ / "errors.txt").string() + "'";
        const int status = std::system(command.c_str());
        errors_ = ReadText(base_ / "errors.txt");
        source_ = ReadText(out);
        // A command that did not end by exiting gives -1, which matches neither the 0 nor the 1
        // that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The bytes of kResourceN in the written source.
    std::vector<uint8_t> ResourceBytes(int index) const {
        // The bracket after the number keeps index 1 from matching kResource10.
        const std::string start = "kResource" + std::to_string(index) + "[] = {";
        size_t at = source_.find(start);
        std::vector<uint8_t> bytes;
        if (at == std::string::npos) return bytes;
        at += start.size();
        const size_t end = source_.find("};", at);
        while (at < end) {
            char* next = nullptr;
            // strtoul skips spaces and line breaks and stops at the comma. With "12,7" it reads
            // 12, steps past the comma, reads 7 and passes the end.
            const unsigned long value = strtoul(source_.c_str() + at, &next, 10);
            // No digits were read, as with blanks after a last comma, so the list is finished.
            if (next == source_.c_str() + at) break;
            bytes.push_back(static_cast<uint8_t>(value));
            at = next - source_.c_str() + 1;  // past the comma
        }
        return bytes;
    }

    fs::path base_;
    // This and source_ are replaced by every Pack.
    std::string errors_;
    std::string source_;
};

TEST_F(XamlPackerTest, PacksTheManifestsMarkupAndTheImages) {
    CopyMarkup("good_page.xaml", "xaml/Page_Garde.xaml");
    Write("images/README.md", "not an image, not packed\n");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    // Cairo writes the file but does not create its folder.
    fs::create_directories(base_ / "resources/images/Voies");
    ASSERT_EQ(cairo_surface_write_to_png(surface, Path("images/Voies/Logo.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    ASSERT_EQ(Pack(), 0) << errors_;
    EXPECT_EQ(errors_, "");
    // Manifest order, the missing classes (Status, Page_Home) left out, then the images.
    const size_t app = source_.find("{\"SLWE_XAML\", 100, \"App\", kResource0, sizeof kResource0}");
    // Resource numbers count packed files, not manifest rows: Page_Garde is third in the manifest
    // but gets 1, because Status has no file.
    const size_t page = source_.find("{\"SLWE_XAML\", 113, \"Page_Garde\", kResource1, sizeof kResource1}");
    const size_t image = source_.find("{\"XAML_RESOURCE\", 0, \"images/Voies/Logo.png\", kResource2, sizeof kResource2}");
    EXPECT_NE(app, std::string::npos) << source_.substr(0, 2000);
    EXPECT_NE(page, std::string::npos);
    EXPECT_NE(image, std::string::npos);
    EXPECT_EQ(source_.find("Status\""), std::string::npos);
    EXPECT_EQ(source_.find("README"), std::string::npos);
    // App, Page_Garde and the logo; the README is not counted.
    EXPECT_NE(source_.find("kXamlResourceTableCount = 3;"), std::string::npos);

    // The packed bytes are the markup's own text, and the image's file.
    const std::vector<uint8_t> packed = ResourceBytes(1);
    std::string text;
    std::string error;
    ASSERT_TRUE(UnpackXamlResource(packed.data(), packed.size(), &text, &error)) << error;
    EXPECT_EQ(text, ReadText(fs::path(QES_MARKUP_TEST_DIR) / "good_page.xaml"));
    const std::string png = ReadText(Path("images/Voies/Logo.png"));
    // The image is compared without unpacking, since its bytes are stored as they are in the file.
    EXPECT_EQ(ResourceBytes(2), std::vector<uint8_t>(png.begin(), png.end()));
}

TEST_F(XamlPackerTest, MarkupFaultsNameTheFileAndLine) {
    struct Case {
        const char* file;
        int line;
        const char* message;  // a part of it
    };
    const Case cases[] = {
        {"bad_xml.xaml", 5, "Start-end tags mismatch"},
        {"bad_element.xaml", 5, "unknown element <DataGrid>"},
        {"bad_attribute.xaml", 5, "unknown attribute 'Orientation' on <TextBlock>"},
        {"bad_user_control.xaml", 5, "unknown user-control class 'Page_Inconnue'"},
        {"duplicate_name.xaml", 7, "duplicate x:Name 'ButtonOk' (first at line 5)"},
    };
    for (const Case& c : cases) {
        // Page_Home is in the manifest, so the markup itself is the only fault. Each case
        // overwrites the one before.
        CopyMarkup(c.file, "xaml/Page_Home.xaml");
        EXPECT_EQ(Pack(), 1) << c.file;
        const std::string where = Path("xaml/Page_Home.xaml") + ":" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only there, so this tests that the
        // messages begin with the path and line.
        EXPECT_EQ(errors_.rfind(where, 0), 0u) << c.file << ": " << errors_;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << c.file << ": " << errors_;
        // This relies on no Pack having succeeded earlier in the same test, because an out.cpp
        // from such a run would still be read.
        EXPECT_EQ(source_, "") << "nothing is written on a fault";
    }
}

TEST_F(XamlPackerTest, FilesOutsideTheRulesAreRefused) {
    struct Case {
        const char* file;
        std::string content;
        std::string error;  // the first line of the messages
    };
    const Case cases[] = {
        {"xaml/Page_Inconnue.xaml", "<UserControl/>", Path("xaml/Page_Inconnue.xaml") +
                                                          ": Page_Inconnue.xaml is not listed in the manifest resources.txt"},
        {"xaml/App.xaml", "<Application/>", Path("xaml/App.xaml") +
                                                ":1: the root of App.xaml must be <ResourceDictionary>, not <Application>"},
        {"xaml/Page_Home.xaml", "<ResourceDictionary/>",
         Path("xaml/Page_Home.xaml") + ":1: the root of Page_Home.xaml must be <UserControl>, not <ResourceDictionary>"},
        // A user control may not use the application's resources as a class.
        {"xaml/Page_Home.xaml", "<UserControl>\n<QES:App/></UserControl>",
         Path("xaml/Page_Home.xaml") + ":2: unknown user-control class 'App' in <QES:App>"},
        {"images/logo.png", "GIF89a", Path("images/logo.png") + ": is not a PNG image (resources/images holds PNG files only)"},
        {"images/logo.bmp", "\x89PNG\r\n\x1a\n", Path("images/logo.bmp") + ": is not a PNG image (resources/images holds PNG files only)"},
    };
    for (const Case& c : cases) {
        // Without this, the unlisted page of the first case would still be there for all the later
        // ones.
        Reset();
        Write(c.file, c.content);
        EXPECT_EQ(Pack(), 1) << c.file;
        EXPECT_EQ(errors_.substr(0, errors_.find('\n')), c.error);
    }
}

TEST_F(XamlPackerTest, ManifestFaultsNameTheLine) {
    struct Case {
        const char* manifest;
        std::string error;  // the first line of the messages, after "resources.txt:"
    };
    // Names clash even when only the case differs, as Status and status do. The ids 0 and 65536
    // lie just outside the range on either side. The last error starts with a space instead of a
    // line number, as it concerns the manifest as a whole.
    const Case cases[] = {
        {"100 App\n106 Status\n106 Page_Garde\n", "3: id 106 is already given at line 2"},
        {"100 App\n106 Status\n107 status\n", "3: name status is already given at line 2"},
        {"100 App\n106\n", "2: expected 'ID NAME' with ID from 1 to 65535: '106'"},
        {"100 App\n106 Status extra\n", "2: expected 'ID NAME' with ID from 1 to 65535: '106 Status extra'"},
        {"100 App\n0 Status\n", "2: expected 'ID NAME' with ID from 1 to 65535: '0 Status'"},
        {"100 App\n65536 Status\n", "2: expected 'ID NAME' with ID from 1 to 65535: '65536 Status'"},
        {"100 App\nx106 Status\n", "2: expected 'ID NAME' with ID from 1 to 65535: 'x106 Status'"},
        {"100 App\n106 Page-Garde\n", "2: 'Page-Garde' is not a class name (letters, digits, '_')"},
        {"101 App\n", " the manifest must give the application's resources as '100 App'"},
    };
    for (const Case& c : cases) {
        // Every case replaces the same file, so no Reset is needed between them.
        Write("xaml/resources.txt", c.manifest);
        EXPECT_EQ(Pack(), 1) << c.manifest;
        EXPECT_EQ(errors_.substr(0, errors_.find('\n')), Path("xaml/resources.txt") + ":" + c.error);
    }
}

}  // namespace
