/*
 * Decodes PNG data into shared images and paints such images, or a caller's raw pixels, onto a
 * canvas. Both loaders pass cairo's surface to Adopt, which either wraps it in a PaintImage or
 * reports the failure and returns null. Both drawing functions end in PaintSurface, which scales
 * and clips; DrawImage first asks a PaintStamp whether a kept outcome can be copied, while
 * DrawPixels paints afresh at every call.
 */
#include "platform/xaml/paint_image.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// pos never passes size, which the subtraction in ReadBytes relies on.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length) {
    ByteReader* reader = static_cast<ByteReader*>(closure);
    // Comparing with what is left cannot wrap round: at size 100 and pos 96 a request for 8
    // exceeds 4, so it fails with nothing copied and pos unmoved.
    if (length > reader->size - reader->pos) return CAIRO_STATUS_READ_ERROR;
    std::copy(reader->data + reader->pos, reader->data + reader->pos + length, out);
    reader->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Takes over the caller's reference to surface. cairo reports a failed load through the surface's
// status, not a null pointer, so the failed surface is destroyed here too.
std::shared_ptr<PaintImage> Adopt(cairo_surface_t* surface, std::string* error) {
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = std::string("cannot decode PNG image: ") + cairo_status_to_string(status);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<PaintImage>(surface);
}

// A zero width or height would give cairo_scale a matrix it cannot invert, an error that sticks to
// the context and stops later painting.
bool Usable(const XRRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.width > 0 && r.height > 0;
}

// Paints a width x height source so that it covers dest, clipped to clip.
// At its natural size the source is copied pixel for pixel.
void PaintSurface(cairo_t* cr, cairo_surface_t* source, int width, int height, const XRRect& dest,
                  const XRRect& clip) {
    cairo_save(cr);
    // The path is not part of what cairo_save keeps, so leftovers of an earlier path would
    // otherwise join the clip.
    cairo_new_path(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    // The source's edge pixels are padded outward: clip to the image too.
    cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
    cairo_clip(cr);
    // Both clips are set before the scale because they are in canvas coordinates. A source 200
    // wide in a dest 100 wide gives sx 0.5.
    const double sx = dest.width / width;
    const double sy = dest.height / height;
    cairo_translate(cr, dest.x, dest.y);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Without padding, filtering at the border would blend in transparent pixels and fade the
    // image's edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, sx == 1 && sy == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

PaintImage::PaintImage(cairo_surface_t* surface) : surface_(surface) {
    static std::atomic<uint64_t> serials{0};
    // Serials start at 1 and are not reused, so an image allocated at a freed one's address cannot
    // match its stamps.
    serial_ = ++serials;
}

std::shared_ptr<PaintImage> LoadPngImage(const uint8_t* data, size_t size, std::string* error) {
    if (data == nullptr || size == 0) {
        if (error) *error = "cannot decode PNG image: no data";
        return nullptr;
    }
    ByteReader reader{data, size, 0};
    return Adopt(cairo_image_surface_create_from_png_stream(ReadBytes, &reader), error);
}

std::shared_ptr<PaintImage> LoadPngFile(const std::string& path, std::string* error) {
    std::shared_ptr<PaintImage> image = Adopt(cairo_image_surface_create_from_png(path.c_str()), error);
    if (!image && error) *error += " (" + path + ")";
    return image;
}

void DrawImage(PaintCanvas& canvas, const PaintImage& image, const XRRect& destRect, XRStretch stretch) {
    const XRRect dest = StretchDestination(static_cast<float>(image.Width()), static_cast<float>(image.Height()),
                                           destRect, stretch);
    if (!Usable(dest)) return;
    // A scaled image is filtered afresh at every paint, a few dozen
    // microseconds for an icon: kept, it is copied.
    const float left = std::max(dest.x, destRect.x), top = std::max(dest.y, destRect.y);
    // The stamp's box is the overlap of dest and destRect: a 200 x 100 image under UniformToFill
    // in a 100 x 100 box at 0,0 has dest from x -50 to 150, leaving 0 to 100.
    const float right = std::min(dest.x + dest.width, destRect.x + destRect.width);
    const float bottom = std::min(dest.y + dest.height, destRect.y + destRect.height);
    if (!(right > left) || !(bottom > top)) return;
    PaintStampKey key;
    // The serial stands for the pixels; destRect is added because the same dest may be clipped
    // differently.
    key.Add(PaintStampKind::Image).Add(image.Serial()).Add(dest).Add(destRect);
    PaintStamp stamp(canvas, {left, top, right - left, bottom - top}, key);
    if (stamp.Served()) return;
    PaintSurface(canvas.Context(), image.Surface(), image.Width(), image.Height(), dest, destRect);
}

bool DrawPixels(PaintCanvas& canvas, const uint32_t* pixels, int width, int height, int strideBytes,
                const XRRect& destRect) {
    // Dividing the stride avoids overflow in width * 4, and also refuses negative strides.
    if (pixels == nullptr || width <= 0 || height <= 0 || strideBytes % 4 != 0 ||
        strideBytes / 4 < width || !Usable(destRect))
        return false;
    // cairo reads the caller's words where they lie; it never writes a source.
    unsigned char* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels));
    cairo_surface_t* source = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, width, height, strideBytes);
    if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(source);
        return false;
    }
    PaintSurface(canvas.Context(), source, width, height, destRect, destRect);
    cairo_surface_destroy(source);
    return true;
}
