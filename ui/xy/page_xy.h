// The XY page (page id 9): the recorded channels of the current display page
// plotted against one X channel in a square, with its scales, a tile per
// slot, two cursors with their measurement arrow and a button bar that fits
// the situation. The trace display engine draws the points into the chart
// bitmap; the page gives it the square's size.
//
// Everything here runs on the user-interface thread.
#pragma once
#include <cstdint>
#include <vector>

#include "display/xy_page_state.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/page_switch.h"
#include "ui/xy_page_elements.h"

struct DisplayPage;

class Page_XY : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject* root) override;
    // Looks up the 176 names in binding order; E_FAIL when one is missing
    // or of another kind, the others bound all the same.
    HRESULT BindElements();
    // The set-up after the binding, under the data lock; E_FAIL when the
    // lock stays busy.
    HRESULT SetUpLoadedPage();

    // ---- button bar
    void LayoutButtonBar();
    void ShowCursorButtons();
    void UpdateTraceButtonCaption();
    void SetButtonCaptions();
    void EnterFullScreen();
    void LeaveFullScreen();
    HRESULT OnLeaveFullScreen(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnToolbarButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    void OnScreenConfigClosed();
    void OnXChannelChosen();
    void OnBlockFileClosed();
    void OnCursorChannelChosen();
    void OnRangeDialogClosed();
    void ZoomBetweenCursors();
    void UndoZoom();
    bool CreateChartBitmap();

    // ---- timer, tiles, page steps
    static void OnRefreshTimer(struct HostWindow* window, uint32_t id);
    void RefreshReadouts();
    void ColourReadoutTiles();
    HRESULT OnReadoutTileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnToggleReadoutPanel(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnPreviousPage(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnNextPage(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT StepDisplayPage(int direction);
    void ShowPageName(int32_t pageNumber);

    // ---- plot, scales, value panel
    void UpdatePlotGeometry();
    HRESULT OnPlotSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);
    void UpdateScales();
    void DrawXScale();
    void DrawYScale(int channel);
    void SetYScaleTitle(int channel, IXRTextBlock* title, size_t labelLength);
    HRESULT OnScaleTitleSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);
    void DrawYLimitLabels();
    void ApplyPlotColours();
    void ShowBackgroundPicture();
    void UpdateMeasurePanel();
    void WriteMeasurePanel();
    HRESULT OnMeasurePanelDown(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnMeasurePanelUp(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnMeasurePanelMove(IXRDependencyObject* sender, XRMouseEventArgs* args);
    XRPoint ToPlotCoordinates(const XRMouseEventArgs* args);

    // ---- cursors and arrow
    void UpdateCursorChannelCaption();
    void ShowCursors();
    void DrawCursorLine(int n);
    void DrawMeasureArrow();
    void UpdateCursorDeltaText();
    HRESULT OnPlotPointerDown(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnPlotPointerUp(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnPlotPointerMove(IXRDependencyObject* sender, XRMouseEventArgs* args);
    HRESULT OnMeasureLineDown(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnMeasureLineUp(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnMeasureLineMove(IXRDependencyObject* sender, XRMouseEventArgs* args);
    HRESULT OnMeasureLineSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);

    // ---- review and computing
    void UpdateReviewSlider();
    void ShowComputing();
    void StepComputingBanner();

    template <class T>
    XRPtr<T> Get(XyElement e) const {
        return XRPtr<T>(dynamic_cast<T*>(elements_[e].Get()));
    }
    // The tile grid of slot i of the model's panel; null past the tiles.
    XRPtr<IXRGrid> TileGrid(int slot) const;
    // The tile panel of the model (grdBargraph10 or grdBargraph).
    XRPtr<IXRGrid> ModelPanel() const;

    uint8_t measurePanelDragging = 0;
    float lastPointerY = 0.0f;
    float lastPointerX = 0.0f;
    uint8_t pointerDragging = 0;

private:
    void AttachHandlers();
    // The slot of a tile button; -1 when it is none of them.
    int TileSlotOf(IXRDependencyObject* sender) const;
    void StoreDisplayPage(const DisplayPage& page);

    XRPtr<IXRDependencyObject> elements_[kXyElementCount];
};

// The live page, null when there is none: the shell's published slot of the
// XY page, which every page switch releases.
inline XRPtr<IXRCustomUserControl>& gXyPage = gPublishedObjects[kPublishedXy];
Page_XY* LiveXyPage();

CustomUserControl* MakePageXY(const struct UserControlClass& type);

// UiCommand 25 on the XY page: the computing banner; nothing without a page.
void DispatchXyPageCommand(uint32_t code);

// The channel that line i of the top/bottom labels and of the value panel
// shows: the recorded channels 0..243 in order, the X channel left out;
// -1 past the last.
int XyPanelLineChannel(const struct ChannelSet& recorded, int xChannel, int line);
// The label values of the scales: 1 for number format 2, else the
// engineering exponent of the value.
int XyScaleExponent(int channel, double value);
// True when the scale labels of the channel are written undivided
// (temperature inputs), on either axis.
bool XyScaleUndivided(int channel);
// Hit rule of the cursors: the active cursor after a touch at position
// (thousandths) given the two cursor positions and the active one.
int XyActiveCursorAfterTouch(int position, int cursor0, int cursor1, int active);
// A BMP picture's bytes decoded as 32-bit ARGB rows; false for a picture
// that is not one, is cut short or is wider or taller than 4096 pixels.
bool DecodeXyPicture(const std::vector<uint8_t>& bytes, int* width, int* height, std::vector<uint32_t>* pixels);
