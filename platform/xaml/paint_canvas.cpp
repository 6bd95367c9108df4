/*
 * Draws shapes into a cairo image surface and keeps a per-thread cache of small finished
 * paintings, so that a repeated one is copied instead of drawn. A drawing method checks its input,
 * builds a path in the shared cairo context and hands it to FillCurrentPath or StrokeCurrentPath,
 * where ApplyBrush sets the source or reports that nothing would show. Saved states and opacity
 * groups share one stack and must be undone in the reverse order of their making. PaintStamp goes
 * around a painting: its constructor either copies kept pixels in or records what lies underneath,
 * and its destructor keeps the result.
 */
#include "platform/xaml/paint_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <numbers>
#include <string_view>
#include <unordered_map>

#include "platform/xaml/path_geometry.h"

namespace {

// Control-point distance of a cubic quarter ellipse, as a fraction of the radius.
constexpr double kKappa = 0.5522847498307936;

// Both radii must be positive for the corner to be round; AddRoundedRect makes it square when
// either is zero.
struct Corner {
    double rx = 0;
    double ry = 0;
};

// Top-left, top-right, bottom-right, bottom-left.
struct CornerSet {
    // AddRoundedRect, BorderCorners and the side tables in StrokeBorder all index this array in
    // the same order, so a change of order must be made in all of them.
    Corner c[4];
};

bool Finite(float v) { return std::isfinite(v); }

// Refuses a zero or negative size as well as NaN and infinity. The box drawing methods return on
// such a box before they touch the path.
bool Usable(const XRRect& r) {
    return Finite(r.x) && Finite(r.y) && Finite(r.width) && Finite(r.height) && r.width > 0 && r.height > 0;
}

bool UsablePoints(const std::vector<XRPoint>& points) {
    return std::all_of(points.begin(), points.end(), [](const XRPoint& p) { return Finite(p.x) && Finite(p.y); });
}

// The colour word is 0xAARRGGBB, so shift 24 is alpha, 16 red, 8 green and 0 blue. An alpha byte
// of 0x80 gives 128 / 255, about 0.502.
double Channel(uint32_t argb, int shift) { return ((argb >> shift) & 0xFFu) / 255.0; }

// False for NaN, which compares unequal even to itself.
bool Whole(double v) { return v == std::floor(v); }

bool WholeBox(double x, double y, double w, double h) { return Whole(x) && Whole(y) && Whole(w) && Whole(h); }

// The part of a inside b; empty (zero width) where they do not meet.
XRRect Within(const XRRect& a, const XRRect& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    // Boxes that only touch count as apart. The negated comparisons also send an edge that came
    // out as NaN here. For example, {0, 0, 10, 10} and {6, 4, 10, 10} pass this test and give {6,
    // 4, 4, 6}.
    if (!(right > left) || !(bottom > top)) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}


CornerSet UniformCorners(double rx, double ry) {
    CornerSet set;
    for (Corner& c : set.c) c = {rx, ry};
    return set;
}

// A corner may take at most half of each side it touches, so that
// neighbouring corners never overlap.
void AddRoundedRect(cairo_t* cr, double x, double y, double w, double h, CornerSet corners) {
    // The corners come by value: the clamping below changes this copy only, so a caller that needs
    // the clamped radii has to work them out again, as StrokeBorder does.
    bool round = false;
    for (Corner& c : corners.c) {
        // A radius of 30 on a box 40 wide becomes 20; a negative or non-finite one becomes 0.
        c.rx = std::clamp(std::isfinite(c.rx) ? c.rx : 0.0, 0.0, w / 2);
        c.ry = std::clamp(std::isfinite(c.ry) ? c.ry : 0.0, 0.0, h / 2);
        if (c.rx <= 0 || c.ry <= 0) c = {};
        round = round || c.rx > 0;
    }
    if (!round) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    const Corner& tl = corners.c[0];
    const Corner& tr = corners.c[1];
    const Corner& br = corners.c[2];
    const Corner& bl = corners.c[3];
    const double k = kKappa;
    // The outline runs clockwise on the screen from the end of the top-left curve. Each curve
    // starts where the straight edge before it stops, and a square corner has no curve because its
    // two edges already meet there.
    cairo_move_to(cr, x + tl.rx, y);
    cairo_line_to(cr, x + w - tr.rx, y);
    // Each control point lies kKappa of the radius along the tangent: with a radius of 10 the
    // first one is about 5.52 past the start of the curve.
    if (tr.rx > 0) cairo_curve_to(cr, x + w - tr.rx + k * tr.rx, y, x + w, y + tr.ry - k * tr.ry, x + w, y + tr.ry);
    cairo_line_to(cr, x + w, y + h - br.ry);
    if (br.rx > 0)
        cairo_curve_to(cr, x + w, y + h - br.ry + k * br.ry, x + w - br.rx + k * br.rx, y + h, x + w - br.rx, y + h);
    cairo_line_to(cr, x + bl.rx, y + h);
    if (bl.rx > 0) cairo_curve_to(cr, x + bl.rx - k * bl.rx, y + h, x, y + h - bl.ry + k * bl.ry, x, y + h - bl.ry);
    cairo_line_to(cr, x, y + tl.ry);
    if (tl.rx > 0) cairo_curve_to(cr, x, y + tl.ry - k * tl.ry, x + tl.rx - k * tl.rx, y, x + tl.rx, y);
    cairo_close_path(cr);
}

// Radii of half the sides leave the straight edges without length, so the four quarter curves join
// into a full ellipse.
void AddEllipse(cairo_t* cr, double x, double y, double w, double h) {
    AddRoundedRect(cr, x, y, w, h, UniformCorners(w / 2, h / 2));
}

// The radii are passed on unchecked; negative and non-finite values are dealt with where the set
// is used.
CornerSet BorderCorners(const XRCornerRadius& r) {
    CornerSet set;
    const float radii[4] = {r.topLeft, r.topRight, r.bottomRight, r.bottomLeft};
    for (int i = 0; i < 4; ++i) set.c[i] = {radii[i], radii[i]};
    return set;
}

// Reads points[0] without a check, so the list must not be empty; the callers make sure of at
// least two points.
void AddPoints(cairo_t* cr, const std::vector<XRPoint>& points, bool closed) {
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    if (closed) cairo_close_path(cr);
}

void AddGeometry(cairo_t* cr, const PathGeometry& geometry) {
    for (const PathCommand& c : geometry.commands) {
        const XRPoint* p = c.points;
        switch (c.kind) {
            case PathCommand::Move: cairo_move_to(cr, p[0].x, p[0].y); break;
            case PathCommand::Line: cairo_line_to(cr, p[0].x, p[0].y); break;
            case PathCommand::Cubic: cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
            case PathCommand::Close: cairo_close_path(cr); break;
        }
    }
}

// Checks every point slot of a command, also those its kind does not use, so a Line with a NaN in
// a spare slot makes the whole geometry unusable. A geometry without commands is unusable too.
bool UsableGeometry(const PathGeometry& geometry) {
    for (const PathCommand& c : geometry.commands) {
        for (const XRPoint& p : c.points) {
            if (!Finite(p.x) || !Finite(p.y)) return false;
        }
    }
    return !geometry.commands.empty();
}

cairo_fill_rule_t CairoRule(PaintFillRule rule) {
    return rule == PaintFillRule::Nonzero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// A cap other than square or round is drawn butt.
cairo_line_cap_t CairoCap(XRPenLineCap cap) {
    if (cap == XRPenLineCap_Square) return CAIRO_LINE_CAP_SQUARE;
    if (cap == XRPenLineCap_Round) return CAIRO_LINE_CAP_ROUND;
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t CairoJoin(XRPenLineJoin join) {
    if (join == XRPenLineJoin_Bevel) return CAIRO_LINE_JOIN_BEVEL;
    if (join == XRPenLineJoin_Round) return CAIRO_LINE_JOIN_ROUND;
    return CAIRO_LINE_JOIN_MITER;
}

}  // namespace

// Gives the place of a picture centred in the box. For 100 x 50 in a box of 200 x 200, Uniform
// scales by min(2, 4) to 200 x 100, and UniformToFill by max(2, 4) to 400 x 200, which sticks out
// 100 on the left and right. Fill ignores the proportions and returns the box; any other value
// keeps the natural size, even when that is larger than the box.
XRRect StretchDestination(float naturalWidth, float naturalHeight, const XRRect& box, XRStretch stretch) {
    const float centreX = box.x + box.width / 2;
    const float centreY = box.y + box.height / 2;
    // The negated tests catch NaN as well as zero and negative sizes, before the divisions below.
    // The result is an empty rectangle at the centre.
    if (!(naturalWidth > 0) || !(naturalHeight > 0) || !Usable(box)) return {centreX, centreY, 0, 0};
    float w = naturalWidth;
    float h = naturalHeight;
    if (stretch == XRStretch_Fill) return box;
    if (stretch == XRStretch_Uniform || stretch == XRStretch_UniformToFill) {
        const float sx = box.width / naturalWidth;
        const float sy = box.height / naturalHeight;
        const float s = stretch == XRStretch_Uniform ? std::min(sx, sy) : std::max(sx, sy);
        w = naturalWidth * s;
        h = naturalHeight * s;
    }
    return {centreX - w / 2, centreY - h / 2, w, h};
}

// Init takes over one reference, which the destructor drops, so the caller's surface gets an extra
// one and the caller keeps its own.
PaintCanvas::PaintCanvas(cairo_surface_t* surface) { Init(cairo_surface_reference(surface)); }

// The new surface already carries the reference that Init takes over. A negative size is treated
// as 0.
PaintCanvas::PaintCanvas(int width, int height) {
    Init(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0)));
}

void PaintCanvas::Init(cairo_surface_t* surface) {
    surface_ = surface;
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
}

PaintCanvas::~PaintCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

int PaintCanvas::Width() const { return cairo_image_surface_get_width(surface_); }

int PaintCanvas::Height() const { return cairo_image_surface_get_height(surface_); }

// Returns the word as cairo stores it, so on an ARGB32 surface the colours are premultiplied by
// alpha: white at alpha 0x80 reads 0x80808080. A position outside the surface gives 0.
uint32_t PaintCanvas::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    // Drawing that cairo still holds back must reach the memory before it is read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    if (data == nullptr) return 0;
    const int stride = cairo_image_surface_get_stride(surface_);
    // The stride counts bytes and may be larger than four times the width, so it is applied to the
    // byte pointer before the cast.
    const uint32_t word = *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
    // RGB24 leaves the top byte undefined; it is set so that the pixel reads as opaque.
    return cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24 ? (word | 0xFF000000u) : word;
}

void PaintCanvas::Flush() { cairo_surface_flush(surface_); }

// An error in a cairo context stays, and later drawing calls on it do nothing, so this turns false
// for good after the first failure.
bool PaintCanvas::Healthy() const { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

void PaintCanvas::Save() {
    cairo_save(cr_);
    pushed_.push_back(Pushed::State);
}

// Refuses when an opacity group was pushed after the last Save: cairo_restore would then undo a
// state belonging to the group and put pushed_ out of step with cairo's own stack.
bool PaintCanvas::Restore() {
    if (pushed_.empty() || pushed_.back() != Pushed::State) return false;
    pushed_.pop_back();
    cairo_restore(cr_);
    return true;
}

void PaintCanvas::Translate(float dx, float dy) {
    if (Finite(dx) && Finite(dy)) cairo_translate(cr_, dx, dy);
}

void PaintCanvas::Rotate(float angleDegrees, float centerX, float centerY) {
    if (!Finite(angleDegrees) || !Finite(centerX) || !Finite(centerY)) return;
    // cairo applies the last transform to a point first: the centre moves to the origin, the point
    // turns, then the centre moves back. With 90 degrees around (10, 10), the point (20, 10) lands
    // on (10, 20).
    cairo_translate(cr_, centerX, centerY);
    cairo_rotate(cr_, angleDegrees * std::numbers::pi / 180.0);
    cairo_translate(cr_, -centerX, -centerY);
}

void PaintCanvas::ClipRects(const std::vector<XRRect>& rects) {
    cairo_new_path(cr_);
    // Without a usable rectangle this one without area is all the path holds, so the clip becomes
    // empty and nothing is painted until the state is restored.
    cairo_rectangle(cr_, 0, 0, 0, 0);
    for (const XRRect& rect : rects)
        if (Usable(rect)) cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    // Nonzero winding joins overlapping rectangles; even-odd would cut their overlap out of the
    // clip. The rule stays set in the context, which is why each filling method sets its own.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

// Clips add up: the new one is intersected with the present one and can only shrink it, until
// Restore or PopOpacity brings the earlier state back.
void PaintCanvas::ClipRect(const XRRect& rect) {
    cairo_new_path(cr_);
    if (Usable(rect))
        cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    else
        cairo_rectangle(cr_, 0, 0, 0, 0);  // nothing left to paint into
    cairo_clip(cr_);
}

// The rows are given in surface pixels, not in the canvas's current coordinates; only the top and
// height of the rectangle count. Null means no bound.
void PaintCanvas::PushOpacity(double opacity, const XRRect* rows) {
    PushGroup(opacity, rows, false);
}

void PaintCanvas::PushOpacityWithin(double opacity, const XRRect& box) { PushGroup(opacity, &box, true); }

void PaintCanvas::PushGroup(double opacity, const XRRect* bound, bool columnsToo) {
    if (!(opacity < 1.0)) {  // fully opaque, or NaN: no group needed
        // A state is saved even without a group, so that each push has its matching PopOpacity and
        // changes of matrix or clip made in between are undone in both cases.
        cairo_save(cr_);
        pushed_.push_back(Pushed::PlainGroup);
        return;
    }
    // cairo makes the group as large as the clip: without a bound, each faded
    // control composed a whole screen. Rows keep the whole width, for a
    // painting whose sides are not known: a clip side that cuts through it
    // changes how cairo covers the rows it crosses. A box holds all of the
    // painting, and a side that cuts nothing changes nothing.
    const bool bounded = bound && Usable(*bound);
    // A bound that is not usable is ignored, and the group then falls back to the size of the
    // current clip.
    if (bounded) {
        cairo_save(cr_);
        cairo_matrix_t user;
        cairo_get_matrix(cr_, &user);
        // The bound is in surface pixels, so the clip is set under the identity matrix. The
        // caller's matrix is put back afterwards, so that the painting inside the group lands
        // where it would without one.
        cairo_identity_matrix(cr_);
        // Rounds outwards, so no partly covered row is lost: a top of 10.3 and a height of 5 keep
        // rows 10 up to 16.
        const double top = std::floor(bound->y);
        const double left = columnsToo ? std::floor(bound->x) : 0;
        const double right = columnsToo ? std::ceil(bound->x + bound->width) : Width();
        cairo_new_path(cr_);
        cairo_rectangle(cr_, left, top, right - left, std::ceil(bound->y + bound->height) - top);
        cairo_clip(cr_);
        cairo_set_matrix(cr_, &user);
    }
    cairo_push_group(cr_);
    // Group and BoundGroup have one entry each in groupOpacity_, a PlainGroup has none. PopOpacity
    // relies on this when it takes the last entry.
    pushed_.push_back(bounded ? Pushed::BoundGroup : Pushed::Group);
    groupOpacity_.push_back(std::max(opacity, 0.0));
}

// Returns false and changes nothing when no group is open or a Save made inside the group has not
// been restored yet.
bool PaintCanvas::PopOpacity() {
    if (pushed_.empty() || pushed_.back() == Pushed::State) return false;
    const Pushed kind = pushed_.back();
    pushed_.pop_back();
    if (kind == Pushed::PlainGroup) {
        cairo_restore(cr_);
        return true;
    }
    const double opacity = groupOpacity_.back();
    groupOpacity_.pop_back();
    // Popping also returns to the state from before cairo_push_group, so the group is painted
    // under the outer matrix and clip.
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, opacity);
    cairo_set_source_rgb(cr_, 0, 0, 0);  // let go of the group's surface
    // The bounding clip was saved before the group was pushed, so it is taken away last, after the
    // group has been painted through it.
    if (kind == Pushed::BoundGroup) cairo_restore(cr_);
    return true;
}

void PaintCanvas::Clear(uint32_t argb) {
    cairo_save(cr_);
    // SOURCE replaces the pixels with their alpha instead of blending, so a transparent colour
    // really clears. The current clip still limits what is cleared.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24));
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void PaintCanvas::CopyFrom(const PaintCanvas& source) {
    cairo_surface_flush(source.surface_);
    cairo_save(cr_);
    // Without a transform each source pixel goes to the same position here, whatever the canvas's
    // matrix is; the clip still applies.
    cairo_identity_matrix(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr_, source.surface_, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// Sets the cairo source for a brush and returns false, leaving the source as it was, when the
// brush would show nothing. A Linear brush takes its axis relative to the box; any other kind
// except None paints argb.
bool PaintCanvas::ApplyBrush(const PaintBrush& brush, const XRRect& box) {
    const double opacity = std::isfinite(brush.opacity) ? std::clamp<double>(brush.opacity, 0, 1) : 0;
    if (opacity <= 0 || brush.kind == PaintBrush::None) return false;
    uint32_t solid = brush.argb;
    if (brush.kind == PaintBrush::Linear) {
        if (brush.stops.empty()) return false;
        std::vector<PaintGradientStop> stops = brush.stops;
        // Stable, so two stops at the same offset keep their given order and the hard edge between
        // them does not swap its colours.
        std::stable_sort(stops.begin(), stops.end(),
                         [](const PaintGradientStop& a, const PaintGradientStop& b) { return a.offset < b.offset; });
        const bool degenerate = !Finite(brush.start.x) || !Finite(brush.start.y) || !Finite(brush.end.x) ||
                                !Finite(brush.end.y) || (brush.start.x == brush.end.x && brush.start.y == brush.end.y);
        if (stops.size() == 1 || degenerate) {
            solid = stops.back().argb;  // a gradient without length shows its end colour
        } else {
            cairo_pattern_t* pattern = cairo_pattern_create_linear(brush.start.x, brush.start.y, brush.end.x, brush.end.y);
            bool visible = false;
            for (const PaintGradientStop& s : stops) {
                const double a = Channel(s.argb, 24) * opacity;
                visible = visible || a > 0;
                const double offset = Finite(s.offset) ? std::clamp<double>(s.offset, 0, 1) : 0;
                cairo_pattern_add_color_stop_rgba(pattern, offset, Channel(s.argb, 16), Channel(s.argb, 8),
                                                  Channel(s.argb, 0), a);
            }
            // The axis is in box units: user space to unit square. A box without
            // width or height keeps unit scale there rather than a singular matrix.
            const double w = Finite(box.width) && std::fabs(box.width) > 1e-6 ? box.width : 1.0;
            const double h = Finite(box.height) && std::fabs(box.height) > 1e-6 ? box.height : 1.0;
            const double bx = Finite(box.x) ? box.x : 0.0;
            const double by = Finite(box.y) ? box.y : 0.0;
            cairo_matrix_t m;
            // A pattern matrix maps user space to pattern space, the opposite way to a drawing
            // transform. With a box at x = 20 and 100 wide, x = 70 becomes 70 / 100 - 20 / 100 =
            // 0.5, the middle of the axis from 0 to 1.
            cairo_matrix_init(&m, 1 / w, 0, 0, 1 / h, -bx / w, -by / h);
            cairo_pattern_set_matrix(pattern, &m);
            // Beyond the ends of the axis the first and last colours go on.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            if (visible) cairo_set_source(cr_, pattern);
            // The context holds its own reference once the source is set, so only the one from the
            // creation is dropped, whether the pattern was used or not.
            cairo_pattern_destroy(pattern);
            return visible;
        }
    }
    const double alpha = Channel(solid, 24) * opacity;
    if (alpha <= 0) return false;
    cairo_set_source_rgba(cr_, Channel(solid, 16), Channel(solid, 8), Channel(solid, 0), alpha);
    return true;
}

// Sets width and dash for the next stroke and returns false for a thickness that draws nothing.
// Callers run it before they build a path, so returning early leaves none behind.
bool PaintCanvas::ApplyStroke(float thickness, const std::vector<double>& dash) {
    if (!Finite(thickness) || thickness <= 0) return false;
    cairo_set_line_width(cr_, thickness);
    double total = 0;
    bool valid = !dash.empty();
    for (double d : dash) {
        // One negative or non-finite entry spoils the whole pattern. cairo treats a negative
        // entry, or entries that are all zero, as an error, and that would stop all further
        // drawing in this context.
        valid = valid && std::isfinite(d) && d >= 0;
        total += d;
    }
    if (!valid || total <= 0) {
        // The dash stays in the context from one stroke to the next, so it has to be cleared
        // explicitly.
        cairo_set_dash(cr_, nullptr, 0, 0);  // no usable pattern: a solid stroke
        return true;
    }
    std::vector<double> scaled(dash.size());
    // Dash lengths are multiples of the thickness: {2, 1} at thickness 3 draws 6 and skips 3.
    for (size_t i = 0; i < dash.size(); ++i) scaled[i] = dash[i] * thickness;
    cairo_set_dash(cr_, scaled.data(), static_cast<int>(scaled.size()), 0);
    return true;
}

// cairo_fill uses the path up; when the brush shows nothing the path is dropped by hand, so that
// none remains in either case.
void PaintCanvas::FillCurrentPath(const PaintBrush& brush, const XRRect& box) {
    if (ApplyBrush(brush, box))
        cairo_fill(cr_);
    else
        cairo_new_path(cr_);
}

void PaintCanvas::StrokeCurrentPath(const PaintBrush& brush, const XRRect& box) {
    if (ApplyBrush(brush, box))
        cairo_stroke(cr_);
    else
        cairo_new_path(cr_);
}

// A box on whole pixels in one colour is filled exactly, pixel by pixel, so
// its part inside the limit fills those pixels as the whole box does (not so
// a gradient: its levels depend on the extent cairo composes it over, and
// a part may come out a level off here and there). Adds that part (with the
// holes' parts inside it, for an even-odd fill) and returns true; adds
// nothing and returns false where the whole box is to be filled: no limit,
// another brush, the box off whole pixels or under more than a shift by
// whole pixels, the limit holding all of it, or a clip other than boxes on
// whole pixels (a clip's side cutting a row makes cairo's coverage there
// depend on the row's other edges, which the parts would add to).
bool PaintCanvas::AddLimitedBox(const XRRect& rect, const PaintBrush& brush, const std::vector<XRRect>& holes) {
    if (!boxLimit_ || brush.kind != PaintBrush::Solid) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !Whole(m.x0) || !Whole(m.y0)) return false;
    const double left = rect.x + m.x0, top = rect.y + m.y0;  // in surface pixels
    if (!WholeBox(left, top, rect.width, rect.height)) return false;
    const float dx = static_cast<float>(m.x0), dy = static_cast<float>(m.y0);
    const XRRect box{static_cast<float>(left), static_cast<float>(top), rect.width, rect.height};
    // The areas are simply added, so the boxes of the limit must not overlap: an overlap would
    // count twice here and, in an even-odd fill, cancel itself out below. A 10 x 10 box with 60
    // pixels inside the limit goes on to be cut; with 100 it is filled whole.
    double inside = 0;
    for (const XRRect& limit : *boxLimit_) {
        const XRRect part = Within(box, limit);
        inside += static_cast<double>(part.width) * part.height;
    }
    if (inside >= static_cast<double>(box.width) * box.height) return false;
    // A hole off whole pixels would leave partly covered pixels, whose levels could change with
    // the way the box is cut.
    for (const XRRect& hole : holes)
        if (!WholeBox(hole.x + m.x0, hole.y + m.y0, hole.width, hole.height)) return false;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr_);
    // The list has an error status when the clip cannot be expressed as rectangles, for instance
    // after a rounded or rotated clip. It must be destroyed in that case too.
    bool boxes = clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; boxes && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& c = clip->rectangles[i];
        // cairo gives the clip in user space, so the shift is added to get surface pixels.
        boxes = WholeBox(c.x + m.x0, c.y + m.y0, c.width, c.height);
    }
    cairo_rectangle_list_destroy(clip);
    if (!boxes) return false;
    // When no limit box meets the rectangle, nothing is added and the result is still true: the
    // caller then fills an empty path, which paints nothing.
    for (const XRRect& limit : *boxLimit_) {
        const XRRect part = Within(box, limit);
        if (!(part.width > 0)) continue;
        // The parts were worked out in surface pixels, while the path is taken in user space, so
        // the shift is subtracted again.
        cairo_rectangle(cr_, part.x - dx, part.y - dy, part.width, part.height);
        for (const XRRect& hole : holes) {
            // The hole is cut to this part, because under the even-odd rule the piece of it
            // outside the part would be filled instead of left out.
            const XRRect cut = Within({hole.x + dx, hole.y + dy, hole.width, hole.height}, part);
            if (cut.width > 0) cairo_rectangle(cr_, cut.x - dx, cut.y - dy, cut.width, cut.height);
        }
    }
    return true;
}

void PaintCanvas::FillRect(const XRRect& rect, const PaintBrush& brush, float radiusX, float radiusY) {
    if (!Usable(rect)) return;
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    // One radius that is zero, negative or NaN is enough to make all corners square, as in
    // AddRoundedRect.
    const bool square = !(radiusX > 0 && radiusY > 0);
    if (!square || !AddLimitedBox(rect, brush, {}))
        AddRoundedRect(cr_, rect.x, rect.y, rect.width, rect.height, UniformCorners(radiusX, radiusY));
    FillCurrentPath(brush, rect);
}

// Under the even-odd rule the rectangle counts once and a hole inside it twice, which leaves the
// hole open. Holes must not overlap each other: their common area would count three times and be
// filled.
void PaintCanvas::FillRectOutside(const XRRect& rect, const PaintBrush& brush, const std::vector<XRRect>& holes) {
    if (!Usable(rect)) return;
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    if (AddLimitedBox(rect, brush, holes)) {
        FillCurrentPath(brush, rect);
        return;
    }
    cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
    for (const XRRect& hole : holes) {
        // Only the part inside rect: outside it the path would fill instead.
        const float left = std::max(hole.x, rect.x), top = std::max(hole.y, rect.y);
        const float right = std::min(hole.x + hole.width, rect.x + rect.width);
        const float bottom = std::min(hole.y + hole.height, rect.y + rect.height);
        if (right > left && bottom > top) cairo_rectangle(cr_, left, top, right - left, bottom - top);
    }
    FillCurrentPath(brush, rect);
}

void PaintCanvas::StrokeRect(const XRRect& rect, const PaintBrush& brush, float thickness, float radiusX,
                             float radiusY, const std::vector<double>& dash) {
    if (!Usable(rect) || !ApplyStroke(thickness, dash)) return;
    // At these sizes the inset path below would have no inside left: a width of 4 with thickness 6
    // would give -2. The fill has no dashes.
    if (rect.width <= thickness || rect.height <= thickness) {
        FillRect(rect, brush, radiusX, radiusY);  // the stroke covers the whole shape
        return;
    }
    // cairo centres a stroke on its path, so the path is moved in by half the thickness to keep
    // the stroke inside rect. A 20 x 10 box at the origin with thickness 2 gets the path {1, 1,
    // 18, 8}, whose stroke reaches exactly 0 and 20. The radii apply to this middle line.
    const double half = thickness / 2.0;
    cairo_new_path(cr_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    AddRoundedRect(cr_, rect.x + half, rect.y + half, rect.width - thickness, rect.height - thickness,
                   UniformCorners(radiusX, radiusY));
    // The brush gets the whole rectangle, not the inset path, so a gradient spans the outer edges.
    StrokeCurrentPath(brush, rect);
}

void PaintCanvas::FillEllipse(const XRRect& rect, const PaintBrush& brush) {
    if (!Usable(rect)) return;
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    AddEllipse(cr_, rect.x, rect.y, rect.width, rect.height);
    FillCurrentPath(brush, rect);
}

void PaintCanvas::StrokeEllipse(const XRRect& rect, const PaintBrush& brush, float thickness,
                                const std::vector<double>& dash) {
    if (!Usable(rect) || !ApplyStroke(thickness, dash)) return;
    if (rect.width <= thickness || rect.height <= thickness) {
        FillEllipse(rect, brush);
        return;
    }
    // Inset by half the thickness, as in StrokeRect, so that the outer edge of the stroke touches
    // the sides of rect.
    const double half = thickness / 2.0;
    cairo_new_path(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    AddEllipse(cr_, rect.x + half, rect.y + half, rect.width - thickness, rect.height - thickness);
    StrokeCurrentPath(brush, rect);
}

void PaintCanvas::FillBorder(const XRRect& rect, const PaintBrush& brush, const XRCornerRadius& corners) {
    if (!Usable(rect)) return;
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    const bool square = !(corners.topLeft > 0) && !(corners.topRight > 0) && !(corners.bottomRight > 0) &&
                        !(corners.bottomLeft > 0);
    if (!square || !AddLimitedBox(rect, brush, {}))
        AddRoundedRect(cr_, rect.x, rect.y, rect.width, rect.height, BorderCorners(corners));
    FillCurrentPath(brush, rect);
}

void PaintCanvas::StrokeBorder(const XRRect& rect, const PaintBrush& brush, const XRThickness& thickness,
                               const XRCornerRadius& corners) {
    if (!Usable(rect)) return;
    // A negative or non-finite side counts as no side.
    auto side = [](float v) { return Finite(v) ? std::max(v, 0.0f) : 0.0f; };
    const double l = side(thickness.left), t = side(thickness.top);
    const double r = side(thickness.right), b = side(thickness.bottom);
    if (l + t + r + b <= 0) return;
    // The frame is the ring between the outer edge and the inner edge; the
    // inner corners keep what the outer radius leaves past the thickness.
    const CornerSet outer = BorderCorners(corners);
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    AddRoundedRect(cr_, rect.x, rect.y, rect.width, rect.height, outer);
    const double iw = rect.width - l - r;
    const double ih = rect.height - t - b;
    // When opposite sides meet or overlap there is no inner edge, and the whole outer shape is
    // filled.
    if (iw > 0 && ih > 0) {
        CornerSet inner;
        // In the corner order of CornerSet: the top-left corner touches the left and top sides,
        // the top-right one the right and top sides, and so on.
        const double sideX[4] = {l, r, r, l};
        const double sideY[4] = {t, t, b, b};
        for (int i = 0; i < 4; ++i) {
            // Repeats the upper limit that AddRoundedRect applied to its own copy, so that the
            // inner curve follows the outer curve as drawn.
            const double rx = std::min<double>(outer.c[i].rx, rect.width / 2);
            const double ry = std::min<double>(outer.c[i].ry, rect.height / 2);
            // With an outer radius of 8, a left side of 3 and a top side of 10, the inner corner
            // gets max(0, 5) and max(0, -2), that is 5 and 0, and is therefore square.
            inner.c[i] = {std::max(0.0, rx - sideX[i]), std::max(0.0, ry - sideY[i])};
        }
        AddRoundedRect(cr_, rect.x + l, rect.y + t, iw, ih, inner);
    }
    FillCurrentPath(brush, rect);
}

void PaintCanvas::StrokeLine(XRPoint p1, XRPoint p2, const PaintBrush& brush, float thickness,
                             const std::vector<double>& dash, XRPenLineCap cap) {
    const std::vector<XRPoint> points{p1, p2};
    if (!UsablePoints(points) || !ApplyStroke(thickness, dash)) return;
    cairo_new_path(cr_);
    cairo_set_line_cap(cr_, CairoCap(cap));
    AddPoints(cr_, points, false);
    StrokeCurrentPath(brush, PointListBounds(points));
}

void PaintCanvas::StrokePolyline(const std::vector<XRPoint>& points, const PaintBrush& brush, float thickness,
                                 const std::vector<double>& dash, XRPenLineJoin join, bool closed) {
    if (points.size() < 2 || !UsablePoints(points) || !ApplyStroke(thickness, dash)) return;
    cairo_new_path(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CairoJoin(join));
    cairo_set_miter_limit(cr_, 10);  // XAML's default StrokeMiterLimit
    AddPoints(cr_, points, closed);
    StrokeCurrentPath(brush, PointListBounds(points));
}

void PaintCanvas::FillPolygon(const std::vector<XRPoint>& points, const PaintBrush& brush, PaintFillRule rule) {
    // Fewer than three points enclose no area.
    if (points.size() < 3 || !UsablePoints(points)) return;
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CairoRule(rule));
    AddPoints(cr_, points, true);
    FillCurrentPath(brush, PointListBounds(points));
}

void PaintCanvas::FillPath(const PathGeometry& geometry, const PaintBrush& brush) {
    if (!UsableGeometry(geometry)) return;
    cairo_new_path(cr_);
    cairo_set_fill_rule(cr_, CairoRule(geometry.fillRule));
    AddGeometry(cr_, geometry);
    FillCurrentPath(brush, GeometryBounds(geometry));
}

void PaintCanvas::StrokePath(const PathGeometry& geometry, const PaintBrush& brush, float thickness,
                             const std::vector<double>& dash, XRPenLineCap cap, XRPenLineJoin join) {
    if (!UsableGeometry(geometry) || !ApplyStroke(thickness, dash)) return;
    cairo_new_path(cr_);
    cairo_set_line_cap(cr_, CairoCap(cap));
    cairo_set_line_join(cr_, CairoJoin(join));
    cairo_set_miter_limit(cr_, 10);
    AddGeometry(cr_, geometry);
    StrokeCurrentPath(brush, GeometryBounds(geometry));
}

// Finds the whole surface pixels that a painting in the box may touch, and returns true only when
// they can be copied as a block. The outputs are written only in that case.
bool PaintCanvas::StampArea(const XRRect& box, int* x, int* y, int* width, int* height) const {
    // Larger paintings are few, and their copies would crowd out the many small ones.
    constexpr double kLargestStamp = 65536;
    // Under a limit AddLimitedBox may paint just a part of a box, and the pixels kept would then
    // lack the rest.
    if (boxLimit_ || !Usable(box) || !Healthy()) return false;
    for (Pushed p : pushed_)
        if (p == Pushed::Group || p == Pushed::BoundGroup) return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface_);
    // The copying code takes each pixel as one 32-bit word, which holds for these two formats.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
    // Rounds outwards to include partly covered pixels: x = 10.25 with a width of 5 covers the
    // pixels from 10 up to 16, six in all. A shift by part of a pixel is allowed, since the matrix
    // is in the key.
    const double left = std::floor(box.x + m.x0), top = std::floor(box.y + m.y0);
    const double right = std::ceil(box.x + box.width + m.x0), bottom = std::ceil(box.y + box.height + m.y0);
    if (!(left >= 0 && top >= 0 && right <= Width() && bottom <= Height())) return false;
    // The limit itself still passes, so an area of 256 x 256 is taken.
    if ((right - left) * (bottom - top) > kLargestStamp) return false;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr_);
    bool inside = false;
    for (int i = 0; clip->status == CAIRO_STATUS_SUCCESS && !inside && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& c = clip->rectangles[i];
        // One clip rectangle must hold the whole area; two that cover it only together are not
        // accepted. This is why the clip need not be part of the key: it cuts nothing off.
        inside = c.x + m.x0 <= left && c.y + m.y0 <= top && c.x + c.width + m.x0 >= right &&
                 c.y + c.height + m.y0 >= bottom;
    }
    cairo_rectangle_list_destroy(clip);
    if (!inside) return false;
    *x = static_cast<int>(left);
    *y = static_cast<int>(top);
    *width = static_cast<int>(right - left);
    *height = static_cast<int>(bottom - top);
    return true;
}

// Adds the state of the context that can change the pixels of the same painting. The values go in
// as raw bytes, so they must match exactly, and the shift in the matrix ties a stamp to its
// position.
void PaintCanvas::AddStateKey(std::string& key) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const double state[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, cairo_get_tolerance(cr_)};
    const int modes[] = {cairo_get_operator(cr_), cairo_get_antialias(cr_), cairo_image_surface_get_format(surface_)};
    key.append(reinterpret_cast<const char*>(state), sizeof(state));
    key.append(reinterpret_cast<const char*>(modes), sizeof(modes));
}

PaintStampKey& PaintStampKey::Add(const PaintBrush& brush) {
    // The number of stops goes in before the stops, so that lists of different length cannot run
    // together with what is added after them.
    Add(brush.kind).Add(brush.argb).Add(brush.opacity).Add(brush.start).Add(brush.end).Add(brush.stops.size());
    for (const PaintGradientStop& stop : brush.stops) Add(stop.offset).Add(stop.argb);
    return *this;
}

namespace {

// One finished painting, with the pixels it was done over and the pixels it left. When uniform is
// set, before stays empty and colour stands for all of it.
struct Stamp {
    std::string key;
    int x = 0, y = 0, width = 0, height = 0;
    // The pixels the painting was done over: all one colour, or each of them.
    bool uniform = false;
    uint32_t colour = 0;
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;

    // Added to the total when a stamp is kept and subtracted when it is erased, so the result must
    // not change in between: a stamp in the cache is not altered.
    size_t Bytes() const { return key.size() + (before.size() + after.size()) * sizeof(uint32_t) + 128; }
};

// The list owns the stamps, and the map's keys are views into the key strings held there. List
// nodes stay in place when others come, go or are reordered, so the views and iterators remain
// valid until their own stamp is erased.
struct StampCache {
    static constexpr size_t kBudget = 8u << 20;
    bool enabled = true;
    std::list<Stamp> recent;  // newest first
    std::unordered_map<std::string_view, std::list<Stamp>::iterator> byKey;
    size_t bytes = 0;
    PaintStampCounts counts;

    void Erase(std::list<Stamp>::iterator it) {
        // The map entry goes first, because its key looks into the stamp's string, and the size is
        // read before the stamp is gone.
        byKey.erase(it->key);
        bytes -= it->Bytes();
        recent.erase(it);
    }
    void Clear() {
        byKey.clear();
        recent.clear();
        bytes = 0;
        counts = {};
    }
};

// Each thread has its own cache, so no lock is needed. Counting, clearing and switching off act on
// the calling thread's cache only.
StampCache& Stamps() {
    thread_local StampCache cache;
    return cache;
}

// The stride is in bytes and is applied before the cast; x is added afterwards and counts pixels.
uint32_t* Row(cairo_surface_t* surface, int x, int y) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface)) + x;
}

// The rows are packed without the padding of the stride, so row r starts at r * width in the copy.
void CopyOut(cairo_surface_t* surface, int x, int y, int width, int height, std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r) std::memcpy(&out[static_cast<size_t>(r) * width], Row(surface, x, y + r), width * 4u);
}

// True when the surface now shows the same pixels under the stamp as when it was painted.
// Antialiased edges and transparent colours mix with what is below, so the kept result is right
// only over the same pixels.
bool Holds(cairo_surface_t* surface, const Stamp& stamp) {
    for (int r = 0; r < stamp.height; ++r) {
        const uint32_t* row = Row(surface, stamp.x, stamp.y + r);
        if (stamp.uniform) {
            uint32_t differ = 0;  // a whole row at a time, which the compiler widens
            // XOR is zero only for equal words, and OR collects any difference across the row, so
            // one test at the end replaces a branch for each pixel.
            for (int c = 0; c < stamp.width; ++c) differ |= row[c] ^ stamp.colour;
            if (differ != 0) return false;
        } else if (std::memcmp(row, &stamp.before[static_cast<size_t>(r) * stamp.width], stamp.width * 4u) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

PaintStamp::PaintStamp(PaintCanvas& canvas, const XRRect& box, PaintStampKey& key) : canvas_(canvas) {
    StampCache& cache = Stamps();
    if (!cache.enabled || !canvas.StampArea(box, &x_, &y_, &width_, &height_)) return;
    key_ = key.Take();
    canvas.AddStateKey(key_);
    cairo_surface_t* surface = canvas.Surface();
    // The surface's memory is read and written directly below, so pending drawing has to arrive
    // there first.
    cairo_surface_flush(surface);
    const auto found = cache.byKey.find(key_);
    if (found != cache.byKey.end()) {
        const Stamp& stamp = *found->second;
        // The place and size are compared before the pixels: the copy below takes its extent from
        // this object, and a stamp of another size would be read out of step.
        if (stamp.x == x_ && stamp.y == y_ && stamp.width == width_ && stamp.height == height_ &&
            Holds(surface, stamp)) {
            for (int r = 0; r < height_; ++r)
                std::memcpy(Row(surface, x_, y_ + r), &stamp.after[static_cast<size_t>(r) * width_], width_ * 4u);
            // cairo has to be told of pixels changed behind its back, or it may go on using what
            // it knew before.
            cairo_surface_mark_dirty_rectangle(surface, x_, y_, width_, height_);
            // Moves the stamp to the front without copying it, and the iterator in the map stays
            // valid. The stamps used longest ago thus gather at the end, where room is made.
            cache.recent.splice(cache.recent.begin(), cache.recent, found->second);
            ++cache.counts.served;
            served_ = true;
            return;
        }
    }
    // Also reached when the key is known but the pixels underneath have changed; the new painting
    // then replaces the old stamp in the destructor.
    CopyOut(surface, x_, y_, width_, height_, before_);
    recording_ = true;
}

PaintStamp::~PaintStamp() {
    StampCache& cache = Stamps();
    // After a cairo error some of the drawing may not have been done, so the result is not kept.
    if (!recording_ || !cache.enabled || !canvas_.Healthy()) return;
    cairo_surface_t* surface = canvas_.Surface();
    cairo_surface_flush(surface);
    Stamp stamp;
    stamp.x = x_;
    stamp.y = y_;
    stamp.width = width_;
    stamp.height = height_;
    // A recorded area has at least one pixel, so before_[0] exists. For a plain background one
    // word takes the place of the copy, which almost halves the memory of the stamp.
    stamp.uniform = std::all_of(before_.begin(), before_.end(), [&](uint32_t p) { return p == before_[0]; });
    if (stamp.uniform) stamp.colour = before_[0];
    else stamp.before = std::move(before_);
    CopyOut(surface, x_, y_, width_, height_, stamp.after);
    const auto found = cache.byKey.find(key_);
    // emplace does not replace an existing key, so an old stamp left here would stay in the index
    // while the new one could not be found.
    if (found != cache.byKey.end()) cache.Erase(found->second);
    stamp.key = std::move(key_);
    // Counted only after the key has been moved in, because Bytes includes its length and Erase
    // will subtract the same amount.
    cache.bytes += stamp.Bytes();
    cache.recent.push_front(std::move(stamp));
    // The view must be taken from the string inside the list: the local stamp has been moved from
    // and ends with this function.
    cache.byKey.emplace(cache.recent.front().key, cache.recent.begin());
    // The loop after this drops the stamps used longest ago until the budget is met, but it leaves
    // the newest one even when that alone is over it.
    ++cache.counts.kept;
    while (cache.bytes > StampCache::kBudget && cache.recent.size() > 1) cache.Erase(std::prev(cache.recent.end()));
}

PaintStampCounts CountPaintStamps() { return Stamps().counts; }

// Empties the calling thread's cache and sets its counts back to zero. With false, a PaintStamp
// already recording keeps nothing either, as its destructor checks enabled again.
void ClearPaintStamps(bool enabled) {
    StampCache& cache = Stamps();
    cache.Clear();
    cache.enabled = enabled;
}
