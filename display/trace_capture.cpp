#include "display/trace_capture.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "core/ui_message_log.h"
#include "display/trace_bitmaps.h"
#include "display/trace_renderer.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_sync.h"
#include "platform/screen/screen.h"
#include "platform/xaml/xaml_elements.h"

namespace {

void CopyRows(const uint32_t* from, int width, int height, unsigned char* data, int stride) {
    for (int y = 0; y < height; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * stride, from + static_cast<size_t>(y) * width,
                    static_cast<size_t>(width) * sizeof(uint32_t));
    }
}

// The picture the chart page shows is the copy its last presentation made
// into the page's bitmap. The show bitmap runs ahead of it: a clear zeroes
// it, threshold marks are drawn into it, and a presentation is skipped while
// another thread holds the display lock, all shown on screen only at the
// next presentation. Reading the show bitmap then gave a picture the screen
// never showed (one colour after a clear, on a busy machine until the
// renderer presented again). Without a chart page shown, the show bitmap is
// the picture.
void CopyShownTrace(int width, int height, unsigned char* data, int stride) {
    // A presentation held back while nothing painted the screen is the
    // picture the page would show.
    FlushTracePresentation();
    if (gDisplayBufferLock != nullptr) {
        OsEnterCriticalSection(gDisplayBufferLock);
        if (gXamlTraceBitmap != nullptr && gXamlTracePixels != nullptr) {
            gXamlTraceBitmap->Lock();
            CopyRows(gXamlTracePixels, width, height, data, stride);
            gXamlTraceBitmap->Unlock();
            OsLeaveCriticalSection(gDisplayBufferLock);
            return;
        }
        OsLeaveCriticalSection(gDisplayBufferLock);
    }
    // Between two updates: the renderer never stands halfway through a
    // composition while the copy is taken.
    RendererLock lock;
    CopyRows(gTraceShowBitmap, width, height, data, stride);
}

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
    cairo_surface_flush(surface);
    CopyShownTrace(width, height, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    cairo_surface_mark_dirty(surface);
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
