// The live view and its strip on a headless host with the analysis on and
// the engine's results set by the test: the analysis mode cannot be entered
// on this system, so the fixture stands where the engine's passes would.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/channel_set.h"
#include "core/colour_palette.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/ft_page_state.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/power/bargraph_epa.h"
#include "ui/power/epa_live_refresh.h"
#include "ui/power/page_visualisation_epa.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

class PowerViewFixture : public ShellFixture {
protected:
    void SetUp() override {
        // The copy is taken before the base set-up and the reset, so that TearDown can give back
        // the record as it was found.
        saved_ = gSetup;
        ShellFixture::SetUp();
        // A fresh instrument's setup: its colours and scales.
        InitColourPalette();
        // The reset must come before the assignments below, which change only what the view needs
        // on top of the defaults.
        ResetSetupToDefaults();
        ResetEpaMeasurements();
        // The engine's input scales as its apply leaves them: 0.1 V and
        // 0.01 A a raw step.
        std::memcpy(savedScales_, gEpaInputScale, sizeof savedScales_);
        // Even inputs are voltages and odd ones currents: a raw 2300 on input 0 reads 230 V, and a
        // raw 500 on input 1 reads 5 A.
        for (int c = 0; c < 6; ++c) gEpaInputScale[c] = c % 2 == 0 ? 0.1f : 0.01f;
        std::snprintf(gEpaVoltageUnit, sizeof gEpaVoltageUnit, "V");
        std::snprintf(gEpaPhaseCurrentUnit, sizeof gEpaPhaseCurrentUnit, "A");
        gSetup.AnalysisMode = 1;
        gSetup.NetworkType = 2;
        for (uint8_t& view : gSetup.ViewOptions) view = 1;
        gSetup.HarmonicSource = 2;
        gSetup.HarmonicInput = 0;
        gSetup.HarmonicRank = 5;
        gSetup.AnalysisLayout.BandCount = 4;
        // The set is cleared first so that it holds exactly channels 0 to 3, whatever the defaults
        // put in it.
        ChannelSetClear(&gSetup.AnalysisInputs);
        for (int c = 0; c < 4; ++c) ChannelSetAdd(&gSetup.AnalysisInputs, c);
        SetItems({MakeEpaItem(kEpaItemVoltage, kEpaQuantityRms, 0), MakeEpaItem(kEpaItemCurrent, kEpaQuantityRms, 1),
                  MakeEpaItem(kEpaItemPower, kEpaPowerActive, kEpaPhaseTotal), MakeEpaItem(kEpaItemFrequency)});
        gSetup.LogicEnabled = 1;
        gSetup.LogicChannelCount = 12;
        gFullScreen = 0;
    }
    void TearDown() override {
        // The view is left before the record and the measurements change under it, and the queued
        // actions run last, on the restored values.
        ShowPage(2);
        gSetup = saved_;
        gSavedState.Language = 0;
        gFullScreen = 0;
        ResetEpaMeasurements();
        std::memcpy(gEpaInputScale, savedScales_, sizeof savedScales_);
        RunUiActions();
    }
    // Fills the descriptors from slot 0 and sets the count to match, so four items give a count of
    // 4. Slots past the count keep their old content. The list must fit the descriptor array.
    static void SetItems(std::initializer_list<uint32_t> items) {
        int i = 0;
        for (uint32_t item : items) gSetup.ItemDescriptors[i++] = item;
        gSetup.AnalysisItemCount = static_cast<uint8_t>(i);
    }
    static void Layout() {
        for (int pass = 0; pass < 3; ++pass) {
            // The layout is marked stale before every pass, so that each update measures again
            // instead of keeping the last result.
            XamlInvalidateLayout();
            gVisualHost->UpdateLayout();
        }
    }
    // Page 13 as the page switch shows it, laid out.
    static Page_VisualisationEPA* OpenView() {
        // This is a non-fatal check because a fatal one can only be used in a function that
        // returns void. If the page did not appear the cast below may give null, so the caller
        // should test the pointer.
        EXPECT_EQ(ShowPage(kVisuEpaPageId), S_OK);
        Layout();
        RunUiActions();
        return dynamic_cast<Page_VisualisationEPA*>(gVisuEpaPage.Get());
    }
    static std::string Text(const XRPtr<IXRGrid>& grid, int i) {
        XRPtr<IXRTextBlock> block;
        // The marker keeps a missing text block apart from one that is there but empty.
        if (FAILED(GetChildTextBlock(grid, i, std::addressof(block))) || !block) return "<none>";
        std::u16string text;
        block->GetText(&text);
        // Each UTF-16 unit becomes one char, so ASCII captions come back unchanged.
        return std::string(text.begin(), text.end());
    }
    // The pointer is not owned and stays good only while the grid keeps the child.
    static IXRUIElement* Child(const XRPtr<IXRGrid>& grid, int i) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        if (!grid || FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(i, &child))) return nullptr;
        return child.Get();
    }
    // Reads the element's own visibility, not that of its parents, so a visible child in a
    // collapsed grid still counts as shown. Null counts as not shown.
    static bool Shown(IXRDependencyObject* object) {
        auto* element = dynamic_cast<IXRUIElement*>(object);
        XRVisibility v = XRVisibility_Collapsed;
        if (element) element->GetVisibility(&v);
        return element && v == XRVisibility_Visible;
    }
    static bool Shown(const XRPtr<IXRGrid>& grid, int i) { return Shown(Child(grid, i)); }
    static float Opacity(const XRPtr<IXRGrid>& grid, int i) {
        // Real opacities run from 0 to 1, so -1 can only mean that the child was not found.
        float opacity = -1;
        if (IXRUIElement* child = Child(grid, i)) child->GetOpacity(&opacity);
        return opacity;
    }
    static int Rows(const XRPtr<IXRGrid>& grid) {
        XRPtr<IXRRowDefinitionCollection> rows;
        // A count of 0 is a grid without row definitions, while -1 means there was no grid or no
        // collection to ask.
        int count = -1;
        if (grid && SUCCEEDED(grid->GetRowDefinitions(&rows))) rows->GetCount(&count);
        return count;
    }
    static int Columns(const XRPtr<IXRGrid>& grid) {
        XRPtr<IXRColumnDefinitionCollection> columns;
        int count = -1;
        if (grid && SUCCEEDED(grid->GetColumnDefinitions(&columns))) columns->GetCount(&count);
        return count;
    }
    static int Attached(IXRDependencyObject* object, const char* name) {
        int value = -1;
        // An object that is not a framework element, null included, leaves the -1 in place.
        if (auto* element = dynamic_cast<IXRFrameworkElement*>(object)) element->GetAttachedProperty(name, &value);
        return value;
    }
    // The angle of the rotate transform child i renders with; NAN without one.
    static float ArrowAngle(const XRPtr<IXRGrid>& grid, int i) {
        XRPtr<IXRTransform> transform;
        IXRUIElement* child = Child(grid, i);
        if (!child || FAILED(child->GetRenderTransform(&transform)) || !transform) return NAN;
        // A transform of another kind gives NAN as well. NAN compares unequal to every number, so
        // an equality check on a missing arrow fails instead of passing by chance.
        auto* rotation = dynamic_cast<IXRRotateTransform*>(transform.Get());
        float angle = NAN;
        if (rotation) rotation->GetAngle(&angle);
        return angle;
    }
    SetupRecord saved_;
    // Holds the engine's scales from before the test; they lie outside the setup record, so saved_
    // does not cover them.
    float savedScales_[kEpaInputCount] = {};
};
