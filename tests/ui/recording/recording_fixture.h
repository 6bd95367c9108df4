// The recording set-up screens on the headless application: the page shown
// as page 4 and its windows opened by their pop-up numbers.
#pragma once
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/xaml/xaml_layout.h"
#include "tests/ui/channels/page_control.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/recording/page_trigger.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/message_windows.h"
#include "ui/shell/ui_action_queue.h"

// Puts the recording set-up page on screen in a known state and lets tests read and press its
// elements by grid name and child index. SetUp restores the default record, the French texts and
// the idle state. A test then picks a mode with SetMode, changes gSetup and calls ShowTriggerPage;
// after that Text, Checked, ChildVisible and Press look the element up afresh through Child. With
// inWindow set, the lookup goes to the top window instead of the page. A value written straight
// into gSetup needs another ShowTriggerPage or a rebind before the screen is read.
class RecordingScreens : public ShellFixture {
protected:
    void SetUp() override {
        // Made once and kept for later tests; it has to exist before the base set-up runs.
        if (!gDataMutex) gDataMutex = OsCreateMutex();
        ShellFixture::SetUp();
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        gTenChannelVariant = 0u;
        gAcquisitionState = kAcqIdle;
        ClearQueue();
    }
    void TearDown() override {
        CloseAllMessageWindows();
        CloseAllPopups();
        Settle();
        gAcquisitionState = kAcqIdle;
        gSavedState.Language = 0;
        ClearQueue();
        ShowPage(2);
    }
    // Runs what the screens queued, so that the once-only flags clear.
    static void ClearQueue() { RunUiActions(); }
    static void ShowTriggerPage() {
        ASSERT_EQ(ShowPage(kRecordingSetupPage), S_OK);
        Dispatch();
        Layout();
    }
    static void SetMode(uint8_t memory, uint8_t file, uint8_t templ) {
        gSetup.AcquisitionModeOn = memory;
        gSetup.RecordToFile = file;
        gSetup.TemplateMode = templ;
    }
    static XRPtr<IXRCustomUserControlBase> Page() { return ShownPageControl("Page_Trigger"); }
    // Gives null when there is no page or window, or no element of that name.
    template <class T>
    static XRPtr<T> Named(const char* name, bool inWindow = false) {
        XRPtr<T> element;
        auto scope = inWindow ? Top() : Page();
        if (scope) scope->FindName(name, &element);
        return element;
    }
    static IXRUIElement* Child(const char* grid, int index, bool inWindow = false) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        auto g = Named<IXRGrid>(grid, inWindow);
        // A missing grid and an index past the last child both give null. The pointer returned
        // holds no reference of its own, so it is for immediate use.
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static bool GroupVisible(const char* grid) { return Visible(Named<IXRGrid>(grid).Get()); }
    static bool ChildVisible(const char* grid, int index, bool inWindow = false) {
        return Visible(Child(grid, index, inWindow));
    }
    static bool Checked(const char* grid, int index, bool inWindow = false) {
        return IsChecked(Child(grid, index, inWindow));
    }
    // The text of a text block, a button (its caption, also inside an icon
    // panel), a check box or a radio button, in UTF-8.
    static std::string Text(const char* grid, int index, bool inWindow = false) {
        return CaptionText(Child(grid, index, inWindow));
    }
    static void Press(const char* grid, int index, bool inWindow = false) {
        SCOPED_TRACE(std::string(grid) + " " + std::to_string(index));
        Click(Child(grid, index, inWindow));
    }
};
