// The looks of texts and controls: states that must show (pressed,
// checked, disabled, focused), values that must land where they say.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/paint_text.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "tests/platform/xaml/render_test_support.h"

namespace {

using namespace render_test;

// Each call paints the element as it stands onto a new canvas, so a test can change a property,
// paint again and compare the two results. No layout pass runs here, which is why the tests set
// bounds by hand. The default clear colour is opaque black; pass 0 to start transparent when the
// painted alpha itself is to be measured.
std::unique_ptr<PaintCanvas> Paint(IXRUIElement* root, int w, int h, uint32_t clear = 0xFF000000) {
    auto canvas = std::make_unique<PaintCanvas>(w, h);
    canvas->Clear(clear);
    XamlRenderTree(root, *canvas);
    return canvas;
}

// The box of pixels in area that differ from `background`.
struct Ink {
    // The box starts inside out, so the first differing pixel sets all four edges. If nothing
    // differs, left and top stay INT_MAX, right and bottom stay -1 and count is 0; check count or
    // right before trusting the box.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, count = 0;
    int brightest = 0;
};
Ink InkIn(const PaintCanvas& c, XRRect area, uint32_t background) {
    Ink ink;
    // The far edges are exclusive: an area of {90, 0, 10, 100} reads columns 90 to 99 and rows 0
    // to 99.
    for (int y = static_cast<int>(area.y); y < area.y + area.height; ++y)
        for (int x = static_cast<int>(area.x); x < area.x + area.width; ++x) {
            const uint32_t p = c.PixelAt(x, y);
            // The match is exact, so the soft edge pixels of smoothed text count as ink too, and
            // the caller must pass precisely the colour that lies behind it.
            if (p == background) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ++ink.count;
            // A shift of 8 reads the green byte of 0xAARRGGBB, which is high for white as well as
            // for the pure green used as a foreground in these tests.
            ink.brightest = std::max(ink.brightest, Channel(p, 8));
        }
    return ink;
}

// Pixels of area that differ between two paints.
int Differences(const PaintCanvas& a, const PaintCanvas& b, XRRect area) {
    int n = 0;
    for (int y = static_cast<int>(area.y); y < area.y + area.height; ++y)
        for (int x = static_cast<int>(area.x); x < area.x + area.width; ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
    return n;
}

XRPtr<IXRTextBlock> Text(const char16_t* text, XRRect bounds, uint32_t colour) {
    auto block = Placed<IXRTextBlock>(bounds.x, bounds.y, bounds.width, bounds.height);
    block->text = text;
    block->textStyle.foreground = Colour(colour);
    return block;
}

TEST(RenderText, AlignmentPlacesTheLineWithinTheBoundsAndPaddingInsetsIt) {
    struct Case {
        XRTextAlignment alignment;
        float padLeft;
        // Ranges for the outermost ink columns. A range as wide as the canvas, such as 0 to 199,
        // leaves that side unchecked.
        int minLeft, maxLeft, minRight, maxRight;
    };
    const Case cases[] = {
        {XRTextAlignment_Left, 0, 0, 3, 0, 199},
        {XRTextAlignment_Left, 30, 30, 33, 0, 199},
        {XRTextAlignment_Right, 0, 0, 199, 194, 199},
        {XRTextAlignment_Center, 0, 0, 199, 0, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        auto block = Text(u"Wide text", {0, 0, 200, 30}, 0xFFFFFFFF);
        block->textAlignment = c.alignment;
        block->padding.left = c.padLeft;
        auto canvas = Paint(block.Get(), 200, 30);
        const Ink ink = InkIn(*canvas, {0, 0, 200, 30}, 0xFF000000);
        // Guards the edge checks below against an empty or nearly empty box. Being an ASSERT, it
        // ends the whole test and not just this case.
        ASSERT_GT(ink.count, 50);
        EXPECT_GE(ink.left, c.minLeft);
        EXPECT_LE(ink.left, c.maxLeft);
        EXPECT_GE(ink.right, c.minRight);
        EXPECT_LE(ink.right, c.maxRight);
        if (c.alignment == XRTextAlignment_Center) {
            // The table leaves the centred case open, since the ink's width depends on the font;
            // only the midpoint is held, to within 3 pixels of half the 200 pixel width.
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
        }
        EXPECT_GT(ink.brightest, 240);  // the foreground's white
    }
}

TEST(RenderText, WrappingBreaksIntoLinesWithinTheWidth) {
    auto block = Text(u"one two three four five six", {0, 0, 60, 120}, 0xFFFFFFFF);
    // Painted before wrapping is switched on, so this relies on a new block not wrapping by
    // default.
    auto single = Paint(block.Get(), 60, 120);
    block->textWrapping = XRTextWrapping_Wrap;
    auto wrapped = Paint(block.Get(), 60, 120);
    const Ink one = InkIn(*single, {0, 0, 60, 120}, 0xFF000000);
    const Ink many = InkIn(*wrapped, {0, 0, 60, 120}, 0xFF000000);
    // Demanding two font sizes of extra depth means that text which merely broke once would
    // normally not pass.
    EXPECT_GT(many.bottom, one.bottom + 2 * EffectiveFontSize(block.Get()));
}

TEST(RenderText, FontAndForegroundComeFromTheAncestors) {
    auto grid = Placed<IXRGrid>(0, 0, 200, 60);
    auto owner = Placed<IXRButton>(0, 0, 200, 60);
    owner->textStyle.foreground = Colour(0xFF00FF00);
    owner->textStyle.fontSize = 30;
    owner->SetContent(u"Big");
    // SetContent with a string supplies contentText, so its bounds can only be set afterwards. The
    // caption is given no colour or size of its own; what shows must come from the button.
    owner->contentText->bounds = {10, 10, 180, 40};
    grid->Children().Add(owner.Get());
    auto canvas = Paint(grid.Get(), 200, 60);
    // This has to equal the button's default face exactly. With any other value the face itself
    // would count as ink, and the height check below would be met without any text.
    const Ink ink = InkIn(*canvas, {10, 10, 180, 40}, 0xFF3A414A);  // the default face
    EXPECT_GT(ink.bottom - ink.top, 18);  // a 30 px font's capitals
    EXPECT_GT(ink.brightest, 240);
}

TEST(RenderButton, DefaultLookIsDarkWithALightFrameAndLightCaption) {
    auto button = Placed<IXRButton>(0, 0, 100, 40);
    button->SetContent(u"OK");
    button->contentText->bounds = {35, 10, 30, 20};
    auto canvas = Paint(button.Get(), 100, 40);
    // Column 10 lies inside the frame and well left of the caption, which starts at 35, so this is
    // plain face colour.
    const uint32_t face = canvas->PixelAt(10, 20);
    EXPECT_LT(Channel(face, 8), 0x60);  // dark
    EXPECT_GT(Channel(canvas->PixelAt(50, 0), 8), 0x80);  // light frame on the top edge
    EXPECT_GT(InkIn(*canvas, {35, 10, 30, 20}, face).brightest, 200);
    // The corner pixel must still hold the black that Paint cleared to.
    EXPECT_EQ(canvas->PixelAt(0, 0), 0xFF000000u);  // rounded corner left alone
}

TEST(RenderButton, PressedAndDisabledStatesShow) {
    // Both looks are tried because a button with its own background must show the states as well,
    // not only one drawn with the default colours.
    for (bool styled : {false, true}) {
        SCOPED_TRACE(styled ? "styled" : "default look");
        auto button = Placed<IXRButton>(0, 0, 100, 40);
        if (styled) button->background = Colour(0xFF204060);
        button->SetContent(u"Go");
        button->contentText->bounds = {35, 10, 30, 20};
        auto normal = Paint(button.Get(), 100, 40);
        button->isPressed = true;
        auto pressed = Paint(button.Get(), 100, 40);
        // Released again so that the disabled paint shows that state alone.
        button->isPressed = false;
        button->isEnabled = false;
        // Cleared to transparent so that the alpha left on the canvas is the fade itself: 0.4 *
        // 255 = 102.
        auto disabled = Paint(button.Get(), 100, 40, 0);
        EXPECT_NE(normal->PixelAt(10, 20), pressed->PixelAt(10, 20));
        // Disabled: face and caption at 0.4 over the transparent canvas.
        EXPECT_NEAR(Channel(disabled->PixelAt(10, 20), 24), 102, 2);
        // At 0.4 a full channel comes to 102; the limit of about 115 leaves some slack but would
        // catch a caption drawn at full strength over a faded face.
        EXPECT_LT(InkIn(*disabled, {35, 10, 30, 20}, disabled->PixelAt(10, 20)).brightest, 0.45 * 255);
    }
}

TEST(RenderButton, ADisabledPanelOfControlsFadesOnce) {
    auto outer = Placed<IXRUserControl>(0, 0, 40, 20);
    outer->isEnabled = false;
    auto inner = Placed<IXRButton>(0, 0, 40, 20);
    // Both levels are disabled on purpose. If each applied its own fade, the alpha would be 0.4 *
    // 0.4 * 255, about 41, instead of 102.
    inner->isEnabled = false;
    inner->background = Colour(0xFFFFFFFF);
    outer->SetContent(inner.Get());
    auto canvas = Paint(outer.Get(), 40, 20, 0);
    EXPECT_NEAR(Channel(canvas->PixelAt(20, 10), 24), 102, 2);  // 0.4, not 0.16
}

TEST(RenderToggle, CheckedStateShowsAndALampLightsInItsForeground) {
    auto toggle = Placed<IXRToggleButton>(0, 0, 60, 30);
    toggle->SetContent(u"On");
    // Keeps the caption clear of column 8, where the three states are compared.
    toggle->contentText->bounds = {20, 5, 20, 20};
    auto off = Paint(toggle.Get(), 60, 30);
    toggle->isChecked = true;
    auto on = Paint(toggle.Get(), 60, 30);
    // An empty optional is the third state, neither checked nor unchecked.
    toggle->isChecked = std::nullopt;
    auto undetermined = Paint(toggle.Get(), 60, 30);
    EXPECT_NE(off->PixelAt(8, 15), on->PixelAt(8, 15));
    EXPECT_NE(undetermined->PixelAt(8, 15), on->PixelAt(8, 15));
    // All three pairs are compared, because two states that each differ from the checked one could
    // still look like each other.
    EXPECT_NE(undetermined->PixelAt(8, 15), off->PixelAt(8, 15));

    // With its own background and no caption, the toggle acts as a lamp: the face is exactly the
    // background when off and exactly the foreground when on.
    auto lamp = Placed<IXRToggleButton>(0, 0, 20, 20);
    lamp->background = Colour(0xFF404040);
    lamp->textStyle.foreground = Colour(0xFF30D030);
    EXPECT_EQ(Paint(lamp.Get(), 20, 20)->PixelAt(10, 10), 0xFF404040u);
    lamp->isChecked = true;
    EXPECT_EQ(Paint(lamp.Get(), 20, 20)->PixelAt(10, 10), 0xFF30D030u);
}

TEST(RenderToggle, CheckAndRadioMarksShowTheirStateInTheMarkOnly) {
    auto check = Placed<IXRCheckBox>(0, 4, 140, 32);
    auto radio = Placed<IXRRadioButton>(0, 4, 140, 32);
    // The casts give both controls one pointer type, so the same steps can run over either kind.
    for (IXRToggleButton* toggle : {static_cast<IXRToggleButton*>(check.Get()), static_cast<IXRToggleButton*>(radio.Get())}) {
        SCOPED_TRACE(toggle->TypeName());
        toggle->SetContent(u"Option");
        // The mark's place is asked of the layout code instead of being written out here, so the
        // caption and the compared areas follow it if its size changes.
        const XRRect mark = XamlToggleGlyphRect(toggle);
        ASSERT_GT(mark.width, 10);
        toggle->contentText->bounds = {mark.x + mark.width + kXamlToggleGlyphGap, 10, 90, 20};
        toggle->isChecked = false;
        auto off = Paint(toggle, 140, 40);
        toggle->isChecked = true;
        auto on = Paint(toggle, 140, 40);
        toggle->isChecked = std::nullopt;
        auto undetermined = Paint(toggle, 140, 40);
        EXPECT_GT(Differences(*off, *on, mark), 50);
        EXPECT_EQ(Differences(*off, *on, {mark.width + 1, 0, 100, 40}), 0);  // the caption unchanged
        EXPECT_GT(InkIn(*off, {40, 0, 100, 40}, 0xFF000000).brightest, 200);  // light caption
        // Only the check box is held to a distinct undetermined look.
        if (toggle == check.Get()) {
            EXPECT_GT(Differences(*off, *undetermined, mark), 8);  // the dash
            EXPECT_GT(Differences(*on, *undetermined, mark), 50);
        }
    }
}

TEST(RenderTextBox, CaretShowsOnlyWithTheFocusAfterSelectionStart) {
    auto box = Placed<IXRTextBox>(0, 0, 200, 36);
    box->padding = {4, 4, 4, 4};
    box->text = u"1234";
    // Columns where the focused paint differs from the unfocused one.
    auto caretColumns = [&](int at) {
        box->selectionStart = at;
        // A second box that is never painted; it exists to take the focus away from the one under
        // test.
        XRPtr<IXRTextBox> other = XRMake<IXRTextBox>();
        other->Focus();  // the focus elsewhere
        auto unfocused = Paint(box.Get(), 200, 36);
        box->Focus();
        auto focused = Paint(box.Get(), 200, 36);
        other->Focus();
        Ink ink;
        // The outermost columns and rows are left out, so a frame that changes with the focus is
        // not mistaken for the caret.
        for (int x = 2; x < 198; ++x)
            if (Differences(*unfocused, *focused, {static_cast<float>(x), 3, 1, 30}) > 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        return ink;
    };
    const Ink start = caretColumns(0);
    const Ink after = caretColumns(2);
    // Proves a caret was found. With none, right is -1 and left is INT_MAX, and the width checks
    // below would pass on a huge negative number.
    ASSERT_GE(start.right, 0);
    ASSERT_GE(after.right, 0);
    EXPECT_LE(start.right - start.left, 3);
    EXPECT_LE(after.right - after.left, 3);
    EXPECT_LT(start.left, 8);
    // Must name the face and weight the box draws with by default, or the measured width would not
    // match the caret's shift.
    FontSpec font{"Tahoma", EffectiveFontSize(box.Get()), 400};
    // Moving from position 0 to 2 must shift the caret by the width of the first two characters.
    EXPECT_NEAR(after.left - start.left, MeasureText(u"12", font).width, 2);
}

TEST(RenderRange, SliderThumbSitsAtTheValueAndTheTrackFillsUpToIt) {
    struct Case {
        float value;
        XROrientation orientation;
        bool reversed;
        // The travel is 188 pixels long. Reversed, 2.5 lies a quarter of the way from the right:
        // 194 - 47 = 147. Vertical sliders rise from the bottom, so 7.5 gives 194 - 141 = 53.
        XRPoint centre;
    };
    // A 200 x 40 horizontal (or 40 x 200 vertical) slider from 0 to 10:
    // the thumb's centre travels from 6 to 194.
    const Case cases[] = {
        {0, XROrientation_Horizontal, false, {6, 20}},
        {10, XROrientation_Horizontal, false, {194, 20}},
        {5, XROrientation_Horizontal, false, {100, 20}},
        {2.5f, XROrientation_Horizontal, true, {147, 20}},
        {0, XROrientation_Vertical, false, {20, 194}},
        {7.5f, XROrientation_Vertical, false, {20, 53}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const bool horizontal = c.orientation == XROrientation_Horizontal;
        auto slider = Placed<IXRSlider>(0, 0, horizontal ? 200 : 40, horizontal ? 40 : 200);
        slider->orientation = c.orientation;
        slider->isDirectionReversed = c.reversed;
        slider->value = c.value;
        slider->textStyle.foreground = Colour(0xFF00FF00);
        slider->background = Colour(0xFF0000FF);
        // A square canvas holds either orientation.
        auto canvas = Paint(slider.Get(), 200, 200);
        EXPECT_EQ(canvas->PixelAt(static_cast<int>(c.centre.x), static_cast<int>(c.centre.y)), 0xFFF2F4F6u);
        // Along the track, 20 px either side of the thumb: filled towards the
        // minimum's end, bare towards the maximum's.
        const float f = c.value / 10;
        const XRPoint towardsMin = horizontal ? XRPoint{c.centre.x + (c.reversed ? 20.0f : -20.0f), 20}
                                              : XRPoint{20, c.centre.y + 20};
        const XRPoint towardsMax = horizontal ? XRPoint{c.centre.x + (c.reversed ? -20.0f : 20.0f), 20}
                                              : XRPoint{20, c.centre.y - 20};
        auto at = [&](XRPoint p) { return canvas->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y)); };
        // Too near the minimum there is no filled track 20 pixels away: at value 0 the sample
        // would fall at 6 - 20 = -14, off the canvas. Above 0.2 the thumb is at least 37 pixels
        // from that end. The check below mirrors this for the maximum.
        if (f > 0.2f) {
            EXPECT_EQ(at(towardsMin), 0xFF00FF00u);
        }
        if (f < 0.8f) {
            EXPECT_EQ(at(towardsMax), 0xFF0000FFu);
        }
        // The points input maps touches along agree with the paint.
        const XamlSliderGeometry g = XamlSliderLayout(*slider);
        EXPECT_NEAR(g.thumbCentre.x, c.centre.x, 0.01);
        EXPECT_NEAR(g.thumbCentre.y, c.centre.y, 0.01);
        // The travel starts at the minimum's end, so reversing swaps its ends rather than the
        // fraction: 194 + (6 - 194) * 0.25 = 147.
        EXPECT_NEAR(g.travelStart.x + (g.travelEnd.x - g.travelStart.x) * f, c.centre.x, 0.01);
        EXPECT_NEAR(g.travelStart.y + (g.travelEnd.y - g.travelStart.y) * f, c.centre.y, 0.01);
    }
}

TEST(RenderRange, ProgressBarFillsInProportionOrShowsItsBand) {
    auto bar = Placed<IXRProgressBar>(0, 0, 200, 10);
    bar->textStyle.foreground = Colour(0xFF00FF00);
    bar->background = Colour(0xFF202020);
    // Half of the default range, so the fill ends at column 100; the samples at 98 and 102 keep
    // just clear of that edge.
    bar->value = 50;
    auto half = Paint(bar.Get(), 200, 10);
    EXPECT_EQ(half->PixelAt(50, 5), 0xFF00FF00u);
    EXPECT_EQ(half->PixelAt(98, 5), 0xFF00FF00u);
    EXPECT_EQ(half->PixelAt(102, 5), 0xFF202020u);
    bar->isIndeterminate = true;
    auto band = Paint(bar.Get(), 200, 10);
    EXPECT_EQ(band->PixelAt(100, 5), 0xFF00FF00u);
    // Column 20 was within the fill at value 50, so finding it bare shows that the band replaces
    // the value instead of adding to it.
    EXPECT_EQ(band->PixelAt(20, 5), 0xFF202020u);
    EXPECT_EQ(band->PixelAt(180, 5), 0xFF202020u);
}

TEST(RenderLists, ListBoxClipsItsItemsAndHighlightsTheSelected) {
    auto list = Placed<IXRListBox>(0, 0, 100, 50);
    list->background = Colour(0xFF101010);
    // The last item covers rows 45 to 69: it overlaps the second by five rows and runs 20 rows
    // past the bottom of the list.
    for (float y : {0.0f, 25.0f, 45.0f}) {
        auto item = Placed<IXRListBoxItem>(0, y, 100, 25);
        item->background = Colour(0xFF800000);
        list->AddItem(item.Get());
    }
    list->SetSelectedIndex(1);
    auto canvas = Paint(list.Get(), 100, 80);
    EXPECT_EQ(canvas->PixelAt(50, 10), 0xFF800000u);
    EXPECT_NE(canvas->PixelAt(50, 35), 0xFF800000u);  // the selected one is highlighted
    // Row 48 belongs to both the selected item and the last one; the plain colour shows that later
    // items are painted over earlier ones, highlight included.
    EXPECT_EQ(canvas->PixelAt(50, 48), 0xFF800000u);
    // The canvas is taller than the list so that any overrun would have somewhere to show.
    EXPECT_EQ(canvas->PixelAt(50, 55), 0xFF000000u);  // the rest of the last item is clipped
}

TEST(RenderLists, ScrollViewerClipsItsContentAndShowsWhereItIs) {
    struct Case {
        XRScrollBarVisibility bar;
        float extentHeight;
        bool indicator;
    };
    const Case cases[] = {
        {XRScrollBarVisibility_Visible, 300, true},
        {XRScrollBarVisibility_Auto, 300, true},
        {XRScrollBarVisibility_Hidden, 300, false},
        {XRScrollBarVisibility_Disabled, 300, false},
        {XRScrollBarVisibility_Visible, 100, false},  // the content fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        auto viewer = Placed<IXRScrollViewer>(0, 0, 100, 100);
        // Placed at -50 by hand to agree with the vertical offset of 50 set below.
        auto content = Placed<IXRRectangle>(0, -50, 100, 300);
        content->fill = Colour(0xFF000080);
        viewer->SetContent(content.Get());
        viewer->verticalScrollBarVisibility = c.bar;
        // The extent alone decides whether the content counts as fitting; the rectangle stays 300
        // high even in the case that says 100.
        viewer->extent = {100, c.extentHeight};
        viewer->verticalOffset = 50;
        auto canvas = Paint(viewer.Get(), 100, 160);
        EXPECT_EQ(canvas->PixelAt(50, 50), 0xFF000080u);
        EXPECT_EQ(canvas->PixelAt(50, 120), 0xFF000000u);  // below the viewport
        // The content fills this strip at the right edge, so with its colour as background the
        // only ink left is the scroll indicator.
        const Ink edge = InkIn(*canvas, {90, 0, 10, 100}, 0xFF000080);
        EXPECT_EQ(edge.count > 0, c.indicator);
        if (c.indicator) {
            // A third of the content is in view, a quarter of the way down.
            EXPECT_NEAR(edge.bottom - edge.top, 96 / 3.0, 2);
            // The bar runs 96 pixels, 2 in from either end, and its thumb is 32 long. Offset 50
            // out of a possible 300 - 100 = 200 is a quarter, which puts the top at 2 + 64 * 0.25
            // = 18.
            EXPECT_NEAR(edge.top, 2 + (96 - 32) * 0.25, 2);
        }
    }
}

}  // namespace
