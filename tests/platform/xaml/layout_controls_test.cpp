// Layout of texts, content controls, sliders, lists, scroll viewers, images
// and shapes. Text sizes are checked against the text measurer, not against
// pixel widths that the font decides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/xaml/paint_image.h"
#include "platform/xaml/xaml_layout.h"

namespace {

// Uses EXPECT, not ASSERT, so a wrong rectangle reports all of its differing coordinates and the
// test goes on to its next case. The failure is located in this helper, not in the caller; the
// text in `what` is what tells which table row or element was wrong.
void ExpectRect(const XRRect& actual, const XRRect& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

// The room given to the tree layouts here. Expected numbers are worked out from it, such as a last
// row at y 150 (200 less its 50 px), so a change of size means recomputing the tables.
constexpr XRRect kScreen{0, 0, 300, 200};
// Infinity on both axes stands for no limit, so an element measured with it reports the size it
// would take by itself.
constexpr XRSize kUnlimited{INFINITY, INFINITY};

// Places an element at the top left of a screen-sized grid, at its own size.
XRPtr<IXRGrid> HostAtTopLeft(IXRFrameworkElement* element) {
    auto root = XRMake<IXRGrid>();
    // Without these two alignments the element would stretch over the whole 300 x 200 cell, and
    // its bounds would say nothing about the size it asked for.
    element->horizontalAlignment = XRHorizontalAlignment_Left;
    element->verticalAlignment = XRVerticalAlignment_Top;
    root->Children().Add(element);
    XamlLayoutTree(root.Get(), kScreen);
    // The tests here ignore the returned root and read the results from the element, which they
    // hold through their own pointer.
    return root;
}

// Both axes are rounded up, because the layout is expected to reserve whole pixels for a text: a
// measured width of 30.2 becomes 31. Comparing against the raw metrics would fail for fractional
// widths.
XRSize TextSize(const std::u16string& text, const FontSpec& font) {
    const TextMetrics m = MeasureText(text, font);
    return {std::ceil(m.width), std::ceil(m.height)};
}

// ------------------------------------------------------------------- texts

TEST(XamlLayoutText, TextBlockDesiresItsMeasuredText) {
    // The block below is given a size but no family or weight, so this spec also pins down the
    // defaults: Tahoma at weight 400.
    const FontSpec font{"Tahoma", 20, 400};
    const std::u16string texts[] = {u"Hi", u"Hello world", u"Two\nlines"};
    // Zero marks the first pass, which has no earlier text to compare with.
    float previousWidth = 0;
    for (const std::u16string& text : texts) {
        auto block = XRMake<IXRTextBlock>();
        block->SetText(text);
        block->SetFontSize(20);
        block->Measure(kUnlimited);
        const XRSize expected = TextSize(text, font);
        // Without a usable font both sides could measure as zero and the equalities below would
        // hold while proving nothing, so the test stops here.
        ASSERT_GT(expected.width, 0) << "the fonts are installed";
        EXPECT_FLOAT_EQ(block->desiredSize.width, expected.width) << Utf16ToUtf8(text);
        EXPECT_FLOAT_EQ(block->desiredSize.height, expected.height) << Utf16ToUtf8(text);
        // A text with a line break is as wide as its longest line, so "Two\nlines" need not be
        // wider than "Hello world" and is left out of the comparison.
        if (previousWidth > 0 && text.find(u'\n') == std::u16string::npos) {
            EXPECT_GT(block->desiredSize.width, previousWidth) << "a longer text is wider";
        }
        previousWidth = block->desiredSize.width;
    }
}

TEST(XamlLayoutText, PaddingLineHeightAndWrap) {
    const FontSpec font{"Tahoma", 14, 400};
    const std::u16string text = u"alpha beta gamma delta epsilon";
    // An empty text still has a line height, which gives the height of one line independent of the
    // letters in it.
    const float lineBox = MeasureText(u"", font).lineHeight;
    // The number of lines depends on the installed font, so it is asked of the line breaker at the
    // same 90 px the cases use. The assertion makes sure the text really wraps; with a single line
    // the wrapped and unwrapped cases could not be told apart.
    const size_t wrappedLines = LayoutText(text, font, 90, true).size();
    ASSERT_GT(wrappedLines, 1u);
    const XRSize one = TextSize(text, font);
    struct Case {
        const char* name;
        XRTextWrapping wrapping;
        // NAN leaves the pitch to the font; a number replaces it.
        float lineHeight;
        XRThickness padding;
        XRSize room;
        // A width of -1 means that no exact width is expected, just one within the 90 px room.
        XRSize expected;
    };
    // Padding is given as left, top, right, bottom, so {2, 3, 4, 5} adds 2 + 4 = 6 to the width
    // and 3 + 5 = 8 to the height. With a line height of 30, three wrapped lines would ask for 90
    // px. In an unlimited room there is no edge to wrap at, so the wrapping block is expected to
    // come out like the unwrapped one.
    const Case cases[] = {
        {"unwrapped, unlimited", XRTextWrapping_NoWrap, NAN, {}, kUnlimited, one},
        {"padding adds", XRTextWrapping_NoWrap, NAN, {2, 3, 4, 5}, kUnlimited, {one.width + 6, one.height + 8}},
        {"unwrapped in a narrow room is clipped", XRTextWrapping_NoWrap, NAN, {}, {90, 100}, {90, one.height}},
        {"wrapped within the width", XRTextWrapping_Wrap, NAN, {}, {90, 100},
         {-1, std::ceil(wrappedLines * lineBox)}},
        {"line height sets the pitch", XRTextWrapping_Wrap, 30, {}, {90, 200}, {-1, 30.0f * wrappedLines}},
        {"wrapping needs a finite width", XRTextWrapping_Wrap, NAN, {}, kUnlimited, one},
    };
    for (const Case& c : cases) {
        auto block = XRMake<IXRTextBlock>();
        block->SetText(text);
        block->textWrapping = c.wrapping;
        block->lineHeight = c.lineHeight;
        block->padding = c.padding;
        block->Measure(c.room);
        // Where the lines break decides how wide a wrapped block is, and that varies with the
        // font, so the upper limit is checked instead of a fixed width.
        if (c.expected.width >= 0) {
            EXPECT_FLOAT_EQ(block->desiredSize.width, c.expected.width) << c.name;
        } else {
            EXPECT_LE(block->desiredSize.width, 90) << c.name;
        }
        EXPECT_FLOAT_EQ(block->desiredSize.height, c.expected.height) << c.name;
    }
}

// A word wider than its wrapping box is not cut inside: the text goes one
// font step smaller; a text whose words fit keeps its size, and so does
// one that does not wrap.
TEST(XamlLayoutText, AWordTooLongForItsWidthShrinksOneFontStep) {
    const FontSpec font{"Tahoma", 16, 700};
    // Kept unrounded; the cases derive their box widths from it. One pixel above the rounded-up
    // width the word fits, four below it does not, whatever the font's real measurements are.
    const float word = MeasureText(u"Nennspannung", font).width;
    struct Case {
        const char* name;
        std::u16string text;
        XRTextWrapping wrapping;
        float width;
        float size;
    };
    // The second case has the same letters and the same narrow box as the third, but a space
    // between the halves. It shows that the longest word decides about shrinking, not the length
    // of the whole text.
    const Case cases[] = {
        {"the word fits", u"Nennspannung", XRTextWrapping_Wrap, std::ceil(word) + 1, 16},
        {"words that fit wrap between them", u"Nenn spannung", XRTextWrapping_Wrap, std::ceil(word) - 4, 16},
        {"the word is too long", u"Nennspannung", XRTextWrapping_Wrap, std::ceil(word) - 4, 16 * kXamlFontStep},
        {"no wrapping: no shrinking", u"Nennspannung", XRTextWrapping_NoWrap, std::ceil(word) - 4, 16},
    };
    for (const Case& c : cases) {
        auto block = XRMake<IXRTextBlock>();
        block->SetText(c.text);
        block->SetFontSize(16);
        block->SetFontWeight(700);
        block->textWrapping = c.wrapping;
        block->width = c.width;
        HostAtTopLeft(block.Get());
        // Read after the layout, because the shrinking depends on the width the block was laid out
        // in; before that, the spec could reflect just the 16 that was set.
        const FontSpec used = XamlFontSpec(block.Get());
        EXPECT_FLOAT_EQ(used.size, c.size) << c.name;
        // An unwrapped text has no line breaks to inspect, so the size check is all that applies
        // to it.
        if (c.wrapping != XRTextWrapping_Wrap) continue;
        // Breaks the text again with the font the layout settled on. In the shrunken case this
        // shows that one step down was enough to win back the missing 4 px, so the word stays
        // whole.
        for (const TextLine& line : LayoutText(c.text, used, c.width, true))
            EXPECT_FALSE(line.splitsWord) << c.name << ": " << Utf16ToUtf8(line.text);
    }
}

// The size is set on the button and never on the caption, so a caption measured at 30 proves that
// it takes the font from its button. No border or padding is set, which is why the button's own
// bounds must equal the text size exactly.
TEST(XamlLayoutText, CaptionTakesTheButtonsFont) {
    auto button = XRMake<IXRButton>();
    button->SetFontSize(30);
    button->SetContent(u"Start");
    HostAtTopLeft(button.Get());
    const XRSize expected = TextSize(u"Start", {"Tahoma", 30, 400});
    EXPECT_FLOAT_EQ(button->contentText->desiredSize.width, expected.width);
    EXPECT_FLOAT_EQ(button->bounds.width, expected.width);
    EXPECT_FLOAT_EQ(button->bounds.height, expected.height);
}

TEST(XamlLayoutText, TextBoxHoldsAtLeastOneLine) {
    const FontSpec font{"Tahoma", 14, 400};
    struct Case {
        std::u16string text;
    };
    const Case cases[] = {{u""}, {u"12345"}, {u"1234567890"}};
    for (const Case& c : cases) {
        auto box = XRMake<IXRTextBox>();
        box->SetText(c.text.c_str());
        // Border and padding together take 1 + 2 = 3 px on a side, which makes the 6 px added to
        // both expected sizes.
        box->borderThickness = {1, 1, 1, 1};
        box->padding = {2, 2, 2, 2};
        HostAtTopLeft(box.Get());
        const XRSize text = TextSize(c.text, font);
        EXPECT_FLOAT_EQ(box->bounds.width, text.width + 6) << Utf16ToUtf8(c.text);
        // The expected height comes from the font's line height rather than from the text, so the
        // box with an empty text must be as tall as the ones with digits in it.
        EXPECT_FLOAT_EQ(box->bounds.height, std::ceil(MeasureText(u"", font).lineHeight) + 6) << Utf16ToUtf8(c.text);
    }
}

// --------------------------------------------------------- content controls

TEST(XamlLayoutContent, ContentAlignmentsPlaceTheCaption) {
    // The button is given no font, so the caption is expected in the default one: Tahoma, 14,
    // weight 400.
    const XRSize text = TextSize(u"OK", {"Tahoma", 14, 400});
    // A 120 x 50 button, border 1 and padding 4: the inner box is 5,5 110 x 40.
    struct Case {
        const char* name;
        XRHorizontalAlignment h;
        XRVerticalAlignment v;
        XRRect expected;  // x or y of -1: centred, checked by the gaps
    };
    // The inner box runs from 5 to 5 + 110 = 115 across and from 5 to 5 + 40 = 45 down. A caption
    // aligned right and bottom therefore starts at 115 and 45 less its own size, while a stretched
    // one takes the inner box as its bounds.
    const Case cases[] = {
        {"left top", XRHorizontalAlignment_Left, XRVerticalAlignment_Top, {5, 5, text.width, text.height}},
        {"right bottom", XRHorizontalAlignment_Right, XRVerticalAlignment_Bottom,
         {115 - text.width, 45 - text.height, text.width, text.height}},
        {"stretch", XRHorizontalAlignment_Stretch, XRVerticalAlignment_Stretch, {5, 5, 110, 40}},
        {"centre", XRHorizontalAlignment_Center, XRVerticalAlignment_Center, {-1, -1, text.width, text.height}},
    };
    for (const Case& c : cases) {
        auto button = XRMake<IXRButton>();
        button->SetContent(u"OK");
        button->width = 120;
        button->height = 50;
        button->borderThickness = {1, 1, 1, 1};
        button->padding = {4, 4, 4, 4};
        button->horizontalContentAlignment = c.h;
        button->verticalContentAlignment = c.v;
        HostAtTopLeft(button.Get());
        const XRRect caption = button->contentText->bounds;
        // Checked for each alignment, since the inner box must depend on the size and the chrome
        // alone and not on where the caption goes.
        ExpectRect(XamlInnerRect(button.Get()), {5, 5, 110, 40}, c.name);
        if (c.expected.x >= 0) {
            ExpectRect(caption, c.expected, c.name);
            continue;
        }
        EXPECT_FLOAT_EQ(caption.width, c.expected.width) << c.name;
        // Compares the gap on the left with the gap on the right. They may differ by one pixel,
        // because an odd remainder cannot be split evenly on whole pixels: 95 spare pixels become
        // 47 and 48. The line after it does the same for top and bottom.
        EXPECT_LE(std::fabs((caption.x - 5) - (115 - caption.x - caption.width)), 1) << c.name;
        EXPECT_LE(std::fabs((caption.y - 5) - (45 - caption.y - caption.height)), 1) << c.name;
    }
}

// The chrome is 2 + 10 = 12 px left and right and 2 + 4 = 6 px above and below, so the button is
// 24 wider and 12 taller than its text, and the caption starts at 12, 6. The uneven padding would
// reveal a mix-up of the two axes.
TEST(XamlLayoutContent, AutoSizedButtonFitsContentAndChrome) {
    auto button = XRMake<IXRButton>();
    button->SetContent(u"Measure");
    button->borderThickness = {2, 2, 2, 2};
    button->padding = {10, 4, 10, 4};
    HostAtTopLeft(button.Get());
    const XRSize text = TextSize(u"Measure", {"Tahoma", 14, 400});
    ExpectRect(button->bounds, {0, 0, text.width + 24, text.height + 12}, "button");
    ExpectRect(button->contentText->bounds, {12, 6, text.width, text.height}, "caption");
}

// Neither the control nor the grid is given an alignment or a size, so both stretch. With no
// border or padding on the control, the slot it hands to its content is the whole screen
// rectangle.
TEST(XamlLayoutContent, ElementContentKeepsItsOwnAlignmentInItsSlot) {
    auto control = XRMake<IXRUserControl>();
    auto grid = XRMake<IXRGrid>();
    control->SetContent(grid.Get());
    auto root = XRMake<IXRGrid>();
    root->Children().Add(control.Get());
    XamlLayoutTree(root.Get(), kScreen);
    ExpectRect(grid->bounds, kScreen, "a user control's content fills it");
}

TEST(XamlLayoutContent, ToggleGlyphComesBeforeTheContent) {
    const FontSpec font{"Tahoma", 14, 400};
    const XRSize text = TextSize(u"Save", font);
    // The glyph is a square as high as one line of text, rounded to the nearest whole pixel: a
    // line height of 16.9 gives 17, one of 16.4 gives 16.
    const float glyph = std::floor(MeasureText(u"", font).lineHeight + 0.5f);
    struct Case {
        const char* name;
        // Check boxes and radio buttons are held through the toggle button type they share, so one
        // loop can handle them all. The table is const, but the buttons it points to are not, and
        // the loop changes them.
        XRPtr<IXRToggleButton> button;
        bool content;
        float reserved;  // room left of the content
    };
    // The gap counts only when something follows the glyph: with content the reserve is glyph plus
    // gap, without it the bare glyph. A plain toggle button reserves nothing, so its content
    // starts at x 0.
    const Case cases[] = {
        {"check box", XRMake<IXRCheckBox>(), true, glyph + kXamlToggleGlyphGap},
        {"radio button", XRMake<IXRRadioButton>(), true, glyph + kXamlToggleGlyphGap},
        {"check box without content", XRMake<IXRCheckBox>(), false, glyph},
        {"toggle button keeps no glyph", XRMake<IXRToggleButton>(), true, 0},
    };
    for (const Case& c : cases) {
        IXRToggleButton* b = c.button.Get();
        if (c.content) b->SetContent(u"Save");
        // Left alignment puts the content right at the end of the reserved room, so its x can be
        // compared with the reserve itself.
        b->horizontalContentAlignment = XRHorizontalAlignment_Left;
        HostAtTopLeft(b);
        const float contentWidth = c.content ? text.width : 0;
        EXPECT_FLOAT_EQ(b->bounds.width, c.reserved + contentWidth) << c.name;
        if (c.content) {
            EXPECT_FLOAT_EQ(b->contentText->bounds.x, c.reserved) << c.name;
        }
        // A plain toggle button has no glyph, so the glyph checks below do not apply to it.
        if (c.reserved == 0) continue;
        EXPECT_FLOAT_EQ(XamlToggleGlyphSize(b), glyph) << c.name;
        // Glyph and text sit side by side, so the taller of the two decides the height; without
        // content that is the glyph.
        EXPECT_FLOAT_EQ(b->bounds.height, std::max(glyph, c.content ? text.height : 0)) << c.name;
        // The glyph is centred vertically and its top rounded to a whole pixel: with a height of
        // 20 and a glyph of 17 the offset is 1.5, which becomes 2.
        ExpectRect(XamlToggleGlyphRect(b), {0, std::floor((b->bounds.height - glyph) / 2 + 0.5f), glyph, glyph},
                   c.name);
    }
}

// ------------------------------------------------------------------ slider

TEST(XamlLayoutSlider, ThumbFollowsTheValue) {
    // One row is checked in both directions: the value must put the thumb in place, and the
    // thumb's centre must give the value back.
    struct Case {
        const char* name;
        XROrientation orientation;
        bool reversed;
        float value;  // of 0 .. 10
        XRRect box;
        XRRect thumb;
    };
    // The thumb's centre travels 200 px: from 6 to 206 in a 212 px slider.
    const Case cases[] = {
        {"horizontal middle", XROrientation_Horizontal, false, 5, {0, 0, 212, 20}, {100, 0, 12, 20}},
        {"horizontal quarter, centred across", XROrientation_Horizontal, false, 2.5f, {0, 0, 212, 30},
         {50, 5, 12, 20}},
        {"horizontal reversed at maximum", XROrientation_Horizontal, true, 10, {0, 0, 212, 20}, {0, 0, 12, 20}},
        {"vertical minimum at the bottom", XROrientation_Vertical, false, 0, {0, 0, 20, 212}, {0, 200, 20, 12}},
        {"vertical maximum at the top", XROrientation_Vertical, false, 10, {0, 0, 20, 212}, {0, 0, 20, 12}},
        {"vertical reversed", XROrientation_Vertical, true, 0, {0, 0, 20, 212}, {0, 0, 20, 12}},
    };
    // Value 2.5 of 10 is a quarter of the 200 px travel, so the thumb's left edge is at 50. Across
    // the slider the thumb is centred: in a box 30 high its 20 px leave (30 - 20) / 2 = 5 above. A
    // vertical slider counts upwards, so value 0 puts the thumb's top at 200 and value 10 at 0;
    // reversing swaps the two ends.
    for (const Case& c : cases) {
        auto slider = XRMake<IXRSlider>();
        slider->orientation = c.orientation;
        slider->isDirectionReversed = c.reversed;
        slider->SetValue(c.value);
        slider->Measure({c.box.width, c.box.height});
        slider->Arrange(c.box);
        ExpectRect(XamlSliderThumbRect(slider.Get()), c.thumb, c.name);
        // Mapping a point to a value counts from the centre of the thumb, not its edge. For value
        // 5 the centre is at 100 + 6 = 106, and (106 - 6) / 200 * 10 gives 5 again; the left edge
        // at 100 would give 4.7.
        const XRPoint centre{c.thumb.x + c.thumb.width / 2, c.thumb.y + c.thumb.height / 2};
        EXPECT_FLOAT_EQ(XamlSliderValueAt(slider.Get(), centre), c.value) << c.name << ": back to the value";
    }
}

TEST(XamlLayoutSlider, ValueAtClampsAndDesiredIsTheThumb) {
    auto slider = XRMake<IXRSlider>();
    // With unlimited room the slider asks for no more than its thumb, so a longer track has to
    // come from the slot it is arranged in.
    slider->Measure(kUnlimited);
    EXPECT_FLOAT_EQ(slider->desiredSize.width, kXamlSliderThumbAlong);
    EXPECT_FLOAT_EQ(slider->desiredSize.height, kXamlSliderThumbAcross);
    slider->Arrange({0, 0, 212, 20});
    // Points beyond either end of the travel give the nearest end of the range, so a drag that
    // leaves the slider cannot produce a value outside 0 to 10. In between, 56 maps to (56 - 6) /
    // 200 * 10 = 2.5.
    EXPECT_FLOAT_EQ(XamlSliderValueAt(slider.Get(), {-50, 10}), 0);
    EXPECT_FLOAT_EQ(XamlSliderValueAt(slider.Get(), {500, 10}), 10);
    EXPECT_FLOAT_EQ(XamlSliderValueAt(slider.Get(), {56, 10}), 2.5f);
    // The track covers the full 212 px, not just the 200 px that the thumb's centre travels.
    ExpectRect(XamlSliderTrackRect(slider.Get()), {0, 8, 212, kXamlSliderTrackThickness}, "track");
    // Turning the slider swaps the thumb's long and short side in the desired size at the next
    // Measure.
    slider->orientation = XROrientation_Vertical;
    slider->Measure(kUnlimited);
    EXPECT_FLOAT_EQ(slider->desiredSize.width, kXamlSliderThumbAcross);
    EXPECT_FLOAT_EQ(slider->desiredSize.height, kXamlSliderThumbAlong);
}

// -------------------------------------------------------- lists, scrolling

TEST(XamlLayoutList, ItemsStackFromTheOffset) {
    struct Case {
        // The offset asked for, which may lie past the end.
        float requested;
        // The offset after layout, at most 5 * 30 - 100 = 50.
        float effective;
    };
    // Five items of 30 px in 100 px: the last reaches the bottom at 50.
    const Case cases[] = {{0, 0}, {40, 40}, {50, 50}, {1000, 50}};
    for (const Case& c : cases) {
        auto list = XRMake<IXRListBox>();
        std::vector<XRPtr<IXRRectangle>> items;
        for (int i = 0; i < 5; ++i) {
            items.push_back(XRMake<IXRRectangle>());
            items.back()->height = 30;
            list->AddItem(items.back().Get());
        }
        list->height = 100;
        // With a fixed height and the default stretch the list would be centred in the 200 px
        // slot, and the expected item positions could not start at 0.
        list->verticalAlignment = XRVerticalAlignment_Top;
        // Asked before there has been any layout, when the height of the items is not yet known.
        // The list has to keep the request and limit it during the layout: 1000 becomes 50.
        list->ScrollToVerticalOffset(c.requested);
        auto root = XRMake<IXRGrid>();
        root->Children().Add(list.Get());
        XamlLayoutTree(root.Get(), kScreen);
        // Starts at a value no case expects, so a getter that leaves its argument alone would be
        // noticed.
        float offset = -1;
        list->GetVerticalOffset(&offset);
        EXPECT_FLOAT_EQ(offset, c.effective) << c.requested;
        // Items keep their full bounds even when scrolled out of view. At offset 50 the first one
        // lies at y -50 and the last at 120 - 50 = 70, ending exactly at the list's 100 px.
        for (int i = 0; i < 5; ++i)
            ExpectRect(items[i]->bounds, {0, 30.0f * i - c.effective, 300, 30}, "item " + std::to_string(i));
    }
}

// Ten rows of 50 px give an extent of 500 in a viewport of 200, so the greatest offset is 300.
// Each scroll is followed by a new layout, since it is the layout that limits the offset and moves
// the content.
TEST(XamlLayoutScroll, ExtentAndOffsetsClamp) {
    auto viewer = XRMake<IXRScrollViewer>();
    auto stack = XRMake<IXRStackPanel>();
    std::vector<XRPtr<IXRRectangle>> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(XRMake<IXRRectangle>());
        rows.back()->height = 50;
        stack->Children().Add(rows.back().Get());
    }
    viewer->SetContent(stack.Get());
    XamlLayoutTree(viewer.Get(), kScreen);
    EXPECT_FLOAT_EQ(viewer->extent.height, 500);
    ExpectRect(stack->bounds, {0, 0, 300, 500}, "content at the top, as wide as the viewport");

    viewer->ScrollToVerticalOffset(120);
    XamlLayoutTree(viewer.Get(), kScreen);
    ExpectRect(stack->bounds, {0, -120, 300, 500}, "scrolled");
    viewer->ScrollToVerticalOffset(900);
    XamlLayoutTree(viewer.Get(), kScreen);
    EXPECT_FLOAT_EQ(viewer->verticalOffset, 300);
    // Row 9 starts at 450 in the content; less the offset of 300 that is 150, and its 50 px end at
    // the viewport's lower edge.
    ExpectRect(rows[9]->bounds, {0, 150, 300, 50}, "last row at the bottom");

    // The content shrinks under the offset: the offset follows.
    for (int i = 0; i < 5; ++i) stack->Children().RemoveAt(0);
    // Five rows remain, so the extent is 250 and the greatest offset 50. Nobody scrolls here: the
    // layout itself has to pull the old offset of 300 back, or the viewport would show empty room
    // below the last row.
    XamlLayoutTree(viewer.Get(), kScreen);
    EXPECT_FLOAT_EQ(viewer->extent.height, 250);
    EXPECT_FLOAT_EQ(viewer->verticalOffset, 50);
    ExpectRect(stack->bounds, {0, -50, 300, 250}, "shrunk");
}

TEST(XamlLayoutScroll, HorizontalScrollingMeasuresUnlimitedWidth) {
    auto viewer = XRMake<IXRScrollViewer>();
    // Lets the content be wider than the viewport: it is measured without a width limit, so the
    // extent is the full 500 and not the 300 on offer.
    viewer->horizontalScrollBarVisibility = XRScrollBarVisibility_Auto;
    auto wide = XRMake<IXRRectangle>();
    wide->width = 500;
    wide->height = 100;
    viewer->SetContent(wide.Get());
    // Both offsets are written straight into the fields, past any scroll method, so it is up to
    // the layout to limit them: 1000 becomes 500 - 300 = 200, and 50 becomes 0.
    viewer->horizontalOffset = 1000;
    viewer->verticalOffset = 50;
    XamlLayoutTree(viewer.Get(), kScreen);
    EXPECT_FLOAT_EQ(viewer->extent.width, 500);
    EXPECT_FLOAT_EQ(viewer->extent.height, 100);
    EXPECT_FLOAT_EQ(viewer->horizontalOffset, 200);
    EXPECT_FLOAT_EQ(viewer->verticalOffset, 0) << "content shorter than the viewport";
    // The y of 50 is not the offset set above, which has been reduced to 0. It comes from
    // centring: a fixed height of 100 in the 200 px viewport leaves 50 above and below.
    ExpectRect(wide->bounds, {-200, 50, 500, 100}, "content");
}

// ---------------------------------------------------------- images, shapes

TEST(XamlLayoutImage, NaturalSizeUnderStretch) {
    auto bitmap = XRMake<IXRWriteableBitmap>();
    ASSERT_EQ(bitmap->Init(40, 20), S_OK);
    struct Case {
        XRStretch stretch;
        XRSize room;
        XRSize expected;
    };
    // Uniform takes the smaller of the two ratios: 100 / 40 = 2.5 against 100 / 20 = 5 gives 100 x
    // 50. UniformToFill takes the larger, 5. An unlimited axis has no ratio and leaves the
    // decision to the other one; with both unlimited the picture keeps its 40 x 20.
    const Case cases[] = {
        {XRStretch_None, {100, 100}, {40, 20}},
        {XRStretch_Uniform, {100, 100}, {100, 50}},
        {XRStretch_Uniform, {100, INFINITY}, {100, 50}},
        {XRStretch_Uniform, kUnlimited, {40, 20}},
        {XRStretch_Fill, {100, 100}, {100, 100}},
        {XRStretch_UniformToFill, {100, 100}, {100, 100}},  // 200 x 100, clipped to the room
        {XRStretch_UniformToFill, {100, INFINITY}, {100, 50}},
    };
    for (const Case& c : cases) {
        auto image = XRMake<IXRImage>();
        image->SetSource(bitmap.Get());
        image->stretch = c.stretch;
        image->Measure(c.room);
        EXPECT_FLOAT_EQ(image->desiredSize.width, c.expected.width) << c.stretch << " " << c.room.width;
        EXPECT_FLOAT_EQ(image->desiredSize.height, c.expected.height) << c.stretch << " " << c.room.height;
    }
}

TEST(XamlLayoutImage, AutoColumnTakesTheNaturalWidth) {
    // Asked without a height, as its star row is not shared out yet, the
    // image gives its own width to the auto column.
    auto bitmap = XRMake<IXRWriteableBitmap>();
    ASSERT_EQ(bitmap->Init(40, 20), S_OK);
    auto grid = XRMake<IXRGrid>();
    // The image is given no column and so lands in the first, automatic one; the star column stays
    // empty and takes the rest. With no rows defined, the grid's one row shares out the height
    // like a star.
    for (const char* length : {"Auto", "*"}) {
        XRGridLength l;
        ParseXamlGridLength(length, &l);
        auto column = XRMake<IXRColumnDefinition>();
        column->width = l;
        grid->columnDefinitions->Add(column.Get());
    }
    auto image = XRMake<IXRImage>();
    image->SetSource(bitmap.Get());
    grid->Children().Add(image.Get());
    XamlLayoutTree(grid.Get(), kScreen);
    // If the image were offered the 200 px of height at once, a uniform stretch would scale it by
    // 200 / 20 = 10 and ask for 400 px of width instead of 40.
    EXPECT_FLOAT_EQ(grid->columnDefinitions->items[0]->actualWidth, 40);
    EXPECT_FLOAT_EQ(image->desiredSize.height, 20);
}

TEST(XamlLayoutImage, BitmapSizeFromItsPicture) {
    // A picture on the host: layout decodes it to learn its size.
    const std::string path = ::testing::TempDir() + "layout_picture.png";
    // Nothing is drawn on the surface, as its 8 x 6 size is all the test needs.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    struct Case {
        std::string uri;
        bool known;
        XRSize expected;
    };
    // The second path names no file. The natural size is then reported as unknown and the image
    // takes no room.
    const Case cases[] = {{path, true, {8, 6}}, {path + ".missing", false, {0, 0}}};
    for (const Case& c : cases) {
        auto bitmap = XRMake<IXRBitmapImage>();
        bitmap->SetUriSource(c.uri.c_str());
        auto image = XRMake<IXRImage>();
        image->SetSource(bitmap.Get());
        // Without stretching, the arranged bounds show the natural size itself.
        image->stretch = XRStretch_None;
        // Starts as 1 x 1 so that the missing picture must actively set the size to zero; a result
        // left untouched would fail the check.
        XRSize size{1, 1};
        EXPECT_EQ(XamlImageNaturalSize(image.Get(), &size), c.known) << c.uri;
        EXPECT_FLOAT_EQ(size.width, c.expected.width) << c.uri;
        HostAtTopLeft(image.Get());
        EXPECT_FLOAT_EQ(image->bounds.width, c.expected.width) << c.uri;
        EXPECT_FLOAT_EQ(image->bounds.height, c.expected.height) << c.uri;
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the picture is removed
    // even after a mismatch.
    std::remove(path.c_str());
}

TEST(XamlLayoutShapes, GeometryAndStrokeDecideTheSize) {
    auto line = XRMake<IXRLine>();
    line->x2 = 50;
    line->y2 = 20;
    line->strokeThickness = 2;
    // Both ends run towards smaller coordinates, so the size has to come from the larger x and y
    // of the two points, not from the last one.
    auto backwards = XRMake<IXRLine>();
    backwards->x1 = 10;
    backwards->y1 = 30;
    backwards->x2 = 5;
    backwards->y2 = 2;
    backwards->strokeThickness = 4;
    auto polyline = XRMake<IXRPolyline>();
    polyline->points->points = {{10, 10}, {40, 30}};
    polyline->strokeThickness = 4;
    auto path = XRMake<IXRPath>();
    path->SetData("M 0,0 L 30,0 30,10 Z");
    path->strokeThickness = 2;
    auto stretchedPath = XRMake<IXRPath>();
    stretchedPath->SetData("M 0,0 L 30,0 30,10 Z");
    stretchedPath->strokeThickness = 2;
    stretchedPath->stretch = XRStretch_Fill;
    auto badPath = XRMake<IXRPath>();
    // The data starts with a valid move and then breaks off. The shape must come out empty, not
    // sized by the part read so far.
    badPath->SetData("M 0,0 L x");
    auto rectangle = XRMake<IXRRectangle>();
    auto sized = XRMake<IXREllipse>();
    sized->width = 20;
    sized->height = 10;
    struct Case {
        const char* name;
        // A plain pointer; the shapes are owned by the local variables above, which live longer
        // than the table.
        IXRUIElement* shape;
        XRSize room;
        XRSize expected;
    };
    // Half the stroke lies beyond the geometry.
    const Case cases[] = {
        {"line", line.Get(), kUnlimited, {51, 21}},
        {"line drawn backwards", backwards.Get(), kUnlimited, {12, 32}},
        {"polyline", polyline.Get(), kUnlimited, {42, 32}},
        {"path", path.Get(), kUnlimited, {31, 11}},
        {"path stretched to fill", stretchedPath.Get(), {100, 50}, {100, 50}},
        {"path that does not parse", badPath.Get(), kUnlimited, {0, 0}},
        {"rectangle without a size", rectangle.Get(), {100, 50}, {0, 0}},
        {"ellipse with a size", sized.Get(), {100, 50}, {20, 10}},
    };
    // Sizes count from the origin to the far edge of the stroke, not from the geometry's own left
    // and top. The line gives 50 + 1 by 20 + 1, the backwards one 10 + 2 by 30 + 2, and the
    // polyline 40 + 2 by 30 + 2, though its points begin at 10, 10. A stretched path takes the
    // room it is offered instead.
    for (const Case& c : cases) {
        c.shape->Measure(c.room);
        EXPECT_FLOAT_EQ(c.shape->desiredSize.width, c.expected.width) << c.name;
        EXPECT_FLOAT_EQ(c.shape->desiredSize.height, c.expected.height) << c.name;
    }
    // A shape without a size stretches to its slot.
    rectangle->Arrange({10, 20, 100, 50});
    ExpectRect(rectangle->bounds, {10, 20, 100, 50}, "rectangle arranged");
}

}  // namespace
