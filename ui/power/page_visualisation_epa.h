// The live view of the power-network analysis (page 13): phasor diagram
// with the U, I and F texts, item table, scope and harmonic histogram, each
// switched on by a view flag of the analysis settings. The set-up picks the
// grids in use and publishes them; the two refresh timers (epa_live_refresh)
// write into them. User-interface thread only.
#pragma once
#include "ui/power/power_setup_pages.h"
#include <cstdint>

#include "display/power_bands.h"
#include "platform/os/os_shared_word.h"
#include "ui/shell/custom_user_control.h"

constexpr int32_t kVisuEpaPageId = kEpaLiveViewPageId;
constexpr uint32_t kTimerEpaPhasors = 13;
constexpr uint32_t kTimerEpaValues = 14;
constexpr uint32_t kEpaPhasorPeriodMs = 50;
constexpr uint32_t kEpaValuesPeriodMs = 300;
constexpr int kEpaHistogramColumns = 49;
constexpr int kEpaHistogramBars = 4 * kEpaHistogramColumns;

class Page_VisualisationEPA : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // Binding order of the named elements.
    enum Element {
        kRoot, kStatus, kLeft, kSmallPhasors, kSmallPhasorButton, kLargePhasors, kLargePhasorButton,
        kValuesBottom, kValuesBottomButton, kValuesRight, kValuesRightButton, kItemsLeft, kLogicLeft,
        kItemsLeftButton, kRight, kItemsTop, kLogicTop, kItemsTopButton, kScope, kScopeBackground, kScopeImage,
        kScopeGraticules, kScopeGraticule1, kScopeGraticule6 = kScopeGraticule1 + 5, kScopeTraces, kScopeLegend,
        kHarmonics, kHarmonicBackground, kHarmonicLegend, kHarmonicGraticule, kHistogram, kHarmonicCursor,
        kHarmonicRanks, kFullScreenButton, kElementCount
    };

    HRESULT OnLoaded(IXRDependencyObject* root) override;
    HRESULT BindElements();
    IXRDependencyObject* Element(int e) const { return e >= 0 && e < kElementCount ? elements_[e].Get() : nullptr; }
    XRPtr<IXRGrid> Grid(int e) const { return XRPtr<IXRGrid>(dynamic_cast<IXRGrid*>(Element(e))); }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnPhasorButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnItemTableButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnFullScreenButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnHarmonicPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnHarmonicMoved(IXRDependencyObject* sender, XRMouseEventArgs* args);
    HRESULT OnHarmonicReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args);
    HRESULT OnScopeSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args);

    // The view code: harmonic x 8 + item table x 4 + scope x 2 + phasor.
    static int ViewCode();
    void ApplyViewLayout();
    void StyleViews();
    void SetUpHarmonicLegend();
    void SetUpScopeGraticule();
    void SetUpItemTable();
    void UpdateScopeLegend();
    void DimAbsentChannelValues();
    // The rank under screen column x (2..50), stored and committed.
    void PickHarmonicRank(float x);
    void PlaceHarmonicCursor();
    void MeasureScopeSize();
    void AttachScopeBitmap();

    static void OnPhasorTimer(struct HostWindow* window, uint32_t id);
    static void OnValuesTimer(struct HostWindow* window, uint32_t id);

private:
    void ShowStatusBar(bool shown);
    XRPtr<IXRDependencyObject> elements_[kElementCount];
};

// The grids the set-up picked and the refresh writes into.
extern XRPtr<IXRCustomUserControl> gVisuEpaPage;
extern XRPtr<IXRGrid> gEpaPhasorGrid;
extern XRPtr<IXRGrid> gEpaValueGrid;
extern XRPtr<IXRGrid> gEpaItemGrid;
extern XRPtr<IXRGrid> gEpaLogicValueGrid;
extern uint32_t gEpaPhasorTimer;
extern uint32_t gEpaValuesTimer;
extern uint8_t gHarmonicDragging;
// gHarmonicChannelShown (1: analysed input 0..3 is drawn in the histogram)
// and gEpaShownChannelCount are the set-up pages' (power_setup_pages.h).

// Writes the label and value of item i into its cell of gEpaItemGrid
// (item table view on only); items past the fourteenth have no cell.
void ShowItemValue(int item);

CustomUserControl* MakePageVisualisationEpa(const struct UserControlClass& type);
