/*
 * Builds the chart font as a string of bytes. Each code is mapped to a Unicode character, painted
 * white on black in a canvas of one glyph's size, cut to plain dots and packed column by column
 * into 32-bit words.
 */
#include "platform/board/board_printer_font.h"

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/paint_text.h"

namespace {

// Code page 437 from code 128 on, as Unicode.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

char16_t CharacterOf(int code) {
    // In this code page 127 is a printable house, while Unicode has a control character there. The
    // table starts at 128, so code must not exceed 255.
    if (code == 127) return 0x2302;
    return code < 128 ? static_cast<char16_t>(code) : kUpperHalf[code - 128];
}

// The advance of the face at this size fills the 16 columns and its line
// the 32 dots, less a dot of room.
constexpr float kFontSize = 26;
// Half covered or more is a dot: the head has no grey.
constexpr uint32_t kInkedGreen = 0x80;

}  // namespace

std::string BoardRenderPrinterFont() {
    const FontSpec font{"DejaVu Sans Mono", kFontSize, 400};
    if (ResolvedFontName(MapFontFace(font)).empty()) return "";
    const float lineHeight = MeasureText(u"M", font).lineHeight;
    std::string file;
    // 224 glyphs of 16 columns and 4 bytes make 14336 bytes.
    file.reserve(kPrinterFontGlyphs * kPrinterFontColumns * 4);
    for (int code = kPrinterFontFirstCode; code < 256; ++code) {
        PaintCanvas canvas(kPrinterFontColumns, kPrinterFontDots);
        canvas.Clear(0xFF000000u);
        const XRRect cell{0, (kPrinterFontDots - lineHeight) / 2, kPrinterFontColumns, lineHeight};
        DrawText(canvas, std::u16string(1, CharacterOf(code)), font, cell, XRTextAlignment_Center,
                 PaintBrush::SolidColour(0xFFFFFFFFu));
        canvas.Flush();
        for (int column = 0; column < kPrinterFontColumns; ++column) {
            uint32_t word = 0;
            for (int dot = 0; dot < kPrinterFontDots; ++dot) {
                // Canvas rows count from the top but dots from the foot, so dot 0 comes from row
                // 31 and dot 31 from row 0.
                const int y = kPrinterFontDots - 1 - dot;
                // White on black makes the channels alike, so green alone tells how far a pixel is
                // covered.
                if ((canvas.PixelAt(column, y) >> 8 & 0xFF) >= kInkedGreen) word |= 1u << dot;
            }
            // Lowest byte first whatever the host's byte order: a word of 1 is stored as 01 00 00
            // 00.
            for (int byte = 0; byte < 4; ++byte) file.push_back(static_cast<char>(word >> (8 * byte) & 0xFF));
        }
    }
    return file;
}
