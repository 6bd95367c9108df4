// Painting only what changed: after each change of a busy page, the layout
// of the changed subtree is the layout a full pass gives, and the screen
// repainted where the change lies holds the pixels of a full repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "render_test_support.h"

namespace {

using render_test::Colour;

constexpr XRRect kScreen{0, 0, 1024, 600};
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kTiles = 24;

template <class D, class C>
void AddStars(C* collection, int count) {
    for (int i = 0; i < count; ++i) collection->Add(XRMake<D>().Get());
}

// A page of every kind of look: value tiles, a text too wide for its box,
// a faded panel of controls, shapes on a canvas, a turned rectangle.
struct BusyPage {
    XRPtr<IXRGrid> root = XRMake<IXRGrid>();
    XRPtr<IXRSolidColorBrush> sharedTileFace = Colour(0xFF2A3037);
    std::vector<XRPtr<IXRBorder>> tiles;
    std::vector<XRPtr<IXRTextBlock>> values;
    XRPtr<IXRTextBlock> narrow = XRMake<IXRTextBlock>();
    XRPtr<IXRStackPanel> panel = XRMake<IXRStackPanel>();
    XRPtr<IXRButton> button = XRMake<IXRButton>();
    XRPtr<IXRCheckBox> check = XRMake<IXRCheckBox>();
    XRPtr<IXRCanvas> canvas = XRMake<IXRCanvas>();
    XRPtr<IXRPolyline> trace = XRMake<IXRPolyline>();
    XRPtr<IXRRectangle> marker = XRMake<IXRRectangle>();
    XRPtr<IXRRectangle> turned = XRMake<IXRRectangle>();
    XRPtr<IXREllipse> dot = XRMake<IXREllipse>();

    BusyPage() {
        root->background = Colour(0xFF1E2328);
        AddStars<IXRRowDefinition>(root->rowDefinitions.Get(), 2);
        AddStars<IXRColumnDefinition>(root->columnDefinitions.Get(), 2);

        auto grid = XRMake<IXRGrid>();
        AddStars<IXRRowDefinition>(grid->rowDefinitions.Get(), 4);
        AddStars<IXRColumnDefinition>(grid->columnDefinitions.Get(), 6);
        for (int i = 0; i < kTiles; ++i) {
            auto tile = XRMake<IXRBorder>();
            tile->gridRow = i / 6;
            tile->gridColumn = i % 6;
            tile->margin = {2, 2, 2, 2};
            tile->background = sharedTileFace;
            tile->borderBrush = Colour(0xFF5A6470);
            tile->borderThickness = {1, 1, 1, 1};
            tile->cornerRadius = {4, 4, 4, 4};
            auto value = XRMake<IXRTextBlock>();
            value->text = Utf8ToUtf16(std::to_string(i * 37 % 1000) + ".5");
            value->textStyle.fontSize = 15;
            value->textStyle.foreground = Colour(0xFFF2F4F6);
            value->horizontalAlignment = XRHorizontalAlignment_Center;
            value->verticalAlignment = XRVerticalAlignment_Center;
            tile->SetChild(value.Get());
            grid->Children().Add(tile.Get());
            tiles.push_back(tile);
            values.push_back(value);
        }
        root->Children().Add(grid.Get());

        narrow->gridColumn = 1;
        narrow->width = 60;
        narrow->height = 30;
        narrow->horizontalAlignment = XRHorizontalAlignment_Center;
        narrow->verticalAlignment = XRVerticalAlignment_Top;
        narrow->textStyle.fontSize = 22;
        narrow->textStyle.foreground = Colour(0xFFFFD24A);
        narrow->text = u"A text much wider than its box";
        root->Children().Add(narrow.Get());

        panel->gridColumn = 1;
        panel->margin = {40, 60, 40, 20};
        panel->opacity = 0.8f;
        button->height = 50;
        button->SetContent(u"Start");
        check->height = 40;
        check->SetContent(u"Memory");
        auto tilt = XRMake<IXRRotateTransform>();
        tilt->angle = 8;
        check->renderTransform = tilt;
        check->renderTransformOrigin = {0.5f, 0.5f};
        panel->Children().Add(button.Get());
        panel->Children().Add(check.Get());
        root->Children().Add(panel.Get());

        canvas->gridRow = 1;
        canvas->gridColumnSpan = 2;
        trace->points = Points(0);
        trace->stroke = Colour(0xFF3C9FFF);
        trace->strokeThickness = 3;
        canvas->Children().Add(trace.Get());
        marker->width = 40;
        marker->height = 16;
        marker->canvasLeft = 100;
        marker->canvasTop = 200;
        marker->fill = Colour(0xC0FFD24A);
        canvas->Children().Add(marker.Get());
        turned->width = 80;
        turned->height = 30;
        turned->canvasLeft = 700;
        turned->canvasTop = 100;
        turned->fill = Colour(0xFF4AE08C);
        turned->renderTransformOrigin = {0.5f, 0.5f};
        auto rotation = XRMake<IXRRotateTransform>();
        rotation->angle = 30;
        turned->renderTransform = rotation;
        canvas->Children().Add(turned.Get());
        dot->width = dot->height = 24;
        dot->canvasLeft = 900;
        dot->canvasTop = 40;
        dot->stroke = Colour(0xFFFF6060);
        dot->strokeThickness = 2;
        canvas->Children().Add(dot.Get());
        root->Children().Add(canvas.Get());
    }

    static XRPtr<IXRPointCollection> Points(float phase) {
        auto points = XRMake<IXRPointCollection>();
        for (int k = 0; k <= 50; ++k) {
            const XRPoint p{k * 20.0f, 150 + 100 * std::sin(k * 0.3f + phase)};
            points->Add(&p);
        }
        return points;
    }
};

struct Bounds {
    std::vector<XRRect> all;
    static void Collect(IXRUIElement* e, std::vector<XRRect>* out) {
        out->push_back(e->bounds);
        for (int i = 0; i < e->VisualChildCount(); ++i)
            if (IXRUIElement* child = e->VisualChild(i)) Collect(child, out);
    }
    explicit Bounds(IXRUIElement* root) { Collect(root, &all); }
};

bool Same(const XRRect& a, const XRRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

int DifferingPixels(const PaintCanvas& a, const PaintCanvas& b) {
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1024; ++x) differing += a.PixelAt(x, y) != b.PixelAt(x, y) ? 1 : 0;
    return differing;
}

TEST(XamlPaintChanges, EachChangeRepaintsWhereItLiesWithTheFullPaintsPixels) {
    BusyPage page;
    PaintCanvas screen(1024, 600);
    XamlLayoutTree(page.root.Get(), kScreen);
    XamlPaintResult first = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    EXPECT_TRUE(first.full) << "the first paint of a root paints everything";

    struct Change {
        const char* what;
        std::function<void(BusyPage&)> make;
        bool full;  // a change that names no element repaints everything
    };
    const Change changes[] = {
        {"a value grows", [](BusyPage& p) { p.values[3]->SetText(u"12345.678"); }, false},
        {"a value shrinks", [](BusyPage& p) { p.values[3]->SetText(u"1"); }, false},
        {"a tile's own face", [](BusyPage& p) { p.tiles[7]->SetBackground(Colour(0xFF803030).Get()); }, false},
        {"a tile collapses", [](BusyPage& p) { p.tiles[10]->SetVisibility(XRVisibility_Collapsed); }, false},
        {"the tile comes back", [](BusyPage& p) { p.tiles[10]->SetVisibility(XRVisibility_Visible); }, false},
        {"the overflowing text", [](BusyPage& p) { p.narrow->SetText(u"Another text, wider still than before"); },
         false},
        {"the panel fades", [](BusyPage& p) { p.panel->SetOpacity(0.4f); }, false},
        {"the panel moves", [](BusyPage& p) {
             const XRThickness m{80, 90, 10, 20};
             p.panel->SetMargin(&m);
         }, false},
        {"the check box ticks", [](BusyPage& p) { p.check->SetIsChecked(true); }, false},
        {"the button's caption", [](BusyPage& p) { p.button->SetContent(u"Stop recording"); }, false},
        {"the button grows and pushes the tilted box", [](BusyPage& p) { p.button->SetHeight(75); }, false},
        {"the marker moves", [](BusyPage& p) { p.marker->SetAttachedProperty("Canvas.Left", 480.0f); }, false},
        {"a tile moves down a row", [](BusyPage& p) { p.tiles[2]->SetAttachedProperty("Grid.Row", 3); }, false},
        {"a tile spans two columns", [](BusyPage& p) { p.tiles[14]->SetAttachedProperty("Grid.ColumnSpan", 2); },
         false},
        {"a tile goes back to its column", [](BusyPage& p) { p.tiles[2]->SetAttachedProperty("Grid.Row", 0); }, false},
        // A point collection does not know its polyline: everything.
        {"a new trace", [](BusyPage& p) { p.trace->SetPoints(BusyPage::Points(1.3f).Get()); }, true},
        {"a marker is added", [](BusyPage& p) {
             auto extra = XRMake<IXRRectangle>();
             extra->width = 30;
             extra->height = 30;
             extra->canvasLeft = 300;
             extra->canvasTop = 20;
             extra->fill = Colour(0xFF9E6BFF);
             p.canvas->Children().Add(extra.Get());
         }, false},
        {"the marker is removed", [](BusyPage& p) { p.canvas->Children().Remove(p.marker.Get()); }, false},
        {"the turned rectangle turns", [](BusyPage& p) {
             auto rotation = XRMake<IXRRotateTransform>();
             rotation->angle = -50;
             p.turned->SetRenderTransform(rotation.Get());
         }, false},
        {"the ring resizes", [](BusyPage& p) { p.dot->SetWidth(60); }, false},
        {"the shared tile brush", [](BusyPage& p) { p.sharedTileFace->SetColor(0xFF30506A); }, true},
        {"two values at once", [](BusyPage& p) {
             p.values[0]->SetText(u"0.001");
             p.values[23]->SetText(u"999.9");
         }, false},
    };
    for (const Change& change : changes) {
        change.make(page);
        XamlUpdateLayoutTree(page.root.Get(), kScreen);
        const Bounds incremental(page.root.Get());
        XamlLayoutTree(page.root.Get(), kScreen);
        const Bounds full(page.root.Get());
        ASSERT_EQ(incremental.all.size(), full.all.size()) << change.what;
        for (size_t i = 0; i < full.all.size(); ++i)
            EXPECT_TRUE(Same(incremental.all[i], full.all[i])) << change.what << ": element " << i << " laid out apart";

        const XamlPaintResult result = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
        EXPECT_EQ(result.full, change.full) << change.what;
        if (!change.full) {
            EXPECT_GT(result.rects, 0) << change.what;
            EXPECT_LT(result.pixels, 1024.0 * 600 / 2) << change.what;
        }
        PaintCanvas reference(1024, 600);
        reference.Clear(kBlack);
        XamlRenderTree(page.root.Get(), reference);
        screen.Flush();
        reference.Flush();
        EXPECT_EQ(DifferingPixels(screen, reference), 0) << change.what;
    }
}

TEST(XamlPaintChanges, NothingChangedPaintsNothingAndAOneTextChangeStaysSmall) {
    BusyPage page;
    PaintCanvas screen(1024, 600);
    XamlLayoutTree(page.root.Get(), kScreen);
    XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    XamlPaintResult idle = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    EXPECT_FALSE(idle.full);
    EXPECT_EQ(idle.rects, 0);
    page.values[5]->SetText(u"42.0");
    XamlUpdateLayoutTree(page.root.Get(), kScreen);
    const XamlPaintResult one = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    EXPECT_FALSE(one.full);
    EXPECT_EQ(one.rects, 1);
    EXPECT_LE(one.pixels, page.tiles[5]->bounds.width * page.tiles[5]->bounds.height)
        << "within the value's own tile";
}

TEST(XamlPaintChanges, ALayoutOfWhatChangedLeavesTheRestAsItWas) {
    BusyPage page;
    XamlLayoutTree(page.root.Get(), kScreen);
    // A hand-made mark on an untouched tile: a layout that visits it resets it.
    page.tiles[0]->bounds = {1, 2, 3, 4};
    page.values[20]->SetText(u"7");
    XamlUpdateLayoutTree(page.root.Get(), kScreen);
    EXPECT_TRUE(Same(page.tiles[0]->bounds, {1, 2, 3, 4})) << "an unchanged tile is not laid out again";
    XamlLayoutTree(page.root.Get(), kScreen);
    EXPECT_FALSE(Same(page.tiles[0]->bounds, {1, 2, 3, 4})) << "a full layout lays out everything";
}

// The chart's bitmap is written many times a second: each write repaints
// the image that shows it, not the screen, and a bitmap nothing shows
// repaints nothing.
TEST(XamlPaintChanges, AnInvalidatedBitmapRepaintsOnlyItsImage) {
    BusyPage page;
    auto image = XRMake<IXRImage>();
    image->width = 64;
    image->height = 32;
    image->canvasLeft = 300;
    image->canvasTop = 120;
    image->stretch = XRStretch_None;
    auto bitmap = XRMake<IXRWriteableBitmap>();
    ASSERT_EQ(bitmap->Init(64, 32), S_OK);
    std::fill(bitmap->pixels.begin(), bitmap->pixels.end(), 0xFF102030u);
    ASSERT_EQ(image->SetSource(bitmap.Get()), S_OK);
    page.canvas->Children().Add(image.Get());
    auto unseen = XRMake<IXRWriteableBitmap>();
    ASSERT_EQ(unseen->Init(16, 16), S_OK);

    PaintCanvas screen(1024, 600);
    XamlLayoutTree(page.root.Get(), kScreen);
    XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);

    unseen->Invalidate();
    const XamlPaintResult none = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    EXPECT_FALSE(none.full);
    EXPECT_EQ(none.rects, 0) << "a bitmap no image shows";

    bitmap->Lock();
    std::fill(bitmap->pixels.begin(), bitmap->pixels.end(), 0xFFE0C040u);
    bitmap->Invalidate();
    bitmap->Unlock();
    const XamlPaintResult one = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    EXPECT_FALSE(one.full);
    EXPECT_EQ(one.rects, 1);
    EXPECT_LE(one.pixels, 64.0 * 32.0 * 1.5) << "about the image's own box";
    EXPECT_EQ(screen.PixelAt(static_cast<int>(image->bounds.x) + 10, static_cast<int>(image->bounds.y) + 10),
              0xFFE0C040u);

    PaintCanvas reference(1024, 600);
    XamlInvalidateVisual();
    XamlPaintChanges(page.root.Get(), reference, kScreen, kBlack);
    EXPECT_EQ(DifferingPixels(screen, reference), 0);
}

// An element of w x h at (left, top) over the whole busy page.
template <class T>
XRPtr<T> OverThePage(float left, float top, float w, float h) {
    auto element = XRMake<T>();
    element->gridRowSpan = 2;
    element->gridColumnSpan = 2;
    element->horizontalAlignment = XRHorizontalAlignment_Left;
    element->verticalAlignment = XRVerticalAlignment_Top;
    element->margin = {left, top, 0, 0};
    element->width = w;
    element->height = h;
    return element;
}

// Writes every pixel of the bitmap as the program does, then tells the
// runtime.
void WriteBitmap(IXRWriteableBitmap& bitmap, const std::function<uint32_t(int, int)>& pixel) {
    bitmap.Lock();
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x] = pixel(x, y);
    bitmap.Invalidate();
    bitmap.Unlock();
}

// The pixels of the screen apart from a full paint of the same tree.
int ApartFromAFullPaint(IXRUIElement* root, PaintCanvas& screen) {
    PaintCanvas reference(1024, 600);
    reference.Clear(kBlack);
    XamlRenderTree(root, reference);
    screen.Flush();
    reference.Flush();
    return DifferingPixels(screen, reference);
}

// A chart scroll writes a bitmap that covers most of the screen: only its
// image is repainted, over what lies beneath it (the half-clear pixels show
// the tiles and the panel through them), and the rest of the page is left as
// it was. Each scroll must give the pixels of a full repaint: a stale pixel
// of the last scroll or of what lies beneath fails it.
TEST(XamlPaintChanges, AScrollOfABitmapOverMostOfTheScreenRepaintsOnlyItsImage) {
    BusyPage page;
    auto image = OverThePage<IXRImage>(330, 50, 690, 545);
    image->stretch = XRStretch_None;
    auto bitmap = XRMake<IXRWriteableBitmap>();
    ASSERT_EQ(bitmap->Init(690, 545), S_OK);
    auto scroll = [&](int by) {
        WriteBitmap(*bitmap, [by](int x, int y) {
            return ((x + by) / 7 + y / 5) % 3 == 0 ? 0x80705020u : 0xFF000000u | static_cast<uint32_t>((x + by) * 97);
        });
    };
    scroll(0);
    ASSERT_EQ(image->SetSource(bitmap.Get()), S_OK);
    page.root->Children().Add(image.Get());

    PaintCanvas screen(1024, 600);
    XamlLayoutTree(page.root.Get(), kScreen);
    XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    const double imagePixels = image->bounds.width * image->bounds.height;
    ASSERT_GT(imagePixels, 1024.0 * 600 * 0.6) << "the image covers most of the screen";

    for (int by : {3, 11, 40}) {
        scroll(by);
        const XamlPaintResult result = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
        EXPECT_FALSE(result.full) << "scroll " << by;
        EXPECT_EQ(result.rects, 1) << "scroll " << by;
        EXPECT_LE(result.pixels, imagePixels * 1.05) << "about the image's own box, scroll " << by;
        EXPECT_EQ(ApartFromAFullPaint(page.root.Get(), screen), 0) << "scroll " << by;
    }
}

// A chart's opaque bitmap at its natural size hides all that lies beneath
// it, and an opaque bar painted over it hides it in turn: a scroll repaints
// the image's exact box outside the bar and nothing under it, while what
// lies over it (the bar's text when it changes, a tile across its edge, a
// faded mark) is painted again. Held in a faded or shrunk panel, or placed off whole
// pixels, the image lets what lies beneath show, and the repaint must paint
// that too: each scroll must give the pixels of a full repaint, and a
// scroll that skipped the clear or the elements beneath leaves the
// scratch's stale pixels on the screen.
TEST(XamlPaintChanges, AnOpaqueBitmapHidesWhatLiesBeneathItOnlyWhereNothingShowsThrough) {
    struct Case {
        const char* name;
        float left;
        float holderOpacity;
        float holderScale;
        uint32_t barColour;
        double repainted;  // 0: not looked at
    } const cases[] = {
        {"opaque on whole pixels", 330, 1, 1, 0xFF1E2328u, 600.0 * 500 - 120.0 * 400},
        {"under a half-clear bar", 330, 1, 1, 0x801E2328u, 600.0 * 500},
        {"off whole pixels", 330.5f, 1, 1, 0xFF1E2328u, 0},
        {"in a faded panel", 330, 0.6f, 1, 0xFF1E2328u, 0},
        {"in a shrunk panel", 330, 1, 0.9f, 0xFF1E2328u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusyPage page;
        auto holder = XRMake<IXRGrid>();
        holder->gridRowSpan = 2;
        holder->gridColumnSpan = 2;
        holder->opacity = c.holderOpacity;
        if (c.holderScale != 1) {
            auto shrink = XRMake<IXRScaleTransform>();
            shrink->scaleX = shrink->scaleY = c.holderScale;
            holder->renderTransform = shrink;
            holder->renderTransformOrigin = {0.5f, 0.5f};
        }
        auto image = OverThePage<IXRImage>(c.left, 50, 600, 500);
        image->stretch = XRStretch_None;
        auto bitmap = XRMake<IXRWriteableBitmap>();
        ASSERT_EQ(bitmap->Init(600, 500), S_OK);
        auto scroll = [&](int by) {
            WriteBitmap(*bitmap, [by](int x, int y) { return 0xFF000000u | static_cast<uint32_t>((x + by) * 97 + y); });
        };
        scroll(0);
        ASSERT_EQ(image->SetSource(bitmap.Get()), S_OK);
        holder->Children().Add(image.Get());
        page.root->Children().Add(holder.Get());
        // Over the image: a bar of buttons' kind with its text, a rounded
        // tile with its text across the image's left edge, and a faded mark.
        auto bar = OverThePage<IXRGrid>(780, 100, 120, 400);
        bar->background = Colour(c.barColour);
        auto barText = XRMake<IXRTextBlock>();
        barText->text = u"Menu";
        barText->textStyle.fontSize = 18;
        barText->textStyle.foreground = Colour(0xFFF2F4F6);
        bar->Children().Add(barText.Get());
        page.root->Children().Add(bar.Get());
        auto tile = OverThePage<IXRBorder>(300, 200, 120, 50);
        tile->background = Colour(0xFF2A3037);
        tile->cornerRadius = {6, 6, 6, 6};
        auto label = XRMake<IXRTextBlock>();
        label->text = u"CH 12 -0.25 V";
        label->textStyle.fontSize = 15;
        label->textStyle.foreground = Colour(0xFFF2F4F6);
        tile->SetChild(label.Get());
        page.root->Children().Add(tile.Get());
        auto mark = OverThePage<IXRRectangle>(600, 300, 80, 40);
        mark->fill = Colour(0xFFFFD24A);
        mark->opacity = 0.5f;
        page.root->Children().Add(mark.Get());

        PaintCanvas screen(1024, 600);
        XamlLayoutTree(page.root.Get(), kScreen);
        XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
        for (int by : {3, 11, 40}) {
            scroll(by);
            // A value beneath the image changes with the scroll, and the
            // bar's text with one of them.
            page.values[10]->SetText(by == 11 ? u"-12.5" : u"7.25");
            if (by == 11) barText->SetText(u"Menu 2");
            const XamlPaintResult result = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
            EXPECT_FALSE(result.full) << "scroll " << by;
            if (c.repainted > 0 && by != 11) {
                EXPECT_EQ(result.pixels, c.repainted) << "the image's box where nothing opaque hides it, scroll " << by;
            }
            EXPECT_EQ(ApartFromAFullPaint(page.root.Get(), screen), 0) << "scroll " << by;
        }
    }
}

// The status bar colours a line with a brush made for it at every refresh:
// a brush no paint has read yet shows nowhere, so colouring it repaints
// nothing, and giving it to the text repaints the text alone. A brush on
// the screen that changes still repaints all it may cover.
TEST(XamlPaintChanges, ABrushNotYetPaintedRepaintsOnlyWhereItIsGiven) {
    BusyPage page;
    PaintCanvas screen(1024, 600);
    XamlLayoutTree(page.root.Get(), kScreen);
    XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);

    auto fresh = XRMake<IXRSolidColorBrush>();
    ASSERT_EQ(fresh->SetColor(0xFFFF2020u), S_OK);
    const XamlPaintResult none = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    EXPECT_FALSE(none.full);
    EXPECT_EQ(none.rects, 0);

    ASSERT_EQ(page.values[3]->SetForeground(fresh.Get()), S_OK);
    const XamlPaintResult one = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    EXPECT_FALSE(one.full);
    EXPECT_EQ(one.rects, 1);
    EXPECT_LE(one.pixels, page.tiles[3]->bounds.width * page.tiles[3]->bounds.height);

    ASSERT_EQ(fresh->SetColor(0xFF20FF20u), S_OK);
    EXPECT_TRUE(XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack).full) << "painted now: it may be anywhere";
    PaintCanvas reference(1024, 600);
    XamlInvalidateVisual();
    XamlPaintChanges(page.root.Get(), reference, kScreen, kBlack);
    EXPECT_EQ(DifferingPixels(screen, reference), 0);
}

// A shape of w x h placed at (left, top) on canvas.
template <class T>
XRPtr<T> OnCanvas(IXRCanvas* canvas, float left, float top, float w, float h) {
    auto shape = XRMake<T>();
    shape->canvasLeft = left;
    shape->canvasTop = top;
    shape->width = w;
    shape->height = h;
    canvas->Children().Add(shape.Get());
    return shape;
}

// Where a repaint rect cuts through a curve or a slanted edge, cairo covers
// the pixel rows it cuts in another way than without the cut, and a clipped
// repaint left a few antialiased pixels of rings and arrows a level or more
// off the full paint's. Patches whose repaints cut rings, a slanted arrow
// and a rounded frame on every side, alone and together, must leave the
// full paint's pixels everywhere.
TEST(XamlPaintChanges, ARepaintCuttingThroughCurvesAndSlantsGivesTheFullPaintsPixels) {
    auto root = XRMake<IXRCanvas>();
    root->background = Colour(0xFF101418);
    // Rings of a phasor diagram's kind, centred on and near the patches' edges.
    struct Ring {
        float left, top, size;
    } const rings[] = {{213, 272, 100}, {430, 150, 120}, {300, 60, 90}, {350, 300, 80}, {180, 120, 64}};
    for (const Ring& r : rings) {
        auto ring = OnCanvas<IXREllipse>(root.Get(), r.left, r.top, r.size, r.size);
        ring->stroke = Colour(0xFF8C96A1);
        ring->strokeThickness = 1;
    }
    auto arrow = XRMake<IXRPolyline>();
    arrow->points = XRMake<IXRPointCollection>();
    for (const XRPoint& p : std::vector<XRPoint>{{251, 322}, {470, 316}, {470, 310}, {500, 322}, {470, 334}})
        arrow->points->Add(&p);
    arrow->stroke = Colour(0xFF1DE55D);
    arrow->strokeThickness = 2;
    root->Children().Add(arrow.Get());
    auto frame = OnCanvas<IXRRectangle>(root.Get(), 200, 90, 320, 280);
    frame->radiusX = frame->radiusY = 24;
    frame->stroke = Colour(0xFFFFD24A);
    frame->strokeThickness = 1.5f;
    struct Patch {
        float left, top, w, h;
    } const patches[] = {{243, 118, 245, 222}, {180, 301, 100, 66}, {472, 142, 46, 26}};
    std::vector<XRPtr<IXRRectangle>> shown;
    for (const Patch& p : patches) {
        shown.push_back(OnCanvas<IXRRectangle>(root.Get(), p.left, p.top, p.w, p.h));
        shown.back()->fill = Colour(0x403C9FFF);
    }
    const struct {
        std::vector<int> changed;
        int rects;
    } cases[] = {{{0}, 1}, {{1}, 1}, {{1, 2}, 2}};

    PaintCanvas screen(1024, 600);
    XamlLayoutTree(root.Get(), kScreen);
    uint32_t colour = 0x60FF6060;
    for (const auto& c : cases) {
        XamlInvalidateVisual();  // each case from a full paint
        XamlPaintChanges(root.Get(), screen, kScreen, kBlack);
        std::string what;
        for (int i : c.changed) {
            ASSERT_EQ(shown[i]->SetFill(Colour(colour += 0x00081020).Get()), S_OK);
            what += " " + std::to_string(i);
        }
        XamlUpdateLayoutTree(root.Get(), kScreen);
        const XamlPaintResult result = XamlPaintChanges(root.Get(), screen, kScreen, kBlack);
        EXPECT_FALSE(result.full) << what;
        EXPECT_EQ(result.rects, c.rects) << what << ": the patches' own boxes";
        PaintCanvas reference(1024, 600);
        reference.Clear(kBlack);
        XamlRenderTree(root.Get(), reference);
        EXPECT_EQ(DifferingPixels(screen, reference), 0) << what;
    }
}

// A refresh of many values apart (more rects than are kept) beside what does
// not change in the same rows: square faces and backgrounds on whole pixels
// in one colour there are filled and the clear made only inside the rects, a
// translucent strip across the rows, a faded panel's group, and the screen's
// bare right part showing the clear.
// Round after round, growing, shrinking and moving texts must leave the full
// paint's pixels, with the rects merged pair by pair rather than into one.
TEST(XamlPaintChanges, ManyValuesApartRepaintTheirOwnBoxesWithTheFullPaintsPixels) {
    auto root = XRMake<IXRCanvas>();
    auto left = OnCanvas<IXRCanvas>(root.Get(), 0, 0, 600, 600);
    left->background = Colour(0xFF1E2328);
    auto strip = OnCanvas<IXRRectangle>(root.Get(), 0, 250, 1024, 60);  // behind a row, across the screen
    strip->fill = Colour(0x80608040u);
    auto faded = OnCanvas<IXRCanvas>(root.Get(), 20, 400, 980, 90);
    faded->background = Colour(0xFF3C4650);
    faded->opacity = 0.6f;
    std::vector<XRPtr<IXRTextBlock>> values;
    const auto addValue = [&values](IXRCanvas* on, float x, float y) {
        auto face = OnCanvas<IXRBorder>(on, x, y, 70, 28);
        face->background = Colour(0xFF2A3037);
        auto text = XRMake<IXRTextBlock>();
        text->text = u"8.88";
        text->textStyle.fontSize = 16;
        text->textStyle.foreground = Colour(0xFFF2F4F6);
        face->SetChild(text.Get());
        values.push_back(text);
    };
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column) {
            const float x = 10.0f + 125.0f * column, y = 20.0f + 70.0f * row;
            if (row == 4) addValue(faded.Get(), x - 20, 30);  // inside the faded panel
            else addValue(root.Get(), x, y);
        }
    PaintCanvas screen(1024, 600);
    XamlLayoutTree(root.Get(), kScreen);
    XamlInvalidateVisual();
    XamlPaintChanges(root.Get(), screen, kScreen, kBlack);

    const struct {
        const char* what;
        std::function<std::u16string(size_t)> text;  // null: left as it is
    } rounds[] = {
        {"every other value grows", [](size_t i) { return i % 2 ? u"" : u"12345.678"; }},
        {"they shrink", [](size_t i) { return i % 2 ? u"" : u"1"; }},
        {"the others change", [](size_t i) { return i % 2 ? u"-0.25" : u""; }},
        {"all of them", [](size_t i) { return std::u16string(i % 3 ? u"77" : u"4.5678"); }},
        {"back to one digit", [](size_t i) { return i % 5 == 0 ? u"" : u"0"; }},
    };
    for (const auto& round : rounds) {
        size_t changed = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const std::u16string text = round.text(i);
            if (text.empty()) continue;
            ASSERT_EQ(values[i]->SetText(text), S_OK);
            ++changed;
        }
        ASSERT_GT(changed, 16u) << round.what;
        XamlUpdateLayoutTree(root.Get(), kScreen);
        const XamlPaintResult result = XamlPaintChanges(root.Get(), screen, kScreen, kBlack);
        EXPECT_FALSE(result.full) << round.what;
        EXPECT_GT(result.rects, 1) << round.what << ": not one rect over the whole refresh";
        EXPECT_LT(result.pixels, 1024.0 * 600 * 0.4) << round.what;
        PaintCanvas reference(1024, 600);
        reference.Clear(kBlack);
        XamlRenderTree(root.Get(), reference);
        EXPECT_EQ(DifferingPixels(screen, reference), 0) << round.what;
    }
}

}  // namespace

// A rectangle that notes how tall the surface it is painted into is: inside
// a faded parent, that is the parent's group.
class GroupProbe : public IXRRectangle {
public:
    void RenderOverride(PaintCanvas& canvas) override {
        groupHeight = cairo_image_surface_get_height(cairo_get_group_target(canvas.Context()));
        groupWidth = cairo_image_surface_get_width(cairo_get_group_target(canvas.Context()));
        IXRRectangle::RenderOverride(canvas);
    }
    int groupHeight = 0;
    int groupWidth = 0;
};

// Fading composes a faded element's paint apart first; made over the whole
// screen, each faded control of a page cost a screen's worth of pixels, on
// every full paint and on every repaint whose rows reach far apart.
TEST(XamlPaintChanges, AFadedElementIsComposedOverItsOwnRowsOnly) {
    auto root = XRMake<IXRCanvas>();
    root->background = Colour(0xFF101418);
    auto faded = OnCanvas<IXRCanvas>(root.Get(), 100, 200, 300, 40);
    faded->opacity = 0.5f;
    auto probe = XRMake<GroupProbe>();
    probe->width = 200;
    probe->height = 30;
    probe->canvasLeft = 10;
    probe->canvasTop = 5;
    probe->radiusX = probe->radiusY = 6;
    probe->fill = Colour(0xFFE0E4E8);
    faded->Children().Add(probe.Get());
    auto far = OnCanvas<IXRRectangle>(root.Get(), 600, 20, 50, 20);
    far->fill = Colour(0xFF3C9FFF);
    auto farBelow = OnCanvas<IXRRectangle>(root.Get(), 600, 560, 50, 20);
    farBelow->fill = Colour(0xFF3C9FFF);

    PaintCanvas screen(1024, 600);
    XamlLayoutTree(root.Get(), kScreen);
    XamlInvalidateVisual();
    EXPECT_TRUE(XamlPaintChanges(root.Get(), screen, kScreen, kBlack).full);
    EXPECT_GT(probe->groupHeight, 30);
    EXPECT_LE(probe->groupHeight, 40 + 6) << "the faded canvas's rows and their antialiased edges";
    EXPECT_GT(probe->groupWidth, 200);
    EXPECT_LE(probe->groupWidth, 300 + 6) << "the faded canvas's columns and their antialiased edges";
    PaintCanvas reference(1024, 600);
    reference.Clear(kBlack);
    XamlRenderTree(root.Get(), reference);
    EXPECT_EQ(probe->groupHeight, 600) << "a tree painted without its extents fades over the whole clip";
    EXPECT_EQ(probe->groupWidth, 1024);
    EXPECT_EQ(DifferingPixels(screen, reference), 0);

    // Far rows repainted with it: the group still covers the faded rows only.
    probe->SetFill(Colour(0xFFB0B4B8).Get());
    far->SetFill(Colour(0xFF9E6BFF).Get());
    farBelow->SetFill(Colour(0xFF9E6BFF).Get());
    XamlUpdateLayoutTree(root.Get(), kScreen);
    EXPECT_FALSE(XamlPaintChanges(root.Get(), screen, kScreen, kBlack).full);
    EXPECT_LE(probe->groupHeight, 40 + 6);
    EXPECT_LE(probe->groupWidth, 300 + 6);
    reference.Clear(kBlack);
    XamlRenderTree(root.Get(), reference);
    EXPECT_EQ(DifferingPixels(screen, reference), 0);
}

// Pages write their whole state on every refresh: a property set to the value
// it holds changes nothing on the screen and must paint nothing, not even
// where its owner lies; a shared brush set to its own colour had repainted
// the whole screen.
TEST(XamlPaintChanges, AValueSetToWhatItHoldsPaintsNothing) {
    BusyPage page;
    PaintCanvas screen(1024, 600);
    XamlLayoutTree(page.root.Get(), kScreen);
    XamlInvalidateVisual();
    XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
    const struct {
        const char* what;
        std::function<void(BusyPage&)> same;
        std::function<void(BusyPage&)> other;
    } cases[] = {
        {"a shared brush's colour", [](BusyPage& p) { p.sharedTileFace->SetColor(p.sharedTileFace->color); },
         [](BusyPage& p) { p.sharedTileFace->SetColor(0xFF30506A); }},
        {"a brush's opacity", [](BusyPage& p) { p.sharedTileFace->SetOpacity(p.sharedTileFace->opacity); },
         [](BusyPage& p) { p.sharedTileFace->SetOpacity(0.5f); }},
        {"a shape's fill, its own brush again", [](BusyPage& p) { p.marker->SetFill(p.marker->fill.Get()); },
         [](BusyPage& p) { p.marker->SetFill(Colour(0xFF9E6BFF).Get()); }},
        {"a tile's face, the shared brush again",
         [](BusyPage& p) { p.tiles[2]->SetBackground(p.sharedTileFace.Get()); },
         [](BusyPage& p) { p.tiles[2]->SetBackground(Colour(0xFF803030).Get()); }},
        {"a text", [](BusyPage& p) { p.values[4]->SetText(p.values[4]->text.c_str()); },
         [](BusyPage& p) { p.values[4]->SetText(u"77.7"); }},
        {"a height", [](BusyPage& p) { p.button->SetHeight(p.button->height); },
         [](BusyPage& p) { p.button->SetHeight(p.button->height + 10); }},
        {"an element's opacity", [](BusyPage& p) { p.panel->SetOpacity(p.panel->opacity); },
         [](BusyPage& p) { p.panel->SetOpacity(0.3f); }},
        {"a place on the canvas", [](BusyPage& p) { p.marker->SetAttachedProperty("Canvas.Left", p.marker->canvasLeft); },
         [](BusyPage& p) { p.marker->SetAttachedProperty("Canvas.Left", p.marker->canvasLeft + 40); }},
    };
    for (const auto& c : cases) {
        XamlClearPending();
        c.same(page);
        EXPECT_FALSE(XamlLayoutPending() || XamlVisualPending()) << c.what;
        XamlUpdateLayoutTree(page.root.Get(), kScreen);
        const XamlPaintResult same = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
        EXPECT_FALSE(same.full) << c.what;
        EXPECT_EQ(same.rects, 0) << c.what;
        c.other(page);
        XamlUpdateLayoutTree(page.root.Get(), kScreen);
        const XamlPaintResult other = XamlPaintChanges(page.root.Get(), screen, kScreen, kBlack);
        EXPECT_TRUE(other.full || other.rects > 0) << c.what << ": a new value is painted";
        PaintCanvas reference(1024, 600);
        reference.Clear(kBlack);
        XamlRenderTree(page.root.Get(), reference);
        EXPECT_EQ(DifferingPixels(screen, reference), 0) << c.what;
    }
}

namespace {

// The plain merge the repaint rects must equal, rect for rect and in order,
// of whole-pixel rects inside the screen: the first overlapping pair of a
// scan merged into the first of them and the scan begun again, until none
// meet.
std::vector<XRRect> PlainMerge(std::vector<XRRect> rects) {
    const auto meet = [](const XRRect& a, const XRRect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                if (!meet(rects[i], rects[j])) continue;
                const float left = std::min(rects[i].x, rects[j].x), top = std::min(rects[i].y, rects[j].y);
                const float right = std::max(rects[i].x + rects[i].width, rects[j].x + rects[j].width);
                const float bottom = std::max(rects[i].y + rects[i].height, rects[j].y + rects[j].height);
                rects[i] = {left, top, right - left, bottom - top};
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
    }
    // Too many: where they hold half of their union or more, that union;
    // otherwise the first pair whose union adds the fewest pixels merges,
    // and the overlaps it makes merge as above, until sixteen are left.
    const auto pixels = [](const XRRect& r) { return static_cast<double>(r.width) * r.height; };
    const auto unite = [](const XRRect& a, const XRRect& b) {
        const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
        return XRRect{left, top, std::max(a.x + a.width, b.x + b.width) - left,
                      std::max(a.y + a.height, b.y + b.height) - top};
    };
    if (rects.size() > 16) {
        XRRect all = rects[0];
        double own = 0;
        for (const XRRect& r : rects) {
            all = unite(all, r);
            own += pixels(r);
        }
        if (own >= pixels(all) / 2) return {all};
    }
    while (rects.size() > 16) {
        size_t bestI = 0, bestJ = 1;
        double best = -1;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const double added = pixels(unite(rects[i], rects[j])) - pixels(rects[i]) - pixels(rects[j]);
                if (best < 0 || added < best) {
                    best = added;
                    bestI = i;
                    bestJ = j;
                }
            }
        rects[bestI] = unite(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size() && !merged; ++i)
                for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                    if (!meet(rects[i], rects[j])) continue;
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
        }
    }
    return rects;
}

std::string Listed(const std::vector<XRRect>& rects) {
    std::string text;
    for (const XRRect& r : rects)
        text += std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
                std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height)) + "; ";
    return text;
}

}  // namespace

// A page refreshing many texts gives the merge many rects: it must merge
// them as the plain scan does, including a merged rect that grows into one
// listed before it, and one that then grows into another before that.
TEST(XamlRepaintRects, MergeAsThePlainScanDoes) {
    const struct {
        const char* what;
        std::vector<XRRect> damage;
    } cases[] = {
        {"apart", {{10, 10, 20, 20}, {100, 10, 20, 20}, {10, 100, 20, 20}}},
        {"two meeting", {{10, 10, 20, 20}, {25, 25, 20, 20}, {300, 300, 5, 5}}},
        // The second and third meet; their union meets the first, which neither met.
        {"grown into an earlier one", {{120, 40, 5, 5}, {100, 0, 50, 10}, {140, 5, 10, 50}}},
        // The last two meet, their union meets the second, and that union the first.
        {"grown into one, then another", {{120, 60, 5, 5}, {105, 45, 10, 30}, {100, 0, 50, 10}, {140, 5, 10, 50}}},
        {"at the screen's edges", {{0, 0, 20, 20}, {1004, 580, 20, 20}, {19, 19, 3, 3}}},
    };
    const XRRect screen{0, 0, 1024, 600};
    for (const auto& c : cases)
        EXPECT_EQ(Listed(XamlRepaintRects(c.damage, screen)), Listed(PlainMerge(c.damage))) << c.what;
    // Many texts, some overlapping their neighbours, in every order a page
    // may list them.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % range);
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<XRRect> damage;
        const int count = 2 + round % 40;
        const uint32_t size = 20 + 10 * static_cast<uint32_t>(round % 12);
        for (int i = 0; i < count; ++i)
            damage.push_back({next(1024 - size), next(600 - size / 2), next(size) + 1, next(size / 2) + 1});
        ASSERT_EQ(Listed(XamlRepaintRects(damage, screen)), Listed(PlainMerge(damage))) << "round " << round;
    }
    // Many rects close together, nearly filling their union: that union.
    std::vector<XRRect> close;
    for (int i = 0; i < 20; ++i) close.push_back({12.0f * i, 40, 10, 10});
    EXPECT_EQ(Listed(XamlRepaintRects(close, screen)), "0,40 238x10; ");
    // More small rects apart than are kept, as a page's bars and value
    // texts give: merged pair by pair, never into one over all of them.
    for (int round = 0; round < 200; ++round) {
        std::vector<XRRect> damage;
        const int count = 17 + round % 64;
        const uint32_t size = 4 + static_cast<uint32_t>(round % 27);
        for (int i = 0; i < count; ++i)
            damage.push_back({next(1024 - size), next(600 - size), next(size) + 1, next(size) + 1});
        const std::vector<XRRect> merged = XamlRepaintRects(damage, screen);
        ASSERT_EQ(Listed(merged), Listed(PlainMerge(damage))) << "round " << round;
        ASSERT_LE(merged.size(), 16u) << "round " << round;
    }
}
