/*
 * Holds one global set of brushes, polylines, point collections and phasor transforms for the
 * pages to draw with, and recolours or empties them in place. CreateSharedBrushes and
 * CreateTraceShapes fill the smart pointers; UpdateSharedBrushColours then copies the setup's
 * colour words into a local structure under the data lock and paints from that copy after the lock
 * is released. A brush stays the same object when its colour changes, so the elements that hold it
 * follow without being told. Until the first successful update a new brush has had no colour set
 * here.
 */
#include "ui/shell/shared_brushes.h"

#include <cstring>
#include <memory>

#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/app.h"
#include "ui/shell/host_window_hook.h"

// Entry i of each of these four arrays takes its colour from word i of the matching table in the
// setup image, so the order of the brushes is the order of the stored words.
XRPtr<IXRSolidColorBrush> gChannelBrushes[kChannelBrushCount];
XRPtr<IXRSolidColorBrush> gEpaColourBrushes[kEpaColourBrushCount];
XRPtr<IXRSolidColorBrush> gEpaItemBrushes[kEpaItemBrushCount];
XRPtr<IXRSolidColorBrush> gLogicBrushes[kLogicBrushCount];
XRPtr<IXRSolidColorBrush> gBackgroundBrush, gForegroundBrush, gDisplayColour3Brush, gDisplayColour4Brush;
XRPtr<IXRSolidColorBrush> gBackdropBrush, gColourDialogBrush, gBlackBrush, gRedBrush, gGreenBrush, gGreenBrush2,
    gBlueBrush, gWhiteBrush, gGreyBrush, gCyanBrush, gStatusLightBlueBrush, gStatusBlueBrush, gStatusLightRedBrush;
XRPtr<IXRSolidColorBrush> gBrushNormal, gBrushHighlight, gBrushOutOfRange, gBrushDefaultValue;
XRPtr<IXRRotateTransform> gPhasorRotations[kPhasorRotationCount];
XRPtr<IXRPolyline> gTracePolylines[kTracePolylineCount];
XRPtr<IXRPointCollection> gTracePoints[kTracePolylineCount];
XRPtr<IXRPolyline> gAuxTracePolylines[kAuxTracePolylineCount];
XRPtr<IXRPointCollection> gAuxTracePoints[kAuxTracePolylineCount];
XRPtr<IXRDoubleCollection> gAuxDashArrays[kAuxTracePolylineCount];
XRPtr<IXRPolyline> gLogicPolylines[kLogicPolylineCount];
XRPtr<IXRPointCollection> gLogicPoints[kLogicPolylineCount];
XRPtr<IXRRowDefinition> gLogicRowDefinitions[kLogicRowDefinitionCount];
XRPtr<IXRPolyline> gSparePolyline;
XRPtr<IXRPointCollection> gSparePoints;
uint8_t gTraceCurvesShown = 0;

namespace {

// Byte offsets of the colour tables in the setup image.
constexpr size_t kChannelColours = 10884;  // 256 words: 244 channels, then the 12 words after them
// The offsets are plain numbers, not offsetof: a field moved or resized ahead of a table in gSetup
// shifts the words read here with no compile error. The eight words of this table take bytes 22912
// to 22943.
constexpr size_t kEpaColours = 22912;
constexpr size_t kEpaItemColours = 23164;  // its first word is the Modbus port setting
constexpr size_t kLogicColours = 20160;
constexpr size_t kDisplayColours = 20080;  // background, drawing, two more

// One source of a brush: a word of the setup image or a constant.
struct ConstantBrush {
    // Address of the global smart pointer, not of a brush: the table can exist before any brush
    // does, and CreateSharedBrushes fills the pointers through it.
    XRPtr<IXRSolidColorBrush>* brush;
    uint32_t colour;
};
const ConstantBrush kConstantBrushes[] = {
    {std::addressof(gBackdropBrush), 0x000000},
    {std::addressof(gColourDialogBrush), 0x000000},
    {std::addressof(gBlackBrush), 0x000000},
    {std::addressof(gRedBrush), 0xFF0000},
    {std::addressof(gGreenBrush), 0x00FF00},
    {std::addressof(gGreenBrush2), 0x00FF00},
    {std::addressof(gBlueBrush), 0x0000FF},
    {std::addressof(gWhiteBrush), 0xFFFFFF},
    {std::addressof(gGreyBrush), 0x7F7F7F},
    {std::addressof(gCyanBrush), 0x00FFFF},
    {std::addressof(gStatusLightBlueBrush), 0xFF3C9FFF},
    {std::addressof(gStatusBlueBrush), 0xFF287ED4},
    {std::addressof(gStatusLightRedBrush), 0xFFFF3C3C},
    {std::addressof(gBrushNormal), 0xF2F4F6},
    {std::addressof(gBrushHighlight), 0xFFD23C},
    {std::addressof(gBrushOutOfRange), 0xFF6464},
    {std::addressof(gBrushDefaultValue), 0x7CE07C},
};
// Paired by index with the four words at kDisplayColours, so a change of order here swaps colours
// on the screen.
XRPtr<IXRSolidColorBrush>* const kDisplayBrushes[] = {
    std::addressof(gBackgroundBrush),
    std::addressof(gForegroundBrush),
    std::addressof(gDisplayColour3Brush),
    std::addressof(gDisplayColour4Brush),
};

// The setup's colour words, read whole under the data lock.
struct SetupColours {
    uint32_t channel[kChannelBrushCount];
    uint32_t epa[kEpaColourBrushCount];
    uint32_t item[kEpaItemBrushCount];
    uint32_t logic[kLogicBrushCount];
    uint32_t display[4];
};

// Nothing checks the range: offset plus 4 * count bytes must lie within gSetup.
void ReadWords(const uint8_t* image, size_t offset, uint32_t* words, size_t count) {
    std::memcpy(words, image + offset, count * sizeof(uint32_t));
}

// One hold of the lock covers all five tables, so the colours belong to a single state of the
// setup. On false the structure is left unfilled and must not be used.
bool ReadSetupColours(SetupColours* colours) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return false;
    const auto* image = reinterpret_cast<const uint8_t*>(&gSetup);
    ReadWords(image, kChannelColours, colours->channel, kChannelBrushCount);
    ReadWords(image, kEpaColours, colours->epa, kEpaColourBrushCount);
    ReadWords(image, kEpaItemColours, colours->item, kEpaItemBrushCount);
    ReadWords(image, kLogicColours, colours->logic, kLogicBrushCount);
    ReadWords(image, kDisplayColours, colours->display, 4);
    return true;
}

template <size_t N>
void MakeAll(XRPtr<IXRSolidColorBrush> (&brushes)[N]) {
    for (auto& brush : brushes) brush = XRMake<IXRSolidColorBrush>();
}

// N comes from the brush array, so words must hold at least as many entries. A failed
// SetBrushColor is passed over and the remaining brushes are still coloured.
template <size_t N>
void ColourAll(XRPtr<IXRSolidColorBrush> (&brushes)[N], const uint32_t* words) {
    for (size_t i = 0; i < N; ++i) SetBrushColor(words[i], brushes[i].Get());
}

}  // namespace

HRESULT SetBrushColor(uint32_t colour, IXRSolidColorBrush* brush) {
    if (!brush) return E_FAIL;
    uint32_t argb = 0;
    ToOpaqueArgb(colour, &argb);
    return brush->SetColor(argb);
}

void CreateTraceShapes() {
    for (int i = 0; i < kTracePolylineCount; ++i) {
        gTracePolylines[i] = XRMake<IXRPolyline>();
        gTracePoints[i] = XRMake<IXRPointCollection>();
        // Joined once here, so adding to or clearing gTracePoints[i] is enough to change what the
        // polyline draws.
        gTracePolylines[i]->SetPoints(gTracePoints[i].Get());
    }
    for (int i = 0; i < kAuxTracePolylineCount; ++i) {
        gAuxTracePolylines[i] = XRMake<IXRPolyline>();
        gAuxTracePoints[i] = XRMake<IXRPointCollection>();
        gAuxDashArrays[i] = XRMake<IXRDoubleCollection>();
        // A dash of 5 and a gap of 5, measured in multiples of the stroke thickness.
        gAuxDashArrays[i]->Add(5);
        gAuxDashArrays[i]->Add(5);
        gAuxTracePolylines[i]->SetStrokeDashArray(gAuxDashArrays[i].Get());
    }
    // Polyline and collection are only created side by side, as for the auxiliary traces above:
    // without a SetPoints call elsewhere, points put in the collection do not show.
    for (int i = 0; i < kLogicPolylineCount; ++i) {
        gLogicPolylines[i] = XRMake<IXRPolyline>();
        gLogicPoints[i] = XRMake<IXRPointCollection>();
    }
    for (auto& row : gLogicRowDefinitions) row = XRMake<IXRRowDefinition>();
    gSparePolyline = XRMake<IXRPolyline>();
    gSparePoints = XRMake<IXRPointCollection>();
}

// A second call would put new objects in the pointers, and elements still holding the old brushes
// would no longer follow a recolouring.
void CreateSharedBrushes() {
    MakeAll(gChannelBrushes);
    MakeAll(gEpaColourBrushes);
    MakeAll(gEpaItemBrushes);
    MakeAll(gLogicBrushes);
    for (XRPtr<IXRSolidColorBrush>* brush : kDisplayBrushes) *brush = XRMake<IXRSolidColorBrush>();
    for (const ConstantBrush& constant : kConstantBrushes) *constant.brush = XRMake<IXRSolidColorBrush>();
    for (auto& rotation : gPhasorRotations) rotation = XRMake<IXRRotateTransform>();
}

void UpdateSharedBrushColours() {
    if (!OnUserInterfaceThread()) {
        // Returns at once; the colours change only when the window handles the message, so a
        // caller on another thread cannot count on them yet.
        PostMainWindowMessage(kWmRecolourBrushes, 0, 0);
        return;
    }
    SetupColours colours;
    // With the lock busy no brush is touched, the fixed ones included, and the earlier colours
    // stay until the next call.
    if (!ReadSetupColours(&colours)) return;
    ColourAll(gChannelBrushes, colours.channel);
    ColourAll(gEpaColourBrushes, colours.epa);
    ColourAll(gEpaItemBrushes, colours.item);
    ColourAll(gLogicBrushes, colours.logic);
    for (size_t i = 0; i < 4; ++i) SetBrushColor(colours.display[i], kDisplayBrushes[i]->Get());
    // The fixed brushes are given as the runtime reads colours already.
    for (const ConstantBrush& constant : kConstantBrushes) {
        IXRSolidColorBrush* brush = constant.brush->Get();
        // Forces full opacity: 0xFF0000 becomes 0xFFFF0000, while 0xFF3C9FFF, which has its alpha
        // already, is unchanged.
        if (brush != nullptr) brush->SetColor(constant.colour | 0xFF000000u);
    }
}

// Empties the point collections and keeps the polylines, so the elements stay where a page placed
// them. Only the first ten traces and the logic curves are cleared; the null checks allow a call
// before CreateTraceShapes.
void HideTracePolylines() {
    gTraceCurvesShown = 0;
    for (int i = 0; i < 10; ++i)
        if (gTracePoints[i]) gTracePoints[i]->Clear();
    for (auto& points : gLogicPoints)
        if (points) points->Clear();
}
