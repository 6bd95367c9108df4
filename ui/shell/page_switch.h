// The page shown: one user-control class in the root grid "grdPgGarde",
// rebuilt from scratch at every switch.
#pragma once
#include <atomic>
#include <cstdint>

#include "display/shown_page.h"
#include "platform/xaml/xaml_application.h"

// The page id shown, gCurrentPageId: display/shown_page.h.

// How many times a page was built, the same page shown again included (the
// end of a run shows the chart page again and closes the windows over it):
// what the board socket's status gives for a lab to wait on.
extern std::atomic<uint32_t> gPageShows;
constexpr int32_t kFirstPageId = 1;
constexpr int32_t kLastPageId = 18;
constexpr int32_t kChannelValidationPageId = 8;
constexpr int32_t kFtAlternatePageId = 17;

// The objects pages and controls publish while they are shown, released by
// every switch in this order (the F(t) page last).
enum PublishedObject {
    kPublishedDmm580,
    kPublishedStatus,
    kPublishedBargraph,
    kPublishedBargraphDmm10Channels,
    kPublishedBargraphDmm,
    kPublishedConfig,
    kPublishedXy,
    kPublishedGarde,
    kPublishedVoieAnalogique,
    kPublishedBargraphEpa,
    kPublishedEtalonnage,
    kPublishedReglage,
    kPublishedTime,
    kPublishedFt,
    kPublishedObjectCount
};
extern XRPtr<IXRCustomUserControl> gPublishedObjects[kPublishedObjectCount];
// The test-pattern page, held without a reference.
extern IXRCustomUserControl* gDamierPage;
extern uint8_t gFtAlternateMode;
extern uint8_t gFtSecondModeFlag;

// The class a page id shows; null outside 1 to 18.
const char* PageClassName(int32_t id);

// E_FAIL without the application; otherwise App::ShowPage.
HRESULT ShowPage(int32_t id);
// Kills the page timers, releases what the page published, frees the chart
// bitmap's pixels.
void ReleasePageObjects();
// The root grid's children collection: E_UNEXPECTED when the host, its
// root, the grid "grdPgGarde" or its children cannot be had.
HRESULT GetRootGridChildren(IXRUIElementCollection** children);
