// A step of the logic inputs page's count, from the finger's press to the
// repainted screen (the count text and the twelve rows' opacities, laid
// out and painted incrementally), against a full repaint of the same page.
#include <benchmark/benchmark.h>

#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_input.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "ui/logic/page_voie_logique.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// The area given to layout and paint, equal in size to the canvases below.
constexpr XRRect kScreen{0, 0, 1024, 600};

// Starts the application only if no earlier benchmark in the process has done so, but sets the
// setup and the page afresh on every call, so each benchmark begins with six logic inputs. Returns
// false if the start or the page switch fails.
bool ShowLogicPage() {
    if (!gApp) {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        if (AppCreate(0) != S_OK || AppShow() != S_OK || gApp->PrepareRun() != S_OK) return false;
    }
    // Messages posted before the window existed (a page request of a remote
    // command run earlier in this program) are handled first: handled after
    // the page is shown, one of them would replace it.
    HostDispatchPending(gMainWindow);
    // The setup is filled before ShowPage, so that the page is shown with these values in place.
    ResetSetupToDefaults();
    gSetup.LogicEnabled = 1;
    gSetup.LogicChannelCount = 6;
    if (ShowPage(kLogicInputsPage) != S_OK) return false;
    HostDispatchPending(gMainWindow);
    // Forces a layout pass, since CentreOf reads the bounds that layout gives the elements.
    XamlInvalidateLayout();
    gVisualHost->UpdateLayout();
    return true;
}

// Searches from the visual root first, then inside each user control among the root grid's
// children, stopping at the first match. Returns false and leaves the point untouched if the name
// is nowhere found.
bool CentreOf(const char* name, XRPoint* centre) {
    XRPtr<IXRFrameworkElement> element;
    if (FAILED(static_cast<IXRFrameworkElement*>(gVisualHost->Root())->FindName(name, &element)) || !element) {
        XRPtr<IXRUIElementCollection> children;
        GetRootGridChildren(&children);
        int count = 0;
        if (children) children->GetCount(&count);
        for (int i = 0; i < count && !element; ++i) {
            XRPtr<IXRUIElement> child;
            children->GetItem(i, &child);
            if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(child.Get())) control->FindName(name, &element);
        }
    }
    if (!element) return false;
    // Bounds of x 100 and width 40 give a centre at x 120.
    const XRRect& b = element->bounds;
    *centre = {b.x + b.width / 2, b.y + b.height / 2};
    return true;
}

void Tap(XRPoint point) {
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Down, point);
    XamlRouteTouch(gVisualHost->Root(), XamlTouchKind::Up, point);
}

// Drops the queued actions without running them. Slots and count are reset together so that they
// agree.
void ClearQueue() {
    for (auto& action : gUiActionQueue) action = nullptr;
    gUiActionCount = 0;
}

void BM_LogicCountStepToRepaintedScreen(benchmark::State& state) {
    if (!ShowLogicPage()) return state.SkipWithError("no page");
    XRPoint fewer{}, more{};
    if (!CentreOf("rbtngrdValidVoiesLogiques_2", &fewer) || !CentreOf("rbtngrdValidVoiesLogiques_3", &more))
        return state.SkipWithError("no count keys");
    PaintCanvas canvas(1024, 600);
    // A first paint outside the timing, so that the first timed one has only the tap's changes to
    // draw.
    XamlPaintChanges(gVisualHost->Root(), canvas, kScreen, 0xFF000000);
    double pixels = 0;
    for (auto _ : state) {
        Tap(fewer);
        XamlUpdateLayoutTree(gVisualHost->Root(), kScreen);
        // Only the timed paint adds to the pixel total; the paint that follows the undoing tap is
        // left out.
        pixels += XamlPaintChanges(gVisualHost->Root(), canvas, kScreen, 0xFF000000).pixels;
        canvas.Flush();
        // Untimed: the other key takes the step back, and the page is laid out and painted again
        // so that every measured tap meets the same screen. The queue is emptied too, or actions
        // would pile up from one iteration to the next.
        state.PauseTiming();
        Tap(more);
        XamlUpdateLayoutTree(gVisualHost->Root(), kScreen);
        XamlPaintChanges(gVisualHost->Root(), canvas, kScreen, 0xFF000000);
        ClearQueue();
        state.ResumeTiming();
    }
    // kAvgIterations divides the total by the iteration count: 50,000 pixels over 10 iterations
    // are reported as 5,000.
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LogicCountStepToRepaintedScreen)->Unit(benchmark::kMillisecond);

void BM_LogicPageFullRepaint(benchmark::State& state) {
    if (!ShowLogicPage()) return state.SkipWithError("no page");
    PaintCanvas canvas(1024, 600);
    XamlPaintChanges(gVisualHost->Root(), canvas, kScreen, 0xFF000000);
    for (auto _ : state) {
        // Without this the paint would find nothing changed after the first pass. Layout is not
        // invalidated, so the time is that of painting alone.
        XamlInvalidateVisual();
        XamlPaintChanges(gVisualHost->Root(), canvas, kScreen, 0xFF000000);
        canvas.Flush();
    }
}
BENCHMARK(BM_LogicPageFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
