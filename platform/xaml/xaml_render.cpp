// The element painter: each element type's look, drawn with the painting
// primitives, and the walk of the tree with visibility, opacity, render
// transforms and the clips of lists and scroll viewers.
//
// Controls without a Background of their own are drawn in the runtime's
// dark look (the colours of the instrument's theme), and a text inside such
// a control that inherits no Foreground is drawn in the theme's light text
// colour, so that an unstyled button is still legible on the dark screen.
#include "platform/xaml/xaml_render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include "platform/fs/instrument_fs.h"
#include "platform/xaml/paint_text.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_resource.h"

namespace {

// The dark theme of the instrument screen.
constexpr uint32_t kControlFace = 0xFF3A414A;
constexpr uint32_t kControlPressed = 0xFF4A535E;  // lighter: the finger is on it
constexpr uint32_t kControlEdge = 0xFF8C96A1;
constexpr uint32_t kFieldFace = 0xFF2A3037;       // text boxes, tracks
constexpr uint32_t kTrackFace = 0xFF4A535E;
constexpr uint32_t kText = 0xFFF2F4F6;
constexpr uint32_t kMarkEdge = 0xFFAEB6BF;
constexpr uint32_t kAccent = 0xFF3C9FFF;
constexpr uint32_t kAccentStrong = 0xFF287ED4;
constexpr uint32_t kPressedTint = 0x26FFFFFF;     // over a styled background
constexpr uint32_t kScrollIndicator = 0xA0AEB6BF;
constexpr float kDisabledOpacity = 0.4f;
constexpr float kButtonCorner = 6;
constexpr float kScrollIndicatorThickness = 4;
constexpr float kScrollIndicatorMinLength = 16;
// The fixed band of an indeterminate progress bar, as fractions of the bar.
constexpr float kIndeterminateFrom = 0.35f;
constexpr float kIndeterminateTo = 0.65f;

PaintBrush Solid(uint32_t argb) { return PaintBrush::SolidColour(argb); }

bool Empty(const XRRect& r) {
    return !(r.width > 0) || !(r.height > 0) || !std::isfinite(r.width) || !std::isfinite(r.height);
}

XRRect Deflate(const XRRect& r, const XRThickness& t) {
    return {r.x + t.left, r.y + t.top, std::max(0.0f, r.width - t.left - t.right),
            std::max(0.0f, r.height - t.top - t.bottom)};
}

XRThickness Uniform(float v) { return {v, v, v, v}; }

XRCornerRadius Corners(float r) { return {r, r, r, r}; }

bool AnySide(const XRThickness& t) { return t.left > 0 || t.top > 0 || t.right > 0 || t.bottom > 0; }

std::vector<double> DashesOf(const IXRShape& shape) {
    if (!shape.strokeDashArray) return {};
    return {shape.strokeDashArray->values.begin(), shape.strokeDashArray->values.end()};
}

// Controls that the runtime draws in its own dark look when unstyled.
bool HasThemedLook(const IXRUIElement* element) {
    return dynamic_cast<const IXRButtonBase*>(element) || dynamic_cast<const IXRTextBox*>(element) ||
           dynamic_cast<const IXRListBox*>(element) || dynamic_cast<const IXRListBoxItem*>(element);
}

// The Foreground a text inherits; a themed control's own default stops the
// search, as a control's style would.
PaintBrush TextBrush(const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent()) {
        const XRTextStyle* style = TextStyleOf(e);
        if (style && style->foreground) return XamlPaintBrush(style->foreground.Get());
        if (HasThemedLook(e)) return Solid(kText);
    }
    return XamlPaintBrush(EffectiveForeground(element));
}

// A disabled control fades with its content, once for a disabled subtree.
bool FadesAsDisabled(const IXRUIElement* element) {
    auto* control = dynamic_cast<const IXRControl*>(element);
    if (!control || control->isEnabled) return false;
    for (const IXRUIElement* e = element->Parent(); e; e = e->Parent())
        if (auto* outer = dynamic_cast<const IXRControl*>(e)) return outer->IsEnabledInTree();
    return true;
}

// The element's render transform about its origin composed into m (the
// transform of its parent); false when it squashes the element to nothing
// (a singular matrix would also put cairo into an error state for good).
bool ComposeTransform(const IXRUIElement& element, cairo_matrix_t* m) {
    if (!element.renderTransform) return true;
    const XRMatrix t = element.renderTransform->GetMatrix();
    const double values[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    if (std::fabs(t.a * t.d - t.b * t.c) < 1e-9) return false;
    const XRRect& b = element.bounds;
    const double ox = b.x + element.renderTransformOrigin.x * b.width;
    const double oy = b.y + element.renderTransformOrigin.y * b.height;
    if (!std::isfinite(ox) || !std::isfinite(oy)) return false;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_translate(m, ox, oy);
    cairo_matrix_multiply(m, &matrix, m);
    cairo_matrix_translate(m, -ox, -oy);
    return true;
}

bool ApplyRenderTransform(PaintCanvas& canvas, const IXRUIElement& element) {
    cairo_matrix_t m;
    cairo_get_matrix(canvas.Context(), &m);
    if (!ComposeTransform(element, &m)) return false;
    cairo_set_matrix(canvas.Context(), &m);
    return true;
}

// ------------------------------------------------ what a repaint covers

// The rects of a repaint of what changed, or null while everything is
// painted: an element whose extent lies outside them is not painted.
const std::vector<XRRect>* gRepaintRects = nullptr;

// True while a paint walks the tree whose extents it has just recorded: a
// faded element's group is then made over its own box only.
bool gExtentsRecorded = false;

// An opaque image that covers every rect of the repaint, until the walk
// reaches it: whatever is painted before it would be painted over, so only
// the elements that hold it are walked, without their own looks.
const IXRUIElement* gOpaqueCover = nullptr;

// Whether outer is e or one of the elements that hold it.
bool Holds(const IXRUIElement* outer, const IXRUIElement* e) {
    for (; e; e = e->Parent())
        if (e == outer) return true;
    return false;
}

bool Overlaps(const XRRect& a, const XRRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool InRepaint(const XRRect& extent) {
    if (!gRepaintRects) return true;
    for (const XRRect& rect : *gRepaintRects)
        if (Overlaps(extent, rect)) return true;
    return false;
}

// One element's paint: decides whether it paints at all and sets up its
// opacity and transform for itself and its children, undone at the end.
class ElementPass {
public:
    ElementPass(IXRFrameworkElement& element, PaintCanvas& canvas) : canvas_(canvas) {
        if (element.visibility == XRVisibility_Collapsed) return;
        if (!InRepaint(element.paintRecord.tree)) return;
        if (gOpaqueCover && !Holds(&element, gOpaqueCover)) return;
        if (gOpaqueCover == &element) gOpaqueCover = nullptr;
        if (Empty(element.bounds) && element.VisualChildCount() == 0) return;
        float alpha = element.opacity;
        if (FadesAsDisabled(&element)) alpha *= kDisabledOpacity;
        if (!(alpha > 0)) return;
        if (alpha < 1) {
            if (gExtentsRecorded) canvas_.PushOpacityWithin(alpha, element.paintRecord.tree);
            else canvas_.PushOpacity(alpha);
            faded_ = true;
        }
        if (element.renderTransform) {
            canvas_.Save();
            saved_ = true;
            if (!ApplyRenderTransform(canvas_, element)) return;
        }
        painting_ = true;
    }
    ~ElementPass() {
        if (saved_) canvas_.Restore();
        if (faded_) canvas_.PopOpacity();
    }
    ElementPass(const ElementPass&) = delete;
    ElementPass& operator=(const ElementPass&) = delete;
    bool Painting() const { return painting_; }

private:
    PaintCanvas& canvas_;
    bool faded_ = false;
    bool saved_ = false;
    bool painting_ = false;
};

void RenderChildren(const IXRUIElement& element, PaintCanvas& canvas) {
    for (int i = 0; i < element.VisualChildCount(); ++i)
        if (IXRUIElement* child = element.VisualChild(i)) child->Render(canvas);
}

void RenderChildrenClipped(const IXRUIElement& element, PaintCanvas& canvas, const XRRect& clip) {
    canvas.Save();
    canvas.ClipRect(clip);
    RenderChildren(element, canvas);
    canvas.Restore();
}

// A control's Background over its box and its BorderBrush inside it.
void PaintControlChrome(const IXRControl& control, PaintCanvas& canvas, const XRCornerRadius& corners = {}) {
    if (control.background) canvas.FillBorder(control.bounds, XamlPaintBrush(control.background.Get()), corners);
    if (control.borderBrush && AnySide(control.borderThickness))
        canvas.StrokeBorder(control.bounds, XamlPaintBrush(control.borderBrush.Get()), control.borderThickness,
                            corners);
}

// The rounded face of a button; face replaces the background (a checked
// toggle button).
void PaintButtonFace(const IXRButtonBase& button, PaintCanvas& canvas, const PaintBrush* face) {
    const XRCornerRadius corners = Corners(kButtonCorner);
    const bool styled = face || button.background;
    const PaintBrush fill = face                ? *face
                            : button.background ? XamlPaintBrush(button.background.Get())
                                                : Solid(button.isPressed ? kControlPressed : kControlFace);
    const bool tinted = button.isPressed && styled;
    const bool framed = button.borderBrush && AnySide(button.borderThickness);
    const bool edged = !framed && !button.background && !button.borderBrush;
    const PaintBrush frame = framed ? XamlPaintBrush(button.borderBrush.Get()) : PaintBrush{};
    PaintStampKey key;
    key.Add(PaintStampKind::ButtonFace).Add(button.bounds).Add(fill).Add(tinted).Add(framed).Add(edged).Add(frame);
    if (framed) key.Add(button.borderThickness);
    PaintStamp stamp(canvas, button.bounds, key);
    if (stamp.Served()) return;
    canvas.FillBorder(button.bounds, fill, corners);
    if (tinted) canvas.FillBorder(button.bounds, Solid(kPressedTint), corners);
    if (framed) canvas.StrokeBorder(button.bounds, frame, button.borderThickness, corners);
    else if (edged) canvas.StrokeBorder(button.bounds, Solid(kControlEdge), Uniform(1), corners);
}

// Where a shape's box lies under its Stretch: Uniform makes it square.
XRRect ShapeBox(const IXRShape& shape) {
    if (shape.stretch != XRStretch_Uniform && shape.stretch != XRStretch_UniformToFill) return shape.bounds;
    return StretchDestination(1, 1, shape.bounds, shape.stretch);
}

// Places geometry into the shape's box: None keeps its coordinates
// relative to the box's origin; the others scale the geometry's bounds into
// the box, leaving room for half the stroke on every side.
PathGeometry StretchGeometry(const PathGeometry& geometry, const XRRect& natural, const IXRShape& shape) {
    const XRRect& box = shape.bounds;
    if (shape.stretch == XRStretch_None) return TransformGeometry(geometry, 1, 1, box.x, box.y);
    const float inset = shape.stroke ? shape.strokeThickness / 2 : 0;
    const XRRect room = Deflate(box, Uniform(inset));
    const bool hasW = natural.width > 0, hasH = natural.height > 0;
    float sx = hasW ? room.width / natural.width : 1;
    float sy = hasH ? room.height / natural.height : 1;
    if (shape.stretch != XRStretch_Fill) {
        const float s = !hasW ? sy : !hasH ? sx : shape.stretch == XRStretch_Uniform ? std::min(sx, sy)
                                                                                    : std::max(sx, sy);
        sx = sy = s;
    }
    const float ox = room.x + (room.width - natural.width * sx) / 2 - natural.x * sx;
    const float oy = room.y + (room.height - natural.height * sy) / 2 - natural.y * sy;
    return TransformGeometry(geometry, sx, sy, ox, oy);
}

void PaintGeometry(const IXRShape& shape, PaintCanvas& canvas, const PathGeometry& geometry, const XRRect& natural) {
    if (geometry.commands.empty()) return;
    const PathGeometry placed = StretchGeometry(geometry, natural, shape);
    const bool clip = shape.stretch == XRStretch_UniformToFill;
    if (clip) {
        canvas.Save();
        canvas.ClipRect(shape.bounds);
    }
    if (shape.fill) canvas.FillPath(placed, XamlPaintBrush(shape.fill.Get()));
    if (shape.stroke)
        canvas.StrokePath(placed, XamlPaintBrush(shape.stroke.Get()), shape.strokeThickness, DashesOf(shape),
                          shape.strokeStartLineCap, shape.strokeLineJoin);
    if (clip) canvas.Restore();
}

// The advance of a line's characters, trailing blanks included (the text
// measure leaves them out, a closing mark keeps them in).
float AdvanceOf(const std::u16string& text, const FontSpec& font) {
    return MeasureText(text + u"|", font).width - MeasureText(u"|", font).width;
}

float AlignOffset(float room, float width, XRTextAlignment alignment) {
    if (alignment == XRTextAlignment_Center) return (room - width) / 2;
    if (alignment == XRTextAlignment_Right) return room - width;
    return 0;
}

// The caret of a text box: after selectionStart characters, on the line
// where the text up to there ends.
XRRect CaretRect(const IXRTextBox& box, const FontSpec& font, const XRRect& area, const std::vector<TextLine>& lines,
                 float lineHeight) {
    const bool wrap = box.textWrapping == XRTextWrapping_Wrap;
    const size_t count = std::min<size_t>(std::max(box.selectionStart, 0), box.text.size());
    const std::u16string before = box.text.substr(0, count);
    const std::vector<TextLine> upTo = LayoutText(before, font, area.width, wrap);
    const size_t row = upTo.empty() ? 0 : upTo.size() - 1;
    std::u16string last = upTo.empty() ? u"" : upTo.back().text;
    for (size_t i = before.size(); i > 0 && (before[i - 1] == u' ' || before[i - 1] == u'\t'); --i) last += u' ';
    const float lineWidth = row < lines.size() ? lines[row].width : 0;
    const float x = area.x + AlignOffset(area.width, lineWidth, box.textAlignment) + AdvanceOf(last, font);
    return {std::round(x) - 1, area.y + row * lineHeight, 2, lineHeight};
}

}  // namespace

PaintBrush XamlTextBrush(const IXRUIElement* element) { return TextBrush(element); }

float XamlPaintedOpacity(const IXRUIElement* element) {
    float alpha = 1;
    for (const IXRUIElement* e = element; e; e = e->Parent()) {
        alpha *= e->opacity;
        if (FadesAsDisabled(e)) alpha *= kDisabledOpacity;
    }
    return alpha;
}

// ------------------------------------------------------------ public helpers

PaintBrush XamlPaintBrush(const IXRBrush* brush) {
    PaintBrush out;
    if (brush) brush->painted = true;
    if (auto* solid = dynamic_cast<const IXRSolidColorBrush*>(brush)) {
        out = Solid(solid->color);
    } else if (auto* linear = dynamic_cast<const IXRLinearGradientBrush*>(brush)) {
        out.kind = PaintBrush::Linear;
        out.start = linear->startPoint;
        out.end = linear->endPoint;
        for (const auto& stop : linear->stops)
            if (stop) out.stops.push_back({stop->offset, stop->color});
    } else {
        return out;
    }
    out.opacity = brush->opacity;
    return out;
}

namespace {

// A compiled image never changes: it is decoded once for every element that
// shows it (a page makes its images anew each time it is shown). A file's
// image is decoded for each source, since the file may be written again.
std::shared_ptr<PaintImage> DecodedResource(const XamlResourceEntry& entry, std::string* error) {
    static std::mutex lock;
    static std::map<const XamlResourceEntry*, std::shared_ptr<PaintImage>> decoded;
    std::lock_guard<std::mutex> guard(lock);
    auto found = decoded.find(&entry);
    if (found != decoded.end()) return found->second;
    std::shared_ptr<PaintImage> picture = LoadPngImage(entry.data, entry.size, error);
    if (picture) decoded.emplace(&entry, picture);
    return picture;
}

}  // namespace

std::shared_ptr<PaintImage> XamlDecodedImage(IXRBitmapImage* image) {
    if (!image) return nullptr;
    if (image->decoded) return std::static_pointer_cast<PaintImage>(image->decoded);
    if (!image->decodeError.empty()) return nullptr;
    std::shared_ptr<PaintImage> picture;
    std::string error;
    if (image->uriSource.empty()) {
        error = "image has no source";
    } else if (const XamlResourceEntry* entry = FindXamlResourceByName(kXamlImageType, image->uriSource.c_str())) {
        picture = DecodedResource(*entry, &error);
        if (!picture) error = "image resource " + image->uriSource + ": " + error;
    } else {
        // An instrument path ("\FlashDisk\Pictures\...") names a file of its medium.
        std::string hostPath;
        if (FsResolvePath(image->uriSource.c_str(), &hostPath) != kFsOk) hostPath = image->uriSource;
        picture = LoadPngFile(hostPath, &error);
        if (!picture) error = "image " + image->uriSource + ": no such resource, and " + error;
    }
    if (!picture) {
        image->decodeError = error;
        return nullptr;
    }
    image->decoded = picture;
    return picture;
}

const XamlPathData& XamlParsedPath(IXRPath* path) {
    static const XamlPathData kNone;
    if (!path) return kNone;
    if (!path->geometry) {
        auto parsed = std::make_shared<XamlPathData>();
        // A Path without Data draws nothing, and that is no error.
        if (path->data.empty() || ParsePathData(path->data, &parsed->geometry, &parsed->error))
            parsed->bounds = GeometryBounds(parsed->geometry);
        else
            parsed->geometry = {};
        path->geometry = parsed;
    }
    return *std::static_pointer_cast<XamlPathData>(path->geometry);
}

XamlSliderGeometry XamlSliderLayout(const IXRSlider& slider) {
    XamlSliderGeometry g;
    g.track = XamlSliderTrackRect(&slider);
    const XRRect thumb = XamlSliderThumbRect(&slider);
    const XRRect inner = XamlInnerRect(&slider);
    const bool horizontal = slider.orientation == XROrientation_Horizontal;
    g.thumbDiameter = kXamlSliderThumbAcross;
    g.thumbCentre = {thumb.x + thumb.width / 2, thumb.y + thumb.height / 2};
    // The centre travels the inner box less half a thumb at each end.
    const float half = kXamlSliderThumbAlong / 2;
    const float length = std::max(0.0f, (horizontal ? inner.width : inner.height) - kXamlSliderThumbAlong);
    if (horizontal) {
        g.travelStart = {inner.x + half, g.thumbCentre.y};
        g.travelEnd = {inner.x + half + length, g.thumbCentre.y};
    } else {
        g.travelStart = {g.thumbCentre.x, inner.y + inner.height - half};
        g.travelEnd = {g.thumbCentre.x, inner.y + inner.height - half - length};
    }
    if (slider.isDirectionReversed) std::swap(g.travelStart, g.travelEnd);
    return g;
}

void XamlRenderTree(IXRUIElement* root, PaintCanvas& canvas) {
    if (!root || !canvas.Healthy()) return;
    canvas.Save();
    root->Render(canvas);
    canvas.Restore();
}

// ------------------------------------------------- painting what changed

namespace {

// Antialiased edges reach into the next pixel.
constexpr float kEdgeReach = 2;
// A miter join reaches out up to half its limit (10) times the thickness.
constexpr float kMiterReach = 5;
// Of the text's font size, how far glyphs may reach out of their line box.
constexpr float kGlyphReach = 0.5f;
// Past this share of the screen, one full paint costs less than the clips.
// A chart scroll repaints about 60 % of it: painting only the chart then
// still costs less than painting the whole page around it.
constexpr double kFullPaintShare = 0.9;
constexpr size_t kMaxRepaintRects = 16;
// An extent that no repaint rect misses: the element may paint anywhere.
constexpr XRRect kEverywhere{-1e6f, -1e6f, 2e6f, 2e6f};

const IXRUIElement* gLastPaintedRoot = nullptr;

bool NoArea(const XRRect& r) { return !(r.width > 0) || !(r.height > 0); }

XRRect Inflate(const XRRect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

XRRect UnionOf(const XRRect& a, const XRRect& b) {
    if (NoArea(a)) return b;
    if (NoArea(b)) return a;
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

bool SameExtent(const XRRect& a, const XRRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

XRRect Offset(const XRRect& r, float dx, float dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

XRRect PointsBox(const std::vector<XRPoint>& points) {
    if (points.empty()) return {};
    float left = points[0].x, top = points[0].y, right = left, bottom = top;
    for (const XRPoint& p : points) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // A straight line still covers its stroke's width.
    return {left, top, std::max(right - left, 0.01f), std::max(bottom - top, 0.01f)};
}

// Where a shape's geometry lands: as given from the box's corner when not
// stretched, else inside the box.
XRRect ShapeExtent(const IXRShape& shape) {
    XRRect natural;
    if (auto* line = dynamic_cast<const IXRLine*>(&shape)) {
        natural = PointsBox({{line->x1, line->y1}, {line->x2, line->y2}});
        return Offset(natural, shape.bounds.x, shape.bounds.y);
    }
    if (auto* polyline = dynamic_cast<const IXRPolyline*>(&shape)) {
        if (polyline->points) natural = PointsBox(polyline->points->points);
    } else if (auto* path = dynamic_cast<const IXRPath*>(&shape)) {
        natural = XamlParsedPath(const_cast<IXRPath*>(path)).bounds;
    } else {
        return shape.bounds;
    }
    if (shape.stretch != XRStretch_None) return shape.bounds;
    return Offset(natural, shape.bounds.x, shape.bounds.y);
}

bool Inside(const XRRect& inner, const XRRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

XRRect IntersectionOf(const XRRect& a, const XRRect& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    if (!(right > left) || !(bottom > top)) return {};
    return {left, top, right - left, bottom - top};
}

// Where an image of a writeable bitmap paints, before transforms: at its
// natural size each pixel it covers whole takes one of its words as it
// stands (the bitmap has no transparency), and nothing of it reaches past
// that box, a part pixel on its edge included. Empty for any other image.
XRRect ExactImageBox(const IXRImage& image) {
    auto* writeable = dynamic_cast<IXRWriteableBitmap*>(image.source.Get());
    if (!writeable || Empty(image.bounds)) return {};
    std::lock_guard<std::recursive_mutex> guard(*writeable->LockObject());
    const int w = writeable->width, h = writeable->height;
    if (!writeable->hasPixels || w <= 0 || h <= 0 || writeable->pixels.size() < static_cast<size_t>(w) * h) return {};
    const XRRect dest =
        StretchDestination(static_cast<float>(w), static_cast<float>(h), image.bounds, image.stretch);
    if (dest.width != static_cast<float>(w) || dest.height != static_cast<float>(h)) return {};
    return IntersectionOf(dest, image.bounds);
}

// Where the element's own look may paint, before transforms; kEverywhere
// when that cannot be told (a wrapped text broken within a narrower box
// than it was measured in).
XRRect OwnLocalExtent(IXRUIElement* element) {
    XRRect extent = element->bounds;
    if (auto* text = dynamic_cast<IXRTextBlock*>(element)) {
        if (text->text.empty()) return Inflate(extent, kEdgeReach);
        const XRRect area = XamlInnerRect(text);
        const XRSize lines = text->measuredLines;
        if (text->textWrapping == XRTextWrapping_Wrap && area.width < lines.width - 0.5f) return kEverywhere;
        const float overX = std::max(0.0f, lines.width - area.width);
        const float overY = std::max(0.0f, lines.height - area.height);
        const XRRect painted{area.x - overX, area.y, area.width + 2 * overX, area.height + overY};
        extent = UnionOf(extent, Inflate(painted, XamlFontSpec(text).size * kGlyphReach));
    } else if (auto* image = dynamic_cast<IXRImage*>(element)) {
        const XRRect exact = ExactImageBox(*image);
        if (!NoArea(exact)) return exact;
    } else if (dynamic_cast<IXRSlider*>(element)) {
        extent = Inflate(extent, kXamlSliderThumbAcross);
    } else if (auto* shape = dynamic_cast<IXRShape*>(element)) {
        // Only the geometry paints (a stretched one inside the box): a
        // line laid out across a whole chart covers a few pixels of it.
        const float reach = shape->stroke ? shape->strokeThickness * kMiterReach : 0;
        extent = Inflate(ShapeExtent(*shape), reach);
    }
    return Inflate(extent, kEdgeReach);
}

XRRect MapExtent(const cairo_matrix_t& m, const XRRect& r) {
    if (NoArea(r) || SameExtent(r, kEverywhere)) return r;
    double xs[4] = {r.x, r.x + r.width, r.x, r.x + r.width};
    double ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
    for (int i = 0; i < 4; ++i) cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
    const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    const double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
            static_cast<float>(bottom - top)};
}

void AddDamage(std::vector<XRRect>* damage, const XRRect& r) {
    if (!NoArea(r)) damage->push_back(r);
}

// Records every element's extents of this paint and collects where the
// screen changed: the old and new subtree of an element a change named or
// whose transform moved with it (inside it, nothing more is needed), the
// old and new look of one that moved or appeared. A subtree in which
// nothing changed or was laid out again keeps its records (all is true:
// everything is looked at). Each rect keeps the element whose paint gave
// it, and the images looked at are listed.
struct Damage {
    std::vector<XRRect> rects;
    std::vector<const IXRUIElement*> sources;  // null: a removed element's
    std::vector<const IXRImage*> images;
};

void CollectDamage(IXRUIElement* element, const cairo_matrix_t& outer, bool insideChanged, bool all,
                   Damage* found) {
    std::vector<XRRect>* damage = &found->rects;
    IXRUIElement::PaintRecord& record = element->paintRecord;
    if (!all && !insideChanged && !record.touched && record.painted) return;
    record.touched = false;
    cairo_matrix_t m = outer;
    XRRect own{}, tree{};
    const bool shown = element->visibility != XRVisibility_Collapsed && ComposeTransform(*element, &m);
    if (shown) own = MapExtent(m, OwnLocalExtent(element));
    // A turned element that moved turns its whole subtree about a new origin.
    const bool turnedAway = element->renderTransform && record.painted && !SameExtent(record.own, own);
    const bool changed = (record.changed || turnedAway) && !insideChanged;
    if (shown) {
        tree = own;
        for (int i = 0; i < element->VisualChildCount(); ++i) {
            IXRUIElement* child = element->VisualChild(i);
            if (!child) continue;
            CollectDamage(child, m, insideChanged || changed, all, found);
            tree = UnionOf(tree, child->paintRecord.tree);
        }
    }
    if (changed) {
        if (record.painted) AddDamage(damage, record.tree);
        AddDamage(damage, tree);
    } else if (!insideChanged && (!record.painted || !SameExtent(record.own, own))) {
        if (record.painted) AddDamage(damage, record.own);
        AddDamage(damage, own);
    }
    found->sources.resize(damage->size(), element);
    if (auto* image = dynamic_cast<const IXRImage*>(element); image && shown) found->images.push_back(image);
    record.own = own;
    record.tree = tree;
    record.painted = true;
}

// Merges rects that do not overlap down to kMaxRepaintRects: the first pair
// of a scan whose union adds the fewest pixels, the union then taking in the
// rects it meets as the merge of overlapping rects does, again and again.
// (One rect over all of them repainted most of a screen for a few texts and
// bars far apart.) Each rect keeps the cheapest rect after it to
// merge with, redone only where a merge changed it; the edges and areas are
// kept apart, in whole pixels, so that a pair's cost is a few exact sums.
void MergeCheapestPairs(std::vector<XRRect>* rects) {
    std::vector<XRRect>& r = *rects;
    const size_t n = r.size();
    struct Box {
        double left, top, right, bottom, area;
    };
    std::vector<Box> box(n);
    const auto keep = [&](size_t k) {
        box[k] = {r[k].x, r[k].y, static_cast<double>(r[k].x) + r[k].width,
                  static_cast<double>(r[k].y) + r[k].height, static_cast<double>(r[k].width) * r[k].height};
    };
    for (size_t k = 0; k < n; ++k) keep(k);
    // The pixels the union of two rects holds that neither of them does.
    const auto cost = [&box](size_t a, size_t b) {
        const Box& p = box[a];
        const Box& q = box[b];
        return (std::max(p.right, q.right) - std::min(p.left, q.left)) *
                   (std::max(p.bottom, q.bottom) - std::min(p.top, q.top)) -
               p.area - q.area;
    };
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<char> alive(n, 1);
    std::vector<size_t> partner(n, n);
    std::vector<double> best(n, kNone);
    const auto findPartner = [&](size_t k) {
        partner[k] = n;
        best[k] = kNone;
        for (size_t l = k + 1; l < n; ++l) {
            if (!alive[l]) continue;
            const double c = cost(k, l);
            if (c < best[k]) {
                best[k] = c;
                partner[k] = l;
            }
        }
    };
    for (size_t k = 0; k < n; ++k) findPartner(k);
    for (size_t count = n; count > kMaxRepaintRects;) {
        size_t k = n;
        for (size_t i = 0; i < n; ++i)
            if (alive[i] && partner[i] < n && (k == n || best[i] < best[k])) k = i;
        size_t grown = k;
        r[grown] = UnionOf(r[grown], r[partner[k]]);
        keep(grown);
        alive[partner[k]] = 0;
        --count;
        for (;;) {
            size_t met = 0;
            while (met < n && (!alive[met] || met == grown || !Overlaps(r[met], r[grown]))) ++met;
            if (met == n) break;
            const size_t kept = std::min(grown, met);
            r[kept] = UnionOf(r[grown], r[met]);
            keep(kept);
            alive[std::max(grown, met)] = 0;
            --count;
            grown = kept;
        }
        findPartner(grown);
        for (size_t i = 0; i < n; ++i) {
            if (!alive[i] || i == grown) continue;
            if (partner[i] < n && (!alive[partner[i]] || partner[i] == grown)) {
                findPartner(i);
            } else if (i < grown) {
                const double c = cost(i, grown);
                if (c < best[i] || (c == best[i] && grown < partner[i])) {
                    best[i] = c;
                    partner[i] = grown;
                }
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (alive[i]) r[kept++] = r[i];
    r.resize(kept);
}

// Whole pixels inside the screen, overlapping rects merged, at most
// kMaxRepaintRects of them.
std::vector<XRRect> RepaintRects(const std::vector<XRRect>& damage, const XRRect& screen) {
    std::vector<XRRect> rects;
    for (const XRRect& r : damage) {
        const float left = std::max(std::floor(r.x), screen.x);
        const float top = std::max(std::floor(r.y), screen.y);
        const float right = std::min(std::ceil(r.x + r.width), screen.x + screen.width);
        const float bottom = std::min(std::ceil(r.y + r.height), screen.y + screen.height);
        if (right > left && bottom > top) rects.push_back({left, top, right - left, bottom - top});
    }
    // The rects merge pair by pair in the order of a scan from the first
    // that starts again after each merge, without starting again: the rects
    // before `i` met none of the others, so after a merge only the grown
    // rect can meet one of them, and the first it meets comes first.
    for (size_t i = 0; i < rects.size();) {
        size_t j = i + 1;
        while (j < rects.size() && !Overlaps(rects[i], rects[j])) ++j;
        if (j == rects.size()) {
            ++i;
            continue;
        }
        rects[i] = UnionOf(rects[i], rects[j]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        for (size_t k = 0; k < i;) {
            if (!Overlaps(rects[k], rects[i])) {
                ++k;
                continue;
            }
            rects[k] = UnionOf(rects[k], rects[i]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            i = k;
            k = 0;
        }
    }
    if (rects.size() > kMaxRepaintRects) {
        // Rects that hold half of their union's pixels or more would save
        // little of it merged pair by pair, for the cost of the merge and of
        // sixteen rects to walk: one rect over all of them.
        XRRect all = rects[0];
        double own = 0;
        for (const XRRect& r : rects) {
            all = UnionOf(all, r);
            own += static_cast<double>(r.width) * r.height;
        }
        if (own < 0.5 * static_cast<double>(all.width) * all.height) MergeCheapestPairs(&rects);
        else rects = {all};
    }
    return rects;
}

bool IsIdentity(const cairo_matrix_t& m) {
    return m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0;
}

// The panel with a background that element paints first: element itself or
// down the first children through user controls and bare panels, which
// paint nothing of their own; null where something on the way fades, turns
// or hides it, or paints first itself.
const IXRPanel* FirstPaintedPanel(const IXRUIElement* element) {
    while (auto* e = dynamic_cast<const IXRFrameworkElement*>(element)) {
        if (e->visibility == XRVisibility_Collapsed || !(e->opacity >= 1) || e->renderTransform ||
            FadesAsDisabled(e))
            return nullptr;
        if (auto* panel = dynamic_cast<const IXRPanel*>(e)) {
            if (panel->background) return panel;
        } else if (auto* control = dynamic_cast<const IXRUserControl*>(e)) {
            if (control->background || (control->borderBrush && AnySide(control->borderThickness))) return nullptr;
        } else {
            return nullptr;
        }
        if (e->VisualChildCount() == 0) return nullptr;
        element = e->VisualChild(0);
    }
    return nullptr;
}

bool PaintsPlainly(const IXRUIElement& e) {
    return e.visibility != XRVisibility_Collapsed && !e.renderTransform && e.opacity >= 1 && !FadesAsDisabled(&e) &&
           !dynamic_cast<const IXRListBox*>(&e) && !dynamic_cast<const IXRScrollViewer*>(&e);
}

// Where an image paints over whatever lies beneath it: its exact box (a
// whole-pixel rect inside it is covered), as long as nothing that holds it
// fades, turns or clips it.
XRRect OpaqueCoverBox(const IXRImage& image, const IXRUIElement* root) {
    const XRRect box = ExactImageBox(image);
    if (NoArea(box)) return {};
    for (const IXRUIElement* e = &image; e; e = e->Parent()) {
        if (!PaintsPlainly(*e)) return {};
        if (e == root) return box;
    }
    return {};  // not in the tree painted
}

// The whole pixels a panel's opaque colour fills.
XRRect OpaqueBackgroundBox(const IXRUIElement& e) {
    auto* panel = dynamic_cast<const IXRPanel*>(&e);
    auto* solid = panel ? dynamic_cast<const IXRSolidColorBrush*>(panel->background.Get()) : nullptr;
    if (!solid || (solid->color >> 24) != 0xFFu || !(solid->opacity >= 1)) return {};
    const XRRect& b = panel->bounds;
    const float left = std::ceil(b.x), top = std::ceil(b.y);
    const float right = std::floor(b.x + b.width), bottom = std::floor(b.y + b.height);
    if (!(right > left) || !(bottom > top)) return {};
    return {left, top, right - left, bottom - top};
}

using OpaquePanels = std::vector<std::pair<const IXRUIElement*, XRRect>>;

void CollectOpaqueBackgrounds(const IXRUIElement& e, const XRRect& area, OpaquePanels* boxes) {
    if (!PaintsPlainly(e) || !Overlaps(e.paintRecord.tree, area)) return;
    const XRRect box = IntersectionOf(OpaqueBackgroundBox(e), area);
    if (!NoArea(box)) boxes->push_back({&e, box});
    for (int i = 0; i < e.VisualChildCount(); ++i)
        if (const IXRUIElement* child = e.VisualChild(i)) CollectOpaqueBackgrounds(*child, area, boxes);
}

// The opaque panels painted after the image, over its box: what the image
// changes beneath them does not show (their own changes are damage of their
// own).
OpaquePanels OpaqueBackgroundsOver(const IXRImage& image, const XRRect& box, const IXRUIElement* root) {
    OpaquePanels boxes;
    for (const IXRUIElement* e = &image; e != root && e->Parent(); e = e->Parent()) {
        const IXRUIElement* parent = e->Parent();
        bool after = false;
        for (int i = 0; i < parent->VisualChildCount(); ++i) {
            const IXRUIElement* child = parent->VisualChild(i);
            if (after && child) CollectOpaqueBackgrounds(*child, box, &boxes);
            after = after || child == e;
        }
    }
    return boxes;
}

// The parts of r outside hole, up to four.
void AddOutside(const XRRect& r, const XRRect& hole, std::vector<XRRect>* out) {
    const XRRect cut = IntersectionOf(r, hole);
    if (NoArea(cut)) {
        out->push_back(r);
        return;
    }
    const float right = r.x + r.width, bottom = r.y + r.height;
    const float cutRight = cut.x + cut.width, cutBottom = cut.y + cut.height;
    const XRRect parts[] = {{r.x, r.y, r.width, cut.y - r.y},
                            {r.x, cutBottom, r.width, bottom - cutBottom},
                            {r.x, cut.y, cut.x - r.x, cut.height},
                            {cutRight, cut.y, right - cutRight, cut.height}};
    for (const XRRect& part : parts)
        AddDamage(out, part);
}

// Whether all of a's paint comes before b's: a lies in an earlier branch of
// their nearest common holder (a holder of b paints its own look first, but
// its damage holds b's as well).
bool PaintedBefore(const IXRUIElement* a, const IXRUIElement* b) {
    if (Holds(a, b) || Holds(b, a)) return false;
    for (const IXRUIElement* mine = a; mine->Parent(); mine = mine->Parent()) {
        const IXRUIElement* common = mine->Parent();
        if (!Holds(common, b)) continue;
        const IXRUIElement* theirs = b;
        while (theirs->Parent() != common) theirs = theirs->Parent();
        for (int i = 0; i < common->VisualChildCount(); ++i) {
            if (common->VisualChild(i) == mine) return true;
            if (common->VisualChild(i) == theirs) return false;
        }
        return false;
    }
    return false;
}

// An image among those looked at that covers every rect, or null. The
// damage is then cut back to what shows: what lies beneath the image, and
// what lies beneath an opaque panel painted over it, does not.
const IXRImage* CoveringImage(Damage* damage, std::vector<XRRect>* rects, const XRRect& screen,
                              const IXRUIElement* root) {
    for (const IXRImage* image : damage->images) {
        const XRRect box = OpaqueCoverBox(*image, root);
        if (NoArea(box)) continue;
        if (!std::all_of(rects->begin(), rects->end(), [&](const XRRect& r) { return Inside(r, box); })) continue;
        struct Hole {
            const IXRUIElement* over;
            XRRect box;
        };
        std::vector<Hole> holes{{image, box}};
        for (const auto& [over, hidden] : OpaqueBackgroundsOver(*image, box, root)) holes.push_back({over, hidden});
        std::vector<XRRect> shown;
        for (size_t i = 0; i < damage->rects.size(); ++i) {
            std::vector<XRRect> left{damage->rects[i]};
            for (const Hole& hole : holes) {
                if (!damage->sources[i] || !PaintedBefore(damage->sources[i], hole.over)) continue;
                std::vector<XRRect> outside;
                for (const XRRect& r : left) AddOutside(r, hole.box, &outside);
                left = std::move(outside);
            }
            shown.insert(shown.end(), left.begin(), left.end());
        }
        *rects = RepaintRects(shown, screen);
        return image;
    }
    return nullptr;
}

// A background that covers every pixel of the panel's box with its colour.
bool PaintsOpaquely(const IXRPanel* panel) {
    auto* solid = panel ? dynamic_cast<const IXRSolidColorBrush*>(panel->background.Get()) : nullptr;
    const XRRect& b = panel ? panel->bounds : XRRect{};
    return solid && solid->opacity >= 1 && (solid->color >> 24) == 0xFF && !Empty(b) && std::isfinite(b.x) &&
           std::isfinite(b.y);
}

bool PixelAligned(const XRRect& r) {
    return r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
           r.height == std::floor(r.height);
}

// Whether the first thing a whole paint draws is a panel whose solid, opaque
// background covers the entire canvas (a page's own background does): the
// clear under it would never show.
bool FirstPaintHidesTheClear(const IXRUIElement* root, const PaintCanvas& canvas) {
    cairo_matrix_t m;
    cairo_get_matrix(canvas.Context(), &m);
    const IXRPanel* panel = FirstPaintedPanel(root);
    if (!IsIdentity(m) || !PaintsOpaquely(panel)) return false;
    const XRRect& b = panel->bounds;
    return b.x <= 0 && b.y <= 0 && b.x + b.width >= static_cast<float>(canvas.Width()) &&
           b.y + b.height >= static_cast<float>(canvas.Height());
}

XamlPaintResult PaintEverything(IXRUIElement* root, PaintCanvas& canvas, uint32_t background, XRRect screen) {
    if (!FirstPaintHidesTheClear(root, canvas)) canvas.Clear(background);
    XamlRenderTree(root, canvas);
    return {true, 1, static_cast<double>(screen.width) * screen.height, {screen}};
}

// The rows rects span, as bands width wide, overlapping rows merged.
std::vector<XRRect> RowBands(std::vector<XRRect> rects, float width) {
    std::sort(rects.begin(), rects.end(), [](const XRRect& a, const XRRect& b) { return a.y < b.y; });
    std::vector<XRRect> bands;
    for (const XRRect& r : rects) {
        if (!bands.empty() && r.y <= bands.back().y + bands.back().height) {
            XRRect& last = bands.back();
            last.height = std::max(last.height, r.y + r.height - last.y);
        } else {
            bands.push_back({0, r.y, width, r.height});
        }
    }
    return bands;
}

// The repaint's own surface, of the screen's size and format, kept from one
// repaint to the next (only the user-interface thread paints).
PaintCanvas& ScratchLike(const PaintCanvas& canvas) {
    static std::unique_ptr<PaintCanvas> scratch;
    cairo_surface_t* target = canvas.Surface();
    if (!scratch || !scratch->Healthy() || scratch->Width() != canvas.Width() || scratch->Height() != canvas.Height() ||
        cairo_image_surface_get_format(scratch->Surface()) != cairo_image_surface_get_format(target)) {
        cairo_surface_t* surface =
            cairo_image_surface_create(cairo_image_surface_get_format(target), canvas.Width(), canvas.Height());
        scratch = std::make_unique<PaintCanvas>(surface);
        cairo_surface_destroy(surface);  // the canvas holds its own reference
    }
    return *scratch;
}

}  // namespace

std::vector<XRRect> XamlRepaintRects(const std::vector<XRRect>& damage, const XRRect& screen) {
    return RepaintRects(damage, screen);
}

XamlPaintResult XamlPaintChanges(IXRUIElement* root, PaintCanvas& canvas, XRRect screen, uint32_t background) {
    XamlPaintResult result;
    if (!root || !canvas.Healthy()) return result;
    XamlTakeBitmapChanges();
    const bool everything = XamlEverythingChanged() || root != gLastPaintedRoot || !root->paintRecord.painted;
    Damage damage;
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    CollectDamage(root, identity, false, everything, &damage);
    for (const XRRect& removed : XamlTakeRemovedExtents()) AddDamage(&damage.rects, removed);
    damage.sources.resize(damage.rects.size(), nullptr);
    XamlForgetChanges();
    gLastPaintedRoot = root;
    struct Recorded {
        Recorded() { gExtentsRecorded = true; }
        ~Recorded() { gExtentsRecorded = false; }
    } recorded;
    std::vector<XRRect> rects = RepaintRects(damage.rects, screen);
    const IXRImage* cover = everything || rects.empty() ? nullptr : CoveringImage(&damage, &rects, screen, root);
    for (const XRRect& r : rects) result.pixels += static_cast<double>(r.width) * r.height;
    const double screenPixels = static_cast<double>(screen.width) * screen.height;
    if (everything || result.pixels > kFullPaintShare * screenPixels)
        return PaintEverything(root, canvas, background, screen);
    result.rects = static_cast<int>(rects.size());
    result.painted = rects;
    if (rects.empty()) return result;
    // The elements that reach into the rects are painted on a scratch
    // surface clipped only to the rows the rects span, the screen's whole
    // width: a clip whose side cuts through a curve or a slanted edge makes
    // cairo cover the rows it cuts otherwise than a full paint does (it
    // chooses per row between exact coverage and sampling), and the screen
    // would keep antialiased pixels a few levels off; a clip's top and bottom
    // change nothing below or above them. Only the rects are then copied
    // onto the screen. Under an opaque image that covers all of them (a
    // chart's scroll), neither the clear nor what lies beneath shows: the
    // scratch keeps its last pixels there until the image paints over them.
    PaintCanvas& scratch = ScratchLike(canvas);
    if (!scratch.Healthy()) return PaintEverything(root, canvas, background, screen);
    gOpaqueCover = cover;
    scratch.Save();
    scratch.ClipRects(RowBands(rects, static_cast<float>(scratch.Width())));
    if (!gOpaqueCover) {
        // Outside the rects the rows' pixels are never copied: they are
        // neither cleared nor filled under square boxes.
        scratch.Save();
        scratch.ClipRects(rects);
        scratch.Clear(background);
        scratch.Restore();
    }
    gRepaintRects = &rects;
    scratch.LimitBoxFills(&rects);
    XamlRenderTree(root, scratch);
    scratch.LimitBoxFills(nullptr);
    gRepaintRects = nullptr;
    scratch.Restore();
    const bool coverMissed = gOpaqueCover != nullptr;
    gOpaqueCover = nullptr;
    if (coverMissed) return PaintEverything(root, canvas, background, screen);
    canvas.Save();
    canvas.ClipRects(rects);
    canvas.CopyFrom(scratch);
    canvas.Restore();
    return result;
}

// ------------------------------------------------------------- the tree walk

void IXRFrameworkElement::Render(PaintCanvas& canvas) {
    ElementPass pass(*this, canvas);
    if (!pass.Painting()) return;
    if (!gOpaqueCover && InRepaint(paintRecord.own)) RenderOverride(canvas);
    RenderChildren(*this, canvas);
}

void IXRListBox::Render(PaintCanvas& canvas) {
    ElementPass pass(*this, canvas);
    if (!pass.Painting()) return;
    if (InRepaint(paintRecord.own)) RenderOverride(canvas);
    RenderChildrenClipped(*this, canvas, Deflate(bounds, borderThickness));
}

void IXRScrollViewer::Render(PaintCanvas& canvas) {
    ElementPass pass(*this, canvas);
    if (!pass.Painting()) return;
    if (InRepaint(paintRecord.own)) RenderOverride(canvas);
    const XRRect viewport = XamlInnerRect(this);  // where layout puts the content
    RenderChildrenClipped(*this, canvas, viewport);
    if (!InRepaint(paintRecord.own)) return;
    // A thin indicator of where the viewport lies in the content, on the
    // far edge: the instrument scrolls by dragging the content itself.
    const PaintBrush brush = Solid(kScrollIndicator);
    auto shows = [](XRScrollBarVisibility v) {
        return v == XRScrollBarVisibility_Visible || v == XRScrollBarVisibility_Auto;
    };
    auto bar = [](float view, float extentSize, float offset, float length) {
        const float size = std::max(kScrollIndicatorMinLength, length * view / extentSize);
        const float travel = std::max(0.0f, length - size);
        const float limit = extentSize - view;
        return std::pair<float, float>{travel * std::clamp(offset / limit, 0.0f, 1.0f), std::min(size, length)};
    };
    if (shows(verticalScrollBarVisibility) && extent.height > viewport.height) {
        const auto [at, size] = bar(viewport.height, extent.height, verticalOffset, viewport.height - 4);
        canvas.FillRect({viewport.x + viewport.width - kScrollIndicatorThickness - 2, viewport.y + 2 + at,
                         kScrollIndicatorThickness, size},
                        brush, 2, 2);
    }
    if (shows(horizontalScrollBarVisibility) && extent.width > viewport.width) {
        const auto [at, size] = bar(viewport.width, extent.width, horizontalOffset, viewport.width - 4);
        canvas.FillRect({viewport.x + 2 + at, viewport.y + viewport.height - kScrollIndicatorThickness - 2, size,
                         kScrollIndicatorThickness},
                        brush, 2, 2);
    }
}

// ------------------------------------------------------------ element looks

void IXRFrameworkElement::RenderOverride(PaintCanvas&) {}

void IXRPanel::RenderOverride(PaintCanvas& canvas) {
    if (!background) return;
    // In a whole paint a page's panels mostly lie on their parent's
    // background: it is filled only where no child panel paints over it
    // opaquely, pixel for pixel, the same screen with far fewer pixels filled.
    std::vector<XRRect> holes;
    if (!gRepaintRects && PixelAligned(bounds)) {
        for (int i = 0; i < VisualChildCount(); ++i) {
            const IXRPanel* child = FirstPaintedPanel(VisualChild(i));
            if (PaintsOpaquely(child) && PixelAligned(child->bounds)) holes.push_back(child->bounds);
        }
    }
    if (holes.empty()) canvas.FillRect(bounds, XamlPaintBrush(background.Get()));
    else canvas.FillRectOutside(bounds, XamlPaintBrush(background.Get()), holes);
}

void IXRBorder::RenderOverride(PaintCanvas& canvas) {
    const bool framed = borderBrush && AnySide(borderThickness);
    if (!background && !framed) return;
    const PaintBrush fill = background ? XamlPaintBrush(background.Get()) : PaintBrush{};
    const PaintBrush frame = framed ? XamlPaintBrush(borderBrush.Get()) : PaintBrush{};
    // A page's tiles are many borders alike: their antialiased corners are
    // what cairo spends most of a page's paint on.
    PaintStampKey key;
    key.Add(PaintStampKind::Border).Add(bounds).Add(cornerRadius).Add(borderThickness).Add(fill).Add(frame);
    PaintStamp stamp(canvas, bounds, key);
    if (stamp.Served()) return;
    if (background) canvas.FillBorder(bounds, fill, cornerRadius);
    if (framed) canvas.StrokeBorder(bounds, frame, borderThickness, cornerRadius);
}

void IXRTextBlock::RenderOverride(PaintCanvas& canvas) {
    if (text.empty()) return;
    const XRRect area = XamlInnerRect(this);
    const FontSpec font = XamlFontSpec(this);
    const PaintBrush brush = TextBrush(this);
    const std::vector<TextLine> lines = LayoutText(text, font, area.width, textWrapping == XRTextWrapping_Wrap);
    const bool fixedLines = lineHeight > 0 && std::isfinite(lineHeight);
    if (!fixedLines) {
        DrawText(canvas, lines, font, area, textAlignment, brush);
    } else {
        for (size_t i = 0; i < lines.size(); ++i) {
            const XRRect row{area.x, area.y + i * lineHeight, area.width, lineHeight};
            DrawText(canvas, std::vector<TextLine>{lines[i]}, font, row, textAlignment, brush);
        }
    }
    if (textDecorations != XRTextDecorations_Underline) return;
    const TextMetrics metrics = MeasureText(u"", font);
    const float step = fixedLines ? lineHeight : metrics.lineHeight;
    // The underline sits just below each line's baseline, as wide as the
    // line's ink, a fourteenth of the type size thick.
    const float thickness = std::max(1.0f, std::round(font.size / 14.0f));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text.empty()) continue;
        float x = area.x;
        if (textAlignment == XRTextAlignment_Center) x += (area.width - lines[i].width) / 2;
        if (textAlignment == XRTextAlignment_Right) x += area.width - lines[i].width;
        const float y = area.y + i * step + metrics.baseline + thickness;
        canvas.FillRect(XRRect{x, y, lines[i].width, thickness}, brush);
    }
}

void IXRControl::RenderOverride(PaintCanvas& canvas) { PaintControlChrome(*this, canvas); }

void IXRButtonBase::RenderOverride(PaintCanvas& canvas) { PaintButtonFace(*this, canvas, nullptr); }

void IXRToggleButton::RenderOverride(PaintCanvas& canvas) {
    if (isChecked == false) {
        PaintButtonFace(*this, canvas, nullptr);
        return;
    }
    // Checked: the accent face; a toggle without content is a lamp and
    // lights in its own Foreground. Undetermined: the face half lit.
    const PaintBrush face = !ContentElement() && textStyle.foreground
                                ? XamlPaintBrush(textStyle.foreground.Get())
                                : Solid(kAccentStrong);
    if (isChecked.has_value()) {
        PaintButtonFace(*this, canvas, &face);
        return;
    }
    PaintButtonFace(*this, canvas, nullptr);
    PaintBrush half = face;
    half.opacity *= 0.5f;
    canvas.FillBorder(Deflate(bounds, borderThickness), half, Corners(kButtonCorner));
}

void IXRCheckBox::RenderOverride(PaintCanvas& canvas) {
    PaintControlChrome(*this, canvas);
    const XRRect mark = XamlToggleGlyphRect(this);
    if (Empty(mark)) return;
    const float s = mark.width;
    const float edge = std::max(1.0f, std::round(s / 16));
    const bool checked = isChecked == true;
    canvas.FillRect(mark, Solid(checked ? kAccent : isPressed ? kControlPressed : kControlFace), 2, 2);
    canvas.StrokeRect(mark, Solid(checked ? kAccent : kMarkEdge), edge, 2, 2);
    const float stroke = std::max(2.0f, s / 8);
    if (checked) {
        const std::vector<XRPoint> tick{{mark.x + s * 0.22f, mark.y + s * 0.52f},
                                        {mark.x + s * 0.42f, mark.y + s * 0.72f},
                                        {mark.x + s * 0.78f, mark.y + s * 0.30f}};
        canvas.StrokePolyline(tick, Solid(kText), stroke, {}, XRPenLineJoin_Round);
    } else if (!isChecked.has_value()) {
        canvas.FillRect({mark.x + s * 0.25f, mark.y + (s - stroke) / 2, s * 0.5f, stroke}, Solid(kAccent));
    }
}

void IXRRadioButton::RenderOverride(PaintCanvas& canvas) {
    PaintControlChrome(*this, canvas);
    const XRRect mark = XamlToggleGlyphRect(this);
    if (Empty(mark)) return;
    const float s = mark.width;
    const bool checked = isChecked == true;
    canvas.FillEllipse(mark, Solid(isPressed ? kControlPressed : kControlFace));
    canvas.StrokeEllipse(mark, Solid(checked ? kAccent : kMarkEdge), std::max(1.0f, std::round(s / 16)));
    if (checked) {
        const float d = s * 0.5f;
        canvas.FillEllipse({mark.x + (s - d) / 2, mark.y + (s - d) / 2, d, d}, Solid(kAccent));
    }
}

void IXRTextBox::RenderOverride(PaintCanvas& canvas) {
    if (background) canvas.FillRect(bounds, XamlPaintBrush(background.Get()));
    else canvas.FillRect(bounds, Solid(kFieldFace));
    if (borderBrush && AnySide(borderThickness))
        canvas.StrokeBorder(bounds, XamlPaintBrush(borderBrush.Get()), borderThickness, {});
    else if (!background && !borderBrush)
        canvas.StrokeRect(bounds, Solid(HasFocus() ? kAccent : kControlEdge), 1);
    const XRRect area = XamlInnerRect(this);
    if (Empty(area)) return;
    const FontSpec font = XamlFontSpec(this);
    const PaintBrush brush = TextBrush(this);
    const bool wrap = textWrapping == XRTextWrapping_Wrap;
    const std::vector<TextLine> lines = LayoutText(text, font, area.width, wrap);
    const TextMetrics metrics = MeasureText(u"", font);
    // A one-line box holds its line in the middle; more lines start at the top.
    XRRect textArea = area;
    const float height = metrics.lineHeight * lines.size();
    if (lines.size() == 1 && !acceptsReturn && height < area.height) textArea.y += (area.height - height) / 2;
    canvas.Save();
    canvas.ClipRect(Deflate(bounds, borderThickness));
    DrawText(canvas, lines, font, textArea, textAlignment, brush);
    if (XamlFocusedTextBox() == this)
        canvas.FillRect(CaretRect(*this, font, textArea, lines, metrics.lineHeight), brush);
    canvas.Restore();
}

void IXRSlider::RenderOverride(PaintCanvas& canvas) {
    const XRRect track = XamlSliderTrackRect(this);
    const XRRect thumb = XamlSliderThumbRect(this);
    if (Empty(track)) return;
    const bool horizontal = orientation == XROrientation_Horizontal;
    const float round = (horizontal ? track.height : track.width) / 2;
    canvas.FillRect(track, background ? XamlPaintBrush(background.Get()) : Solid(kTrackFace), round, round);
    if (borderBrush && AnySide(borderThickness))
        canvas.StrokeBorder(bounds, XamlPaintBrush(borderBrush.Get()), borderThickness, {});
    // The track from the minimum's end to the thumb's centre: the minimum is
    // at the left (the bottom when vertical) unless the direction is reversed.
    const float cx = thumb.x + thumb.width / 2, cy = thumb.y + thumb.height / 2;
    const bool fromFar = horizontal == isDirectionReversed;
    XRRect filled = track;
    if (horizontal && !fromFar) filled.width = cx - track.x;
    if (horizontal && fromFar) filled = {cx, track.y, track.x + track.width - cx, track.height};
    if (!horizontal && fromFar) filled = {track.x, cy, track.width, track.y + track.height - cy};
    if (!horizontal && !fromFar) filled.height = cy - track.y;
    canvas.FillRect(filled, textStyle.foreground ? XamlPaintBrush(textStyle.foreground.Get()) : Solid(kAccent), round,
                    round);
    canvas.FillRect(thumb, Solid(dragging ? kMarkEdge : kText), 3, 3);
    canvas.StrokeRect(thumb, Solid(kAccentStrong), 1, 3, 3);
}

void IXRProgressBar::RenderOverride(PaintCanvas& canvas) {
    const XRRect inner = Deflate(bounds, borderThickness);
    canvas.FillRect(bounds, background ? XamlPaintBrush(background.Get()) : Solid(kFieldFace));
    const PaintBrush fill = textStyle.foreground ? XamlPaintBrush(textStyle.foreground.Get()) : Solid(kAccent);
    if (isIndeterminate) {
        canvas.FillRect({inner.x + inner.width * kIndeterminateFrom, inner.y,
                         inner.width * (kIndeterminateTo - kIndeterminateFrom), inner.height},
                        fill);
    } else {
        const float span = maximum - minimum;
        const float f = span > 0 ? std::clamp((value - minimum) / span, 0.0f, 1.0f) : 0.0f;
        canvas.FillRect({inner.x, inner.y, inner.width * f, inner.height}, fill);
    }
    if (borderBrush && AnySide(borderThickness))
        canvas.StrokeBorder(bounds, XamlPaintBrush(borderBrush.Get()), borderThickness, {});
}

void IXRListBoxItem::RenderOverride(PaintCanvas& canvas) {
    PaintControlChrome(*this, canvas);
    if (isSelected) canvas.FillRect(bounds, Solid(kAccentStrong));
}

void IXRImage::RenderOverride(PaintCanvas& canvas) {
    if (Empty(bounds)) return;
    if (auto* bitmap = dynamic_cast<IXRBitmapImage*>(source.Get())) {
        if (std::shared_ptr<PaintImage> picture = XamlDecodedImage(bitmap)) DrawImage(canvas, *picture, bounds, stretch);
        return;
    }
    auto* writeable = dynamic_cast<IXRWriteableBitmap*>(source.Get());
    if (!writeable) return;
    // The program may be writing the pixels from its own thread.
    std::lock_guard<std::recursive_mutex> guard(*writeable->LockObject());
    const int w = writeable->width, h = writeable->height;
    if (!writeable->hasPixels || w <= 0 || h <= 0 || writeable->pixels.size() < static_cast<size_t>(w) * h) return;
    const XRRect dest = StretchDestination(static_cast<float>(w), static_cast<float>(h), bounds, stretch);
    canvas.Save();
    canvas.ClipRect(bounds);
    DrawPixels(canvas, writeable->pixels.data(), w, h, w * 4, dest);
    canvas.Restore();
}

void IXRRectangle::RenderOverride(PaintCanvas& canvas) {
    const XRRect box = ShapeBox(*this);
    const bool clip = stretch == XRStretch_UniformToFill;
    if (clip) {
        canvas.Save();
        canvas.ClipRect(bounds);
    }
    if (fill) canvas.FillRect(box, XamlPaintBrush(fill.Get()), radiusX, radiusY);
    if (stroke) canvas.StrokeRect(box, XamlPaintBrush(stroke.Get()), strokeThickness, radiusX, radiusY, DashesOf(*this));
    if (clip) canvas.Restore();
}

void IXREllipse::RenderOverride(PaintCanvas& canvas) {
    const XRRect box = ShapeBox(*this);
    const bool clip = stretch == XRStretch_UniformToFill;
    if (clip) {
        canvas.Save();
        canvas.ClipRect(bounds);
    }
    if (fill) canvas.FillEllipse(box, XamlPaintBrush(fill.Get()));
    if (stroke) canvas.StrokeEllipse(box, XamlPaintBrush(stroke.Get()), strokeThickness, DashesOf(*this));
    if (clip) canvas.Restore();
}

void IXRLine::RenderOverride(PaintCanvas& canvas) {
    if (!stroke) return;
    const XRPoint origin{bounds.x, bounds.y};
    canvas.StrokeLine({origin.x + x1, origin.y + y1}, {origin.x + x2, origin.y + y2}, XamlPaintBrush(stroke.Get()),
                      strokeThickness, DashesOf(*this), strokeStartLineCap);
}

void IXRPolyline::RenderOverride(PaintCanvas& canvas) {
    if (!points || points->points.size() < 2) return;
    PathGeometry geometry;
    for (const XRPoint& p : points->points) {
        PathCommand command;
        command.kind = geometry.commands.empty() ? PathCommand::Move : PathCommand::Line;
        command.points[0] = p;
        geometry.commands.push_back(command);
    }
    PaintGeometry(*this, canvas, geometry, GeometryBounds(geometry));
}

void IXRPath::RenderOverride(PaintCanvas& canvas) {
    const XamlPathData& parsed = XamlParsedPath(this);
    PaintGeometry(*this, canvas, parsed.geometry, parsed.bounds);
}
