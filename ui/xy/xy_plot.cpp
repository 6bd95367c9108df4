// The XY plot: the square's size given to the trace view, the X and Y
// scales, the top/bottom labels, the colours, the background picture, the
// value panel, and the cursors with their measurement arrow.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/memory_blocks.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "core/value_format_wide.h"
#include "display/channel_texts.h"
#include "display/cursor_readouts.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/trace_column.h"
#include "display/trace_cursors.h"
#include "display/trace_renderer.h"
#include "platform/os/os_sync.h"
#include "core/file_layer.h"
#include "texts/text_tables.h"
#include "ui/files/wnd_fichier.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/value_units.h"
#include "ui/xy/page_xy.h"

namespace {

// Longest wait, in milliseconds, for gDataMutex, both when the geometry changes and when the
// cursor difference is formatted. Past it the caller gives up the part that needs the data rather
// than hold up the interface thread.
constexpr uint32_t kGeometryDataWaitMs = 500;
// Eleven labels bound ten equal steps, which is why both scales divide the range by 10.
constexpr int kScaleLabels = 11;
constexpr int kPanelLines = 10;
constexpr int kReticuleLines = 22;
constexpr size_t kLabelLength = 40;
// Length of an arrow head in plot units; each barb stands half of this, 2.5, off the shaft.
constexpr float kArrowHead = 5.0f;
// Reach of a touch around a cursor, in thousandths of the square's side. The test is strict: 24
// away is a hit, 25 is not.
constexpr int kHitThousandths = 25;
// A picture larger than this on either side is refused.
constexpr int kPictureSideLimit = 4096;
// Header and palette room beyond the largest 32-bit picture.
constexpr int64_t kPictureByteLimit = int64_t{kPictureSideLimit} * kPictureSideLimit * 4 + 4096;

// Value at the upper edge of the channel's window. With zeroPosition 0 and range 10, a
// positionEcran of 0 gives 5 here and -5 in BottomOf; 100 gives 0 and -10, and -100 gives 10 and
// 0.
float TopOf(int c) { return gSetup.zeroPosition[c] + gSetup.range[c] * (100.0f - gSetup.positionEcran[c]) / 200.0f; }
float BottomOf(int c) { return TopOf(c) - gSetup.range[c]; }

// A null element counts as height 0, so callers can pass the result of Get without testing it.
// ActualWidth and MarginOf follow the same rule.
float ActualHeight(IXRFrameworkElement* element) {
    float value = 0.0f;
    if (element) element->GetActualHeight(&value);
    return value;
}
float ActualWidth(IXRFrameworkElement* element) {
    float value = 0.0f;
    if (element) element->GetActualWidth(&value);
    return value;
}
XRThickness MarginOf(IXRFrameworkElement* element) {
    XRThickness margin{};
    if (element) element->GetMargin(&margin);
    return margin;
}
void SetMargin(IXRFrameworkElement* element, float left, float top, float right, float bottom) {
    if (!element) return;
    const XRThickness margin{left, top, right, bottom};
    element->SetMargin(&margin);
}

// A channel outside 0..kChannelSlots-1 gives an empty name; the range is tested before the cast to
// 8 bits, which would fold a wrong number onto a real channel.
void ShortName(int channel, char* out, size_t size) {
    char label[8] = "";
    if (channel >= 0 && channel < kChannelSlots) FormatChannelLabel(label, static_cast<uint8_t>(channel));
    std::snprintf(out, size, "%s", label);
}

// "%.26s [%s]": the trimmed name, the exponent text (none when the labels
// are undivided or in number format 2) and the unit.
void ScaleTitle(int c, double magnitude, bool withExponent, char* text, size_t size) {
    char unit[64] = "";
    if (withExponent && gSetup.formatISO[c] != 2) FormatExponent(c, magnitude, unit, sizeof unit);
    char channelUnit[8] = "";
    FormatChannelUnit(c, channelUnit, 7);
    // The unit is appended to the exponent text; the bound leaves out what is already there and
    // the terminator, so a long unit is cut instead of overrunning the buffer.
    std::strncat(unit, channelUnit, sizeof unit - std::strlen(unit) - 1);
    char name[64] = "";
    GetTrimmedChannelName(name, static_cast<uint8_t>(c));
    std::snprintf(text, size, "%.26s [%s]", name, unit);
}

void SetWideText(IXRTextBlock* block, const char* text) {
    if (!block) return;
    char16_t wide[160];
    AnsiToWide(wide, 160, text);
    block->SetText(wide);
}

// The label's text and its font size by its length.
size_t WriteLabel(const XRPtr<IXRGrid>& grid, int child, double value, IXRSolidColorBrush* brush) {
    char16_t text[kLabelLength + 1];
    // The buffer holds one unit more than the length handed over, which leaves room for the
    // terminator.
    FormatValueTrimmed(value, text, kLabelLength);
    const size_t length = std::char_traits<char16_t>::length(text);
    SetChildString(grid, child, text);
    SetChildTextColour(grid, child, brush, 0);
    SetChildFontSize(grid, child, length <= 3 ? 10.0f : 8.0f);
    SetChildVisible(grid, child, 1);
    // The length goes back to the caller because DrawYScale picks the font size of its title from
    // the last label written.
    return length;
}

// The picture file read whole through the file layer; empty on any fault.
std::vector<uint8_t> ReadPictureFile(const char* path) {
    std::vector<uint8_t> bytes;
    DataFileHandle handle{};
    if (OpenDataFile(path, 1, &handle) == 0) return bytes;
    const int64_t size = GetDataFileSize(handle);
    // The size is checked before the buffer is allocated. The limit, 67,112,960 bytes, also keeps
    // the later casts to 32 bits from losing anything.
    if (size > 0 && size <= kPictureByteLimit) {
        bytes.resize(static_cast<size_t>(size));
        uint32_t read = 0;
        // A failed or short read empties the buffer, so the caller sees the same result as for a
        // file that could not be opened, and the handle is still closed below.
        if (ReadFileBlock(handle, bytes.data(), static_cast<uint32_t>(size), &read) != 0 || read != size) bytes.clear();
    }
    CloseDataFile(&handle);
    return bytes;
}

}  // namespace

int XyScaleExponent(int channel, double value) {
    // An unknown channel gives exponent 0, which makes the divisor 10^0 = 1 and leaves the label
    // values as they are.
    if (channel < 0 || channel >= kChannelSlots) return 0;
    return gSetup.formatISO[channel] == 2 ? 1 : EngineeringExponent(value);
}

bool XyScaleUndivided(int channel) {
    // The bound is the number of analog slots, not of all channels: ChannelType is read only for
    // those, and a channel above them always has divided labels.
    if (channel < 0 || channel >= kAnalogChannelSlots) return false;
    const uint8_t type = gSetup.ChannelType[channel];
    return type == 2 || type == 3 || type == 7;
}

int XyActiveCursorAfterTouch(int position, int cursor0, int cursor1, int active) {
    // Both tests run, and the second one wins when the cursors lie close together: a touch at 500
    // with cursors at 490 and 510 selects cursor 1. A touch near neither keeps the active cursor,
    // which then jumps to the touch in OnPlotPointerDown.
    if (std::abs(position - cursor0) < kHitThousandths) active = 0;
    if (std::abs(position - cursor1) < kHitThousandths) active = 1;
    return active;
}

bool DecodeXyPicture(const std::vector<uint8_t>& bytes, int* width, int* height, std::vector<uint32_t>* pixels) {
    if (bytes.empty()) return false;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return false;
    // The 1 hands the stream to SDL, which closes it whether or not the load succeeds, so it must
    // not be closed again here.
    SDL_Surface* loaded = SDL_LoadBMP_RW(source, 1);
    if (!loaded) return false;
    // The sides are checked before the conversion, so no second surface is made for an oversized
    // picture. The outputs are written only after every check has passed; on false they keep their
    // old contents.
    bool ok = loaded->w > 0 && loaded->h > 0 && loaded->w <= kPictureSideLimit && loaded->h <= kPictureSideLimit;
    SDL_Surface* argb = ok ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    *width = argb->w;
    *height = argb->h;
    pixels->resize(static_cast<size_t>(argb->w) * argb->h);
    SDL_LockSurface(argb);
    // Rows are copied one at a time because the surface's pitch may be larger than width * 4,
    // while the result is packed without gaps.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(pixels->data() + static_cast<size_t>(y) * argb->w,
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                    static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

void Page_XY::UpdatePlotGeometry() {
    auto plot = Get<IXRGrid>(kXy_grdXY);
    auto scale = Get<IXRGrid>(kXy_grdEchelleX);
    // The square's side is the height left under the X scale: a plot 400 high with a scale of 30
    // gives 370. It never goes below 0, even before the elements have been measured.
    const float size = std::max(0.0f, ActualHeight(plot.Get()) - ActualHeight(scale.Get()));
    // The size is published even when it is 0, since the cursor drawing and pointer code take 0 as
    // "no plot yet" and return.
    gXyPlotSize = size;
    if (size == 0.0f) return;
    for (XyElement e : {kXy_grdReticule, kXy_grdVoieXY}) {
        if (auto grid = Get<IXRGrid>(e)) {
            grid->SetWidth(size);
            grid->SetHeight(size);
        }
    }
    // Our layout's own parts: the picture fills the square, the X labels
    // centre on its lines and the Y scale stands beside it.
    if (auto picture = Get<IXRImage>(kXy_imgXYBMP)) {
        picture->SetWidth(size);
        picture->SetHeight(size);
    }
    const float left = MarginOf(Get<IXRGrid>(kXy_grdVoieXY).Get()).left;
    if (scale) {
        // The scale is a tenth wider than the square and starts half a tenth to its left. With a
        // side of 400 it is 440 wide and shifted by 20; eleven equal columns of 40 then have their
        // centres at 0, 40, up to 400, on the grid lines.
        scale->SetWidth(size * 1.1f);
        SetMargin(scale.Get(), left - size * 0.05f, 0, 0, 0);
    }
    if (auto yScale = Get<IXRGrid>(kXy_grdEchelleY)) {
        yScale->SetHeight(size);
        SetMargin(yScale.Get(), left + size + 2, 0, 0, 0);
    }
    for (XyElement e : {kXy_grdMaxY, kXy_grdMinY})
        SetMargin(Get<IXRGrid>(e).Get(), left + size + 2, 0, 0, 0);
    // Cursor positions are stored in thousandths, so a new size needs only a redraw. The arrow
    // comes last because it reads its ends from the two lines.
    if (gXyCursorsShown != 0) {
        DrawCursorLine(0);
        DrawCursorLine(1);
        DrawMeasureArrow();
    }
    // The lock is taken after the cursors are drawn, because DrawMeasureArrow takes the same mutex
    // through UpdateCursorDeltaText. If it stays busy, the elements already have their new size
    // but the trace layout and bitmaps are left untouched.
    OsMutexLock data(gDataMutex, kGeometryDataWaitMs);
    if (!data.held()) return;
    UpdateTraceViewLayout();
    ClearTraceBitmaps();
}

HRESULT Page_XY::OnPlotSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    gXyPlotSize = 0.0f;
    UpdatePlotGeometry();
    // UpdatePlotGeometry clears the trace bitmaps, so a stored acquisition has to be shown again
    // afterwards.
    if (gStoredAcquisitionShown == 1) {
        ShowStoredAcquisition();
        UpdateStatusReviewBar();
    }
    return S_OK;
}

void Page_XY::UpdateScales() {
    auto xScale = Get<IXRGrid>(kXy_grdEchelleX);
    auto xTitle = Get<IXRTextBlock>(kXy_txtEchelleX);
    auto yScale = Get<IXRGrid>(kXy_grdEchelleY);
    auto maxY = Get<IXRGrid>(kXy_grdMaxY);
    auto minY = Get<IXRGrid>(kXy_grdMinY);
    // 0 hides every scale part and 1 shows the X scale with one of two Y forms. Any other value
    // leaves the elements as they were.
    if (gSetup.ShowBoundary == 0) {
        SetElementVisible(xScale.Get(), 0);
        SetElementVisible(xTitle.Get(), 0);
        SetElementVisible(yScale.Get(), 0);
        SetElementVisible(maxY.Get(), 0);
        SetElementVisible(minY.Get(), 0);
        return;
    }
    if (gSetup.ShowBoundary != 1) return;
    SetElementVisible(xScale.Get(), 1);
    SetElementVisible(xTitle.Get(), 1);
    DrawXScale();
    // 0 writes the top and bottom values of up to ten channels as lists; 1 draws one full Y scale,
    // and the -1 lets DrawYScale choose its channel. The two forms take the same place, so one is
    // hidden when the other is shown.
    if (gSetup.BoundaryMultiple == 0) {
        SetElementVisible(maxY.Get(), 1);
        SetElementVisible(minY.Get(), 1);
        SetElementVisible(yScale.Get(), 0);
        DrawYLimitLabels();
    } else if (gSetup.BoundaryMultiple == 1) {
        SetElementVisible(yScale.Get(), 1);
        SetElementVisible(maxY.Get(), 0);
        SetElementVisible(minY.Get(), 0);
        DrawYScale(-1);
    }
}

void Page_XY::DrawXScale() {
    // CursorChannel is the X channel of the plot. A number past the channel slots falls back to
    // channel 0, so the array reads below stay in range.
    const int x = gSetup.CursorChannel < kChannelSlots ? gSetup.CursorChannel : 0;
    char name[8];
    ShortName(x, name, sizeof name);
    char caption[48];
    std::snprintf(caption, sizeof caption, "%s\n%s", Tr(kTxtXyVoieX), name);
    SetChildText(Get<IXRGrid>(kXy_grdBoutonsXY), 3, caption, nullptr);
    auto labels = Get<IXRGrid>(kXy_grdEchelleX);
    const double top = TopOf(x);
    const double step = gSetup.range[x] / 10.0;
    const bool undivided = XyScaleUndivided(x);
    // One divisor, taken from the top value, serves the whole axis, so the labels stay comparable.
    // ScaleTitle gets the same top value below and so names the matching exponent.
    const double divisor = undivided ? 1.0 : std::pow(10.0, XyScaleExponent(x, top));
    IXRSolidColorBrush* brush = gChannelBrushes[x].Get();
    // Values fall from the right-hand child to the left: with top 5, range 10 and divisor 1, child
    // 10 shows 5, child 9 shows 4 and child 0 shows -5.
    for (int i = 0; i < kScaleLabels; ++i) WriteLabel(labels, 10 - i, (top - i * step) / divisor, brush);
    char title[160];
    ScaleTitle(x, top, !undivided, title, sizeof title);
    auto block = Get<IXRTextBlock>(kXy_txtEchelleX);
    SetWideText(block.Get(), title);
    if (block) block->SetForeground(brush);
}

void Page_XY::DrawYScale(int c) {
    auto scale = Get<IXRGrid>(kXy_grdEchelleY);
    int count = 0;
    GetChildCount(scale, &count);
    // Everything is hidden first, so the early returns below leave an empty scale instead of the
    // previous channel's labels.
    for (int i = 0; i < count; ++i) SetChildVisible(scale, i, 0);
    // A negative channel means "choose one": the first slot of the current display page that holds
    // a valid, recorded channel other than the X channel. When there is none, the scale stays
    // empty.
    if (c < 0) {
        DisplayPage page{};
        GetCurrentDisplayPage(&page);
        for (int s = 0; s < kXySlotCount && c < 0; ++s) {
            const int slot = page.SlotChannel[s];
            // The range is tested before ChannelSetHas, so an empty or foreign slot number never
            // reaches the channel set.
            if (slot >= 0 && slot < kChannelSlots && slot != gSetup.CursorChannel &&
                ChannelSetHas(gSetup.RecordedChannels, slot) != 0)
                c = slot;
        }
        if (c < 0) return;
    }
    if (c >= kChannelSlots) return;
    IXRSolidColorBrush* brush = gChannelBrushes[c].Get();
    SetChildVisible(scale, 0, 1);
    SetChildStroke(scale, 0, brush, 0);
    SetChildFill(scale, 0, brush, 0);
    SetChildVisible(scale, 1, 1);
    XRPtr<IXRGrid> labels;
    // Child 0 of the scale is the coloured shape, child 1 the grid of labels and child 2 the
    // title; a change of the layout's child order has to be followed here.
    GetChildGrid(scale, 1, std::addressof(labels));
    const double top = TopOf(c);
    const double step = (TopOf(c) - BottomOf(c)) / 10.0;
    // One rule for both axes: temperature inputs are written undivided.
    const bool undivided = XyScaleUndivided(c);
    // The exponent comes from ScaleMagnitude, not from the top value as on the X axis.
    // SetYScaleTitle uses the same magnitude, and the two must stay alike or the title would state
    // another power than the labels were divided by.
    const double divisor = undivided ? 1.0 : std::pow(10.0, XyScaleExponent(c, ScaleMagnitude(c)));
    size_t last = 0;
    // Here child 0 is the top value, the reverse of the X scale. The length kept is that of the
    // bottom label, written last.
    for (int j = 0; j < kScaleLabels; ++j) last = WriteLabel(labels, j, (top - j * step) / divisor, brush);
    XRPtr<IXRTextBlock> title;
    GetChildTextBlock(scale, 2, std::addressof(title));
    SetYScaleTitle(c, title.Get(), last);
}

void Page_XY::SetYScaleTitle(int c, IXRTextBlock* title, size_t labelLength) {
    if (!title || c < 0 || c >= kChannelSlots) return;
    char text[160];
    ScaleTitle(c, ScaleMagnitude(c), !XyScaleUndivided(c), text, sizeof text);
    SetWideText(title, text);
    title->SetVisibility(XRVisibility_Visible);
    // The title follows the labels' own step in size: 11 when the last label has at most three
    // characters, otherwise 8.
    title->SetFontSize(labelLength <= 3 ? 11.0f : 8.0f);
    title->SetForeground(gChannelBrushes[c].Get());
}

HRESULT Page_XY::OnScaleTitleSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    auto* title = dynamic_cast<IXRTextBlock*>(sender);
    if (!title) return S_OK;
    // The margins make the title take up its height plus 4 across, instead of its width. A title
    // 80 wide and 12 high gives a shift of -34, margins of -30 and -34, and 80 - 30 - 34 = 16.
    const float shift = (ActualHeight(title) - ActualWidth(title)) / 2.0f;
    SetMargin(title, 4 + shift, 0, shift, 0);
    return S_OK;
}

void Page_XY::DrawYLimitLabels() {
    auto maxY = Get<IXRGrid>(kXy_grdMaxY);
    auto minY = Get<IXRGrid>(kXy_grdMinY);
    // Both lists are cleared before they are filled, so lines left over from a larger set of
    // recorded channels disappear.
    for (int i = 0; i < kPanelLines; ++i) {
        SetChildVisible(maxY, i, 0);
        SetChildVisible(minY, i, 0);
    }
    for (int i = 0; i < kPanelLines; ++i) {
        // The value panel asks the same function with the same arguments, so line i stands for the
        // same channel in the top labels, the bottom labels and the panel. The first -1 ends the
        // list.
        const int c = XyPanelLineChannel(gSetup.RecordedChannels, gSetup.CursorChannel, i);
        if (c < 0) break;
        char unit[8] = "";
        FormatChannelUnit(c, unit, 7);
        char text[64];
        IXRSolidColorBrush* brush = gChannelBrushes[c].Get();
        FormatReadingText(c, TopOf(c), unit, text, sizeof text);
        SetChildText(maxY, i, text, nullptr);
        SetChildTextColour(maxY, i, brush, 0);
        SetChildVisible(maxY, i, 1);
        FormatReadingText(c, BottomOf(c), unit, text, sizeof text);
        SetChildText(minY, i, text, nullptr);
        SetChildTextColour(minY, i, brush, 0);
        SetChildVisible(minY, i, 1);
    }
}

void Page_XY::ApplyPlotColours() {
    if (auto background = Get<IXRRectangle>(kXy_recgrdXY_0)) background->SetFill(gBackgroundBrush.Get());
    SetPanelBackgroundColour(Get<IXRGrid>(kXy_grdMesureXY), gBackgroundBrush.Get(), 0);
    auto banner = Get<IXRGrid>(kXy_grdPlay);
    SetPanelBackgroundColour(banner, gBackgroundBrush.Get(), 0);
    SetChildTextColour(banner, 0, gForegroundBrush.Get(), 0);
    SetChildTextColour(banner, 1, gForegroundBrush.Get(), 0);
    auto grid = Get<IXRGrid>(kXy_grdReticule);
    for (int i = 0; i < kReticuleLines; ++i) SetChildStroke(grid, i, gForegroundBrush.Get(), 0);
    ShowBackgroundPicture();
}

void Page_XY::ShowBackgroundPicture() {
    auto image = Get<IXRImage>(kXy_imgXYBMP);
    if (gSavedState.CustomGrid != 1) {
        SetImageVisible(image, 0);
        return;
    }
    // The folder and the file come from the saved state: the file layer
    // resolves the path, and refuses one that climbs out of its medium or
    // runs past its room.
    char folder[sizeof gSavedState.FileWindowPath + 1] = "";
    // Each buffer is one byte longer than its saved field and filled with zeros, so a field
    // without a terminator still ends properly after the memcpy.
    char file[sizeof gSavedState.FileWindowName + 1] = "";
    std::memcpy(folder, gSavedState.FileWindowPath, sizeof gSavedState.FileWindowPath);
    std::memcpy(file, gSavedState.FileWindowName, sizeof gSavedState.FileWindowName);
    char path[sizeof folder + sizeof file + 32];
    // The mask keeps the medium index at 0 or 1, whatever value the variable holds.
    const int written = std::snprintf(path, sizeof path, "%s%s%s", gMediaRoots[gFileManagerMedium & 1],
                                      folder, file);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // snprintf returns a negative number on error and the full length when the text did not fit,
    // so a path cut short is refused here. So is one containing "..". Both end like an unreadable
    // picture: image hidden, error message shown.
    const bool fits = written > 0 && static_cast<size_t>(written) < sizeof path && std::strstr(path, "..") == nullptr;
    if (!fits || !DecodeXyPicture(ReadPictureFile(path), &width, &height, &pixels)) {
        SetImageVisible(image, 0);
        ShowErrorMessage(Tr(kTxtFichierManquant));
        return;
    }
    XRPtr<IXRWriteableBitmap> bitmap = XRMake<IXRWriteableBitmap>();
    uint32_t* target = nullptr;
    // The tests run from left to right, so the bitmap is initialised only if it and the image
    // element exist, and the pixels are asked for only after that. A failure here hides the image
    // without a message.
    if (!bitmap || !image || FAILED(bitmap->Init(width, height)) || FAILED(bitmap->GetPixels(&target)) || !target) {
        SetImageVisible(image, 0);
        return;
    }
    bitmap->Lock();
    // The copy is one block: the decoded rows are packed and the bitmap was made with the same
    // width and height.
    std::memcpy(target, pixels.data(), pixels.size() * sizeof(uint32_t));
    bitmap->Invalidate();
    bitmap->Unlock();
    // The image becomes visible only once it has accepted the new source; otherwise it is hidden,
    // so no earlier picture stays on show.
    SetImageVisible(image, SUCCEEDED(image->SetSource(bitmap.Get())) ? 1 : 0);
}

void Page_XY::UpdateMeasurePanel() {
    auto panel = Get<IXRGrid>(kXy_grdMesureXY);
    // The panel shows live readings, so it is hidden while a stored acquisition is on show, even
    // with the numeric display switched on.
    if (gSetup.NumericDisplay != 1 || gStoredAcquisitionShown != 0) {
        SetElementVisible(panel.Get(), 0);
        return;
    }
    SetElementVisible(panel.Get(), 1);
    // The margins come from the globals that OnMeasurePanelMove writes, which puts the panel back
    // where it was last dragged.
    SetMargin(panel.Get(), gXyMeasurePanelMargin[0], gXyMeasurePanelMargin[1], gXyMeasurePanelMargin[2],
              gXyMeasurePanelMargin[3]);
    for (int i = 0; i < kPanelLines; ++i) {
        const int c = XyPanelLineChannel(gSetup.RecordedChannels, gSetup.CursorChannel, i);
        SetChildVisible(panel, i, c >= 0 ? 1 : 0);
        if (c >= 0) SetChildTextColour(panel, i, gChannelBrushes[c].Get(), 0);
    }
    WriteMeasurePanel();
}

XRPoint Page_XY::ToPlotCoordinates(const XRMouseEventArgs* args) {
    auto plot = Get<IXRGrid>(kXy_grdXY);
    // The pointer is taken relative to the whole plot grid, then moved to the square's origin.
    // With a left margin of 50 and an X scale 30 high, (130, 80) becomes (80, 50). Points left of
    // or above the square come out negative.
    XRPoint p = args->GetPosition(plot.Get());
    p.x -= MarginOf(Get<IXRGrid>(kXy_grdVoieXY).Get()).left;
    p.y -= ActualHeight(Get<IXRGrid>(kXy_grdEchelleX).Get());
    return p;
}

HRESULT Page_XY::OnMeasurePanelDown(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // With the mouse captured, the moves and the release still arrive when the pointer runs ahead
    // of the panel.
    if (auto panel = Get<IXRGrid>(kXy_grdMesureXY)) panel->CaptureMouse();
    measurePanelDragging = 1;
    const XRPoint p = ToPlotCoordinates(args);
    lastPointerX = p.x;
    lastPointerY = p.y;
    return S_OK;
}

HRESULT Page_XY::OnMeasurePanelUp(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (auto panel = Get<IXRGrid>(kXy_grdMesureXY)) panel->ReleaseMouseCapture();
    measurePanelDragging = 0;
    return S_OK;
}

HRESULT Page_XY::OnMeasurePanelMove(IXRDependencyObject* sender, XRMouseEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (measurePanelDragging != 1) return S_OK;
    auto panel = Get<IXRGrid>(kXy_grdMesureXY);
    auto plot = Get<IXRGrid>(kXy_grdXY);
    const XRPoint p = ToPlotCoordinates(args);
    const XRThickness margin = MarginOf(panel.Get());
    // The panel is kept inside the plot: with 400 and 100 as heights, a top of 280 moved by 50
    // stops at 300. The inner max keeps the upper bound from falling below 0, which std::clamp
    // does not allow, so a panel larger than the plot stays at 0.
    const float top = std::clamp(margin.top + (p.y - lastPointerY), 0.0f,
                                 std::max(0.0f, ActualHeight(plot.Get()) - ActualHeight(panel.Get())));
    const float left = std::clamp(margin.left + (p.x - lastPointerX), 0.0f,
                                  std::max(0.0f, ActualWidth(plot.Get()) - ActualWidth(panel.Get())));
    SetMargin(panel.Get(), left, top, 0, 0);
    gXyMeasurePanelMargin[0] = left;
    gXyMeasurePanelMargin[1] = top;
    gXyMeasurePanelMargin[2] = 0;
    gXyMeasurePanelMargin[3] = 0;
    // Each move is measured from the previous one, and the point is updated even when the panel
    // was held at an edge, so it follows at once when the pointer turns back.
    lastPointerX = p.x;
    lastPointerY = p.y;
    return S_OK;
}

// ---------------------------------------------------------------- cursors

void Page_XY::UpdateCursorChannelCaption() {
    char name[8];
    ShortName(gXyCursorChannel, name, sizeof name);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s %s", Tr(kTxtFtCurseursSurVoie), name);
    SetChildText(Get<IXRGrid>(kXy_grdBoutonsXY), 8, caption, nullptr);
    // Mode 0 measures along X with vertical cursors, when the chosen channel is the X channel.
    // Mode 1 measures along Y with horizontal ones. The mode must be set before the redraw, which
    // picks its direction and its pair of positions from it.
    gCursorMode = gSetup.CursorChannel != gXyCursorChannel ? 1 : 0;
    DrawCursorLine(0);
    DrawCursorLine(1);
    DrawMeasureArrow();
}

void Page_XY::ShowCursors() {
    const int shown = gXyCursorsShown != 0 ? 1 : 0;
    for (XyElement e : {kXy_plnCurseur1, kXy_plnCurseur2, kXy_plnMesure})
        SetPolylineVisible(Get<IXRPolyline>(e), shown);
    SetTextBlockVisible(Get<IXRTextBlock>(kXy_txtCurseurXY).Get(), shown);
    if (shown) {
        // Hidden lines are not kept up to date, so showing them redraws both, then the arrow that
        // reads their points.
        DrawCursorLine(0);
        DrawCursorLine(1);
        DrawMeasureArrow();
    }
}

namespace {

struct PlotFrame {
    float left;
    float top;
    float size;
};

// The line gets a fresh collection in one step. If the collection cannot be made, the line keeps
// its old points.
void ReplacePoints(IXRPolyline* line, const XRPoint* points, int count) {
    if (!line) return;
    XRPtr<IXRPointCollection> collection = XRMake<IXRPointCollection>();
    if (!collection) return;
    for (int i = 0; i < count; ++i) collection->Add(&points[i]);
    line->SetPoints(collection.Get());
}

void SetDashes(IXRPolyline* line, bool solid) {
    if (!line) return;
    XRPtr<IXRDoubleCollection> dashes = XRMake<IXRDoubleCollection>();
    if (!dashes) return;
    if (solid) {
        // A dash of 1 with a gap of 0 draws an unbroken line. The single 2 in the other branch
        // repeats as dash and gap alike.
        dashes->Add(1.0f);
        dashes->Add(0.0f);
    } else {
        dashes->Add(2.0f);
    }
    line->SetStrokeDashArray(dashes.Get());
}

// A negative which asks for the last point, any other value for the first. A missing line or an
// empty collection gives (0, 0).
XRPoint FirstPoint(IXRPolyline* line, int which) {
    XRPoint p{};
    XRPtr<IXRPointCollection> points;
    if (!line || FAILED(line->GetPoints(&points)) || !points) return p;
    int count = 0;
    points->GetCount(&count);
    if (count > 0) points->GetItem(which < 0 ? count - 1 : 0, &p);
    return p;
}

}  // namespace

void Page_XY::DrawCursorLine(int n) {
    const float s = gXyPlotSize;
    if (gXyCursorsShown == 0 || s == 0.0f || n < 0 || n > 1) return;
    const float left = MarginOf(Get<IXRGrid>(kXy_grdVoieXY).Get()).left + 1;
    const float top = ActualHeight(Get<IXRGrid>(kXy_grdEchelleX).Get()) + MarginOf(Get<IXRGrid>(kXy_grdVoieXY).Get()).top;
    XRPoint points[2];
    if (gCursorMode == 0) {
        // Positions 0 and 1 belong to the vertical cursors, 2 and 3 to the horizontal ones, in
        // thousandths of the side: 250 on a side of 400 lies 100 from the left edge.
        const float x = left + s * gCursorPositions[n] / 1000.0f;
        points[0] = {x, top};
        points[1] = {x, top + s};
    } else {
        const float y = top + s * gCursorPositions[2 + n] / 1000.0f;
        points[0] = {left, y};
        points[1] = {left + s, y};
    }
    auto one = Get<IXRPolyline>(kXy_plnCurseur1);
    auto two = Get<IXRPolyline>(kXy_plnCurseur2);
    ReplacePoints(n == 0 ? one.Get() : two.Get(), points, 2);
    // gActiveCursor runs from 0 to 3, with the mode's base of 0 or 2 included; its low bit names
    // the line. Both dash patterns are set even though one line moved, because the active cursor
    // may have changed as well.
    const int active = gActiveCursor & 1;
    SetDashes(one.Get(), active == 0);
    SetDashes(two.Get(), active == 1);
}

void Page_XY::DrawMeasureArrow() {
    const float s = gXyPlotSize;
    if (gXyCursorsShown == 0 || s == 0.0f) return;
    const float a = kArrowHead;
    const float h = a / 2;
    const float left = MarginOf(Get<IXRGrid>(kXy_grdVoieXY).Get()).left + 1;
    const float scaleHeight = ActualHeight(Get<IXRGrid>(kXy_grdEchelleX).Get());
    // The ends come from the drawn lines, not from the stored positions, so DrawCursorLine has to
    // run for a changed cursor before this.
    const XRPoint p1 = FirstPoint(Get<IXRPolyline>(kXy_plnCurseur1).Get(), 0);
    const XRPoint p2 = FirstPoint(Get<IXRPolyline>(kXy_plnCurseur2).Get(), 0);
    XRPoint points[10];
    if (gCursorMode == 0) {
        // This height already includes the X scale above the square, hence the limits.
        // gXyMeasureLineX in the other branch counts from the square's left edge, so left is added
        // there.
        const float y = std::clamp(gXyMeasureLineY, scaleHeight, scaleHeight + s);
        float x1 = std::min(p1.x, p2.x) + 2;
        float x2 = std::max(p1.x, p2.x) - 2;
        // One stroke draws both heads: shaft, barb, tip, barb, back to the shaft, then across to
        // the other side. With cursors at 100 and 300 the tips lie at 102 and 298 and the shaft
        // runs from 107 to 293. min and max keep this right when the cursors have crossed.
        const XRPoint arrow[10] = {{x1 + a, y}, {x1 + a, y - h}, {x1, y},     {x1 + a, y + h}, {x1 + a, y},
                                   {x2 - a, y}, {x2 - a, y - h}, {x2, y},     {x2 - a, y + h}, {x2 - a, y}};
        std::copy(arrow, arrow + 10, points);
    } else {
        const float x = std::clamp(left + gXyMeasureLineX, 0.0f, left + s);
        float y1 = std::min(p1.y, p2.y) + 2;
        float y2 = std::max(p1.y, p2.y) - 2;
        const XRPoint arrow[10] = {{x, y1 + a}, {x - h, y1 + a}, {x, y1}, {x + h, y1 + a}, {x, y1 + a},
                                   {x, y2 - a}, {x - h, y2 - a}, {x, y2}, {x + h, y2 - a}, {x, y2 - a}};
        std::copy(arrow, arrow + 10, points);
    }
    ReplacePoints(Get<IXRPolyline>(kXy_plnMesure).Get(), points, 10);
    UpdateCursorDeltaText();
}

void Page_XY::UpdateCursorDeltaText() {
    auto arrow = Get<IXRPolyline>(kXy_plnMesure);
    auto text = Get<IXRTextBlock>(kXy_txtCurseurXY);
    if (!text) return;
    const XRPoint p0 = FirstPoint(arrow.Get(), 0);
    const XRPoint p9 = FirstPoint(arrow.Get(), -1);
    // The format calls below take no channel, just the buffer, so the channel to measure is set
    // beforehand.
    gCursorChannel = static_cast<uint8_t>(gXyCursorChannel);
    char delta[96] = "";
    {
        // The difference reads the channel scales the main loop writes.
        OsMutexLock data(gDataMutex, kGeometryDataWaitMs);
        // While the data stays busy the previous text and its place remain; the next redraw of the
        // arrow tries again.
        if (!data.held()) return;
        if (gCursorMode == 0) {
            FormatCursorDeltaX(delta);
        } else {
            FormatCursorDeltaY(delta);
        }
    }
    // The sign, then the engine's 8-bit text.
    char16_t wide[112];
    AnsiToWide(wide, 112, delta);
    // The Greek delta is added as a wide character after the conversion, since the formatted text
    // is 8-bit.
    std::u16string full = u"\u0394";
    full += wide;
    text->SetText(full.c_str());
    const float s = gXyPlotSize;
    const float w = ActualWidth(text.Get());
    const float h = ActualHeight(text.Get());
    float left = 0;
    float top = 0;
    if (gCursorMode == 0) {
        // The text is centred between the arrow's first and last point: 107 and 293 with a width
        // of 40 give 180. It is then held within the side, and placed 2 above the arrow.
        left = std::clamp((p0.x + p9.x - w) / 2, 0.0f, std::max(0.0f, s - w));
        top = std::max(p0.y, ActualHeight(Get<IXRGrid>(kXy_grdEchelleX).Get())) - 2 - h;
    } else {
        left = p0.x + 2;
        // For a vertical arrow the text stands 2 to its right. The right-hand limit is applied
        // last, so it wins over the minimum of h when the square is too narrow for both.
        if (left < h) left = h;
        if (left > s - w) left = s - w;
        top = (p0.y + p9.y - h) / 2;
    }
    SetMargin(text.Get(), left, top, 0, 0);
}

HRESULT Page_XY::OnPlotPointerDown(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // In full screen a touch does nothing but leave it; no cursor moves.
    if (gFullScreen == 1) {
        LeaveFullScreen();
        return S_OK;
    }
    const float s = gXyPlotSize;
    if (gXyCursorsShown == 0 || s == 0.0f) return S_OK;
    if (auto element = dynamic_cast<IXRUIElement*>(sender)) element->CaptureMouse();
    const XRPoint p = ToPlotCoordinates(args);
    // A touch right of or below the square starts no drag. One slightly left of or above it does,
    // and its negative position is brought to 0 when stored.
    if (p.x > s || p.y > s) return S_OK;
    pointerDragging = 1;
    // The touch in thousandths of the side, along the axis the mode measures: 100 on a side of 400
    // gives 250.
    const int position = static_cast<int>(1000.0f * (gCursorMode == 0 ? p.x : p.y) / s);
    const int base = gCursorMode == 0 ? 0 : 2;
    const int active =
        XyActiveCursorAfterTouch(position, gCursorPositions[base], gCursorPositions[base + 1], gActiveCursor & 1);
    gActiveCursor = static_cast<uint8_t>(base + active);
    // The chosen cursor moves to the touch at once. With cursors at 240 and 700 and cursor 1
    // active, a touch at 250 selects cursor 0 and puts it at 250.
    gCursorPositions[base + active] = static_cast<uint16_t>(std::clamp(position, 0, 1000));
    DrawCursorLine(active);
    DrawMeasureArrow();
    return S_OK;
}

HRESULT Page_XY::OnPlotPointerMove(IXRDependencyObject* sender, XRMouseEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const float s = gXyPlotSize;
    if (gXyCursorsShown == 0 || pointerDragging == 0 || s == 0.0f) return S_OK;
    const XRPoint p = ToPlotCoordinates(args);
    // The pointer is limited before scaling, so a drag beyond an edge leaves the cursor at 0 or
    // 1000, and the cast to 16 bits always fits.
    const float along = std::clamp(gCursorMode == 0 ? p.x : p.y, 0.0f, s);
    const int base = gCursorMode == 0 ? 0 : 2;
    const int active = gActiveCursor & 1;
    gCursorPositions[base + active] = static_cast<uint16_t>(1000.0f * along / s);
    DrawCursorLine(active);
    DrawMeasureArrow();
    return S_OK;
}

HRESULT Page_XY::OnPlotPointerUp(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (gXyCursorsShown == 0) return S_OK;
    if (auto element = dynamic_cast<IXRUIElement*>(sender)) element->ReleaseMouseCapture();
    pointerDragging = 0;
    const int base = gCursorMode == 0 ? 0 : 2;
    // Lifting hands the turn to the other cursor of the pair, 0 to 1 or 2 to 3, so two touches far
    // from both lines place one cursor each.
    gActiveCursor = static_cast<uint8_t>(base + (1 - (gActiveCursor & 1)));
    return S_OK;
}

HRESULT Page_XY::OnMeasureLineDown(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (auto element = dynamic_cast<IXRUIElement*>(sender)) element->CaptureMouse();
    const XRPoint p = ToPlotCoordinates(args);
    // The last pointer position is shared with the value panel's drag, and pointerDragging with
    // the cursor drag, so each press sets its start afresh.
    lastPointerX = p.x;
    lastPointerY = p.y;
    pointerDragging = 1;
    return S_OK;
}

HRESULT Page_XY::OnMeasureLineUp(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (auto element = dynamic_cast<IXRUIElement*>(sender)) element->ReleaseMouseCapture();
    pointerDragging = 0;
    return S_OK;
}

HRESULT Page_XY::OnMeasureLineMove(IXRDependencyObject* sender, XRMouseEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (pointerDragging != 1) return S_OK;
    const XRPoint p = ToPlotCoordinates(args);
    // The arrow moves only across its own direction: up and down between vertical cursors,
    // sideways between horizontal ones. The other distance is 0, so that coordinate is merely
    // limited again.
    const float dx = gCursorMode == 1 ? p.x - lastPointerX : 0.0f;
    const float dy = gCursorMode == 0 ? p.y - lastPointerY : 0.0f;
    gXyMeasureLineX = std::clamp(gXyMeasureLineX + dx, 0.0f, static_cast<float>(gXyPlotSize));
    // The limit is the whole plot height because this value includes the X scale; DrawMeasureArrow
    // narrows it to the square when drawing.
    gXyMeasureLineY = std::clamp(gXyMeasureLineY + dy, 0.0f, ActualHeight(Get<IXRGrid>(kXy_grdXY).Get()));
    DrawMeasureArrow();
    lastPointerX = p.x;
    lastPointerY = p.y;
    return S_OK;
}

HRESULT Page_XY::OnMeasureLineSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // The text is placed from the arrow's ends, so it is written and placed again when the arrow's
    // size changes.
    UpdateCursorDeltaText();
    return S_OK;
}
