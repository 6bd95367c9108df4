// The F(t) page object: its binding, its handlers and its set-up.
#include "ui/chart/ft/page_ft.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "acquisition/run_control.h"
#include "acquisition/template_test.h"
#include "acquisition/trace_column.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/trace_cursors.h"
#include "platform/os/os_sync.h"
#include "runtime/program_entry.h"
#include "texts/text_tables.h"
#include "ui/chart/element_binding.h"
#include "ui/chart/ft/ft_placeholders.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/locked_setters.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr uint32_t kLoadedTimerMs = 55;
// Long enough for a tick of the main loop; a loop held longer than this
// leaves the page unset rather than this thread waiting on.
constexpr uint32_t kLoadDataWaitMs = 500;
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

template <class T, class Args>
void OnClick(const XRPtr<T>& element, HRESULT (*handler)(IXRDependencyObject*, Args*)) {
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
    static const FtElement kTiles24[kTiles] = {
        kFt_grdA1_0,  kFt_grdA2_1,  kFt_grdA3_0,  kFt_grdA4_1,  kFt_grdA5_0,  kFt_grdA6_1,  kFt_grdA7_0,  kFt_grdA8_1,
        kFt_grdA9_0,  kFt_grdA10_1, kFt_grdA11_0, kFt_grdA12_1, kFt_grdA13_0, kFt_grdA14_1, kFt_grdA15_0, kFt_grdA16_1,
        kFt_grdA17_0, kFt_grdA18_1, kFt_grdA19_0, kFt_grdA20_1, kFt_grdFA1_0, kFt_grdFA2_1, kFt_grdFA3_0, kFt_grdFA4_1};
    static const FtElement kTiles14[kTenChannelTiles] = {
        kFt_grdA1_1, kFt_grdA2_2, kFt_grdA3_1, kFt_grdA4_2,  kFt_grdA5_1,  kFt_grdA6_2,  kFt_grdA7_1,
        kFt_grdA8_2, kFt_grdA9_1, kFt_grdA10_2, kFt_grdFA1_1, kFt_grdFA2_2, kFt_grdFA3_1, kFt_grdFA4_2};
    if (TenChannelModel()) return slot >= 0 && slot < kTenChannelTiles ? Get<IXRGrid>(kTiles14[slot]) : nullptr;
    return slot >= 0 && slot < kTiles ? Get<IXRGrid>(kTiles24[slot]) : nullptr;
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
    // The handlers of the page's interaction: placeholders until it is built.
    for (int e = kFt_btngrdBoutonFt_0; e <= kFt_btngrdBoutonFt_17; ++e)
        OnClick(Get<IXRButton>(static_cast<FtElement>(e)), FtParameterButtonPlaceholder);
    for (FtElement e : {kFt_btngrdBoutonFt_26, kFt_btngrdBoutonFt_27, kFt_btngrdBoutonFt_28})
        OnClick(Get<IXRButton>(e), FtParameterButtonPlaceholder);
    for (int e = kFt_rbtngrdBoutonFt_18; e <= kFt_rbtngrdBoutonFt_21; ++e)
        OnClick(Get<IXRRepeatButton>(static_cast<FtElement>(e)), FtInteractionPlaceholder);
    for (FtElement e : {kFt_rbtgrdBoutonFt_22, kFt_rbtgrdBoutonFt_23})
        OnClick(Get<IXRRadioButton>(e), FtInteractionPlaceholder);
    for (int e = kFt_grdBoutonsGabarit + 1; e <= kFt_grdBoutonsGabarit + 15; ++e) {
        OnClick(Get<IXRButton>(static_cast<FtElement>(e)), FtInteractionPlaceholder);
        OnClick(Get<IXRRepeatButton>(static_cast<FtElement>(e)), FtInteractionPlaceholder);
    }
    for (FtElement e : {kFt_rbtngrdSlider_0, kFt_rbtngrdSlider_2})
        OnClick(Get<IXRRepeatButton>(e), FtInteractionPlaceholder);
    for (FtElement e : {kFt_btngrdSlider_3, kFt_btngrdSlider_4, kFt_btnPleinEcranFt, kFt_btngrdLeft, kFt_btngrdLeft1,
                        kFt_btngrdRight, kFt_btngrdRight1, kFt_btngrdLogique_3, kFt_btngrdLogique_4,
                        kFt_btngrdDisplayDMM, kFt_btngrdHideDMM, kFt_btngrdHideDMM2})
        OnClick(Get<IXRButton>(e), FtInteractionPlaceholder);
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
        SetElementVisible(status.Get(), 0);
        SetElementVisible(bar.Get(), 0);
        SetElementVisible(Get<IXRButton>(kFt_btnPleinEcranFt).Get(), 1);
        SetElementVisible(Get<IXRRectangle>(kFt_backgroundDMM).Get(), 1);
        if (gPartialDisplay == 1) {
            gFtDisplayRefreshRequest = 1;
        } else {
            RefreshDisplay();
        }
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
    DisplayPage page{};
    GetCurrentDisplayPage(&page);
    CopyDisplayPage(page);
    RebuildShownChannels(page);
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
    FtRefreshValueTablePlaceholder(this);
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
        FtUpdateReviewScrollBarPlaceholder(this);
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
