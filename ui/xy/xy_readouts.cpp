// The XY page's window timer, its tiles and logic lamps, the value panel's
// lines and the display-page steps.
#include <cstdio>
#include <cstring>

#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/trace_ring.h"
#include "core/channel_print_format.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/trace_view.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "ui/xy/page_xy.h"

namespace {

constexpr uint32_t kXyTimer = 8;
constexpr uint32_t kReadoutWaitMs = 10;
constexpr uint32_t kPageStepWaitMs = 20;
constexpr uint32_t kTileDataWaitMs = 100;
// RefreshReadouts runs only once the tick counter has reached this value, and the counter restarts
// at 0. Five ticks count up and the sixth refreshes, so the tiles update on every sixth tick that
// gets past the timer's early returns.
constexpr int kReadoutEvery = 5;
constexpr int kLogicLamps = 12;
constexpr int kPanelLines = 10;

bool TenChannelModel() { return gTenChannelVariant != 0; }

// Takes a private copy so that the page mutex is held only for the memcpy and not during
// formatting. On false, whether from a missing mutex, a timeout or a failed release, the caller
// must not use the array. The array has one entry more than there are slots, and RefreshReadouts
// reads that last entry separately.
bool CopySlots(uint32_t waitMs, int32_t slots[kXySlotCount + 1]) {
    if (!gXyPageMutex || OsWaitForMutex(gXyPageMutex, waitMs) != kOsWaitSignaled) return false;
    std::memcpy(slots, gXyPageChannelSlots, sizeof gXyPageChannelSlots);
    return OsReleaseMutex(gXyPageMutex);
}

// A channel outside 0 to kChannelSlots - 1 yields an empty string, so the range test must stay
// ahead of the narrowing cast: 256 would otherwise wrap to 0 and get channel 0's label.
void ShortName(int channel, char* out, size_t size) {
    char label[8] = "";
    if (channel >= 0 && channel < kChannelSlots) FormatChannelLabel(label, static_cast<uint8_t>(channel));
    std::snprintf(out, size, "%s", label);
}

void SetTileTexts(const XRPtr<IXRGrid>& tile, const char* label, const char* value, const char* unit) {
    SetChildText(tile, 1, label, nullptr);
    SetChildText(tile, 2, value, nullptr);
    SetChildText(tile, 3, unit, nullptr);
}

// The value of a recorded channel as the tiles show it, and its unit.
void FormatLiveValue(int channel, char* value, size_t valueSize, char* unit, size_t unitSize) {
    char text[64] = "";
    FormatRawWithLimits(text, channel, gChannelValues[channel], 0, 1);
    std::snprintf(value, valueSize, "%s", text);
    char prefixed[32] = "";
    AppendPrefixAndUnit(prefixed, channel, gScaleExponent[channel]);
    std::snprintf(unit, unitSize, "%s", prefixed);
}

}  // namespace

int XyPanelLineChannel(const ChannelSet& recorded, int xChannel, int line) {
    int found = 0;
    for (int c = 0; c < kChannelSlots; ++c) {
        if (c == xChannel || ChannelSetHas(recorded, c) == 0) continue;
        if (found == line) return c;
        ++found;
    }
    return -1;
}

void Page_XY::OnRefreshTimer(HostWindow*, uint32_t) {
    // The timer ends itself on the first tick after another page becomes current, and clears the
    // page pointer so that nothing later reaches the old page through it.
    if (gCurrentPageId != kXyPageId) {
        KillUiTimer(kXyTimer);
        gXyPage = nullptr;
        return;
    }
    Page_XY* page = LiveXyPage();
    if (!page || gXyPlotSize == 0.0f) return;
    if (gXyTraceOn == 1 || gStoredAcquisitionShown == 1) DrawChannelPositionMarks();
    page->StepComputingBanner();
    if (gXyReadoutTicks >= kReadoutEvery) {
        page->RefreshReadouts();
        gXyReadoutTicks = 0;
    } else {
        ++gXyReadoutTicks;
    }
}

void Page_XY::RefreshReadouts() {
    // The lock taken below stays held until this method returns, so it also covers
    // WriteMeasurePanel, which takes no lock itself. The page mutex is taken inside the data lock
    // here, whereas StepDisplayPage releases it before asking for the data lock; keep it so,
    // because nesting them the other way round could deadlock.
    if (LiveXyPage() != this || !ModelPanel()) return;
    // Formatting reads the channel scales and the setup the main loop writes
    // under the data lock, and the values the tick stores under it.
    OsMutexLock data(gDataMutex, kTileDataWaitMs);
    if (!data.held()) return;
    if (gSetup.AnalysisMode == 1) return;
    const ChannelSet recorded = gSetup.RecordedChannels;
    int32_t slots[kXySlotCount + 1];
    if (!CopySlots(kReadoutWaitMs, slots)) return;
    for (int i = 0; i < gXyTileCount; ++i) {
        const int c = slots[i];
        auto tile = TileGrid(i);
        // When FunctionFlag is 0 and the extra slot entry is above 2, the last four tiles are
        // blanked: with ten tiles, only indexes 0 to 5 pass.
        const bool shown = recorded.FunctionFlag != 0 || slots[kXySlotCount] <= 2 || i <= gXyTileCount - 5;
        if (!shown || c < 0 || c >= kChannelSlots) {
            SetTileTexts(tile, "", "", "");
            continue;
        }
        char label[8];
        ShortName(c, label, sizeof label);
        std::strcat(label, " ");
        if (ChannelSetHas(recorded, c) == 0) {
            SetTileTexts(tile, label, "= Off", "-");
            continue;
        }
        char value[64];
        char unit[32];
        FormatLiveValue(c, value, sizeof value, unit, sizeof unit);
        SetTileTexts(tile, label, value, unit);
    }
    const uint16_t logicWord = gRawFrame[kTraceLogicWord];
    auto lamps = Get<IXRGrid>(TenChannelModel() ? kXy_grdValeurLogique : kXy_grdValeurLogiqueDMM);
    // Bit b drives child b, so a word of 0x005 lights lamps 0 and 2. A clear bit dims its lamp but
    // leaves it visible; bits 12 to 15 are ignored.
    for (int b = 0; b < kLogicLamps; ++b) SetChildOpacity(lamps, b, (logicWord >> b) & 1 ? 1.0f : 0.15f);
    WriteMeasurePanel();
}

void Page_XY::WriteMeasurePanel() {
    // The panel's lines name their channel, value and unit: the recorded
    // channels in order, the X channel left out.
    auto panel = Get<IXRGrid>(kXy_grdMesureXY);
    if (!IsElementVisible(panel)) return;
    const ChannelSet recorded = gSetup.RecordedChannels;
    for (int line = 0; line < kPanelLines; ++line) {
        const int c = XyPanelLineChannel(recorded, gSetup.CursorChannel, line);
        if (c < 0) continue;
        char name[8];
        ShortName(c, name, sizeof name);
        char value[64];
        char unit[32];
        FormatLiveValue(c, value, sizeof value, unit, sizeof unit);
        char text[128];
        std::snprintf(text, sizeof text, "%s %s %s %s", Tr(kTxtVoie), name, value, unit);
        SetChildText(panel, line, text, nullptr);
    }
}

// Takes its channels from the current display page, not from the page's slot copy, so a step must
// store the new page before calling this. Unrecorded channels are faded to a quarter opacity but
// keep their colour.
void Page_XY::ColourReadoutTiles() {
    DisplayPage page{};
    GetCurrentDisplayPage(&page);
    SetPanelBackgroundColour(Get<IXRGrid>(kXy_grdBargraph), gBackgroundBrush.Get(), 0);
    const ChannelSet recorded = gSetup.RecordedChannels;
    for (int i = 0; i < gXyTileCount; ++i) {
        const int c = page.SlotChannel[i];
        auto tile = TileGrid(i);
        if (c < 0 || c >= kChannelSlots) continue;
        for (int child = 1; child <= 3; ++child) SetChildTextColour(tile, child, gChannelBrushes[c].Get(), 0);
        SetElementOpacity(tile.Get(), ChannelSetHas(recorded, c) != 0 ? 1.0f : 0.25f);
    }
}

void Page_XY::ShowPageName(int32_t pageNumber) {
    char name[64] = "";
    GetDisplayPageName(pageNumber, name, sizeof name);
    SetChildText(Get<IXRGrid>(TenChannelModel() ? kXy_grdPageNavigation_1 : kXy_grdPageNavigation_0), 1, name, nullptr);
}

HRESULT Page_XY::OnReadoutTileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const int slot = TileSlotOf(sender);
    if (slot < 0) return S_OK;
    DisplayPage page{};
    GetCurrentDisplayPage(&page);
    const int c = page.SlotChannel[slot];
    OsMutexLock data(gDataMutex, kTileDataWaitMs);
    // A busy data lock or a click on the channel already used as X changes nothing and still
    // reports success.
    if (!data.held() || c == gSetup.CursorChannel) return S_OK;
    // Every negative channel is reduced to -1, the same argument StepDisplayPage passes.
    DrawYScale(c >= 0 ? c : -1);
    gSetup.MeterChannels.FunctionFlag = gSetup.RecordedChannels.FunctionFlag;
    return S_OK;
}

HRESULT Page_XY::OnToggleReadoutPanel(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    auto panel = ModelPanel();
    auto collapsed = Get<IXRGrid>(kXy_grdBargraphCollapsed);
    OsMutexLock data(gDataMutex, kTileDataWaitMs);
    if (!data.held()) return S_OK;
    // Hiding needs both the visible panel and the stored flag to agree. If they differ, for
    // instance a visible panel with flag 0, the click shows the panel and sets the flag to 1,
    // which brings them back in step.
    if (IsElementVisible(panel) && gSetup.NumericDisplay == 1) {
        SetElementVisible(panel.Get(), 0);
        SetElementVisible(collapsed.Get(), 1);
        SetLockedByte(&gSetup.NumericDisplay, 0);
    } else {
        SetElementVisible(collapsed.Get(), 0);
        SetElementVisible(panel.Get(), 1);
        SetLockedByte(&gSetup.NumericDisplay, 1);
    }
    return S_OK;
}

HRESULT Page_XY::OnPreviousPage(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    return StepDisplayPage(-1);
}

HRESULT Page_XY::OnNextPage(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    return StepDisplayPage(1);
}

HRESULT Page_XY::StepDisplayPage(int direction) {
    // The page's copy is taken first: a busy copy steps nothing, so the
    // display page and the slots the page shows never part.
    if (!gXyPageMutex || OsWaitForMutex(gXyPageMutex, kPageStepWaitMs) != kOsWaitSignaled) return E_INVALIDARG;
    DisplayPage page{};
    if (direction < 0) {
        PrevDisplayPage(&page);
    } else {
        NextDisplayPage(&page);
    }
    StoreDisplayPage(page);
    if (!OsReleaseMutex(gXyPageMutex)) return E_INVALIDARG;
    // Works from the local page copy, so the page mutex can already be free while the screen is
    // updated.
    ShowPageName(page.PageNumber);
    {
        // The inner scope releases the data lock before ResetSpecialChannelView runs. If the lock
        // is not obtained in time, the step still stands and only the recolouring and the Y scale
        // are skipped.
        OsMutexLock data(gDataMutex, kTileDataWaitMs);
        if (data.held()) {
            ColourReadoutTiles();
            DrawYScale(-1);
        }
    }
    ResetSpecialChannelView();
    return S_OK;
}
