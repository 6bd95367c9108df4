#include "display/trace_capture.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/legacy_drawing.h"
#include "display/trace_bitmaps.h"
#include "display/trace_renderer.h"
#include "platform/board/board_socket.h"
#include "platform/screen/screen.h"
#include "runtime/ui_message_log.h"

namespace {

bool CaptureOnUi(void* context, std::string* reply) {
    const std::string& path = *static_cast<const std::string*>(context);
    std::string error;
    if (!WriteTraceBitmapPng(path.c_str(), &error)) {
        *reply = UiTextAsOneLine(error);
        return false;
    }
    *reply = UiTextAsOneLine(path);
    return true;
}

bool TraceCommand(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() < 2) return false;
    // The rest of the line: a host path may hold blanks ("SD card").
    std::string path;
    for (size_t i = 1; i < words.size(); ++i) path += (i > 1 ? " " : "") + words[i];
    return ScreenRunOnUi(CaptureOnUi, &path, reply);
}

}  // namespace

bool WriteTraceBitmapPng(const char* path, std::string* error) {
    if (path == nullptr || *path == '\0') {
        *error = "no file named for the trace";
        return false;
    }
    const int width = gTraceBitmapStride;
    const int height = gTraceBitmapHeight;
    if (gTraceShowBitmap == nullptr || width <= 0 || height <= 0) {
        *error = "no trace bitmap";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        *error = "no memory for the trace image";
        return false;
    }
    {
        // Between two updates: the renderer never stands halfway through
        // a composition while the copy is taken.
        RendererLock lock;
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            std::memcpy(data + static_cast<size_t>(y) * stride, gTraceShowBitmap + static_cast<size_t>(y) * width,
                        static_cast<size_t>(width) * sizeof(uint32_t));
        }
        cairo_surface_mark_dirty(surface);
    }
    const cairo_status_t status = cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::remove(path);  // no half-written image is left
        *error = std::string("cannot write ") + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

void RegisterTraceBoardCommand() { BoardRegisterCommand("trace", "FILE", TraceCommand); }
