// The application on a headless host, as WinMain brings it up, with its
// window's loop left to the test: the test dispatches the posted messages
// and fires the window timers (the 1 ms pop-up ticks among them) itself.
#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "ui/shell/app.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/host_window_hook.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/user_control_classes.h"

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        if (!gDisplayBufferLock) gDisplayBufferLock = OsCreateCriticalSection();
        if (!gApp) {
            ASSERT_EQ(AppCreate(0), S_OK);
            ASSERT_EQ(AppShow(), S_OK);
            ASSERT_EQ(gApp->PrepareRun(), S_OK);
        }
        Dispatch();
        CloseAllMessageWindows();
        CloseAllPopups();
        gPopupOpening = 0;
        gPopupClosing = 0;
        for (uint32_t id = 1; id <= 30; ++id) KillUiTimer(id);
        for (int32_t& flag : gPausedPageTimers) flag = 0;
        ASSERT_EQ(ShowPage(2), S_OK);
    }

    static HostWindow* Window() { return gMainWindow; }
    static bool TimerSet(uint32_t id, uint32_t* period = nullptr) { return HostTimerPeriod(Window(), id, period); }
    static bool Tick(uint32_t id) { return HostFireTimer(Window(), id); }
    static int Dispatch() { return HostDispatchPending(Window()); }
    // Runs the pop-up transitions to their end.
    static void Settle() {
        for (int i = 0; i < 10 && (TimerSet(kTimerPopupOpen) || TimerSet(kTimerPopupClose)); ++i) {
            Tick(kTimerPopupOpen);
            Tick(kTimerPopupClose);
        }
    }

    static void Layout() {
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
    }
    // Child index of a grid, null when there is none.
    static IXRUIElement* Child(const XRPtr<IXRGrid>& grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        if (!grid || FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    // A finger's click on a button, then what it posted and started run to
    // their end, as the window's loop would.
    static void Click(IXRUIElement* element) {
        auto* button = dynamic_cast<IXRButtonBase*>(element);
        ASSERT_NE(button, nullptr);
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }

    // The action queue: emptied without running what it holds, and how
    // often an action waits in it.
    static void ClearQueue() {
        for (auto& action : gUiActionQueue) action = nullptr;
        gUiActionCount = 0;
    }
    static int Queued(UiAction action) {
        int n = 0;
        for (int i = 0; i < gUiActionCount && i < kUiActionSlots; ++i) n += gUiActionQueue[i] == action ? 1 : 0;
        return n;
    }
    // The pop-up window on top, its class ("" when none) and its grids.
    static XRPtr<IXRCustomUserControlBase> Top() {
        XRPtr<IXRCustomUserControlBase> element;
        if (gPopupStack[gPopupDepth]) gPopupStack[gPopupDepth]->GetRuntimeControl(&element);
        return element;
    }
    static std::string TopClass() { return SlotClass(gPopupStack, gPopupDepth); }
    static XRPtr<IXRGrid> Grid(const char* name) {
        XRPtr<IXRGrid> grid;
        if (auto window = Top()) window->FindName(name, &grid);
        return grid;
    }
    // A click on child index of the top window's grid.
    static void Press(const char* grid, int index) { Click(Child(Grid(grid), index)); }

    // The text of the text block that is child i of the grid; "" when none.
    static std::u16string ChildText(const XRPtr<IXRGrid>& grid, int i) {
        XRPtr<IXRTextBlock> block;
        GetChildTextBlock(grid, i, std::addressof(block));
        std::u16string text;
        if (block) block->GetText(&text);
        return text;
    }
    static bool Visible(IXRUIElement* element) {
        XRVisibility shown = XRVisibility_Collapsed;
        if (element) element->GetVisibility(&shown);
        return element && shown == XRVisibility_Visible;
    }
    static bool IsChecked(IXRUIElement* element) {
        auto* toggle = dynamic_cast<IXRToggleButton*>(element);
        bool ticked = false;
        if (toggle) toggle->GetIsChecked(&ticked);
        return ticked;
    }
    // The text of a text block or the string a button (or any content
    // control) shows; "<none>" for anything else.
    static std::u16string ShownText(IXRUIElement* element) {
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) {
            std::u16string text;
            block->GetText(&text);
            return text;
        }
        if (auto* control = dynamic_cast<IXRContentControl*>(element)) {
            XRValue content;
            if (SUCCEEDED(control->GetContent(&content)) && content.type == XRValueType_String) return content.string;
        }
        return u"<none>";
    }
    // The text of a text block or of a button's caption (also inside an icon
    // panel), in UTF-8; "<none>" for anything else.
    static std::string CaptionText(IXRUIElement* element) {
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

    // The screen as it is painted now, written as name.png in the test's
    // temporary folder: the picture to look at when a layout check fails.
    static void WriteScreen(const std::string& name) {
        PaintCanvas canvas(1024, 600);
        canvas.Clear(0xFF000000u);
        XamlRenderTree(gVisualHost->Root(), canvas);
        canvas.Flush();
        const std::string path = ::testing::TempDir() + name + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(canvas.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    }

    static XRPtr<IXRUIElementCollection> RootChildren() {
        XRPtr<IXRUIElementCollection> children;
        GetRootGridChildren(&children);
        return children;
    }
    static int RootChildCount() {
        int count = -1;
        if (auto children = RootChildren()) children->GetCount(&count);
        return count;
    }
    // The class name of root-grid child i, "" when it is no user control.
    static std::string RootChildClass(int i) {
        XRPtr<IXRUIElement> child;
        auto children = RootChildren();
        if (!children || FAILED(children->GetItem(i, &child)) || !child) return "";
        return child->TypeName();
    }
    static std::string SlotClass(const XRPtr<IXRCustomUserControl>* slots, int i) {
        XRPtr<IXRCustomUserControlBase> element;
        if (!slots[i] || FAILED(slots[i]->GetRuntimeControl(&element))) return "";
        return element->TypeName();
    }
    static float SlotOpacity(int i) {
        XRPtr<IXRCustomUserControlBase> element;
        float opacity = -1;
        if (gPopupStack[i] && SUCCEEDED(gPopupStack[i]->GetRuntimeControl(&element))) element->GetOpacity(&opacity);
        return opacity;
    }
    static float BackdropOpacity(int i) {
        float opacity = -1;
        if (gPopupBackdrops[i]) gPopupBackdrops[i]->GetOpacity(&opacity);
        return opacity;
    }
    static int FilledSlots() {
        int n = 0;
        for (const auto& slot : gPopupStack) n += slot ? 1 : 0;
        return n;
    }
};
