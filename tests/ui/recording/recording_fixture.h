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

class RecordingScreens : public ShellFixture {
protected:
    void SetUp() override {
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
    static int Queued(UiAction action) {
        int n = 0;
        for (int i = 0; i < gUiActionCount && i < kUiActionSlots; ++i) n += gUiActionQueue[i] == action ? 1 : 0;
        return n;
    }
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
    static XRPtr<IXRCustomUserControlBase> Top() {
        XRPtr<IXRCustomUserControlBase> element;
        if (gPopupStack[gPopupDepth]) gPopupStack[gPopupDepth]->GetRuntimeControl(&element);
        return element;
    }
    static std::string TopClass() { return SlotClass(gPopupStack, gPopupDepth); }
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
        if (!g || FAILED(g->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return nullptr;
        return child.Get();
    }
    static bool Visible(IXRUIElement* element) {
        XRVisibility shown = XRVisibility_Collapsed;
        if (element) element->GetVisibility(&shown);
        return element && shown == XRVisibility_Visible;
    }
    static bool GroupVisible(const char* grid) { return Visible(Named<IXRGrid>(grid).Get()); }
    static bool ChildVisible(const char* grid, int index, bool inWindow = false) {
        return Visible(Child(grid, index, inWindow));
    }
    static bool Checked(const char* grid, int index, bool inWindow = false) {
        auto* toggle = dynamic_cast<IXRToggleButton*>(Child(grid, index, inWindow));
        bool ticked = false;
        if (toggle) toggle->GetIsChecked(&ticked);
        return ticked;
    }
    // The text of a text block, a button (its caption, also inside an icon
    // panel), a check box or a radio button, in UTF-8.
    static std::string Text(const char* grid, int index, bool inWindow = false) {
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
    static void Press(const char* grid, int index, bool inWindow = false) {
        auto* button = dynamic_cast<IXRButtonBase*>(Child(grid, index, inWindow));
        ASSERT_NE(button, nullptr) << grid << " " << index;
        button->OnClick();
        Dispatch();
        Settle();
        Layout();
    }
};
