// Text of the XAML runtime: fonts, measuring, line breaking and drawing.
// Every family the markup names is served by the DejaVu font files, with fixed
// antialiasing and hinting so that a text paints the same on every run.
#pragma once
#include <string>
#include <vector>

#include "platform/xaml/paint_canvas.h"

struct FontSpec {
    std::string family;  // as the markup names it, "Tahoma" or "Fonts/Fonts.zip#Tahoma"
    float size = 12;     // pixels
    int weight = 400;    // 400 normal, 600 semibold, 700 bold
};

enum class FontFace { Sans, SansBold, Mono, MonoBold };

// Sans for every family but the monospaced ones (Courier New, Consolas,
// names with "mono"); bold from a weight of 600 up or a family naming
// "Semibold" or "Bold". Only the name after '#' of a font URI counts.
FontFace MapFontFace(const FontSpec& font);
// The family and style recorded in the font file loaded for face, e.g.
// "DejaVu Sans Bold"; empty when the file could not be loaded.
std::string ResolvedFontName(FontFace face);

struct TextMetrics {
    float width = 0;       // advance of the widest line, trailing blanks left out
    float height = 0;      // lines x lineHeight
    float lineHeight = 0;  // the line box: ascent + descent
    float baseline = 0;    // from a line's top to its baseline (the ascent)
};

struct TextLine {
    std::u16string text;  // without the line break and without trailing blanks
    float width = 0;
    // The line ends inside a word that was too long for the width: the
    // word goes on on the next line, with no hyphen.
    bool splitsWord = false;
};

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

// The text's explicit lines ("\n", "\r\n" or a lone "\r") unwrapped.
TextMetrics MeasureText(const std::u16string& text, const FontSpec& font);
// Lines as a TextBlock breaks them: at every explicit break and, with wrap,
// at the last blank that keeps a line within maxWidth, or inside a word too
// long for the width. An empty text is one empty line.
std::vector<TextLine> LayoutText(const std::u16string& text, const FontSpec& font, float maxWidth, bool wrap);

// The first line's top at rect.y, each line aligned within rect's width;
// the brush's gradient maps onto rect.
void DrawText(PaintCanvas& canvas, const std::vector<TextLine>& lines, const FontSpec& font, const XRRect& rect,
              XRTextAlignment alignment, const PaintBrush& brush);
// Lays the text out within rect's width first.
void DrawText(PaintCanvas& canvas, const std::u16string& text, const FontSpec& font, const XRRect& rect,
              XRTextAlignment alignment, const PaintBrush& brush, bool wrap = false);
