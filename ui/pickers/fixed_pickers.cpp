// The pickers without tabs: the XY page's recorded-channel panel (pop-up
// 25), the choice of a slot of the shown display page (pop-up 63), one of
// channels A1 to A4 (pop-up 13) and the template test's channels (pop-up
// 29).
#include <cstdio>
#include <cstring>

#include "acquisition/acq_descriptor.h"
#include "acquisition/memory_blocks.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "display/channel_texts.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/pickers/channel_picker_base.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"

// Runs four small windows that show channel boxes or page slots and pass on the user's choice.
// Each looks up its controls in OnLoaded, then waits for the Loaded event of its main grid to fill
// them, and the click handlers identify a box by its position in its parent. Two of the windows
// write ticks straight into gSetup through the locked setters and post a commit to store them; the
// other two leave a number in a global declared here. Reads of gSetup go through gDataMutex, held
// only while values are copied out.
uint8_t gValidationXyMode = 0;
// The value 1 limits the XY panel to the channels held by the recording in memory. The panel's
// exit handler clears it, so it has to be set again before each restricted opening.
uint8_t gValidationMemoryOnly = 0;
// Stays at -1 until a slot is tapped; closing by the exit button leaves the earlier choice in
// place.
int32_t gSelectedPositionSlot = -1;
// Counts from 0, so 2 stands for A3.
uint8_t gChosenChannel = 0;

namespace {


// The caption of a channel's box: "A1 : " and at most 26 characters of its
// name.
std::u16string LabelledCaption(int channel) {
    char16_t label[8] = {};
    AnsiToWide(label, 8, ChannelLabelText(channel).c_str());
    return std::u16string(label) + u" : " + ChannelCaption(channel);
}

// -------------------------------------------------------------------------
// The XY page's panel: boxes 0-5 channels A1-A6, 6-9 the function channels
// FA1-FA4, 10 the function channels' flag, 11 the logic inputs.
class Wnd_ValidationVoie : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // A box that is not found is skipped without changing the result, which reflects only the grid
    // and the exit button.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdValidVoie", &grid_, "btngrdValidVoie_12", &exit_);
        if (grid_) {
            grid_->AddLoadedEventHandler(CreateDelegate(this, &Wnd_ValidationVoie::OnRootLoaded));
            for (int i = 0; i < kBoxes; ++i) {
                XRPtr<IXRCheckBox> box;
                char name[32];
                std::snprintf(name, sizeof name, "chkgrdValidVoie_%d", i);
                if (SUCCEEDED(FindElement(name, &box)))
                    box->AddClickEventHandler(CreateDelegate(this, &Wnd_ValidationVoie::OnBox));
            }
        }
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &Wnd_ValidationVoie::OnExit));
        return hr;
    }

private:
    static constexpr int kBoxes = 12;
    static constexpr int kFunctionsBox = 10;
    static constexpr int kLogicBox = 11;

    // The fields are copied in one hold of the lock, so they belong to the same state of the
    // setup, and FillBoxes can then work without the lock.
    struct SetupView {
        ChannelSet recorded;
        uint8_t logic, xChannel, analysis, network;
    };
    static SetupView ReadSetup() {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // Without the lock the view is all zeros: no channel reads as recorded and the four
        // function channels stay hidden.
        if (!hold.held()) return {};
        return {gSetup.RecordedChannels, gSetup.LogicEnabled, gSetup.CursorChannel, gSetup.AnalysisMode,
                gSetup.NetworkType};
    }

    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        SetChildText(grid_, kFunctionsBox, TrVariant(kTxtPkVoies, 1), nullptr);
        SetChildText(grid_, kLogicBox, Tr(kTxtHomeVoiesLogiques), nullptr);
        SetChildVisible(grid_, kLogicBox, gValidationXyMode == 1 ? 0 : 1);
        FillBoxes();
        // Must follow FillBoxes, which makes visible again the boxes that this call hides.
        RestrictToMemory();
        return S_OK;
    }

    void FillBoxes() {
        const SetupView setup = ReadSetup();
        const bool analysis = setup.analysis == 1;
        for (int i = 0; i < 6; ++i) {
            SetChildChecked(grid_, i, ChannelSetHasBit(setup.recorded, i));
            ShowName(i, i);
            // A5 and A6 are hidden in all cases. In analysis mode A1 and A2 go too, and with
            // network type 2 also A3 and A4, which leaves none of the six. Outside analysis, with
            // gValidationXyMode at 1 and xChannel at 2, it is A3 that drops out and A1, A2 and A4
            // remain.
            bool hidden = i >= 4;
            if (gValidationXyMode == 1 && i == setup.xChannel) hidden = true;
            if (i < 2 && analysis) hidden = true;
            if ((i == 2 || i == 3) && analysis && setup.network == 2) hidden = true;
            if (hidden) SetChildVisible(grid_, i, 0);
            else SetChildVisible(grid_, i, 1);
        }
        for (int j = 0; j < 4; ++j) {
            const int box = 6 + j;
            if (!analysis && setup.recorded.FunctionFlag != 0) {
                SetChildChecked(grid_, box, ChannelSetHasBit(setup.recorded, kFunctionChannelFirst + j));
                ShowName(box, kFunctionChannelFirst + j);
                SetChildVisible(grid_, box, 1);
            } else {
                SetChildVisible(grid_, box, 0);
            }
        }
        if (analysis) {
            SetChildVisible(grid_, kFunctionsBox, 0);
        } else {
            SetChildVisible(grid_, kFunctionsBox, 1);
            SetChildChecked(grid_, kFunctionsBox, setup.recorded.FunctionFlag == 1 ? 1 : 0);
        }
        SetChildChecked(grid_, kLogicBox, setup.logic == 1 ? 1 : 0);
    }

    void ShowName(int box, int channel) {
        // "%S": the whole name, blanks and all.
        char name[kChannelNameLength + 1] = {};
        {
            // The inner block ends the hold before the control is written; if the lock is not
            // obtained, the name shows as empty.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            // The precision caps the read at kChannelNameLength bytes, so the stored name needs no
            // terminator; the buffer has one byte more for its own.
            if (hold.held()) std::snprintf(name, sizeof name, "%.*s", kChannelNameLength, gSetup.ChannelName[channel]);
        }
        SetChildText(grid_, box, name, nullptr);
    }

    // Hides what the memory does not hold and also removes it from the setup, so that a box hidden
    // here does not leave its channel switched on.
    void RestrictToMemory() {
        if (gValidationMemoryOnly != 1) return;
        ChannelSet held{};
        uint8_t logic = 0;
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) {
                held = RunRecordedChannels();
                logic = gAcqDescriptor.LogicRecorded;
            }
        }
        for (int box = 0; box < 10; ++box) {
            // Boxes 0 to 5 are the channel numbers themselves; box 7, for example, becomes the
            // second function channel, kFunctionChannelFirst + 1.
            const int n = box < 6 ? box : kFunctionChannelFirst + box - 6;
            if (ChannelSetHasBit(held, n) == 1) continue;
            SetChildVisible(grid_, box, 0);
            RunLockedChannelOp(&gSetup.RecordedChannels, n, 0);
        }
        if (logic == 0) {
            SetLockedByte(&gSetup.LogicEnabled, 0);
            SetChildVisible(grid_, kLogicBox, 0);
        }
        // Posted after the whole pass, so one commit covers the changes above.
        PostUiAction(CommitSetupRecord);
    }

    HRESULT OnBox(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int i = IndexInParent(sender);
        // The click has already flipped the box, so this is the new state.
        const int ticked = IsChildChecked(grid_, i) ? 1 : 0;
        if (i >= 0 && i < 6) {
            RunLockedChannelOp(&gSetup.RecordedChannels, i, static_cast<uint8_t>(ticked));
        } else if (i >= 6 && i < 10) {
            // Box 6 gives 204 and box 9 gives 207; this has to agree with the mapping from
            // kFunctionChannelFirst in FillBoxes and RestrictToMemory.
            RunLockedChannelOp(&gSetup.RecordedChannels, 198 + i, static_cast<uint8_t>(ticked));
        } else if (i == kFunctionsBox) {
            SetLockedByte(&gSetup.RecordedChannels.FunctionFlag, ticked);
            // The flag decides whether the four function boxes appear, so the panel is filled
            // again, and the memory restriction is repeated because the fill undoes it.
            FillBoxes();
            RestrictToMemory();
        } else if (i == kLogicBox) {
            SetLockedByte(&gSetup.LogicEnabled, ticked);
        }
        PostUiAction(CommitSetupRecord);
        return S_OK;
    }

    HRESULT OnExit(IXRDependencyObject*, XRRoutedEventArgs*) {
        gValidationMemoryOnly = 0;
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grid_;
    XRPtr<IXRButton> exit_;
};

// -------------------------------------------------------------------------
// The slots of the shown display page: one tap on a slot chooses it and
// closes.
class Wnd_SelectPositionVoie : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements("grdAcquisitionVoie", &root_, "grdNameSelection", &grdNameSelection,
                                        "grdVoieSelection", &grdVoieSelection, "btnVoieSingleExit_31", &exit_);
        if (root_) root_->AddLoadedEventHandler(CreateDelegate(this, &Wnd_SelectPositionVoie::OnRootLoaded));
        for (int i = 0; i < kDisplayPageSlots; ++i) {
            XRPtr<IXRRadioButton> radio;
            char name[32];
            // Slot 0 is the button chkgrdVoie_11 and slot 13 is chkgrdVoie_24. The click handler
            // goes by the position in the grid instead, so the buttons must sit there in slot
            // order, starting at child 0.
            std::snprintf(name, sizeof name, "chkgrdVoie_%d", 11 + i);
            if (SUCCEEDED(FindElement(name, &radio)))
                radio->AddClickEventHandler(CreateDelegate(this, &Wnd_SelectPositionVoie::OnSlotButton));
        }
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &Wnd_SelectPositionVoie::OnExit));
        return hr;
    }

private:
    static constexpr int kTenInputSlots = 14;

    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        if (gTenChannelVariant.load() != 0)
            for (int i = kTenInputSlots; i < kDisplayPageSlots; ++i) SetChildVisible(grdVoieSelection, i, 0);
        // Read once: the name and the buttons describe this copy, which is not refreshed while the
        // window is open.
        GetCurrentDisplayPage(&page_);
        char name[64];
        GetDisplayPageName(page_.PageNumber, name, sizeof name);
        SetChildText(grdNameSelection, 0, name, nullptr);
        FillSlotButtons();
        return S_OK;
    }

    void FillSlotButtons() {
        for (int i = 0; i < kDisplayPageSlots; ++i) {
            const int c = page_.SlotChannel[i];
            // A slot past the last channel reads as empty rather than
            // showing bytes beyond the names.
            const bool empty = c < 0 || c > kLastPageChannel;
            const std::u16string text = empty ? u"NA" : ChannelCaption(c);
            SetChildString(grdVoieSelection, i, text.c_str());
            SetChildFontSize(grdVoieSelection, i, CaptionFontSize(text));
            // An empty slot is disabled, so a tap can only choose a slot that held a channel when
            // the window was filled.
            SetChildEnabled(grdVoieSelection, i, empty ? 0 : 1);
            SetChildOpacity(grdVoieSelection, i, empty ? 0.15f : 1.0f);
        }
    }

    HRESULT OnSlotButton(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int slot = IndexInParent(sender);
        // An index outside the slots leaves the earlier choice, but the window closes all the
        // same.
        if (slot >= 0 && slot < kDisplayPageSlots) gSelectedPositionSlot = slot;
        ClosePopup(1);
        return S_OK;
    }

    HRESULT OnExit(IXRDependencyObject*, XRRoutedEventArgs*) {
        ClosePopup(1);
        return S_OK;
    }

    DisplayPage page_ = {};
    XRPtr<IXRGrid> root_, grdNameSelection, grdVoieSelection;
    XRPtr<IXRButton> exit_;
};

// -------------------------------------------------------------------------
// One of channels A1 to A4, left in gChosenChannel; the window stays open
// until its exit.
class Wnd_ChoixVoie : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // A missing button makes the result E_FAIL, while those that are found are still hooked.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements("grdChoixVoie", &grid_, "btnChoixVoieExit", &exit_);
        if (grid_) grid_->AddLoadedEventHandler(CreateDelegate(this, &Wnd_ChoixVoie::OnRootLoaded));
        for (int i = 0; i < kButtons; ++i) {
            XRPtr<IXRRadioButton> radio;
            char name[32];
            std::snprintf(name, sizeof name, "rbtgrdChoixVoie_%d", i);
            if (FAILED(FindElement(name, &radio))) {
                hr = E_FAIL;
                continue;
            }
            radio->AddClickEventHandler(CreateDelegate(this, &Wnd_ChoixVoie::OnChannelChoice));
        }
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &Wnd_ChoixVoie::OnExit));
        return hr;
    }

private:
    // The layout has ten buttons; those from index 4 on are hidden on load and ignored by the
    // click handler.
    static constexpr int kButtons = 10;
    static constexpr int kOffered = 4;

    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        for (int c = 0; c < kOffered; ++c) {
            char name[kChannelNameLength + 1] = {};
            {
                OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
                if (hold.held()) GetTrimmedChannelName(name, static_cast<uint8_t>(c));
            }
            // A blank name leaves the label and " : " alone.
            for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = '\0';
            // A caption longer than 100 characters is cut by snprintf instead of running past the
            // buffer.
            char caption[101];
            std::snprintf(caption, sizeof caption, "%s : %s", ChannelLabelText(c).c_str(), name);
            SetChildText(grid_, c, caption, nullptr);
        }
        for (int c = kOffered; c < kButtons; ++c) SetChildVisible(grid_, c, 0);
        // A stored value of 4 or more leaves all four buttons unticked.
        for (int c = 0; c < kOffered; ++c) SetChildChecked(grid_, c, gChosenChannel == c ? 1 : 0);
        return S_OK;
    }

    // The choice is stored at the click, so the exit button keeps it; nothing in this window
    // restores the former value.
    HRESULT OnChannelChoice(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int c = IndexInParent(sender);
        if (c >= 0 && c < kOffered) gChosenChannel = static_cast<uint8_t>(c);
        return S_OK;
    }

    HRESULT OnExit(IXRDependencyObject*, XRRoutedEventArgs*) {
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grid_;
    XRPtr<IXRButton> exit_;
};

// -------------------------------------------------------------------------
// The channels the template test checks, among A1 to A4: each tick is
// stored at once; the cancel button puts back the ticks the window opened
// with.
class Wnd_CopieVoie : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements("grdCopieVoie", &grid_);
        if (grid_) grid_->AddLoadedEventHandler(CreateDelegate(this, &Wnd_CopieVoie::OnRootLoaded));
        char name[32];
        for (int i = 0; i < kBoxes; ++i) {
            XRPtr<IXRCheckBox> box;
            std::snprintf(name, sizeof name, "chkgrdCopieVoie_%d", i);
            if (FAILED(FindElement(name, &box))) {
                hr = E_FAIL;
                continue;
            }
            box->AddClickEventHandler(CreateDelegate(this, &Wnd_CopieVoie::OnBox));
        }
        // The numbers 6 and 7 serve both as the end of the button's name and, in OnButton, as its
        // place in the grid after boxes 0 to 5.
        for (int i = kValidate; i <= kCancel; ++i) {
            XRPtr<IXRButton> button;
            std::snprintf(name, sizeof name, "btngrdCopieVoie_%d", i);
            if (FAILED(FindElement(name, &button))) {
                hr = E_FAIL;
                continue;
            }
            button->AddClickEventHandler(CreateDelegate(this, &Wnd_CopieVoie::OnButton));
        }
        return hr;
    }

private:
    static constexpr int kBoxes = 6;
    static constexpr int kOffered = 4;
    static constexpr int kValidate = 6;
    static constexpr int kCancel = 7;

    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        // All six boxes are hidden first and the four offered ones then shown, which leaves 4 and
        // 5 hidden.
        for (int i = 0; i < kBoxes; ++i) SetChildVisible(grid_, i, 0);
        for (int j = 0; j < kOffered; ++j) {
            SetChildVisible(grid_, j, 1);
            SetChildString(grid_, j, LabelledCaption(j).c_str());
        }
        CheckTemplateBoxes();
        return S_OK;
    }

    // Ticks the boxes and at the same time remembers their state in opened_, which the cancel
    // button later restores. Calling it again after a click would replace that starting point.
    void CheckTemplateBoxes() {
        ChannelSet set{};
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) set = gSetup.DisplayedChannels;
        }
        for (int j = 0; j < kOffered; ++j) {
            opened_[j] = ChannelSetHasBit(set, j) == 1;
            SetChildChecked(grid_, j, opened_[j] ? 1 : 0);
        }
    }

    HRESULT OnBox(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        const int j = IndexInParent(sender);
        if (j < 0 || j >= kOffered) return S_OK;
        RunLockedChannelOp(&gSetup.DisplayedChannels, j, IsChildChecked(grid_, j) ? 1 : 0);
        // One waiting commit stores every tick made before it runs.
        PostUiActionOnce(CommitSetupRecord);
        return S_OK;
    }

    // Validating needs no write, because each tick is already in the setup. Cancelling writes the
    // four remembered states back, changed or not, and leaves the other channels of the set alone.
    HRESULT OnButton(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        if (IndexInParent(sender) == kCancel) {
            for (int j = 0; j < kOffered; ++j)
                RunLockedChannelOp(&gSetup.DisplayedChannels, j, opened_[j] ? 1 : 0);
            // Posted again, since the commit asked for by an earlier tick may already have run.
            PostUiActionOnce(CommitSetupRecord);
        }
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grid_;
    bool opened_[kOffered] = {};
};

}  // namespace

// A failed allocation gives null here and in the three functions below, rather than an exception.
CustomUserControl* MakeWndValidationVoie(const UserControlClass& type) {
    return new (std::nothrow) Wnd_ValidationVoie(type);
}
CustomUserControl* MakeWndSelectPositionVoie(const UserControlClass& type) {
    return new (std::nothrow) Wnd_SelectPositionVoie(type);
}
CustomUserControl* MakeWndChoixVoie(const UserControlClass& type) { return new (std::nothrow) Wnd_ChoixVoie(type); }
CustomUserControl* MakeWndCopieVoie(const UserControlClass& type) { return new (std::nothrow) Wnd_CopieVoie(type); }
