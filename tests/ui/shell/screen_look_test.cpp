// Every page and every pop-up window in each of the six languages, looked
// at as a person reads and touches them: no text cut, none broken inside a
// word, every text readable against what is painted behind it, every
// control the size of a fingertip. What fails is listed by screen and
// language, so that one run shows all that is left to mend.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/colour_palette.h"
#include "core/saved_state.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/paint_text.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "tests/ui/functions/screen_fixture.h"
#include "ui/shell/message_services.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr const char* kLanguages[] = {"fr", "en", "de", "es", "it", "sv"};
// A finger, gloved: the smallest box a touch target may have.
constexpr float kTouchMin = 44;
// Between two targets, so that a finger on one does not land on the other.
constexpr float kTouchGap = 4;
// The windows laid out from one generated template to that gap; the other
// screens are held to the size alone.
constexpr const char* kSpacedWindows[] = {"Wnd_ValidationVoie", "Wnd_AcquisitionVoie", "Wnd_SelectPositionVoie",
                                          "Wnd_ChoixVoie", "Wnd_CopieVoie"};
constexpr double kTextContrast = 4.5;
// Bold text from 18 px up, and any text from 24 px up, reads at less.
constexpr double kLargeTextContrast = 3.0;
constexpr float kStatusBarHeight = 59;
// The window border and the panel colour every pop-up window takes from the
// application's style where its screen gives none of its own.
constexpr float kWindowFrame = 2;
constexpr uint32_t kPanelColour = 0x2A3037;
// A text painted this faint is hidden, not shown dim.
constexpr double kUnseen = 0.1;

// Where the screen's own description gives the colour or the size, it
// holds: these findings are its, not ours to mend. By the nearest named
// element, a prefix of its name (a window by its class).
struct Given {
    const char* kind;
    const char* element;
    const char* why;
};
const Given kGiven[] = {
    {"contrast", "grdVoies ", "the channel table's #DCDCDC cells on #929292, half opaque for a hidden threshold"},
    {"contrast", "grdFonctions ", "the function table's #DCDCDC cells on #929292, half opaque for a hidden threshold"},
    {"contrast", "LabelTitle_", "the value panel's page name is #E2E2E2 on its #707070 row"},
    {"contrast", "grdTab ", "the function page's tab title is #E2E2E2 on its #707070 row"},
    {"contrast", "btnSeuilVoie_", "the level button of a threshold whose line is not drawn is at half opacity"},
    {"contrast", "chkgrdVoie_", "a channel that is not recorded is shown at opacity 0.3, yet may be put on the page"},
    {"contrast", "chkgrdFonction_", "a channel that is not recorded is shown at opacity 0.3, yet may be put on the page"},
    {"contrast", "grdParamEPA ", "an inactive item's texts are at half opacity on the white item table"},
    {"contrast", "grdLogique ", "a logic input's name is drawn in that input's colour"},
    {"contrast", "grdFresnelRight ", "the analysis values are drawn in the analysis and channel colours"},
    {"contrast", "grdValeursEPA ", "the strip's values are drawn in the analysis and channel colours"},
    {"contrast", "grdValeurLogiqueEPA ", "the strip's logic inputs are drawn in their colours, at 0.4 when not recorded"},
    {"contrast", "grdLegendeHarmonique ", "the harmonic legend takes the graticule brush (#333333 by default)"},
    {"contrast", "grdReticuleHarmonique ", "the harmonic scale takes the graticule brush (#333333 by default)"},
    {"contrast", "grdEchelleXHarmonique ", "the harmonic scale takes the graticule brush (#333333 by default)"},
    {"small target", "btngrdLeft", "the value panel's page arrows are 32 x 32"},
    {"small target", "btngrdRight", "the value panel's page arrows are 32 x 32"},
    {"small target", "btngrdVoies_", "the channel table's header row is 40 high, its dots 15 x 15"},
    {"small target", "elpgrdVoies_", "the channel table's dots are 15 x 15"},
    {"small target", "btnResetMinMax", "the multimeter page's tab bar is 40 high"},
    {"small target", "btngrdA", "the value panel is 263 x 541 for its 12 rows of tiles"},
    {"small target", "btngrdFA", "the value panel is 263 x 541 for its 12 rows of tiles"},
    {"small target", "chkgrdValeursFresnel_", "the 261 x 541 analysis strip holds the 225 px phasor, eleven value rows and the logic inputs"},
    {"small target", "btngrdValeursFresnel_", "the 261 x 541 analysis strip holds the 225 px phasor, eleven value rows and the logic inputs"},
    {"small target", "chkgrdLogiqueEPA_", "the 261 x 541 analysis strip holds the 225 px phasor, eleven value rows and the logic inputs"},
    {"small target", "btngrdLogiqueEPA_", "the 261 x 541 analysis strip holds the 225 px phasor, eleven value rows and the logic inputs"},
    {"small target", "elpgrdFonction_", "the function table's colour dots are 25 x 25"},
    {"frame", "Wnd_Texte", "the keyboard's frame is 8 px"},
    {"body", "Wnd_Texte", "the keyboard's grid is #707070"},
    {"body", "Wnd_Fichier", "the file window's grid is lighter grey inside its dark grey border"},
    {"frame", "Wnd_Network", "the network window's grid stands inside a border of 8 px"},
    {"frame", "Wnd_Time", "the date and time window's grid stands inside a border of 8 px"},
    {"frame", "Wnd_Modbus", "the Modbus window's grid stands inside a border of 8 px"},
    {"over the status bar", "Wnd_Fichier", "the folder and file lists are 500 high, the space bar below them"},
    {"over the status bar", "Wnd_Verrouillage", "the lock window covers the whole 1024 x 600 screen"},
    {"over the status bar", "Wnd_Start", "the combination table's ten 44 px channel rows and the choices above them pass the 482 px a centred window has"},
    {"over the status bar", "Wnd_Stop", "the combination table's ten 44 px channel rows and the choices above them pass the 482 px a centred window has"},
    {"over the status bar", "Wnd_Alarme", "the combination table's ten 44 px channel rows and the choices above them pass the 482 px a centred window has"},
};

// What is left to mend, by screen and kind: the most findings any one
// language has. A screen that gets worse fails, and so does one that got
// better, so that this table only ever shrinks.
struct Left {
    const char* screen;
    const char* kind;
    int count;
};
const std::vector<Left> kLeft = {
#include "screen_look_left.inc"
};

struct Finding {
    std::string screen;
    int language;
    std::string kind;
    std::string detail;
};

std::string Describe(IXRUIElement* element) {
    std::string name;
    for (IXRUIElement* e = element; e && name.empty(); e = e->Parent())
        if (auto* fe = dynamic_cast<IXRFrameworkElement*>(e)) name = fe->Name();
    std::ostringstream out;
    out << element->TypeName() << " " << (name.empty() ? "-" : name) << " @" << std::lround(element->bounds.x) << ","
        << std::lround(element->bounds.y) << "," << std::lround(element->bounds.width) << ","
        << std::lround(element->bounds.height);
    return out.str();
}

std::u16string TextOf(IXRUIElement* element) {
    if (auto* block = dynamic_cast<IXRTextBlock*>(element)) return block->text;
    if (auto* box = dynamic_cast<IXRTextBox*>(element)) return box->text;
    return {};
}

double Channel(uint32_t argb, int shift) {
    const double c = ((argb >> shift) & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) { return 0.2126 * Channel(rgb, 16) + 0.7152 * Channel(rgb, 8) + 0.0722 * Channel(rgb, 0); }

double ContrastRatio(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t Over(uint32_t rgb, double alpha, uint32_t under) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double c = ((rgb >> shift) & 0xFF) * alpha + ((under >> shift) & 0xFF) * (1 - alpha);
        out |= static_cast<uint32_t>(std::lround(c)) << shift;
    }
    return out;
}

// A screen pixel as plain RGB (the screen is opaque).
uint32_t ScreenPixel(const PaintCanvas& canvas, int x, int y) { return canvas.PixelAt(x, y) & 0xFFFFFFu; }

// The colour painted behind a text: the most common colour of its box on
// the screen (the glyphs cover the lesser part of it).
bool BackgroundOf(const PaintCanvas& canvas, const XRRect& box, uint32_t* colour) {
    const int x0 = std::max(0, static_cast<int>(std::ceil(box.x)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(box.y)));
    const int x1 = std::min(canvas.Width(), static_cast<int>(std::floor(box.x + box.width)));
    const int y1 = std::min(canvas.Height(), static_cast<int>(std::floor(box.y + box.height)));
    std::map<uint32_t, int> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[ScreenPixel(canvas, x, y)];
    if (counts.empty()) return false;
    *colour = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
                  ->first;
    return true;
}

bool InsideDisabledControl(const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent())
        if (auto* control = dynamic_cast<const IXRControl*>(e); control && !control->isEnabled) return true;
    return false;
}

bool HitTestableInTree(const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent())
        if (!e->isHitTestVisible) return false;
    return true;
}

bool Transformed(const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent())
        if (e->renderTransform) return true;
    return false;
}

// The part of the element's box a viewport lets show; empty when scrolled away.
XRRect ShownPart(const IXRUIElement* element) {
    XRRect r = element->bounds;
    for (const IXRUIElement* e = element->Parent(); e; e = e->Parent()) {
        if (!dynamic_cast<const IXRScrollViewer*>(e) && !dynamic_cast<const IXRListBox*>(e)) continue;
        const XRRect& v = e->bounds;
        const float x0 = std::max(r.x, v.x), y0 = std::max(r.y, v.y);
        const float x1 = std::min(r.x + r.width, v.x + v.width), y1 = std::min(r.y + r.height, v.y + v.height);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    return r;
}

// What a finger can act on: controls that take a touch themselves, and
// elements that listen for one.
bool Touchable(const IXRUIElement* element) {
    if (auto* box = dynamic_cast<const IXRTextBox*>(element)) return !box->isReadOnly;
    if (dynamic_cast<const IXRButtonBase*>(element) || dynamic_cast<const IXRSlider*>(element) ||
        dynamic_cast<const IXRListBoxItem*>(element))
        return true;
    const IXRUIElement::EventHandlers* events = element->EventsIfAny();
    return events && (events->mouseLeftButtonDown.Count() > 0 || events->mouseLeftButtonUp.Count() > 0);
}

class ScreenLook : public ScreenFixture {
protected:
    // As the instrument starts: the palette mixed, the setup read, then the
    // shared brushes coloured from it. Without them every channel colour
    // would be black.
    void SetUp() override {
        InitColourPalette();
        ScreenFixture::SetUp();
        UpdateSharedBrushColours();
    }

    static std::vector<Finding>& Findings() {
        static std::vector<Finding> findings;
        return findings;
    }

    // The screen as shown, painted.
    static void Paint(PaintCanvas& canvas) {
        Layout();
        canvas.Clear(0xFF000000u);
        XamlRenderTree(gVisualHost->Root(), canvas);
        canvas.Flush();
    }

    // What a person reads and touches now: the window on top, else the
    // whole screen (the page, the status bar, the bargraph).
    static IXRUIElement* InFront() {
        if (gMessageStack[0]) {
            XRPtr<IXRCustomUserControlBase> window;
            if (gMessageStack[gMessageDepth] && SUCCEEDED(gMessageStack[gMessageDepth]->GetRuntimeControl(&window)))
                return window.Get();
        }
        if (auto window = Top()) return window.Get();
        return gVisualHost->Root();
    }

    // How often each entry of kGiven took a finding: one that takes none
    // any more would hide a finding of a later screen of that name.
    static std::map<const Given*, int>& GivenUses() {
        static std::map<const Given*, int> uses;
        return uses;
    }

    static void Add(const std::string& screen, int language, const char* kind, const std::string& detail) {
        for (const Given& given : kGiven)
            if (given.kind == std::string(kind) && (" " + detail).find(std::string(" ") + given.element) != std::string::npos) {
                ++GivenUses()[&given];
                return;
            }
        Findings().push_back({screen, language, kind, detail});
    }

    static void CheckText(const std::string& screen, int language, IXRUIElement* element, const PaintCanvas& canvas) {
        const std::u16string text = TextOf(element);
        if (text.empty() || !element->IsVisibleInTree()) return;
        const XRRect shown = ShownPart(element);
        if (!(shown.width > 0) || !(shown.height > 0)) return;
        const std::string what = Describe(element) + " \"" + Utf16ToUtf8(text) + "\"";
        auto* block = dynamic_cast<IXRTextBlock*>(element);
        if (block && XamlTextClipped(block)) Add(screen, language, "clipped", what);
        if (block && block->textWrapping == XRTextWrapping_Wrap) {
            const XRRect inner = XamlInnerRect(block);
            for (const TextLine& line : LayoutText(text, XamlFontSpec(block), inner.width, true))
                if (line.splitsWord) Add(screen, language, "word broken", what + " at \"" + Utf16ToUtf8(line.text) + "\"");
        }
        if (InsideDisabledControl(element) || Transformed(element)) return;
        const PaintBrush brush = XamlTextBrush(element);
        if (brush.kind != PaintBrush::Solid) return;
        uint32_t behind = 0;
        const XRRect inner = XamlInnerRect(element);
        const FontSpec font = XamlFontSpec(element);
        const float lines = static_cast<float>(LayoutText(text, font, inner.width, false).size());
        XRRect box{inner.x, inner.y, inner.width, std::min(inner.height, lines * XamlLineHeight(element))};
        box = {std::max(box.x, shown.x), std::max(box.y, shown.y), box.width, box.height};
        if (!BackgroundOf(canvas, box, &behind)) return;
        const double alpha = (brush.argb >> 24) / 255.0 * brush.opacity * XamlPaintedOpacity(element);
        if (alpha < kUnseen) return;  // faded out on purpose: a lamp's number while it is off
        const uint32_t painted = Over(brush.argb & 0xFFFFFFu, alpha, behind);
        const double ratio = ContrastRatio(painted, behind);
        const bool large = font.size >= 24 || (font.size >= 18 && MapFontFace(font) == FontFace::SansBold);
        if (ratio >= (large ? kLargeTextContrast : kTextContrast) - 0.005) return;
        char detail[96];
        std::snprintf(detail, sizeof detail, " #%06X on #%06X %.2f:1 (%g px)", painted, behind, ratio, font.size);
        Add(screen, language, "contrast", what + detail);
    }

    static bool ShownTarget(IXRUIElement* element) {
        if (!Touchable(element) || !element->IsVisibleInTree() || !HitTestableInTree(element)) return false;
        if (InsideDisabledControl(element)) return false;
        const XRRect shown = ShownPart(element);
        return shown.width > 0.5f && shown.height > 0.5f;
    }

    static void CheckTarget(const std::string& screen, int language, IXRUIElement* element) {
        if (element->bounds.width >= kTouchMin - 0.5f && element->bounds.height >= kTouchMin - 0.5f) return;
        Add(screen, language, "small target", Describe(element));
    }

    static void Walk(const std::string& screen, int language, IXRUIElement* element, const PaintCanvas& canvas,
                     std::vector<IXRUIElement*>* targets) {
        if (element->visibility != XRVisibility_Visible) return;
        CheckText(screen, language, element, canvas);
        if (ShownTarget(element)) {
            CheckTarget(screen, language, element);
            targets->push_back(element);
        }
        for (int i = 0; i < element->VisualChildCount(); ++i)
            if (IXRUIElement* child = element->VisualChild(i)) Walk(screen, language, child, canvas, targets);
    }

    static bool Encloses(const IXRUIElement* outer, const IXRUIElement* inner) {
        for (const IXRUIElement* e = inner; e; e = e->Parent())
            if (e == outer) return true;
        return false;
    }

    // Two targets side by side, one above the other or corner to corner:
    // the widest of their horizontal and vertical gaps (negative where the
    // boxes overlap) is what keeps them apart.
    static void CheckGaps(const std::string& screen, int language, const std::vector<IXRUIElement*>& targets) {
        for (size_t i = 0; i < targets.size(); ++i)
            for (size_t j = i + 1; j < targets.size(); ++j) {
                const XRRect& a = targets[i]->bounds;
                const XRRect& b = targets[j]->bounds;
                if (Encloses(targets[i], targets[j]) || Encloses(targets[j], targets[i])) continue;
                const float across = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
                const float down = std::max(b.y - (a.y + a.height), a.y - (b.y + b.height));
                const float gap = std::max(across, down);
                if (gap >= kTouchGap - 0.05f) continue;
                Add(screen, language, "crowded",
                    Describe(targets[i]) + " and " + Describe(targets[j]) + " " + std::to_string(gap) + " px apart");
            }
    }

    // A window's outer border is its frame and the panel inside it its body:
    // one width and one colour on every window, so that the pop-ups look like
    // one instrument's.
    static void CheckFrame(const std::string& screen, int language, const char* className, IXRUIElement* window) {
        const auto* frame = window->VisualChildCount() > 0 ? dynamic_cast<IXRBorder*>(window->VisualChild(0)) : nullptr;
        if (!frame) return;
        const std::string name = className ? className : "-";
        const XRThickness& t = frame->borderThickness;
        if (t.left != kWindowFrame || t.top != kWindowFrame || t.right != kWindowFrame || t.bottom != kWindowFrame) {
            std::ostringstream detail;
            detail << name << " " << t.left << "," << t.top << "," << t.right << "," << t.bottom << " px";
            Add(screen, language, "frame", detail.str());
        }
        const auto* body = dynamic_cast<IXRPanel*>(frame->child.Get());
        const auto* fill = body ? dynamic_cast<IXRSolidColorBrush*>(body->background.Get()) : nullptr;
        if (fill && (fill->color & 0xFFFFFFu) != kPanelColour) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "%s #%06X", name.c_str(), fill->color & 0xFFFFFFu);
            Add(screen, language, "body", detail);
        }
    }

    static bool Spaced(const char* className) {
        return className && std::any_of(std::begin(kSpacedWindows), std::end(kSpacedWindows), [&](const char* prefix) {
                   return std::string(className).rfind(prefix, 0) == 0;
               });
    }

    static void Look(const std::string& screen, int language, const char* className = nullptr) {
        PaintCanvas canvas(1024, 600);
        Paint(canvas);
        IXRUIElement* front = InFront();
        std::vector<IXRUIElement*> targets;
        Walk(screen, language, front, canvas, &targets);
        if (Spaced(className)) CheckGaps(screen, language, targets);
        // A window leaves the status bar, its clock among it, in sight.
        const XRRect& box = front->bounds;
        if (front != gVisualHost->Root() && (box.y < kStatusBarHeight - 0.5f || box.y + box.height > 600.5f))
            Add(screen, language, "over the status bar", Describe(front));
        if (front != gVisualHost->Root()) CheckFrame(screen, language, className, front);
        if (!std::getenv("QES_LOOK_PNG")) return;
        const std::string path = std::string(std::getenv("QES_LOOK_PNG")) + "/" + screen + "_" + kLanguages[language] + ".png";
        cairo_surface_write_to_png(canvas.Surface(), path.c_str());
    }

    static void LeaveMessageTexts() {
        const std::u16string text = u"Fichier introuvable sur la carte SD : vérifier le support et recommencer.";
        std::copy(text.begin(), text.end() + 1, gAttentionText);
        std::copy(text.begin(), text.end() + 1, gInfoText);
        std::copy(text.begin(), text.end() + 1, gErrorText);
        std::copy(text.begin(), text.end() + 1, gProgressText);
    }

    static std::string Report(const std::vector<Finding>& findings) {
        std::ostringstream out;
        for (const Finding& f : findings)
            out << f.screen << " " << kLanguages[f.language] << " " << f.kind << ": " << f.detail << "\n";
        return out.str();
    }
};

TEST_F(ScreenLook, EveryScreenReadsAndTouchesInEveryLanguage) {
    Findings().clear();
    GivenUses().clear();
    std::vector<std::string> unopened;
    for (int language = 0; language < 6; ++language) {
        gSavedState.Language = static_cast<uint8_t>(language);
        for (int32_t page = 1; page <= kLastPageId; ++page) {
            if (ShowPage(page) != S_OK) {
                unopened.push_back("page " + std::to_string(page));
                continue;
            }
            Dispatch();
            Settle();
            Look("page" + std::to_string(page), language);
            // What the screen asked of the main loop is dropped (there is no
            // main loop here): a full queue would make every later request
            // wait its time-out.
            gUiActionCount = 0;
        }
        ASSERT_EQ(ShowPage(2), S_OK);
        for (int32_t id = 1; id <= kLastPopupId; ++id) {
            if (!PopupClassName(id)) continue;
            LeaveMessageTexts();
            const bool opened = OpenWindow(id) == S_OK && (Settle(), gPopupStack[0] || gMessageStack[0]);
            if (!opened) {
                unopened.push_back("popup " + std::to_string(id));
            } else {
                Dispatch();
                Look("popup" + std::to_string(id), language, PopupClassName(id));
            }
            gUiActionCount = 0;
            CloseAllMessageWindows();
            CloseAllPopups();
            Settle();
        }
    }
    gSavedState.Language = 0;
    EXPECT_TRUE(unopened.empty()) << ::testing::PrintToString(unopened);
    std::string unused;
    for (const Given& given : kGiven)
        if (GivenUses()[&given] == 0) unused += std::string(given.kind) + " " + given.element + "\n";
    EXPECT_EQ(unused, "") << "given findings no screen shows any more";
    // The most findings of one language, by screen and kind.
    std::map<std::pair<std::string, std::string>, std::map<int, int>> counts;
    for (const Finding& f : Findings()) ++counts[{f.screen, f.kind}][f.language];
    std::map<std::pair<std::string, std::string>, int> most;
    for (const auto& [key, byLanguage] : counts)
        for (const auto& [language, n] : byLanguage) most[key] = std::max(most[key], n);
    std::map<std::pair<std::string, std::string>, int> left;
    for (const Left& row : kLeft) left[{row.screen, row.kind}] = row.count;
    std::string table;
    for (const auto& [key, n] : most) table += "    {\"" + key.first + "\", \"" + key.second + "\", " + std::to_string(n) + "},\n";
    std::string worse, better;
    for (const auto& [key, n] : most)
        if (n > left[key]) worse += key.first + " " + key.second + ": " + std::to_string(n) + "\n";
    for (const auto& [key, n] : left)
        if (most[key] < n) better += key.first + " " + key.second + ": " + std::to_string(most[key]) + "\n";
    EXPECT_EQ(worse, "") << "new findings\n" << Report(Findings());
    EXPECT_EQ(better, "") << "mended: lower the table to\n" << table;
    if (std::getenv("QES_LOOK_REPORT")) std::printf("%s\n%s", Report(Findings()).c_str(), table.c_str());
}

}  // namespace

namespace {

// The channel strip at the left of the pages and the value panel of the
// chart pages: where it shows, it stands in the same place at the same
// size, so that a finger finds a channel where it found it on the page
// before. The power-analysis strip is 261 wide by its own layout, 2 px
// narrower than the others.
constexpr XRRect kStripBox{0, kStatusBarHeight, 263, 600 - kStatusBarHeight};
constexpr float kEpaStripWidth = 261;
constexpr XRRect kScreen{0, 0, 1024, 600};

struct Strip {
    std::string name;
    XRRect box;
    IXRUIElement* element;
};

bool IsStrip(const std::string& name) {
    return name.rfind("usrBargraph", 0) == 0 || name == "grdBargraph" || name == "grdBargraph10";
}

void FindStrips(IXRUIElement* element, std::vector<Strip>* strips) {
    if (element->visibility != XRVisibility_Visible) return;
    if (auto* fe = dynamic_cast<IXRFrameworkElement*>(element); fe && IsStrip(fe->Name())) {
        strips->push_back({fe->Name(), element->bounds, element});
        return;
    }
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i)) FindStrips(child, strips);
}

// Where an element's box reaches past the box given, by any of its shown
// descendants: "" when everything stays inside.
std::string PastBox(IXRUIElement* element, const XRRect& box) {
    if (element->visibility != XRVisibility_Visible) return "";
    const XRRect& r = element->bounds;
    if (r.width > 0 && r.height > 0 &&
        (r.x < box.x - 0.5f || r.y < box.y - 0.5f || r.x + r.width > box.x + box.width + 0.5f ||
         r.y + r.height > box.y + box.height + 0.5f))
        return Describe(element);
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i))
            if (std::string past = PastBox(child, box); !past.empty()) return past;
    return "";
}

std::string BoxText(const XRRect& r) {
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return out.str();
}

class BargraphPlace : public ScreenFixture {
protected:
    void TearDown() override {
        gTenChannelVariant = 0;
        ScreenFixture::TearDown();
    }

    // Every page, by model and with the power analysis on and off: the
    // strips shown and where each stands. Pages without one are left out.
    static std::string Misplaced() {
        std::string wrong;
        for (uint8_t tenChannels : {0, 1})
            for (uint8_t analysis : {0, 1}) {
                gTenChannelVariant = tenChannels;
                gSetup.AnalysisMode = analysis;
                for (int32_t page = 1; page <= kLastPageId; ++page) {
                    if (ShowPage(page) != S_OK) continue;
                    Dispatch();
                    Settle();
                    Layout();
                    gUiActionCount = 0;
                    std::vector<Strip> strips;
                    FindStrips(gVisualHost->Root(), &strips);
                    for (const Strip& strip : strips) {
                        XRRect want = kStripBox;
                        if (strip.name.find("EPA") != std::string::npos) want.width = kEpaStripWidth;
                        const XRRect& got = strip.box;
                        if (std::fabs(got.x - want.x) > 0.5f || std::fabs(got.y - want.y) > 0.5f ||
                            std::fabs(got.width - want.width) > 0.5f || std::fabs(got.height - want.height) > 0.5f)
                            wrong += "page " + std::to_string(page) + (tenChannels ? " (10 ch)" : "") +
                                     (analysis ? " (analysis)" : "") + " " + strip.name + " at " + BoxText(got) + "\n";
                        if (std::string past = PastBox(strip.element, kScreen); !past.empty())
                            wrong += "page " + std::to_string(page) + " " + strip.name + ": " + past + " leaves the screen\n";
                    }
                }
            }
        gSetup.AnalysisMode = 0;
        return wrong;
    }
};

TEST_F(BargraphPlace, StandsInOnePlaceAtOneSizeOnEveryPageThatShowsIt) {
    EXPECT_EQ(Misplaced(), "") << "expected at " << BoxText(kStripBox);
}

// The logic page's connector with its pins and table keeps to its middle
// column: clear of the strip on its left and of the set-up column on its right.
TEST_F(BargraphPlace, TheLogicPagesConnectorKeepsToItsColumn) {
    PageClass() = "Page_VoieLogique";
    ASSERT_EQ(ShowPage(5), S_OK);
    Dispatch();
    Settle();
    Layout();
    gUiActionCount = 0;
    auto connector = Named("grdVoiesLogiques");
    ASSERT_TRUE(connector);
    auto validity = Named("grdValidVoiesLogiques");
    ASSERT_TRUE(validity);
    const float left = kStripBox.x + kStripBox.width;
    const float right = validity->bounds.x;
    const XRRect column{left, kStatusBarHeight, right - left, 600 - kStatusBarHeight};
    EXPECT_EQ(PastBox(connector.Get(), column), "") << "the middle column is " << BoxText(column);
    PageClass() = "Page_Home";
}

IXRUIElement* FindNamed(IXRUIElement* element, const std::string& name) {
    if (auto* fe = dynamic_cast<IXRFrameworkElement*>(element); fe && fe->Name() == name) return element;
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i))
            if (IXRUIElement* found = FindNamed(child, name)) return found;
    return nullptr;
}

// The numbers of the sixteen logic inputs over the power-analysis strip's
// lamps: each one is read on its own, 4 px at least from the next number
// on its line ("10111213141516" run together reads as none).
TEST_F(BargraphPlace, TheStripsLogicNumbersStandApart) {
    constexpr float kGap = 4;
    for (int32_t page : {15, 16}) {
        ASSERT_EQ(ShowPage(page), S_OK);
        Dispatch();
        Settle();
        Layout();
        gUiActionCount = 0;
        IXRUIElement* logic = FindNamed(gVisualHost->Root(), "grdLogiqueEPA");
        ASSERT_NE(logic, nullptr) << page;
        IXRUIElement* numbers = logic->VisualChildCount() > 0 ? logic->VisualChild(0) : nullptr;
        ASSERT_NE(numbers, nullptr);
        std::vector<XRRect> boxes;
        for (int i = 0; i < numbers->VisualChildCount(); ++i) {
            IXRUIElement* child = numbers->VisualChild(i);
            auto* block = dynamic_cast<IXRTextBlock*>(child);
            if (!block || !child->IsVisibleInTree()) continue;
            const TextMetrics m = MeasureText(block->text, XamlFontSpec(block));
            const XRRect inner = XamlInnerRect(block);
            // The ink of a centred text, as it is painted in its box.
            boxes.push_back({inner.x + (inner.width - m.width) / 2, inner.y, m.width, inner.height});
        }
        ASSERT_EQ(boxes.size(), 16u) << page;
        std::string crowded;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const XRRect& a = boxes[i];
                const XRRect& b = boxes[j];
                const bool sameLine = a.y < b.y + b.height && b.y < a.y + a.height;
                const float gap = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
                if (sameLine && gap < kGap - 0.05f)
                    crowded += std::to_string(i + 1) + "/" + std::to_string(j + 1) + " " + std::to_string(gap) + " px; ";
            }
        EXPECT_EQ(crowded, "") << "page " << page;
    }
}

}  // namespace
