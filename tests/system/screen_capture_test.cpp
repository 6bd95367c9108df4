// The capture a lab takes through the board, as the status bar's button
// takes it: a numbered BMP on the SD card or the USB key, read back with
// SDL2 and compared with the board's own PNG of the same screen.
#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so the callers' checks on size or content
// fail on it.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Goes from the highest byte down: 36 80 25 00 becomes 0x25, 0x2580, 0x258036, which is 2457654.
// The cast to uint8_t matters where char is signed, since 0x80 would otherwise set all the upper
// bits. The caller makes sure that four bytes follow the offset.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The screen's pixels as 0xRRGGBB words, rows top first.
std::vector<uint32_t> BmpPixels(const fs::path& path) {
    std::vector<uint32_t> pixels;
    // SDL turns a bottom-up file round while loading, so row 0 of the surface is the top of the
    // picture.
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (loaded == nullptr) {
        ADD_FAILURE() << path << ": " << SDL_GetError();
        return pixels;
    }
    // Converted to one known layout, so that each pixel reads as a 32-bit word whatever the file's
    // format. The result is a new surface, so the loaded one can be freed at once.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(image->w, 1024);
    EXPECT_EQ(image->h, 600);
    for (int y = 0; y < image->h; ++y) {
        // The pitch counts bytes and may include padding, so the row is found through a byte
        // pointer before it is read as words.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(image->pixels) + y * image->pitch);
        for (int x = 0; x < image->w; ++x) pixels.push_back(row[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(image);
    return pixels;
}

std::vector<uint32_t> PngPixels(const fs::path& path) {
    std::vector<uint32_t> pixels;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns a surface in an error state, not null; its status has to be asked,
    // and it is destroyed like any other.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        ADD_FAILURE() << path << ": " << cairo_status_to_string(cairo_surface_status(image));
        cairo_surface_destroy(image);
        return pixels;
    }
    // Cairo keeps a pixel as a native-endian word with the colour in the low 24 bits. Masking off
    // the top byte makes it comparable with the words from BmpPixels.
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
            pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    cairo_surface_destroy(image);
    return pixels;
}

TEST(ScreenCapture, WritesTheFirstBmpOfTheSdCardAsTheScreenShowsIt) {
    InstrumentProcess instrument("capture");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    // The screen as the capture finds it: the capture's own message window
    // opens after it.
    const std::string png = (instrument.root() / "screen.png").string();
    ASSERT_EQ(instrument.Command("screen " + png), "ok " + png);
    ASSERT_EQ(instrument.Command("capture"), "ok \\SD card\\FolderBMP\\BMP0000.bmp");
    const fs::path bmp = instrument.root() / "SD card/FolderBMP/BMP0000.bmp";

    const std::string bytes = ReadBytes(bmp);
    // 1024 x 600 pixels of 4 bytes are 2457600, and the headers of 14 and 40 bytes add 54. The
    // size is asserted first because the reads below index into the bytes.
    ASSERT_EQ(bytes.size(), 2457654u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bytes, 2), 2457654u);
    EXPECT_EQ(Le32(bytes, 10), 54u) << "no palette at 32 bits";
    EXPECT_EQ(Le32(bytes, 14), 40u);
    EXPECT_EQ(Le32(bytes, 22), 600u) << "positive height: bottom row first";
    // The bit count is a 16-bit field at 28 and the compression starts at 30, so only the low half
    // of the four bytes read belongs to it.
    EXPECT_EQ(Le32(bytes, 28) & 0xFFFF, 32u);
    EXPECT_EQ(Le32(bytes, 30), 0u) << "uncompressed";
    EXPECT_EQ(Le32(bytes, 46), 0u) << "C = 0";

    const std::vector<uint32_t> captured = BmpPixels(bmp);
    const std::vector<uint32_t> shown = PngPixels(png);
    ASSERT_EQ(captured.size(), shown.size());
    // EXPECT_TRUE on the comparison keeps a failure from printing two lists of 614400 pixels.
    EXPECT_TRUE(captured == shown) << "the BMP holds the pixels of the screen";

    // The next capture searches again and takes the next number.
    EXPECT_EQ(instrument.Command("capture"), "ok \\SD card\\FolderBMP\\BMP0001.bmp");
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// The title becomes part of the test's name, where gtest accepts only letters, digits and
// underscores, and part of the instrument's name.
struct NamingCase {
    const char* title;
    std::vector<std::string> present;  // in the capture folder
    bool usbKey;
    const char* expected;              // the answer's path
};

class CaptureNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(CaptureNaming, TakesOneAboveTheHighestCapture) {
    const NamingCase& c = GetParam();
    InstrumentProcess instrument(std::string("capture_") + c.title);
    // On the USB key the captures lie at the top level, on the SD card in a folder of their own.
    const std::string folder = c.usbKey ? "USB HD/" : "SD card/FolderBMP/";
    for (const std::string& name : c.present) instrument.PlaceFile(folder + name, "x");
    // A file that is no capture must not disturb the numbering.
    if (c.usbKey) instrument.PlaceFile("USB HD/readme.txt", "x");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    EXPECT_EQ(instrument.Command("capture"), std::string("ok ") + c.expected);
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// The prefix counts only in capitals, so bmp0009.BMP is passed over and 7 leads to 8, while the
// extension counts in either case. BMP12345.bmp counts by its first four digits: 1234 is above
// 100, so 1235 follows.
INSTANTIATE_TEST_SUITE_P(
    Folders, CaptureNaming,
    ::testing::Values(
        NamingCase{"lowercase", {"BMP0007.bmp", "bmp0009.BMP"}, false, "\\SD card\\FolderBMP\\BMP0008.bmp"},
        NamingCase{"extension", {"BMP0003.BMP"}, false, "\\SD card\\FolderBMP\\BMP0004.bmp"},
        NamingCase{"fivedigits", {"BMP12345.bmp", "BMP0100.bmp"}, false, "\\SD card\\FolderBMP\\BMP1235.bmp"},
        NamingCase{"usbkey", {"BMP0002.bmp"}, true, "\\USB HD\\BMP0003.bmp"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ScreenCapture, AFileInPlaceOfTheFolderGivesTheDiskErrorAndNoFile) {
    InstrumentProcess instrument("capture_blocked");
    instrument.PlaceFile("SD card/FolderBMP", "not a folder");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    // The answer holds a backslash and an n, not a line break, so it stays on one line.
    EXPECT_EQ(instrument.Command("capture"), "error Erreur disque\\nCarte SD");
    for (const auto& entry : fs::recursive_directory_iterator(instrument.root() / "SD card"))
        EXPECT_EQ(entry.path().filename().string().find("BMP0"), std::string::npos) << entry.path();
    // The file standing in the folder's place must keep its content, neither replaced nor written
    // to.
    EXPECT_EQ(ReadBytes(instrument.root() / "SD card/FolderBMP"), "not a folder");
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// One above 9999 would need a fifth digit. The capture is refused with the disk error, and neither
// BMP9999.bmp is rewritten nor a BMP10000.bmp made.
TEST(ScreenCapture, PastTheLastNumberNothingIsOverwritten) {
    InstrumentProcess instrument("capture_full");
    instrument.PlaceFile("SD card/FolderBMP/BMP9999.bmp", "last");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    EXPECT_EQ(instrument.Command("capture"), "error Erreur disque\\nCarte SD");
    EXPECT_EQ(ReadBytes(instrument.root() / "SD card/FolderBMP/BMP9999.bmp"), "last");
    EXPECT_FALSE(fs::exists(instrument.root() / "SD card/FolderBMP/BMP10000.bmp"));
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// A medium that fills up in the middle of the file, or refuses writes,
// leaves no capture behind, not even a part of one.
TEST(ScreenCapture, AFailedWriteLeavesNoFileAndNamesTheMedium) {
    InstrumentProcess instrument("capture_failing");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    // A capture takes 2457654 bytes, so a limit of 1000000 is reached before the file is complete.
    ASSERT_EQ(instrument.Command("medium sd capacity 1000000").rfind("ok", 0), 0u);
    EXPECT_EQ(instrument.Command("capture"), "error Erreur disque\\nCarte SD");
    for (const auto& entry : fs::recursive_directory_iterator(instrument.root() / "SD card"))
        EXPECT_EQ(entry.path().filename().string().find("BMP0"), std::string::npos) << entry.path();
    ASSERT_EQ(instrument.Command("medium sd capacity off").rfind("ok", 0), 0u);
    EXPECT_EQ(instrument.Command("capture"), "ok \\SD card\\FolderBMP\\BMP0000.bmp") << "the number was not used up";

    // With the key in, the capture goes to it and no longer to the SD card, so the error below
    // names the USB device.
    ASSERT_EQ(instrument.Command("usb insert"), "ok usb=in");
    ASSERT_EQ(instrument.Command("medium usb protect on").rfind("ok", 0), 0u);
    EXPECT_EQ(instrument.Command("capture"), "error Erreur disque\\nP\xE9riph\xE9rique USB");
    // The key held no file before, so the whole of it can be checked for emptiness; that would
    // also catch a leftover under another name.
    EXPECT_TRUE(fs::is_empty(instrument.root() / "USB HD"));
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

}  // namespace
