// The F(t) page's cursors: the two time or level lines, the measurement
// arrow between them with its difference read-out, the level read-outs,
// the value table beside the chart, and the touches that move the
// cursors, the arrow and the floating panels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "display/cursor_readouts.h"
#include "display/display_controls.h"
#include "display/time_texts.h"
#include "display/trace_column.h"
#include "display/trace_cursors.h"
#include "acquisition/trace_ring.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/shared_brushes.h"

namespace {

constexpr float kArrowHead = 5.0f;
constexpr float kArrowHalfWidth = 2.5f;
constexpr float kArrowInset = 2.0f;
constexpr float kLevelTextLeft = 10.0f;
// Measured in thousandths of the trace area, not in pixels: across a width of 600 a touch takes a
// cursor less than 15 pixels away.
constexpr int kHitThousandths = 25;
// How far from the measurement arrow a touch still takes it, pixels.
constexpr float kArrowGrip = 8.0f;
// Places of the two floating panels among their parent's children, as IndexInParent gives them;
// they must follow the page's layout.
constexpr int kMeasurePanelIndex = 23;
constexpr int kCalcPanelIndex = 24;
constexpr uint32_t kReadoutDataWaitMs = 20;
constexpr int kPowerItemRows = 14;
// One more than the 14 item rows, because each column starts with a cell that the item loop skips.
constexpr int kPowerCellsPerColumn = 15;
// Compared with the low four bits of an item descriptor.
constexpr int kLogicKind = 8;

// A missing element counts as 0 wide, so callers can calculate without a test of their own; the
// two helpers below do the same.
float ActualWidth(IXRFrameworkElement* element) {
    float value = 0.0f;
    if (element) element->GetActualWidth(&value);
    return value;
}
float ActualHeight(IXRFrameworkElement* element) {
    float value = 0.0f;
    if (element) element->GetActualHeight(&value);
    return value;
}
float LeftMargin(IXRFrameworkElement* element) {
    XRThickness margin{};
    if (element) element->GetMargin(&margin);
    return margin.left;
}

// A line's points and dashes are handed over as new collections filled
// before the line takes them, and left alone when they are the same: a
// collection's own Add or Clear cannot tell which line shows it and marks
// the whole screen changed, and a cursor dragged one step at a time would
// repaint all of it for a line that moved a few pixels.
void ReplacePoints(IXRPolyline* line, std::initializer_list<XRPoint> points) {
    if (!line) return;
    XRPtr<IXRPointCollection> current;
    line->GetPoints(&current);
    auto same = [](const XRPoint& a, const XRPoint& b) { return a.x == b.x && a.y == b.y; };
    // This form of std::equal compares the lengths too, so a line with more or fewer points is not
    // taken for the same.
    if (current && std::equal(current->points.begin(), current->points.end(), points.begin(), points.end(), same))
        return;
    auto collection = XRMake<IXRPointCollection>();
    collection->points.assign(points.begin(), points.end());
    line->SetPoints(collection.Get());
}

// An empty list is a valid argument and stands for a line without a dash pattern; a line whose
// collection is already empty is left alone.
void SetDashes(IXRPolyline* line, std::initializer_list<float> dashes) {
    if (!line) return;
    XRPtr<IXRDoubleCollection> current;
    line->GetStrokeDashArray(&current);
    if (current && std::equal(current->values.begin(), current->values.end(), dashes.begin(), dashes.end())) return;
    auto array = XRMake<IXRDoubleCollection>();
    array->values.assign(dashes.begin(), dashes.end());
    line->SetStrokeDashArray(array.Get());
}

// Gives (0, 0) when there is no line or it has no points, so an arrow or label placed before the
// lines are drawn starts from the origin.
XRPoint PointOf(IXRPolyline* line, int index) {
    XRPoint p{0, 0};
    XRPtr<IXRPointCollection> collection;
    if (line && SUCCEEDED(line->GetPoints(&collection)) && collection) collection->GetItem(index, &p);
    return p;
}

void SetWideText(IXRTextBlock* block, const std::u16string& text) {
    if (block) block->SetText(text);
}
// The wide buffer holds 256 units, more than the 200-byte text that UpdateCursorLabels converts
// with it.
std::u16string Widened(const char* text) {
    char16_t wide[256];
    AnsiToWide(wide, 256, text);
    return std::u16string(wide);
}

// Thousandths as a 16-bit position: only a finite value in 0..1000 is
// stored; anything else (a zone of height 0) leaves the position.
bool StoreThousandths(uint16_t* position, double value) {
    // Tested before the clamp, since a NaN passes through std::clamp unchanged and converting it
    // to an integer is undefined. Finite values are limited and cut: 1012.5 is stored as 1000,
    // 499.9 as 499.
    if (!std::isfinite(value)) return false;
    *position = static_cast<uint16_t>(std::clamp(value, 0.0, 1000.0));
    return true;
}

}  // namespace

// ------------------------------------------------------------ drawing

void Page_Ft::SortPair(float* a, float* b) {
    if (*a > *b) std::swap(*a, *b);
}

// Draws from gFtCursorsShown, gCursorMode and gCursorPositions without changing them. Lines come
// first, then the arrow, because the arrow takes its ends from the points of the two lines.
void Page_Ft::RefreshCursors() {
    auto one = Get<IXRPolyline>(kFt_plnCurseur1);
    auto two = Get<IXRPolyline>(kFt_plnCurseur2);
    auto arrow = Get<IXRPolyline>(kFt_plnMesure);
    auto delta = Get<IXRTextBlock>(kFt_txtCurseurFt);
    auto v1 = Get<IXRTextBlock>(kFt_txtCurseurV1);
    auto v2 = Get<IXRTextBlock>(kFt_txtCurseurV2);
    if (gFtCursorsShown != 1) {
        for (IXRUIElement* e : {static_cast<IXRUIElement*>(one.Get()), static_cast<IXRUIElement*>(two.Get()),
                                static_cast<IXRUIElement*>(arrow.Get()), static_cast<IXRUIElement*>(delta.Get()),
                                static_cast<IXRUIElement*>(v1.Get()), static_cast<IXRUIElement*>(v2.Get())})
            SetElementVisible(e, 0);
        return;
    }
    SetElementVisible(one.Get(), 1);
    PlaceCursorLine(0);
    SetElementVisible(two.Get(), 1);
    PlaceCursorLine(1);
    SetElementVisible(arrow.Get(), 1);
    SetElementVisible(delta.Get(), 1);
    // Needs both lines in place; called earlier it would span the old position of the second one.
    UpdateMeasureArrow();
    if (gCursorMode == 0) {
        SetElementVisible(v1.Get(), 0);
        SetElementVisible(v2.Get(), 0);
    } else if (gCursorMode == 1) {
        SetElementVisible(v1.Get(), 1);
        SetElementVisible(v2.Get(), 1);
        // In power analysis the limits shown beside the level cursors follow each refresh.
        if (gSetup.AnalysisMode == 1) RefreshParameterLimits();
    }
}

// Turns a stored position into a line. Entries 0 and 1 of gCursorPositions are times across the
// width, entries 2 and 3 levels within the selected channel's zone, so changing the mode keeps
// both pairs.
void Page_Ft::PlaceCursorLine(int index) {
    if (gFtCursorsShown != 1 || index < 0 || index > 1) return;
    const float left = LeftMargin(Get<IXRGrid>(kFt_grdVoieFt).Get()) + 1.0f;
    const float width = gFtTraceWidth;
    auto line = Get<IXRPolyline>(index == 0 ? kFt_plnCurseur1 : kFt_plnCurseur2);
    if (gCursorMode == 0) {
        // At width 600 a position of 250 lies 150 pixels to the right of left.
        const float x = left + width * gCursorPositions[index] / 1000.0f;
        ReplacePoints(line.Get(), {{x, 0.0f}, {x, ActualHeight(Get<IXRGrid>(kFt_grdFt).Get())}});
    } else if (gCursorMode == 1) {
        float h = 0.0f, c = 0.0f;
        // h is the zone's height and c its centre, so position 0 is the upper edge. With c 200, h
        // 100 and position 250 the line lies at 150 + 25 = 175.
        GetTraceZone(gFtSelectedChannel, &h, &c);
        const float y = c - h / 2.0f + h * gCursorPositions[2 + index] / 1000.0f;
        ReplacePoints(line.Get(), {{left, y}, {left + width, y}});
    }
    auto one = Get<IXRPolyline>(kFt_plnCurseur1);
    auto two = Get<IXRPolyline>(kFt_plnCurseur2);
    // The cursor the user moves is solid, the other dashed.
    if (gActiveCursor == 0) {
        // A dash of 1 with a gap of 0 leaves no break, which makes the line solid.
        SetDashes(one.Get(), {1.0f, 0.0f});
        SetDashes(two.Get(), {2.0f});
    } else if (gActiveCursor == 1) {
        SetDashes(one.Get(), {2.0f});
        SetDashes(two.Get(), {1.0f, 0.0f});
    } else {
        SetDashes(one.Get(), {});
        SetDashes(two.Get(), {});
    }
}

// Reads the arrow's ends back from the drawn cursor lines and not from gCursorPositions, so
// PlaceCursorLine must have run first. Both shapes have ten points in the same order: 0 and 9 are
// the ends of the shaft, 2 and 7 the tips. UpdateCursorLabels and OnMeasureArrow rely on those
// numbers.
void Page_Ft::UpdateMeasureArrow() {
    auto arrow = Get<IXRPolyline>(kFt_plnMesure);
    const XRPoint p1 = PointOf(Get<IXRPolyline>(kFt_plnCurseur1).Get(), 0);
    const XRPoint p2 = PointOf(Get<IXRPolyline>(kFt_plnCurseur2).Get(), 0);
    const float left = LeftMargin(Get<IXRGrid>(kFt_grdVoieFt).Get()) + 1.0f;
    const float h = kArrowHead, w = kArrowHalfWidth;
    if (gCursorMode == 0) {
        float a = p1.x, b = p2.x;
        // The cursors may have crossed; sorted, a is always the smaller end and both heads point
        // outwards. Lines at 100 and 200 give tips at 102 and 198 and a shaft from 107 to 193.
        SortPair(&a, &b);
        a += kArrowInset;
        b -= kArrowInset;
        const float y = gFtMeasureArrowY;
        ReplacePoints(arrow.Get(), {{a + h, y}, {a + h, y - w}, {a, y}, {a + h, y + w}, {a + h, y}, {b - h, y},
                                    {b - h, y - w}, {b, y}, {b - h, y + w}, {b - h, y}});
    } else if (gCursorMode == 1) {
        float a = p1.y, b = p2.y;
        SortPair(&a, &b);
        a += kArrowInset;
        b -= kArrowInset;
        // The kept X counts from the left edge of the trace area and needs left added; the kept Y
        // is used as it is.
        const float x = left + gFtMeasureArrowX;
        ReplacePoints(arrow.Get(), {{x, a + h}, {x - w, a + h}, {x, a}, {x + w, a + h}, {x, a + h}, {x, b - h},
                                    {x - w, b - h}, {x, b}, {x + w, b - h}, {x, b - h}});
    }
    UpdateCursorLabels();
}

// Sets the read-out texts and places them against the arrow and the lines as drawn, so it runs at
// the end of UpdateMeasureArrow. It runs again when a label changes size, because the sizes read
// here follow the text only after the next layout.
void Page_Ft::UpdateCursorLabels() {
    auto arrow = Get<IXRPolyline>(kFt_plnMesure);
    auto delta = Get<IXRTextBlock>(kFt_txtCurseurFt);
    const XRPoint a = PointOf(arrow.Get(), 0);
    const XRPoint b = PointOf(arrow.Get(), 9);
    const float W = gFtTraceWidth, H = gFtTraceHeight;
    auto place = [W, H](IXRTextBlock* block, float left, float top, float w, float h) {
        if (!block) return;
        // Keeps a block inside the trace area: with W 600, a block 80 wide wanted at 560 goes to
        // 520. If the block is larger than the area, the outer max wins and it starts at 0.
        const XRThickness margin{std::max(0.0f, std::min(left, W - w)), std::max(0.0f, std::min(top, H - h)), 0, 0};
        block->SetMargin(&margin);
    };
    // The read-outs format the channel's values from its scale, which the
    // main loop writes under the data lock: a busy lock leaves the texts.
    OsMutexLock data(gDataMutex, kReadoutDataWaitMs);
    if (!data.held()) return;
    char text[200] = "";
    if (gCursorMode == 0) {
        // Thousandths become columns, columns microseconds, and those seconds: positions 250 and
        // 750 at width 600 with gTimePerColumn 1000 give 300 columns and 0.3 s. The sign is kept,
        // so the result is negative when the second cursor is left of the first.
        const double seconds = (static_cast<double>(gCursorPositions[1]) - gCursorPositions[0]) * W / 1000.0 *
                               gTimePerColumn / 1000000.0;
        FormatTimeSeconds(text, sizeof text, static_cast<float>(seconds), 0);
        SetWideText(delta.Get(), u"\u0394" + Widened(text));
        const float w = ActualWidth(delta.Get()), h = ActualHeight(delta.Get());
        // Centred on the shaft, with its lower edge 2 pixels above the arrow.
        place(delta.Get(), (a.x + b.x - w) / 2.0f, a.y - 2.0f - h, w, h);
    } else if (gCursorMode == 1) {
        // Set before the formatting calls below, which are not passed a channel. A selection
        // outside the channel slots leaves the earlier channel in force.
        if (gFtSelectedChannel >= 0 && gFtSelectedChannel < kChannelSlots)
            gCursorChannel = static_cast<uint8_t>(gFtSelectedChannel);
        FormatCursorDeltaY(text);
        SetWideText(delta.Get(), u"\u0394" + Widened(text));
        const float w = ActualWidth(delta.Get()), h = ActualHeight(delta.Get());
        place(delta.Get(), a.x + 2.0f, (a.y + b.y - h) / 2.0f, w, h);
        const FtElement levels[2] = {kFt_txtCurseurV1, kFt_txtCurseurV2};
        const FtElement lines[2] = {kFt_plnCurseur1, kFt_plnCurseur2};
        for (int i = 0; i < 2; ++i) {
            auto level = Get<IXRTextBlock>(levels[i]);
            FormatCursorLevel(text, i);
            SetWideText(level.Get(), Widened(text));
            // The text sits above its line, h higher, but not beyond the top: a line at 5 with h
            // 18 would give -13 and is placed at 0.
            const float y = PointOf(Get<IXRPolyline>(lines[i]).Get(), 0).y;
            place(level.Get(), kLevelTextLeft, y - h, 0.0f, h);
        }
    }
}

// Hides the table or refreshes one already visible, but never shows a hidden one, since being
// visible is part of the condition to keep it.
void Page_Ft::RefreshValueTable() {
    auto table = Get<IXRGrid>(kFt_grdMesureFt);
    const bool keep = ((gSetup.NumericDisplay == 1 && gStoredAcquisitionShown == 0) ||
                       (gFtCursorsShown == 1 && gCursorMode == 0)) &&
                      gFtMemoryView == 0 && IsElementVisible(table);
    if (!keep) {
        SetElementVisible(table.Get(), 0);
        return;
    }
    if (gSetup.AnalysisMode == 0) {
        // The table has two remembered places, one with cursors and one without; OnPanelMoved
        // chooses between them by the same flag when it stores a drag.
        const float* m = gFtCursorsShown == 1 ? gFtCursorPanelMargin : gFtMeasurePanelMargin;
        const XRThickness margin{m[0], m[1], m[2], m[3]};
        if (table) table->SetMargin(&margin);
        for (int i = 0; i < 4; ++i) {
            SetChildVisible(table, i, gFtCursorsShown == 1 ? 1 : 0);
            SetChildTextColour(table, i, gForegroundBrush.Get(), 0);
        }
        if (gFtCursorsShown == 1 && gCursorMode == 1) RefreshCursorValues();
    } else {
        int logicItem = -1;
        for (int i = 0; i < gSetup.AnalysisItemCount && i < kAnalysisItemSlots; ++i)
            if ((gSetup.ItemDescriptors[i] & 0xF) == kLogicKind) logicItem = i;
        for (int r = 1; r <= kPowerItemRows; ++r) {
            const int item = r - 1;
            const int shown = ChannelSetHasBit(gSetup.ShownItems, item) && item != logicItem ? 1 : 0;
            for (int column = 0; column < 4; ++column) {
                // Cells are numbered down each column: item 2 is row 3, so its cell in column 1 is
                // 15 + 3 = 18. Cells 0, 15, 30 and 45 are never touched here.
                const int child = column * kPowerCellsPerColumn + r;
                SetChildTextColour(table, child, gEpaItemBrushes[item].Get(), 0);
                SetChildVisible(table, child, shown);
            }
        }
    }
    RefreshAnalysisCursorValues();
}

// ------------------------------------------------------------ touches

void Page_Ft::ToTraceAreaPoint(const XRMouseEventArgs* args, float* x, float* y) {
    // Positions are taken relative to the trace area whichever element was touched, so the chart,
    // arrow and panel handlers share one set of coordinates.
    const XRPoint p = args->GetPosition(Get<IXRGrid>(kFt_grdVoieFt).Get());
    *x = p.x;
    *y = p.y;
}

void Page_Ft::LeaveFullScreenByTouch() {
    // Cleared before the layout is applied, so that whatever reads the flag from here on sees the
    // normal view.
    gFullScreen = 0;
    SetElementVisible(Get<IXRUIElement>(kFt_usrStatusFt).Get(), 1);
    ApplyFullScreenLayout(0);
    SetElementVisible(Get<IXRGrid>(kFt_grdBoutonsFt).Get(), 1);
    SetElementVisible(Get<IXRButton>(kFt_btnPleinEcranFt).Get(), 0);
    // Comes after ApplyFullScreenLayout because it replaces that method's narrower choice: here a
    // trace on the chart is enough to show the slider.
    SetElementVisible(Get<IXRGrid>(kFt_grdSlider).Get(), gChartHasTrace == 1 ? 1 : 0);
}

// The reverse of PlaceCursorLine: turns a touch into thousandths, may choose the active cursor,
// stores the position and redraws line and arrow. At width 600 an x of 150 gives 250.
void Page_Ft::MoveCursorTo(float x, float y, bool nearest) {
    float h = 0.0f, c = 0.0f;
    GetTraceZone(gFtSelectedChannel, &h, &c);
    // A touch above or below the zone counts as one on its edge, so Y stays within 0 to 1000.
    y = std::clamp(y, c - h / 2.0f, c + h / 2.0f);
    const double X = 1000.0 * x / gFtTraceWidth;
    const double Y = 1000.0 * (y + h / 2.0 - c) / h;
    const int first = gCursorMode == 1 ? 2 : 0;
    const double at = gCursorMode == 1 ? Y : X;
    // A zone of height 0 makes Y a division of zero by zero; the touch is then dropped before it
    // can pick a cursor.
    if (!std::isfinite(at)) return;
    // Only a press looks for a near cursor. If both are within reach, the second test wins; if
    // neither is, the active one stays chosen and jumps to the touch.
    if (nearest) {
        if (std::fabs(at - gCursorPositions[first]) < kHitThousandths) gActiveCursor = 0;
        if (std::fabs(at - gCursorPositions[first + 1]) < kHitThousandths) gActiveCursor = 1;
    }
    // Any value but 0 and 1 means that no cursor is active, and it must not be used as an index.
    if (gActiveCursor > 1) return;
    if (!StoreThousandths(&gCursorPositions[first + gActiveCursor], at)) return;
    PlaceCursorLine(gActiveCursor);
    UpdateMeasureArrow();
}

HRESULT Page_Ft::OnChartPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // The first touch in full screen only brings the normal view back; it moves neither cursor nor
    // trigger.
    if (gFullScreen == 1) {
        LeaveFullScreenByTouch();
        return S_OK;
    }
    // The size test protects the division by gFtTraceWidth in MoveCursorTo.
    if ((gFtCursorsShown != 1 && gFtTriggerControlsShown != 1) || gFtTraceWidth == 0.0f || gFtTraceHeight == 0.0f)
        return S_OK;
    auto* element = dynamic_cast<IXRUIElement*>(sender);
    // Captured so that moves and the release still arrive here when the pointer leaves the chart.
    if (element) element->CaptureMouse();
    float x = 0, y = 0;
    ToTraceAreaPoint(args, &x, &y);
    x = std::max(x, 0.0f);
    // A press to the right of the trace area starts no drag, so the capture just taken is given
    // back at once.
    if (x >= gFtTraceWidth) {
        if (element) element->ReleaseMouseCapture();
        return S_OK;
    }
    pointerDragging = 1;
    // Passing true lets the press choose its cursor; the moves that follow pass false, so dragging
    // one cursor across the other does not switch between them.
    if (gFtCursorsShown == 1) MoveCursorTo(x, y, true);
    if (gFtTriggerControlsShown == 1) PlaceTriggerByTouch(x, y);
    return S_OK;
}

HRESULT Page_Ft::OnChartMoved(IXRDependencyObject* sender, XRMouseEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (pointerDragging != 1 || (gFtCursorsShown != 1 && gFtTriggerControlsShown != 1) || gFtTraceWidth == 0.0f ||
        gFtTraceHeight == 0.0f)
        return S_OK;
    if (auto* element = dynamic_cast<IXRUIElement*>(sender)) element->CaptureMouse();
    float x = 0, y = 0;
    ToTraceAreaPoint(args, &x, &y);
    // Unlike a press, a drag past the edge is held at the last column: at width 600 the x stays at
    // 599.
    x = std::clamp(x, 0.0f, gFtTraceWidth - 1.0f);
    if (gFtCursorsShown == 1) MoveCursorTo(x, y, false);
    if (gFtTriggerControlsShown == 1) PlaceTriggerByTouch(x, y);
    return S_OK;
}

HRESULT Page_Ft::OnChartReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (gFtCursorsShown != 1 && gFtTriggerControlsShown != 1) return S_OK;
    if (auto* element = dynamic_cast<IXRUIElement*>(sender)) element->ReleaseMouseCapture();
    pointerDragging = 0;
    // The other cursor becomes active after each release, so two touches away from both lines
    // place one cursor each.
    if (gFtCursorsShown == 1) gActiveCursor = gActiveCursor == 0 ? 1 : gActiveCursor == 1 ? 0 : gActiveCursor;
    return S_OK;
}

bool Page_Ft::OnMeasureArrow(IXRDependencyObject* sender, float x, float y) {
    // The read-out is a handle of its own; the arrow's polyline takes the
    // touches of its whole box, of which only a band along the arrow is
    // the arrow.
    if (sender == Get<IXRTextBlock>(kFt_txtCurseurFt).Get()) return true;
    auto arrow = Get<IXRPolyline>(kFt_plnMesure);
    // Points 2 and 7 are the tips. For a level arrow with tips at x 102 and 198 and y 50, touches
    // from x 94 to 206 and y 42 to 58 count.
    const XRPoint a = PointOf(arrow.Get(), 2);
    const XRPoint b = PointOf(arrow.Get(), 7);
    if (gCursorMode == 0)
        return std::fabs(y - a.y) <= kArrowGrip && x >= std::min(a.x, b.x) - kArrowGrip && x <= std::max(a.x, b.x) + kArrowGrip;
    if (gCursorMode == 1)
        return std::fabs(x - a.x) <= kArrowGrip && y >= std::min(a.y, b.y) - kArrowGrip && y <= std::max(a.y, b.y) + kArrowGrip;
    return false;
}

// Decides for the whole gesture whether it drags the arrow or belongs to the chart.
// measureArrowDragging records the choice, and the move and release handlers follow it, even if
// the pointer later leaves the arrow.
HRESULT Page_Ft::OnMeasureArrowPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    float x = 0, y = 0;
    ToTraceAreaPoint(args, &x, &y);
    if (gFullScreen == 1 || !OnMeasureArrow(sender, x, y)) return OnChartPressed(sender, args);
    if (auto* element = dynamic_cast<IXRUIElement*>(sender)) element->CaptureMouse();
    pointerDragging = 1;
    measureArrowDragging = 1;
    // Moves are added as differences from this point, so the arrow does not jump to the finger at
    // the first move.
    lastPointerX = x;
    lastPointerY = y;
    return S_OK;
}

HRESULT Page_Ft::OnMeasureArrowMoved(IXRDependencyObject* sender, XRMouseEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (measureArrowDragging != 1) return OnChartMoved(sender, args);
    if (pointerDragging != 1) return S_OK;
    float x = 0, y = 0;
    ToTraceAreaPoint(args, &x, &y);
    if (gCursorMode == 0) {
        // The upper limit leaves room for the read-out above the arrow, the lower one keeps the
        // arrow off the time scale.
        const float top = ActualHeight(Get<IXRTextBlock>(kFt_txtCurseurFt).Get());
        const float bottom = ActualHeight(Get<IXRGrid>(kFt_grdFt).Get()) - ActualHeight(Get<IXRGrid>(kFt_grdEchelleXFt).Get());
        // std::clamp needs a lower bound that is not above the upper one; the max guarantees that
        // when the chart is very low.
        gFtMeasureArrowY = std::clamp(gFtMeasureArrowY + (y - lastPointerY), top, std::max(top, bottom));
    } else if (gCursorMode == 1) {
        gFtMeasureArrowX = std::clamp(gFtMeasureArrowX + (x - lastPointerX), 0.0f, std::max(0.0f, gFtTraceWidth - 1.0f));
    }
    UpdateMeasureArrow();
    // Also updated when the arrow is held at a limit, so it follows at once when the pointer turns
    // back.
    lastPointerX = x;
    lastPointerY = y;
    return S_OK;
}

HRESULT Page_Ft::OnMeasureArrowReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // A gesture that began as a chart touch ends in the chart's own handler, which also changes
    // the active cursor; an arrow drag leaves that cursor as it was.
    if (measureArrowDragging != 1) return OnChartReleased(sender, args);
    if (auto* element = dynamic_cast<IXRUIElement*>(sender)) element->ReleaseMouseCapture();
    pointerDragging = 0;
    measureArrowDragging = 0;
    return S_OK;
}

HRESULT Page_Ft::OnPanelPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (auto* element = dynamic_cast<IXRUIElement*>(sender)) element->CaptureMouse();
    measurePanelDragging = 1;
    // Taken in the trace area's coordinates and not the panel's, because the panel itself moves
    // under the pointer.
    ToTraceAreaPoint(args, &lastPointerX, &lastPointerY);
    return S_OK;
}

HRESULT Page_Ft::OnPanelMoved(IXRDependencyObject* sender, XRMouseEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (measurePanelDragging != 1) return S_OK;
    auto* panel = dynamic_cast<IXRGrid*>(sender);
    if (!panel) return S_OK;
    panel->CaptureMouse();
    float x = 0, y = 0;
    ToTraceAreaPoint(args, &x, &y);
    XRThickness old{};
    panel->GetMargin(&old);
    const float H = ActualHeight(Get<IXRGrid>(kFt_grdFt).Get()) - ActualHeight(Get<IXRGrid>(kFt_grdEchelleXFt).Get());
    // Both margins are the old ones plus the pointer's step, limited so that the panel stays
    // inside the chart. A panel larger than the space is held at 0 by the max.
    const float top = std::clamp(old.top + (y - lastPointerY), 0.0f, std::max(0.0f, H - ActualHeight(panel)));
    const float left = std::clamp(old.left + (x - lastPointerX), 0.0f, std::max(0.0f, gFtTraceWidth - ActualWidth(panel)));
    const XRThickness margin{left, top, 0, 0};
    panel->SetMargin(&margin);
    const int index = IndexInParent(sender);
    // The margin is kept for the panel that was moved, so that RefreshValueTable and
    // RefreshReadoutPanel put it back there. A panel at any other index moves without being
    // remembered.
    float* kept = index == kMeasurePanelIndex ? (gFtCursorsShown == 1 ? gFtCursorPanelMargin : gFtMeasurePanelMargin)
                  : index == kCalcPanelIndex  ? gFtCalcPanelMargin
                                              : nullptr;
    if (kept) {
        kept[0] = left;
        kept[1] = top;
        kept[2] = 0;
        kept[3] = 0;
    }
    lastPointerX = x;
    lastPointerY = y;
    return S_OK;
}

HRESULT Page_Ft::OnPanelReleased(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    if (auto* element = dynamic_cast<IXRUIElement*>(sender)) element->ReleaseMouseCapture();
    measurePanelDragging = 0;
    // A held trace or one from a run is not redrawn when the panel is let go; only the running
    // display is refreshed.
    if (gTraceHold != 1 && gChartHasTrace != 1) RefreshDisplay();
    return S_OK;
}

HRESULT Page_Ft::OnCursorLabelSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // Places the texts again with the size that the layout has now given them. The text itself is
    // formatted anew from the same positions.
    UpdateCursorLabels();
    return S_OK;
}
