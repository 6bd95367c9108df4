// The channel pickers on the headless application: a window opened by its
// pop-up id with a counted answer, its elements found by grid and index,
// and taps that, like a finger, reach only what is shown and enabled.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "core/module_record.h"
#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/display_pages.h"
#include "platform/xaml/xaml_elements.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/ui_action_queue.h"

// Drives a channel picker on the headless application and reads back what it shows. Dialogs are
// opened with one counting callback, so the counter tells how often a window has answered. The
// state lives in program-wide variables, so it is set before each test and put back afterwards.
// Opening and tapping both end with settling and a layout pass, so that the queries made next read
// the finished tree.
inline int gPickerAnswers = 0;
inline void CountPickerAnswer() { ++gPickerAnswers; }

class PickerFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gPickerAnswers = 0;
        ClearQueue();
        UseModel(false, 3);
    }
    // Pop-ups are closed and settled before the queue is cleared, so that an action queued by the
    // closing does not reach the next test.
    void TearDown() override {
        CloseAllPopups();
        Settle();
        ClearQueue();
        gSavedState.Language = 0;
        UseModel(false, 1);
    }
    // The model and its modules, with the display pages built for them.
    static void UseModel(bool tenInputs, int modules) {
        // Both variables are set before the pages are built, because InitDisplayPages takes no
        // arguments and has to find the model there.
        gTenChannelVariant = tenInputs ? 1 : 0;
        gModuleCount = static_cast<uint8_t>(modules);
        InitDisplayPages();
    }
    static std::vector<UiAction> Queued() {
        std::vector<UiAction> out;
        // The second bound keeps the copy inside the array whatever the count says.
        for (int i = 0; i < gUiActionCount && i < kUiActionSlots; ++i) out.push_back(gUiActionQueue[i]);
        return out;
    }
    static void Open(int32_t id) {
        // A failed assertion returns from this helper only; the calling test runs on.
        ASSERT_EQ(OpenDialogForAnswer(id, CountPickerAnswer), S_OK) << id;
        Settle();
        Layout();
    }
    static bool Closed() { return !gPopupStack[gPopupDepth]; }
    template <class T = IXRGrid>
    static XRPtr<T> Named(const char* name) {
        XRPtr<T> element;
        if (auto window = Top()) window->FindName(name, &element);
        return element;
    }
    // The local references are dropped on return, so the raw pointer holds only while the tree
    // keeps the element. A missing grid, or an index that GetItem refuses, gives null.
    static IXRUIElement* Child(const char* grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        auto g = Named(grid);
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static int IndexOfNamed(const char* name) {
        auto element = Named<IXRUIElement>(name);
        return element ? IndexInParent(element.Get()) : -1;
    }
    static bool Shown(IXRUIElement* e) {
        // Visibility is checked up to the root, since a visible child of a collapsed parent is not
        // on the screen.
        for (; e; e = e->Parent()) {
            XRVisibility v = XRVisibility_Visible;
            e->GetVisibility(&v);
            if (v != XRVisibility_Visible) return false;
        }
        return true;
    }
    static bool Shown(const char* grid, int index) { return Shown(Child(grid, index)); }
    static bool Enabled(const char* grid, int index) {
        auto* control = dynamic_cast<IXRControl*>(Child(grid, index));
        // Stays false for a missing child or one that is not a control, so a wrong index cannot
        // pass for an enabled button.
        bool enabled = false;
        if (control) control->GetIsEnabled(&enabled);
        return enabled;
    }
    static float Opacity(const char* grid, int index) {
        // An opacity lies between 0 and 1, so -1 marks a missing child and matches no expected
        // value.
        float opacity = -1;
        if (IXRUIElement* e = Child(grid, index)) e->GetOpacity(&opacity);
        return opacity;
    }
    static bool Checked(const char* grid, int index) {
        auto* toggle = dynamic_cast<IXRToggleButton*>(Child(grid, index));
        // The checked state is optional; an empty one counts as unchecked.
        return toggle && toggle->isChecked.value_or(false);
    }
    static float FontSize(const char* grid, int index) {
        auto* control = dynamic_cast<IXRControl*>(Child(grid, index));
        float size = -1;
        if (control) control->GetFontSize(&size);
        return size;
    }
    static std::u16string Text(const char* grid, int index) { return ShownText(Child(grid, index)); }
    // A finger's tap: only on a shown, enabled element; the window's
    // closing runs to its end.
    static void Tap(const char* grid, int index) {
        auto* button = dynamic_cast<IXRButtonBase*>(Child(grid, index));
        ASSERT_NE(button, nullptr) << grid << " " << index;
        ASSERT_TRUE(Shown(button)) << grid << " " << index << " is not shown";
        ASSERT_TRUE(Enabled(grid, index)) << grid << " " << index << " is disabled";
        // The click is called on the button itself without hit testing, so the checks above stand
        // in for what a finger could reach.
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }
    static void TapNamed(const char* name) {
        // The pointer held here keeps the button alive through the click, even when that closes
        // its window.
        auto button = Named<IXRButtonBase>(name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(Shown(button.Get())) << name;
        bool enabled = false;
        button->GetIsEnabled(&enabled);
        ASSERT_TRUE(enabled) << name;
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }
    static void SetName(int channel, const char* name) {
        // The field is filled with spaces and gets no terminator; a name longer than
        // kChannelNameLength is cut there.
        std::memset(gSetup.ChannelName[channel], ' ', kChannelNameLength);
        std::memcpy(gSetup.ChannelName[channel], name, std::min<size_t>(std::strlen(name), kChannelNameLength));
    }
    static void Record(std::initializer_list<int> channels, uint8_t functions = 0) {
        // The set is cleared first, so the list is the whole recording. The flag is written on
        // each call: leaving out the argument sets it to 0.
        ChannelSetClear(&gSetup.RecordedChannels);
        for (int c : channels) ChannelSetAdd(&gSetup.RecordedChannels, c);
        gSetup.RecordedChannels.FunctionFlag = functions;
    }
    static bool Has(int channel) { return ChannelSetHasBit(gSetup.RecordedChannels, channel) == 1; }
};
