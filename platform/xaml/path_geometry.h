// Geometry of Path elements: XAML's path mini-language (the Data attribute),
// the Points and StrokeDashArray lists, and the bounds that Stretch needs.
#pragma once
#include <string>
#include <vector>

#include "platform/xaml/paint_canvas.h"

// Every curve of the mini-language is held as cubic béziers: quadratic
// curves exactly, elliptical arcs as segments of at most a quarter turn.
struct PathCommand {
    enum Kind { Move, Line, Cubic, Close };
    Kind kind = Move;
    XRPoint points[3] = {};  // Move/Line: points[0]; Cubic: two controls, then the end
};

struct PathGeometry {
    PaintFillRule fillRule = PaintFillRule::EvenOdd;  // F0 (the default) or F1
    std::vector<PathCommand> commands;
};

// Parses Data such as "F1 M 0,0 L 10,0 10,10 Z"; on failure *error names the
// 0-based character position ("position 7: expected a number") and out is empty.
bool ParsePathData(const std::string& data, PathGeometry* out, std::string* error);
// A Points attribute: "0,0 10,5 20,0".
bool ParsePointList(const std::string& text, std::vector<XRPoint>* out, std::string* error);
// A list of numbers such as StrokeDashArray: "2 1" or "2,1".
bool ParseDoubleList(const std::string& text, std::vector<double>* out, std::string* error);

// The tight box of what the commands draw (curve extremes, not control
// points); a move with nothing drawn from it does not count.
XRRect GeometryBounds(const PathGeometry& geometry);
// The smallest rectangle holding the points (empty for none).
XRRect PointListBounds(const std::vector<XRPoint>& points);
// Every point mapped to (x * scaleX + offsetX, y * scaleY + offsetY), as
// Stretch places a geometry into its element.
PathGeometry TransformGeometry(const PathGeometry& geometry, float scaleX, float scaleY, float offsetX,
                               float offsetY);
