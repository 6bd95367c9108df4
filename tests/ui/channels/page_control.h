// The channel pages' tests find their page among the root grid's children.
#pragma once
#include <memory>
#include <string>

#include "platform/xaml/xaml_layout.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

// The user control of class typeName shown in the root grid, or null.
inline XRPtr<IXRCustomUserControlBase> ShownPageControl(const char* typeName) {
    XRPtr<IXRUIElementCollection> children;
    GetRootGridChildren(&children);
    int count = 0;
    if (children) children->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(child.Get()))
            if (std::string(control->TypeName()) == typeName) return XRPtr<IXRCustomUserControlBase>(control);
    }
    return {};
}

// What the channel pages' fixtures share: the windows they open.
class ChannelPageFixture : public ShellFixture {
protected:
    // The grid named name in the window on top of the pop-up stack, or null.
    static XRPtr<IXRGrid> WindowGrid(const char* name) {
        XRPtr<IXRCustomUserControlBase> top;
        XRPtr<IXRGrid> grid;
        if (gPopupStack[gPopupDepth] && SUCCEEDED(gPopupStack[gPopupDepth]->GetRuntimeControl(&top)))
            top->FindName(name, &grid);
        return grid;
    }
    // Types digits on the open keypad, then OK (or cancel); the page is
    // laid out again and the main loop's pass runs the queued actions.
    static void KeypadEnter(const std::string& digits, bool ok = true) {
        XRPtr<IXRGrid> keys = WindowGrid("grdNum");
        ASSERT_TRUE(keys);
        for (char d : digits) {
            XRPtr<IXRButton> key;
            ASSERT_EQ(GetChildButton(keys, d == '.' ? 10 : d == '-' ? 11 : d - '0', std::addressof(key)), S_OK);
            key->OnClick();
        }
        XRPtr<IXRButton> close;
        ASSERT_EQ(GetChildButton(keys, ok ? 18 : 19, std::addressof(close)), S_OK);
        close->OnClick();
        Dispatch();
        Settle();
        XamlInvalidateLayout();
        gVisualHost->UpdateLayout();
        RunUiActions();
    }
    // Types text into the open text window and validates it.
    static void TextEnter(const char16_t* text) {
        XRPtr<IXRTextBox> box;
        ASSERT_EQ(GetChildTextBox(WindowGrid("grdTexte"), 0, std::addressof(box)), S_OK);
        box->SetText(text);
        XRPtr<IXRCustomUserControlBase> top;
        gPopupStack[gPopupDepth]->GetRuntimeControl(&top);
        XRPtr<IXRButton> ok;
        ASSERT_EQ(top->FindName("btnTexteExit", &ok), S_OK);
        ok->OnClick();
        Dispatch();
        Settle();
    }
};
