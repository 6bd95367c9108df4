// The F(t) page object: its binding, its handlers and its set-up.
#include "ui/chart/ft/page_ft.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "acquisition/run_control.h"
#include "acquisition/template_test.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/trace_column.h"
#include "display/trace_cursors.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/chart/element_binding.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr uint32_t kLoadedTimerMs = 55;
// Long enough for a tick of the main loop; a loop held longer than this
// leaves the page unset rather than this thread waiting on.
constexpr uint32_t kLoadDataWaitMs = 500;
constexpr int kDisplayPageReadAttempts = 5;
constexpr int kTenChannelTiles = 14;
constexpr int kTiles = 24;

bool TenChannelModel() { return gTenChannelVariant != 0; }

// Elements that only check their arguments, and the value panels' Loaded.
HRESULT CheckArguments(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return sender && args ? S_OK : E_INVALIDARG;
}
HRESULT CheckSizeArguments(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    return sender && args ? S_OK : E_INVALIDARG;
}
HRESULT NotImplemented(IXRDependencyObject*, XRRoutedEventArgs*) { return E_NOTIMPL; }

template <class T, class Handler>
void OnClick(const XRPtr<T>& element, Handler handler) {
    if (element) element->AddClickEventHandler(handler);
}

constexpr uint32_t kShapesDataWaitMs = 20;
constexpr uint32_t kRefreshDataWaitMs = 500;

}  // namespace

Page_Ft* LiveFtPage() { return dynamic_cast<Page_Ft*>(gFtPage.Get()); }

void DispatchFtPageCommand(uint32_t code) {
    Page_Ft* page = LiveFtPage();
    if (!page) return;
    // The refreshers read the setup and the channel scales the main loop
    // writes under the data lock; a refresh that cannot have it in time is
    // left to the next request (code 33 comes after every trace update).
    OsMutexLock data(gDataMutex, code == 33 ? kShapesDataWaitMs : kRefreshDataWaitMs);
    if (!data.held()) return;
    switch (code) {
    case 18:
        // A review zoom step ended on the main loop.
        if (gFtCursorsShown == 1) page->UpdateCursorLabels();
        if (gStoredAcquisitionShown == 1) page->UpdateReviewScrollBar();
        break;
    case 25: Page_Ft::ShowComputing(); break;
    case 23:
        if (gSetup.TemplateMode != 1) page->RefreshTimeBase();
        break;
    case 27:
        gChartHasTrace = gSetup.AcquisitionModeOn == 1 && gSetup.TemplateMode == 1 ? 0 : 1;
        page->RefreshDisplayPanel();
        break;
    case 28: page->ShowAllTimeLabels(); break;
    case 32: page->RefreshScalePanels(); break;
    case 33: page->RebuildTraceShapes(); break;
    case 34:
        if (gSetup.ValueLabelsShown != 0) Page_Ft::RefreshValueLabels();
        break;
    default: break;
    }
}

CustomUserControl* MakePageFt(const UserControlClass& type) { return new (std::nothrow) Page_Ft(type); }

HRESULT Page_Ft::BindElements() {
    return BindElementRows(controlBase.Get(), kFtElementRows, kFtElementCount, elements_);
}

XRPtr<IXRGrid> Page_Ft::TileGrid(int slot) const {
    const FtElement* tile = StripSlot(kFtStripTiles24, kFtStripTiles14, TenChannelModel(), slot);
    return tile ? Get<IXRGrid>(*tile) : nullptr;
}

void Page_Ft::AttachHandlers() {
    if (auto area = Get<IXRGrid>(kFt_grdVoieFt))
        area->AddSizeChangedEventHandler(CreateDelegate(this, &Page_Ft::OnTraceAreaSizeChanged));
    if (auto top = Get<IXRGrid>(kFt_grdVoieLogiqueH))
        top->AddSizeChangedEventHandler(CreateDelegate(this, &Page_Ft::OnLogicTopSizeChanged));
    if (auto bottom = Get<IXRGrid>(kFt_grdVoieLogiqueL))
        bottom->AddSizeChangedEventHandler(CreateDelegate(this, &Page_Ft::OnLogicBottomSizeChanged));
    if (auto root = Get<IXRGrid>(kFt_grdPgFT)) root->AddLoadedEventHandler(CreateDelegate(this, &Page_Ft::OnRootLoaded));
    if (auto measure = Get<IXRPolyline>(kFt_plnMesure)) measure->AddSizeChangedEventHandler(CheckSizeArguments);
    for (FtElement panel : {kFt_grdBargraph, kFt_grdBargraph10})
        if (auto grid = Get<IXRGrid>(panel)) grid->AddLoadedEventHandler(NotImplemented);
    for (int e = kFt_btngrdBoutonFt_0; e <= kFt_btngrdBoutonFt_17; ++e)
        OnClick(Get<IXRButton>(static_cast<FtElement>(e)), CreateDelegate(this, &Page_Ft::OnParameterButton));
    for (FtElement e : {kFt_btngrdBoutonFt_26, kFt_btngrdBoutonFt_27, kFt_btngrdBoutonFt_28})
        OnClick(Get<IXRButton>(e), CreateDelegate(this, &Page_Ft::OnParameterButton));
    for (int e = kFt_rbtngrdBoutonFt_18; e <= kFt_rbtngrdBoutonFt_21; ++e)
        OnClick(Get<IXRRepeatButton>(static_cast<FtElement>(e)), CreateDelegate(this, &Page_Ft::OnTriggerStepButton));
    for (FtElement e : {kFt_rbtgrdBoutonFt_22, kFt_rbtgrdBoutonFt_23})
        OnClick(Get<IXRRadioButton>(e), CreateDelegate(this, &Page_Ft::OnTriggerSlopeButton));
    for (int e = kFt_grdBoutonsGabarit + 1; e <= kFt_grdBoutonsGabarit + 15; ++e) {
        OnClick(Get<IXRButton>(static_cast<FtElement>(e)), CreateDelegate(this, &Page_Ft::OnTemplateButton));
        OnClick(Get<IXRRepeatButton>(static_cast<FtElement>(e)), CreateDelegate(this, &Page_Ft::OnTemplateButton));
    }
    for (FtElement e : {kFt_rbtngrdSlider_0, kFt_rbtngrdSlider_2})
        OnClick(Get<IXRRepeatButton>(e), CreateDelegate(this, &Page_Ft::OnReviewStepButton));
    for (FtElement e : {kFt_btngrdSlider_3, kFt_btngrdSlider_4})
        OnClick(Get<IXRButton>(e), CreateDelegate(this, &Page_Ft::OnReviewToolButton));
    if (auto slider = Get<IXRSlider>(kFt_sldgrdSlider_1))
        slider->AddValueChangedEventHandler(CreateDelegate(this, &Page_Ft::OnReviewSliderChanged));
    OnClick(Get<IXRButton>(kFt_btnPleinEcranFt), CreateDelegate(this, &Page_Ft::OnFullScreenExitButton));
    for (FtElement e : {kFt_btngrdLeft, kFt_btngrdLeft1})
        OnClick(Get<IXRButton>(e), CreateDelegate(this, &Page_Ft::OnPreviousPageButton));
    for (FtElement e : {kFt_btngrdRight, kFt_btngrdRight1})
        OnClick(Get<IXRButton>(e), CreateDelegate(this, &Page_Ft::OnNextPageButton));
    for (FtElement e : {kFt_btngrdLogique_3, kFt_btngrdLogique_4})
        OnClick(Get<IXRButton>(e), CreateDelegate(this, &Page_Ft::OnLogicPageButton));
    for (FtElement e : {kFt_btngrdDisplayDMM, kFt_btngrdHideDMM, kFt_btngrdHideDMM2})
        OnClick(Get<IXRButton>(e), CreateDelegate(this, &Page_Ft::OnBargraphToggleButton));
    // The channel buttons of the legend tiles, on both models' panels.
    for (int e = 0; e < kFtElementCount; ++e) {
        const char* name = kFtElementRows[e].name;
        const size_t n = std::strlen(name);
        const bool channelButton = (std::strncmp(name, "btngrdA", 7) == 0 || std::strncmp(name, "btngrdFA", 8) == 0) &&
                                   n > 2 && name[n - 2] == '_' && (name[n - 1] == '5' || name[n - 1] == '6');
        if (channelButton) OnClick(Get<IXRButton>(static_cast<FtElement>(e)), CreateDelegate(this, &Page_Ft::OnLegendButton));
    }
    // The chart, its cursor lines and the trigger marker take the touches
    // that set the cursors and the trigger point.
    for (FtElement e : {kFt_recgrdFt_1, kFt_ImageVoies, kFt_plnCurseur1, kFt_plnCurseur2, kFt_plnTrigger}) {
        auto element = Get<IXRUIElement>(e);
        if (!element) continue;
        element->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_Ft::OnChartPressed));
        element->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_Ft::OnChartReleased));
        element->AddMouseMoveEventHandler(CreateDelegate(this, &Page_Ft::OnChartMoved));
    }
    for (FtElement e : {kFt_plnMesure, kFt_txtCurseurFt}) {
        auto element = Get<IXRUIElement>(e);
        if (!element) continue;
        element->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_Ft::OnMeasureArrowPressed));
        element->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_Ft::OnMeasureArrowReleased));
        element->AddMouseMoveEventHandler(CreateDelegate(this, &Page_Ft::OnMeasureArrowMoved));
    }
    if (auto label = Get<IXRTextBlock>(kFt_txtCurseurFt))
        label->AddSizeChangedEventHandler(CreateDelegate(this, &Page_Ft::OnCursorLabelSizeChanged));
    for (FtElement e : {kFt_grdMesureFt, kFt_grdCalculFt}) {
        auto element = Get<IXRGrid>(e);
        if (!element) continue;
        element->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_Ft::OnPanelPressed));
        element->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_Ft::OnPanelReleased));
        element->AddMouseMoveEventHandler(CreateDelegate(this, &Page_Ft::OnPanelMoved));
    }
}

void Page_Ft::SetCaptions() {
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    struct Caption {
        int child;
        TextEntry text;
    };
    static const Caption kToolCaptions[] = {
        {0, kTxtFtConfigurationEcran}, {2, kTxtFtValidationVoies},     {3, kTxtFtFigerEcran},
        {4, kTxtFtRelancer},           {6, kTxtFtPleinEcran},          {7, kTxtFtCalculMathematique},
        {11, kTxtFtZoomEntreCurseurs}, {12, kTxtFtCalibrePosition},    {16, kTxtFtConfigurationTrace},
    };
    for (const Caption& caption : kToolCaptions) SetChildText(bar, caption.child, Tr(caption.text), nullptr);
    CaptionDisplayButton(this);
    SetChildText(bar, 15, Tr(gStoredAcquisitionMark != 0 ? kTxtFtLireBlocOuFichier : kTxtFtLireFichier), nullptr);
    auto templates = Get<IXRGrid>(kFt_grdBoutonsGabarit);
    SetChildText(templates, 0, Tr(kTxtFtChoixVoie), nullptr);
    SetChildText(templates, 1, Tr(kTxtFtCouleurGabarit), nullptr);
    SetChildText(templates, 14, Tr(kTxtFtEnregistrerGabarit), nullptr);
}

void Page_Ft::CopyDisplayPage(const DisplayPage& page) {
    for (int s = 0; s < kFtSlotCount; ++s) {
        gFtPageChannelSlots[s] = page.SlotChannel[s];
        gFtPageSlotShown[s] = page.SlotShown[s];
    }
    gFtPageChannelSlots[kFtSlotCount] = page.PageNumber;
}

void Page_Ft::RebuildShownChannels(const DisplayPage& page) {
    // Built aside and stored under the data lock: the tick and the remote
    // commands read the setup.
    ChannelSet shown{};
    for (int s = 0; s < kFtSlotCount; ++s)
        if (page.SlotChannel[s] >= 0) ChannelSetAdd(&shown, page.SlotChannel[s]);
    shown.FunctionFlag = gSetup.RecordedChannels.FunctionFlag;
    CopyLocked(&gSetup.MeterChannels, &shown, sizeof shown);
}

void Page_Ft::ArmRefreshTimer() { SetUiTimer(kTimerFtRefresh, kLoadedTimerMs, OnRefreshTimer); }

void Page_Ft::PlaceMeasureCells() {
    // Children 0-3 are the header row of the channel layout; in power
    // analysis every child c x 15 + r takes row r of column c.
    auto grid = Get<IXRGrid>(kFt_grdMesureFt);
    const bool power = gSetup.AnalysisMode != 0;
    for (int i = 0; i < 4; ++i) {
        SetChildGridRow(grid, i, power ? i % 15 : 0);
        SetChildGridColumn(grid, i, power ? i / 15 : i);
    }
}

void Page_Ft::ShowValuePanel() {
    auto strip = Get<IXRGrid>(kFt_grdBargraphCollapsed);
    auto wide = Get<IXRGrid>(kFt_grdBargraph);
    auto narrow = Get<IXRGrid>(kFt_grdBargraph10);
    if (gSetup.NumericDisplay == 0) {
        SetElementVisible(wide.Get(), 0);
        SetElementVisible(narrow.Get(), 0);
        SetElementVisible(strip.Get(), 1);
        return;
    }
    SetElementVisible(strip.Get(), 0);
    SetElementVisible(TenChannelModel() ? narrow.Get() : wide.Get(), 1);
}

void Page_Ft::FillPageName() {
    char name[64] = "";
    GetDisplayPageName(gFtPageChannelSlots[kFtSlotCount], name, sizeof name);
    SetChildText(Get<IXRGrid>(TenChannelModel() ? kFt_grdPageNavigation_1 : kFt_grdPageNavigation_0), 1, name, nullptr);
}

void Page_Ft::KeepSelectedChannelRecorded() {
    if (ChannelSetHas(gSetup.RecordedChannels, gFtSelectedChannel)) return;
    for (int s = 0; s < kFtSlotCount; ++s) {
        const int channel = gFtPageChannelSlots[s];
        if (channel >= 0 && ChannelSetHas(gSetup.RecordedChannels, channel)) {
            gFtSelectedChannel = channel;
            return;
        }
    }
}

HRESULT Page_Ft::OnLoaded(IXRDependencyObject*) {
    const HRESULT bound = BindElements();
    AttachHandlers();
    bool templateFile = false;
    {
        OsMutexLock data(gDataMutex, kLoadDataWaitMs);
        if (!data.held()) return E_FAIL;
        templateFile = gSetup.TemplateMode == 1;
    }
    // The template file is read before the data lock is taken for the
    // set-up: the main loop is not held for a file.
    if (templateFile) LoadGoNoGoFile();
    const HRESULT setUp = SetUpLoadedPage();
    // The commits the set-up asked for, now that the data lock is free.
    FlushSetupCommit();
    return FAILED(setUp) ? setUp : bound;
}

HRESULT Page_Ft::SetUpLoadedPage() {
    // The set-up reads the setup and the channel scales the main loop
    // writes under the data lock: it holds it throughout. Nothing here
    // waits for the action queue or a page switch.
    OsMutexLock data(gDataMutex, kLoadDataWaitMs);
    if (!data.held()) return E_FAIL;
    const bool templateMode = gSetup.AcquisitionModeOn == 1 && gSetup.TemplateMode == 1;
    SetLockedByte(&gSetup.DisplayKind, 0);
    gFtTileCount = TenChannelModel() ? kTenChannelTiles : kTiles;
    SetElementVisible(Get<IXRGrid>(kFt_grdBargraph).Get(), TenChannelModel() ? 0 : 1);
    SetElementVisible(Get<IXRGrid>(kFt_grdBargraph10).Get(), TenChannelModel() ? 1 : 0);
    SetCaptions();
    HideTracePolylines();
    UpdateScreenCount();
    auto status = Get<IXRUIElement>(kFt_usrStatusFt);
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    if (gFullScreen == 1) {
        EnterFullScreenView();
    } else {
        SetElementVisible(status.Get(), 1);
        StatusUpdateForPage(status.Get());
        SetElementVisible(Get<IXRButton>(kFt_btnPleinEcranFt).Get(), 0);
        ApplyFullScreenLayout(gFullScreen);
        RefreshDisplayPanel();
        const uint8_t state = FtAcquisitionState();
        SetElementVisible(bar.Get(), state == 0 || state == 3 || state == 4 ? 1 : 0);
    }
    SetLockedByte(&gSetup.DisplayView, 0);
    for (FtElement cursor : {kFt_plnCurseur1, kFt_plnCurseur2, kFt_plnMesure})
        if (auto line = Get<IXRPolyline>(cursor)) line->SetStroke(gDisplayColour3Brush.Get());
    if (auto measure = Get<IXRPolyline>(kFt_plnMesure)) measure->SetFill(gDisplayColour3Brush.Get());
    // The page table hands back an empty page when its lock stays busy past
    // its short wait: that is no page to show, and rebuilding the shown set
    // from it would wipe the setup's. A few more tries, then the page keeps
    // the slots and the shown set it has.
    DisplayPage page{};
    for (int attempt = 0; attempt < kDisplayPageReadAttempts; ++attempt)
        if (GetCurrentDisplayPage(&page)->PageNumber >= 0) break;
    if (page.PageNumber >= 0) {
        CopyDisplayPage(page);
        RebuildShownChannels(page);
    }
    // A record under review narrows the shown set to what it holds, after
    // the rebuild that would otherwise undo it.
    if (gStoredAcquisitionShown == 1) RestrictShownToRecord();
    // One mutex per page: the previous page's is closed, not left behind.
    if (gFtPageMutex) OsDestroyMutex(gFtPageMutex);
    gFtPageMutex = OsCreateMutex();
    if (gLogicOutsideScreens == 1 && gSetup.LogicEnabled == 0) gLogicOutsideScreens = 0;
    TakeZoneSettings();
    RefreshGridAndColours();
    RebuildTraceShapes();
    RefreshScalePanels();
    RefreshValueTable();
    RefreshReadoutPanel();
    RefreshTimeBase();
    AttachTraceBitmap();
    if (!(templateMode && gFtAlternateMode == 0)) {
        if (gStoredAcquisitionShown == 0 && gSetup.TemplateMode != 1) {
            // The live page is no memory view: the engine's flag, set at
            // start-up, goes as the live trace restarts.
            gMemoryViewOn = 0;
            RestartDisplay();
        }
        if (gChartHasTrace == 0) ApplyDisplayTimeBase();
        UpdateTimeAxisScale();
        RefreshTimeBase();
    }
    SetElementVisible(Get<IXRGrid>(kFt_grdMesureFt).Get(), 0);
    PlaceMeasureCells();
    gFtPage = this;
    if (gStoredAcquisitionShown == 1) {
        RefreshReviewButtons();
        UpdateReviewScrollBar();
        gReviewJustStarted = 0;
    }
    if (gFtCursorsShown == 1) SetElementVisible(Get<IXRGrid>(kFt_grdMesureFt).Get(), 1);
    SetElementVisible(Get<IXRGrid>(kFt_grdPlay).Get(), 0);
    if (gSetup.AnalysisMode != 0) {
        ArmRefreshTimer();
    } else if (templateMode && gFtAlternateMode == 1) {
        EnterGoNoGoMode();
    } else {
        ArmRefreshTimer();
    }
    ShowValuePanel();
    RefreshLegendColours();
    FillPageName();
    RefreshChannelTiles();
    if (gPartialDisplay == 1) SetReviewWindow(-1);
    KeepSelectedChannelRecorded();
    gFtPageStepTick = 0;
    return S_OK;
}

HRESULT Page_Ft::OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return CheckArguments(sender, args);
}

void Page_Ft::RefreshLegendColours() {
    auto panel = Get<IXRGrid>(TenChannelModel() ? kFt_grdBargraph10 : kFt_grdBargraph);
    if (panel) panel->SetBackground(gBackgroundBrush.Get());
    for (int i = 0; i < gFtTileCount && i < kFtSlotCount; ++i) {
        const int channel = gFtPageChannelSlots[i];
        auto tile = TileGrid(i);
        if (!tile || channel < 0) continue;
        IXRSolidColorBrush* brush = gChannelBrushes[channel].Get();
        for (int child = 1; child <= 3; ++child) SetChildTextColour(tile, child, brush, 0);
        SetChildFill(tile, 0, brush, 0);
        SetElementOpacity(tile.Get(), ChannelSetHas(gSetup.RecordedChannels, channel) ? 1.0f : 0.25f);
    }
}
