// Layout of the element tree: the two passes of XAML's layout. Measure asks
// each element how much room it wants within what its parent offers;
// Arrange gives it its slot, and the element places its children inside.
// Bounds are kept in screen coordinates, rounded to whole pixels as the
// panel's runtime does, so that edges paint crisp and adjacent cells meet.
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/xaml/xaml_render.h"

namespace {

// Layout is repeated when Loaded or SizeChanged handlers change the tree;
// beyond this many passes a handler is taken to be feeding on itself.
constexpr int kMaxLayoutPasses = 4;

bool Finite(float v) { return std::isfinite(v); }
float NonNegative(float v) { return v > 0 ? v : 0; }
float Snap(float v) { return Finite(v) ? std::floor(v + 0.5f) : v; }

XRThickness Add(const XRThickness& a, const XRThickness& b) {
    return {a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom};
}
float Across(const XRThickness& t) { return t.left + t.right; }
float Down(const XRThickness& t) { return t.top + t.bottom; }

XRSize Shrink(XRSize size, const XRThickness& t) {
    return {NonNegative(size.width - Across(t)), NonNegative(size.height - Down(t))};
}
XRSize Grow(XRSize size, const XRThickness& t) { return {size.width + Across(t), size.height + Down(t)}; }
XRRect Deflate(const XRRect& r, const XRThickness& t) {
    return {r.x + t.left, r.y + t.top, NonNegative(r.width - Across(t)), NonNegative(r.height - Down(t))};
}

// Min and max of one axis, with an explicit size pinning both (NaN: auto).
struct Limits {
    float min;
    float max;
    float Clamp(float v) const { return std::max(std::min(v, max), min); }
};
Limits AxisLimits(float size, float minSize, float maxSize) {
    const bool automatic = std::isnan(size);
    const float max = std::max(std::min(automatic ? INFINITY : size, maxSize), minSize);
    const float min = std::max(std::min(max, automatic ? 0.0f : size), minSize);
    return {min, max};
}

bool IsCollapsed(const IXRUIElement* e) { return e->visibility != XRVisibility_Visible; }

// Border thickness and padding of the element types that have them.
XRThickness ChromeOf(const IXRUIElement* element) {
    if (auto* border = dynamic_cast<const IXRBorder*>(element)) return Add(border->borderThickness, border->padding);
    if (auto* control = dynamic_cast<const IXRControl*>(element))
        return Add(control->borderThickness, control->padding);
    if (auto* text = dynamic_cast<const IXRTextBlock*>(element)) return text->padding;
    return {};
}

// Measures every child against the same room; the largest wins.
XRSize MeasureChildren(const IXRUIElement* parent, XRSize available) {
    XRSize desired;
    for (int i = 0; i < parent->VisualChildCount(); ++i) {
        IXRUIElement* child = parent->VisualChild(i);
        if (!child) continue;
        XRSize d = child->Measure(available);
        desired.width = std::max(desired.width, d.width);
        desired.height = std::max(desired.height, d.height);
    }
    return desired;
}

// A box of `natural` size under a Stretch within `available` (an infinite
// axis leaves the scale to the other one).
XRSize StretchedSize(XRSize natural, XRSize available, XRStretch stretch) {
    if (natural.width <= 0 || natural.height <= 0) return {};
    const bool fx = Finite(available.width), fy = Finite(available.height);
    if (stretch == XRStretch_None || (!fx && !fy)) return natural;
    float sx = fx ? available.width / natural.width : 0;
    float sy = fy ? available.height / natural.height : 0;
    if (!fx) sx = sy;
    if (!fy) sy = sx;
    if (stretch == XRStretch_Uniform) sx = sy = std::min(sx, sy);
    if (stretch == XRStretch_UniformToFill) sx = sy = std::max(sx, sy);
    return {natural.width * sx, natural.height * sy};
}

// What a shape's geometry asks for: with Stretch None, room from the origin
// to its far edges; otherwise its own size scaled into the room given.
// Half the stroke lies outside the geometry.
XRSize ShapeSize(const XRRect& geometry, const IXRShape* shape, XRSize available) {
    const float half = shape->strokeThickness / 2;
    if (shape->stretch == XRStretch_None)
        return {NonNegative(geometry.x + geometry.width + half), NonNegative(geometry.y + geometry.height + half)};
    XRSize natural{geometry.width + shape->strokeThickness, geometry.height + shape->strokeThickness};
    return StretchedSize(natural, available, shape->stretch);
}


// The room lines laid out take, rounded up to whole pixels so that a box
// arranged at the measured size never wraps its text anew.
XRSize SizeOfLines(const IXRUIElement* element, const std::vector<TextLine>& lines) {
    float width = 0;
    for (const TextLine& line : lines) width = std::max(width, line.width);
    const float lineCount = static_cast<float>(std::max<size_t>(lines.size(), 1));
    return {std::ceil(width), std::ceil(lineCount * XamlLineHeight(element))};
}

// The lines of a text measured within a width, wrapped only when asked and
// the width is finite.
XRSize MeasureLines(const IXRUIElement* element, const std::u16string& text, float maxWidth, bool wrap) {
    const bool wraps = wrap && Finite(maxWidth);
    return SizeOfLines(element, LayoutText(text, XamlFontSpec(element), wraps ? maxWidth : INFINITY, wraps));
}

// ------------------------------------------------------------------ grid

// One row or column while a grid is laid out.
struct Track {
    XRGridUnitType unit = XRGridUnitType_Star;
    float value = 1;  // pixels, or the star weight
    float min = 0;
    float max = INFINITY;
    bool sizedByContent = false;  // Auto, or a star on an axis of unlimited room
    float size = 0;               // the size used to measure and arrange
    float content = 0;            // what the children in it asked for
};

struct Span {
    int first = 0;
    int count = 1;
};

// Cells beyond the definitions fall into the last one.
Span SpanOf(int start, int span, size_t tracks) {
    const int n = static_cast<int>(tracks);
    Span s;
    s.first = std::clamp(start, 0, n - 1);
    s.count = std::clamp(span, 1, n - s.first);
    return s;
}

void AddTrack(std::vector<Track>* tracks, const XRGridLength& length, float min, float max) {
    Track t;
    t.unit = length.unit;
    t.value = length.value;
    t.min = min;
    t.max = std::max(max, min);
    tracks->push_back(t);
}
// A grid without definitions (most grids, whose collections are then never
// made) is one star cell.
void RowTracks(const IXRGrid* grid, std::vector<Track>* tracks) {
    tracks->clear();
    if (const IXRRowDefinitionCollection* rows = grid->rowDefinitions.IfMade())
        for (const auto& d : rows->items) AddTrack(tracks, d->height, d->minHeight, d->maxHeight);
    if (tracks->empty()) tracks->push_back(Track{});
}
void ColumnTracks(const IXRGrid* grid, std::vector<Track>* tracks) {
    tracks->clear();
    if (const IXRColumnDefinitionCollection* columns = grid->columnDefinitions.IfMade())
        for (const auto& d : columns->items) AddTrack(tracks, d->width, d->minWidth, d->maxWidth);
    if (tracks->empty()) tracks->push_back(Track{});
}

// Pixel tracks take their size, content-sized ones start at their minimum.
void StartTracks(std::vector<Track>* tracks, bool unlimited) {
    for (Track& t : *tracks) {
        t.sizedByContent = t.unit == XRGridUnitType_Auto || (t.unit == XRGridUnitType_Star && unlimited);
        t.size = t.unit == XRGridUnitType_Pixel ? std::clamp(t.value, t.min, t.max) : t.min;
        t.content = t.min;
    }
}

bool HasFlexibleStar(const std::vector<Track>& tracks, Span s) {
    for (int i = s.first; i < s.first + s.count; ++i)
        if (tracks[i].unit == XRGridUnitType_Star && !tracks[i].sizedByContent) return true;
    return false;
}
bool HasContentSized(const std::vector<Track>& tracks, Span s) {
    for (int i = s.first; i < s.first + s.count; ++i)
        if (tracks[i].sizedByContent) return true;
    return false;
}
float SpanSize(const std::vector<Track>& tracks, Span s) {
    float sum = 0;
    for (int i = s.first; i < s.first + s.count; ++i) sum += tracks[i].size;
    return sum;
}
// The room a child is measured in along an axis whose stars are not shared
// out yet: only a span of fixed tracks has a size.
float RoomBeforeStars(const std::vector<Track>& tracks, Span s) {
    return HasContentSized(tracks, s) || HasFlexibleStar(tracks, s) ? INFINITY : SpanSize(tracks, s);
}

// Makes the tracks of a span that `eligible` picks hold `needed` between
// them: one track takes it all, a wider span shares what is missing
// equally among them.
template <class Eligible>
void Accommodate(std::vector<Track>* tracks, Span s, float needed, float Track::*field, Eligible eligible) {
    float current = 0;
    int count = 0;
    for (int i = s.first; i < s.first + s.count; ++i) {
        Track& t = (*tracks)[i];
        // Tracks the span does not grow count with the size they have.
        current += eligible(t) ? t.*field : t.size;
        if (eligible(t)) ++count;
    }
    if (count == 0 || needed <= current) return;
    const float share = (needed - current) / static_cast<float>(count);
    for (int i = s.first; i < s.first + s.count; ++i) {
        Track& t = (*tracks)[i];
        if (eligible(t)) t.*field = std::min(t.*field + share, t.max);
    }
}

// Shares `room` among the star tracks by weight, each within its min and
// max: a track whose share breaks its limit is held at the limit and the
// rest is shared again among the others. Sizes are rounded so that their
// edges fall on whole pixels and still add up to the room.
void ResolveStars(std::vector<Track>* tracks, float room) {
    // Kept from one call to the next (no measure runs inside): a grid's
    // layout asked for two blocks here at every measure and arrange.
    static std::vector<Track*>& open = *new std::vector<Track*>;
    static std::vector<Track*>& still = *new std::vector<Track*>;
    open.clear();
    for (Track& t : *tracks) {
        if (t.unit != XRGridUnitType_Star || t.sizedByContent) continue;
        if (t.value > 0) {
            open.push_back(&t);
            continue;
        }
        t.size = t.min;  // "0*" takes no share, only its minimum
        room -= t.min;
    }
    room = NonNegative(room);
    while (!open.empty()) {
        float weight = 0;
        for (Track* t : open) weight += t->value;
        float violation = 0;
        for (Track* t : open) {
            const float share = room * t->value / weight;
            violation += std::clamp(share, t->min, t->max) - share;
        }
        if (std::fabs(violation) < 1e-3f) {
            for (Track* t : open) t->size = room * t->value / weight;
            break;
        }
        // Fix the tracks that break their limit in the direction that
        // outweighs the other, then share what remains.
        still.clear();
        for (Track* t : open) {
            const float share = room * t->value / weight;
            const bool broken = violation > 0 ? share < t->min : share > t->max;
            if (!broken) {
                still.push_back(t);
                continue;
            }
            t->size = violation > 0 ? t->min : t->max;
            room = NonNegative(room - t->size);
        }
        open.swap(still);
    }
    float edge = 0, snapped = 0;
    for (Track& t : *tracks) {
        if (t.unit != XRGridUnitType_Star || t.sizedByContent) continue;
        edge += t.size;
        t.size = Snap(edge) - snapped;
        snapped = Snap(edge);
    }
}

float NonStarSum(const std::vector<Track>& tracks) {
    float sum = 0;
    for (const Track& t : tracks)
        if (t.unit != XRGridUnitType_Star || t.sizedByContent) sum += t.size;
    return sum;
}

struct GridChild {
    IXRUIElement* element;
    Span column;
    Span row;
};

void GridChildren(const IXRGrid* grid, size_t columns, size_t rows, std::vector<GridChild>* children) {
    std::vector<GridChild>& out = *children;
    out.clear();
    for (int i = 0; i < grid->VisualChildCount(); ++i) {
        IXRUIElement* e = grid->VisualChild(i);
        if (!e) continue;
        IXRFrameworkElement* fe = e->AsFrameworkElement();
        GridChild c{e, {}, {}};
        if (fe) {
            c.column = SpanOf(fe->gridColumn, fe->gridColumnSpan, columns);
            c.row = SpanOf(fe->gridRow, fe->gridRowSpan, rows);
        }
        out.push_back(c);
    }
    // Single cells first, so that a span only adds what its cells lack.
    // Most grids hold single cells only, or already in that order: the
    // sort's buffer (a heap block at every measure and arrange of every
    // grid) is then not asked for.
    auto fewerCells = [](const GridChild& a, const GridChild& b) {
        return std::max(a.column.count, a.row.count) < std::max(b.column.count, b.row.count);
    };
    if (!std::is_sorted(out.begin(), out.end(), fewerCells)) std::stable_sort(out.begin(), out.end(), fewerCells);
}

// What one grid's measure or arrange works in. A grid's children are laid
// out inside its measure, so each depth of nested grids has its own; they
// are kept from one layout to the next. Asked for anew at every measure and
// arrange of every grid, these were thousands of blocks in a page's first
// layout, and one of them, large after the old page's thousands of frees,
// set the allocator sorting all those frees out.
struct GridScratch {
    std::vector<Track> cols, rows;
    std::vector<GridChild> children;
    std::vector<bool> measuredForRows;
    std::vector<float> measuredCols, measuredRows, x, y;
};

// Takes the scratch of the next depth, with the grid's tracks.
class GridScratchFrame {
public:
    explicit GridScratchFrame(const IXRGrid* grid) {
        if (depth_ == frames_.size()) frames_.push_back(std::make_unique<GridScratch>());
        scratch_ = frames_[depth_++].get();
        ColumnTracks(grid, &scratch_->cols);
        RowTracks(grid, &scratch_->rows);
    }
    ~GridScratchFrame() { --depth_; }
    GridScratchFrame(const GridScratchFrame&) = delete;
    GridScratchFrame& operator=(const GridScratchFrame&) = delete;
    GridScratch& operator*() const { return *scratch_; }

private:
    static inline std::vector<std::unique_ptr<GridScratch>>& frames_ = *new std::vector<std::unique_ptr<GridScratch>>;
    static inline size_t depth_ = 0;
    GridScratch* scratch_;
};

bool IsContentSized(const Track& t) { return t.sizedByContent; }
bool IsFlexibleStar(const Track& t) { return t.unit == XRGridUnitType_Star && !t.sizedByContent; }

// The size a grid asks for along one axis: fixed and content-sized tracks
// as they are, star tracks as much as their children asked for.
float DesiredAlong(const std::vector<Track>& tracks) {
    float sum = 0;
    for (const Track& t : tracks) sum += IsFlexibleStar(t) ? std::clamp(t.content, t.min, t.max) : t.size;
    return sum;
}

// Arrange sizes: pixel and content sizes as measured, stars share the rest.
void ResolveForArrange(std::vector<Track>* tracks, const std::vector<float>& measured, float room) {
    for (size_t i = 0; i < tracks->size(); ++i) {
        Track& t = (*tracks)[i];
        t.sizedByContent = t.unit == XRGridUnitType_Auto;
        if (t.unit == XRGridUnitType_Pixel) t.size = std::clamp(t.value, t.min, t.max);
        if (t.unit == XRGridUnitType_Auto) t.size = i < measured.size() ? measured[i] : t.min;
    }
    ResolveStars(tracks, room - NonStarSum(*tracks));
}

void Offsets(const std::vector<Track>& tracks, float origin, std::vector<float>* offsets) {
    offsets->clear();
    float at = origin;
    for (const Track& t : tracks) {
        offsets->push_back(at);
        at += t.size;
    }
}

// ------------------------------------------------------------ layout walk

// Still shown under root after the handlers that ran before.
bool ShownUnder(const IXRUIElement* root, const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent()) {
        if (IsCollapsed(e)) return false;
        if (e == root) return true;
    }
    return false;
}

// An element of this pass with an event due: a size other than the one
// last reported, or Loaded not raised yet. `shown` is ShownUnder as the
// walk found it.
struct DueEvents {
    IXRFrameworkElement* element;
    bool shown;
};

// The elements laid out in this pass that have an event due, parents before
// children; collapsed subtrees are left out. `linked`: the element's parent
// chain is the walk's, up to root, so it is shown under root.
void CollectDue(const IXRUIElement* root, IXRUIElement* element, bool linked, std::vector<DueEvents>* out,
                bool* handlers) {
    if (IsCollapsed(element)) return;
    if (IXRFrameworkElement* fe = element->AsFrameworkElement()) {
        const bool resized = fe->bounds.width != fe->lastSize.width || fe->bounds.height != fe->lastSize.height;
        if (resized || !fe->loadedRaised) {
            out->push_back({fe, !fe->loadedRaised && (linked || ShownUnder(root, fe))});
            if (fe->EventsIfAny()) *handlers = true;
        }
    }
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i))
            CollectDue(root, child, linked && child->Parent() == element, out, handlers);
}

void RaiseLayoutEvents(IXRUIElement* root) {
    // Kept from one layout to the next: a page's first layout lists each of
    // its thousands of elements. A handler that lays out again meanwhile
    // finds it taken and lists into one of its own.
    static std::vector<DueEvents>& kept = *new std::vector<DueEvents>;
    std::vector<DueEvents> due = std::move(kept);
    due.clear();
    bool handlers = false;
    CollectDue(root, root, true, &due, &handlers);
    if (!handlers) {
        // No handler runs, so nothing changes the tree before the last
        // element is reached: each takes its size and its Loaded mark as it
        // would with handlers, without holding every element meanwhile.
        for (const DueEvents& d : due) {
            d.element->lastSize = {d.element->bounds.width, d.element->bounds.height};
            if (d.shown) d.element->loadedRaised = true;
        }
    } else {
        // Handlers may take any element out of the tree or out of being:
        // each is held meanwhile, in storage kept as the list's.
        static std::vector<XRPtr<IXRFrameworkElement>>& keptHeld = *new std::vector<XRPtr<IXRFrameworkElement>>;
        std::vector<XRPtr<IXRFrameworkElement>> elements = std::move(keptHeld);
        elements.clear();
        for (const DueEvents& d : due) elements.emplace_back(d.element);
        for (const auto& e : elements) {
            const XRSize now{e->bounds.width, e->bounds.height};
            if (now.width == e->lastSize.width && now.height == e->lastSize.height) continue;
            XRSizeChangedEventArgs args;
            args.previousSize = e->lastSize;
            args.newSize = now;
            e->lastSize = now;
            if (e->EventsIfAny()) e->Events().sizeChanged.Raise(e.Get(), &args);
        }
        for (const auto& e : elements)
            if (!e->loadedRaised && ShownUnder(root, e.Get())) e->RaiseLoadedOnce();
        elements.clear();
        keptHeld = std::move(elements);
    }
    due.clear();
    kept = std::move(due);
}

float SliderFraction(const IXRSlider* slider) {
    const float range = slider->maximum - slider->minimum;
    if (!(range > 0)) return 0;
    return std::clamp((slider->value - slider->minimum) / range, 0.0f, 1.0f);
}

// The line the thumb's centre travels, from the minimum's end: start and
// length along the slider's axis, in screen coordinates.
struct Travel {
    float start;
    float length;  // signed: negative runs right to left or bottom to top
};
Travel SliderTravel(const IXRSlider* slider) {
    const XRRect inner = XamlInnerRect(slider);
    const bool horizontal = slider->orientation == XROrientation_Horizontal;
    const float origin = horizontal ? inner.x : inner.y;
    const float extent = horizontal ? inner.width : inner.height;
    const float half = kXamlSliderThumbAlong / 2;
    const float length = NonNegative(extent - kXamlSliderThumbAlong);
    // Vertical sliders grow upwards.
    const bool fromFar = horizontal == slider->isDirectionReversed;
    if (fromFar) return {origin + extent - half, -length};
    return {origin + half, length};
}

}  // namespace

// ------------------------------------------------------------ shared geometry

FontSpec XamlFontSpec(const IXRUIElement* element) {
    FontSpec font;
    font.family = EffectiveFontFamily(element);
    font.size = EffectiveFontSize(element);
    font.weight = EffectiveFontWeight(element);
    if (auto* block = dynamic_cast<const IXRTextBlock*>(element); block && block->wordShrunk)
        font.size *= kXamlFontStep;
    return font;
}

float XamlLineHeight(const IXRUIElement* element) {
    if (auto* text = dynamic_cast<const IXRTextBlock*>(element))
        if (text->lineHeight > 0) return text->lineHeight;
    return MeasureText(u"", XamlFontSpec(element)).lineHeight;
}

XRRect XamlInnerRect(const IXRUIElement* element) {
    if (!element) return {};
    return Deflate(element->bounds, ChromeOf(element));
}

float XamlToggleGlyphSize(const IXRUIElement* element) { return Snap(XamlLineHeight(element)); }

XRRect XamlToggleGlyphRect(const IXRToggleButton* button) {
    if (!button) return {};
    const XRRect inner = XamlInnerRect(button);
    const float size = XamlToggleGlyphSize(button);
    float y = inner.y + (inner.height - size) / 2;
    if (button->verticalContentAlignment == XRVerticalAlignment_Top) y = inner.y;
    if (button->verticalContentAlignment == XRVerticalAlignment_Bottom) y = inner.y + inner.height - size;
    return {inner.x, Snap(y), size, size};
}

XRRect XamlSliderThumbRect(const IXRSlider* slider) {
    if (!slider) return {};
    const XRRect inner = XamlInnerRect(slider);
    const Travel travel = SliderTravel(slider);
    const float centre = travel.start + travel.length * SliderFraction(slider);
    const float along = kXamlSliderThumbAlong, across = kXamlSliderThumbAcross;
    if (slider->orientation == XROrientation_Horizontal)
        return {centre - along / 2, inner.y + (inner.height - across) / 2, along, across};
    return {inner.x + (inner.width - across) / 2, centre - along / 2, across, along};
}

XRRect XamlSliderTrackRect(const IXRSlider* slider) {
    if (!slider) return {};
    const XRRect inner = XamlInnerRect(slider);
    const float t = kXamlSliderTrackThickness;
    if (slider->orientation == XROrientation_Horizontal)
        return {inner.x, inner.y + (inner.height - t) / 2, inner.width, t};
    return {inner.x + (inner.width - t) / 2, inner.y, t, inner.height};
}

float XamlSliderValueAt(const IXRSlider* slider, XRPoint point) {
    if (!slider) return 0;
    const Travel travel = SliderTravel(slider);
    const float at = slider->orientation == XROrientation_Horizontal ? point.x : point.y;
    const float fraction = travel.length != 0 ? std::clamp((at - travel.start) / travel.length, 0.0f, 1.0f) : 0.0f;
    return slider->minimum + fraction * (slider->maximum - slider->minimum);
}

bool XamlImageNaturalSize(IXRImage* image, XRSize* size) {
    if (!size) return false;
    *size = {};
    if (!image || !image->source) return false;
    if (auto* writeable = dynamic_cast<IXRWriteableBitmap*>(image->source.Get())) {
        if (writeable->width <= 0 || writeable->height <= 0) return false;
        *size = {static_cast<float>(writeable->width), static_cast<float>(writeable->height)};
        return true;
    }
    // Decoded here when layout needs it first: an image sized by its
    // picture has no room to be painted in until its size is known.
    auto* bitmap = dynamic_cast<IXRBitmapImage*>(image->source.Get());
    std::shared_ptr<PaintImage> picture = bitmap ? XamlDecodedImage(bitmap) : nullptr;
    if (!picture) return false;
    *size = {static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
    return true;
}

// ------------------------------------------------------------ the tree

namespace {

// Set while a stale element lays its subtree out: every element below is
// laid out again whatever its own marks say (what it inherits may have
// changed).
bool gLayoutForced = false;

class ForcedLayout {
public:
    explicit ForcedLayout(bool force) : saved_(gLayoutForced) { gLayoutForced = gLayoutForced || force; }
    ~ForcedLayout() { gLayoutForced = saved_; }
    ForcedLayout(const ForcedLayout&) = delete;
    ForcedLayout& operator=(const ForcedLayout&) = delete;

private:
    bool saved_;
};

bool SameLength(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool SameSize(XRSize a, XRSize b) { return SameLength(a.width, b.width) && SameLength(a.height, b.height); }
bool SameRect(const XRRect& a, const XRRect& b) {
    return SameLength(a.x, b.x) && SameLength(a.y, b.y) && SameLength(a.width, b.width) &&
           SameLength(a.height, b.height);
}

// Set by XamlUpdateLayoutTree: outside it (a full layout, a measure asked
// for by hand) every element is laid out as asked.
bool gLayoutIncremental = false;

bool LayoutStale(const IXRUIElement& element) {
    const IXRUIElement::LayoutRecord& r = element.layoutRecord;
    return !gLayoutIncremental || gLayoutForced || r.selfDirty || r.generation != XamlLayoutGeneration();
}

void LayoutPasses(IXRUIElement* root, XRRect screen);

}  // namespace

void XamlLayoutTree(IXRUIElement* root, XRRect screen) {
    XamlBumpLayoutGeneration();
    LayoutPasses(root, screen);
}

void XamlUpdateLayoutTree(IXRUIElement* root, XRRect screen) {
    gLayoutIncremental = true;
    LayoutPasses(root, screen);
    gLayoutIncremental = false;
}

namespace {
void LayoutPasses(IXRUIElement* root, XRRect screen) {
    if (!root) return;
    XRPtr<IXRUIElement> keep(root);
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        root->Measure({screen.width, screen.height});
        root->Arrange(screen);
        XamlClearPending();
        RaiseLayoutEvents(root);
        if (!XamlLayoutPending()) break;
    }
    // A tree still changing after the last pass waits for the next change;
    // what was laid out is painted.
    XamlClearPending();
    XamlMarkPaintPending();
}
}  // namespace

// ------------------------------------------------------ framework element

XRSize IXRFrameworkElement::Measure(XRSize available) {
    LayoutRecord& r = layoutRecord;
    const bool stale = LayoutStale(*this);
    if (!stale && !r.pathDirty && r.measured && SameSize(r.available, available)) return desiredSize;
    ForcedLayout force(stale);
    const XRSize desired = MeasureCore(available);
    r.measured = true;
    r.available = available;
    return desired;
}

void IXRFrameworkElement::Arrange(XRRect finalRect) {
    LayoutRecord& r = layoutRecord;
    const bool stale = LayoutStale(*this);
    if (!stale && !r.pathDirty && r.arranged && SameRect(r.finalRect, finalRect)) return;
    {
        ForcedLayout force(stale);
        ArrangeCore(finalRect);
    }
    XamlMarkPaintTouched(this);
    r.arranged = true;
    r.finalRect = finalRect;
    r.selfDirty = false;
    r.pathDirty = false;
    r.generation = XamlLayoutGeneration();
}

XRSize IXRFrameworkElement::MeasureCore(XRSize available) {
    if (IsCollapsed(this)) {
        desiredSize = {};
        return desiredSize;
    }
    const Limits w = AxisLimits(width, minWidth, maxWidth);
    const Limits h = AxisLimits(height, minHeight, maxHeight);
    XRSize room = Shrink(available, margin);
    room = {w.Clamp(room.width), h.Clamp(room.height)};
    XRSize wanted = MeasureOverride(room);
    wanted = {w.Clamp(wanted.width), h.Clamp(wanted.height)};
    XRSize desired = Grow(wanted, margin);
    // The element may be larger than what it is offered; it is then clipped.
    if (Finite(available.width)) desired.width = std::min(desired.width, available.width);
    if (Finite(available.height)) desired.height = std::min(desired.height, available.height);
    desiredSize = {NonNegative(desired.width), NonNegative(desired.height)};
    return desiredSize;
}

void IXRFrameworkElement::ArrangeCore(XRRect finalRect) {
    if (IsCollapsed(this)) {
        bounds = {finalRect.x, finalRect.y, 0, 0};
        return;
    }
    const XRRect slot = Deflate(finalRect, margin);
    const XRSize wanted = Shrink(desiredSize, margin);
    const Limits wl = AxisLimits(width, minWidth, maxWidth);
    const Limits hl = AxisLimits(height, minHeight, maxHeight);
    auto sizeAlong = [](float explicitSize, const Limits& l, bool stretch, float room, float want) {
        if (!std::isnan(explicitSize)) return l.max;
        if (stretch && Finite(room)) return l.Clamp(std::max(room, want));
        return want;
    };
    const float w = sizeAlong(width, wl, horizontalAlignment == XRHorizontalAlignment_Stretch, slot.width, wanted.width);
    const float h = sizeAlong(height, hl, verticalAlignment == XRVerticalAlignment_Stretch, slot.height, wanted.height);
    // Alignment within the slot; a stretched element held below the slot by
    // its max is centred, and one larger than the slot keeps to its start.
    float x = slot.x, y = slot.y;
    const float freeX = Finite(slot.width) ? slot.width - w : 0;
    const float freeY = Finite(slot.height) ? slot.height - h : 0;
    switch (horizontalAlignment) {
    case XRHorizontalAlignment_Left: break;
    case XRHorizontalAlignment_Right: x += freeX; break;
    case XRHorizontalAlignment_Center: x += freeX / 2; break;
    case XRHorizontalAlignment_Stretch: x += NonNegative(freeX) / 2; break;
    }
    switch (verticalAlignment) {
    case XRVerticalAlignment_Top: break;
    case XRVerticalAlignment_Bottom: y += freeY; break;
    case XRVerticalAlignment_Center: y += freeY / 2; break;
    case XRVerticalAlignment_Stretch: y += NonNegative(freeY) / 2; break;
    }
    const float left = Snap(x), top = Snap(y);
    bounds = {left, top, NonNegative(Snap(x + w) - left), NonNegative(Snap(y + h) - top)};
    ArrangeOverride(bounds);
}

XRSize IXRFrameworkElement::MeasureOverride(XRSize available) { return MeasureChildren(this, available); }

void IXRFrameworkElement::ArrangeOverride(XRRect box) {
    for (int i = 0; i < VisualChildCount(); ++i)
        if (IXRUIElement* child = VisualChild(i)) child->Arrange(box);
}

// ------------------------------------------------------------------ grid

namespace {

// Content sizes wait in the definitions for the arrange pass.
void KeepActualSizes(const IXRGrid* grid, const std::vector<Track>& cols, const std::vector<Track>& rows) {
    if (const IXRColumnDefinitionCollection* columns = grid->columnDefinitions.IfMade())
        for (size_t i = 0; i < columns->items.size(); ++i) columns->items[i]->actualWidth = cols[i].size;
    if (const IXRRowDefinitionCollection* rowDefinitions = grid->rowDefinitions.IfMade())
        for (size_t i = 0; i < rowDefinitions->items.size(); ++i) rowDefinitions->items[i]->actualHeight = rows[i].size;
}

}  // namespace

XRSize IXRGrid::MeasureOverride(XRSize available) {
    GridScratchFrame frame(this);
    GridScratch& scratch = *frame;
    std::vector<Track>& cols = scratch.cols;
    std::vector<Track>& rows = scratch.rows;
    StartTracks(&cols, !Finite(available.width));
    StartTracks(&rows, !Finite(available.height));
    GridChildren(this, cols.size(), rows.size(), &scratch.children);
    const std::vector<GridChild>& children = scratch.children;

    // Columns first: the children of content-sized columns size them, star
    // columns share what is left. Rows then follow with the column widths
    // known, so that a wrapping text finds its height.
    for (const GridChild& c : children) {
        if (!HasContentSized(cols, c.column) || HasFlexibleStar(cols, c.column)) continue;
        XRSize d = c.element->Measure({INFINITY, RoomBeforeStars(rows, c.row)});
        Accommodate(&cols, c.column, d.width, &Track::size, IsContentSized);
    }
    ResolveStars(&cols, available.width - NonStarSum(cols));

    std::vector<bool>& measuredForRows = scratch.measuredForRows;
    measuredForRows.assign(children.size(), false);
    for (size_t i = 0; i < children.size(); ++i) {
        const GridChild& c = children[i];
        if (!HasContentSized(rows, c.row) || HasFlexibleStar(rows, c.row)) continue;
        XRSize d = c.element->Measure({SpanSize(cols, c.column), INFINITY});
        Accommodate(&rows, c.row, d.height, &Track::size, IsContentSized);
        measuredForRows[i] = true;
    }
    ResolveStars(&rows, available.height - NonStarSum(rows));

    // Every child in its cell as it now stands; what children of star
    // cells ask for is what the grid asks for along a star track.
    for (size_t i = 0; i < children.size(); ++i) {
        const GridChild& c = children[i];
        const XRSize cell{SpanSize(cols, c.column), SpanSize(rows, c.row)};
        XRSize d = c.element->desiredSize;
        if (!measuredForRows[i] || d.height > cell.height) d = c.element->Measure(cell);
        Accommodate(&cols, c.column, d.width, &Track::content, IsFlexibleStar);
        Accommodate(&rows, c.row, d.height, &Track::content, IsFlexibleStar);
    }

    KeepActualSizes(this, cols, rows);
    return {DesiredAlong(cols), DesiredAlong(rows)};
}

void IXRGrid::ArrangeOverride(XRRect box) {
    GridScratchFrame frame(this);
    GridScratch& scratch = *frame;
    std::vector<Track>& cols = scratch.cols;
    std::vector<Track>& rows = scratch.rows;
    scratch.measuredCols.clear();
    scratch.measuredRows.clear();
    if (const IXRColumnDefinitionCollection* columns = columnDefinitions.IfMade())
        for (const auto& d : columns->items) scratch.measuredCols.push_back(d->actualWidth);
    if (const IXRRowDefinitionCollection* rowItems = rowDefinitions.IfMade())
        for (const auto& d : rowItems->items) scratch.measuredRows.push_back(d->actualHeight);
    ResolveForArrange(&cols, scratch.measuredCols, box.width);
    ResolveForArrange(&rows, scratch.measuredRows, box.height);
    KeepActualSizes(this, cols, rows);

    Offsets(cols, box.x, &scratch.x);
    Offsets(rows, box.y, &scratch.y);
    GridChildren(this, cols.size(), rows.size(), &scratch.children);
    for (const GridChild& c : scratch.children)
        c.element->Arrange(
            {scratch.x[c.column.first], scratch.y[c.row.first], SpanSize(cols, c.column), SpanSize(rows, c.row)});
}

// ------------------------------------------------------------- stack panel

XRSize IXRStackPanel::MeasureOverride(XRSize available) {
    const bool vertical = orientation == XROrientation_Vertical;
    const XRSize room = vertical ? XRSize{available.width, INFINITY} : XRSize{INFINITY, available.height};
    XRSize desired;
    for (int i = 0; i < VisualChildCount(); ++i) {
        IXRUIElement* child = VisualChild(i);
        if (!child) continue;
        const XRSize d = child->Measure(room);
        if (vertical) {
            desired.width = std::max(desired.width, d.width);
            desired.height += d.height;
        } else {
            desired.width += d.width;
            desired.height = std::max(desired.height, d.height);
        }
    }
    return desired;
}

void IXRStackPanel::ArrangeOverride(XRRect box) {
    const bool vertical = orientation == XROrientation_Vertical;
    float at = vertical ? box.y : box.x;
    for (int i = 0; i < VisualChildCount(); ++i) {
        IXRUIElement* child = VisualChild(i);
        if (!child) continue;
        const XRSize d = child->desiredSize;
        if (vertical) child->Arrange({box.x, at, box.width, d.height});
        else child->Arrange({at, box.y, d.width, box.height});
        at += vertical ? d.height : d.width;
    }
}

// ------------------------------------------------------------------ canvas

XRSize IXRCanvas::MeasureOverride(XRSize) {
    MeasureChildren(this, {INFINITY, INFINITY});
    return {};  // a canvas takes no room of its own: its children sit where they are told
}

void IXRCanvas::ArrangeOverride(XRRect box) {
    for (int i = 0; i < VisualChildCount(); ++i) {
        IXRUIElement* child = VisualChild(i);
        if (!child) continue;
        float left = 0, top = 0;
        if (IXRFrameworkElement* fe = child->AsFrameworkElement()) {
            left = std::isnan(fe->canvasLeft) ? 0 : fe->canvasLeft;
            top = std::isnan(fe->canvasTop) ? 0 : fe->canvasTop;
        }
        child->Arrange({box.x + left, box.y + top, child->desiredSize.width, child->desiredSize.height});
    }
}

// ------------------------------------------------------------------ border

XRSize IXRBorder::MeasureOverride(XRSize available) {
    const XRThickness chrome = ChromeOf(this);
    XRSize inner = child ? child->Measure(Shrink(available, chrome)) : XRSize{};
    return Grow(inner, chrome);
}

void IXRBorder::ArrangeOverride(XRRect box) {
    if (child) child->Arrange(Deflate(box, ChromeOf(this)));
}

// ------------------------------------------------------------------- texts

XRSize IXRTextBlock::MeasureOverride(XRSize available) {
    const XRSize room = Shrink(available, padding);
    wordShrunk = false;
    if (textWrapping == XRTextWrapping_Wrap && std::isfinite(room.width)) {
        const std::vector<TextLine> lines = LayoutText(text, XamlFontSpec(this), room.width, true);
        wordShrunk = std::any_of(lines.begin(), lines.end(), [](const TextLine& line) { return line.splitsWord; });
        // No word broken: these are the lines at the font the text keeps.
        measuredLines = wordShrunk ? MeasureLines(this, text, room.width, true) : SizeOfLines(this, lines);
    } else {
        measuredLines = MeasureLines(this, text, room.width, textWrapping == XRTextWrapping_Wrap);
    }
    measuredWidth = room.width;
    return Grow(measuredLines, padding);
}

XRSize IXRTextBox::MeasureOverride(XRSize available) {
    const XRThickness chrome = ChromeOf(this);
    const XRSize room = Shrink(available, chrome);
    return Grow(MeasureLines(this, text, room.width, textWrapping == XRTextWrapping_Wrap), chrome);
}

// --------------------------------------------------------- content controls

namespace {

bool HasToggleGlyph(const IXRUIElement* element) {
    return dynamic_cast<const IXRCheckBox*>(element) || dynamic_cast<const IXRRadioButton*>(element);
}

// What a glyph takes at the left: the glyph, and the gap when content follows.
float GlyphReserve(const IXRContentControl* control) {
    if (!HasToggleGlyph(control)) return 0;
    return XamlToggleGlyphSize(control) + (control->ContentElement() ? kXamlToggleGlyphGap : 0);
}

// A user control has no template around its content, and a scroll
// viewer's content is placed by its offsets: both fill their box.
bool ContentFills(const IXRContentControl* control) {
    return dynamic_cast<const IXRUserControl*>(control) || dynamic_cast<const IXRScrollViewer*>(control);
}

}  // namespace

XRSize IXRContentControl::MeasureOverride(XRSize available) {
    const XRThickness chrome = ChromeOf(this);
    const float glyph = GlyphReserve(this);
    XRSize room = Shrink(available, chrome);
    room.width = NonNegative(room.width - glyph);
    XRSize content = ContentElement() ? ContentElement()->Measure(room) : XRSize{};
    if (HasToggleGlyph(this)) content.height = std::max(content.height, XamlToggleGlyphSize(this));
    content.width += glyph;
    return Grow(content, chrome);
}

void IXRContentControl::ArrangeOverride(XRRect box) {
    IXRUIElement* content = ContentElement();
    if (!content) return;
    XRRect inner = Deflate(box, ChromeOf(this));
    const float glyph = std::min(GlyphReserve(this), inner.width);
    inner.x += glyph;
    inner.width -= glyph;
    if (ContentFills(this)) {
        content->Arrange(inner);
        return;
    }
    // The content's slot is placed by the content alignments; the content
    // then places itself in the slot by its own.
    XRRect slot = inner;
    const XRSize d = content->desiredSize;
    if (horizontalContentAlignment != XRHorizontalAlignment_Stretch) {
        slot.width = std::min(d.width, inner.width);
        if (horizontalContentAlignment == XRHorizontalAlignment_Center) slot.x += (inner.width - slot.width) / 2;
        if (horizontalContentAlignment == XRHorizontalAlignment_Right) slot.x += inner.width - slot.width;
    }
    if (verticalContentAlignment != XRVerticalAlignment_Stretch) {
        slot.height = std::min(d.height, inner.height);
        if (verticalContentAlignment == XRVerticalAlignment_Center) slot.y += (inner.height - slot.height) / 2;
        if (verticalContentAlignment == XRVerticalAlignment_Bottom) slot.y += inner.height - slot.height;
    }
    content->Arrange(slot);
}

// ------------------------------------------------------------------ slider

XRSize IXRSlider::MeasureOverride(XRSize) {
    const bool horizontal = orientation == XROrientation_Horizontal;
    const XRSize thumb = horizontal ? XRSize{kXamlSliderThumbAlong, kXamlSliderThumbAcross}
                                    : XRSize{kXamlSliderThumbAcross, kXamlSliderThumbAlong};
    return Grow(thumb, ChromeOf(this));
}

// ---------------------------------------------------------------- list box

XRSize IXRListBox::MeasureOverride(XRSize available) {
    const XRThickness chrome = ChromeOf(this);
    const XRSize room{Shrink(available, chrome).width, INFINITY};
    XRSize desired;
    for (int i = 0; i < VisualChildCount(); ++i) {
        if (IXRUIElement* item = VisualChild(i)) {
            const XRSize d = item->Measure(room);
            desired.width = std::max(desired.width, d.width);
            desired.height += d.height;
        }
    }
    return Grow(desired, chrome);
}

void IXRListBox::ArrangeOverride(XRRect box) {
    const XRRect inner = Deflate(box, ChromeOf(this));
    float total = 0;
    for (int i = 0; i < VisualChildCount(); ++i)
        if (IXRUIElement* item = VisualChild(i)) total += item->desiredSize.height;
    // Scrolled no further than to bring the last item to the bottom.
    verticalOffset = std::clamp(verticalOffset, 0.0f, NonNegative(total - inner.height));
    float y = inner.y - verticalOffset;
    for (int i = 0; i < VisualChildCount(); ++i) {
        IXRUIElement* item = VisualChild(i);
        if (!item) continue;
        item->Arrange({inner.x, y, inner.width, item->desiredSize.height});
        y += item->desiredSize.height;
    }
}

// ------------------------------------------------------------ scroll viewer

XRSize IXRScrollViewer::MeasureOverride(XRSize available) {
    const XRThickness chrome = ChromeOf(this);
    const XRSize room = Shrink(available, chrome);
    IXRUIElement* content = ContentElement();
    if (!content) {
        extent = {};
        return Grow({}, chrome);
    }
    const bool h = horizontalScrollBarVisibility != XRScrollBarVisibility_Disabled;
    const bool v = verticalScrollBarVisibility != XRScrollBarVisibility_Disabled;
    extent = content->Measure({h ? INFINITY : room.width, v ? INFINITY : room.height});
    return Grow({std::min(extent.width, room.width), std::min(extent.height, room.height)}, chrome);
}

void IXRScrollViewer::ArrangeOverride(XRRect box) {
    const XRRect viewport = Deflate(box, ChromeOf(this));
    IXRUIElement* content = ContentElement();
    const bool h = horizontalScrollBarVisibility != XRScrollBarVisibility_Disabled;
    const bool v = verticalScrollBarVisibility != XRScrollBarVisibility_Disabled;
    horizontalOffset = h ? std::clamp(horizontalOffset, 0.0f, NonNegative(extent.width - viewport.width)) : 0;
    verticalOffset = v ? std::clamp(verticalOffset, 0.0f, NonNegative(extent.height - viewport.height)) : 0;
    if (!content) return;
    content->Arrange({viewport.x - horizontalOffset, viewport.y - verticalOffset,
                      h ? std::max(extent.width, viewport.width) : viewport.width,
                      v ? std::max(extent.height, viewport.height) : viewport.height});
}

// ---------------------------------------------------------- images, shapes

XRSize IXRImage::MeasureOverride(XRSize available) {
    XRSize natural;
    if (!XamlImageNaturalSize(this, &natural)) return {};
    return StretchedSize(natural, available, stretch);
}

XRSize IXRLine::MeasureOverride(XRSize available) {
    return ShapeSize(PointListBounds({{x1, y1}, {x2, y2}}), this, available);
}

XRSize IXRPolyline::MeasureOverride(XRSize available) {
    if (!points || points->points.empty()) return {};
    return ShapeSize(PointListBounds(points->points), this, available);
}

XRSize IXRPath::MeasureOverride(XRSize available) {
    const XamlPathData& parsed = XamlParsedPath(this);
    if (parsed.geometry.commands.empty()) return {};
    return ShapeSize(parsed.bounds, this, available);
}
