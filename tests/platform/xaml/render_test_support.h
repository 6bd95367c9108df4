#pragma once

// Small builders shared by the painting tests: elements placed where layout
// would put them, solid brushes, the colour channels of a pixel.

#include <cstdint>

#include "platform/xaml/xaml_elements.h"

namespace render_test {

template <class T>
XRPtr<T> Placed(float x, float y, float w, float h) {
    auto element = XRMake<T>();
    element->bounds = {x, y, w, h};
    return element;
}

inline XRPtr<IXRSolidColorBrush> Colour(uint32_t argb, float opacity = 1) {
    auto brush = XRMake<IXRSolidColorBrush>();
    brush->color = argb;
    brush->opacity = opacity;
    return brush;
}

inline int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

}  // namespace render_test
