// The editor of the two custom display pages (pop-up 62, 72 on the
// ten-input model): each tick adds the channel to the first free slot of
// the edited page, each untick frees the first slot that holds it, at once
// in the display-page table and in the setup.
#include <cstring>

#include "core/text_lookup.h"
#include "texts/text_tables.h"
#include "ui/pickers/channel_picker_base.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"

// Lets the user put channels on either of two display pages, with the state kept in globals so
// that each model's window has its own set. When the root grid loads, the page table is copied in
// and a starting page and tab are chosen; the handlers then work on that copy through Edited(). A
// box click turns its index and the current tab into a channel, Toggle looks for a slot and
// StoreSlot writes it. The ticks are only a view of the copy, filled again after a change of page
// or tab and after a reset.
DisplayPageTable gCustomPageTable = {};
int32_t gCustomPageEdited = 0;
int32_t gCustomPageLast = 1;
int32_t gCustomPageTab = 0;
DisplayPageTable gCustomPageTable10 = {};
int32_t gCustomPageEdited10 = 0;
int32_t gCustomPageLast10 = 1;
int32_t gCustomPageTab10 = 0;

namespace {

constexpr int kPageNameChild = 1;
// Children 0 and 1 of grdGroupeSelection are the message and the reset button; kPageNameChild
// counts in another grid, grdTab, so the equal values are unrelated.
constexpr int kMessageChild = 0;
constexpr int kResetChild = 1;
// The ten-input model's pages hold fourteen channels; a slot past them
// is still freed by an untick or a reset.
constexpr int kTenInputSlots = 14;

// Points at one model's set of globals, so the same editor code serves both without mixing their
// pages, and the state outlives the window.
struct CustomWords {
    DisplayPageTable* table;
    int32_t* edited;
    int32_t* last;
    int32_t* tab;
};

class CustomPageEditor : public ChannelPickerBase {
public:
    CustomPageEditor(const UserControlClass& type, bool tenInputs, CustomWords words)
        : ChannelPickerBase(type, tenInputs), words_(words) {}

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // A missing element turns the result into E_FAIL, but loading goes on: the null tests
        // below hook whatever was found.
        HRESULT hr = BindFamily(true);
        if (FAILED(BindElements("grdVoieMultipleCustom", &root_, "grdTab", &grdTab, "grdGroupeSelection",
                                &grdGroupeSelection, "btngrdLeft", &left_, "btngrdRight", &right_,
                                "btnVoieSingleExit_31", &exit_)))
            hr = E_FAIL;
        if (root_) root_->AddLoadedEventHandler(CreateDelegate(this, &CustomPageEditor::OnRootLoaded));
        if (left_) left_->AddClickEventHandler(CreateDelegate(this, &CustomPageEditor::OnPreviousPage));
        if (right_) right_->AddClickEventHandler(CreateDelegate(this, &CustomPageEditor::OnNextPage));
        HookTabs(this, &CustomPageEditor::OnGroupButton);
        Hook(grdGroupeSelection, kResetChild, CreateDelegate(this, &CustomPageEditor::OnReset));
        HookElements(grdVoieSelection, kTabElements, this, &CustomPageEditor::OnChannelBox);
        HookElements(grdFonctionSelection, kFunctionElements, this, &CustomPageEditor::OnFunctionBox);
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &CustomPageEditor::OnExit));
        return hr;
    }

private:
    // Any value other than 1 selects page 0, so the index stays inside the two pages.
    DisplayPage& Edited() { return words_.table->Pages[*words_.edited == 1 ? 1 : 0]; }

    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        SetChildText(grdGroupeSelection, kResetChild, Tr(kTxtPkResetChannels), nullptr);
        SetChildText(grdGroupeSelection, kMessageChild, Tr(kTxtPkTooManyChannels), nullptr);
        *words_.tab = 0;
        // The copy has to be fresh before the boxes are filled, since OnPage looks for the ticks
        // in it and not in the setup.
        GetAllDisplayPages(words_.table);
        DisplayPage shown;
        // Editing starts on the page now on display when that is page 0 or 1; with page 5 shown,
        // for example, it starts on page 0.
        GetCurrentDisplayPage(&shown);
        *words_.edited = shown.PageNumber == 0 || shown.PageNumber == 1 ? shown.PageNumber : 0;
        *words_.last = 1;
        ShowPageName();
        ShowTabBar();
        FillChannelBoxes(0);
        FillFunctionBoxes(0);
        return S_OK;
    }

    // Also hides the message about too many channels, which concerned the page as it was before.
    void ShowPageName() {
        char name[64];
        GetDisplayPageName(*words_.edited, name, sizeof name);
        SetChildText(grdTab, kPageNameChild, name, nullptr);
        SetChildVisible(grdGroupeSelection, kMessageChild, 0);
    }

    bool OnPage(int channel) {
        for (int32_t slot : Edited().SlotChannel)
            if (slot == channel) return true;
        return false;
    }

    void FillBox(const XRPtr<IXRGrid>& grid, int index, int channel, const ChannelSet& recorded) {
        SetChildChecked(grid, index, OnPage(channel) ? 1 : 0);
        ShowCaption(grid, index, channel);
        // Not recorded: dimmed, but it may still be put on the page.
        SetChildOpacity(grid, index, ChannelSetHas(recorded, channel) == 1 ? 1.0f : kDimmedOpacity);
    }

    void FillChannelBoxes(int tab) {
        const ChannelSet recorded = RecordedChannelsNow();
        for (int i = 0; i < kTabElements; ++i) {
            SetChildChecked(grdVoieSelection, i, 0);
            if (tab == kSpecialTab && i >= kSpecialElements) break;
            FillBox(grdVoieSelection, i, ChannelOfElement(tab, i), recorded);
        }
    }

    void FillFunctionBoxes(int tab) {
        // On the special tab OnGroupButton has disabled these boxes and set their opacity to 0, so
        // they are left as they are.
        if (tab == kSpecialTab) return;
        const ChannelSet recorded = RecordedChannelsNow();
        for (int j = 0; j < kFunctionElements; ++j) FillBox(grdFonctionSelection, j, FunctionOfElement(tab, j), recorded);
    }

    // The page index changes first, because the name and both fills read it.
    void ShowEditedPage(int page) {
        *words_.edited = page;
        ShowPageName();
        FillChannelBoxes(*words_.tab);
        FillFunctionBoxes(*words_.tab);
    }

    HRESULT OnPreviousPage(IXRDependencyObject*, XRRoutedEventArgs*) {
        if (*words_.edited != 0) ShowEditedPage(0);
        return S_OK;
    }

    HRESULT OnNextPage(IXRDependencyObject*, XRRoutedEventArgs*) {
        if (*words_.edited != *words_.last) ShowEditedPage(1);
        return S_OK;
    }

    HRESULT OnGroupButton(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int tab = TabOfButton(sender);
        *words_.tab = tab;
        if (tab == kSpecialTab) {
            for (int i = kSpecialElements; i < kTabElements; ++i) ShowEnabled(grdVoieSelection, i, false, 0.0f);
            for (int j = 0; j < kFunctionElements; ++j) ShowEnabled(grdFonctionSelection, j, false, 0.0f);
            FillChannelBoxes(tab);
            return S_OK;
        }
        // Enabling comes before filling: FillBox then dims the channels that are not recorded, and
        // the reverse order would put those boxes back to full opacity.
        for (int i = 0; i < kTabElements; ++i) ShowEnabled(grdVoieSelection, i, true, 1.0f);
        for (int j = 0; j < kFunctionElements; ++j) ShowEnabled(grdFonctionSelection, j, true, 1.0f);
        FillChannelBoxes(tab);
        FillFunctionBoxes(tab);
        return S_OK;
    }

    // Stores channel (or -1) into slot of the edited page, in the table
    // and in the setup; false when the table refused it.
    bool StoreSlot(int slot, int channel) {
        const int page = *words_.edited == 1 ? 1 : 0;
        // The setup is written first and the copy only once that is accepted, so a refusal leaves
        // the two alike.
        if (SetDisplayPageSlot(page, channel, slot) != 0) return false;
        Edited().SlotChannel[slot] = channel;
        return true;
    }

    // The click has already changed the box, so its state here is the one wanted. Slots never
    // shift: with 3, -1, 7 on the page, ticking channel 5 gives 3, 5, 7, and unticking 3 then
    // gives -1, 5, 7, whose first slot the next tick will take.
    void Toggle(const XRPtr<IXRGrid>& grid, int index, int channel) {
        if (IsChildChecked(grid, index)) {
            const int slots = TenInputs() ? kTenInputSlots : kDisplayPageSlots;
            for (int slot = 0; slot < slots; ++slot) {
                if (Edited().SlotChannel[slot] >= 0) continue;
                // A refused store leaves the box as the page is.
                if (!StoreSlot(slot, channel)) SetChildChecked(grid, index, 0);
                return;
            }
            // No slot is free: the tick is taken back, so the box agrees with the unchanged page,
            // and the message appears.
            SetChildChecked(grid, index, 0);
            SetChildVisible(grdGroupeSelection, kMessageChild, 1);
            return;
        }
        SetChildVisible(grdGroupeSelection, kMessageChild, 0);
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) {
            if (Edited().SlotChannel[slot] != channel) continue;
            if (!StoreSlot(slot, -1)) SetChildChecked(grid, index, 1);
            return;
        }
    }

    HRESULT OnChannelBox(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int i = IndexInParent(sender);
        // One box stands for different channels on different tabs, so the stored tab must match
        // the one on screen.
        Toggle(grdVoieSelection, i, ChannelOfElement(*words_.tab, i));
        return S_OK;
    }

    HRESULT OnFunctionBox(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int j = IndexInParent(sender);
        Toggle(grdFonctionSelection, j, FunctionOfElement(*words_.tab, j));
        return S_OK;
    }

    HRESULT OnReset(IXRDependencyObject*, XRRoutedEventArgs*) {
        // A slot that refuses the clear keeps its channel; the fills below read the copy again and
        // show it ticked.
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) StoreSlot(slot, -1);
        SetChildVisible(grdGroupeSelection, kMessageChild, 0);
        FillChannelBoxes(*words_.tab);
        FillFunctionBoxes(*words_.tab);
        return S_OK;
    }

    HRESULT OnExit(IXRDependencyObject*, XRRoutedEventArgs*) {
        ClosePopup(1);
        return S_OK;
    }

    const CustomWords words_;
    XRPtr<IXRGrid> root_, grdTab, grdGroupeSelection;
    XRPtr<IXRButton> left_, right_, exit_;
};

}  // namespace

CustomUserControl* MakeWndValidationVoieCustom(const UserControlClass& type) {
    return MakePicker<CustomPageEditor>(
        type, false, CustomWords{&gCustomPageTable, &gCustomPageEdited, &gCustomPageLast, &gCustomPageTab});
}
CustomUserControl* MakeWndValidationVoieCustom10Channels(const UserControlClass& type) {
    return MakePicker<CustomPageEditor>(
        type, true, CustomWords{&gCustomPageTable10, &gCustomPageEdited10, &gCustomPageLast10, &gCustomPageTab10});
}
