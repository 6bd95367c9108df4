// The F(t) page opened on a headless host over module A's display page
// (A1..A20 and FA1..FA4), A1 and A2 recorded, at 100 ms a division; the
// setup and the display pages are put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acquisition/module_bus.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/legacy_drawing.h"
#include "display/display_pages.h"
#include "display/trace_bitmaps.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/xaml_elements.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/app.h"
#include "ui/shell/element_accessors.h"

// Snapshots the global setup and display page table, overwrites them with a known state, and
// restores both after the test. Tests call Open() to show the page, then pass it to
// VisibleBarChildren() or call ClippedTexts() to inspect what was laid out. The acquisition flags
// are plain globals outside the snapshots, so they are reset to 0 at both ends.
class FtPage : public ShellFixture {
protected:
    void SetUp() override {
        // Copied before the base SetUp runs, so changes it makes to these globals are undone too.
        saved_ = gSetup;
        pages_ = gDisplayPages;
        ShellFixture::SetUp();
        InitLegacyScreen();
        AllocateTraceBitmaps();
        // Module A's page: A1..A20 and FA1..FA4.
        if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
        DisplayPage& page = gDisplayPages.Pages[kFirstModulePage];
        page = DisplayPage{};
        page.PageNumber = kFirstModulePage;
        // Slots 0 to 19 take channels 0 to 19; slot 20 gives 204 + 20 - 20 = 204, and slot 23
        // gives 207. A screen of -1 leaves the slot unassigned.
        for (int s = 0; s < 24; ++s) {
            page.SlotChannel[s] = s < 20 ? s : 204 + s - 20;
            page.SlotScreen[s] = -1;
        }
        for (int& scale : page.ScreenScaleChannel) scale = -1;
        gDisplayPages.CurrentPage = kFirstModulePage;
        gInstalledChannels = 200;
        ChannelSetClear(&gSetup.RecordedChannels);
        ChannelSetAdd(&gSetup.RecordedChannels, 0);
        ChannelSetAdd(&gSetup.RecordedChannels, 1);
        gSetup.RecordedChannels.FunctionFlag = 0;
        gSetup.DisplayTimeBaseIndex = 25;
        gSetup.ChartLayout.BandCount = 1;
        gSetup.NumericDisplay = 1;
        gSetup.ShowBoundary = 1;
        gSetup.BoundaryMultiple = 1;
        gSetup.ReadoutCount = 0;
        gSetup.AnalysisMode = 0;
        gSetup.AcquisitionModeOn = 0;
        gSetup.TemplateMode = 0;
        gAcquisitionState = 0;
        gTraceHold = 0;
        gChartHasTrace = 0;
        gStoredAcquisitionShown = 0;
    }
    void TearDown() override {
        // Leaves the F(t) page while the test's setup is still in place, before the globals change
        // under it.
        ShowPage(2);
        gSetup = saved_;
        gDisplayPages = pages_;
        gSavedState.Language = 0;
        gTraceHold = 0;
        gChartHasTrace = 0;
        gAcquisitionState = 0;
    }
    // The checks are non-fatal, so a failed opening is recorded but the caller can still receive
    // null.
    Page_Ft* Open() {
        EXPECT_EQ(ShowPage(10), S_OK);
        Layout();
        Page_Ft* page = LiveFtPage();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Returns child indices in ascending order. Only each child's own visibility counts, not its
    // ancestors', and the bar must hold at least 29 children.
    static std::vector<int> VisibleBarChildren(Page_Ft* page) {
        std::vector<int> shown;
        auto bar = page->Get<IXRGrid>(kFt_grdBoutonsFt);
        for (int i = 0; i < 29; ++i) {
            XRPtr<IXRUIElement> child;
            XRPtr<IXRUIElementCollection> children;
            bar->GetChildren(&children);
            children->GetItem(i, &child);
            XRVisibility v;
            child->GetVisibility(&v);
            if (v == XRVisibility_Visible) shown.push_back(i);
        }
        return shown;
    }
    // The lines of the element tree whose text is clipped; a text whose
    // panel is collapsed has no box of its own and is left out.
    static std::vector<std::string> ClippedTexts() {
        std::vector<std::string> clipped;
        const std::string tree = DescribeElementTree(gVisualHost->Root());
        size_t at = 0;
        while ((at = tree.find(" clipped @", at)) != std::string::npos) {
            const size_t end = tree.find('\n', at);
            const std::string box = tree.substr(at, end - at);
            // The size test keeps size() - 4 from wrapping below zero. A box ending in ",0,0" has
            // no extent and is skipped.
            if (box.size() < 4 || box.compare(box.size() - 4, 4, ",0,0") != 0) {
                const size_t start = tree.rfind('\n', at);
                // On the first line rfind returns npos, and npos + 1 wraps to 0, so the copy
                // starts at the beginning of the tree.
                clipped.push_back(tree.substr(start + 1, end - start - 1));
            }
            // Resuming at the line end reports a line once; npos here ends the loop.
            at = end;
        }
        return clipped;
    }
    SetupRecord saved_;
    DisplayPageTable pages_;
};

