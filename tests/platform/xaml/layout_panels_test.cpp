// Layout of the panels: Grid, StackPanel, Canvas and Border, alone and nested.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xaml/xaml_layout.h"

namespace {

// Lives in the unnamed namespace, so a helper of the same name in another test file does not clash
// with it when both are linked into one program. The text in `what` is needed to find the failing
// table row, because the reported location is this helper.
void ExpectRect(const XRRect& actual, const XRRect& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

// The alignments a table child gets when its row names none: it asks to fill its cell.
constexpr XRHorizontalAlignment kStretchH = XRHorizontalAlignment_Stretch;
constexpr XRVerticalAlignment kStretchV = XRVerticalAlignment_Stretch;

// A child of a panel as the tables give it, and where it must end up.
struct Child {
    // The tables name these fields with designated initialisers, which must follow the order of
    // declaration. Moving a field here breaks the rows that use it; a new one can be added
    // anywhere as long as it has a default.
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    // NAN means no size of its own, so that the slot decides; the same holds for the height.
    float width = NAN;
    float height = NAN;
    XRThickness margin{};
    XRHorizontalAlignment ha = kStretchH;
    XRVerticalAlignment va = kStretchV;
    bool collapsed = false;
    // Counted from the root's top left corner, not from the parent's, which matters once panels
    // are nested.
    XRRect expected{};
};

// Rectangles serve as children because without a width or height they ask for nothing, so any size
// they end up with comes from the panel or from the fields copied here. The caller has to keep the
// returned pointer to read the bounds after the layout.
XRPtr<IXRRectangle> MakeChild(const Child& c) {
    auto r = XRMake<IXRRectangle>();
    r->gridRow = c.row;
    r->gridColumn = c.col;
    r->gridRowSpan = c.rowSpan;
    r->gridColumnSpan = c.colSpan;
    r->width = c.width;
    r->height = c.height;
    r->margin = c.margin;
    r->horizontalAlignment = c.ha;
    r->verticalAlignment = c.va;
    if (c.collapsed) r->visibility = XRVisibility_Collapsed;
    return r;
}

// Describes a column or a row alike. The default limits of 0 and infinity hold nothing back, so a
// table row names them just where they matter.
struct Def {
    const char* length;
    float min = 0;
    float max = INFINITY;
};

// Reads lengths as they are written in markup, such as "Auto", "2*" or "100". ASSERT cannot be
// used in a function that returns a value, so a length that does not parse is recorded as a
// failure and the test carries on with what it got.
XRGridLength Length(const char* text) {
    XRGridLength l;
    EXPECT_TRUE(ParseXamlGridLength(text, &l)) << text;
    return l;
}

// Definitions are added in table order, and that order gives them the index which a child's row
// and column refer to. Either list may be empty, and then nothing is added on that axis.
void AddDefinitions(IXRGrid* grid, const std::vector<Def>& cols, const std::vector<Def>& rows) {
    for (const Def& d : cols) {
        auto c = XRMake<IXRColumnDefinition>();
        c->width = Length(d.length);
        c->minWidth = d.min;
        c->maxWidth = d.max;
        grid->columnDefinitions->Add(c.Get());
    }
    for (const Def& d : rows) {
        auto r = XRMake<IXRRowDefinition>();
        r->height = Length(d.length);
        r->minHeight = d.min;
        r->maxHeight = d.max;
        grid->rowDefinitions->Add(r.Get());
    }
}

// The room for whole trees. Star sizes and centred positions in the tables are computed from these
// 300 x 200 pixels.
constexpr XRRect kScreen{0, 0, 300, 200};

// An empty list of columns or rows leaves one cell over the whole of that axis, which is why many
// expected rectangles are 200 high or 300 wide.
struct GridCase {
    const char* name;
    std::vector<Def> cols;
    std::vector<Def> rows;
    std::vector<Child> children;
};

// Stars share what fixed and automatic sizes leave over. With 100 px fixed, 200 remain for 1:2;
// the inner edge falls at 166.67 and is rounded to 167, giving widths of 67 and 133 that still add
// up to 200. With limits, three equal stars would get 100 each, but the first is held at 50 and
// the last raised to 200, so the middle one is left with 50.
TEST(XamlLayoutGrid, ChildrenLandInTheirCells) {
    // For a child spanning a 50 px and an automatic column, its 90 px need 40 more, so the
    // automatic column becomes 40 and the star starts at 90. In the automatic row the tallest
    // child sets 50, and the stretched child of 30 sits at (50 - 30) / 2 = 10. With margins, the
    // right-aligned child starts at 300 - 20 - 100 = 180 and the bottom-aligned one at 200 - 15 -
    // 40 = 145. A span of 5 from column 1 ends at the last column.
    const GridCase cases[] = {
        {"pixel and weighted stars",
         {{"100"}, {"*"}, {"2*"}},
         {},
         {{.col = 0, .expected = {0, 0, 100, 200}},
          {.col = 1, .expected = {100, 0, 67, 200}},  // 200 px shared 1:2, edges on whole pixels
          {.col = 2, .expected = {167, 0, 133, 200}}}},
        {"auto column sized by its content",
         {{"Auto"}, {"*"}},
         {},
         {{.col = 0, .width = 40, .expected = {0, 0, 40, 200}}, {.col = 1, .expected = {40, 0, 260, 200}}}},
        {"auto row from its tallest child, stars share the rest",
         {},
         {{"Auto"}, {"*"}, {"*"}},
         {{.row = 0, .height = 30, .expected = {0, 10, 300, 30}},  // stretched but held: centred
          {.row = 0, .width = 20, .height = 50, .ha = XRHorizontalAlignment_Left, .expected = {0, 0, 20, 50}},
          {.row = 1, .expected = {0, 50, 300, 75}},
          {.row = 2, .expected = {0, 125, 300, 75}}}},
        {"spans, clamped to the definitions",
         {{"100"}, {"100"}, {"*"}},
         {},
         {{.col = 0, .colSpan = 2, .expected = {0, 0, 200, 200}},
          {.col = 1, .colSpan = 5, .expected = {100, 0, 200, 200}}}},
        {"row beyond the definitions goes to the last",
         {},
         {{"50"}, {"*"}},
         {{.row = 7, .expected = {0, 50, 300, 150}}, {.row = 0, .expected = {0, 0, 300, 50}}}},
        {"star min and max",
         {{"*", 0, 50}, {"*"}, {"*", 200}},
         {},
         {{.col = 0, .expected = {0, 0, 50, 200}},
          {.col = 1, .expected = {50, 0, 50, 200}},
          {.col = 2, .expected = {100, 0, 200, 200}}}},
        {"auto row held at its min, pixel row, star row",
         {},
         {{"Auto", 30}, {"40"}, {"*"}},
         {{.row = 0, .height = 10, .va = XRVerticalAlignment_Top, .expected = {0, 0, 300, 10}},
          {.row = 2, .expected = {0, 70, 300, 130}}}},
        {"pixel column held by its max",
         {{"120", 0, 80}, {"*"}},
         {},
         {{.col = 0, .expected = {0, 0, 80, 200}}, {.col = 1, .expected = {80, 0, 220, 200}}}},
        {"margins and alignments in one cell",
         {},
         {},
         {{.width = 100,
           .height = 40,
           .margin = {10, 5, 20, 15},
           .ha = XRHorizontalAlignment_Right,
           .va = XRVerticalAlignment_Bottom,
           .expected = {180, 145, 100, 40}},
          {.width = 50,
           .height = 20,
           .ha = XRHorizontalAlignment_Center,
           .va = XRVerticalAlignment_Center,
           .expected = {125, 90, 50, 20}},
          {.margin = {10, 10, 10, 10}, .expected = {10, 10, 280, 180}},
          {.width = 30, .height = 30, .ha = XRHorizontalAlignment_Left, .va = XRVerticalAlignment_Top,
           .expected = {0, 0, 30, 30}}}},
        {"collapsed child leaves its auto column empty",
         {{"Auto"}, {"*"}},
         {},
         {{.col = 0, .width = 80, .collapsed = true, .expected = {0, 0, 0, 0}},
          {.col = 1, .expected = {0, 0, 300, 200}}}},
        {"auto column across a span adds only what is missing",
         {{"50"}, {"Auto"}, {"*"}},
         {},
         {{.col = 0, .colSpan = 2, .width = 90, .ha = XRHorizontalAlignment_Left, .expected = {0, 0, 90, 200}},
          {.col = 2, .expected = {90, 0, 210, 200}}}},
    };
    for (const GridCase& c : cases) {
        auto grid = XRMake<IXRGrid>();
        AddDefinitions(grid.Get(), c.cols, c.rows);
        // Filled in the order of the case's children, so index i means the same child in both
        // lists below.
        std::vector<XRPtr<IXRRectangle>> kids;
        for (const Child& k : c.children) {
            kids.push_back(MakeChild(k));
            grid->Children().Add(kids.back().Get());
        }
        XamlLayoutTree(grid.Get(), kScreen);
        // Checked before the children: if the grid itself does not fill the screen, their
        // positions are wrong for that reason and not because of the cells.
        ExpectRect(grid->bounds, kScreen, std::string(c.name) + ": grid");
        for (size_t i = 0; i < kids.size(); ++i)
            ExpectRect(kids[i]->bounds, c.children[i].expected, std::string(c.name) + ": child " + std::to_string(i));
    }
}

TEST(XamlLayoutGrid, ActualSizesOfTheDefinitions) {
    auto grid = XRMake<IXRGrid>();
    // The automatic column takes the child's 45 and the last one its fixed 60, which leaves 300 -
    // 45 - 60 = 195 for the star. The rows split 200 px by 1:3 into 50 and 150, although no child
    // sits in the second row.
    AddDefinitions(grid.Get(), {{"Auto"}, {"*"}, {"60"}}, {{"*"}, {"3*"}});
    Child wide{.col = 0, .width = 45};
    auto child = MakeChild(wide);
    grid->Children().Add(child.Get());
    XamlLayoutTree(grid.Get(), kScreen);
    const float widths[] = {45, 195, 60}, heights[] = {50, 150};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(grid->columnDefinitions->items[i]->actualWidth, widths[i]) << i;
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(grid->rowDefinitions->items[i]->actualHeight, heights[i]) << i;
}

TEST(XamlLayoutGrid, RemovedDefinitionsRelayout) {
    auto grid = XRMake<IXRGrid>();
    AddDefinitions(grid.Get(), {{"100"}, {"*"}}, {{"50"}, {"*"}});
    auto child = MakeChild({.row = 1, .col = 1});
    grid->Children().Add(child.Get());
    XamlLayoutTree(grid.Get(), kScreen);
    ExpectRect(child->bounds, {100, 50, 200, 150}, "before");

    // The child still asks for column 1, but just the star column is left, at index 0. The child
    // falls back to that last column, which now spans all 300 px.
    ASSERT_EQ(grid->columnDefinitions->RemoveAt(0), S_OK);
    // The removal itself has to mark the layout as out of date; nothing else has changed since the
    // last one.
    EXPECT_TRUE(XamlLayoutPending());
    XamlLayoutTree(grid.Get(), kScreen);
    ExpectRect(child->bounds, {0, 50, 300, 150}, "column 1 now beyond the definitions");

    // Now the star row goes and the fixed one stays. The child gets its 50 px, and the remaining
    // 150 px of the grid belong to no row.
    ASSERT_EQ(grid->rowDefinitions->RemoveAt(1), S_OK);
    XamlLayoutTree(grid.Get(), kScreen);
    ExpectRect(child->bounds, {0, 0, 300, 50}, "row 1 falls into the 50 px row");
}

TEST(XamlLayoutGrid, DefinitionsGivenAfterALayoutShareTheGridOut) {
    auto grid = XRMake<IXRGrid>();
    auto left = MakeChild({.col = 0});
    auto right = MakeChild({.row = 1, .col = 1});
    grid->Children().Add(left.Get());
    grid->Children().Add(right.Get());
    XamlLayoutTree(grid.Get(), kScreen);
    // The child asks for row 1 and column 1, but without definitions there is a single cell, so it
    // covers the whole grid.
    ExpectRect(right->bounds, {0, 0, 300, 200}, "one cell while there are no definitions");
    // IfMade looks at the collection without creating it. The arrow would not do here, since it
    // also works on a fresh grid, as AddDefinitions relies on, and so could create the very thing
    // whose absence is checked.
    EXPECT_EQ(grid->columnDefinitions.IfMade(), nullptr) << "a layout makes no collection of its own";
    EXPECT_EQ(grid->rowDefinitions.IfMade(), nullptr);

    // Given the way page code gives them: through the getters.
    XRPtr<IXRColumnDefinitionCollection> columns;
    XRPtr<IXRRowDefinitionCollection> rows;
    ASSERT_EQ(grid->GetColumnDefinitions(&columns), S_OK);
    ASSERT_EQ(grid->GetRowDefinitions(&rows), S_OK);
    ASSERT_TRUE(columns && rows);
    // It must be the same object. If the getter gave out a separate collection, the definitions
    // added below would never reach the grid.
    EXPECT_EQ(columns.Get(), grid->columnDefinitions.IfMade()) << "the getter hands out the grid's own";
    for (const char* width : {"100", "*"}) {
        auto c = XRMake<IXRColumnDefinition>();
        c->width = Length(width);
        ASSERT_EQ(columns->Add(c.Get()), S_OK);
    }
    for (const char* height : {"50", "*"}) {
        auto r = XRMake<IXRRowDefinition>();
        r->height = Length(height);
        ASSERT_EQ(rows->Add(r.Get()), S_OK);
    }
    // Adding definitions to a grid that has already been laid out must ask for a new layout;
    // otherwise both children would keep sharing the one cell.
    EXPECT_TRUE(XamlLayoutPending());
    XamlLayoutTree(grid.Get(), kScreen);
    ExpectRect(left->bounds, {0, 0, 100, 50}, "left");
    ExpectRect(right->bounds, {100, 50, 200, 150}, "right");
    ASSERT_EQ(grid->columnDefinitions->items.size(), 2u);
    ASSERT_EQ(grid->rowDefinitions->items.size(), 2u);
    // The stars get what the fixed sizes leave: 300 - 100 = 200 across and 200 - 50 = 150 down.
    EXPECT_FLOAT_EQ(grid->columnDefinitions->items[1]->actualWidth, 200);
    EXPECT_FLOAT_EQ(grid->rowDefinitions->items[1]->actualHeight, 150);
}

TEST(XamlLayoutGrid, DesiresItsContentNotTheRoomOffered) {
    // A grid aligned left asks for what its children need, stars included.
    auto grid = XRMake<IXRGrid>();
    AddDefinitions(grid.Get(), {{"*"}, {"Auto"}}, {});
    // Left alignment is what brings the desired width into play. A stretched grid would get all
    // 300 px, and its star column would grow to 270.
    grid->horizontalAlignment = XRHorizontalAlignment_Left;
    auto a = MakeChild({.col = 0, .width = 70});
    auto b = MakeChild({.col = 1, .width = 30});
    grid->Children().Add(a.Get());
    grid->Children().Add(b.Get());
    auto root = XRMake<IXRGrid>();
    root->Children().Add(grid.Get());
    XamlLayoutTree(root.Get(), kScreen);
    // The star column counts with its child's 70 px and the automatic one with 30, so the grid
    // asks for 100 of the 300 px offered. Arranged in exactly that width, the star has 100 - 30 =
    // 70 left, and the second child starts there.
    EXPECT_FLOAT_EQ(grid->desiredSize.width, 100);
    ExpectRect(grid->bounds, {0, 0, 100, 200}, "grid");
    ExpectRect(b->bounds, {70, 0, 30, 200}, "auto column");
}

TEST(XamlLayoutGrid, StarsInUnlimitedRoomSizeToContentThenShare) {
    // Along a horizontal stack the grid has no width to share: its stars
    // take what their children ask for, and share that when arranged.
    auto stack = XRMake<IXRStackPanel>();
    // A horizontal stack gives its children unlimited width, so there is no remainder the stars
    // could divide while measuring.
    stack->orientation = XROrientation_Horizontal;
    auto grid = XRMake<IXRGrid>();
    AddDefinitions(grid.Get(), {{"*"}, {"*"}}, {});
    auto a = MakeChild({.col = 0, .width = 40});
    // The border gets its width from its child and has none set on itself, so it is a stretched
    // element that asked for 60 px.
    auto b = XRMake<IXRBorder>();
    b->gridColumn = 1;
    auto content = MakeChild({.width = 60});
    b->SetChild(content.Get());
    grid->Children().Add(a.Get());
    grid->Children().Add(b.Get());
    stack->Children().Add(grid.Get());
    XamlLayoutTree(stack.Get(), kScreen);
    ExpectRect(grid->bounds, {0, 0, 100, 200}, "grid");
    // Measured by content the columns need 40 + 60 = 100. When arranged, the two equal stars split
    // that 100 evenly into 50 and 50, no matter which child asked for how much.
    EXPECT_FLOAT_EQ(grid->columnDefinitions->items[0]->actualWidth, 50);
    // Stretched into a slot smaller than it asked for, an element keeps
    // its size from the slot's start (and is clipped there).
    ExpectRect(b->bounds, {50, 0, 60, 200}, "b, wider than its 50 px column");
}

TEST(XamlLayoutGrid, ExplicitSizeAndLimitsOfTheElement) {
    // The limits default to 0 and infinity in the table, so a case shows the effect of just the
    // values it changes.
    struct Case {
        const char* name;
        float width, minWidth, maxWidth;
        float expectedWidth;
    };
    // The explicit width is applied first and the limits afterwards: 50 is raised to the minimum
    // of 70, and 150 is cut to the maximum of 100. The slot is no limit to an explicit width, so
    // 400 stays 400 in a 300 px grid.
    const Case cases[] = {
        {"auto stretches to the slot", NAN, 0, INFINITY, 300},
        {"explicit width", 120, 0, INFINITY, 120},
        {"max holds a stretched element", NAN, 0, 90, 90},
        {"min wins over an explicit width", 50, 70, INFINITY, 70},
        {"max wins over an explicit width", 150, 0, 100, 100},
        {"explicit width beyond the slot", 400, 0, INFINITY, 400},
    };
    for (const Case& c : cases) {
        auto grid = XRMake<IXRGrid>();
        auto r = XRMake<IXRRectangle>();
        r->width = c.width;
        r->minWidth = c.minWidth;
        r->maxWidth = c.maxWidth;
        grid->Children().Add(r.Get());
        XamlLayoutTree(grid.Get(), kScreen);
        EXPECT_FLOAT_EQ(r->bounds.width, c.expectedWidth) << c.name;
        // For the 400 px case, the desired width is cut to the 300 px offered while the bounds
        // keep the full 400, so the two must not be confused.
        EXPECT_LE(r->desiredSize.width, kScreen.width) << c.name << ": desired never beyond the room";
    }
}

struct StackCase {
    const char* name;
    XROrientation orientation;
    std::vector<Child> children;
};

TEST(XamlLayoutStackPanel, ChildrenFollowEachOther) {
    // Along the stack the margins count as part of a child's length. In the vertical case the
    // second child starts at 30 + 5 = 35 and uses 5 + 20 + 5 = 30 px, so the next position is 60.
    // The collapsed child is placed there with no size and the following one starts at 60 too. In
    // the horizontal case 40 + 5 + 60 + 5 = 110 is the next position. Across the stack alignment
    // works as in a cell: 300 - 10 - 100 = 190.
    const StackCase cases[] = {
        {"vertical",
         XROrientation_Vertical,
         {{.height = 30, .expected = {0, 0, 300, 30}},
          {.width = 100, .height = 20, .margin = {0, 5, 10, 5}, .ha = XRHorizontalAlignment_Right,
           .expected = {190, 35, 100, 20}},
          {.height = 99, .collapsed = true, .expected = {0, 60, 0, 0}},
          {.width = 50, .height = 10, .ha = XRHorizontalAlignment_Center, .expected = {125, 60, 50, 10}},
          {.expected = {0, 70, 300, 0}}}},  // no height of its own: nothing along the stack
        {"horizontal",
         XROrientation_Horizontal,
         {{.width = 40, .expected = {0, 0, 40, 200}},
          {.width = 60, .height = 50, .margin = {5, 5, 5, 5}, .va = XRVerticalAlignment_Bottom,
           .expected = {45, 145, 60, 50}},
          {.width = 20, .collapsed = true, .expected = {110, 0, 0, 0}},
          {.width = 10, .height = 10, .va = XRVerticalAlignment_Top, .expected = {110, 0, 10, 10}}}},
    };
    for (const StackCase& c : cases) {
        auto panel = XRMake<IXRStackPanel>();
        // Set before the children are measured, because it decides which axis is unlimited and
        // which is shared.
        panel->orientation = c.orientation;
        std::vector<XRPtr<IXRRectangle>> kids;
        for (const Child& k : c.children) {
            kids.push_back(MakeChild(k));
            panel->Children().Add(kids.back().Get());
        }
        XamlLayoutTree(panel.Get(), kScreen);
        for (size_t i = 0; i < kids.size(); ++i)
            ExpectRect(kids[i]->bounds, c.children[i].expected, std::string(c.name) + ": child " + std::to_string(i));
    }
}

TEST(XamlLayoutStackPanel, DesiresTheSumAlongAndTheWidestAcross) {
    auto panel = XRMake<IXRStackPanel>();
    auto a = MakeChild({.width = 40, .height = 30});
    auto b = MakeChild({.width = 70, .height = 25, .margin = {0, 5, 0, 0}});
    panel->Children().Add(a.Get());
    panel->Children().Add(b.Get());
    // Measured directly rather than through a tree, so the desired size can be read before
    // anything is arranged. The height is 30 plus the second child's 5 px margin and 25 px, making
    // 60; the width is the larger of 40 and 70.
    panel->Measure({300, 200});
    EXPECT_FLOAT_EQ(panel->desiredSize.width, 70);
    EXPECT_FLOAT_EQ(panel->desiredSize.height, 60);
    // More than the room: the panel asks for the room only, its children
    // keep their own sizes beyond it.
    panel->Measure({300, 50});
    EXPECT_FLOAT_EQ(panel->desiredSize.height, 50);
    panel->Arrange({0, 0, 300, 50});
    // The second child still starts at 30 + 5 = 35 and ends at 60, which is 10 px past the panel.
    // Its x of 115 comes from centring 70 px in 300.
    ExpectRect(b->bounds, {115, 35, 70, 25}, "second child past the panel's end");
}

TEST(XamlLayoutCanvas, ChildrenSitAtTheirOffsets) {
    auto canvas = XRMake<IXRCanvas>();
    struct Case {
        float left, top;
        Child child;
    };
    // A child's position is the border's padding plus its canvas offset plus its margin. For the
    // second child that is 10 + 50 + 2 = 62 across and 15 + 5 + 3 = 23 down.
    const Case cases[] = {
        {10, 20, {.width = 30, .height = 40, .expected = {20, 35, 30, 40}}},
        {50, 5, {.width = 10, .height = 10, .margin = {2, 3, 0, 0}, .expected = {62, 23, 10, 10}}},
        {0, 0, {.expected = {10, 15, 0, 0}}},  // a stretched shape without a size takes none
    };
    std::vector<XRPtr<IXRRectangle>> kids;
    for (const Case& c : cases) {
        kids.push_back(MakeChild(c.child));
        kids.back()->canvasLeft = c.left;
        kids.back()->canvasTop = c.top;
        canvas->Children().Add(kids.back().Get());
    }
    // The canvas itself sits inside a border, so offsets count from its box.
    auto border = XRMake<IXRBorder>();
    border->padding = {10, 15, 0, 0};
    border->SetChild(canvas.Get());
    XamlLayoutTree(border.Get(), kScreen);
    // A canvas asks for no room at all, whatever its children's sizes and offsets are; the 290 x
    // 185 below is the stretched slot that the padding leaves of 300 x 200.
    EXPECT_FLOAT_EQ(canvas->desiredSize.width, 0);
    EXPECT_FLOAT_EQ(canvas->desiredSize.height, 0);
    ExpectRect(canvas->bounds, {10, 15, 290, 185}, "canvas");
    for (size_t i = 0; i < kids.size(); ++i) ExpectRect(kids[i]->bounds, cases[i].child.expected, std::to_string(i));
}

TEST(XamlLayoutBorder, ThicknessAndPaddingSurroundTheChild) {
    auto border = XRMake<IXRBorder>();
    // The four sides differ on purpose: swapped sides would shift the child. Left and top give 1 +
    // 5 = 6 and 2 + 5 = 7, the child's position. Both sides together take 1 + 3 + 10 = 14 across
    // and 2 + 4 + 10 = 16 down, so a child of 50 x 20 makes a border of 64 x 36.
    border->borderThickness = {1, 2, 3, 4};
    border->padding = {5, 5, 5, 5};
    border->horizontalAlignment = XRHorizontalAlignment_Left;
    border->verticalAlignment = XRVerticalAlignment_Top;
    auto child = MakeChild({.width = 50, .height = 20});
    border->SetChild(child.Get());
    auto root = XRMake<IXRGrid>();
    root->Children().Add(border.Get());
    XamlLayoutTree(root.Get(), kScreen);
    ExpectRect(border->bounds, {0, 0, 64, 36}, "border fits its child");
    ExpectRect(child->bounds, {6, 7, 50, 20}, "child inside");
    ExpectRect(XamlInnerRect(border.Get()), {6, 7, 50, 20}, "inner rect");

    // Stretched, the child's slot is the border's box less the chrome.
    border->horizontalAlignment = XRHorizontalAlignment_Stretch;
    border->verticalAlignment = XRVerticalAlignment_Stretch;
    // Back to automatic size, so the child fills its slot; with its explicit 50 x 20 it would be
    // centred in there instead. The fields are written directly, and the next tree layout must
    // pick the changes up.
    child->width = NAN;
    child->height = NAN;
    XamlLayoutTree(root.Get(), kScreen);
    ExpectRect(child->bounds, {6, 7, 300 - 14, 200 - 16}, "child stretched");
}

TEST(XamlLayoutNested, GridBorderStackPanel) {
    // An auto column holding a bordered stack; a star column holding a
    // grid with its own margin and rows.
    auto root = XRMake<IXRGrid>();
    AddDefinitions(root.Get(), {{"Auto"}, {"*"}}, {});
    auto border = XRMake<IXRBorder>();
    // Thickness 2 and padding 3 make 5 px on all sides. With the stack's widest child at 50 the
    // automatic column becomes 60, and in the full height of 200 the stack is left with 190.
    border->borderThickness = {2, 2, 2, 2};
    border->padding = {3, 3, 3, 3};
    auto stack = XRMake<IXRStackPanel>();
    auto a = MakeChild({.width = 50, .height = 20});
    // Aligned left because a stretched child with a fixed width would be centred in the stack's 50
    // px and start at 15 rather than 5.
    auto b = MakeChild({.width = 30, .height = 10, .ha = XRHorizontalAlignment_Left});
    stack->Children().Add(a.Get());
    stack->Children().Add(b.Get());
    border->SetChild(stack.Get());
    root->Children().Add(border.Get());

    auto inner = XRMake<IXRGrid>();
    // The border above sets no column and so goes into the automatic column 0.
    inner->gridColumn = 1;
    inner->margin = {10, 10, 10, 10};
    AddDefinitions(inner.Get(), {}, {{"40"}, {"*"}});
    auto c = MakeChild({.row = 1});
    inner->Children().Add(c.Get());
    root->Children().Add(inner.Get());

    XamlLayoutTree(root.Get(), kScreen);
    ExpectRect(border->bounds, {0, 0, 60, 200}, "border");
    ExpectRect(stack->bounds, {5, 5, 50, 190}, "stack");
    ExpectRect(a->bounds, {5, 5, 50, 20}, "a");
    ExpectRect(b->bounds, {5, 25, 30, 10}, "b");
    // The star column begins at 60 and is 240 wide. The margin of 10 moves the inner grid to 70,
    // 10 and leaves it 220 x 180.
    ExpectRect(inner->bounds, {70, 10, 220, 180}, "inner grid");
    // The inner grid's first row takes 40 of its 180 px, so the child in the star row starts at 10
    // + 40 = 50 and gets 140.
    ExpectRect(c->bounds, {70, 50, 220, 140}, "c");
}

}  // namespace
