// What the window tests of the shell do with the pop-up on top: open it,
// find its elements by name (then those of the page below), press its
// buttons as a finger would, read its texts, and look at the action queue.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/shell/shell_fixture.h"
#include "ui/shell/ui_action_queue.h"

class TopWindowFixture : public ShellFixture {
protected:
    static void Open(int32_t id) {
        ASSERT_EQ(OpenWindow(id), S_OK);
        Settle();
        Layout();
    }
    // In the window on top, else in the pages of the root grid.
    template <class T>
    static XRPtr<T> Named(const char* name) {
        XRPtr<T> found;
        if (auto top = Top()) top->FindName(name, &found);
        if (found) return found;
        XRPtr<IXRUIElementCollection> children;
        GetRootGridChildren(&children);
        int count = 0;
        if (children) children->GetCount(&count);
        for (int i = 0; i < count && !found; ++i) {
            XRPtr<IXRUIElement> child;
            children->GetItem(i, &child);
            if (auto* page = dynamic_cast<IXRFrameworkElement*>(child.Get())) page->FindName(name, &found);
        }
        return found;
    }
    static void Press(const char* grid, int index) { Click(Child(Named<IXRGrid>(grid), index)); }
    static std::u16string Text(IXRUIElement* element) {
        std::u16string text;
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) block->GetText(&text);
        if (auto* box = dynamic_cast<IXRTextBox*>(element)) box->GetText(&text);
        if (auto* control = dynamic_cast<IXRContentControl*>(element)) {
            XRValue content;
            if (SUCCEEDED(control->GetContent(&content)) && content.type == XRValueType_String) text = content.string;
        }
        return text;
    }
    static bool Shown(IXRUIElement* element) {
        XRVisibility v = XRVisibility_Collapsed;
        return element && SUCCEEDED(element->GetVisibility(&v)) && v == XRVisibility_Visible;
    }
};
