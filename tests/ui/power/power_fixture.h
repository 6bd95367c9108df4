// The power-analysis set-up screens on the headless application: pages 15
// and 16 shown by the page switch, their windows opened by pop-up number.
#pragma once
#include <cairo.h>

#include <memory>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"
#include "power_analysis/epa_setup.h"
#include "tests/ui/channels/page_control.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/power/power_setup_pages.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

// Show or Open brings up a screen, and the helpers then find an element by grid name and child
// index. The inWindow flag chooses where they look: false means the page last passed to Show, true
// the window on top of the pop-up stack. Lookups start afresh on each call, so they follow a page
// that was loaded again.
class PowerScreens : public ChannelPageFixture {
protected:
    void SetUp() override {
        // The mutex is created once, before the base set-up, and is kept for later tests in the
        // same process.
        if (!gDataMutex) gDataMutex = OsCreateMutex();
        ChannelPageFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gAcquisitionState = kAcqIdle;
        RunUiActions();
        UpdateSharedBrushColours();
    }
    void TearDown() override {
        // Windows are closed before the state, the language and the page change, so none is left
        // open over the next test. Page 2 is shown last, which takes the power page off the
        // screen.
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        gAcquisitionState = kAcqIdle;
        gSavedState.Language = 0;
        RunUiActions();
        ShowPage(2);
    }
    void Show(int page) {
        // The class name must be set for Scope to find the page. Any number other than the network
        // page's is taken as the trigger page.
        shownClass = page == kNetworkSetupPage ? "Page_AnalyseReseau" : "Page_TriggerEPA";
        // A failed assertion leaves only this function, not the calling test, which is why a
        // set-up that needs the page checks Scope afterwards.
        ASSERT_EQ(ShowPage(page), S_OK);
        Dispatch();
        Settle();
        Layout();
    }
    void Open(int window) {
        ASSERT_EQ(OpenWindow(window), S_OK);
        Dispatch();
        Settle();
        Layout();
    }
    XRPtr<IXRCustomUserControlBase> Scope(bool inWindow) const {
        if (!inWindow) return ShownPageControl(shownClass.c_str());
        XRPtr<IXRCustomUserControlBase> element;
        // An empty top slot leaves the result null, and the lookups then find nothing.
        if (gPopupStack[gPopupDepth]) gPopupStack[gPopupDepth]->GetRuntimeControl(&element);
        return element;
    }
    static std::string TopClass() { return SlotClass(gPopupStack, gPopupDepth); }
    // The result is not owned by the caller: the local smart pointers let go on return and the
    // element lives on through its grid. Look it up again after showing a page or closing a
    // window.
    IXRUIElement* Child(const char* grid, int index, bool inWindow = false) const {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        XRPtr<IXRGrid> g;
        auto scope = Scope(inWindow);
        if (scope) scope->FindName(grid, &g);
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    bool ChildVisible(const char* grid, int index, bool inWindow = false) const {
        return Visible(Child(grid, index, inWindow));
    }
    bool GridVisible(const char* grid, bool inWindow = false) const {
        XRPtr<IXRGrid> g;
        auto scope = Scope(inWindow);
        if (scope) scope->FindName(grid, &g);
        return Visible(g.Get());
    }
    bool Checked(const char* grid, int index, bool inWindow = false) const {
        return IsChecked(Child(grid, index, inWindow));
    }
    // The text of a text block or of a button's caption (also inside an icon
    // panel), in UTF-8.
    std::string Text(const char* grid, int index, bool inWindow = false) const {
        return CaptionText(Child(grid, index, inWindow));
    }
    // A touch: the button's click (a check box toggles itself first).
    void Press(const char* grid, int index, bool inWindow = false) {
        // The trace adds the grid and the index to failures reported inside the click, for example
        // "grdTension 6".
        SCOPED_TRACE(std::string(grid) + " " + std::to_string(index));
        Click(Child(grid, index, inWindow));
    }
    // Unlike the other helpers, this one looks in the open window by default. It calls the
    // button's click directly, then dispatches, settles and lays out so that the test sees the
    // finished result.
    void PressNamed(const char* name, bool inWindow = true) {
        XRPtr<IXRButtonBase> button;
        auto scope = Scope(inWindow);
        if (scope) scope->FindName(name, &button);
        ASSERT_TRUE(button) << name;
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }
    // The screen painted into the test's temporary folder, for the eye.
    static void Paint(const std::string& name) {
        WriteScreen("power_" + name);
    }
    // Written by Show and read by Scope; it is empty until the first page is shown.
    std::string shownClass;
};
