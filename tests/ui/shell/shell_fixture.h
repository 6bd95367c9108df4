// The application on a headless host, as WinMain brings it up, with its
// window's loop left to the test: the test dispatches the posted messages
// and fires the window timers (the 1 ms pop-up ticks among them) itself.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/app.h"
#include "ui/shell/host_window_hook.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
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
