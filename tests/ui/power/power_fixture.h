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

class PowerScreens : public ChannelPageFixture {
protected:
    void SetUp() override {
        if (!gDataMutex) gDataMutex = OsCreateMutex();
        ChannelPageFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gAcquisitionState = kAcqIdle;
        RunUiActions();
        UpdateSharedBrushColours();
    }
    void TearDown() override {
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        gAcquisitionState = kAcqIdle;
        gSavedState.Language = 0;
        RunUiActions();
        ShowPage(2);
    }
    void Show(int page) {
        shownClass = page == kNetworkSetupPage ? "Page_AnalyseReseau" : "Page_TriggerEPA";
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
        if (gPopupStack[gPopupDepth]) gPopupStack[gPopupDepth]->GetRuntimeControl(&element);
        return element;
    }
    static std::string TopClass() { return SlotClass(gPopupStack, gPopupDepth); }
    IXRUIElement* Child(const char* grid, int index, bool inWindow = false) const {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        XRPtr<IXRGrid> g;
        auto scope = Scope(inWindow);
        if (scope) scope->FindName(grid, &g);
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static bool Visible(IXRUIElement* element) {
        XRVisibility shown = XRVisibility_Collapsed;
        if (element) element->GetVisibility(&shown);
        return element && shown == XRVisibility_Visible;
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
        auto* toggle = dynamic_cast<IXRToggleButton*>(Child(grid, index, inWindow));
        bool ticked = false;
        if (toggle) toggle->GetIsChecked(&ticked);
        return ticked;
    }
    // The text of a text block or of a button's caption (also inside an icon
    // panel), in UTF-8.
    std::string Text(const char* grid, int index, bool inWindow = false) const {
        IXRUIElement* element = Child(grid, index, inWindow);
        std::u16string text = u"<none>";
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) {
            block->GetText(&text);
        } else if (auto* button = dynamic_cast<IXRContentControl*>(element)) {
            XRValue content;
            if (SUCCEEDED(button->GetContent(&content))) {
                if (content.type == XRValueType_String) {
                    text = content.string;
                } else if (auto* panel = dynamic_cast<IXRPanel*>(content.object.Get())) {
                    XRPtr<IXRUIElementCollection> children;
                    XRPtr<IXRUIElement> caption;
                    if (SUCCEEDED(panel->GetChildren(&children)) && SUCCEEDED(children->GetItem(1, &caption)))
                        if (auto* block = dynamic_cast<IXRTextBlock*>(caption.Get())) block->GetText(&text);
                }
                FreeXRValue(&content);
            }
        }
        std::string out;
        for (char16_t c : text) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    // A touch: the button's click (a check box toggles itself first).
    void Press(const char* grid, int index, bool inWindow = false) {
        auto* button = dynamic_cast<IXRButtonBase*>(Child(grid, index, inWindow));
        ASSERT_NE(button, nullptr) << grid << " " << index;
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }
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
        PaintCanvas canvas(1024, 600);
        canvas.Clear(0xFF000000u);
        XamlRenderTree(gVisualHost->Root(), canvas);
        canvas.Flush();
        const std::string path = ::testing::TempDir() + "power_" + name + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(canvas.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    }
    std::string shownClass;
};
