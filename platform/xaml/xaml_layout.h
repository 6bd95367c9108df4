// Layout of an element tree by the rules of each element type, and the
// geometry that the painter and the touch input share with the layout (the
// inner box of a control, the check-box glyph, the slider's thumb).
#pragma once
#include "platform/xaml/paint_text.h"
#include "platform/xaml/xaml_elements.h"

// Measures and arranges the tree into the given screen rectangle, then
// raises SizeChanged where an element's size changed and Loaded, once, for
// every element laid out for the first time.
void XamlLayoutTree(IXRUIElement* root, XRRect screen);
// The same for what changed since the last layout: the elements that
// changes named, with their subtrees, and the path above them; the rest
// keeps its layout unless what it is offered changes.
void XamlUpdateLayoutTree(IXRUIElement* root, XRRect screen);

// The font an element's text is measured and painted with (inherited size,
// weight and family), one step smaller for a text block whose word would
// not fit its width.
FontSpec XamlFontSpec(const IXRUIElement* element);
constexpr float kXamlFontStep = 0.875f;  // 16 px to 14
// The height of one line of the element's text: a text block's LineHeight
// when set, else the font's line box.
float XamlLineHeight(const IXRUIElement* element);

// The box the element's content goes into: its bounds less border thickness
// and padding (borders, controls) or padding (text blocks).
XRRect XamlInnerRect(const IXRUIElement* element);

// Check boxes and radio buttons keep a square glyph at the left of their
// inner box, as tall as one line of their font, then this gap before the
// content.
constexpr float kXamlToggleGlyphGap = 6;
float XamlToggleGlyphSize(const IXRUIElement* element);
// Where the glyph sits after layout: at the inner box's left, placed
// vertically by VerticalContentAlignment (centred when Stretch).
XRRect XamlToggleGlyphRect(const IXRToggleButton* button);

// A slider's thumb is kXamlSliderThumbAcross tall (wide when vertical) and
// kXamlSliderThumbAlong long; its centre travels the inner box less half a
// thumb at each end. Minimum is at the left, or at the bottom when
// vertical; IsDirectionReversed turns both round.
constexpr float kXamlSliderThumbAcross = 20;
constexpr float kXamlSliderThumbAlong = 12;
constexpr float kXamlSliderTrackThickness = 4;
XRRect XamlSliderThumbRect(const IXRSlider* slider);
// The track bar, centred across the inner box along its whole length.
XRRect XamlSliderTrackRect(const IXRSlider* slider);
// The value whose thumb centre is nearest to a screen point, within
// minimum and maximum.
float XamlSliderValueAt(const IXRSlider* slider, XRPoint point);

// An image source's size in pixels: a writeable bitmap's width and height,
// a bitmap image's from its picture (decoded through the painter's
// XamlDecodedImage if not yet). False, with 0 x 0, when there is none.
bool XamlImageNaturalSize(IXRImage* image, XRSize* size);
