// Images of the XAML runtime: PNG files and resources decoded once, drawn
// under XAML's Stretch; and caller-owned pixel buffers (the chart bitmap).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/xaml/paint_canvas.h"

// A decoded image; owns its cairo image surface, whose pixels never change.
class PaintImage {
public:
    explicit PaintImage(cairo_surface_t* surface);
    ~PaintImage() { cairo_surface_destroy(surface_); }
    PaintImage(const PaintImage&) = delete;
    PaintImage& operator=(const PaintImage&) = delete;

    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    cairo_surface_t* Surface() const { return surface_; }
    // Told to no other image of this process: what stamps of it are kept by.
    uint64_t Serial() const { return serial_; }

private:
    cairo_surface_t* surface_;
    uint64_t serial_;
};

// Null with *error set when the bytes are no PNG image or are damaged.
std::shared_ptr<PaintImage> LoadPngImage(const uint8_t* data, size_t size, std::string* error);
// path: a host file path.
std::shared_ptr<PaintImage> LoadPngFile(const std::string& path, std::string* error);

// The image placed in destRect as StretchDestination says, clipped to destRect.
void DrawImage(PaintCanvas& canvas, const PaintImage& image, const XRRect& destRect, XRStretch stretch);
// Paints width x height words of 0xXXRRGGBB (the top byte is ignored: the
// buffer is opaque) into destRect, read in place from the caller's memory.
// False, painting nothing, for a null buffer, an empty size or a stride
// below width * 4 or not a multiple of 4.
bool DrawPixels(PaintCanvas& canvas, const uint32_t* pixels, int width, int height, int strideBytes,
                const XRRect& destRect);
