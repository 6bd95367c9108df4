/*
 * Tests the parsers for path data, point lists and number lists, plus the bounds and transform of
 * parsed geometry. Path text is parsed into a command list, which is either written back as
 * compact text for an exact comparison or measured by its bounds where the curve values are
 * awkward to spell out. Failing input must return false, name the character position and leave the
 * output empty. Several tests fill the output beforehand so that leftovers would show.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/xaml/path_geometry.h"

namespace {

// Commands written compactly: "M10,20 L30,40 C1,2,3,4,5,6 Z".
std::string Describe(const PathGeometry& g) {
    std::ostringstream out;
    for (const PathCommand& c : g.commands) {
        // The write position is still 0 before the first command, so the space goes between
        // commands and never in front.
        if (out.tellp() > 0) out << ' ';
        const XRPoint* p = c.points;
        switch (c.kind) {
            case PathCommand::Move: out << 'M' << p[0].x << ',' << p[0].y; break;
            case PathCommand::Line: out << 'L' << p[0].x << ',' << p[0].y; break;
            case PathCommand::Cubic:
                out << 'C' << p[0].x << ',' << p[0].y << ',' << p[1].x << ',' << p[1].y << ',' << p[2].x << ','
                    << p[2].y;
                break;
            case PathCommand::Close: out << 'Z'; break;
        }
    }
    return out.str();
}

TEST(PathData, ParsesCommandsToMovesLinesAndCubics) {
    struct Case {
        const char* data;
        const char* commands;
    };
    // S mirrors the previous second control about the current point: (3,4) about (5,6) gives
    // (7,8). A quadratic becomes a cubic by moving two thirds of the way from each end to its
    // control: for Q3,3 6,0 that gives (2,2) and (4,2). T mirrors the quadratic control itself,
    // not the cubic one: (3,3) about (6,0) is (9,-3), hence controls (8,-2) and (10,-2). In
    // "L-1.5.5" the second dot starts a new number.
    const Case cases[] = {
        {"M 10,20 L 30,40", "M10,20 L30,40"},
        {"m10 20 l5 5 h10 v-5 z", "M10,20 L15,25 L25,25 L25,20 Z"},
        {"M0 0 10 0 10 10Z", "M0,0 L10,0 L10,10 Z"},  // pairs after M are lines
        {"m 1,1 2,0 0,2", "M1,1 L3,1 L3,3"},
        {"M1e1,2E-1 L-1.5.5", "M10,0.2 L-1.5,0.5"},
        {"M0,0 H10 V10 H0 Z", "M0,0 L10,0 L10,10 L0,10 Z"},
        {"M0,0 L10,0 Z L5,5", "M0,0 L10,0 Z M0,0 L5,5"},  // a new figure from the closed one's start
        {"M0,0 C1,2 3,4 5,6 S9,10 11,12", "M0,0 C1,2,3,4,5,6 C7,8,9,10,11,12"},
        {"M0,0 c1,2 3,4 5,6 s4,4 6,6", "M0,0 C1,2,3,4,5,6 C7,8,9,10,11,12"},
        {"M0,0 S3,3 6,0", "M0,0 C0,0,3,3,6,0"},  // no cubic before: the first control is the current point
        {"M0,0 Q3,3 6,0", "M0,0 C2,2,4,2,6,0"},
        {"M0,0 Q3,3 6,0 T12,0", "M0,0 C2,2,4,2,6,0 C8,-2,10,-2,12,0"},
        {"M0,0 A0,5 0 0 1 10,0", "M0,0 L10,0"},  // a zero radius is a line
        {"M0,0 A5,5 0 0 1 0,0", "M0,0"},          // an arc to its own start draws nothing
        {"", ""},
    };
    for (const Case& c : cases) {
        PathGeometry g;
        std::string error;
        ASSERT_TRUE(ParsePathData(c.data, &g, &error)) << c.data << ": " << error;
        EXPECT_EQ(Describe(g), c.commands) << c.data;
    }
}

TEST(PathData, FillRulePrefix) {
    PathGeometry g;
    // Without a prefix the rule is even-odd. The error pointer may be null.
    ASSERT_TRUE(ParsePathData("M0,0 L1,1", &g, nullptr));
    EXPECT_EQ(g.fillRule, PaintFillRule::EvenOdd);
    ASSERT_TRUE(ParsePathData(" F1 M0,0 L1,1", &g, nullptr));
    EXPECT_EQ(g.fillRule, PaintFillRule::Nonzero);
    // The same geometry still holds Nonzero from the parse before, so F0 has to overwrite it.
    ASSERT_TRUE(ParsePathData("F0M0,0", &g, nullptr));
    EXPECT_EQ(g.fillRule, PaintFillRule::EvenOdd);
}

TEST(PathData, ErrorsNameThePosition) {
    struct Case {
        const char* data;
        const char* error;
    };
    // Positions count from 0. A missing number is reported where it was expected, which for "M 10"
    // is 4, the end of the text. A number out of range is reported at its first character, but a
    // broken exponent at its "e": in "M 1e+ 2" that is 3.
    const Case cases[] = {
        {"L 10,10", "position 0: path data must begin with M"},
        {"M 10", "position 4: expected a number"},
        {"M 10,10 X 5", "position 8: unknown command"},
        {"M 10,10 L 5,abc", "position 12: expected a number"},
        {"F2 M0,0", "position 0: fill rule must be F0 or F1"},
        {"M 1e+ 2", "position 3: expected the digits of an exponent"},
        {"M 0,0 L 1e999,0", "position 8: number out of range"},
        {"M 0,0 #", "position 6: expected a command"},
        {"M 0,0 A 1,1 0 0 1 5", "position 19: expected a number"},
    };
    for (const Case& c : cases) {
        PathGeometry g;
        // Three stale commands go in, and none may remain after a failure. The list must also be
        // empty when valid commands came before the error, as in "M 10,10 X 5".
        g.commands.resize(3);
        std::string error;
        EXPECT_FALSE(ParsePathData(c.data, &g, &error)) << c.data;
        EXPECT_EQ(error, c.error) << c.data;
        EXPECT_TRUE(g.commands.empty()) << c.data;
    }
}

// Arcs become cubics that end exactly on the end point and bulge the way
// the sweep flag says (1: clockwise on the y-down screen).
TEST(PathData, ArcsFollowSweepAndGrowTooSmallRadii) {
    struct Case {
        const char* data;
        XRRect bounds;
    };
    // For the large arc the chord is 10 and the radius 10, so the centre is (5, -8.66): the circle
    // spans x from -5 to 15 and reaches up to y = -18.66. In the A1,1 case the ends are 10 apart,
    // so the radius grows to 5, the least that joins them, and the half circle is 5 deep.
    const Case cases[] = {
        {"M0,0 A10,10 0 0 1 20,0", {0, -10, 20, 10}},
        {"M0,0 A10,10 0 0 0 20,0", {0, 0, 20, 10}},
        {"M0,0 A1,1 0 0 0 10,0", {0, 0, 10, 5}},           // radii grown to reach the end
        {"M0,0 A10,10 0 1 1 10,0", {-5, -18.66f, 20, 18.66f}},  // the large way round a circle of 10
        {"M0,0 A20,10 90 0 1 0,40", {0, 0, 10, 40}},         // rotated: the long axis upright
    };
    for (const Case& c : cases) {
        PathGeometry g;
        std::string error;
        ASSERT_TRUE(ParsePathData(c.data, &g, &error)) << error;
        // A move and at least two cubics: every arc here covers a half circle or more, too much
        // for one cubic to follow closely.
        ASSERT_GE(g.commands.size(), 3u) << c.data;
        const PathCommand& last = g.commands.back();
        EXPECT_EQ(last.kind, PathCommand::Cubic);
        const XRRect b = GeometryBounds(g);
        SCOPED_TRACE(c.data);
        // Cubics only approximate a circle or an ellipse, so the bounds are compared with a small
        // tolerance.
        EXPECT_NEAR(b.x, c.bounds.x, 0.05);
        EXPECT_NEAR(b.y, c.bounds.y, 0.05);
        EXPECT_NEAR(b.width, c.bounds.width, 0.05);
        EXPECT_NEAR(b.height, c.bounds.height, 0.05);
    }
}

TEST(PathData, BoundsAreTightAndTransformFollows) {
    PathGeometry g;
    // Halfway along, the curve has y = 3/4 of -10 = -7.5, although both controls lie at -10.
    ASSERT_TRUE(ParsePathData("M0,0 C0,-10 10,-10 10,0 M 50,50", &g, nullptr));
    XRRect b = GeometryBounds(g);
    EXPECT_FLOAT_EQ(b.x, 0);
    EXPECT_FLOAT_EQ(b.y, -7.5f) << "the curve's top, not its controls'";
    EXPECT_FLOAT_EQ(b.width, 10);
    EXPECT_FLOAT_EQ(b.height, 7.5f) << "the trailing move draws nothing";
    // Scaling comes before the offset: x = 0 * 2 + 1 = 1 and y = -7.5 * 3 + 100 = 77.5. The size
    // is scaled but not moved, so 10 x 7.5 becomes 20 x 22.5.
    b = GeometryBounds(TransformGeometry(g, 2, 3, 1, 100));
    EXPECT_FLOAT_EQ(b.x, 1);
    EXPECT_FLOAT_EQ(b.y, 77.5f);
    EXPECT_FLOAT_EQ(b.width, 20);
    EXPECT_FLOAT_EQ(b.height, 22.5f);
    EXPECT_EQ(GeometryBounds(PathGeometry{}).width, 0);
}

TEST(PointList, ParsesPairsAndNamesBadOnes) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<float> coordinates;
        const char* error;
    };
    // Commas and spaces both separate numbers, so " 1 2,3 4 " is the pairs (1,2) and (3,4). An odd
    // count is reported at the number left without a partner: the 3 in "1,2 3" stands at position
    // 4.
    const Case cases[] = {
        {"0,0 10,5 20,0", true, {0, 0, 10, 5, 20, 0}, ""},
        {" 1 2,3 4 ", true, {1, 2, 3, 4}, ""},
        {"-1.5e1,.5", true, {-15, 0.5f}, ""},
        {"", true, {}, ""},
        {"1,2 3", false, {}, "position 4: a point needs two numbers"},
        {"1,x", false, {}, "position 2: expected a number"},
    };
    for (const Case& c : cases) {
        // The stale point must be gone in every case: replaced on success, dropped for empty text,
        // and cleared on failure even though "1,2 3" has a complete first pair.
        std::vector<XRPoint> points{{9, 9}};
        std::string error;
        EXPECT_EQ(ParsePointList(c.text, &points, &error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        std::vector<float> flat;
        for (const XRPoint& p : points) flat.insert(flat.end(), {p.x, p.y});
        EXPECT_EQ(flat, c.coordinates) << c.text;
    }
}

TEST(DoubleList, ParsesDashArrays) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<double> values;
        const char* error;
    };
    // Empty text is a valid empty list, not an error. Unlike a point list, an odd count would be
    // fine here, since the values aren't paired.
    const Case cases[] = {
        {"2 1", true, {2, 1}, ""},
        {"2,1", true, {2, 1}, ""},
        {" 0.5 , 3e1 ", true, {0.5, 30}, ""},
        {"", true, {}, ""},
        {"2 a", false, {}, "position 2: expected a number"},
    };
    for (const Case& c : cases) {
        // The 7 must not survive. In "2 a" the 2 is read before the error, yet the result must
        // still be empty.
        std::vector<double> values{7};
        std::string error;
        EXPECT_EQ(ParseDoubleList(c.text, &values, &error), c.ok) << c.text;
        EXPECT_EQ(values, c.values) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
