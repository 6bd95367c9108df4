/*
 * Turns markup text into path commands and numbers, and measures or maps the result. Parsing runs
 * in three layers: a scanner walks the text and reports errors by character position, a command
 * reader turns each letter and its arguments into absolute points, and a builder appends them to
 * the caller's geometry as moves, lines, cubics and closes. The builder's current point links the
 * layers, since relative coordinates, reflected controls and arcs are all computed from it. The
 * bounds and transform functions need no parser state and work on the finished commands or points.
 */
#include "platform/xaml/path_geometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Parsing and arc arithmetic run in double; points narrow to float only when a command is stored.
struct Vec {
    double x = 0;
    double y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }

XRPoint ToPoint(Vec v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

// Numbers separated by blanks and commas, as every list of the markup is.
class Scanner {
public:
    // The scanner keeps a reference, so the text must outlive it.
    explicit Scanner(const std::string& text) : text_(text) {}

    void SkipSeparators() {
        while (pos_ < text_.size() && (std::strchr(" \t\r\n,", text_[pos_]) != nullptr)) ++pos_;
    }
    bool AtEnd() {
        SkipSeparators();
        return pos_ >= text_.size();
    }
    // Looks at one character only, so a lone "-" counts as a number here and Number then reports
    // the error. A letter gives false, which ends a run of repeated arguments.
    bool AtNumber() {
        SkipSeparators();
        if (pos_ >= text_.size()) return false;
        const char c = text_[pos_];
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
    }
    size_t Position() const { return pos_; }
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    // Has no bounds check of its own: callers look with Peek first, which gives '\0' at the end.
    char Take() { return text_[pos_++]; }

    // [+-] digits [. digits] [e [+-] digits]; "10-5" and "1.5.5" hold two numbers each.
    bool Number(double* value, std::string* error) {
        SkipSeparators();
        // The scan runs on local indexes and pos_ moves only on success, so a failure leaves the
        // scanner at the start of the bad number.
        const size_t start = pos_;
        size_t p = pos_;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
        const size_t digitsStart = p;
        while (p < text_.size() && IsDigit(text_[p])) ++p;
        bool digits = p > digitsStart;
        if (p < text_.size() && text_[p] == '.') {
            const size_t fraction = ++p;
            while (p < text_.size() && IsDigit(text_[p])) ++p;
            // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do
            // not.
            digits = digits || p > fraction;
        }
        if (!digits) return Fail(start, "expected a number", error);
        if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
            size_t e = p + 1;
            if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
            const size_t exponent = e;
            while (e < text_.size() && IsDigit(text_[e])) ++e;
            // An 'e' after the digits is taken as an exponent and must have digits: "1e" fails at
            // the 'e' instead of reading as 1.
            if (e == exponent) return Fail(p, "expected the digits of an exponent", error);
            p = e;
        }
        // from_chars knows no leading '+' and never looks at the locale.
        const size_t first = text_[start] == '+' ? start + 1 : start;
        const auto result = std::from_chars(text_.data() + first, text_.data() + p, *value);
        if (result.ec != std::errc() || !std::isfinite(*value)) return Fail(start, "number out of range", error);
        pos_ = p;
        return true;
    }

    // Returns false in every case, so callers can report and leave in one statement; error may be
    // null.
    bool Fail(size_t at, const char* what, std::string* error) const {
        if (error) *error = "position " + std::to_string(at) + ": " + what;
        return false;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    const std::string& text_;
    size_t pos_ = 0;
};

class PathBuilder {
public:
    explicit PathBuilder(PathGeometry* out) : out_(out) {}

    // Remembers p as the figure's start too, because Close brings the current point back there.
    void MoveTo(Vec p) {
        Emit(PathCommand::Move, {p});
        current_ = start_ = p;
        open_ = true;
    }
    void LineTo(Vec p) {
        BeginSegment();
        Emit(PathCommand::Line, {p});
        current_ = p;
    }
    void CubicTo(Vec c1, Vec c2, Vec p) {
        BeginSegment();
        Emit(PathCommand::Cubic, {c1, c2, p});
        current_ = p;
    }
    // A quadratic bézier is exactly the cubic whose controls lie two thirds
    // of the way from each end towards its one control.
    void QuadTo(Vec q, Vec p) { CubicTo(current_ + (2.0 / 3) * (q - current_), p + (2.0 / 3) * (q - p), p); }
    void ArcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, Vec end);
    // Relative coordinates after a close count from the figure's start, not from the last point
    // drawn. open_ goes false so that the next segment emits a move first, while an explicit M
    // right after Z adds no extra one.
    void Close() {
        Emit(PathCommand::Close, {});
        current_ = start_;
        open_ = false;
    }
    Vec Current() const { return current_; }

private:
    // A segment after Z starts a new figure at the closed figure's start.
    void BeginSegment() {
        if (!open_) MoveTo(current_);
    }
    // Takes at most three points, the size of PathCommand::points; slots not given stay zero. Only
    // the stored copy is rounded to float: current_ stays double, so a long run of relative
    // commands does not add up rounding errors.
    void Emit(PathCommand::Kind kind, std::initializer_list<Vec> points) {
        PathCommand c;
        c.kind = kind;
        int i = 0;
        for (Vec p : points) c.points[i++] = ToPoint(p);
        out_->commands.push_back(c);
    }

    PathGeometry* out_;
    Vec current_;
    Vec start_;
    bool open_ = false;
};

// The endpoint form of an elliptical arc turned into its centre form, then
// cut into segments of at most 90 degrees, each one cubic.
void PathBuilder::ArcTo(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, Vec end) {
    const Vec start = current_;
    if (start.x == end.x && start.y == end.y) return;  // an arc to its own start draws nothing
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        LineTo(end);
        return;
    }
    // The half chord is turned into the ellipse's own axes, so that the centre can be found there
    // without the rotation; cx and cy turn it back. Example: (0,0) to (10,10) with both radii 10,
    // largeArc 0 and sweep 1 gives x1 = y1 = -5, coef = 1 and the centre (0,10).
    const double phi = rotationDegrees * std::numbers::pi / 180.0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (start.x - end.x) / 2, dy = (start.y - end.y) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    // Radii too small to reach the end point grow until they just do.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // For (0,0) to (10,0) with radii 2, lambda is 25/4 = 6.25, so both radii grow by 2.5 to 5 and
    // the chord becomes a diameter. Scaling both keeps the ellipse's proportions.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After the radii have grown, num is zero up to rounding and may come out slightly negative;
    // the clamp keeps the square root from giving NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses of these radii pass through both ends; the sign picks the centre whose arc has
    // the wanted size and direction.
    if (largeArc == sweep) coef = -coef;
    const double cxp = coef * rx * y1 / ry;
    const double cyp = -coef * ry * x1 / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (start.x + end.x) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (start.y + end.y) / 2;
    const double theta1 = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
    double dtheta = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx) - theta1;
    // Sweep 1 turns with increasing angles: clockwise on a y-down screen.
    if (sweep && dtheta < 0) dtheta += 2 * std::numbers::pi;
    if (!sweep && dtheta > 0) dtheta -= 2 * std::numbers::pi;
    // The small subtraction keeps a quarter turn that rounding made a hair too long from becoming
    // two segments. A half turn gives two.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (std::numbers::pi / 2) - 1e-9)));
    const double delta = dtheta / segments;
    // Length of the control handles as a fraction of the tangent, about 0.5523 for a quarter turn.
    // It takes delta's sign, so the handles point the right way for both sweeps.
    const double handle = 4.0 / 3.0 * std::tan(delta / 4);
    auto at = [&](double a) {
        const double ex = rx * std::cos(a), ey = ry * std::sin(a);
        return Vec{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
    };
    auto tangent = [&](double a) {
        const double ex = -rx * std::sin(a), ey = ry * std::cos(a);
        return Vec{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
    };
    for (int i = 0; i < segments; ++i) {
        const double a1 = theta1 + i * delta;
        const double a2 = a1 + delta;
        // The outer ends are the given points, not recomputed ones, so the arc joins its
        // neighbours exactly and the current point ends at end without drift.
        const Vec p1 = i == 0 ? start : at(a1);
        const Vec p2 = i == segments - 1 ? end : at(a2);
        CubicTo(p1 + handle * tangent(a1), p2 - handle * tangent(a2), p2);
    }
}

bool ReadPoint(Scanner& s, bool relative, Vec origin, Vec* out, std::string* error) {
    double x, y;
    if (!s.Number(&x, error) || !s.Number(&y, error)) return false;
    *out = relative ? Vec{origin.x + x, origin.y + y} : Vec{x, y};
    return true;
}

// One command's arguments, once; the command letter is already read.
// lastControl holds the second control of the last C/S or the control of
// the last Q/T, which S and T reflect.
bool ReadCommand(Scanner& s, char command, char previous, PathBuilder& b, Vec* lastControl, std::string* error) {
    const bool rel = command >= 'a' && command <= 'z';
    const char upper = static_cast<char>(rel ? command - 'a' + 'A' : command);
    // Taken once before anything is emitted: every point of a relative curve counts from the
    // command's starting point, not from the control read before it.
    const Vec cp = b.Current();
    const char prevUpper = static_cast<char>(previous >= 'a' ? previous - 'a' + 'A' : previous);
    Vec p, c1, c2;
    double v;
    switch (upper) {
        case 'M':
            if (!ReadPoint(s, rel, cp, &p, error)) return false;
            b.MoveTo(p);
            return true;
        case 'L':
            if (!ReadPoint(s, rel, cp, &p, error)) return false;
            b.LineTo(p);
            return true;
        case 'H':
            if (!s.Number(&v, error)) return false;
            b.LineTo({rel ? cp.x + v : v, cp.y});
            return true;
        case 'V':
            if (!s.Number(&v, error)) return false;
            b.LineTo({cp.x, rel ? cp.y + v : v});
            return true;
        case 'C':
            if (!ReadPoint(s, rel, cp, &c1, error) || !ReadPoint(s, rel, cp, &c2, error) ||
                !ReadPoint(s, rel, cp, &p, error))
                return false;
            b.CubicTo(c1, c2, p);
            *lastControl = c2;
            return true;
        case 'S':
            if (!ReadPoint(s, rel, cp, &c2, error) || !ReadPoint(s, rel, cp, &p, error)) return false;
            // Reflects only after C or S. After other commands lastControl is stale or belongs to
            // a quadratic, so the control falls onto the current point.
            c1 = (prevUpper == 'C' || prevUpper == 'S') ? 2.0 * cp - *lastControl : cp;
            b.CubicTo(c1, c2, p);
            *lastControl = c2;
            return true;
        case 'Q':
            if (!ReadPoint(s, rel, cp, &c1, error) || !ReadPoint(s, rel, cp, &p, error)) return false;
            b.QuadTo(c1, p);
            *lastControl = c1;
            return true;
        case 'T':
            if (!ReadPoint(s, rel, cp, &p, error)) return false;
            // Example: after Q 5,5 10,0 a T 20,0 gets the control 2 * (10,0) - (5,5) = (15,-5).
            // The computed control is stored in turn, so a chain of T commands keeps reflecting.
            c1 = (prevUpper == 'Q' || prevUpper == 'T') ? 2.0 * cp - *lastControl : cp;
            b.QuadTo(c1, p);
            *lastControl = c1;
            return true;
        case 'A': {
            double rx, ry, rotation, large, sweep;
            if (!s.Number(&rx, error) || !s.Number(&ry, error) || !s.Number(&rotation, error) ||
                !s.Number(&large, error) || !s.Number(&sweep, error) || !ReadPoint(s, rel, cp, &p, error))
                return false;
            // The flags are read as ordinary numbers, so they need a separator or a sign between
            // them; every nonzero value counts as set.
            b.ArcTo(rx, ry, rotation, large != 0, sweep != 0, p);
            return true;
        }
        case 'Z':
            b.Close();
            return true;
    }
    // The letter has already been taken, so one back is its position.
    return s.Fail(s.Position() - 1, "unknown command", error);
}

// Runs until the text ends or a command fails; blank text succeeds with no commands. "M0,0 10,0
// 10,10" yields a move and two lines. previous holds the command as carried out, L for those
// repeats, since S and T decide by it whether to reflect.
bool ParseCommands(Scanner& s, PathBuilder& b, std::string* error) {
    char previous = 0;
    Vec lastControl;
    while (!s.AtEnd()) {
        const size_t at = s.Position();
        if (!std::isalpha(static_cast<unsigned char>(s.Peek()))) return s.Fail(at, "expected a command", error);
        char command = s.Take();
        if (previous == 0 && command != 'M' && command != 'm')
            return s.Fail(at, "path data must begin with M", error);
        if (!ReadCommand(s, command, previous, b, &lastControl, error)) return false;
        previous = command;
        // Numbers after a command's arguments repeat it; after a move they are lines.
        if (command == 'Z' || command == 'z') continue;
        // The loop above leaves Z out because Z consumes no text: repeating it before a number
        // would never end. A number after Z is reported as a missing command instead.
        if (command == 'M') command = 'L';
        if (command == 'm') command = 'l';
        while (s.AtNumber()) {
            if (!ReadCommand(s, command, previous, b, &lastControl, error)) return false;
            previous = command;
        }
    }
    return true;
}

void Include(double v, double* low, double* high) {
    *low = std::min(*low, v);
    *high = std::max(*high, v);
}

// Extremes of one coordinate of a cubic: where its derivative vanishes.
void IncludeCubic(double p0, double p1, double p2, double p3, double* low, double* high) {
    Include(p0, low, high);
    Include(p3, low, high);
    // a, b and c are the coefficients of the derivative divided by 3, which has the same roots.
    // For 0, 10, 10, 0 they are 0, -20 and 10: the root is 0.5 and the extreme 7.5, well below the
    // controls.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int count = 0;
    // With a near zero the quadratic formula would divide by almost nothing, so the linear
    // equation is solved; if b vanishes too, the ends are the extremes.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) roots[count++] = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            roots[count++] = (-b + std::sqrt(disc)) / (2 * a);
            roots[count++] = (-b - std::sqrt(disc)) / (2 * a);
        }
    }
    for (int i = 0; i < count; ++i) {
        const double t = roots[i];
        // Roots outside the curve's range do not lie on it, and the two ends are already included.
        if (t <= 0 || t >= 1) continue;
        const double u = 1 - t;
        Include(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3, low, high);
    }
}

}  // namespace

bool ParsePathData(const std::string& data, PathGeometry* out, std::string* error) {
    *out = PathGeometry{};
    Scanner s(data);
    s.SkipSeparators();
    // The rule is accepted only before the first command, and its digit must follow the letter
    // directly: "F 1" fails at the F.
    if (s.Peek() == 'F' || s.Peek() == 'f') {
        const size_t at = s.Position();
        s.Take();
        const char rule = s.Peek();
        if (rule != '0' && rule != '1') return s.Fail(at, "fill rule must be F0 or F1", error);
        s.Take();
        out->fillRule = rule == '1' ? PaintFillRule::Nonzero : PaintFillRule::EvenOdd;
    }
    PathBuilder builder(out);
    // On failure the commands built so far are dropped and the fill rule goes back to its default,
    // so no half-parsed path remains.
    if (ParseCommands(s, builder, error)) return true;
    *out = PathGeometry{};
    return false;
}

bool ParsePointList(const std::string& text, std::vector<XRPoint>* out, std::string* error) {
    out->clear();
    Scanner s(text);
    while (!s.AtEnd()) {
        // AtEnd has skipped the separators, so this is where the point's first number starts. "0,0
        // 10" therefore reports position 4, the point left without its y.
        const size_t at = s.Position();
        double x, y;
        bool ok = s.Number(&x, error);
        if (ok && s.AtEnd()) ok = s.Fail(at, "a point needs two numbers", error);
        if (ok) ok = s.Number(&y, error);
        if (!ok) {
            out->clear();
            return false;
        }
        out->push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    return true;
}

// Blank text gives an empty list and succeeds; one bad number empties the whole list.
bool ParseDoubleList(const std::string& text, std::vector<double>* out, std::string* error) {
    out->clear();
    Scanner s(text);
    double v;
    while (!s.AtEnd()) {
        if (!s.Number(&v, error)) {
            out->clear();
            return false;
        }
        out->push_back(v);
    }
    return true;
}

XRRect GeometryBounds(const PathGeometry& geometry) {
    // The limits start inverted, so the first value included sets both, and x0 > x1 at the end
    // means that nothing was drawn. A horizontal line still counts, with a height of 0.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    Vec current, start;
    for (const PathCommand& c : geometry.commands) {
        const Vec p0{c.points[0].x, c.points[0].y};
        switch (c.kind) {
            // Only moves the pen; the start of a figure enters the box with the first segment
            // drawn from it.
            case PathCommand::Move: current = start = p0; break;
            case PathCommand::Line:
                Include(current.x, &x0, &x1);
                Include(current.y, &y0, &y1);
                Include(p0.x, &x0, &x1);
                Include(p0.y, &y0, &y1);
                current = p0;
                break;
            case PathCommand::Cubic:
                IncludeCubic(current.x, c.points[0].x, c.points[1].x, c.points[2].x, &x0, &x1);
                IncludeCubic(current.y, c.points[0].y, c.points[1].y, c.points[2].y, &y0, &y1);
                current = {c.points[2].x, c.points[2].y};
                break;
            case PathCommand::Close: current = start; break;
        }
    }
    if (x0 > x1) return {};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
}

PathGeometry TransformGeometry(const PathGeometry& geometry, float scaleX, float scaleY, float offsetX,
                               float offsetY) {
    PathGeometry result = geometry;
    for (PathCommand& c : result.commands) {
        // Scaling and shifting the controls maps the whole cubic exactly, so curves need no new
        // computation. Slots a command does not use are mapped too, but no reader of that kind
        // looks at them.
        for (XRPoint& p : c.points) p = {p.x * scaleX + offsetX, p.y * scaleY + offsetY};
    }
    return result;
}

XRRect PointListBounds(const std::vector<XRPoint>& points) {
    if (points.empty()) return {};
    // Starting from the first point, not from zero, keeps the origin out of the box when no point
    // lies there.
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const XRPoint& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
