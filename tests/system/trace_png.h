#pragma once

// The `trace` PNG of the board socket read back with cairo, pixel by pixel.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    // A capture that failed is an empty image: every pixel of it reads as
    // none, so that the test fails on what it expects, not in the read.
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

// A colour word holds red in its low byte; an image pixel in bits 16-23.
constexpr uint32_t Pixel(uint32_t word) { return (word & 0xFF) << 16 | (word & 0xFF00) | (word >> 16 & 0xFF); }

// Whether column x holds one of the pixels between rows top and bottom
// (bottom excluded): a chart's column that a channel's trace is drawn in.
inline bool ColumnHoldsAny(const Image& image, int x, int top, int bottom, std::initializer_list<uint32_t> pixels) {
    for (int y = top; y < bottom; ++y) {
        const uint32_t p = image.At(x, y);
        for (uint32_t wanted : pixels)
            if (p == wanted) return true;
    }
    return false;
}

inline Image ReadPng(const std::string& path) {
    Image image;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        ADD_FAILURE() << path << ": " << cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return image;
    }
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < image.width; ++x) image.pixels.push_back(row[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(surface);
    return image;
}
