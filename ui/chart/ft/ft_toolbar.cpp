// The F(t) page's tool bar: what each button does, the completions of the
// windows it opens, the full-screen exit, the power-analysis item limits;
// and the display trigger controls (caption, steps, slope, touch, marker).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "acquisition/memory_blocks.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/string_utils.h"
#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/display_controls.h"
#include "display/trace_cursors.h"
#include "display/trace_zoom.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"
#include "texts/text_tables.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/chart/dialogs/wnd_conf_ecran.h"
#include "ui/chart/dialogs/wnd_radio_choices.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/power/power_setup_pages.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

namespace {

// Longest wait for the data lock by this file's own routines. When it runs out the work is
// skipped, not queued, so one attempt costs at most half a second and the display keeps what it
// showed before.
constexpr uint32_t kRefreshDataWaitMs = 500;
constexpr int32_t kMathWindow = 37;
constexpr int32_t kBlockFileWindow = 39;
constexpr int32_t kTraceConfigWindow = 34;
constexpr int32_t kTriggerChannelWindow = 13;
constexpr int32_t kPowerItemChoiceWindow = 14;
// The channel windows come in two layouts, one for instruments where TenInputs() holds. Both share
// one completion, so a new pair needs the choice at the opening call only.
constexpr int32_t kCustomChannelsWindow = 62;
constexpr int32_t kCustomChannelsWindowTenInputs = 72;
constexpr int32_t kSingleChannelWindow = 64;
constexpr int32_t kSingleChannelWindowTenInputs = 71;
constexpr int kUndoChild = 28;
constexpr int kTriggerCaptionChild = 17;
constexpr int kEpaChannelKind = 7;
// Item limits are stored as a share of the item's bottom-to-top span, 0 at the bottom and 10000 at
// the top. With a bottom of -50 and a top of 150, a stored 2500 stands for 0 and a stored 7500 for
// 100.
constexpr double kLimitScale = 10000.0;
constexpr float kMarkerSize = 5.0f;
constexpr size_t kCaptionLength = 100;

bool TenInputs() { return gTenChannelVariant != 0; }

// The page is built again, as the shell's page-again message does it: never
// from inside the handler of one of its own elements.
void ShowFtPageAgain() { PostUiCommand(kUiCommandShowPageAgain, nullptr); }

// gFtSelectedChannel also carries an analysis item number when AnalysisMode is on, so it is
// clamped here before it indexes the per-channel arrays of the zoom and undo code.
int SelectedChannel() { return std::clamp<int>(gFtSelectedChannel, 0, kChannelSlots - 1); }

// The completion runs after the handler that opened the window has returned, when the page may be
// gone. Completions therefore capture no page pointer: those that touch the page ask LiveFtPage()
// for it and accept null.
void Open(int32_t id, std::function<void()> done) { OpenWindowWithCompletion(id, std::move(done)); }

// Runs a page routine that reads the setup under the data lock; a lock that
// stays busy skips it.
template <class F>
void UnderDataLock(F work) {
    // Held until the function returns, so everything work() does is covered by one hold. Work that
    // must happen even when the lock is busy belongs outside this helper.
    OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
    if (data.held()) work();
}

float LeftMargin(IXRFrameworkElement* element) {
    XRThickness margin{};
    if (element) element->GetMargin(&margin);
    return margin.left;
}

// The clamp comes before the cast to int, so a stored limit outside 0 to 10000 is shown as the
// nearest end of the scale.
void FormatItemValue(char* out, int item, double limit) {
    FormatEpaScaledValue(out, static_cast<int>(std::clamp(limit, 0.0, kLimitScale)), item, 0);
}

}  // namespace

// Puts an action in the queue unless the same one already waits there. True means it is queued, by
// this call or an earlier one; false means it was not. Only CommitSetupRecord is remembered after
// a failure, so callers that need another action to happen must look at the result or ask again.
bool PostFtActionOnce(UiAction action) {
    bool room = false;
    {
        OsMutexLock hold(gUiActionMutex, 0);
        // The mutex is tried with no wait, since the queue's runner can hold it for the length of
        // an action. If it is busy, room stays false and the call takes the same path as for a
        // full queue.
        if (hold.held()) {
            const int count = gUiActionCount.load();
            for (int i = 0; i < count && i < kUiActionSlots; ++i)
                if (gUiActionQueue[i] == action) return true;
            room = count < kUiActionSlots;
        }
    }
    // Posted after the inner block has given the mutex back; the search above and the post are
    // thus two separate steps.
    if (room && PostUiAction(action)) return true;
    // A commit that finds no room stays asked for: the page's next tick
    // posts it.
    if (action == CommitSetupRecord) QueueSetupCommit();
    return false;
}

// ------------------------------------------------------------ completions

void Page_Ft::OnScreenConfigClosed() {
    // With the XY view chosen none of the work below applies, because another page takes over. The
    // change is posted as a command, so this page is not replaced while the window's closing is
    // still being handled.
    if (gSetup.DisplayView == 1) {
        // The XY page, shown once the window's event is over.
        PostUiCommand(kUiCommandMeasurementPage, nullptr);
        return;
    }
    Page_Ft* page = LiveFtPage();
    if (!page) return;
    // The settings window may have been opened before the page was rebuilt, so the full-screen
    // state is applied again: bar, status and slider hidden, exit button shown.
    if (gFullScreen == 1) {
        SetElementVisible(page->Get<IXRUIElement>(kFt_usrStatusFt).Get(), 0);
        SetElementVisible(page->Get<IXRGrid>(kFt_grdBoutonsFt).Get(), 0);
        SetElementVisible(page->Get<IXRButton>(kFt_btnPleinEcranFt).Get(), 1);
        SetElementVisible(page->Get<IXRGrid>(kFt_grdSlider).Get(), 0);
    }
    // One hold covers the whole rebuild, so every step sees the same setup. The order matters: the
    // screen count comes first because the grid is chosen from it, and the layout sizes come
    // before the logic diagram, whose height is derived from them.
    UnderDataLock([page] {
        page->UpdateScreenCount();
        TakeZoneSettings();
        page->RefreshGridAndColours();
        page->UpdateLogicStripHeight();
        page->UpdateThresholdLines();
        page->RebuildTraceShapes();
        HideTracePolylines();
        page->RefreshValueTable();
        page->RefreshReadoutPanel();
        page->RefreshScalePanels();
        page->RefreshTimeBase();
        page->UpdateLayoutSizes();
        page->BuildLogicDiagram();
        page->PlaceLogicDiagram();
        page->UpdateLogicDiagramTop();
        // The value panel and its collapsed form are complements: exactly one of the two is made
        // visible, whatever non-zero value NumericDisplay holds.
        const int values = gSetup.NumericDisplay != 0 ? 1 : 0;
        SetElementVisible(page->Get<IXRGrid>(kFt_grdBargraphCollapsed).Get(), 1 - values);
        SetElementVisible(page->Get<IXRGrid>(kFt_grdBargraph).Get(), values);
        for (FtElement text : {kFt_txtCurseurFt, kFt_txtCurseurV1, kFt_txtCurseurV2})
            if (auto block = page->Get<IXRTextBlock>(text)) block->SetForeground(gDisplayColour3Brush.Get());
        for (FtElement line : {kFt_plnMesure, kFt_plnCurseur1, kFt_plnCurseur2})
            if (auto shape = page->Get<IXRPolyline>(line)) shape->SetStroke(gDisplayColour3Brush.Get());
        page->PlaceCursorLine(0);
        page->PlaceCursorLine(1);
        page->UpdateMeasureArrow();
    });
    // UpdateScreenCount() may have changed the setup and only marked a commit as pending. It is
    // posted here, once the data lock has been released, because the queue's runner may itself be
    // waiting for that lock.
    FlushSetupCommit();
    if (gStoredAcquisitionShown == 1) {
        ShowStoredAcquisition();
    } else {
        RefreshDisplay();
    }
}

void Page_Ft::OnTimeBaseClosed() {
    // The time base itself is brought up to date even when the page has gone; only the two panel
    // refreshes depend on a live page.
    InitDisplayTimeBase();
    Page_Ft* page = LiveFtPage();
    if (page) UnderDataLock([page] {
            page->RefreshTimeBase();
            page->RefreshDisplayPanel();
        });
    ApplyDisplayTimeBaseSetting();
    ShowFtPageAgain();
}

void Page_Ft::OnCursorChannelClosed() {
    Page_Ft* page = LiveFtPage();
    if (!page) return;
    // A choice outside the channel range, such as a window closed without one, leaves the selected
    // channel and the active channel untouched.
    const int chosen = FtChosenChannel();
    if (chosen < 0 || chosen >= kChannelSlots) return;
    gFtSelectedChannel = chosen;
    gActiveChannel = static_cast<uint8_t>(chosen);
    UnderDataLock([page] {
        page->RefreshCursorChannelCaption();
        page->RefreshCursors();
        page->RefreshValueTable();
    });
    // Undo belongs to the level zoom, so it is only set in cursor mode 1. Each channel has its own
    // saved scale, hence the button follows the newly chosen channel.
    if (gCursorMode == 1) SetChildEnabled(page->Get<IXRGrid>(kFt_grdBoutonsFt), kUndoChild, gZoomSaved[chosen] == 1);
}

void Page_Ft::OnTriggerChannelClosed() {
    const int chosen = FtChosenChoiceChannel();
    // An invalid choice keeps the current trigger channel, but the controls are refreshed in both
    // cases.
    if (chosen >= 0 && chosen < kChannelSlots) SetLockedByte(&gSetup.DisplayTriggerChannel, chosen);
    if (Page_Ft* page = LiveFtPage()) UnderDataLock([page] { page->RefreshTriggerControls(); });
}

// Turns the keypad's reading into the stored 0 to 10000 share and keeps the two limits apart. With
// a bottom of 0 and a top of 200, an entry of 50 becomes 10000 * 50 / 200 = 2500. Any keypad
// result other than 1 changes nothing.
void Page_Ft::OnParameterLimitClosed(bool upper) {
    if (gNumericEntry.result != 1) return;
    const int i = gFtSelectedChannel;
    if (i < 0 || i >= kAnalysisItemSlots) return;
    const double lo = gEpaItemBottom[i];
    const double hi = gEpaItemTop[i];
    double d = kLimitScale * (gNumericEntry.value - lo) / (hi - lo);
    float* field = nullptr;
    {
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (!data.held()) return;
        if (upper) {
            // A span of 0 gives no number: the top of the scale.
            if (!std::isfinite(d) || d > kLimitScale) d = kLimitScale;
            // The upper limit has to stay above the lower one. With a lower limit of 4000, an
            // entry worth 3000 is raised to 4001. The negated comparison also catches a value that
            // cannot be ordered.
            if (!(d > gSetup.ItemWindowLow[i])) d = gSetup.ItemWindowLow[i] + 1.0;
            field = &gSetup.ItemWindowHigh[i];
        } else {
            if (!std::isfinite(d) || d < 0.0) d = 0.0;
            // Mirror of the upper case: with an upper limit of 4000, an entry worth 4500 is
            // brought down to 3999.
            if (!(d < gSetup.ItemWindowHigh[i])) d = gSetup.ItemWindowHigh[i] - 1.0;
            field = &gSetup.ItemWindowLow[i];
        }
    }
    // The value is worked out under the data lock but written after it is released, through the
    // setter that has its own locking. The field points into the global setup, so it stays valid
    // in between.
    SetLockedFloat(field, d);
    if (Page_Ft* page = LiveFtPage()) {
        UnderDataLock([page] {
            page->RefreshParameterLimits();
            page->RefreshScalePanels();
        });
    }
    PostFtActionOnce(CommitSetupRecord);
}

// ------------------------------------------------------------ the bar

HRESULT Page_Ft::OnParameterButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    // The sender's position inside the bar decides the action, so the case numbers below must
    // follow the order of the children in the page's layout. The trigger steps and slopes, 18 to
    // 23, have handlers of their own.
    const int index = IndexInParent(sender);
    switch (index) {
    case 0: Open(kScreenConfigWindow, [] { OnScreenConfigClosed(); }); break;
    case 1: {
        // Any value but 1 switches to 1. The slider and the measure grid follow the new value, and
        // only turning it on asks for a zoom out of the time base.
        gPartialDisplay = gPartialDisplay != 1 ? 1 : 0;
        UnderDataLock([this] { RefreshDisplayPanel(); });
        SetElementVisible(Get<IXRGrid>(kFt_grdSlider).Get(), gPartialDisplay == 1 ? 1 : 0);
        StatusUpdateForPage(Get<IXRUIElement>(kFt_usrStatusFt).Get());
        if (gPartialDisplay == 1) {
            UpdateStatusReviewBar();
            PostUiAction(ZoomTimeBaseOut);
            SetElementVisible(Get<IXRGrid>(kFt_grdMesureFt).Get(), 1);
        } else {
            SetElementVisible(Get<IXRGrid>(kFt_grdMesureFt).Get(), 0);
        }
        break;
    }
    case 2:
        FtClearCustomChannelsAlternate();
        Open(TenInputs() ? kCustomChannelsWindowTenInputs : kCustomChannelsWindow, [] { OnChannelValidationClosed(); });
        break;
    case 3:
        // Cases 3 and 4 both toggle the hold, then write gTraceHold explicitly: 1 here, 0 in case
        // 4. Leaving the hold also puts the cursors away and applies the display time base again.
        ToggleDisplayHold();
        gTraceHold = 1;
        UnderDataLock([this] { RefreshDisplayPanel(); });
        break;
    case 4:
        ToggleDisplayHold();
        SetElementVisible(Get<IXRGrid>(kFt_grdMesureFt).Get(), 0);
        ApplyDisplayTimeBaseSetting();
        gTraceHold = 0;
        gFtCursorsShown = 0;
        UnderDataLock([this] {
            RefreshDisplayPanel();
            RefreshValueTable();
        });
        break;
    case 5: Open(kTimeBaseWindow, [] { OnTimeBaseClosed(); }); break;
    case 6:
        gFullScreen = 1;
        EnterFullScreenView();
        break;
    case 7:
        Open(kMathWindow, [] {
            if (Page_Ft* page = LiveFtPage()) UnderDataLock([page] {
                    RefreshValueLabels();
                    page->RefreshReadoutPanel();
                });
        });
        break;
    case 8:
    case 9: {
        const uint8_t orientation = index == 8 ? 0 : 1;
        // Decided before gCursorMode is overwritten. With the cursors shown in mode 0, button 8
        // hides them, while button 9 keeps them shown and moves to mode 1. With the cursors
        // hidden, either button shows them in its own mode.
        const bool hide = gFtCursorsShown == 1 && gCursorMode == orientation;
        gFtCursorsShown = hide ? 0 : 1;
        SetElementVisible(Get<IXRGrid>(kFt_grdMesureFt).Get(), hide ? 0 : 1);
        gCursorMode = orientation;
        UnderDataLock([this] {
            RefreshDisplayPanel();
            RefreshValueTable();
        });
        break;
    }
    case 10:
        // The same button picks an analysis item or a channel, depending on AnalysisMode, and both
        // answers end up in gFtSelectedChannel.
        if (gSetup.AnalysisMode != 0) {
            // The choice window opens on the page's item and answers in the
            // same word.
            gEpaChoice = gFtSelectedChannel;
            Open(kPowerItemChoiceWindow, [] {
                Page_Ft* page = LiveFtPage();
                const int chosen = gEpaChoice;
                // The item can be out of range when the window closes, so the page's selection is
                // replaced only by a valid one.
                if (!page || chosen < 0 || chosen >= kAnalysisItemSlots) return;
                gFtSelectedChannel = chosen;
                UnderDataLock([page] {
                    page->RefreshCursorButtons();
                    page->RefreshCursorChannelCaption();
                    page->RefreshCursors();
                    page->RefreshValueTable();
                });
            });
        } else {
            FtPrepareSingleChannelChoice(gFtSelectedChannel);
            Open(TenInputs() ? kSingleChannelWindowTenInputs : kSingleChannelWindow, [] { OnCursorChannelClosed(); });
        }
        break;
    case 11: ZoomBetweenCursors(); break;
    case 12:
        // The calibre changes the channel's scale: refused during a run.
        if (RejectIfRunningPopup() != 0) break;
        Open(kCalibreWindow, [] {
            if (Page_Ft* page = LiveFtPage()) UnderDataLock([page] { page->RefreshScalePanels(); });
            ShowFtPageAgain();
        });
        break;
    case 13: PostUiAction(ZoomTimeBaseOut); break;
    case 14:
        // Zooming in leaves part of the record outside the view, so the partial display and its
        // slider are switched on before the action is posted.
        gPartialDisplay = 1;
        SetElementVisible(Get<IXRGrid>(kFt_grdSlider).Get(), 1);
        PostUiAction(ZoomTimeBaseIn);
        break;
    case 15: Open(kBlockFileWindow, [] {}); break;
    case 16:
        Open(kTraceConfigWindow, [] {
            if (Page_Ft* page = LiveFtPage()) UnderDataLock([page] { page->RefreshScalePanels(); });
        });
        break;
    case 17:
        FtPrepareChannelChoice(gSetup.DisplayTriggerChannel);
        Open(kTriggerChannelWindow, [] { OnTriggerChannelClosed(); });
        break;
    case 26:
    // Child 26 is the upper limit and child 27 the lower. RefreshParameterLimits() writes its
    // texts to the same two children.
    case 27: OpenParameterLimitKeypad(index == 26); break;
    case kUndoChild: RestoreZoomedScale(); break;
    default: break;
    }
    // Reached from every case: page routines run above may have marked a commit as pending while
    // the data lock was held, and it is held no longer here.
    FlushSetupCommit();
    return S_OK;
}

void Page_Ft::OnChannelValidationClosed() {
    FtClearAcquisitionChannelsReview();
    RefreshDisplay();
    ShowFtPageAgain();
}

void Page_Ft::ZoomBetweenCursors() {
    // Mode 0 zooms the time axis and touches no channel setting, so it needs neither the run check
    // nor a saved scale.
    if (gCursorMode == 0) {
        PostUiAction(ZoomBetweenTimeCursors);
        UnderDataLock([this] { RefreshTimeBase(); });
        return;
    }
    // The level pair changes the channel's scale: refused during a run.
    if (RejectIfRunningPopup() != 0) return;
    const int c = SelectedChannel();
    {
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (!data.held()) return;
        // Saved only for the first zoom of a channel. After two zooms in a row, undo returns to
        // the scale that was in force before the first, not to the one between them.
        if (gZoomSaved[c] == 0) {
            gZoomSavedSpan[c] = gSetup.range[c];
            gZoomSavedCentre[c] = gSetup.zeroPosition[c];
            gZoomSavedZero[c] = gSetup.positionEcran[c];
            gZoomSaved[c] = 1;
        }
        gActiveChannel = static_cast<uint8_t>(c);
        // A live trace is zoomed here, under the lock already held. With a stored acquisition
        // shown, the zoom goes to the action queue instead, further down and after the lock is
        // released.
        if (gStoredAcquisitionShown != 1) ZoomChannelToCursors();
        RefreshCursors();
        if (gStoredAcquisitionShown == 1) UpdateReviewScrollBar();
        RefreshScalePanels();
    }
    SetChildEnabled(Get<IXRGrid>(kFt_grdBoutonsFt), kUndoChild, 1);
    if (gStoredAcquisitionShown == 1) PostUiAction(ZoomChannelToCursors);
    // The record is committed before the channel's settings are applied. Each is queued once at
    // most, however often the button is pressed.
    PostFtActionOnce(CommitSetupRecord);
    PostFtActionOnce(ApplyChannelSettingsLocked);
    ShowFtPageAgain();
}

void Page_Ft::RestoreZoomedScale() {
    if (RejectIfRunningPopup() != 0) return;
    const int c = SelectedChannel();
    // With nothing saved for this channel its scale is left alone; the labels, panels and page are
    // still refreshed.
    if (gZoomSaved[c] == 1) {
        SetLockedFloat(&gSetup.range[c], gZoomSavedSpan[c]);
        SetLockedFloat(&gSetup.zeroPosition[c], gZoomSavedCentre[c]);
        SetLockedSByte(&gSetup.positionEcran[c], gZoomSavedZero[c]);
        SetChildEnabled(Get<IXRGrid>(kFt_grdBoutonsFt), kUndoChild, 0);
        // Cleared so that the next zoom saves a fresh starting scale. Left at 1, a later undo
        // would bring back this old one.
        gZoomSaved[c] = 0;
    }
    UnderDataLock([this] {
        UpdateCursorLabels();
        RefreshScalePanels();
    });
    // The channel's settings reach the acquisition on the main loop, under
    // the data lock, not from this thread.
    gActiveChannel = static_cast<uint8_t>(c);
    PostFtActionOnce(ApplyChannelSettingsLocked);
    if (gStoredAcquisitionShown == 1) ShowStoredAcquisition();
    ShowFtPageAgain();
}

void Page_Ft::OpenParameterLimitKeypad(bool upper) {
    const int i = gFtSelectedChannel;
    if (i < 0 || i >= kAnalysisItemSlots) return;
    // The entry is shared by every use of the keypad, so it is emptied before the fields below are
    // filled.
    ResetNumericEntry();
    char low[kCaptionLength] = "", high[kCaptionLength] = "";
    {
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (!data.held()) return;
        const double lo = gEpaItemBottom[i], hi = gEpaItemTop[i];
        const double limit = upper ? gSetup.ItemWindowHigh[i] : gSetup.ItemWindowLow[i];
        // Inverse of the sum in OnParameterLimitClosed(): with a bottom of 0 and a top of 200, a
        // stored 2500 opens the keypad on 50.
        gNumericEntry.value = lo + (hi - lo) * limit / kLimitScale;
        FormatItemValue(low, i, 0);
        FormatItemValue(high, i, kLimitScale);
    }
    std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s %d",
                  Tr(upper ? kTxtFtiMaximumParametre : kTxtFtiMinimumParametre), i + 1);
    FormatCut(gNumericEntry.limitsText, sizeof gNumericEntry.limitsText, "Min = %s, Max = %s", low, high);
    gNumericEntry.noSign = 0;
    gNumericEntry.unitGiven = 1;
    gNumericEntry.noPrefix = 1;
    // The leading plus turns each lambda into a plain function pointer, which allows no capture.
    // That is why there is one lambda per limit, and why the item is read again from
    // gFtSelectedChannel on closing.
    OpenNumericKeypad(upper ? +[] { OnParameterLimitClosed(true); } : +[] { OnParameterLimitClosed(false); });
}

// Expects gFullScreen to be set already by the caller. OnFullScreenExitButton() is its counterpart
// and must undo whatever is hidden here.
void Page_Ft::EnterFullScreenView() {
    SetElementVisible(Get<IXRUIElement>(kFt_usrStatusFt).Get(), 0);
    SetElementVisible(Get<IXRGrid>(kFt_grdBoutonsFt).Get(), 0);
    SetElementVisible(Get<IXRButton>(kFt_btnPleinEcranFt).Get(), 1);
    SpanChartOverValuePanel(1);
    // With part of the record shown the page timer redraws it.
    if (gPartialDisplay == 1) {
        gFtDisplayRefreshRequest = 1;
    } else {
        RefreshDisplay();
    }
}

HRESULT Page_Ft::OnFullScreenExitButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    gFullScreen = 0;
    SetElementVisible(Get<IXRUIElement>(kFt_usrStatusFt).Get(), 1);
    ApplyFullScreenLayout(0);
    SetElementVisible(Get<IXRGrid>(kFt_grdBoutonsFt).Get(), 1);
    SetElementVisible(Get<IXRButton>(kFt_btnPleinEcranFt).Get(), 0);
    UnderDataLock([this] { RefreshDisplayPanel(); });
    // The slider comes back for a stored acquisition only if the chart has a trace to slide over.
    if (gStoredAcquisitionShown == 1) SetElementVisible(Get<IXRGrid>(kFt_grdSlider).Get(), gChartHasTrace == 1 ? 1 : 0);
    if (gTraceHold == 1) {
        gFtDisplayRefreshRequest = 1;
    } else {
        RefreshDisplay();
    }
    return S_OK;
}

void Page_Ft::RefreshParameterLimits() {
    const int i = gFtSelectedChannel;
    if (i < 0 || i >= kAnalysisItemSlots) return;
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    char upper[kCaptionLength] = "", lower[kCaptionLength] = "", text[kCaptionLength];
    const uint32_t item = gSetup.ItemDescriptors[i];
    // The low four bits of an item descriptor give its kind. Every kind but the channel one shows
    // its limits as shares of the item's span.
    if ((item & 0xF) != kEpaChannelKind) {
        FormatItemValue(upper, i, gSetup.ItemWindowHigh[i]);
        FormatItemValue(lower, i, gSetup.ItemWindowLow[i]);
    } else {
        // A channel item reads its limits from the channel's own scale.
        const int ch = static_cast<int>(item >> 10 & 0x7F);
        if (ch >= kChannelSlots) return;
        // The limits lie half a span on either side of the channel's centre: a zeroPosition of 2
        // and a range of 10 give 7 and -3.
        const float top = gSetup.zeroPosition[ch] + gSetup.range[ch] / 2.0f;
        const float bottom = gSetup.zeroPosition[ch] - gSetup.range[ch] / 2.0f;
        SetLockedFloat(&gSetup.ItemWindowHigh[i], top);
        SetLockedFloat(&gSetup.ItemWindowLow[i], bottom);
        char unit[8] = "";
        FormatChannelUnit(ch, unit, sizeof unit);
        char reading[kCaptionLength];
        FormatReadingText(ch, top, unit, reading, sizeof reading);
        std::snprintf(upper, sizeof upper, "%s", reading);
        FormatReadingText(ch, bottom, unit, reading, sizeof reading);
        std::snprintf(lower, sizeof lower, "%s", reading);
    }
    FormatCut(text, sizeof text, "%s %s", Tr(kTxtFtiMax), upper);
    SetChildText(bar, 26, text, nullptr);
    FormatCut(text, sizeof text, "%s %s ", Tr(kTxtFtiMin), lower);
    SetChildText(bar, 27, text, nullptr);
}

// ------------------------------------------------------------ trigger

HRESULT Page_Ft::OnTriggerStepButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // Level and position are copied under one hold of the lock, so both belong to the same state
    // of the setup. The setters below then do their own locking.
    int8_t level = 0;
    uint8_t position = 0;
    {
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (!data.held()) return S_OK;
        level = gSetup.DisplayTriggerLevel;
        position = gSetup.DisplayTriggerPosition;
    }
    switch (IndexInParent(sender)) {
    case 18:
        // The level stays within -100 to 100 and the position within 0 to 10: -99 can still step
        // down to -100, where the button stops having an effect.
        if (level >= -99) SetLockedSByte(&gSetup.DisplayTriggerLevel, level - 1);
        break;
    case 19:
        if (level < 100) SetLockedSByte(&gSetup.DisplayTriggerLevel, level + 1);
        break;
    case 20:
        if (position != 0) SetLockedByte(&gSetup.DisplayTriggerPosition, position - 1);
        break;
    case 21:
        if (position < 10) SetLockedByte(&gSetup.DisplayTriggerPosition, position + 1);
        break;
    default: break;
    }
    // A held repeat button clicks ten times a second: each waits in the
    // queue once.
    PostFtActionOnce(CommitSetupRecord);
    PostFtActionOnce(ArmDisplayTrigger);
    UnderDataLock([this] { RefreshTriggerControls(); });
    return S_OK;
}

HRESULT Page_Ft::OnTriggerSlopeButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const int index = IndexInParent(sender);
    // Child 22 stores edge 1 and child 23 edge 0, the same pairing by which
    // RefreshTriggerControls() checks the buttons.
    if (index == 22 || index == 23) SetLockedByte(&gSetup.DisplayTriggerEdge, index == 22 ? 1 : 0);
    PostFtActionOnce(CommitSetupRecord);
    PostFtActionOnce(ArmDisplayTrigger);
    return S_OK;
}

// Converts a touch into a trigger position of 0 to 10 across the trace width and a level of 100 to
// -100 down the channel's zone. With a zone 200 high centred at 300, a touch at y = 250 gives 100
// - 200 * 50 / 200 = 50.
void Page_Ft::PlaceTriggerByTouch(float x, float y) {
    float h = 0.0f, c = 0.0f;
    GetTraceZone(gSetup.DisplayTriggerChannel, &h, &c);
    y = std::clamp(y, c - h / 2.0f, c + h / 2.0f);
    const double position = 10.0 * x / gFtTraceWidth;
    const double level = 100.0 - 200.0 * (y + h / 2.0 - c) / h;
    // A zone of height 0 or a trace of width 0 gives no place: nothing moves.
    if (!std::isfinite(position) || !std::isfinite(level)) return;
    SetLockedByteFromDouble(&gSetup.DisplayTriggerPosition, std::clamp(position, 0.0, 10.0));
    SetLockedSByteFromDouble(&gSetup.DisplayTriggerLevel, std::clamp(level, -100.0, 100.0));
    PostFtActionOnce(CommitSetupRecord);
    // While the cursors are shown the new place is stored and committed, but the trigger is not
    // armed.
    if (gFtCursorsShown == 0) PostFtActionOnce(ArmDisplayTrigger);
    UnderDataLock([this] { RefreshTriggerControls(); });
}

void Page_Ft::RefreshTriggerControls() {
    if (gFtTriggerControlsShown != 1) return;
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    char name[8] = "";
    FormatChannelLabel(name, gSetup.DisplayTriggerChannel);
    char caption[kCaptionLength];
    // Level and position share the second line: a level of 50 and a position of 2 read "50% 2"
    // followed by the division text.
    std::snprintf(caption, sizeof caption, "%s %s\n%d%% %d %s", Tr(kTxtFtiDeclSur), name, gSetup.DisplayTriggerLevel,
                  gSetup.DisplayTriggerPosition, Tr(kTxtFtiDiv));
    SetChildText(bar, kTriggerCaptionChild, caption, nullptr);
    SetChildChecked(bar, 22, gSetup.DisplayTriggerEdge == 1 ? 1 : 0);
    SetChildChecked(bar, 23, gSetup.DisplayTriggerEdge == 0 ? 1 : 0);
    DrawTriggerMarker();
}

void Page_Ft::DrawTriggerMarker() {
    // The trace height is 0 until the area has been measured, so there is nothing to place the
    // marker against yet.
    if (gFtTraceHeight == 0.0f) return;
    auto marker = Get<IXRPolyline>(kFt_plnTrigger);
    if (!marker) return;
    const int channel = gSetup.DisplayTriggerChannel;
    if (channel < kChannelBrushCount) {
        marker->SetStroke(gChannelBrushes[channel].Get());
        marker->SetFill(gChannelBrushes[channel].Get());
    }
    const float s = kMarkerSize;
    const float x = gSetup.DisplayTriggerPosition * gFtTraceWidth / 10.0f +
                    LeftMargin(Get<IXRGrid>(kFt_grdVoieFt).Get()) + 1.0f;
    float h = 0.0f, c = 0.0f;
    GetTraceZone(channel, &h, &c);
    // Reverses the sum of PlaceTriggerByTouch(), then adds half the marker's size. With a zone 200
    // high centred at 300, level 50 gives 200 + 50 + 2.5 = 252.5.
    float y = c - h / 2.0f + h * (100.0f - gSetup.DisplayTriggerLevel) / 200.0f + s / 2.0f;
    // With the logic diagram above the screens, its height is taken off the zone's place to get
    // the marker's.
    if (gLogicOutsideScreens == 1 && gSetup.LogicPosition == 0) y -= gFtLogicDiagramHeight;
    XRPtr<IXRPointCollection> points = XRMake<IXRPointCollection>();
    // A closed triangle with its tip at (x, y), pointing right. The outline starts and ends in the
    // middle of its back edge.
    for (const XRPoint& p : {XRPoint{x - s, y}, XRPoint{x - s, y - s / 2.0f}, XRPoint{x, y}, XRPoint{x - s, y + s / 2.0f},
                             XRPoint{x - s, y}})
        points->Add(&p);
    marker->SetPoints(points.Get());
}
