// The XY page object: its binding, its set-up, the button bar and its
// actions, the completions of the windows it opens and the review hooks.
#include "ui/xy/page_xy.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "acquisition/memory_blocks.h"
#include "core/channel_set.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/trace_cursors.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "display/trace_zoom.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/chart/element_binding.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Identifies the page's refresh timer, started at the end of the set-up; at 56 ms it fires about
// 18 times a second.
constexpr uint32_t kXyTimer = 8;
constexpr uint32_t kXyTimerMs = 56;
// Long enough for a tick of the main loop; a loop held longer than this
// leaves the page unset rather than this thread waiting on.
constexpr uint32_t kLoadDataWaitMs = 500;
// A handler that cannot get the data lock within this time gives up the work that needs it instead
// of blocking the interface.
constexpr uint32_t kHandlerDataWaitMs = 500;
// Strip lengths of the two models: 14 tiles on the ten-channel one, 24 on the other. TileSlotOf
// searches both.
constexpr int kTenChannelTiles = 14;
constexpr int kTiles = 24;
// Pop-up ids of the windows the bar opens.
constexpr int32_t kScreenConfigWindow = 33;
constexpr int32_t kPlaybackWindow = 39;
constexpr int32_t kRangeWindow = 38;
constexpr int32_t kSingleChoiceWindow = 64;
constexpr int32_t kSingleChoiceWindow10 = 71;

bool TenChannelModel() { return gTenChannelVariant != 0; }
int ChoiceWindow() { return TenChannelModel() ? kSingleChoiceWindow10 : kSingleChoiceWindow; }
// The channel picker of the model opens on its current word and answers
// in its result word.
void PresetChannelChoice(int channel) {
    // The references select the pair of words of the running model; the other model's pair is left
    // alone.
    int16_t& current = TenChannelModel() ? gChannelChoiceCurrent10 : gChannelChoiceCurrent;
    int16_t& result = TenChannelModel() ? gChannelChoiceResult10 : gChannelChoiceResult;
    current = result = static_cast<int16_t>(channel);
}
// Reads the word that PresetChannelChoice filled, so a picker closed without a choice answers with
// the channel it opened on.
int ChosenChannel() { return TenChannelModel() ? gChannelChoiceResult10 : gChannelChoiceResult; }

// For events that need a handler but no work. It still refuses missing arguments, unlike
// NotImplemented, which answers the same to all calls.
HRESULT NoAction(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return sender && args ? S_OK : E_INVALIDARG; }
HRESULT NotImplemented(IXRDependencyObject*, XRRoutedEventArgs*) { return E_NOTIMPL; }
HRESULT NoSizeAction(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    return sender && args ? S_OK : E_INVALIDARG;
}

void SetChildShown(const XRPtr<IXRGrid>& grid, int child, bool shown) { SetChildVisible(grid, child, shown ? 1 : 0); }

// Opens a window and runs done on its completion, when a window opened.
void OpenWithCompletion(int32_t id, std::function<void()> done) { OpenWindowWithCompletion(id, std::move(done)); }

}  // namespace

// Null when no page is registered and also when the registered object is of another class. The
// window completions ask for the page here instead of keeping a pointer, because the page may have
// been rebuilt or left while the window was open.
Page_XY* LiveXyPage() { return dynamic_cast<Page_XY*>(gXyPage.Get()); }

CustomUserControl* MakePageXY(const UserControlClass& type) { return new (std::nothrow) Page_XY(type); }

void DispatchXyPageCommand(uint32_t code) {
    Page_XY* page = LiveXyPage();
    // Only code 25 has an effect, and only while an XY page is live.
    if (!page || code != 25) return;
    page->ShowComputing();
}

// Fills elements_ in the order of the row table, so an XyElement value is also the index of its
// element.
HRESULT Page_XY::BindElements() {
    return BindElementRows(controlBase.Get(), kXyElementRows, kXyElementCount, elements_);
}

XRPtr<IXRGrid> Page_XY::TileGrid(int slot) const {
    // A slot for which the strip has no tile gives a null grid, so callers have to test the
    // result.
    const XyElement* tile = StripSlot(kXyStripTiles24, kXyStripTiles14, TenChannelModel(), slot);
    return tile ? Get<IXRGrid>(*tile) : nullptr;
}

XRPtr<IXRGrid> Page_XY::ModelPanel() const { return Get<IXRGrid>(TenChannelModel() ? kXy_grdBargraph10 : kXy_grdBargraph); }

// Finds the position of a button in its strip, trying the 24-tile strip before the 14-tile one.
// The answer does not tell which strip matched, and -1 means neither. The sender must not be null,
// or it would match an element that was not bound.
int Page_XY::TileSlotOf(IXRDependencyObject* sender) const {
    for (int i = 0; i < kTiles; ++i)
        if (elements_[kXyStripButtons24[i]].Get() == sender) return i;
    for (int i = 0; i < kTenChannelTiles; ++i)
        if (elements_[kXyStripButtons14[i]].Get() == sender) return i;
    return -1;
}

// Hooks every handler of the page. Each element is tested first, because the set-up goes on even
// when the binding reported a failure.
void Page_XY::AttachHandlers() {
    if (auto plot = Get<IXRGrid>(kXy_grdXY))
        plot->AddSizeChangedEventHandler(CreateDelegate(this, &Page_XY::OnPlotSizeChanged));
    if (auto panel = Get<IXRGrid>(kXy_grdMesureXY)) {
        panel->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_XY::OnMeasurePanelDown));
        panel->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_XY::OnMeasurePanelUp));
        panel->AddMouseMoveEventHandler(CreateDelegate(this, &Page_XY::OnMeasurePanelMove));
    }
    if (auto exit = Get<IXRButton>(kXy_btnPleinEcran))
        exit->AddClickEventHandler(CreateDelegate(this, &Page_XY::OnLeaveFullScreen));
    // Relies on the bar's buttons having consecutive values in the enumeration, from _0 to _12; an
    // element inserted between them would be hooked as a button too.
    for (int e = kXy_btngrdBoutonsXY_0; e <= kXy_btngrdBoutonsXY_12; ++e)
        if (auto button = Get<IXRButton>(static_cast<XyElement>(e)))
            button->AddClickEventHandler(CreateDelegate(this, &Page_XY::OnToolbarButton));
    // The ten scale titles must likewise follow each other in the enumeration, starting at
    // kXy_txtgrdEchelleY_2.
    for (int k = 0; k < 10; ++k)
        if (auto title = Get<IXRTextBlock>(static_cast<XyElement>(kXy_txtgrdEchelleY_2 + k)))
            title->AddSizeChangedEventHandler(CreateDelegate(this, &Page_XY::OnScaleTitleSizeChanged));
    // The background, both cursor lines and the two images share the same three handlers, so a
    // press that lands on a cursor line is handled like one on the plot beneath it.
    auto hookPlot = [this](IXRUIElement* element) {
        if (!element) return;
        element->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_XY::OnPlotPointerDown));
        element->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_XY::OnPlotPointerUp));
        element->AddMouseMoveEventHandler(CreateDelegate(this, &Page_XY::OnPlotPointerMove));
    };
    hookPlot(Get<IXRRectangle>(kXy_recgrdXY_0).Get());
    hookPlot(Get<IXRPolyline>(kXy_plnCurseur1).Get());
    hookPlot(Get<IXRPolyline>(kXy_plnCurseur2).Get());
    hookPlot(Get<IXRImage>(kXy_imgXY).Get());
    hookPlot(Get<IXRImage>(kXy_imgXYBMP).Get());
    if (auto arrow = Get<IXRPolyline>(kXy_plnMesure)) {
        arrow->AddSizeChangedEventHandler(CreateDelegate(this, &Page_XY::OnMeasureLineSizeChanged));
        arrow->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_XY::OnMeasureLineDown));
        arrow->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_XY::OnMeasureLineUp));
        arrow->AddMouseMoveEventHandler(CreateDelegate(this, &Page_XY::OnMeasureLineMove));
    }
    // The text shares the arrow's pointer handlers, so pressing either of them has the same
    // effect.
    if (auto text = Get<IXRTextBlock>(kXy_txtCurseurXY)) {
        text->AddSizeChangedEventHandler(NoSizeAction);
        text->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_XY::OnMeasureLineDown));
        text->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_XY::OnMeasureLineUp));
        text->AddMouseMoveEventHandler(CreateDelegate(this, &Page_XY::OnMeasureLineMove));
    }
    for (int e = 0; e < kXyElementCount; ++e) {
        const char* name = kXyElementRows[e].name;
        // Tiles are recognised by the start of their name. The counts 7 and 8 are the lengths of
        // the two prefixes and must change with them.
        if (std::strncmp(name, "btngrdA", 7) == 0 || std::strncmp(name, "btngrdFA", 8) == 0)
            if (auto tile = Get<IXRButton>(static_cast<XyElement>(e)))
                tile->AddClickEventHandler(CreateDelegate(this, &Page_XY::OnReadoutTileClick));
    }
    for (XyElement e : {kXy_btngrdDisplayDMM, kXy_btngrdHideDMM, kXy_btngrdHideDMM_2})
        if (auto button = Get<IXRButton>(e))
            button->AddClickEventHandler(CreateDelegate(this, &Page_XY::OnToggleReadoutPanel));
    for (XyElement e : {kXy_btngrdLeft, kXy_btngrdLeft1})
        if (auto button = Get<IXRButton>(e)) button->AddClickEventHandler(CreateDelegate(this, &Page_XY::OnPreviousPage));
    for (XyElement e : {kXy_btngrdRight, kXy_btngrdRight1})
        if (auto button = Get<IXRButton>(e)) button->AddClickEventHandler(CreateDelegate(this, &Page_XY::OnNextPage));
    // These two buttons answer E_NOTIMPL and do nothing else.
    for (XyElement e : {kXy_btngrdLogique_3, kXy_btngrdLogique_4})
        if (auto button = Get<IXRButton>(e)) button->AddClickEventHandler(NotImplemented);
    if (auto root = Get<IXRGrid>(kXy_grdPgXY)) root->AddLoadedEventHandler(NoAction);
    for (XyElement e : {kXy_grdBargraph, kXy_grdBargraph10})
        if (auto grid = Get<IXRGrid>(e)) grid->AddLoadedEventHandler(NotImplemented);
}

// The set-up runs even after a failed binding, and the binding's error is then the one returned.
HRESULT Page_XY::OnLoaded(IXRDependencyObject*) {
    const HRESULT bound = BindElements();
    const HRESULT setUp = SetUpLoadedPage();
    // Posted after the data lock is released: the queue's runner takes it.
    FlushSetupCommit();
    return FAILED(bound) ? bound : setUp;
}

// The array holds one entry more than there are slots: the last one carries the page number. Once
// gXyPageMutex exists, the caller takes it around this copy.
void Page_XY::StoreDisplayPage(const DisplayPage& page) {
    for (int s = 0; s < kXySlotCount; ++s) gXyPageChannelSlots[s] = page.SlotChannel[s];
    gXyPageChannelSlots[kXySlotCount] = page.PageNumber;
}

// Brings the page from its bound elements to a running display. The order matters: the handlers
// come first, the display page is read before the bar and the scales are drawn, and the timer
// starts near the end.
HRESULT Page_XY::SetUpLoadedPage() {
    // The setup, the channel scales and the acquisition state are the main
    // loop's too: the whole set-up reads and writes them under the data lock.
    OsMutexLock data(gDataMutex, kLoadDataWaitMs);
    // Without the lock the page stays inert: no handler is attached, gXyPage is not set and no
    // timer is started.
    if (!data.held()) return E_FAIL;
    // 1-2: the X channel is recorded and the chart kind is XY.
    ChannelSetAdd(&gSetup.RecordedChannels, gSetup.CursorChannel);
    AttachHandlers();
    // Only queued while the lock is held; OnLoaded flushes it after this method has returned and
    // released the lock.
    QueueSetupCommit();
    gSetup.DisplayView = 1;
    // A stored acquisition on show is left alone; only the live display is restarted.
    if (gStoredAcquisitionShown == 0) RestartDisplay();
    // 3-4
    gXyTileCount = TenChannelModel() ? kTenChannelTiles : kTiles;
    // The page contains the tile panels of both models. The one that fits is shown here, and step
    // 12 may still collapse it.
    SetElementVisible(Get<IXRGrid>(kXy_grdBargraph).Get(), TenChannelModel() ? 0 : 1);
    SetElementVisible(Get<IXRGrid>(kXy_grdBargraph10).Get(), TenChannelModel() ? 1 : 0);
    gSetup.DisplayKind = 1;
    SetButtonCaptions();
    // 5: full screen, or the bars by the acquisition state.
    auto status = Get<IXRUIElement>(kXy_usrStatusXY);
    auto bar = Get<IXRGrid>(kXy_grdBoutonsXY);
    // gFullScreen outlives the page object, so a page rebuilt in full screen comes back in full
    // screen.
    if (gFullScreen == 1) {
        SetElementVisible(status.Get(), 0);
        SetElementVisible(bar.Get(), 0);
        SetButtonVisible(Get<IXRButton>(kXy_btnPleinEcran), 1);
    } else {
        SetElementVisible(status.Get(), 1);
        UpdateStatusForPage();
        SetButtonVisible(Get<IXRButton>(kXy_btnPleinEcran), 0);
        const uint8_t state = gSavedState.AcquisitionState;
        // The button bar is hidden in states 1 to 3 and shown in the others: state 0 shows it,
        // state 2 hides it.
        SetElementVisible(bar.Get(), state >= 1 && state <= 3 ? 0 : 1);
    }
    // 6-7: the display page, then the mutex over the page's copy of it
    // (created once: a page rebuilt at every zoom would leak one a load).
    DisplayPage page{};
    GetCurrentDisplayPage(&page);
    // On the first load the copy is filled before the mutex is created, so whoever finds the mutex
    // also finds a complete copy.
    if (gXyPageMutex) {
        OsMutexLock slots(gXyPageMutex, kLoadDataWaitMs);
        StoreDisplayPage(page);
    } else {
        StoreDisplayPage(page);
        gXyPageMutex = OsCreateMutex();
    }
    // A negative slot holds no channel. The channels of the others join the meter channels.
    for (int s = 0; s < kXySlotCount; ++s)
        if (page.SlotChannel[s] >= 0) ChannelSetAdd(&gSetup.MeterChannels, page.SlotChannel[s]);
    // 8
    for (XyElement e : {kXy_plnCurseur1, kXy_plnCurseur2, kXy_plnMesure})
        if (auto line = Get<IXRPolyline>(e)) line->SetStroke(gDisplayColour3Brush.Get());
    // The arrow is filled as well as stroked, unlike the two cursor lines.
    if (auto arrow = Get<IXRPolyline>(kXy_plnMesure)) arrow->SetFill(gDisplayColour3Brush.Get());
    // 9
    LayoutButtonBar();
    ClearTraceBitmaps();
    UpdateTraceButtonCaption();
    UpdateScales();
    UpdateMeasurePanel();
    ApplyPlotColours();
    // 10
    SetElementVisible(Get<IXRGrid>(kXy_grdSlider).Get(), 0);
    // Comes after UpdateMeasurePanel, so the panel starts hidden whatever that call decided.
    SetElementVisible(Get<IXRGrid>(kXy_grdMesureXY).Get(), 0);
    SetLockedByte(&gSetup.DisplayView, 1);
    UpdatePlotGeometry();
    QueueSetupCommit();
    CreateChartBitmap();
    UpdateReviewSlider();
    // 11
    gXyPage = this;
    // Started once gXyPage points here and the bitmap has been requested, so a tick that looks up
    // the live page finds one that is set up.
    SetUiTimer(kXyTimer, kXyTimerMs, OnRefreshTimer);
    // 12: the tile panel.
    auto collapsed = Get<IXRGrid>(kXy_grdBargraphCollapsed);
    // Three cases: a stored acquisition collapses the panel and hides its background, a numeric
    // display switched off just collapses it, and otherwise the panel of the model is shown.
    if (gStoredAcquisitionShown == 1) {
        SetElementVisible(Get<IXRGrid>(kXy_grdBargraph).Get(), 0);
        SetElementVisible(Get<IXRGrid>(kXy_grdBargraph10).Get(), 0);
        SetElementVisible(collapsed.Get(), 1);
        SetRectangleVisible(Get<IXRRectangle>(kXy_backgroundDMM), 0);
    } else if (gSetup.NumericDisplay == 0) {
        SetElementVisible(Get<IXRGrid>(kXy_grdBargraph).Get(), 0);
        SetElementVisible(Get<IXRGrid>(kXy_grdBargraph10).Get(), 0);
        SetElementVisible(collapsed.Get(), 1);
    } else {
        SetElementVisible(collapsed.Get(), 0);
        SetElementVisible(ModelPanel().Get(), 1);
    }
    // 13
    ColourReadoutTiles();
    ShowPageName(page.PageNumber);
    RefreshReadouts();
    return S_OK;
}

// The numbers are child positions in the bar, the same ones that OnToolbarButton switches on, so a
// caption and its action must move together. The caption of button 1 changes with its state and is
// written by UpdateTraceButtonCaption.
void Page_XY::SetButtonCaptions() {
    auto bar = Get<IXRGrid>(kXy_grdBoutonsXY);
    SetChildShown(bar, 4, false);
    SetChildText(bar, 0, Tr(kTxtFtConfigurationEcran), nullptr);
    SetChildText(bar, 2, Tr(kTxtXyEffacer), nullptr);
    SetChildText(bar, 3, Tr(kTxtXyVoieX), nullptr);
    SetChildText(bar, 9, Tr(kTxtFtZoomEntreCurseurs), nullptr);
    SetChildText(bar, 10, Tr(kTxtFtCalibrePosition), nullptr);
    SetChildText(bar, 12, Tr(kTxtXyRetourZoom), nullptr);
    SetChildText(bar, 11, Tr(kTxtFtPleinEcran), nullptr);
    // The caption offers blocks as well as files when gStoredAcquisitionMark is set, and files
    // alone otherwise.
    SetChildText(bar, 5, Tr(gStoredAcquisitionMark != 0 ? kTxtFtLireBlocOuFichier : kTxtFtLireFichier), nullptr);
}

bool Page_XY::CreateChartBitmap() { return AttachChartBitmap(Get<IXRImage>(kXy_imgXY).Get()); }

// Chooses the visible buttons for one of three situations: a stored acquisition, a live chart with
// a trace, or a live chart without one. It reads the state afresh on each call, so it has to be
// called again after a change of that state.
void Page_XY::LayoutButtonBar() {
    auto bar = Get<IXRGrid>(kXy_grdBoutonsXY);
    const int c = gXyCursorChannel;
    // The range is tested before the array is read; a channel outside it simply has nothing to
    // undo.
    const bool undo = c >= 0 && c < kChannelSlots && gZoomSaved[c] != 0;
    XRPtr<IXRButton> undoButton;
    GetChildButton(bar, 12, std::addressof(undoButton));
    if (gStoredAcquisitionShown == 1) {
        SetChildShown(bar, 1, false);
        SetChildShown(bar, 2, false);
        for (int n : {3, 5, 7, 12}) SetChildShown(bar, n, true);
        SetButtonEnabled(undoButton, undo ? 1 : 0);
        // Has the last word on buttons 8, 9, 10 and 12: with the cursors off, button 12, shown
        // just above, is hidden again.
        ShowCursorButtons();
    } else if (gChartHasTrace == 1) {
        for (int n : {1, 2, 5, 10}) SetChildShown(bar, n, false);
        for (int n : {7, 8, 9, 12}) SetChildShown(bar, n, true);
        SetButtonEnabled(undoButton, undo ? 1 : 0);
    } else {
        SetChildShown(bar, 1, true);
        SetChildShown(bar, 2, true);
        for (int n : {5, 7, 8, 9, 10, 12}) SetChildShown(bar, n, false);
        // Without a trace the cursors are switched off too, and the call below then works from the
        // cleared flag.
        gXyCursorsShown = 0;
    }
    ShowCursors();
}

void Page_XY::ShowCursorButtons() {
    auto bar = Get<IXRGrid>(kXy_grdBoutonsXY);
    for (int n : {8, 9, 10, 12}) SetChildShown(bar, n, gXyCursorsShown != 0);
    // The caption is refreshed only when the buttons are shown; a channel changed meanwhile is
    // picked up the next time they appear.
    if (gXyCursorsShown != 0) UpdateCursorChannelCaption();
}

void Page_XY::UpdateTraceButtonCaption() {
    // The caption tells the present state, so it is rewritten after each toggle and at each load.
    SetChildText(Get<IXRGrid>(kXy_grdBoutonsXY), 1, Tr(gXyTraceOn != 0 ? kTxtXyTraceOui : kTxtXyTraceNon), nullptr);
}

void Page_XY::EnterFullScreen() {
    // The flag is also what makes a page loaded later come up without its bars.
    gFullScreen = 1;
    SetElementVisible(Get<IXRUIElement>(kXy_usrStatusXY).Get(), 0);
    SetElementVisible(Get<IXRGrid>(kXy_grdBoutonsXY).Get(), 0);
    SetButtonVisible(Get<IXRButton>(kXy_btnPleinEcran), 1);
    SetRectangleVisible(Get<IXRRectangle>(kXy_backgroundDMM), IsElementVisible(Get<IXRGrid>(kXy_grdBargraph)) ? 1 : 0);
    SetElementVisible(Get<IXRGrid>(kXy_grdSlider).Get(), 0);
}

// Shows the status bar and the button bar without looking at the acquisition state, unlike the
// set-up of the page.
void Page_XY::LeaveFullScreen() {
    gFullScreen = 0;
    SetElementVisible(Get<IXRUIElement>(kXy_usrStatusXY).Get(), 1);
    SetElementVisible(Get<IXRGrid>(kXy_grdBoutonsXY).Get(), 1);
    SetButtonVisible(Get<IXRButton>(kXy_btnPleinEcran), 0);
    SetElementVisible(Get<IXRGrid>(kXy_grdSlider).Get(), 0);
}

HRESULT Page_XY::OnLeaveFullScreen(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    LeaveFullScreen();
    return S_OK;
}

HRESULT Page_XY::OnToolbarButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // The action depends on the button's position among the children of its parent, not on its
    // name, so reordering the bar changes what the buttons do.
    const int n = IndexInParent(sender);
    switch (n) {
    case 0:
        OpenWithCompletion(kScreenConfigWindow, [] {
            if (Page_XY* page = LiveXyPage()) page->OnScreenConfigClosed();
        });
        break;
    case 1:
        gXyTraceOn = gXyTraceOn != 0 ? 0 : 1;
        UpdateTraceButtonCaption();
        break;
    case 2:
        ResetSpecialChannelView();
        PresentTraceArea();
        break;
    case 3: {
        // The result word is preset too: a cancelled choice leaves the X
        // channel as it was, not a choice made for another purpose.
        uint8_t x = 0;
        {
            // The inner block releases the lock before the picker opens, so the main loop is not
            // held up by it.
            OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
            if (!data.held()) return S_OK;
            x = gSetup.CursorChannel;
        }
        PresetChannelChoice(x);
        OpenWithCompletion(ChoiceWindow(), [] {
            if (Page_XY* page = LiveXyPage()) page->OnXChannelChosen();
        });
        break;
    }
    case 5:
        OpenWithCompletion(kPlaybackWindow, [] {
            if (Page_XY* page = LiveXyPage()) page->OnBlockFileClosed();
        });
        break;
    case 7: {
        OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
        if (!data.held()) return S_OK;
        // The flag is flipped before the layout, which may clear it again when there is no trace.
        // The measure panel comes last and so works from the final value.
        gXyCursorsShown = gXyCursorsShown != 0 ? 0 : 1;
        LayoutButtonBar();
        UpdateMeasurePanel();
        break;
    }
    case 8:
        // The picker opens on the cursor channel, and a cancelled choice gives the same channel
        // back.
        PresetChannelChoice(gXyCursorChannel);
        OpenWithCompletion(ChoiceWindow(), [] {
            if (Page_XY* page = LiveXyPage()) page->OnCursorChannelChosen();
        });
        break;
    case 9: ZoomBetweenCursors(); break;
    case 10:
        // The range window works on the F(t) page's selected channel and on
        // the active channel: both are the cursor channel here.
        gFtSelectedChannel = gXyCursorChannel;
        gActiveChannel = static_cast<uint8_t>(gXyCursorChannel);
        OpenWithCompletion(kRangeWindow, [] {
            if (Page_XY* page = LiveXyPage()) page->OnRangeDialogClosed();
        });
        break;
    case 11: EnterFullScreen(); break;
    case 12: UndoZoom(); break;
    default: break;
    }
    return S_OK;
}

void Page_XY::OnScreenConfigClosed() {
    // Stays 1 when the lock cannot be had, so the XY page is shown again in that case.
    uint8_t kind = 1;
    {
        OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
        if (data.held()) kind = gSetup.DisplayView;
    }
    // View 0 leads to page 10, any other value back to this one. The lock is already released
    // here, as a page being loaded takes it for its own set-up.
    ShowPage(kind != 0 ? kXyPageId : 10);
}

void Page_XY::OnXChannelChosen() {
    ClearTraceBitmaps();
    // Only the low byte is kept, so a result of -1 becomes 255. A value that is not below
    // kChannelSlots is then replaced by channel 0.
    const uint8_t channel = static_cast<uint8_t>(ChosenChannel() & 0xFF);
    SetLockedByte(&gSetup.CursorChannel, channel < kChannelSlots ? channel : 0);
    {
        // The channel is already stored at this point; missing the lock costs only the redraw of
        // the scales and the caption.
        OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
        if (data.held()) {
            UpdateScales();
            UpdateCursorChannelCaption();
        }
    }
    PostUiAction(CommitSetupRecord);
    // A stored acquisition is shown again, since its trace was cleared above and has to be drawn
    // against the new X channel.
    if (gStoredAcquisitionShown == 1) ShowStoredAcquisition();
}

void Page_XY::OnBlockFileClosed() { UpdateStatusForPage(); }

void Page_XY::OnCursorChannelChosen() {
    const int channel = ChosenChannel();
    gXyCursorChannel = channel < kChannelSlots ? channel : 0;
    OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
    if (!data.held()) return;
    UpdateCursorChannelCaption();
    ShowCursors();
    UpdateMeasurePanel();
    // In cursor mode 1 the undo button follows the new channel, as each channel has its own saved
    // zoom.
    if (gCursorMode == 1) {
        XRPtr<IXRButton> undo;
        GetChildButton(Get<IXRGrid>(kXy_grdBoutonsXY), 12, std::addressof(undo));
        SetButtonEnabled(undo, gZoomSaved[gXyCursorChannel] != 0 ? 1 : 0);
    }
}

void Page_XY::OnRangeDialogClosed() {
    OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
    // The scales read the setup that the main loop shares, hence the lock; without it they keep
    // their former drawing.
    if (data.held()) UpdateScales();
}

// Narrows the limits of the cursor channel to the part between the cursors and reloads the page.
// The limits before the first zoom are kept per channel for UndoZoom.
void Page_XY::ZoomBetweenCursors() {
    const int c = gXyCursorChannel;
    if (c < 0 || c >= kChannelSlots) return;
    {
        // The limits the main loop reads are saved and changed under the
        // data lock.
        OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
        if (!data.held()) return;
        // Saved only when nothing is saved yet, so successive zooms are undone in one step: spans
        // of 10, then 4, then 1 go straight back to 10.
        if (gZoomSaved[c] == 0) {
            XRPtr<IXRButton> undo;
            GetChildButton(Get<IXRGrid>(kXy_grdBoutonsXY), 12, std::addressof(undo));
            SetButtonEnabled(undo, 1);
            gZoomSavedSpan[c] = gSetup.range[c];
            gZoomSavedCentre[c] = gSetup.zeroPosition[c];
            gZoomSavedZero[c] = gSetup.positionEcran[c];
            gZoomSaved[c] = 1;
        }
        // The zoom calls take no channel, so the active channel must be set before them.
        gActiveChannel = static_cast<uint8_t>(c);
        // Cursor mode 1 zooms the channel on the Y scale; the other modes zoom the X channel and
        // redraw the X scale.
        if (gCursorMode == 1) {
            ZoomChannelToCursors();
            DrawYScale(-1);
        } else {
            ZoomXChannelToCursors();
            DrawXScale();
        }
    }
    // The apply names the zoomed channel: one the command link selects
    // meanwhile cannot take its place.
    QueueChannelApply(c);
    // Called after the lock is released and as the last step, because it replaces the page and
    // nothing may use this object's elements afterwards.
    ShowPage(kXyPageId);
}

// Puts back the limits saved by the first zoom of the cursor channel. With nothing saved it leaves
// the limits alone, but still redraws, applies the settings and reloads the page.
void Page_XY::UndoZoom() {
    const int c = gXyCursorChannel;
    if (c < 0 || c >= kChannelSlots) return;
    {
        OsMutexLock data(gDataMutex, kHandlerDataWaitMs);
        if (!data.held()) return;
        if (gZoomSaved[c] == 1) {
            // Span, centre and zero go back to range, zeroPosition and positionEcran; the pairing
            // must stay the same as in ZoomBetweenCursors.
            gSetup.range[c] = gZoomSavedSpan[c];
            gSetup.zeroPosition[c] = gZoomSavedCentre[c];
            gSetup.positionEcran[c] = gZoomSavedZero[c];
            XRPtr<IXRButton> undo;
            GetChildButton(Get<IXRGrid>(kXy_grdBoutonsXY), 12, std::addressof(undo));
            SetButtonEnabled(undo, 0);
            // Cleared so that the next zoom saves its starting limits again.
            gZoomSaved[c] = 0;
        }
        UpdateCursorDeltaText();
        UpdateScales();
        // ApplyChannelSettings takes no argument, so the restored channel is made the active one
        // first.
        gActiveChannel = static_cast<uint8_t>(c);
        ApplyChannelSettings();
    }
    // A stored acquisition is plotted again with the restored limits, after the lock has been
    // released.
    if (gStoredAcquisitionShown == 1) ShowStoredAcquisition();
    QueueChannelApply(c);
    ShowPage(kXyPageId);
}

void Page_XY::UpdateReviewSlider() {
    auto slider = Get<IXRSlider>(kXy_sldgrdSlider_1);
    auto back = Get<IXRRepeatButton>(kXy_rbtngrdSlider_0);
    auto forward = Get<IXRRepeatButton>(kXy_rbtngrdSlider_2);
    // What remains of the record after the review window: a duration of 100 with a window of 30
    // starting at 20 leaves 50.
    const double rest = gRecordDuration - (gReviewWindowStart + gReviewWindowLength);
    // The window counts as covering the whole record when it starts at zero and less than 1
    // remains after it. There is then nothing to scroll to, and the controls are disabled.
    const bool whole = rest < 1.0 && std::fabs(gReviewWindowStart) < 1e-20;
    const bool enabled = !(whole || gReviewJustStarted == 1);
    for (IXRControl* control : {static_cast<IXRControl*>(slider.Get()), static_cast<IXRControl*>(back.Get()),
                                static_cast<IXRControl*>(forward.Get())})
        if (control) control->SetIsEnabled(enabled);
    if (slider) {
        // The start can move over this span, mapped to 0 to 1000 on the slider: duration 100,
        // length 30 and start 20 give 1000 * 20 / 70, about 286, and start 70 gives 1000. The test
        // for a positive span avoids a division by zero.
        const double span = gRecordDuration - gReviewWindowLength;
        slider->SetValue(enabled && span > 0 ? 1000.0 * gReviewWindowStart / span : 0.0);
    }
    UpdateStatusReviewBar();
}

// Shows the banner at 0 % and sets the flag without which StepComputingBanner does nothing.
void Page_XY::ShowComputing() {
    auto banner = Get<IXRGrid>(kXy_grdPlay);
    SetElementVisible(banner.Get(), 1);
    char label[64];
    std::snprintf(label, sizeof label, "%s %s", Tr(kTxtFtCalculEnCours), " : ");
    SetChildText(banner, 0, label, nullptr);
    SetChildText(banner, 1, "0 %", nullptr);
    gXyComputingShown = 1;
}

void Page_XY::StepComputingBanner() {
    // The banner follows the plotting of a stored record and goes once it
    // is plotted (or no record is shown any more).
    if (gXyComputingShown == 0) return;
    auto banner = Get<IXRGrid>(kXy_grdPlay);
    // Read once, so the test and the text below use the same value even if the plotting advances
    // in between.
    const int percent = gComputingPercent;
    // At 100 the banner goes at once, so 99 % is the highest figure it shows. Clearing the flag
    // makes later calls return at the top.
    if (gStoredAcquisitionShown == 0 || percent >= 100) {
        SetElementVisible(banner.Get(), 0);
        gXyComputingShown = 0;
        return;
    }
    char text[16];
    // The doubled sign prints a single one: 42 gives "42 %".
    std::snprintf(text, sizeof text, "%d %%", percent);
    SetChildText(banner, 1, text, nullptr);
}
