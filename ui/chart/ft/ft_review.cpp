// The F(t) page's review bar over a stored record, its computing
// indication, the display-page arrows, the legend buttons, the logic-page
// button and the value-panel buttons.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/channel_set.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/trace_ring.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/trace_cursors.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "core/instrument_locks.h"
#include "core/ui_command.h"
#include "texts/text_tables.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr uint32_t kRefreshDataWaitMs = 500;
constexpr uint32_t kPageStepWaitMs = 20;
constexpr uint32_t kMemoryBlockWaitMs = 200;
constexpr uint32_t kPostTriggerDebounceMs = 500;
// The slider's full travel: 0 is the start of the record and 1000 the last position of the window.
// A press on a step button moves it by 10, one hundredth of the travel.
constexpr float kSliderSteps = 1000.0f;
constexpr float kSliderStep = 10.0f;
constexpr int32_t kLogicPage = 5;
constexpr int32_t kPowerTriggerPage = 15;
constexpr int32_t kAcquisitionChannelsWindow = 59;
constexpr int32_t kAcquisitionChannelsWindowTenInputs = 69;
constexpr int kTileFirstPairIndex = 17;
constexpr int kTileFirstPairIndexTenInputs = 13;

bool TenInputs() { return gTenChannelVariant != 0; }

// A missing slider reads as 0, the start of the record.
float SliderValue(const XRPtr<IXRSlider>& slider) {
    float value = 0.0f;
    if (slider) slider->GetValue(&value);
    return value;
}

// The scrollable part of the record: what lies beyond one window.
double Scrollable() { return gRecordDuration - gReviewWindowLength; }

// The redraw of the record waits for the end of a burst of moves (the page
// timer queues it ten ticks after the last).
void ArmDeferredRedraw() {
    // A move made while a redraw is pending leaves the count running; the first move after a
    // redraw was posted starts it from 0.
    if (gFtReviewRefreshPending == 0) gFtReviewRefreshTicks = 0;
    gFtReviewRefreshPending = 1;
}

}  // namespace

// Sets the slider from gReviewWindowStart, the reverse of ApplyReviewSlider. With a record of 100,
// a window of 20 and a start of 40, the slider goes to 1000 * 40 / 80 = 500.
void Page_Ft::UpdateReviewScrollBar() {
    auto slider = Get<IXRSlider>(kFt_sldgrdSlider_1);
    auto back = Get<IXRRepeatButton>(kFt_rbtngrdSlider_0);
    auto forward = Get<IXRRepeatButton>(kFt_rbtngrdSlider_2);
    // The whole record counts as shown when the window starts at 0 and less than 1.0 remains
    // beyond its end, or when a review has just started. There is then nothing to scroll: the
    // slider returns to 0 and the three controls are disabled.
    const bool whole = (gRecordDuration - (gReviewWindowStart + gReviewWindowLength) < 1.0 &&
                        std::fabs(gReviewWindowStart) < 1e-20) ||
                       gReviewJustStarted == 1;
    float value = 0.0f;
    if (!whole) {
        const double v = kSliderSteps * gReviewWindowStart / Scrollable();
        // When Scrollable() is 0 the division yields an infinity or a NaN, which must not reach
        // the slider; 0 is used instead.
        value = std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1000.0)) : 0.0f;
    }
    for (IXRControl* control : {static_cast<IXRControl*>(slider.Get()), static_cast<IXRControl*>(back.Get()),
                                static_cast<IXRControl*>(forward.Get())})
        if (control) control->SetIsEnabled(!whole);
    // A value set to the one the slider holds raises no ValueChanged: the
    // mark would then swallow the user's next move.
    if (slider && SliderValue(slider) != value) {
        // Marked before SetValue so that OnReviewSliderChanged finds the mark, clears it and
        // leaves the window alone. Without it, a position set by code would be applied again as if
        // the user had moved the slider.
        sliderSetByCode = 1;
        slider->SetValue(value);
    }
    UpdateStatusReviewBar();
}

// Turns the slider position into a window start: 500 with 80 scrollable gives 40. The start is
// clamped before the time base is rebuilt from it, and the costly redraw of the record is left to
// the page timer.
void Page_Ft::ApplyReviewSlider() {
    const double start = SliderValue(Get<IXRSlider>(kFt_sldgrdSlider_1)) * Scrollable() / kSliderSteps;
    gReviewWindowStart = std::isfinite(start) ? std::max(start, 0.0) : 0.0;
    ClampReviewWindow();
    RefreshTimeBaseLocked();
    ArmDeferredRedraw();
    UpdateStatusReviewBar();
}

HRESULT Page_Ft::OnReviewSliderChanged(IXRDependencyObject* sender, XRValueChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (sliderSetByCode == 1) {
        sliderSetByCode = 0;
        return S_OK;
    }
    // The count is 0 until the timer has ticked on a pending redraw, so the old trace is wiped at
    // the start of a burst and later moves skip the wipe.
    if (gFtReviewRefreshTicks == 0) ClearTraceBitmap();
    ApplyReviewSlider();
    return S_OK;
}

// Child 0 steps back and child 2 steps forward, starting from the slider's position. With 80
// scrollable and the slider at 500, a forward press gives 510 * 80 / 1000 = 40.8. A step past
// either end stops at 0 or at Scrollable().
HRESULT Page_Ft::OnReviewStepButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (gFtReviewRefreshTicks == 0) ClearTraceBitmap();
    const float value = SliderValue(Get<IXRSlider>(kFt_sldgrdSlider_1));
    const int index = IndexInParent(sender);
    if (index == 0) {
        const float v = value - kSliderStep;
        gReviewWindowStart = v > 0.0f ? v * Scrollable() / kSliderSteps : 0.0;
        UpdateReviewScrollBar();
    } else if (index == 2) {
        gReviewWindowStart =
            value + kSliderStep > kSliderSteps ? Scrollable() : (value + kSliderStep) * Scrollable() / kSliderSteps;
        UpdateReviewScrollBar();
    }
    ClampReviewWindow();
    RefreshTimeBaseLocked();
    UpdateStatusReviewBar();
    ArmDeferredRedraw();
    return S_OK;
}

HRESULT Page_Ft::OnReviewToolButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const int index = IndexInParent(sender);
    if (index == 3) {
        PostUiAction(ShowWholeRecord);
        RefreshTimeBaseLocked();
        UpdateReviewScrollBar();
        if (gFtCursorsShown == 1) UpdateCursorLabels();
    } else if (index == 4) {
        // In analysis mode this button leads to a page; otherwise it opens the recorded-channels
        // window of the current model.
        if (gSetup.AnalysisMode != 0) {
            ShowPage(kPowerTriggerPage);
        } else {
            // Set before the window opens, so that the window finds the restriction to the
            // acquisition memory's channels already in place.
            FtSetAcquisitionChannelsReview();
            OpenWindowWithCompletion(TenInputs() ? kAcquisitionChannelsWindowTenInputs : kAcquisitionChannelsWindow,
                                     [] { OnChannelValidationClosed(); });
        }
    }
    return S_OK;
}

// If the data lock is not had within 500 ms the refresh is skipped and the former time base stays
// until the next call. Callers are not told.
void Page_Ft::RefreshTimeBaseLocked() {
    OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
    if (data.held()) RefreshTimeBase();
}

// Prepares the texts and raises the flag, but does not make the panel visible:
// StepComputingProgress does that on its first tick, if the computation is then below 50 %.
void Page_Ft::ShowComputing() {
    Page_Ft* page = LiveFtPage();
    if (!page) return;
    auto play = page->Get<IXRGrid>(kFt_grdPlay);
    SetChildText(play, 0, Tr(kTxtFtCalculEnCours), ":");
    SetChildText(play, 1, "0 %", nullptr);
    gFtComputingShown = 1;
}

// ------------------------------------------------------------ page arrows

HRESULT Page_Ft::StepDisplayPage(bool forward) {
    bool heldBlocks = false;
    if (FtAcquisitionState() == kAcqPostTrigger) {
        const uint32_t now = OsGetTickCount();
        const uint32_t last = static_cast<uint32_t>(gFtPageStepTick);
        gFtPageStepTick = static_cast<int32_t>(now);
        // Presses closer than the debounce are ignored, and each restarts it.
        if (now - last < kPostTriggerDebounceMs) return S_OK;
        if (OsWaitForMutex(gMemoryBlockMutex, kMemoryBlockWaitMs) != kOsWaitSignaled) return S_OK;
        heldBlocks = true;
    }
    // Every return from here gives the memory-block service back.
    struct ReleaseBlocks {
        bool held;
        ~ReleaseBlocks() {
            if (held) OsReleaseMutex(gMemoryBlockMutex);
        }
    } release{heldBlocks};
    DisplayPage old{}, next{};
    // Read before the table steps, because the old page's channels are needed further down to take
    // them out of the shown set.
    GetCurrentDisplayPage(&old);
    // The slot copy is taken before the table steps, so that a busy copy
    // leaves the page and the table as they were.
    if (OsWaitForMutex(gFtPageMutex, kPageStepWaitMs) != kOsWaitSignaled) return E_INVALIDARG;
    if (forward) {
        NextDisplayPage(&next);
    } else {
        PrevDisplayPage(&next);
    }
    // Copied while the page mutex is held, so that CopySlots in the timer code gets either the old
    // page or the new one and not a mixture.
    CopyDisplayPage(next);
    if (!OsReleaseMutex(gFtPageMutex)) return E_INVALIDARG;
    {
        // The shown set built aside, stored in one locked copy.
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (!data.held()) return E_INVALIDARG;
        // The old page is removed completely before the new one is added, which keeps a channel
        // present on both. Going from channels 1 and 2 to 2 and 3 removes 1 and 2, then adds 2 and
        // 3; interleaving the loops could lose channel 2.
        ChannelSet shown = gSetup.MeterChannels;
        // An empty slot names no channel: it adds and removes nothing.
        for (int s = 0; s < kFtSlotCount; ++s)
            if (old.SlotChannel[s] >= 0) ChannelSetRemove(&shown, old.SlotChannel[s]);
        for (int s = 0; s < kFtSlotCount; ++s)
            if (next.SlotChannel[s] >= 0) ChannelSetAdd(&shown, next.SlotChannel[s]);
        shown.FunctionFlag = gSetup.RecordedChannels.FunctionFlag;
        CopyLocked(&gSetup.MeterChannels, &shown, sizeof shown);
    }
    QueueSetupCommit();
    RefreshDisplay();
    if (gStoredAcquisitionShown == 1 || (gChartHasTrace == 1 && gPartialDisplay == 1)) {
        PostUiCommand(kUiCommandShowPageAgain, nullptr);
    }
    {
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (data.held()) {
            // The redraw runs under one hold of the data lock, so the main loop cannot change the
            // setup between its steps. If the lock is not had in time this part is skipped,
            // although the new page and its shown set are already stored.
            TakeZoneSettings();
            RebuildTraceShapes();
            UpdateValueScales(-1);
            RefreshGridAndColours();
            HideTracePolylines();
            RefreshValueTable();
            RefreshReadoutPanel();
            RefreshScalePanels();
            RefreshTimeBase();
            UpdateLayoutSizes();
            BuildLogicDiagram();
            PlaceLogicDiagram();
            UpdateLogicDiagramTop();
            FillPageName();
            RefreshLegendColours();
            RefreshChannelTiles();
        }
    }
    // Runs once the block above has released the data lock, since commits are to be posted without
    // it; OnRefreshTimer keeps to the same order.
    FlushSetupCommit();
    return E_NOTIMPL;
}

HRESULT Page_Ft::OnPreviousPageButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    return StepDisplayPage(false);
}

HRESULT Page_Ft::OnNextPageButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    return StepDisplayPage(true);
}

// Rescales the channel whose legend was pressed. The button must be a direct child of its tile,
// and the tile's index is also the index of its page slot.
HRESULT Page_Ft::OnLegendButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // The tile holding the button, and its place among the tiles.
    auto* button = dynamic_cast<IXRUIElement*>(sender);
    IXRUIElement* tile = button ? button->Parent() : nullptr;
    int slot = -1;
    for (int i = 0; i < gFtTileCount && tile; ++i)
        if (TileGrid(i).Get() == tile) slot = i;
    if (slot < 0) return E_NOTIMPL;
    // Stays -1 when the page mutex is busy, and the press then changes no scale. The mutex is
    // given back before the data lock is requested, so the two waits do not nest.
    int channel = -1;
    if (OsWaitForMutex(gFtPageMutex, kPageStepWaitMs) == kOsWaitSignaled) {
        channel = gFtPageChannelSlots[slot];
        OsReleaseMutex(gFtPageMutex);
    }
    OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
    if (data.held() && channel >= 0) {
        UpdateValueScales(channel);
        SetLockedByte(&gSetup.MeterChannels.FunctionFlag, gSetup.RecordedChannels.FunctionFlag);
    }
    return E_NOTIMPL;
}

HRESULT Page_Ft::OnLogicPageButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    ShowPage(kLogicPage);
    return E_NOTIMPL;
}

// Switches between the value panel and its collapsed strip. A busy data lock makes the press do
// nothing. The other model's panel is hidden in both directions, so the two panels cannot show
// together.
HRESULT Page_Ft::OnBargraphToggleButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    auto panel = Get<IXRGrid>(TenInputs() ? kFt_grdBargraph10 : kFt_grdBargraph);
    auto other = Get<IXRGrid>(TenInputs() ? kFt_grdBargraph : kFt_grdBargraph10);
    auto strip = Get<IXRGrid>(kFt_grdBargraphCollapsed);
    bool shown = false;
    {
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (!data.held()) return E_NOTIMPL;
        // The press collapses the panel only if it is visible and NumericDisplay agrees. If the
        // two differ, the result is to show it, which brings the screen and the setting back into
        // step.
        shown = !(IsElementVisible(panel) && gSetup.NumericDisplay == 1);
    }
    if (!shown) {
        SetElementVisible(panel.Get(), 0);
        SetElementVisible(other.Get(), 0);
        SetElementVisible(strip.Get(), 1);
    } else {
        SetElementVisible(strip.Get(), 0);
        SetElementVisible(other.Get(), 0);
        SetElementVisible(panel.Get(), 1);
    }
    SetLockedByte(&gSetup.NumericDisplay, shown ? 1 : 0);
    // Raises a request that OnRefreshTimer serves on its next slow pass, in addition to the
    // immediate redraw below.
    if ((gFtCursorsShown == 1 && gPartialDisplay == 1) || (gTraceHold == 1 && shown)) gFtDisplayRefreshRequest = 1;
    RefreshDisplay();
    PostFtActionOnce(CommitSetupRecord);
    return E_NOTIMPL;
}
