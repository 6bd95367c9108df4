#include "platform/xaml/paint_text.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

constexpr int kTabBlanks = 4;
constexpr int kBoldWeight = 600;  // semibold and up paint bold

// The files of fonts-dejavu-core, loaded by FreeType itself: no font
// configuration of the host can put another font in their place.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* const kFaceFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                  "DejaVuSansMono-Bold.ttf"};  // in FontFace order

const char* const kMonospaceNames[] = {"courier", "consolas", "mono", "lucida console"};

struct LoadedFaces {
    FT_Face ft[4] = {};
    cairo_font_face_t* cairo[4] = {};
};

// Loaded once and kept for the life of the process; a file that cannot be
// loaded leaves its face null and its texts unpainted.
const LoadedFaces& Faces() {
    static const LoadedFaces faces = [] {
        LoadedFaces loaded;
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return loaded;
        for (int i = 0; i < 4; ++i) {
            const std::string path = std::string(kFontFolder) + kFaceFiles[i];
            if (FT_New_Face(library, path.c_str(), 0, &loaded.ft[i]) != 0) {
                loaded.ft[i] = nullptr;
                continue;
            }
            loaded.cairo[i] = cairo_ft_font_face_create_for_ft_face(loaded.ft[i], 0);
        }
        return loaded;
    }();
    return faces;
}

cairo_font_face_t* FaceOf(FontFace face) { return Faces().cairo[static_cast<int>(face)]; }

// Fixed rendering: grey antialiasing (no colour fringes on the panel),
// slight hinting for crisp stems, unhinted metrics so that widths scale
// with the size and do not depend on where a text lands.
cairo_font_options_t* TextOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}

// One face at one size, with the advances of the characters met so far.
class SizedFont {
public:
    SizedFont(FontFace face, float size) {
        cairo_matrix_t fontMatrix, ctm;
        cairo_matrix_init_scale(&fontMatrix, size, size);
        cairo_matrix_init_identity(&ctm);
        font_ = cairo_scaled_font_create(FaceOf(face), &fontMatrix, &ctm, TextOptions());
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(font_, &extents);
        ascent_ = static_cast<float>(extents.ascent);
        descent_ = static_cast<float>(extents.descent);
    }
    ~SizedFont() { cairo_scaled_font_destroy(font_); }
    SizedFont(const SizedFont&) = delete;
    SizedFont& operator=(const SizedFont&) = delete;

    bool Usable() const { return cairo_scaled_font_status(font_) == CAIRO_STATUS_SUCCESS; }
    cairo_scaled_font_t* Get() const { return font_; }
    float Ascent() const { return ascent_; }
    float LineHeight() const { return ascent_ + descent_; }

    // Glyphs are placed one per character at their advances (no kerning),
    // so a text's width is the sum of its characters' advances.
    float Advance(char32_t c) {
        // A tab (the file window's folder indents) stands for four blanks.
        if (c == U'\t') return kTabBlanks * Advance(U' ');
        auto found = advances_.find(c);
        if (found != advances_.end()) return found->second;
        std::u16string one;
        if (c >= 0x10000) {
            one.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            one.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            one.push_back(static_cast<char16_t>(c));
        }
        cairo_text_extents_t extents;
        cairo_scaled_font_text_extents(font_, Utf16ToUtf8(one).c_str(), &extents);
        const float advance = static_cast<float>(extents.x_advance);
        advances_.emplace(c, advance);
        return advance;
    }

private:
    cairo_scaled_font_t* font_ = nullptr;
    float ascent_ = 0;
    float descent_ = 0;
    std::unordered_map<char32_t, float> advances_;
};

// Mapping a family name is string work, and every text measured or painted
// asks for its font: a page names a handful of families over and over. Only
// whether the weight is bold counts besides the family.
FontFace CachedFaceOf(const FontSpec& font) {
    thread_local std::unordered_map<std::string, FontFace> byFamily[2];
    constexpr size_t kMaxFamilies = 64;
    auto& faces = byFamily[font.weight >= kBoldWeight ? 1 : 0];
    auto found = faces.find(font.family);
    if (found != faces.end()) return found->second;
    if (faces.size() >= kMaxFamilies) faces.clear();
    const FontFace face = MapFontFace(font);
    faces.emplace(font.family, face);
    return face;
}

// The user interface paints from one thread; each thread keeps its own fonts.
SizedFont* FontFor(const FontSpec& font) {
    if (!std::isfinite(font.size) || font.size <= 0) return nullptr;
    thread_local std::map<std::pair<int, float>, std::unique_ptr<SizedFont>> fonts;
    constexpr size_t kMaxFonts = 64;  // far more sizes than the screens use
    const FontFace face = CachedFaceOf(font);
    const auto key = std::make_pair(static_cast<int>(face), font.size);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second.get();
    if (fonts.size() >= kMaxFonts) fonts.clear();
    if (FaceOf(face) == nullptr) return nullptr;
    auto sized = std::make_unique<SizedFont>(face, font.size);
    if (!sized->Usable()) return nullptr;
    return fonts.emplace(key, std::move(sized)).first->second.get();
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Glyph {
    char32_t c;
    size_t begin;  // UTF-16 index range of the character
    size_t end;
};

std::vector<Glyph> Decode(const std::u16string& text, size_t begin, size_t end) {
    std::vector<Glyph> glyphs;
    for (size_t i = begin; i < end;) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            glyphs.push_back({c, i, i + 2});
            i += 2;
            continue;
        }
        const bool lone = u >= 0xD800 && u <= 0xDFFF;
        glyphs.push_back({lone ? U'\uFFFD' : static_cast<char32_t>(u), i, i + 1});
        ++i;
    }
    return glyphs;
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// One explicit line broken into lines of at most maxWidth (any width when
// not wrapping). A line that wraps leaves its blanks behind; the next one
// begins at the next word.
void BreakParagraph(const std::u16string& text, size_t begin, size_t end, SizedFont* font, float maxWidth,
                    bool wrap, std::vector<TextLine>* out) {
    const std::vector<Glyph> glyphs = Decode(text, begin, end);
    std::vector<float> advance(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) advance[i] = font->Advance(glyphs[i].c);
    const bool limited = wrap && std::isfinite(maxWidth);
    const float limit = maxWidth + 0.01f;  // float sums of advances
    auto emit = [&](size_t from, size_t to) {
        while (to > from && IsBlank(glyphs[to - 1].c)) --to;
        TextLine line;
        for (size_t k = from; k < to; ++k) line.width += advance[k];
        if (to > from) line.text = text.substr(glyphs[from].begin, glyphs[to - 1].end - glyphs[from].begin);
        out->push_back(std::move(line));
    };
    size_t i = 0;
    do {
        const size_t start = i;
        float width = 0;
        size_t breakAt = 0;  // end of the last word followed by a blank; 0: none yet
        bool content = false;
        size_t j = start;
        for (; j < glyphs.size(); ++j) {
            if (IsBlank(glyphs[j].c)) {
                if (content && !IsBlank(glyphs[j - 1].c)) breakAt = j;
                width += advance[j];
                continue;
            }
            if (limited && j > start && width + advance[j] > limit) break;
            width += advance[j];
            content = true;
        }
        if (j == glyphs.size()) {
            emit(start, j);
            break;
        }
        const size_t lineEnd = breakAt > start ? breakAt : j;  // no blank: the word itself breaks
        emit(start, lineEnd);
        out->back().splitsWord = breakAt <= start;
        i = lineEnd;
        while (i < glyphs.size() && IsBlank(glyphs[i].c)) ++i;
    } while (i < glyphs.size());
}

}  // namespace

FontFace MapFontFace(const FontSpec& font) {
    std::string family = font.family;
    const size_t hash = family.rfind('#');
    if (hash != std::string::npos) family = family.substr(hash + 1);
    family = Lower(family);
    const bool bold = font.weight >= kBoldWeight || family.find("semibold") != std::string::npos ||
                      family.find("bold") != std::string::npos;
    const bool mono = std::any_of(std::begin(kMonospaceNames), std::end(kMonospaceNames),
                                  [&](const char* name) { return family.find(name) != std::string::npos; });
    if (mono) return bold ? FontFace::MonoBold : FontFace::Mono;
    return bold ? FontFace::SansBold : FontFace::Sans;
}

std::string ResolvedFontName(FontFace face) {
    const FT_Face ft = Faces().ft[static_cast<int>(face)];
    if (ft == nullptr) return {};
    std::string name = ft->family_name ? ft->family_name : "";
    if (ft->style_name) name += std::string(" ") + ft->style_name;
    return name;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (const Glyph& g : Decode(text, 0, text.size())) {
        const char32_t c = g.c;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::vector<TextLine> LayoutText(const std::u16string& text, const FontSpec& font, float maxWidth, bool wrap) {
    std::vector<TextLine> lines;
    SizedFont* sized = FontFor(font);
    if (sized == nullptr) return {TextLine{}};
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r') continue;
        BreakParagraph(text, begin, i, sized, maxWidth, wrap, &lines);
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
        begin = i + 1;
    }
    return lines;
}

TextMetrics MeasureText(const std::u16string& text, const FontSpec& font) {
    TextMetrics metrics;
    SizedFont* sized = FontFor(font);
    if (sized == nullptr) return metrics;
    metrics.lineHeight = sized->LineHeight();
    metrics.baseline = sized->Ascent();
    // The layout asks for the line box of each text's font by the empty
    // text, which is one empty line.
    size_t lineCount = 1;
    if (!text.empty()) {
        const std::vector<TextLine> lines = LayoutText(text, font, INFINITY, false);
        for (const TextLine& line : lines) metrics.width = std::max(metrics.width, line.width);
        lineCount = lines.size();
    }
    metrics.height = metrics.lineHeight * static_cast<float>(lineCount);
    return metrics;
}

namespace {

struct ShownLine {
    std::string utf8;
    double x, y;  // the baseline's start
};

// Where the lines' glyphs paint: their ink, widened by the pixels a glyph's
// mask is rounded out to and placed by. Empty when cairo cannot tell.
XRRect InkBox(cairo_scaled_font_t* font, const std::vector<ShownLine>& shown) {
    constexpr double kRounding = 2;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const ShownLine& s : shown) {
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(font, s.x, s.y, s.utf8.c_str(), static_cast<int>(s.utf8.size()), &glyphs,
                                             &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
            return {0, 0, 0, 0};
        if (count > 0) {
            cairo_text_extents_t ink;
            cairo_scaled_font_glyph_extents(font, glyphs, count, &ink);
            left = std::min(left, glyphs[0].x + ink.x_bearing);
            top = std::min(top, glyphs[0].y + ink.y_bearing);
            right = std::max(right, glyphs[0].x + ink.x_bearing + ink.width);
            bottom = std::max(bottom, glyphs[0].y + ink.y_bearing + ink.height);
        }
        cairo_glyph_free(glyphs);
    }
    if (!(right > left) || !(bottom > top)) return {0, 0, 0, 0};
    return {static_cast<float>(left - kRounding), static_cast<float>(top - kRounding),
            static_cast<float>(right - left + 2 * kRounding), static_cast<float>(bottom - top + 2 * kRounding)};
}

}  // namespace

void DrawText(PaintCanvas& canvas, const std::vector<TextLine>& lines, const FontSpec& font, const XRRect& rect,
              XRTextAlignment alignment, const PaintBrush& brush) {
    SizedFont* sized = FontFor(font);
    if (sized == nullptr || !std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width)) return;
    cairo_t* cr = canvas.Context();
    std::vector<ShownLine> shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        if (line.text.empty()) continue;
        float x = rect.x;
        if (alignment == XRTextAlignment_Center) x += (rect.width - line.width) / 2;
        if (alignment == XRTextAlignment_Right) x += rect.width - line.width;
        std::u16string text;
        for (char16_t c : line.text) text += c == u'\t' ? std::u16string(kTabBlanks, u' ') : std::u16string(1, c);
        shown.push_back({Utf16ToUtf8(text), x, rect.y + sized->Ascent() + static_cast<float>(i) * sized->LineHeight()});
    }
    if (shown.empty()) return;
    // Glyphs are composed one by one from their masks, the larger part of a
    // text's paint: a text painted again as before is copied.
    PaintStampKey key;
    key.Add(PaintStampKind::Text).Add(font.family).Add(font.size).Add(font.weight).Add(rect).Add(alignment).Add(brush);
    for (const ShownLine& s : shown) key.Add(s.utf8).Add(s.x).Add(s.y);
    PaintStamp stamp(canvas, InkBox(sized->Get(), shown), key);
    if (stamp.Served()) return;
    if (!canvas.ApplyBrush(brush, rect)) return;
    cairo_set_scaled_font(cr, sized->Get());
    cairo_set_font_options(cr, TextOptions());
    for (const ShownLine& s : shown) {
        cairo_new_path(cr);
        cairo_move_to(cr, s.x, s.y);
        cairo_show_text(cr, s.utf8.c_str());
    }
    cairo_new_path(cr);
}

void DrawText(PaintCanvas& canvas, const std::u16string& text, const FontSpec& font, const XRRect& rect,
              XRTextAlignment alignment, const PaintBrush& brush, bool wrap) {
    DrawText(canvas, LayoutText(text, font, rect.width, wrap), font, rect, alignment, brush);
}
