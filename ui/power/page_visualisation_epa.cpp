// The live view's binding, set-up, layout by view flags, styling and
// touches. Its refresh lives in epa_live_refresh.cpp.
#include "ui/power/page_visualisation_epa.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "core/channel_set.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/display_controls.h"
#include "display/ft_page_state.h"
#include "display/power_bands.h"
#include "display/trace_column.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/power/epa_live_refresh.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/shared_brushes.h"

// Binds the live power view's elements and shapes the page to the chosen combination of diagram,
// scope, item table and harmonics. Loading first hooks the handlers; the root's own loaded event
// then picks the layout, styles the views, and starts two timers. The layout step comes first
// because it chooses which of the paired grids the later steps fill, and it leaves them in
// globals. Touches on the harmonic view write the chosen rank into the shared setup, and the
// cursor is then placed from what the setup holds.
XRPtr<IXRCustomUserControl> gVisuEpaPage;
// This and the next three globals each name one grid of a pair, the one in use. ApplyViewLayout
// sets them, so it must run before anything styles or fills through them.
XRPtr<IXRGrid> gEpaPhasorGrid;
XRPtr<IXRGrid> gEpaValueGrid;
XRPtr<IXRGrid> gEpaItemGrid;
XRPtr<IXRGrid> gEpaLogicValueGrid;
// Holds the timer's id once OnRootLoaded has started it, or 0 if it could not be started;
// gEpaValuesTimer works the same way. Nonzero tells the next load that an old timer must be killed
// first.
uint32_t gEpaPhasorTimer = 0;
uint32_t gEpaValuesTimer = 0;
// Set to 1 by a press and back to 0 by the release; OnHarmonicMoved ignores moves while it is not
// 1.
uint8_t gHarmonicDragging = 0;

namespace {

constexpr float kDim = 0.4f;
constexpr int kPhasorCircles = 8;   // circles 0-4 and axes 5-7
constexpr int kFirstArrow = 8;
// Texts 0-6 take the analysis colours and texts 7-10 belong to plain channels 2-5, so a channel's
// text index is the channel plus 5.
constexpr int kValueTexts = 11;
// Item cell k uses two children of the item grid: its background at 2k and its text at 2k + 1.
// With 14 cells these fill children 0-27, which puts the logic background at 28.
constexpr int kItemCells = 14;
constexpr int kLogicBackground = 28;
constexpr float kScreenWidth = 1024.0f;

const char* const kNames[Page_VisualisationEPA::kElementCount] = {
    "grdVisuEPA", "usrStatusVisuEPA", "grdVisuGauche", "grdFresnelEPA", "btngrdFresnel_14", "grdGdFresnelEPA",
    "btngrdGrdFresnel_14", "grdFresnelBottom", "btngrdFresnelBottom_7", "grdFresnelRight", "btngrdFresnelRight_7",
    "grdParametresLeft", "grdValeurLogiqueEPALeft", "btngrdParametreLeft_30", "grdVisuDroite", "grdParametresTop",
    "grdValeurLogiqueEPATop", "btngrdParametreTop_30", "grdScope", "recgrdScope", "imgScope", "grdReticuleScope",
    "grd1ReticuleScope", "grd2ReticuleScope", "grd3ReticuleScope", "grd4ReticuleScope", "grd5ReticuleScope",
    "grd6ReticuleScope", "grdVoieScope", "grdLegendeScope", "grdHarmonique", "recgrdHarmonique",
    "grdLegendeHarmonique", "grdReticuleHarmonique", "grdHistogramme", "plnCurseurHarmonique",
    "grdEchelleXHarmonique", "btnPleinEcranVisuEPA"};

// Per view code: show (S), collapse (C) or leave (-) the left panel, the
// small and the large diagram, the bottom and the right values, the left
// and the top item table, the scope and the histogram; then the trimming.
enum Trim { kTrimNone, kTrimRootColumn, kTrimOneRow, kTrimTwoRowsAuto, kTrimScopeAndHarmonics };
// Letter k of states governs kViewElements[k]. ApplyViewLayout reads nine letters without checking
// the length, so a row must never be shorter.
struct ViewCase {
    const char* states;
    Trim trim;
};
// Indexed by ViewCode. Code 5, for example, is items (4) plus phasors (1): its row shows the small
// diagram, the bottom values and the top item table, collapses the other choices, and trims the
// right-hand grid to one row.
const ViewCase kViewCases[16] = {
    {"C-----CCC", kTrimNone},        {"-CSCSCCCC", kTrimRootColumn},  {"C-----CSC", kTrimOneRow},
    {"-SCSCCCSC", kTrimOneRow},      {"C-----SCC", kTrimOneRow},      {"-SCSCCSCC", kTrimOneRow},
    {"C-----SSC", kTrimTwoRowsAuto}, {"-SCSCCSSC", kTrimTwoRowsAuto}, {"C-----CCS", kTrimOneRow},
    {"-SCSCCCCS", kTrimOneRow},      {"C-----CSS", kTrimScopeAndHarmonics}, {"-SCSCCCSS", kTrimScopeAndHarmonics},
    {"C-----SCS", kTrimTwoRowsAuto}, {"-SCSCCSCS", kTrimTwoRowsAuto}, {"-CCCCSCSS", kTrimScopeAndHarmonics},
    {"-SCCSSCSS", kTrimScopeAndHarmonics},
};
// The order must match the letters in kViewCases; moving an entry here would apply every row's
// letters to the wrong panels.
const int kViewElements[9] = {
    Page_VisualisationEPA::kLeft,       Page_VisualisationEPA::kSmallPhasors, Page_VisualisationEPA::kLargePhasors,
    Page_VisualisationEPA::kValuesBottom, Page_VisualisationEPA::kValuesRight, Page_VisualisationEPA::kItemsLeft,
    Page_VisualisationEPA::kItemsTop,   Page_VisualisationEPA::kScope,        Page_VisualisationEPA::kHarmonics};

IXRUIElement* AsElement(IXRDependencyObject* object) { return dynamic_cast<IXRUIElement*>(object); }

// The graticule colour (setup offset 20,084) and the cursor colour (20,088)
// are the second and third display brushes.
IXRSolidColorBrush* GraticuleBrush() { return gForegroundBrush.Get(); }
IXRSolidColorBrush* CursorBrush() { return gDisplayColour3Brush.Get(); }

IXRUIElement* ChildOf(const XRPtr<IXRGrid>& grid, int index) {
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRUIElement> child;
    if (!grid || FAILED(grid->GetChildren(&children)) || !children || FAILED(children->GetItem(index, &child)))
        return nullptr;
    return child.Get();   // the grid keeps it alive
}

// Deletes from the front until keep rows are left, so the surviving definitions are the last ones.
// Children keep their Grid.Row numbers, so content in row 0 then takes the height of the first
// survivor. A grid that already has keep rows or fewer is left alone.
void RemoveLeadingRows(const XRPtr<IXRGrid>& grid, int keep) {
    XRPtr<IXRRowDefinitionCollection> rows;
    if (!grid || FAILED(grid->GetRowDefinitions(&rows)) || !rows) return;
    int count = 0;
    while (SUCCEEDED(rows->GetCount(&count)) && count > keep) rows->RemoveAt(0);
}

void RemoveLeadingColumns(const XRPtr<IXRGrid>& grid, int keep) {
    XRPtr<IXRColumnDefinitionCollection> columns;
    if (!grid || FAILED(grid->GetColumnDefinitions(&columns)) || !columns) return;
    int count = 0;
    while (SUCCEEDED(columns->GetCount(&count)) && count > keep) columns->RemoveAt(0);
}

// Lets the first row shrink to its content. It acts on whatever row is first at the time, so any
// trimming has to be done before.
void MakeFirstRowAuto(const XRPtr<IXRGrid>& grid) {
    XRPtr<IXRRowDefinitionCollection> rows;
    XRPtr<IXRRowDefinition> first;
    if (!grid || FAILED(grid->GetRowDefinitions(&rows)) || !rows || FAILED(rows->GetItem(0, &first))) return;
    const XRGridLength automatic{1, XRGridUnitType_Auto};
    first->SetHeight(&automatic);
}

// A null or unsuitable object measures 0, because the cast then yields null and the initial value
// stands.
float ActualWidth(IXRDependencyObject* object) {
    float width = 0;
    if (auto* element = dynamic_cast<IXRFrameworkElement*>(object)) element->GetActualWidth(&width);
    return width;
}

float ActualHeight(IXRDependencyObject* object) {
    float height = 0;
    if (auto* element = dynamic_cast<IXRFrameworkElement*>(object)) element->GetActualHeight(&height);
    return height;
}

XRThickness MarginOf(IXRDependencyObject* object) {
    XRThickness margin;
    if (auto* element = dynamic_cast<IXRFrameworkElement*>(object)) element->GetMargin(&margin);
    return margin;
}

// The brush of analysed input c: the analysis colour, or on a single-phase
// network for inputs 2 and up the colour of the plain channel they are.
IXRSolidColorBrush* InputBrush(int input, uint8_t networkType) {
    if (networkType == 0 && input >= 2) return gChannelBrushes[input].Get();
    return gEpaColourBrushes[input].Get();
}

}  // namespace

CustomUserControl* MakePageVisualisationEpa(const UserControlClass& type) {
    return new (std::nothrow) Page_VisualisationEPA(type);
}

// Matches names to slots by position, so kNames must stay in the same order as the element
// constants in the header.
HRESULT Page_VisualisationEPA::BindElements() {
    return BindElementTable(kNames, elements_, kElementCount);
}

// Hooks whatever was found even if binding failed, skipping missing elements, and reports the
// binding result at the end.
HRESULT Page_VisualisationEPA::OnLoaded(IXRDependencyObject*) {
    const HRESULT bound = BindElements();
    // The bars and the cursor lie in the same area as the background, so all three share the
    // handlers and a touch on any of them picks a rank.
    for (int e : {kHarmonicBackground, kHistogram, kHarmonicCursor}) {
        IXRUIElement* element = AsElement(Element(e));
        if (!element) continue;
        element->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnHarmonicPressed));
        element->AddMouseLeftButtonUpEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnHarmonicReleased));
        element->AddMouseMoveEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnHarmonicMoved));
    }
    if (auto* button = dynamic_cast<IXRButton*>(Element(kFullScreenButton)))
        button->AddClickEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnFullScreenButton));
    for (int e : {kSmallPhasorButton, kLargePhasorButton, kValuesBottomButton, kValuesRightButton})
        if (auto* button = dynamic_cast<IXRButton*>(Element(e)))
            button->AddClickEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnPhasorButton));
    for (int e : {kItemsLeftButton, kItemsTopButton})
        if (auto* button = dynamic_cast<IXRButton*>(Element(e)))
            button->AddClickEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnItemTableButton));
    if (auto* traces = dynamic_cast<IXRFrameworkElement*>(Element(kScopeTraces)))
        traces->AddSizeChangedEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnScopeSizeChanged));
    if (auto root = Grid(kRoot)) root->AddLoadedEventHandler(CreateDelegate(this, &Page_VisualisationEPA::OnRootLoaded));
    return bound;
}

// Packs four flags into one number: harmonics 8, items 4, scope 2, phasors 1. Harmonics with scope
// gives 10. The result stays within the 16 table rows only while each flag is 0 or 1, which is why
// the caller checks the range.
int Page_VisualisationEPA::ViewCode() {
    const EpaViewSettings s = ReadEpaViewSettings();
    return s.views[kEpaViewHarmonics] * 8 + s.views[kEpaViewItems] * 4 + s.views[kEpaViewScope] * 2 +
           s.views[kEpaViewPhasors];
}

// Applies one table row, then records which grid of each pair is in use. A code outside 0-15
// leaves the panels as they are, but the grids are still chosen.
void Page_VisualisationEPA::ApplyViewLayout() {
    const int code = ViewCode();
    if (code >= 0 && code < 16) {
        const ViewCase& view = kViewCases[code];
        for (int k = 0; k < 9; ++k) {
            if (view.states[k] == '-') continue;
            SetElementVisible(AsElement(Element(kViewElements[k])), view.states[k] == 'S' ? 1 : 0);
        }
        const XRPtr<IXRGrid> right = Grid(kRight);
        switch (view.trim) {
        case kTrimNone: break;
        case kTrimRootColumn: RemoveLeadingColumns(Grid(kRoot), 1); break;
        case kTrimOneRow: RemoveLeadingRows(right, 1); break;
        case kTrimTwoRowsAuto:
            // The surplus rows go first, so that the automatic height lands on a row that remains.
            RemoveLeadingRows(right, 2);
            MakeFirstRowAuto(right);
            break;
        // Nothing is removed here: the scope moves to the second row and the harmonics to the
        // third, since grid rows count from 0.
        case kTrimScopeAndHarmonics:
            if (auto* scope = dynamic_cast<IXRFrameworkElement*>(Element(kScope))) scope->SetAttachedProperty("Grid.Row", 1);
            if (auto* harmonics = dynamic_cast<IXRFrameworkElement*>(Element(kHarmonics))) harmonics->SetAttachedProperty("Grid.Row", 2);
            break;
        }
    }
    // Reads the visibility just set above. If the large diagram is not visible the small one is
    // taken, so the global follows the small grid even when the page shows no diagram.
    gEpaPhasorGrid = IsElementVisible(Grid(kLargePhasors)) ? Grid(kLargePhasors) : Grid(kSmallPhasors);
    gEpaValueGrid = IsElementVisible(Grid(kValuesRight)) ? Grid(kValuesRight) : Grid(kValuesBottom);
    const bool top = IsElementVisible(Grid(kItemsTop));
    gEpaItemGrid = top ? Grid(kItemsTop) : Grid(kItemsLeft);
    gEpaLogicValueGrid = top ? Grid(kLogicTop) : Grid(kLogicLeft);
}

// Channels 2-5 map to texts 7-10. A channel that is not among the shown inputs stays readable but
// faint, at 0.4 opacity.
void Page_VisualisationEPA::DimAbsentChannelValues() {
    const EpaViewSettings s = ReadEpaViewSettings();
    for (int channel = 2; channel <= 5; ++channel)
        SetChildOpacity(gEpaValueGrid, 5 + channel, ChannelSetHas(s.shownInputs, channel) ? 1.0f : kDim);
}

// Turns the harmonic mode into the four channel flags and the legend text. StyleViews shows or
// hides the histogram bars by these flags, so this has to run before it.
void Page_VisualisationEPA::SetUpHarmonicLegend() {
    const EpaViewSettings s = ReadEpaViewSettings();
    if (s.views[kEpaViewHarmonics] != 1) return;
    // The flags are global and would otherwise keep the channels of the mode chosen before.
    for (auto& flag : gHarmonicChannelShown) flag = 0;
    const bool single = s.networkType == 0;
    const char* text = "";
    // Declared outside the switch because text may point into it until the legend is written at
    // the end.
    char labelled[16];
    switch (s.harmonicMode) {
    case 0:
        gHarmonicChannelShown[0] = 1;
        if (!single) gHarmonicChannelShown[2] = 1;
        text = single ? "U" : "U1 U2";
        break;
    case 1:
        gHarmonicChannelShown[1] = 1;
        if (!single) gHarmonicChannelShown[3] = 1;
        text = single ? "I" : "I1 I2";
        break;
    case 2:
        gHarmonicChannelShown[0] = 1;
        gHarmonicChannelShown[1] = 1;
        if (!single) {
            gHarmonicChannelShown[2] = 1;
            gHarmonicChannelShown[3] = 1;
        }
        text = single ? "U I" : "U1 I1 U2 I2";
        break;
    case 3:
        // The tables hold four analysed inputs; an input above 3 (no window
        // offers one) draws nothing and names nothing.
        if (s.harmonicInput <= 3) {
            gHarmonicChannelShown[s.harmonicInput] = 1;
            std::snprintf(labelled, sizeof labelled, "%s ", EpaInputLabel(s.harmonicInput, s.networkType));
            text = labelled;
        }
        break;
    default: break;
    }
    SetChildText(Grid(kHarmonicLegend), 0, text, nullptr);
}

// Shows the legend names of the selected channels and refreshes the shared channel count from the
// same set.
void Page_VisualisationEPA::UpdateScopeLegend() {
    const EpaViewSettings s = ReadEpaViewSettings();
    gEpaShownChannelCount = static_cast<uint8_t>(CountSelectedChannels(s.shownInputs));
    for (int c = 0; c < 6; ++c) SetChildVisible(Grid(kScopeLegend), c, ChannelSetHas(s.shownInputs, c) ? 1 : 0);
}

// Shows the graticule that fits the number of bands and, where needed, corrects that number in the
// stored setup. The correction is made whether or not the scope is visible.
void Page_VisualisationEPA::SetUpScopeGraticule() {
    const EpaViewSettings s = ReadEpaViewSettings();
    gEpaShownChannelCount = static_cast<uint8_t>(CountSelectedChannels(s.shownInputs));
    int bands = s.bandCount;
    // There cannot be more bands than shown channels: with 4 bands set and 2 channels shown, 2 is
    // stored and used.
    if (gEpaShownChannelCount < bands) {
        bands = gEpaShownChannelCount;
        SetLockedByte(&gSetup.AnalysisLayout.BandCount, bands);
        QueueSetupCommitOnce();
    }
    // With no channel shown, the step above has brought the count down to 0; one band is kept so
    // that a graticule still appears.
    if (bands == 0) {
        bands = 1;
        SetLockedByte(&gSetup.AnalysisLayout.BandCount, bands);
        QueueSetupCommitOnce();
    }
    const XRPtr<IXRGrid> graticules = Grid(kScopeGraticules);
    // Child k is the graticule for k + 1 bands, so 3 bands show child 2 alone. A count above 6
    // matches none and hides all six, and the test below then skips the colouring.
    for (int k = 0; k < 6; ++k) SetChildVisible(graticules, k, k == bands - 1 ? 1 : 0);
    if (bands >= 1 && bands <= 6) {
        XRPtr<IXRGrid> shown;
        GetChildGrid(graticules, bands - 1, std::addressof(shown));
        int count = 0;
        GetChildCount(shown, &count);
        for (int i = 0; i < count; ++i) SetChildStroke(shown, i, GraticuleBrush(), 0);
    }
    if (s.views[kEpaViewScope] == 1) UpdateScopeLegend();
}

// Cuts the item table down to the cells in use, three to a row, and places the logic box behind
// the values. Only the top table loses rows and columns; in the left one unused cells are just
// hidden.
void Page_VisualisationEPA::SetUpItemTable() {
    const EpaViewSettings s = ReadEpaViewSettings();
    if (s.views[kEpaViewItems] != 1) return;
    const EpaItemLayout layout = LayOutEpaItems(s);
    // Index of the last value item, not a count.
    const int n = layout.valueItems - 1;
    // The logic box takes the cell after the last value item, so that it
    // never covers a value; the trimming counts that cell too.
    const int last = std::min(n + (layout.logic ? 1 : 0), kItemCells);
    // With 5 value items and a logic box, n is 4 and last is 5, so 5 / 3 + 1 leaves two rows and
    // the box goes to column 2 of row 1.
    RemoveLeadingRows(Grid(kItemsTop), last / 3 + 1);
    // Fewer than three cells fit in a single row, so the columns are cut as well and the remaining
    // cells share the width.
    if (last < 3) RemoveLeadingColumns(Grid(kItemsTop), last + 1);
    // Texts are hidden straight after the last value item.
    for (int k = n + 1; k < kItemCells; ++k) SetChildVisible(gEpaItemGrid, 2 * k + 1, 0);
    // Backgrounds are hidden only from the next full row on, so the last used row stays filled to
    // its end. With last at 4, cell 5 keeps its background and hiding starts at cell 6.
    for (int k = (last / 3) * 3 + 3; k < kItemCells; ++k) SetChildVisible(gEpaItemGrid, 2 * k, 0);
    SetElementVisible(gEpaLogicValueGrid.Get(), layout.logic ? 1 : 0);
    if (layout.logic) {
        const XRPtr<IXRGrid> box = Grid(kLogicTop);
        const int cell = last;
        if (auto* element = dynamic_cast<IXRFrameworkElement*>(box.Get())) {
            element->SetAttachedProperty("Grid.Column", cell % 3);
            element->SetAttachedProperty("Grid.Row", cell / 3);
        }
        if (gEpaItemGrid == Grid(kItemsTop)) {
            // Its background moves with it.
            if (auto* background = dynamic_cast<IXRFrameworkElement*>(ChildOf(gEpaItemGrid, kLogicBackground))) {
                background->SetAttachedProperty("Grid.Column", cell % 3);
                background->SetAttachedProperty("Grid.Row", cell / 3);
            }
        }
    } else {
        // The loop above stops before child 28, so the logic background has to be hidden
        // separately.
        SetChildVisible(gEpaItemGrid, kLogicBackground, 0);
    }
    // The cap keeps the text index at 27 or below, clear of the logic background.
    for (int i = 0; i < layout.valueItems && i < kItemCells; ++i) {
        SetChildTextColour(gEpaItemGrid, 2 * i + 1, gEpaItemBrushes[i].Get(), 0);
        ShowItemValue(i);
    }
}

// Colours the views that are switched on and skips the rest. It relies on the grids chosen by
// ApplyViewLayout and on the flags set by SetUpHarmonicLegend.
void Page_VisualisationEPA::StyleViews() {
    const EpaViewSettings s = ReadEpaViewSettings();
    if (s.views[kEpaViewPhasors] == 1) {
        for (int e : {kLeft}) SetPanelBackgroundColour(Grid(e), gBackgroundBrush.Get(), 0);
        SetPanelBackgroundColour(gEpaPhasorGrid, gBackgroundBrush.Get(), 0);
        SetPanelBackgroundColour(gEpaValueGrid, gBackgroundBrush.Get(), 0);
        for (int i = 0; i < kPhasorCircles; ++i) SetChildStroke(gEpaPhasorGrid, i, GraticuleBrush(), 0);
        // A single-phase network (type 0) has no second and third phase to draw: axes 6 and 7,
        // arrows 10-13 and texts 2-5 go, and texts 7 and 8 for plain channels 2 and 3 take their
        // place. Type 2 does the reverse.
        if (s.networkType == 0 || s.networkType == 2) {
            const int shown = s.networkType == 2 ? 1 : 0;
            for (int i : {6, 7, 10, 11, 12, 13}) SetChildVisible(gEpaPhasorGrid, i, shown);
            for (int t = 2; t <= 5; ++t) SetChildVisible(gEpaValueGrid, t, shown);
            for (int t = 7; t <= 8; ++t) SetChildVisible(gEpaValueGrid, t, 1 - shown);
        }
        for (int k = 0; k < 6; ++k) {
            SetChildStroke(gEpaPhasorGrid, kFirstArrow + k, gEpaColourBrushes[k].Get(), 0);
            SetChildFill(gEpaPhasorGrid, kFirstArrow + k, gEpaColourBrushes[k].Get(), 0);
        }
        for (int t = 0; t <= 6; ++t) SetChildTextColour(gEpaValueGrid, t, gEpaColourBrushes[t].Get(), 0);
        // Subtracting 5 turns the text index back into its channel, so text 7 gets the colour of
        // channel 2.
        for (int t = 7; t < kValueTexts; ++t) SetChildTextColour(gEpaValueGrid, t, gChannelBrushes[t - 5].Get(), 0);
    }
    if (s.views[kEpaViewItems] == 1) {
        // The loop includes kItemCells itself, so that child 28, the logic background, is filled
        // too.
        for (int k = 0; k <= kItemCells; ++k) SetChildFill(gEpaItemGrid, 2 * k, gBackgroundBrush.Get(), 0);
        SetPanelBackgroundColour(gEpaLogicValueGrid, gBackgroundBrush.Get(), 0);
    }
    if (s.views[kEpaViewScope] == 1) {
        HideTracePolylines();
        const XRPtr<IXRGrid> traces = Grid(kScopeTraces);
        ClearChildren(traces);
        // The polylines are shared between pages, and an element can have only one parent. They
        // must leave the panel that still holds them before they can be added here. Only the first
        // one is asked for its parent, so all of them are taken to sit in the same panel.
        if (gTracePolylines[0]) {
            XRPtr<IXRDependencyObject> parent;
            gTracePolylines[0]->GetParent(&parent);
            if (auto* panel = dynamic_cast<IXRPanel*>(parent.Get())) {
                XRPtr<IXRUIElementCollection> children;
                if (SUCCEEDED(panel->GetChildren(&children)) && children) children->Clear();
            }
        }
        const XRPtr<IXRGrid> legend = Grid(kScopeLegend);
        SetPanelBackgroundColour(legend, gBackgroundBrush.Get(), 0);
        if (auto* background = dynamic_cast<IXRShape*>(Element(kScopeBackground)))
            background->SetFill(gBackgroundBrush.Get());
        // Colours a channel's name and its trace alike. The name is coloured even if the polyline
        // does not exist; the trace is then left out.
        auto addTrace = [&](int c, IXRSolidColorBrush* brush) {
            SetChildTextColour(legend, c, brush, 0);
            if (!gTracePolylines[c]) return;
            gTracePolylines[c]->SetStroke(brush);
            AddChild(traces, gTracePolylines[c].Get());
        };
        if (s.networkType == 0) {
            const char* const labels[4] = {"U", "I", "A3", "A4"};
            for (int c = 0; c < 4; ++c) SetChildText(legend, c, labels[c], nullptr);
            SetChildVisible(legend, 2, 0);
            SetChildVisible(legend, 3, 0);
            for (int c = 0; c < 4; ++c) addTrace(c, InputBrush(c, 0));
        } else if (s.networkType == 2) {
            const char* const labels[4] = {"U1", "I1", "U2", "I2"};
            for (int c = 0; c < 4; ++c) SetChildText(legend, c, labels[c], nullptr);
            for (int c = 0; c < 4; ++c) addTrace(c, gEpaColourBrushes[c].Get());
        }
        for (int c = 4; c < 6; ++c) addTrace(c, gChannelBrushes[c].Get());
        // Comes last, so that the names' visibility follows the shown inputs whatever the branches
        // above have set.
        UpdateScopeLegend();
    }
    if (s.views[kEpaViewHarmonics] == 1) {
        if (auto* background = dynamic_cast<IXRShape*>(Element(kHarmonicBackground)))
            background->SetFill(gBackgroundBrush.Get());
        const XRPtr<IXRGrid> legend = Grid(kHarmonicLegend);
        SetChildTextColour(legend, 0, GraticuleBrush(), 0);
        SetChildTextColour(legend, 1, GraticuleBrush(), 0);
        const XRPtr<IXRGrid> graticule = Grid(kHarmonicGraticule);
        // The graticule's first eight children are lines and take a stroke; the next six are
        // labels and take a text colour.
        for (int i = 0; i < 8; ++i) SetChildStroke(graticule, i, GraticuleBrush(), 0);
        for (int i = 8; i < 14; ++i) SetChildTextColour(graticule, i, GraticuleBrush(), 0);
        const XRPtr<IXRGrid> ranks = Grid(kHarmonicRanks);
        int count = 0;
        GetChildCount(ranks, &count);
        for (int i = 0; i < count; ++i) SetChildTextColour(ranks, i, GraticuleBrush(), 0);
        const XRPtr<IXRGrid> bars = Grid(kHistogram);
        for (int c = 0; c < 4; ++c) {
            // On a single-phase network channels 2 and 3 are plain inputs, so their bars take the
            // plain channel colours.
            IXRSolidColorBrush* brush = s.networkType == 2 || c < 2 ? gEpaColourBrushes[c].Get() : gChannelBrushes[c].Get();
            for (int j = 0; j < kEpaHistogramColumns; ++j) {
                // The bars are stored channel by channel, a full run of columns for channel 0,
                // then one for channel 1, and so on.
                const int bar = c * kEpaHistogramColumns + j;
                SetChildVisible(bars, bar, gHarmonicChannelShown[c] == 1 ? 1 : 0);
                SetChildFill(bars, bar, brush, 0);
            }
        }
        if (auto* cursor = dynamic_cast<IXRShape*>(Element(kHarmonicCursor))) cursor->SetStroke(CursorBrush());
        PlaceHarmonicCursor();
    }
}

void Page_VisualisationEPA::MeasureScopeSize() {
    gEpaScopeWidth = ActualWidth(Element(kScopeTraces));
    gEpaScopeHeight = ActualHeight(Element(kScopeTraces));
}

void Page_VisualisationEPA::AttachScopeBitmap() { AttachChartBitmap(dynamic_cast<IXRImage*>(Element(kScopeImage))); }

// The full-screen button is the status bar's opposite: exactly one of the two is asked to show, so
// full screen always offers a way back.
void Page_VisualisationEPA::ShowStatusBar(bool shown) {
    SetElementVisible(AsElement(Element(kStatus)), shown ? 1 : 0);
    SetElementVisible(AsElement(Element(kFullScreenButton)), shown ? 0 : 1);
}

// Sets the page up in a fixed order: layout, harmonic flags, styling, then graticule and item
// table. The timers start last, once the grids they work with are chosen and gVisuEpaPage points
// here.
HRESULT Page_VisualisationEPA::OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    ApplyViewLayout();
    SetChildVisible(gEpaValueGrid, 9, 0);
    SetChildVisible(gEpaValueGrid, 10, 0);
    DimAbsentChannelValues();
    SetUpHarmonicLegend();
    StyleViews();
    SetUpScopeGraticule();
    SetUpItemTable();
    ShowStatusBar(gFullScreen != 1);
    StatusUpdateForPage(AsElement(Element(kStatus)));
    if (ReadEpaViewSettings().views[kEpaViewScope] == 1) MeasureScopeSize();
    // The ids are global and may remain from an earlier load, so a running timer is stopped before
    // it is set up again.
    if (gEpaPhasorTimer != 0) KillUiTimer(kTimerEpaPhasors);
    if (gEpaValuesTimer != 0) KillUiTimer(kTimerEpaValues);
    AttachScopeBitmap();
    RestartDisplay();
    gVisuEpaPage = this;
    gEpaPhasorTimer = SetUiTimer(kTimerEpaPhasors, kEpaPhasorPeriodMs, OnPhasorTimer) ? kTimerEpaPhasors : 0;
    gEpaValuesTimer = SetUiTimer(kTimerEpaValues, kEpaValuesPeriodMs, OnValuesTimer) ? kTimerEpaValues : 0;
    return S_OK;
}

HRESULT Page_VisualisationEPA::OnPhasorButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // Holds a reference until the handler returns, so that this object outlives the page switch
    // made from inside its own method.
    const XRPtr<IXRCustomUserControl> keep(this);
    ShowPage(kNetworkSetupPage);
    return S_OK;
}

HRESULT Page_VisualisationEPA::OnItemTableButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const XRPtr<IXRCustomUserControl> keep(this);
    ShowPage(kAnalysisRecordingPage);
    return S_OK;
}

HRESULT Page_VisualisationEPA::OnFullScreenButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    gFullScreen = 0;
    ShowStatusBar(true);
    return S_OK;
}

HRESULT Page_VisualisationEPA::OnHarmonicPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // In full screen the first touch only brings the status bar back; it neither moves the cursor
    // nor starts a drag.
    if (gFullScreen == 1) {
        gFullScreen = 0;
        ShowStatusBar(true);
        return S_OK;
    }
    // Capturing the mouse keeps the moves and the release coming to this element when the finger
    // slides off it.
    if (auto* element = AsElement(sender)) element->CaptureMouse();
    gHarmonicDragging = 1;
    // A null reference element gives the position relative to the whole content area, which is
    // what PickHarmonicRank expects.
    PickHarmonicRank(args->GetPosition(nullptr).x);
    PlaceHarmonicCursor();
    return S_OK;
}

HRESULT Page_VisualisationEPA::OnHarmonicMoved(IXRDependencyObject* sender, XRMouseEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (gHarmonicDragging != 1) return S_OK;
    if (auto* element = AsElement(sender)) element->CaptureMouse();
    PickHarmonicRank(args->GetPosition(nullptr).x);
    PlaceHarmonicCursor();
    return S_OK;
}

HRESULT Page_VisualisationEPA::OnHarmonicReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (auto* element = AsElement(sender)) element->ReleaseMouseCapture();
    gHarmonicDragging = 0;
    return S_OK;
}

// Stores the new size before the trace layout is updated and the display redrawn.
HRESULT Page_VisualisationEPA::OnScopeSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    MeasureScopeSize();
    UpdateTraceViewLayout();
    RefreshDisplay();
    return S_OK;
}

// Turns a horizontal screen position into a harmonic rank from 2 to 50 and stores it in the setup.
// It does not move the cursor; the callers do that next with PlaceHarmonicCursor.
void Page_VisualisationEPA::PickHarmonicRank(float x) {
    // The harmonic view ends at the right edge of the screen; the bars begin
    // past the graticule's margin and its label column.
    const float w = ActualWidth(Element(kHarmonics));
    const XRThickness view = MarginOf(Element(kHarmonics));
    float labels = 0;
    XRPtr<IXRColumnDefinitionCollection> columns;
    XRPtr<IXRColumnDefinition> first;
    if (const XRPtr<IXRGrid> graticule = Grid(kHarmonicGraticule);
        graticule && SUCCEEDED(graticule->GetColumnDefinitions(&columns)) && columns &&
        SUCCEEDED(columns->GetItem(0, &first)) && first)
        first->GetActualWidth(&labels);
    const float m = MarginOf(Element(kHarmonicGraticule)).left + labels;
    // Ranks 2 to 50 make 49 columns of equal width.
    const float p = ActualWidth(Element(kHistogram)) / 49.0f;
    // With a view 500 wide and no margins, the view starts at 524. If m is 40, a touch at 594 lies
    // 30 into the bars.
    const float shifted = x - (kScreenWidth - (w + view.left + view.right)) - m;
    // Steps up while the touch lies past the right edge of the current rank's column. With columns
    // 9 wide and a touch at 30, it passes 9, 18 and 27 and stops at rank 5. Touches left of the
    // bars give 2 and those past the end give 50.
    int rank = 2;
    while (rank < 50 && shifted > static_cast<float>(rank - 1) * p) ++rank;
    SetLockedByte(&gSetup.HarmonicRank, rank);
    QueueSetupCommitOnce();
}

// Reads the rank back from the setup, so a new rank must be stored before the call. The first
// column belongs to rank 2, hence the subtraction: rank 5 goes to column 3.
void Page_VisualisationEPA::PlaceHarmonicCursor() {
    const int rank = ReadEpaViewSettings().harmonicRank;
    if (auto* cursor = dynamic_cast<IXRFrameworkElement*>(Element(kHarmonicCursor))) cursor->SetAttachedProperty("Grid.Column", rank - 2);
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", Tr(kTxtVisuHarmonique), rank);
    SetChildText(Grid(kHarmonicLegend), 1, text, nullptr);
}
