// The windows and the page built on the headless application: opened
// through the shell, touched by their elements' clicks, read back through
// their elements and the setup's bytes.
#pragma once
#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_render.h"
#include "tests/ui/channels/page_control.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/ui_action_queue.h"

class ScreenFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        ClearQueue();
    }
    void TearDown() override {
        CloseAllPopups();
        Settle();
        ClearQueue();
        gSavedState.Language = 0;
    }
    static void NoAnswer() {}
    static void Open(int32_t id) {
        ASSERT_EQ(OpenDialogForAnswer(id, NoAnswer), S_OK) << id;
        Settle();
        Layout();
    }
    // The answer of the window on top (keypad, keyboard, picker...): it
    // closes with completion, as its own OK or exit does.
    static void Answer() {
        ClosePopup(1);
        Settle();
        Dispatch();
        Layout();
    }
    // The element of that name in the top window, else in the page shown.
    template <class T = IXRGrid>
    static XRPtr<T> Named(const char* name) {
        XRPtr<T> element;
        if (auto window = Top()) window->FindName(name, &element);
        if (!element)
            if (auto page = ShownPageControl(PageClass().c_str())) page->FindName(name, &element);
        return element;
    }
    static std::string& PageClass() {
        static std::string name = "Page_Home";
        return name;
    }
    static IXRUIElement* Child(const char* grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        auto g = Named(grid);
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static void Press(const char* grid, int index) {
        auto* button = dynamic_cast<IXRButtonBase*>(Child(grid, index));
        ASSERT_NE(button, nullptr) << grid << " " << index;
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }
    static std::u16string Text(const char* grid, int index) {
        IXRUIElement* element = Child(grid, index);
        std::u16string text;
        if (auto* block = dynamic_cast<IXRTextBlock*>(element)) {
            block->GetText(&text);
            return text;
        }
        if (auto* box = dynamic_cast<IXRTextBox*>(element)) {
            box->GetText(&text);
            return text;
        }
        if (auto* control = dynamic_cast<IXRContentControl*>(element)) {
            XRValue content;
            if (SUCCEEDED(control->GetContent(&content)) && content.type == XRValueType_String) return content.string;
        }
        return u"<none>";
    }
    using ShellFixture::Visible;
    static bool Visible(const char* grid, int index) { return Visible(Child(grid, index)); }
    static bool GridVisible(const char* grid) { return Visible(Named(grid).Get()); }
    static bool Checked(const char* grid, int index) {
        bool checked = false;
        if (auto* toggle = dynamic_cast<IXRToggleButton*>(Child(grid, index))) toggle->GetIsChecked(&checked);
        return checked;
    }
    static std::vector<uint8_t> SetupBytes() {
        const auto* p = reinterpret_cast<const uint8_t*>(&gSetup);
        return std::vector<uint8_t>(p, p + sizeof gSetup);
    }
    // The offsets where the setup now differs from before.
    static std::vector<size_t> ChangedBytes(const std::vector<uint8_t>& before) {
        std::vector<size_t> changed;
        const std::vector<uint8_t> now = SetupBytes();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != before[i]) changed.push_back(i);
        return changed;
    }
    // Nothing of the screen on top marked clipped, in every language; the
    // screen painted for a look.
    static void ExpectFitsInEveryLanguage(const char* what, void (*show)()) {
        for (uint8_t language = 0; language < 6; ++language) {
            gSavedState.Language = language;
            show();
            Layout();
            const std::string tree = DescribeElementTree(gVisualHost->Root());
            EXPECT_EQ(tree.find(" clipped"), std::string::npos) << what << " " << int(language) << "\n" << tree;
            WriteScreen(what + std::to_string(language));
            CloseAllPopups();
            Settle();
        }
        gSavedState.Language = 0;
    }
};
