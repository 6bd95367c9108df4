// The painting primitives of the XAML runtime: a small canvas over cairo
// that the element painter calls for every element kind. Coordinates are
// device pixels of the 1024 x 600 screen surface (before Translate/Rotate).
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/xaml/xaml_types.h"

struct PathGeometry;

struct PaintGradientStop {
    float offset = 0;  // 0..1 along the gradient axis
    uint32_t argb = 0;
};

// What a XAML brush paints with. The gradient's axis is relative to the
// painted box, as XAML's default mapping (0,0 top-left, 1,1 bottom-right).
struct PaintBrush {
    enum Kind { None, Solid, Linear };
    Kind kind = None;
    uint32_t argb = 0;
    std::vector<PaintGradientStop> stops;
    XRPoint start{0, 0};
    XRPoint end{1, 1};
    float opacity = 1;  // the brush's own Opacity, 0..1

    static PaintBrush SolidColour(uint32_t argb) {
        PaintBrush brush;
        brush.kind = Solid;
        brush.argb = argb;
        return brush;
    }
};

// XAML's FillRule: EvenOdd is the default of Polygon and of path data.
enum class PaintFillRule { EvenOdd, Nonzero };

// Where content of a natural size lands in box under XAML's Stretch; the
// result is centred in box, and for None and UniformToFill it may overhang
// box (the caller clips to box).
XRRect StretchDestination(float naturalWidth, float naturalHeight, const XRRect& box, XRStretch stretch);

class PaintCanvas {
public:
    // Paints into the caller's ARGB32 surface (the screen surface), holding a reference to it.
    explicit PaintCanvas(cairo_surface_t* surface);
    // Paints into a new transparent image surface of its own (tests, off-screen).
    PaintCanvas(int width, int height);
    ~PaintCanvas();
    PaintCanvas(const PaintCanvas&) = delete;
    PaintCanvas& operator=(const PaintCanvas&) = delete;

    cairo_surface_t* Surface() const { return surface_; }
    cairo_t* Context() const { return cr_; }
    int Width() const;
    int Height() const;
    // Pixel of the surface as ARGB (premultiplied, as cairo stores it); 0 outside.
    uint32_t PixelAt(int x, int y) const;
    // Makes the painted pixels visible to direct readers of the surface's data.
    void Flush();
    // False once cairo has refused something: nothing further would be painted.
    bool Healthy() const;

    // State: Save/Restore and PushOpacity/PopOpacity nest with each other;
    // a Restore or PopOpacity that does not match the last push returns false
    // and does nothing.
    void Save();
    bool Restore();
    void Translate(float dx, float dy);
    void Rotate(float angleDegrees, float centerX, float centerY);
    // Intersects the clip with rect.
    void ClipRect(const XRRect& rect);
    // Intersects the clip with the union of rects (all the same direction).
    void ClipRects(const std::vector<XRRect>& rects);
    // Everything painted until PopOpacity is composed first and then faded as a whole.
    // rows, in the surface's pixels, bounds where that painting lies: the group
    // then covers only those rows (whole width), not the whole clip, and the
    // pixels come out the same.
    void PushOpacity(double opacity, const XRRect* rows = nullptr);
    // The same where all of that painting lies inside box (surface pixels):
    // the group covers only that box, widened to whole pixels. An image or a
    // gradient scaled inside it may come out a level off at a few pixels
    // (its sampling is rounded from the group's origin).
    void PushOpacityWithin(double opacity, const XRRect& box);
    bool PopOpacity();
    // Replaces every pixel inside the current clip by argb.
    void Clear(uint32_t argb);
    // Replaces every pixel inside the current clip by source's pixel at the
    // same place of the screen.
    void CopyFrom(const PaintCanvas& source);

    // Rectangle and Ellipse: the stroke lies inside rect (inset by half the thickness).
    // dash: XAML's StrokeDashArray, dash and gap lengths in multiples of the thickness.
    void FillRect(const XRRect& rect, const PaintBrush& brush, float radiusX = 0, float radiusY = 0);
    // A square-cornered rect filled except inside holes (pixel-aligned rects
    // that will be painted over opaquely); a pixel in two holes may be filled.
    void FillRectOutside(const XRRect& rect, const PaintBrush& brush, const std::vector<XRRect>& holes);
    void StrokeRect(const XRRect& rect, const PaintBrush& brush, float thickness, float radiusX = 0,
                    float radiusY = 0, const std::vector<double>& dash = {});
    void FillEllipse(const XRRect& rect, const PaintBrush& brush);
    void StrokeEllipse(const XRRect& rect, const PaintBrush& brush, float thickness,
                       const std::vector<double>& dash = {});
    // Border: its background inside the outer rounded edge, its frame of per-side
    // thickness inside rect, the inner corners rounded by what the thickness leaves.
    void FillBorder(const XRRect& rect, const PaintBrush& brush, const XRCornerRadius& corners);
    void StrokeBorder(const XRRect& rect, const PaintBrush& brush, const XRThickness& thickness,
                      const XRCornerRadius& corners);
    // Line, Polyline, Polygon and Path: the stroke is centred on the geometry.
    void StrokeLine(XRPoint p1, XRPoint p2, const PaintBrush& brush, float thickness,
                    const std::vector<double>& dash = {}, XRPenLineCap cap = XRPenLineCap_Flat);
    // closed: Polygon's outline, back to the first point.
    void StrokePolyline(const std::vector<XRPoint>& points, const PaintBrush& brush, float thickness,
                        const std::vector<double>& dash = {}, XRPenLineJoin join = XRPenLineJoin_Miter,
                        bool closed = false);
    void FillPolygon(const std::vector<XRPoint>& points, const PaintBrush& brush,
                     PaintFillRule rule = PaintFillRule::EvenOdd);
    void FillPath(const PathGeometry& geometry, const PaintBrush& brush);
    void StrokePath(const PathGeometry& geometry, const PaintBrush& brush, float thickness,
                    const std::vector<double>& dash = {}, XRPenLineCap cap = XRPenLineCap_Flat,
                    XRPenLineJoin join = XRPenLineJoin_Miter);

    // Where the painted pixels are read afterwards, whole surface pixels in
    // rects that do not overlap (null: everywhere; the rects stay the
    // caller's). A square-cornered fill in one colour of a box on whole
    // pixels then fills only its part inside them, where it fills them the same.
    void LimitBoxFills(const std::vector<XRRect>* rects) { boxLimit_ = rects; }

    // Sets brush as cairo's source, its gradient mapped onto box; false when
    // the brush paints nothing (None, fully transparent, no stops).
    bool ApplyBrush(const PaintBrush& brush, const XRRect& box);

    // Where a stamp of the painting inside box may be kept or served: the
    // box widened to whole surface pixels, when the painting goes straight
    // onto this canvas's surface (no faded group open, no box-fill limit),
    // under a shift only, the box lying inside the surface and wholly
    // inside one rectangle of the clip (a clip that cuts nothing changes
    // nothing cairo paints). False otherwise.
    bool StampArea(const XRRect& box, int* x, int* y, int* width, int* height) const;
    // The state of the canvas a painting's pixels depend on, beside what it is given.
    void AddStateKey(std::string& key) const;

private:
    enum class Pushed { State, Group, BoundGroup, PlainGroup };
    void Init(cairo_surface_t* surface);
    void PushGroup(double opacity, const XRRect* bound, bool columnsToo);
    bool ApplyStroke(float thickness, const std::vector<double>& dash);
    void FillCurrentPath(const PaintBrush& brush, const XRRect& box);
    void StrokeCurrentPath(const PaintBrush& brush, const XRRect& box);
    bool AddLimitedBox(const XRRect& rect, const PaintBrush& brush, const std::vector<XRRect>& holes);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::vector<Pushed> pushed_;
    std::vector<double> groupOpacity_;
    const std::vector<XRRect>* boxLimit_ = nullptr;
};

// What a stamp's key begins with: which painting it keeps.
enum class PaintStampKind : uint8_t { Border, ButtonFace, Image, Text };

// The key of a stamp: the bytes of everything its painting is given.
class PaintStampKey {
public:
    template <class T>
    PaintStampKey& Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const char* bytes = reinterpret_cast<const char*>(&value);
        bytes_.append(bytes, sizeof(T));
        return *this;
    }
    PaintStampKey& Add(const PaintBrush& brush);
    PaintStampKey& Add(const std::string& text) {
        Add(text.size());
        bytes_.append(text);
        return *this;
    }
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// A painting inside a small box whose outcome is kept: cairo paints the
// same pixels from the same pixels with the same path, colours and state,
// so when the same key is painted again where the box holds the pixels it
// held before, the kept outcome is copied instead, pixel for pixel. The
// painting between construction and destruction is done only where Served()
// is false; the outcome is then kept (the newest few megabytes of them, per
// thread).
class PaintStamp {
public:
    PaintStamp(PaintCanvas& canvas, const XRRect& box, PaintStampKey& key);
    ~PaintStamp();
    PaintStamp(const PaintStamp&) = delete;
    PaintStamp& operator=(const PaintStamp&) = delete;
    bool Served() const { return served_; }

private:
    PaintCanvas& canvas_;
    std::string key_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    bool recording_ = false;
    bool served_ = false;
    std::vector<uint32_t> before_;
};

struct PaintStampCounts {
    uint64_t served = 0;
    uint64_t kept = 0;
};
// This thread's counts since its last ClearPaintStamps.
PaintStampCounts CountPaintStamps();
// Forgets this thread's stamps; with enabled false, none is kept or served
// until enabled again (every painting then goes through cairo).
void ClearPaintStamps(bool enabled = true);
