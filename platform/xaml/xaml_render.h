// Painting of an element tree into a canvas, children in order, with
// visibility, opacity and render transforms.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/paint_image.h"
#include "platform/xaml/path_geometry.h"
#include "platform/xaml/xaml_elements.h"

// Paints root and everything below it over what the canvas already holds:
// nothing is cleared first. The caller clears the surface (the screen is
// opaque: clear it to opaque black) once per frame, then paints the page and
// after it any pop-up window over it, each as a root of its own.
void XamlRenderTree(IXRUIElement* root, PaintCanvas& canvas);

// What XamlPaintChanges did: the whole screen, or rects (whole pixels)
// covering pixels in all.
struct XamlPaintResult {
    bool full = false;
    int rects = 0;
    double pixels = 0;
    std::vector<XRRect> painted;  // where the canvas was painted (the screen when full)
};
// Brings canvas, which holds root's last paint by this function, up to date
// with root: only where the changes noted since (XamlInvalidateLayout and
// XamlInvalidateVisual naming an element) and what the layout moved were
// painted: whole pixels, cleared to background first, the elements reaching
// into them painted across the screen's width on a surface of its own and
// only those pixels copied, so that they are the pixels a full paint gives. Everything is painted at the first
// call for a root, after a change that named no element, or when most of
// the screen changed. The noted changes are forgotten.
XamlPaintResult XamlPaintChanges(IXRUIElement* root, PaintCanvas& canvas, XRRect screen, uint32_t background);
// The rects such a paint covers for the extents that changed: whole pixels
// inside the screen, overlapping ones merged, one rect when too many are left.
std::vector<XRRect> XamlRepaintRects(const std::vector<XRRect>& damage, const XRRect& screen);

// What a brush of the element model paints with; a null brush paints nothing.
PaintBrush XamlPaintBrush(const IXRBrush* brush);
// The brush the element's text paints with: its own or inherited
// Foreground, or the runtime's light text on an unstyled control.
PaintBrush XamlTextBrush(const IXRUIElement* element);
// How opaque the element paints on the screen: its own opacity times every
// ancestor's, and the fade of a disabled control.
float XamlPaintedOpacity(const IXRUIElement* element);

// An image source's picture, decoded on first use and kept in its `decoded`
// field: from the program's image resources (FindXamlResourceByName with
// kXamlImageType) or, failing that, from the host file of that path. Null
// with the reason in decodeError when neither gives a PNG; a failed source
// is not tried again until its UriSource changes.
std::shared_ptr<PaintImage> XamlDecodedImage(IXRBitmapImage* image);

// What the painter keeps in a Path's `geometry` field: Data parsed once.
// On bad data the geometry is empty (nothing painted) and error says why.
struct XamlPathData {
    PathGeometry geometry;
    XRRect bounds;  // GeometryBounds of geometry
    std::string error;
};
const XamlPathData& XamlParsedPath(IXRPath* path);

// A slider's thumb travel in points, from the layout's geometry (see
// XamlSliderThumbRect): the thumb's centre at the minimum, at the maximum
// and at the value, with the track and the thumb's size across.
struct XamlSliderGeometry {
    XRRect track;
    float thumbDiameter = 0;
    XRPoint travelStart;
    XRPoint travelEnd;
    XRPoint thumbCentre;
};
XamlSliderGeometry XamlSliderLayout(const IXRSlider& slider);
