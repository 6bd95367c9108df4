// The F(t) page's button bar in each working situation, the read-out
// panel and the full-screen layout.
#include <algorithm>
#include <cstdio>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/channel_texts.h"
#include "display/display_controls.h"
#include "display/trace_cursors.h"
#include "power_analysis/epa_item_labels.h"
#include "power_analysis/epa_items.h"
#include "texts/text_tables.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/shared_brushes.h"

namespace {

enum class Situation { TemplateTest, TemplateEditing, Review, Acquisition, Frozen, Live };

// The highest time base index at which the live view still offers the trigger: 24 shows it, 25
// hides it.
constexpr int32_t kTriggerTimeBaseLimit = 24;
constexpr int kFirstTriggerChild = 17;
constexpr int kLastTriggerChild = 25;
constexpr int kReadoutRows = 5;

bool RunArmedOrGoing() {
    const uint8_t state = FtAcquisitionState();
    return state == 1 || state == 2;
}
bool FileRun() { return RunArmedOrGoing() && gSetup.RecordToFile != 0; }

// The order of the tests is the precedence, since several flags can be set together. With
// gTraceHold and gChartHasTrace both 1 the result is Acquisition, not Frozen; a stored acquisition
// on show wins over both.
Situation CurrentSituation() {
    if (gSetup.AcquisitionModeOn == 1 && gSetup.TemplateMode == 1 && gFtAlternateMode == 0 && gStoredAcquisitionShown == 0)
        return Situation::TemplateTest;
    if (gFtMemoryView == 1) return Situation::TemplateEditing;
    if (gStoredAcquisitionShown == 1) return Situation::Review;
    if (gChartHasTrace == 1 || RunArmedOrGoing()) return Situation::Acquisition;
    if (gTraceHold == 1) return Situation::Frozen;
    return Situation::Live;
}

// Visibility of a child by situation: 1 shown, 0 collapsed, -1 unchanged.
struct ChildRule {
    // The range first to last is inclusive, so {8, 9, ...} covers two children and {6, 6, ...}
    // one.
    int first;
    int last;
    int review;
    int acquisition;
    int frozen;
    int live;
};
// Acquisition entries of children 0, 1 and 5 depend on a file run, 11, 13
// and 14 on the cursors and the partial display: -2 marks them.
const ChildRule kChildRules[] = {
    {0, 0, -1, -2, -1, -1}, {1, 1, 0, -2, 0, 0},   {2, 2, 1, 0, 1, 1},   {3, 3, 0, 0, 0, 1},
    {4, 4, 0, 0, 1, 0},     {5, 5, 0, -2, 0, 1},   {6, 6, 1, 1, 1, 1},   {8, 9, 1, 0, 1, 0},
    {10, 10, -1, 0, -1, 0}, {11, 11, -2, -2, -1, 0}, {12, 12, -1, 0, -1, 0}, {13, 14, -2, -2, -1, 0},
    {15, 15, 1, 0, 0, 0},   {16, 16, 0, 0, 0, 0},  {17, 25, 0, 0, 0, -2}, {28, 28, -1, -1, -1, 0},
};

// Turns a -2 entry into 1, 0 or -1 and passes other entries through. A new -2 in the table needs a
// branch here, or it gets the answer meant for other children.
int ResolveRule(int child, int rule, Situation situation) {
    if (rule != -2) return rule;
    if (situation == Situation::Acquisition) {
        if (child == 0) return FileRun() ? 0 : -1;
        // Children 0, 1 and 5 turn on the file run: during one, 1 is hidden and 5 shown; without
        // one, 1 is shown and 5 hidden.
        if (child == 1) return FileRun() ? 0 : 1;
        if (child == 5) return FileRun() ? 1 : 0;
        // Left for children 11, 13 and 14: shown in the partial display, otherwise untouched here
        // and settled by the cursor state.
        return gPartialDisplay == 1 ? 1 : -1;
    }
    if (situation == Situation::Review) {
        if (child == 11) return gFtCursorsShown == 1 ? 1 : -1;
        // Children 13 and 14 also need the time cursors, mode 0; with level cursors they stay as
        // they are.
        return gFtCursorsShown == 1 && gCursorMode == 0 ? 1 : -1;
    }
    // Live, children 17-25: the trigger controls at time bases up to 24.
    return gSetup.DisplayTimeBaseIndex <= static_cast<uint32_t>(kTriggerTimeBaseLimit) ? 1 : 0;
}

// Gives an empty text for a number outside the channel slots. No size is passed on, so out must
// have room for a whole channel label.
void ShortName(int channel, char* out) {
    out[0] = '\0';
    if (channel >= 0 && channel < kChannelSlots) FormatChannelLabel(out, static_cast<uint8_t>(channel));
}

}  // namespace

void CaptionDisplayButton(Page_Ft* page) {
    char text[100];
    std::snprintf(text, sizeof text, "%s\n%s", Tr(kTxtFtAffichage), TrVariant(kTxtFtTotal, gPartialDisplay != 0));
    SetChildText(page->Get<IXRGrid>(kFt_grdBoutonsFt), 1, text, nullptr);
}

// Works in layers: the situation picks a column of kChildRules, then the cursor and trigger flags
// are set to suit it, and then the refresh methods draw from those flags. The flags must therefore
// change before RefreshCursors, RefreshValueTable or RefreshCursorButtons is called.
void Page_Ft::RefreshDisplayPanel() {
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    auto templates = Get<IXRGrid>(kFt_grdBoutonsGabarit);
    auto trigger = Get<IXRPolyline>(kFt_plnTrigger);
    const Situation situation = CurrentSituation();
    // The template test hides the bar and leaves everything else as it stands, the read-out panel
    // included.
    if (situation == Situation::TemplateTest) {
        SetElementVisible(bar.Get(), 0);
        return;
    }
    SetElementVisible(bar.Get(), 1);
    if (situation == Situation::TemplateEditing) {
        // Cleared first, so that the two refreshes below take the cursor lines and their values
        // off the chart.
        gFtCursorsShown = 0;
        RefreshCursors();
        RefreshValueTable();
        SetElementVisible(templates.Get(), 1);
        SetElementVisible(bar.Get(), 0);
        SetElementVisible(trigger.Get(), 0);
        RefreshToleranceCaptions();
        ChooseMemoryChannel();
        RefreshTemplateView();
    } else {
        SetElementVisible(templates.Get(), 0);
        CaptionDisplayButton(this);
        // The table comes before RefreshCursorButtons, which has the last word on children 10, 11,
        // 12 and 28. In review without cursors, for example, child 11 resolves to -1 here and is
        // hidden there.
        for (const ChildRule& rule : kChildRules) {
            for (int child = rule.first; child <= rule.last; ++child) {
                const int raw = situation == Situation::Review        ? rule.review
                                : situation == Situation::Acquisition ? rule.acquisition
                                : situation == Situation::Frozen      ? rule.frozen
                                                                      : rule.live;
                const int flag = ResolveRule(child, raw, situation);
                if (flag >= 0) SetChildVisible(bar, child, flag);
            }
        }
        if (situation == Situation::Acquisition) {
            gFtTriggerControlsShown = 0;
            // The partial display brings the cursors up in time mode, whatever mode was set
            // before; the total display takes them away.
            if (gPartialDisplay == 1) {
                gFtCursorsShown = 1;
                gCursorMode = 0;
            } else {
                gFtCursorsShown = 0;
            }
            RefreshCursors();
            RefreshValueTable();
            SetElementVisible(trigger.Get(), 0);
            RefreshCursorButtons();
        } else if (situation == Situation::Review || situation == Situation::Frozen) {
            // Hidden trigger controls take no touch: a chart touch would
            // otherwise move a trigger nobody sees and commit it.
            gFtTriggerControlsShown = 0;
            SetElementVisible(trigger.Get(), 0);
            RefreshCursorButtons();
        } else {
            gFtCursorsShown = 0;
            // Flag and trigger line change together, since the chart's touch handlers go by the
            // flag and not by what is visible.
            if (gSetup.DisplayTimeBaseIndex > static_cast<uint32_t>(kTriggerTimeBaseLimit)) {
                gFtTriggerControlsShown = 0;
                SetElementVisible(trigger.Get(), 0);
            } else {
                gFtTriggerControlsShown = 1;
                SetElementVisible(trigger.Get(), 1);
                RefreshTriggerControls();
            }
        }
    }
    // Child 7 has no row in the table; its visibility is decided here for each situation that gets
    // this far.
    RefreshReadoutPanel();
    // Draws the cursors for the branches that only set or kept gFtCursorsShown, such as review,
    // frozen and live.
    RefreshCursors();
}

void Page_Ft::RefreshCursorButtons() {
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    if (gFtCursorsShown != 1) {
        for (int child : {10, 11, 12, 28}) SetChildVisible(bar, child, 0);
        return;
    }
    // Goes first because it can move gFtSelectedChannel, which the enabling and limit tests below
    // read.
    RefreshCursorChannelCaption();
    if (gCursorMode == 0) {
        SetChildVisible(bar, 10, 0);
        // With time cursors child 11 needs a trace on the chart; with level cursors it is shown in
        // any case.
        SetChildVisible(bar, 11, gChartHasTrace == 1 ? 1 : 0);
        for (int child : {12, 26, 27, 28}) SetChildVisible(bar, child, 0);
    } else if (gCursorMode == 1) {
        for (int child : {10, 11, 28}) SetChildVisible(bar, child, 1);
        // Undo is offered while the selected channel's scale has a backup.
        const int c = gFtSelectedChannel;
        SetChildEnabled(bar, 28, c >= 0 && c < kChannelSlots && gZoomSaved[c] == 1 ? 1 : 0);
        // In power analysis an item that is not a channel has no calibre:
        // its limits take the place of the calibre button.
        const int item = gFtSelectedChannel;
        // The range test stands before the lookup, so that a selection outside the item slots
        // never indexes gEpaItems.
        const bool limits = gSetup.AnalysisMode != 0 && item >= 0 && item < kAnalysisItemSlots &&
                            EpaItemKind(gEpaItems[item]) != kEpaItemChannel;
        SetChildVisible(bar, 12, limits ? 0 : 1);
        SetChildVisible(bar, 26, limits ? 1 : 0);
        SetChildVisible(bar, 27, limits ? 1 : 0);
        if (limits) RefreshParameterLimits();
    }
}

// Besides writing the caption this may change the selection: if the selected channel is not shown,
// the first shown one replaces it. With channels 3 and 5 shown and 1 selected, the selection
// becomes 3.
void Page_Ft::RefreshCursorChannelCaption() {
    const ChannelSet shown = gSetup.MeterChannels;
    if (gSetup.AnalysisMode == 0) {
        if (!ChannelSetHas(shown, gFtSelectedChannel)) {
            // With nothing shown the selection is kept, not moved past the
            // channels.
            for (int c = 0; c < kAnalogChannelSlots; ++c) {
                if (!ChannelSetHas(shown, c)) continue;
                gFtSelectedChannel = c;
                break;
            }
        }
        char name[8];
        ShortName(gFtSelectedChannel, name);
        SetChildText(Get<IXRGrid>(kFt_grdBoutonsFt), 10, Tr(kTxtFtCurseursSurVoie), name);
        return;
    }
    // In power analysis the same variable holds an item number and is tested against ShownItems,
    // with the same move to the first one shown.
    if (!ChannelSetHasBit(gSetup.ShownItems, gFtSelectedChannel)) {
        for (int k = 0; k < 14; ++k) {
            if (!ChannelSetHasBit(gSetup.ShownItems, k)) continue;
            gFtSelectedChannel = k;
            break;
        }
    }
    char label[kEpaItemLabelSize] = "";
    FormatEpaItemLabel(label, gFtSelectedChannel, 0);
    SetChildText(Get<IXRGrid>(kFt_grdBoutonsFt), 10, Tr(kTxtFtCurseur), label);
}

// Does nothing without a trace. Otherwise one flag, s, drives the review controls together, and it
// is 1 as soon as any of its three sources says so.
void Page_Ft::RefreshReviewButtons() {
    if (gChartHasTrace == 0) return;
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    const int s = gStoredAcquisitionMark != 0 || gReadSource != 0 || gReviewJustStarted == 1 ? 1 : 0;
    for (int child : {0, 8, 9}) SetChildVisible(bar, child, s);
    // The same condition as for children 13 and 14 in ResolveRule's review branch; the two must
    // agree, or the buttons would depend on which refresh ran last.
    const int zoom = s == 1 && gFtCursorsShown == 1 && gCursorMode == 0 ? 1 : 0;
    SetChildVisible(bar, 13, zoom);
    SetChildVisible(bar, 14, zoom);
    SetChildVisible(bar, 16, 0);
    SetChildVisible(bar, 1, 0);
    // With no read-outs child 7 stays as RefreshReadoutPanel left it, hidden.
    if (gShownReadoutCount != 0) SetChildVisible(bar, 7, s);
    SetElementVisible(Get<IXRGrid>(kFt_grdSlider).Get(), gChartHasTrace == 1 && gFullScreen == 0 ? 1 : 0);
    SetElementVisible(Get<IXRButton>(kFt_btngrdSlider_3).Get(), s);
    SetElementVisible(Get<IXRButton>(kFt_btngrdSlider_4).Get(), s);
}

void Page_Ft::RefreshReadoutPanel() {
    // Must come before the test of gShownReadoutCount, which decides whether there is a panel at
    // all.
    SetShownReadoutCount();
    auto bar = Get<IXRGrid>(kFt_grdBoutonsFt);
    auto rows = Get<IXRGrid>(kFt_grdCalculFt);
    if (gShownReadoutCount == 0) {
        SetChildVisible(bar, 7, 0);
        SetElementVisible(rows.Get(), 0);
        return;
    }
    SetChildVisible(bar, 7, 1);
    SetElementVisible(rows.Get(), 1);
    if (rows) {
        // The margin is the one OnPanelMoved kept from the last drag, so the panel comes back
        // where the user left it.
        const XRThickness margin{gFtCalcPanelMargin[0], gFtCalcPanelMargin[1], gFtCalcPanelMargin[2],
                                 gFtCalcPanelMargin[3]};
        rows->SetMargin(&margin);
    }
    for (int i = 0; i < kReadoutRows; ++i) {
        // Rows past the count are collapsed: with ReadoutCount 2, rows 0 and 1 are coloured and
        // shown, rows 2 to 4 hidden.
        if (i < gSetup.ReadoutCount) {
            const int channel = gSetup.ReadoutRows[i].Channel;
            SetChildTextColour(rows, i, gChannelBrushes[channel].Get(), 0);
            SetChildVisible(rows, i, 1);
        } else {
            SetChildVisible(rows, i, 0);
        }
    }
}

// Arranges the elements for the value passed in but does not write gFullScreen; the caller sets
// that itself, as LeaveFullScreenByTouch does.
void Page_Ft::ApplyFullScreenLayout(uint8_t fullScreen) {
    const int normal = fullScreen == 0 ? 1 : 0;
    SetElementVisible(Get<IXRUIElement>(kFt_usrStatusFt).Get(), normal);
    SetElementVisible(Get<IXRGrid>(kFt_grdBoutonsFt).Get(), normal);
    // Full screen moves bar and chart down by 59, and the normal view puts both back to 0. The
    // chart keeps its left margin of 4 in either view.
    const float top = fullScreen != 0 ? 59.0f : 0.0f;
    const XRThickness barMargin{0, top, 0, 0};
    const XRThickness chartMargin{4, top, 0, 0};
    if (auto bar = Get<IXRGrid>(kFt_grdBoutonsFt)) bar->SetMargin(&barMargin);
    if (auto chart = Get<IXRGrid>(kFt_grdFt)) chart->SetMargin(&chartMargin);
    SetElementVisible(Get<IXRButton>(kFt_btnPleinEcranFt).Get(), fullScreen != 0 ? 1 : 0);
    SpanChartOverValuePanel(fullScreen);
    // A trace alone is not enough for the slider here: it must be a stored acquisition or a
    // partial display.
    const bool slider = fullScreen == 0 && gChartHasTrace == 1 && (gStoredAcquisitionShown == 1 || gPartialDisplay == 1);
    SetElementVisible(Get<IXRGrid>(kFt_grdSlider).Get(), slider ? 1 : 0);
}

// In full screen the chart takes the whole width, over the value panel's
// column that the backdrop covers; back in the normal view the backdrop
// goes, so that the panel (or its show button) stands where it was.
void Page_Ft::SpanChartOverValuePanel(uint8_t fullScreen) {
    SetElementVisible(Get<IXRRectangle>(kFt_backgroundDMM).Get(), fullScreen != 0 ? 1 : 0);
    auto chart = Get<IXRGrid>(kFt_grdFt);
    if (!chart) return;
    // Column and span change as a pair: 0 with 3 for the full width, 1 with 1 for the normal
    // place.
    chart->SetAttachedProperty("Grid.Column", fullScreen != 0 ? 0 : 1);
    chart->SetAttachedProperty("Grid.ColumnSpan", fullScreen != 0 ? 3 : 1);
}
