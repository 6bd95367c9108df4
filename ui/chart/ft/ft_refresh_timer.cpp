// The F(t) page's window timer and what it refreshes without a touch: the
// read-out rows, the cursor values, the tiles, the trace step and the
// deferred redraws.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/trace_ring.h"
#include "core/instrument_locks.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/unit_texts.h"
#include "core/channel_print_format.h"
#include "core/value_format.h"
#include "acquisition/frame_records.h"
#include "display/channel_texts.h"
#include "display/cursor_readouts.h"
#include "display/display_controls.h"
#include "display/readout_rows.h"
#include "display/trace_cursors.h"
#include "display/trace_renderer.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/app.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int kFtPageId = 10;
// The slow count runs from 0 to 10 and the work is done on the pass that finds it at 10, so the
// tiles are refreshed on every eleventh timer tick.
constexpr int kSlowSteps = 10;
constexpr int kReviewRefreshTicks = 10;
constexpr uint8_t kCursorRefreshCountdown = 50;  // 50 slow passes of 5 ms: 250 ms
constexpr uint32_t kReadoutWaitMs = 10;
constexpr uint32_t kTileWaitMs = 100;
constexpr int kLastKindLabel = 18;
constexpr int kKindRms = 17;
constexpr int kLogicLamps = 12;

// The slots and the page number under the page mutex; false when it could
// not be had within waitMs or not be given back.
bool CopySlots(uint32_t waitMs, int32_t slots[kFtSlotCount + 1]) {
    if (OsWaitForMutex(gFtPageMutex, waitMs) != kOsWaitSignaled) return false;
    // The source sets the number of bytes, so gFtPageChannelSlots must not outgrow the
    // kFtSlotCount + 1 words the callers provide. The last word, slots[kFtSlotCount], is the page
    // number, copied under the same hold so that it matches the channels.
    std::memcpy(slots, gFtPageChannelSlots, sizeof gFtPageChannelSlots);
    return OsReleaseMutex(gFtPageMutex);
}

// A negative or out-of-range channel gives an empty string, so callers may pass an empty slot as
// it stands. A longer label is cut to fit size.
void ShortName(int channel, char* out, size_t size) {
    char label[8] = "";
    if (channel >= 0 && channel < kChannelSlots) FormatChannelLabel(label, static_cast<uint8_t>(channel));
    std::snprintf(out, size, "%s", label);
}

// Tiles FA1 to FA4 stay blank on a module page unless the function
// channels are recorded.
bool TileShowsItsChannel(int tile, int32_t pageNumber) {
    // Pages 3 and up are the module pages, and the blanked tiles are the last four. With 10 tiles,
    // for example, the limit is 5: tiles 0 to 5 show and tiles 6 to 9 stay blank.
    return gSetup.RecordedChannels.FunctionFlag != 0 || pageNumber < 3 || tile <= gFtTileCount - 5;
}

void SetTileTexts(const XRPtr<IXRGrid>& tile, const char* label, const char* value, const char* unit) {
    SetChildText(tile, 1, label, nullptr);
    SetChildText(tile, 2, value, nullptr);
    SetChildText(tile, 3, unit, nullptr);
}

bool ModelPanelVisible(Page_Ft* page) {
    return IsElementVisible(page->Get<IXRGrid>(gTenChannelVariant != 0 ? kFt_grdBargraph10 : kFt_grdBargraph));
}

// A '1' lights the lamp, a '0' dims it and another character hides it. The text may be shorter
// than 12 states: the lamp at its terminator is hidden and the loop stops there, before it would
// read past the end.
void LogicLamps(Page_Ft* page, const char* states) {
    auto lamps = page->Get<IXRGrid>(gTenChannelVariant != 0 ? kFt_grdValeurLogique : kFt_grdValeurLogiqueDMM);
    for (int p = 0; p < kLogicLamps; ++p) {
        const char state = states[p];
        SetChildOpacity(lamps, p, state == '1' ? 1.0f : state == '0' ? 0.15f : 0.0f);
        if (state == '\0') break;
    }
}

}  // namespace

// Works in place: kept never passes i, so no character is overwritten before it is read. The
// terminator can land at text[n], so the buffer needs n + 1 bytes. With n = 7, "-12.50 mV" is read
// up to the space and becomes "-12.50".
void KeepDigitsAndPoints(char* text, int n) {
    int kept = 0;
    for (int i = 0; i < n && text[i] != '\0'; ++i) {
        const char c = text[i];
        // A sign that leads the number is kept: -12.50 mV reads -12.50.
        const bool sign = c == '-' && kept == 0;
        if (sign || std::isdigit(static_cast<unsigned char>(c)) || c == '.') text[kept++] = c;
    }
    text[kept] = '\0';
}

void ResetReviewWindowAction() { SetReviewWindow(-1); }

// Called by the page timer while gFtComputingShown is 1. At 100 % it clears that flag, which ends
// the calls, and zeroes the tick count so that the next computation again decides on its first
// tick whether to show the indication.
void Page_Ft::StepComputingProgress() {
    Page_Ft* page = LiveFtPage();
    if (!page) return;
    auto play = page->Get<IXRGrid>(kFt_grdPlay);
    const int percent = gComputingPercent;
    if (percent >= 100) {
        gFtComputingShown = 0;
        SetElementVisible(play.Get(), 0);
        gFtComputingTicks = 0;
        return;
    }
    char text[10];
    std::snprintf(text, sizeof text, "%d %%", percent);
    SetChildText(play, 1, text, nullptr);
    // A computation half done at the first tick never shows the indication.
    if (gFtComputingTicks == 0 && percent < 50) SetElementVisible(play.Get(), 1);
    ++gFtComputingTicks;
}

// Fast work runs on each tick: queued commits, read-out rows, the trace step, computing progress
// and the deferred redraw. The tiles and display requests wait for the slow pass at the end. Once
// another page is current, the timer kills itself and drops gFtPage, so it has to be started again
// when the page returns.
void Page_Ft::OnRefreshTimer(HostWindow*, uint32_t) {
    if (gCurrentPageId != kFtPageId) {
        KillUiTimer(kTimerFtRefresh);
        gFtPage = nullptr;
        return;
    }
    Page_Ft* page = LiveFtPage();
    if (!page) return;
    // A commit the page asked for inside the data lock, posted here without it.
    FlushSetupCommit();
    {
        // The labels and cursor values read the channel scales and the
        // setup the main loop writes under the data lock.
        OsMutexLock data(gDataMutex, kTileWaitMs);
        if (data.held()) RefreshValueLabels();
    }
    if (gStoredAcquisitionShown == 0) StepTraceDisplay(0);
    else FinishTraceRedraw();
    if (gFtComputingShown == 1) StepComputingProgress();
    // The tick count advances only while a redraw is pending, since the first test guards the
    // increment. Counting from 0, the eleventh tick is the first to exceed 10 and posts the
    // redraw.
    if (gFtReviewRefreshPending == 1 && ++gFtReviewRefreshTicks > kReviewRefreshTicks) {
        // A full queue keeps the request pending: the next tick tries again
        // rather than losing the redraw or blocking this thread.
        if (gUiActionCount < kUiActionSlots && PostUiAction(ResetReviewWindowAction)) {
            gFtReviewRefreshTicks = 0;
            gFtReviewRefreshPending = 0;
        }
    }
    // The countdown is reloaded before the lock is tried, so a busy data lock drops this refresh
    // until the countdown has run out again, instead of making every tick wait up to 100 ms.
    // Nothing in this routine lowers it.
    if (gTraceMemoireOpen == 0 && gFtRefreshCountdown == 0) {
        gFtRefreshCountdown = kCursorRefreshCountdown;
        OsMutexLock data(gDataMutex, kTileWaitMs);
        if (data.held() && gSetup.AnalysisMode != 0) {
            RefreshAnalysisCursorValues();
        } else if (data.held()) {
            RefreshCursorValues();
        }
    }
    if (gFtSlowTickCount < kSlowSteps) {
        ++gFtSlowTickCount;
        return;
    }
    // Both model panels share this refresh; while the panel of the current model is hidden, the
    // formatting and its lock are spared.
    if (ModelPanelVisible(page)) RefreshChannelTiles();
    gFtSlowTickCount = 0;
    // Requests such as the one OnBargraphToggleButton raises are served on the slow pass. A
    // partial display outside full screen reloads the whole page; the other cases redraw the
    // display in place.
    if (gFtDisplayRefreshRequest == 1) {
        if (gPartialDisplay == 1) {
            if (gFullScreen == 1) {
                RefreshDisplay();
            } else {
                ShowPage(kFtPageId);
            }
        } else {
            RefreshDisplay();
        }
        gFtDisplayRefreshRequest = 0;
    }
}

// Expects the data lock to be held by the caller, as OnRefreshTimer does. Rows from ReadoutCount
// up are not written and keep the text they had.
HRESULT Page_Ft::RefreshValueLabels() {
    Page_Ft* page = LiveFtPage();
    if (!page) return S_OK;
    auto rows = page->Get<IXRGrid>(kFt_grdCalculFt);
    const int count = std::min<int>(gSetup.ReadoutCount, 5);
    for (int i = 0; i < count; ++i) {
        const ReadoutRow row = gSetup.ReadoutRows[i];
        char title[64] = "";
        char value[64] = "";
        ComputeAndFormatReadoutRow(i, gFtCursorsShown, title, sizeof title, value, sizeof value);
        char name[8] = "";
        ShortName(row.Channel, name, sizeof name);
        // Labels exist up to kind 18; anything above borrows label 17. Kind 18 therefore shows its
        // own label and kind 19 shows that of 17.
        const int kind = row.MeasurementKind > kLastKindLabel ? kKindRms : row.MeasurementKind;
        char text[100];
        std::snprintf(text, sizeof text, "%s %s %s", name, TrVariant(kTxtFtKindLabels, kind), value);
        SetChildText(rows, i, text, nullptr);
    }
    return S_OK;
}

// Shows the cursor read-outs in the channel tiles when analysis mode is off: the T1, T2 and delta
// headers go to the grid, then each tile gets its difference as value and both cursor values as
// unit. The caller holds the data lock. A hidden grid, a busy slot copy or gCursorMode 1 leaves
// the old texts in place.
HRESULT Page_Ft::RefreshCursorValues() {
    Page_Ft* page = LiveFtPage();
    if (!page) return S_OK;
    auto grid = page->Get<IXRGrid>(kFt_grdMesureFt);
    if (!IsElementVisible(grid)) return S_OK;
    const ChannelSet recorded = gSetup.RecordedChannels;
    int32_t slots[kFtSlotCount + 1];
    if (!CopySlots(kReadoutWaitMs, slots)) return S_OK;
    if (gCursorMode == 1) return S_OK;
    // Fills the cursor texts read below, so it has to come first. The value arrays are indexed by
    // channel number here, whereas RefreshAnalysisCursorValues indexes them by the rank of the
    // shown item.
    ComputeCursorReadouts();
    char header[kReadoutLineSize + 4];
    const char* headers[3] = {gCursorT1Text, gCursorT2Text, gCursorDeltaText};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(header, sizeof header, " | %s", headers[i]);
        SetChildText(grid, i + 1, header, nullptr);
    }
    for (int i = 0; i < gFtTileCount; ++i) {
        const int channel = slots[i];
        auto tile = page->TileGrid(i);
        char label[8];
        ShortName(channel, label, sizeof label);
        // The appended space needs a byte of its own: the name may take at most six of the eight,
        // with the terminator last.
        std::strcat(label, " ");
        if (channel >= 0 && ChannelSetHas(recorded, channel)) {
            char t1[kReadoutCellSize];
            char t2[kReadoutCellSize];
            std::snprintf(t1, sizeof t1, "%s", gCursorT1Values[channel]);
            std::snprintf(t2, sizeof t2, "%s", gCursorT2Values[channel]);
            // Both values share one line, so their units are dropped: "12.50 mV" and "3.10 mV"
            // give "T1 12.50 T2 3.10". The seven characters examined have to hold the number.
            KeepDigitsAndPoints(t1, 7);
            KeepDigitsAndPoints(t2, 7);
            char unit[2 * kReadoutCellSize + 8];
            std::snprintf(unit, sizeof unit, "T1 %s T2 %s", t1, t2);
            SetTileTexts(tile, label, gCursorDiffTexts[channel], unit);
        } else {
            SetTileTexts(tile, label, "-", "-");
        }
        // Same rule as TileShowsItsChannel, applied last so that it overrides whatever the tile
        // was just given.
        if (gSetup.RecordedChannels.FunctionFlag == 0 && slots[kFtSlotCount] > 2 && i > gFtTileCount - 5)
            SetTileTexts(tile, "", "", "");
    }
    if (gSetup.LogicEnabled == 1) LogicLamps(page, gCursorLogicText);
    return S_OK;
}

// The analysis counterpart of RefreshCursorValues, also run under the caller's data lock. It fills
// a table with one row per analysis item, and does nothing unless the grid is visible, the cursors
// are shown and gCursorMode differs from 1.
HRESULT Page_Ft::RefreshAnalysisCursorValues() {
    Page_Ft* page = LiveFtPage();
    if (!page) return S_OK;
    auto grid = page->Get<IXRGrid>(kFt_grdMesureFt);
    if (!IsElementVisible(grid) || gFtCursorsShown != 1 || gCursorMode == 1) return S_OK;
    ComputeCursorReadouts();
    char text[kReadoutLineSize + 4];
    const char* headers[3] = {gCursorT1Text, gCursorT2Text, gCursorDeltaText};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(text, sizeof text, " | %s", headers[i]);
        // The table is stored by columns of 15 children, a header followed by 14 items. The T1, T2
        // and delta headers are therefore children 15, 30 and 45.
        SetChildText(grid, 15 * (i + 1), text, nullptr);
    }
    // k is the item's fixed row and j its rank among the shown items, because the cursor texts are
    // packed without gaps. With items 0 and 2 shown, item 2 takes its texts from index 1 but is
    // written in row 2.
    int j = 0;
    for (int k = 0; k < gSetup.AnalysisItemCount && k < 14; ++k) {
        if (!ChannelSetHasBit(gSetup.ShownItems, k)) continue;
        SetChildText(grid, k + 1, gCursorNameTexts[j], nullptr);
        const char* values[3] = {gCursorT1Values[j], gCursorT2Values[j], gCursorDiffTexts[j]};
        for (int c = 0; c < 3; ++c) {
            std::snprintf(text, sizeof text, " | %s", values[c]);
            // For k = 2 the name is child 3 and the three values are children 18, 33 and 48, each
            // in the column of its header.
            SetChildText(grid, k + 16 + 15 * c, text, nullptr);
        }
        ++j;
    }
    return S_OK;
}

// Fills the tiles with live values. Analysis mode, shown cursors and a stored record each divert
// it before that. StepDisplayPage calls it with the data lock already held, so it relies on the
// mutex letting its owner take it again.
HRESULT Page_Ft::RefreshChannelTiles() {
    Page_Ft* page = LiveFtPage();
    if (!page || !page->Get<IXRGrid>(gTenChannelVariant != 0 ? kFt_grdBargraph10 : kFt_grdBargraph)) return S_OK;
    // Formatting reads the channel scales and the setup the main loop writes
    // under the data lock, and the values the tick stores under it.
    OsMutexLock data(gDataMutex, kTileWaitMs);
    if (!data.held()) return S_OK;
    if (gSetup.AnalysisMode == 1) {
        const int shown = gCurrentPageId;
        if (shown != 6 && shown != 14) KillUiTimer(3);
        return S_OK;
    }
    // In this state the tiles belong to RefreshCursorValues; live values written here would
    // overwrite the cursor texts.
    if (gFtCursorsShown == 1 && gCursorMode == 0) return S_OK;
    if (gStoredAcquisitionShown == 1) {
        RefreshStoredTiles();
        return S_OK;
    }
    const ChannelSet recorded = gSetup.RecordedChannels;
    int32_t slots[kFtSlotCount + 1];
    // The page mutex is taken inside the data lock here. Code that needs both must not wait for
    // the data lock while holding the page mutex, or the two threads could block each other until
    // a wait runs out.
    if (!CopySlots(kTileWaitMs, slots)) return S_OK;
    // The values of the last slow pass and the logic word.
    uint16_t values[kFtSlotCount] = {};
    uint16_t logicWord = 0;
    for (int i = 0; i < kFtSlotCount; ++i)
        if (slots[i] >= 0 && slots[i] < kChannelSlots) values[i] = gChannelValues[slots[i]];
    logicWord = gRawFrame[kTraceLogicWord];
    for (int i = 0; i < gFtTileCount; ++i) {
        const int channel = slots[i];
        auto tile = page->TileGrid(i);
        if (!TileShowsItsChannel(i, slots[kFtSlotCount])) {
            SetTileTexts(tile, "", "", "");
            continue;
        }
        if (channel < 0) {
            SetTileTexts(tile, "", "", "");
            continue;
        }
        char label[8];
        ShortName(channel, label, sizeof label);
        std::strcat(label, " ");
        // A channel that is on the page but not recorded keeps its name and reads "= Off", while
        // an empty slot above is left wholly blank.
        if (!ChannelSetHas(recorded, channel)) {
            SetTileTexts(tile, label, "= Off", "-");
            continue;
        }
        char value[64] = "";
        FormatRawWithLimits(value, channel, values[i], 0, 1);
        char unit[32] = "";
        AppendPrefixAndUnit(unit, channel, gScaleExponent[channel]);
        SetTileTexts(tile, label, value, unit);
    }
    auto lamps = page->Get<IXRGrid>(gTenChannelVariant != 0 ? kFt_grdValeurLogique : kFt_grdValeurLogiqueDMM);
    auto numbers = page->Get<IXRGrid>(gTenChannelVariant != 0 ? kFt_grdNumeroLogique : kFt_grdNumeroLogiqueDMM);
    if (gSetup.LogicEnabled == 1) {
        // Bit k drives lamp k: a logic word of 5 lights lamps 0 and 2 and dims the other ten.
        for (int k = 0; k < kLogicLamps; ++k) SetChildOpacity(lamps, k, (logicWord >> k) & 1 ? 1.0f : 0.15f);
    } else {
        SetElementOpacity(lamps.Get(), 0.0f);
        SetElementOpacity(numbers.Get(), 0.0f);
        auto button = page->Get<IXRButton>(gTenChannelVariant != 0 ? kFt_btngrdLogique_4 : kFt_btngrdLogique_3);
        SetButtonEnabled(button, 0);
    }
    return S_OK;
}

// For a stored record without cursors there is no live value to show, so the tiles carry the
// channel name and dashes. It reads gSetup through TileShowsItsChannel and is called from
// RefreshChannelTiles under the data lock. An empty slot keeps the dashes without a name.
void Page_Ft::RefreshStoredTiles() {
    Page_Ft* page = LiveFtPage();
    if (!page) return;
    int32_t slots[kFtSlotCount + 1];
    if (!CopySlots(kReadoutWaitMs, slots)) return;
    for (int i = 0; i < gFtTileCount; ++i) {
        auto tile = page->TileGrid(i);
        if (!TileShowsItsChannel(i, slots[kFtSlotCount])) {
            SetTileTexts(tile, "", "", "");
            continue;
        }
        char label[8] = "";
        if (slots[i] >= 0) {
            ShortName(slots[i], label, sizeof label);
            std::strcat(label, " ");
        }
        SetTileTexts(tile, label, "-", "-");
    }
}
