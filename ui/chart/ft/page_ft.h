// The F(t) chart page (page ids 10 and 17): live or stored traces against
// time on 1 to 10 chart screens, their scales and time axis, a tile per
// channel, the read-out rows and a button bar that fits the situation.
//
// Everything here runs on the user-interface thread except
// Page_Ft::GetTraceZone, which the trace drawing calls from whichever thread
// renders (it reads globals only), and RequestChartRefresh, which only
// posts a message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/ft_page_state.h"
#include "ui/ft_page_elements.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/page_switch.h"

struct DisplayPage;

class Page_Ft : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // The set-up, run when the page is created for page id 10 or 17.
    HRESULT OnLoaded(IXRDependencyObject* root) override;
    // Looks up the 537 names in binding order; E_FAIL when one is missing
    // or of another kind, the others bound all the same.
    HRESULT BindElements();
    // The set-up steps after the binding, under the data lock; E_FAIL when
    // the lock stays busy.
    HRESULT SetUpLoadedPage();

    // ---- refresh timer and read-outs
    static void OnRefreshTimer(struct HostWindow* window, uint32_t id);
    static HRESULT RefreshValueLabels();
    static HRESULT RefreshCursorValues();
    static HRESULT RefreshAnalysisCursorValues();
    static void StepComputingProgress();
    // ---- tiles
    static HRESULT RefreshChannelTiles();
    static void RefreshStoredTiles();
    // ---- button bar and display modes
    void RefreshDisplayPanel();
    void RefreshReviewButtons();
    void RefreshCursorButtons();
    void RefreshCursorChannelCaption();
    void RefreshReadoutPanel();
    void ApplyFullScreenLayout(uint8_t fullScreen);
    void SpanChartOverValuePanel(uint8_t fullScreen);
    // ---- time base and scale panels
    void RefreshTimeBase();
    void ShowAllTimeLabels();
    void RefreshScalePanels();
    // ---- trace shapes, grid, colours
    void RestrictShownToRecord();
    void UpdateScreenCount();
    void RefreshGridAndColours();
    void RebuildTraceShapes();
    // ---- chart screens and value scales
    // GetChartTraceZone: the screens are assigned once a trace step
    // (TakeZoneSettings) and read there.
    static void GetTraceZone(int channel, float* height, float* centre);
    void UpdateValueScales(int channel);
    void SetChannelScaleTitle(int channel, IXRTextBlock* title, size_t longest);
    // ---- time axis, layout sizes, threshold lines, trace step
    static void UpdateTimeAxis();
    int UpdateLayoutSizes();
    void UpdateThresholdLines();
    static int StepTraceDisplay(int value);
    // ---- minimum/maximum panel
    void RecountShownChannels();
    void FillMinMaxPanel();
    // The power-analysis forms of the scales and of the top/bottom values.
    void UpdatePowerItemScales();
    void SetPowerItemScaleTitle(int item, IXRTextBlock* title);
    void FillPowerMinMaxPanel();
    // Shows the layout of the screens in force with every row collapsed.
    XRPtr<IXRGrid> ClearMinMaxPanel();
    // ---- logic diagram
    void PlaceLogicDiagram();
    void BuildLogicDiagram();
    // ---- trace bitmap, layout events
    void AttachTraceBitmap();
    static void ClearTraceBitmap();
    void UpdateLogicDiagramTop();
    void UpdateLogicStripHeight();
    HRESULT OnTraceAreaSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);
    HRESULT OnLogicTopSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);
    HRESULT OnLogicBottomSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);
    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    void RefreshLegendColours();

    // ---- tool bar and the completions of its windows
    HRESULT OnParameterButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnFullScreenExitButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    void RefreshParameterLimits();
    static void OnScreenConfigClosed();
    static void OnTimeBaseClosed();
    static void OnCursorChannelClosed();
    static void OnTriggerChannelClosed();
    static void OnChannelValidationClosed();
    static void OnParameterLimitClosed(bool upper);
    // ---- cursors and their read-outs
    void RefreshCursors();
    void PlaceCursorLine(int index);
    void UpdateMeasureArrow();
    void UpdateCursorLabels();
    static void SortPair(float* a, float* b);
    void RefreshValueTable();
    HRESULT OnChartPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnChartMoved(IXRDependencyObject* sender, XRMouseEventArgs* args);
    HRESULT OnChartReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnMeasureArrowPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnMeasureArrowMoved(IXRDependencyObject* sender, XRMouseEventArgs* args);
    HRESULT OnMeasureArrowReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnPanelPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnPanelMoved(IXRDependencyObject* sender, XRMouseEventArgs* args);
    HRESULT OnPanelReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnCursorLabelSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);
    // A touch's place in the trace area grdVoieFt, pixels from its corner.
    void ToTraceAreaPoint(const XRMouseEventArgs* args, float* x, float* y);
    // ---- display trigger controls
    HRESULT OnTriggerStepButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnTriggerSlopeButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    void RefreshTriggerControls();
    void DrawTriggerMarker();
    // ---- review bar and computing indication
    void UpdateReviewScrollBar();
    void ApplyReviewSlider();
    HRESULT OnReviewSliderChanged(IXRDependencyObject* sender, XRValueChangedEventArgs* args);
    HRESULT OnReviewStepButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnReviewToolButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    static void ShowComputing();
    // ---- display-page navigation and the value panel
    HRESULT OnPreviousPageButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnNextPageButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnLegendButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnLogicPageButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnBargraphToggleButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);

    // ---- template view and editing
    void ChooseMemoryChannel();
    void RefreshToleranceCaptions();
    void RefreshTemplateView();
    void DrawTemplateSample();
    HRESULT OnTemplateButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);

    // Touch state of the page object.
    uint8_t pointerDragging = 0;
    uint8_t measurePanelDragging = 0;
    uint8_t measureArrowDragging = 0;
    float lastPointerX = 0.0f;
    float lastPointerY = 0.0f;
    // 1 between a slider value set by code and its ValueChanged.
    uint8_t sliderSetByCode = 0;

    // The page's screens in force: ChartScreenCount bounded by the shown
    // channels, 1 in the memory view.
    int32_t screenCount = 1;

    // The bound element of row e, as T (null when missing or of another kind).
    template <class T>
    XRPtr<T> Get(FtElement e) const {
        return XRPtr<T>(dynamic_cast<T*>(elements_[e].Get()));
    }
    // The tile grid of slot i of the model's panel.
    XRPtr<IXRGrid> TileGrid(int slot) const;

private:
    void AttachHandlers();
    void SetCaptions();
    void CopyDisplayPage(const DisplayPage& page);
    void RebuildShownChannels(const DisplayPage& page);
    void ArmRefreshTimer();
    void PlaceMeasureCells();
    void ShowValuePanel();
    void FillPageName();
    void KeepSelectedChannelRecorded();
    void LeaveFullScreenByTouch();
    void EnterFullScreenView();
    void MoveCursorTo(float x, float y, bool nearest);
    bool OnMeasureArrow(IXRDependencyObject* sender, float x, float y);
    void PlaceTriggerByTouch(float x, float y);
    void ZoomBetweenCursors();
    void RestoreZoomedScale();
    void OpenParameterLimitKeypad(bool upper);
    HRESULT StepDisplayPage(bool forward);
    void RefreshTimeBaseLocked();

    XRPtr<IXRDependencyObject> elements_[kFtElementCount];
};

// The live page, null when there is none: the shell's published slot of
// the F(t) page, which every page switch releases. User-interface thread
// only.
inline XRPtr<IXRCustomUserControl>& gFtPage = gPublishedObjects[kPublishedFt];
// gFtPage as the page class; null when no F(t) page is live.
Page_Ft* LiveFtPage();

CustomUserControl* MakePageFt(const struct UserControlClass& type);

// The F(t) page's UiCommand refreshers (codes 23, 27, 28, 32, 33, 34), run
// by the host window's dispatcher; nothing while no F(t) page is live.
void DispatchFtPageCommand(uint32_t code);
// A new chart bitmap published as the one the trace presenter copies into
// (under gDisplayBufferLock), shown 1:1 in image; false, nothing published,
// when it has no pixels. The F(t) and XY pages share it.
bool AttachChartBitmap(IXRImage* image);
// Posts UiCommand 33 to the host window: the page re-attaches its shapes.
void RequestChartRefresh();
// Keeps, in order, the digits and points among the first n characters of
// text, and a '-' that leads them (a value reads with its sign).
void KeepDigitsAndPoints(char* text, int n);
// The queued action of the review slider: the review window kept inside
// the record and redrawn.
void ResetReviewWindowAction();
// The time-base text of the display time-base index (10..39), in the
// current language; empty outside.
const char* TimeBaseText(int32_t index);
// The screen of each of the 24 slots of a display page, -1 for a slot not
// drawn: the assignment of channels to the S chart screens that the zones
// and the scales share. n is the shown-channel count.
void AssignChartScreens(const DisplayPage& page, const ChannelSet& candidates, int screens, int shown,
                        bool forScales, int16_t lists[10][24], int screenOfSlot[24]);
// The acquisition state (saved-state byte 2), read under the data lock the
// tick and the main loop change it under; the last state read while the
// lock stays busy for 20 ms.
uint8_t FtAcquisitionState();
// Assigns the channels to their screens from the setup and the current
// display page and keeps the result in shared words, so that the drawing
// thread reads no setup field: the trace step, the set-up and the size
// handler call it while they hold the data lock.
void TakeZoneSettings();
// Asks for CommitSetupRecord; safe inside the data lock.
void QueueSetupCommit();
// Posts the commit QueueSetupCommit asked for; never inside the data lock.
void FlushSetupCommit();
// Queues action unless it waits in the queue already or the queue is full:
// a held button never fills the queue nor waits for room; a commit without
// room stays pending (FlushSetupCommit). Never inside the data lock.
bool PostFtActionOnce(void (*action)());
// True when one of the analysis items in use is the logic inputs and is shown.
bool LogicItemShown();
// True when threshold (0 S1, 1 S2) of the channel lies inside the
// channel's displayed range.
bool IsValueInView(int channel, int threshold);
// 1 when key is one of the 24 entries of the list.
int ScreenListHas(const int16_t list[24], int key);
