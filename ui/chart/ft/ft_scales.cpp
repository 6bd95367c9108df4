// The F(t) page's chart screens: which screen each channel is drawn in, its
// zone in the trace area, the value scales or top/bottom values beside the
// screens, and the time base under the chart.
#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "acquisition/template_test.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "core/value_format_wide.h"
#include "display/channel_texts.h"
#include "display/chart_bands.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/trace_view.h"
#include "core/channel_print_format.h"
#include "core/unit_texts.h"
#include "power_analysis/epa_item_labels.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"
#include "texts/text_tables.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

namespace {

// Fills the chart's value scales, its top/bottom value panel and its time base, for channels or
// for power analysis items. RefreshScalePanels reads the setup and picks one of four fill methods.
// These show the layout made for the current number of screens, hide what it held, then write
// texts in the channel's or item's brush. AssignChartScreens deals page slots out to screens for
// both the value scales and the zone settings. gFtShownChannelCount is the shared divisor:
// UpdateValueScales and RecountShownChannels set it, while TakeZoneSettings and FillMinMaxPanel
// use it as they find it.
constexpr int kMaxScreens = kMaxChartScreens;
constexpr int kTimeLabels = 11;
constexpr int kMiddleTimeLabel = 5;
constexpr int kFirstTimeBaseText = 10;
constexpr int kLastTimeBaseText = 39;
constexpr size_t kCaptionBytes = 30;  // the button's caption: 29 characters at most
constexpr size_t kScaleTextLength = 40;
constexpr size_t kPowerScaleTextLength = 200;
// Scale columns in a screen's grid, indexed by the number of screens less one: 14 columns with one
// screen, 3 with five, 2 with ten. The count must match the children of the grids, three to a
// column.
const int kScaleColumns[kMaxScreens] = {14, 7, 5, 4, 3, 3, 2, 2, 2, 2};

// Value at the top edge of channel c's screen. With zeroPosition 0 and range 10, a positionEcran
// of 0 gives 10 * 100 / 200 = 5, so the scale runs from 5 down to -5; a positionEcran of 100 gives
// 0 down to -10.
float TopOf(int c) {
    return gSetup.zeroPosition[c] + gSetup.range[c] * (100.0f - gSetup.positionEcran[c]) / 200.0f;
}
float BottomOf(int c) { return TopOf(c) - gSetup.range[c]; }

bool TemperatureType(int c) {
    // The bounds test comes first because c indexes the setup's table; a channel outside the
    // analog slots counts as no temperature.
    if (c < 0 || c >= kAnalogChannelSlots) return false;
    const uint8_t type = gSetup.ChannelType[c];
    return type == 2 || type == 3 || type == 7;
}

// Child 3j (the line), 3j + 1 (the graduations) and 3j + 2 (the title) of a
// screen's scale grid.
XRPtr<IXRGrid> ScreenGrid(const XRPtr<IXRGrid>& layout, int screen) {
    XRPtr<IXRGrid> grid;
    GetChildGrid(layout, screen, std::addressof(grid));
    return grid;
}

// Hides line, graduations and title of the first columns, so that a redraw with fewer scales
// leaves no old ones on screen.
void CollapseScaleColumns(const XRPtr<IXRGrid>& screenGrid, int columns) {
    for (int j = 0; j < 3 * columns; ++j) SetChildVisible(screenGrid, j, 0);
}

// The panel holds one layout for each screen count, child n - 1 for n screens. Exactly one is made
// visible and returned, so screens must already be clamped to 1..10.
XRPtr<IXRGrid> ShowLayout(const XRPtr<IXRGrid>& panel, int screens) {
    for (int n = 1; n <= kMaxScreens; ++n) SetChildVisible(panel, n - 1, n == screens ? 1 : 0);
    XRPtr<IXRGrid> layout;
    GetChildGrid(panel, screens - 1, std::addressof(layout));
    return layout;
}

// Writes a scale from top to bottom, divided by divisor, into column j of a
// screen's scale grid in the brush; the longest text's length. The channel
// form sizes the texts by their length.
size_t DrawScaleColumn(const XRPtr<IXRGrid>& screenGrid, int j, IXRSolidColorBrush* brush, double top, double bottom,
                       double divisor, size_t textLength, bool sizeByLength) {
    XRPtr<IXRGrid> graduations;
    GetChildGrid(screenGrid, 3 * j + 1, std::addressof(graduations));
    int count = 0;
    GetChildCount(graduations, &count);
    SetChildVisible(screenGrid, 3 * j, 1);
    SetChildFill(screenGrid, 3 * j, brush, 0);
    SetChildVisible(screenGrid, 3 * j + 1, 1);
    // The first graduation is top and the last is bottom, so count texts make count - 1 steps: 11
    // texts from 5 to -5 step by 1. A lone graduation would divide by 0; it gets step 0 and shows
    // top.
    const double step = count > 1 ? (top - bottom) / (count - 1) : 0.0;
    size_t longest = 0;
    for (int k = 0; k < count; ++k) {
        const double value = (top - k * step) / divisor;
        char16_t text[kPowerScaleTextLength + 1];
        // The length is capped at one less than the array's size, which leaves an element for the
        // terminator whatever textLength the caller passes.
        FormatValueTrimmed(value, text, std::min(textLength, kPowerScaleTextLength));
        const size_t length = std::char_traits<char16_t>::length(text);
        longest = std::max(longest, length);
        SetChildString(graduations, k, text);
        SetChildTextColour(graduations, k, brush, 0);
        // Three characters such as "-10" keep size 10, while four such as "-0.5" drop to 8. The
        // test is made text by text, so one scale can mix both sizes.
        if (sizeByLength) SetChildFontSize(graduations, k, length < 4 ? 10.0f : 8.0f);
        SetChildVisible(graduations, k, 1);
    }
    return longest;
}

// Returns the longest text's length, which UpdateValueScales hands on to SetChannelScaleTitle to
// size the title.
size_t DrawGraduations(const XRPtr<IXRGrid>& screenGrid, int j, int c, double divisor) {
    return DrawScaleColumn(screenGrid, j, gChannelBrushes[c].Get(), TopOf(c), BottomOf(c), divisor, kScaleTextLength,
                           true);
}

void ShowScaleTitle(IXRTextBlock* title, const char* text, IXRSolidColorBrush* brush) {
    char16_t wide[128];
    AnsiToWide(wide, 128, text);
    title->SetText(wide);
    title->SetVisibility(XRVisibility_Visible);
    title->SetForeground(brush);
}

XRPtr<IXRTextBlock> ColumnTitle(const XRPtr<IXRGrid>& screenGrid, int j) {
    XRPtr<IXRTextBlock> title;
    GetChildTextBlock(screenGrid, 3 * j + 2, std::addressof(title));
    return title;
}

// The analysis items the scales and the top/bottom panel place: those shown
// among the items in use, less the logic inputs, which have a diagram of
// their own and come last.
struct PowerItems {
    int last = 0;   // items 0..last - 1 are examined
    int shown = 0;  // shown among them
};
// The count is held to the size of the item tables before use. With no items and the logic item
// shown, last is -1; the loop then does not run and shown stays 0, which callers must test before
// dividing by it.
PowerItems ShownPowerItems() {
    PowerItems items;
    const int count = std::min<int>(gSetup.AnalysisItemCount, kAnalysisItemSlots);
    items.last = count - (LogicItemShown() ? 1 : 0);
    for (int k = 0; k < items.last; ++k)
        if (ChannelSetHasBit(gSetup.ShownItems, k)) ++items.shown;
    return items;
}

// The displayed range of item k and the exponent its graduations are
// divided by: a channel item's is its channel's; the others span their
// display window of the item's range, unscaled.
struct ItemRange {
    double top = 0.0;
    double bottom = 0.0;
    int exponent = 0;
};
// Window limits are ten-thousandths of the item's own range. For a range of -100 to 100,
// ItemWindowHigh 7500 gives -100 + 200 * 0.75 = 50 and ItemWindowLow 2500 gives -50. The exponent
// stays 0 for these items, so their divisor is 1.
ItemRange RangeOfItem(int k) {
    ItemRange range;
    const uint32_t item = gEpaItems[k];
    if (EpaItemKind(item) == kEpaItemChannel) {
        const int c = std::min<int>(EpaItemChannel(item), kAnalogChannelSlots - 1);
        range.top = TopOf(c);
        range.bottom = BottomOf(c);
        range.exponent = EngineeringExponent(ScaleMagnitude(c));
        return range;
    }
    const double low = gEpaItemBottom[k];
    const double high = gEpaItemTop[k];
    range.top = low + (high - low) * gSetup.ItemWindowHigh[k] / 10000.0;
    range.bottom = low + (high - low) * gSetup.ItemWindowLow[k] / 10000.0;
    return range;
}

}  // namespace

// Indexes 10..39 map to text variants 0..29; any other index gives an empty string rather than a
// read outside the table.
const char* TimeBaseText(int32_t index) {
    if (index < kFirstTimeBaseText || index > kLastTimeBaseText) return "";
    return TrVariant(kTxtFtTimeBaseTexts, index - kFirstTimeBaseText);
}

// Unused list entries hold -1, so a key of -1 matches any list that is not full. Callers therefore
// check that the key is not negative first.
int ScreenListHas(const int16_t list[24], int key) {
    for (int i = 0; i < kFtSlotCount; ++i)
        if (list[i] == key) return 1;
    return 0;
}

// Walks the page's slots in order and gives a screen to those whose channel is a candidate; the
// others get -1 in screenOfSlot and take no place in the count. Each list keeps slot order, so its
// first entry is the screen's default scale channel.
void AssignChartScreens(const DisplayPage& page, const ChannelSet& candidates, int screens, int shown, bool forScales,
                        int16_t lists[10][24], int screenOfSlot[24]) {
    int filled[kMaxScreens] = {};
    for (int d = 0; d < kMaxScreens; ++d)
        for (int i = 0; i < kFtSlotCount; ++i) lists[d][i] = -1;
    int assigned = 0;
    for (int s = 0; s < kFtSlotCount; ++s) {
        screenOfSlot[s] = -1;
        const int channel = page.SlotChannel[s];
        if (channel < 0 || !ChannelSetHas(candidates, channel)) continue;
        int screen;
        if (shown == 0) {
            // With nothing counted as shown there is no divisor, so the screen is fixed: 0 for the
            // scales, 1 for the zones, where TakeZoneSettings clamps it to the screens that exist.
            screen = forScales ? 0 : 1;
        } else if (page.PageNumber >= 2) {
            // Pages from 2 on ignore the slots' own screens. With fewer channels than screens,
            // each takes the next screen; otherwise they are spread in order: 4 channels on 2
            // screens give 0, 0, 1, 1, and 3 channels give 0, 0, 1.
            screen = shown < screens ? assigned : assigned * screens / shown;
        } else if (page.SlotScreen[s] < 0 || page.SlotScreen[s] >= screens) {
            // "Auto": the screen holding the fewest channels, the lowest on a tie.
            screen = 0;
            // The strict comparison keeps the lowest screen on a tie, so three automatic slots on
            // two empty screens go to 0, 1, 0. Channels given a fixed screen in earlier slots
            // count too; those in later slots are not yet known.
            for (int d = 1; d < screens && d < kMaxScreens; ++d)
                if (filled[d] < filled[screen]) screen = d;
        } else {
            screen = page.SlotScreen[s];
        }
        screenOfSlot[s] = screen;
        // The place can pass the last screen when more candidates are assigned than shown counts.
        // Such a channel keeps its number in screenOfSlot but enters no list unless the list
        // exists and has room.
        if (screen >= 0 && screen < kMaxScreens && filled[screen] < kFtSlotCount)
            lists[screen][filled[screen]++] = static_cast<int16_t>(channel);
        ++assigned;
    }
}

// Works out the screen of every channel number, not just of those on the page, so that the zone
// settings hold an entry for any channel asked for. It uses gFtShownChannelCount as last counted.
void TakeZoneSettings() {
    ChannelSet candidates = gSetup.RecordedChannels;
    if (gStoredAcquisitionShown == 1) ChannelSetIntersect(&candidates, gStoredRecordChannels);
    // A screen count outside 1..10 divides nowhere.
    const int screens = ClampChartScreens(gSetup.ChartLayout.BandCount);
    DisplayPage page;
    GetCurrentDisplayPage(&page);
    int16_t lists[kMaxScreens][kFtSlotCount];
    int screenOfSlot[kFtSlotCount];
    AssignChartScreens(page, candidates, screens, gFtShownChannelCount, false, lists, screenOfSlot);
    // A channel not on the page keeps the screen of the last counted slot.
    int last = 0;
    int screenOf[kChannelSlots];
    for (int s = 0; s < kFtSlotCount; ++s)
        if (screenOfSlot[s] >= 0) last = screenOfSlot[s];
    for (int& screen : screenOf) screen = last;
    // Going backwards lets the lowest slot win when a channel stands in several slots, since its
    // entry is written last.
    for (int s = kFtSlotCount - 1; s >= 0; --s) {
        const int c = page.SlotChannel[s];
        if (screenOfSlot[s] >= 0 && c >= 0 && c < kChannelSlots) screenOf[c] = screenOfSlot[s];
    }
    // Brings each number into the screens in use before narrowing it to 8 bits. For example, the
    // fixed screen 1 given when no channel is counted becomes 0 if there is a single screen.
    for (int c = 0; c < kChannelSlots; ++c)
        gZoneSettings.screenOf[c] = static_cast<int8_t>(std::clamp(screenOf[c], 0, screens - 1));
    gZoneSettings.screens = static_cast<uint8_t>(screens);
    gZoneSettings.logicAbove = gSetup.LogicEnabled == 1 && gSetup.LogicPosition == 0 ? 1 : 0;
}

void Page_Ft::GetTraceZone(int channel, float* height, float* centre) { GetChartTraceZone(channel, height, centre); }

// Pass a channel number to make it the scale of the screen that holds it, or -1 to redraw with the
// choices the page already has.
void Page_Ft::UpdateValueScales(int channel) {
    auto panel = Get<IXRGrid>(kFt_grdEchelleYFt);
    const int screens = ClampChartScreens(screenCount);
    auto layout = ShowLayout(panel, screens);
    const int columns = kScaleColumns[screens - 1];
    // The screens are cleared before the template branch, which fills screen 0 and returns;
    // without this, the other screens would keep their former scales.
    for (int d = 0; d < screens; ++d) CollapseScaleColumns(ScreenGrid(layout, d), columns);
    if (gFtMemoryView == 1) {
        // The template channel's scale in column 0, whatever its number.
        const int c = gTemplateChannel;
        auto screenGrid = ScreenGrid(layout, 0);
        DrawGraduations(screenGrid, 0, c, std::pow(10.0, EngineeringExponent(ScaleMagnitude(c))));
        SetChannelScaleTitle(c, ColumnTitle(screenGrid, 0).Get(), 2);
        return;
    }
    ChannelSet shown = gSetup.MeterChannels;
    ChannelSetIntersect(&shown, gSetup.RecordedChannels);
    // Counted before the assignment below, which divides by it, and kept globally because the
    // zones and the top/bottom panel use the same count.
    gFtShownChannelCount = static_cast<uint8_t>(CountSelectedChannels(shown));
    ChannelSet tested = gSetup.RecordedChannels;
    if (gStoredAcquisitionShown == 1) {
        tested = shown;
        ChannelSetIntersect(&tested, gStoredRecordChannels);
    }
    DisplayPage page;
    GetCurrentDisplayPage(&page);
    int16_t lists[kMaxScreens][kFtSlotCount];
    int screenOfSlot[kFtSlotCount];
    AssignChartScreens(page, tested, screens, gFtShownChannelCount, true, lists, screenOfSlot);
    for (int d = 0; d < screens; ++d) {
        auto screenGrid = ScreenGrid(layout, d);
        SetChildVisible(screenGrid, 0, 1);
        // The choice is stored with the display page, so it survives the next redraw, which reads
        // the page afresh. A channel that is not drawn in this screen changes nothing here.
        if (channel >= 0 && ScreenListHas(lists[d], channel)) {
            page.ScreenScaleChannel[d] = channel;
            SetDisplayPageExtras(page.PageNumber, page.ScreenScaleChannel);
        }
        const int extra = page.ScreenScaleChannel[d];
        // A remembered scale channel may since have moved to another screen or been removed. The
        // first channel of the list then takes its place, and an empty list gives -1, which leaves
        // the screen with its line but no graduations.
        const int g = extra >= 0 && ScreenListHas(lists[d], extra) ? extra : lists[d][0];
        if (g < 0) continue;
        double divisor = 1.0;
        // Temperatures keep a divisor of 1, so their graduations are written in plain units. Other
        // channels are divided by a power of ten; an exponent of 3 turns 5000 into 5.
        if (!TemperatureType(g)) {
            const int e = gSetup.formatISO[g] == 2 ? 1 : EngineeringExponent(ScaleMagnitude(g));
            divisor = std::pow(10.0, e);
        }
        const size_t longest = DrawGraduations(screenGrid, 0, g, divisor);
        SetChannelScaleTitle(g, ColumnTitle(screenGrid, 0).Get(), longest);
    }
}

// Takes the first unplaced item, draws its scale, then looks ahead for items that can share it. p
// counts the items placed so far and decides the screen; j is the next free column in that screen.
void Page_Ft::UpdatePowerItemScales() {
    auto panel = Get<IXRGrid>(kFt_grdEchelleYFt);
    const int screens = ClampChartScreens(screenCount);
    auto layout = ShowLayout(panel, screens);
    const int columns = kScaleColumns[screens - 1];
    for (int d = 0; d < screens; ++d) CollapseScaleColumns(ScreenGrid(layout, d), columns);
    const PowerItems items = ShownPowerItems();
    // Leaving here keeps the cleared layout empty and protects the divisions by items.shown below.
    if (items.shown <= 0) return;
    // Items from 14 on have no brush and no placed flag: they get no scale.
    const int last = std::min(items.last, kEpaItemBrushCount);
    // Marks items already titled by the look-ahead, so that the outer loop does not draw them a
    // second scale.
    bool placed[kEpaItemBrushCount] = {};
    int p = 0;
    int j = 0;
    int current = 0;
    for (int k = 0; k < last; ++k) {
        if (placed[k] || !ChannelSetHasBit(gSetup.ShownItems, k)) continue;
        const int screen = p * screens / items.shown;
        auto screenGrid = ScreenGrid(layout, screen);
        SetChildVisible(screenGrid, 0, 1);
        // Columns are numbered afresh in each screen. Within a screen j carries on past the shared
        // titles: a scale with two titles uses columns 0 and 1, and the next scale starts in
        // column 2.
        if (screen != current) {
            j = 0;
            current = screen;
        }
        const ItemRange range = RangeOfItem(k);
        DrawScaleColumn(screenGrid, j, gEpaItemBrushes[k].Get(), range.top, range.bottom, std::pow(10.0, range.exponent),
                        kPowerScaleTextLength, false);
        // Item k, then the items after it in the same screen with the same
        // range, which share its graduations: one title each. The screen of
        // an item is that of its place among the shown ones, as for k.
        for (int i = k; i < last && p * screens / items.shown == current; ++i) {
            if (i != k) {
                if (placed[i] || !ChannelSetHasBit(gSetup.ShownItems, i)) continue;
                const ItemRange other = RangeOfItem(i);
                // Exact comparison is enough: channel items with identical settings, or other
                // items with the same limits and window, go through the same arithmetic and give
                // the same doubles.
                if (other.top != range.top || other.bottom != range.bottom) continue;
            }
            SetPowerItemScaleTitle(i, ColumnTitle(screenGrid, j).Get());
            placed[i] = true;
            ++j;
            ++p;
        }
    }
}

void Page_Ft::SetPowerItemScaleTitle(int item, IXRTextBlock* title) {
    // Items without a brush are refused here as well, because the item number indexes
    // gEpaItemBrushes at the end.
    if (!title || item < 0 || item >= kEpaItemBrushCount) return;
    char label[kEpaItemLabelSize] = "";
    FormatEpaItemLabel(label, item, 0);
    char unit[64] = "";
    const uint32_t descriptor = gEpaItems[item];
    if (EpaItemKind(descriptor) == kEpaItemChannel) {
        const int c = std::min<int>(EpaItemChannel(descriptor), kAnalogChannelSlots - 1);
        AppendPrefixAndUnit(unit, c, gScaleExponent[c]);
    } else {
        // The precision bounds how many bytes are read, so a unit that fills its table entry
        // without a terminator is still copied correctly.
        std::snprintf(unit, sizeof unit, "%.*s", kEpaItemUnitSize - 1, gEpaItemUnit[item]);
    }
    char text[128];
    // Up to four screens the unit follows the label on one line; from five on, where the grids
    // have fewer columns and less height, it goes on a second line.
    std::snprintf(text, sizeof text, screenCount < 5 ? "%s [%s]" : "%s\n[%s]", label, unit);
    ShowScaleTitle(title, text, gEpaItemBrushes[item].Get());
}

// Joins the exponent's prefix and the channel's unit in brackets after the name. longest is the
// length of the longest graduation: below 4 the title is set in size 11, otherwise in 8. The
// template view passes 2 and so gets the larger size.
void Page_Ft::SetChannelScaleTitle(int channel, IXRTextBlock* title, size_t longest) {
    if (channel < 0 || channel >= kChannelSlots || !title) return;
    char unit[64] = "";
    if (gSetup.formatISO[channel] != 2) FormatExponent(channel, ScaleMagnitude(channel), unit, sizeof unit);
    char channelUnit[8] = "";
    FormatChannelUnit(channel, channelUnit, 7);
    // The third argument is the room left after the prefix, less the terminator, which strncat
    // adds beyond the count it is given.
    std::strncat(unit, channelUnit, sizeof unit - std::strlen(unit) - 1);
    char name[kChannelNameLength + 1] = "";
    GetTrimmedChannelName(name, static_cast<uint8_t>(channel));
    char text[128];
    std::snprintf(text, sizeof text, screenCount < 5 ? "%.26s [%s]" : "%.26s\n[%s]", name, unit);
    ShowScaleTitle(title, text, gChannelBrushes[channel].Get());
    title->SetFontSize(longest < 4 ? 11.0f : 8.0f);
}

void Page_Ft::RefreshTimeBase() {
    auto axis = Get<IXRGrid>(kFt_grdEchelleXFt);
    int labels = 0;
    GetChildCount(axis, &labels);
    const uint8_t state = FtAcquisitionState();
    const bool templateMode = gSetup.AcquisitionModeOn == 1 && gSetup.TemplateMode == 1;
    const bool recordShown = gStoredAcquisitionShown == 1 || state > 2 || gSetup.RecordToFile == 0;
    const bool recordAxis = (gRecordTimeAxis == 1 && !templateMode) || gFtAlternateMode == 1 || gStoredAcquisitionShown == 1;
    // Both conditions must hold for the record's own time axis. A stored acquisition meets the two
    // by itself; a live one also needs, for instance, a state above 2 together with
    // gRecordTimeAxis set and template mode off.
    if (recordShown && recordAxis) {
        UpdateTimeAxis();
        StatusUpdateForPage(Get<IXRUIElement>(kFt_usrStatusFt).Get());
        return;
    }
    InitDisplayTimeBase();
    const char* text = TimeBaseText(gDisplaySpeedIndex);
    // A time base is a single text, so the row of labels is hidden and just the middle one is
    // shown again. ShowAllTimeLabels brings the row back.
    for (int i = 0; i < labels; ++i) SetChildVisible(axis, i, 0);
    SetChildVisible(axis, kMiddleTimeLabel, 1);
    char label[100];
    std::snprintf(label, sizeof label, "%s", text);
    SetChildText(axis, kMiddleTimeLabel, label, nullptr);
    char caption[kCaptionBytes];
    std::snprintf(caption, sizeof caption, "%s\r%s", Tr(kTxtFtBaseDeTemps), text);
    SetChildText(Get<IXRGrid>(kFt_grdBoutonsFt), 5, caption, nullptr);
    StatusUpdateForPage(Get<IXRUIElement>(kFt_usrStatusFt).Get());
}

void Page_Ft::ShowAllTimeLabels() {
    auto axis = Get<IXRGrid>(kFt_grdEchelleXFt);
    int labels = 0;
    GetChildCount(axis, &labels);
    for (int i = 0; i < labels; ++i) SetChildVisible(axis, i, 1);
}

// ShowBoundary 0 hides axis, scales and bounds; 1 shows the axis and lets BoundaryMultiple choose
// between bounds (0) and scales (1). Any other value leaves the panels it governs as they were.
void Page_Ft::RefreshScalePanels() {
    auto axis = Get<IXRGrid>(kFt_grdEchelleXFt);
    auto scales = Get<IXRGrid>(kFt_grdEchelleYFt);
    auto bounds = Get<IXRGrid>(kFt_grdMinMaxFt);
    if (gSetup.ShowBoundary == 0) {
        SetElementVisible(axis.Get(), 0);
        SetElementVisible(scales.Get(), 0);
        SetElementVisible(bounds.Get(), 0);
        return;
    }
    if (gSetup.ShowBoundary != 1) return;
    SetElementVisible(axis.Get(), 1);
    if (gSetup.BoundaryMultiple == 0) {
        SetElementVisible(bounds.Get(), 1);
        SetElementVisible(scales.Get(), 0);
        if (gSetup.AnalysisMode != 0) {
            FillPowerMinMaxPanel();
        } else {
            FillMinMaxPanel();
        }
    } else if (gSetup.BoundaryMultiple == 1) {
        SetElementVisible(scales.Get(), 1);
        SetElementVisible(bounds.Get(), 0);
        if (gSetup.AnalysisMode != 0) {
            UpdatePowerItemScales();
        } else {
            UpdateValueScales(-1);
        }
    }
}

// Counts the selected channels without intersecting them with the recorded ones. UpdateValueScales
// replaces the result with the narrower count when it next draws outside the template view.
void Page_Ft::RecountShownChannels() {
    const ChannelSet set = gSetup.AnalysisMode == 1 ? gDisplayChannelSet : gSetup.MeterChannels;
    gFtShownChannelCount = static_cast<uint8_t>(CountSelectedChannels(set));
    QueueSetupCommit();
}

XRPtr<IXRGrid> Page_Ft::ClearMinMaxPanel() {
    auto panel = Get<IXRGrid>(kFt_grdMinMaxFt);
    auto layout = ShowLayout(panel, ClampChartScreens(screenCount));
    // A layout holds two grids per screen, 2 * screen for the top values and 2 * screen + 1 for
    // the bottom ones. Hiding their rows first lets the fill methods show just the rows they
    // write.
    for (int g = 0; g < 2 * ClampChartScreens(screenCount); ++g) {
        XRPtr<IXRGrid> rows;
        GetChildGrid(layout, g, std::addressof(rows));
        int count = 0;
        GetChildCount(rows, &count);
        for (int r = 0; r < count; ++r) SetChildVisible(rows, r, 0);
    }
    return layout;
}

void Page_Ft::FillPowerMinMaxPanel() {
    auto layout = ClearMinMaxPanel();
    const int screens = ClampChartScreens(screenCount);
    const PowerItems items = ShownPowerItems();
    if (items.shown <= 0) return;
    // The screen of an item is that of its place among the shown items, as
    // in the scales: by its index, items past the shown count would fall
    // below the last screen.
    int placed = 0;
    int previous = -1;
    int row = 0;
    for (int m = 0; m < items.last; ++m) {
        if (!ChannelSetHasBit(gSetup.ShownItems, m)) continue;
        // Three items on two screens give 0 * 2 / 3 = 0, 1 * 2 / 3 = 0 and 2 * 2 / 3 = 1. Rows
        // restart at 0 when the screen changes, which works because the screens come in rising
        // order.
        const int screen = placed * screens / items.shown;
        if (screen != previous) row = 0;
        previous = screen;
        char lower[kValueTextSize] = "";
        char upper[kValueTextSize] = "";
        FormatEpaItemBounds(lower, upper, m, 1);
        // Items from 14 on have no brush of their own: the foreground's.
        IXRSolidColorBrush* brush = m < kEpaItemBrushCount ? gEpaItemBrushes[m].Get() : gForegroundBrush.Get();
        for (int side = 0; side < 2; ++side) {
            XRPtr<IXRGrid> rows;
            GetChildGrid(layout, 2 * screen + side, std::addressof(rows));
            SetChildText(rows, row, side == 0 ? upper : lower, nullptr);
            SetChildTextColour(rows, row, brush, 0);
            SetChildVisible(rows, row, 1);
        }
        ++placed;
        ++row;
    }
}

void Page_Ft::FillMinMaxPanel() {
    auto layout = ClearMinMaxPanel();
    const int screens = ClampChartScreens(screenCount);
    // Writes one channel's top value, then its bottom value, into the same row of the screen's two
    // grids. The caller must make sure that the screen is in the layout.
    auto write = [&](int screen, int row, int c) {
        char unit[8] = "";
        FormatChannelUnit(c, unit, 7);
        for (int side = 0; side < 2; ++side) {
            XRPtr<IXRGrid> rows;
            GetChildGrid(layout, 2 * screen + side, std::addressof(rows));
            char text[100];
            FormatReadingText(c, side == 0 ? TopOf(c) : BottomOf(c), unit, text, sizeof text);
            SetChildText(rows, row, text, nullptr);
            SetChildTextColour(rows, row, gChannelBrushes[c].Get(), 0);
            SetChildVisible(rows, row, 1);
        }
    };
    if (gFtMemoryView == 1) {
        // The template view shows the bounds of the memory channel it shows.
        write(0, 0, std::clamp(gFtMemoryChannel, 0, kChannelSlots - 1));
        return;
    }
    // The channels drawn, every number 0..243, distributed over the screens
    // as they are drawn.
    ChannelSet drawn = gSetup.MeterChannels;
    ChannelSetIntersect(&drawn, gSetup.RecordedChannels);
    const int shown = gFtShownChannelCount;
    int placed = 0;
    int previous = -1;
    int row = 0;
    for (int c = 0; c < kChannelSlots; ++c) {
        if (!ChannelSetHas(drawn, c)) continue;
        const int screen = shown == 0 ? 1 : placed * screens / shown;
        if (screen != previous) row = 0;
        previous = screen;
        // The count was taken earlier and can be smaller than the set drawn now, or 0, in which
        // case the screen is 1. A place beyond the last screen is skipped instead of addressing a
        // grid the layout lacks.
        if (screen < screens) write(screen, row, c);
        ++placed;
        ++row;
    }
}
