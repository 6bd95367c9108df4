// The pickers of one channel: any channel, analog, special or function
// (pop-up 64, 71 on the ten-input model), and one analog or special source
// (pop-up 61). One tap chooses and closes; the exit door hands back what
// the opener wrote.
#include "ui/pickers/channel_pickers.h"

#include "core/setup_record.h"
#include "ui/pickers/channel_picker_base.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"

// Lets the user pick one channel by tapping a radio button; one class serves three windows, which
// differ in a table of words and a layout flag. That table says where the current channel is read,
// where the answer goes and which global remembers the tab. Loading binds the elements and hooks
// the handlers, then the root's Loaded event chooses the tab and fills the radios. A tab button
// refills the same radios for another group, so the stored tab must match what they show when a
// tap is turned back into a channel.
int16_t gChannelChoiceCurrent = 0;
int16_t gChannelChoiceResult = 0;
int32_t gChannelChoiceTab = 0;
int16_t gChannelChoiceCurrent10 = 0;
int16_t gChannelChoiceResult10 = 0;
int32_t gChannelChoiceTab10 = 0;
// Channel numbers start at 0, so -1 stands for no source: the picker then opens on tab 0 with
// nothing checked.
int32_t gSourceChoiceCurrent = -1;
int32_t gSourceChoiceResult = -1;
int32_t gSourceChoiceTab = 0;

namespace {

// The words one picker class works on.
struct SingleWords {
    // Lambdas without captures convert to plain function pointers, which lets globals of 16 and 32
    // bits share one int interface.
    int (*current)();
    void (*answer)(int channel);
    int32_t* tab;
    // The highest channel the picker offers: 243 with function channels,
    // 203 for a source.
    int last;
    // When false, the function radios are neither hooked nor filled.
    bool functions;
    // The ten-input layout opens on module A whatever the current channel.
    bool firstTabAlways;
};

const SingleWords kAnyChannel = {[] { return int(gChannelChoiceCurrent); },
                                 [](int c) { gChannelChoiceResult = static_cast<int16_t>(c); }, &gChannelChoiceTab,
                                 kChannelSlots - 1, true, false};
const SingleWords kAnyChannelTenInputs = {[] { return int(gChannelChoiceCurrent10); },
                                          [](int c) { gChannelChoiceResult10 = static_cast<int16_t>(c); },
                                          &gChannelChoiceTab10, kChannelSlots - 1, true, true};
const SingleWords kSource = {[] { return int(gSourceChoiceCurrent); }, [](int c) { gSourceChoiceResult = c; },
                             &gSourceChoiceTab, kAnalogChannelSlots - 1, false, false};

class SingleChannelPicker : public ChannelPickerBase {
public:
    // The words are copied, but the tab pointer inside the copy still leads to the shared global.
    SingleChannelPicker(const UserControlClass& type, const SingleWords* words, bool tenInputs)
        : ChannelPickerBase(type, tenInputs), words_(*words) {}

    // A failed lookup is remembered in the result, yet the hooking goes on with whatever was
    // found, hence the null tests on root_ and exit_.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindFamily(words_.functions);
        if (FAILED(BindElements("grdAcquisitionVoie", &root_, "btnVoieSingleExit_31", &exit_))) hr = E_FAIL;
        if (root_) root_->AddLoadedEventHandler(CreateDelegate(this, &SingleChannelPicker::OnRootLoaded));
        HookTabs(this, &SingleChannelPicker::OnGroupButton);
        HookElements(grdVoieSelection, kTabElements, this, &SingleChannelPicker::OnChannelRadio);
        if (words_.functions)
            HookElements(grdFonctionSelection, kFunctionElements, this, &SingleChannelPicker::OnFunctionRadio);
        if (exit_) exit_->AddClickEventHandler(CreateDelegate(this, &SingleChannelPicker::OnExit));
        return hr;
    }

private:
    // The current channel, or -1 when it lies outside what this picker
    // offers: the window then opens on the first tab with nothing checked.
    int Current() const {
        // For a source the limit is 203, so a stored 210 counts as no choice and gives -1.
        const int c = words_.current();
        return c >= 0 && c <= words_.last ? c : -1;
    }

    HRESULT OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) {
        ShowTabBar();
        // TabOfChannel is asked just for a valid channel. The tab is stored before the fills
        // because the tap handlers read it later. When the first tab is forced, a current channel
        // of another group shows its mark once its tab is opened.
        const int c = Current();
        *words_.tab = words_.firstTabAlways || c < 0 ? 0 : TabOfChannel(c);
        FillChannelRadios(*words_.tab);
        if (words_.functions) FillFunctionRadios(*words_.tab);
        return S_OK;
    }

    void FillChannelRadios(int tab) {
        const int c = Current();
        const ChannelSet recorded = RecordedChannelsNow();
        for (int j = 0; j < kTabElements; ++j) {
            // The special tab uses the first kSpecialElements radios; the others are hidden there
            // and must be shown again on the next tab.
            if (j >= kSpecialElements) SetChildVisible(grdVoieSelection, j, tab == kSpecialTab ? 0 : 1);
            const int channel = ChannelOfElement(tab, j);
            // A function channel is left to the function grid. Each radio gets its state written,
            // checked or not, so no mark survives from the tab shown before.
            const bool chosen = c >= 0 && c < kFunctionChannelFirst && channel == c;
            SetChildChecked(grdVoieSelection, j, chosen ? 1 : 0);
            ShowCaption(grdVoieSelection, j, channel);
            ShowAvailability(grdVoieSelection, j, channel, recorded);
        }
    }

    void FillFunctionRadios(int tab) {
        const ChannelSet recorded = RecordedChannelsNow();
        // With no function recorded, or on the special tab, the whole grid is hidden and its
        // radios are left unfilled.
        if (tab == kSpecialTab || recorded.FunctionFlag == 0) {
            SetElementVisible(grdFonctionSelection.Get(), 0);
            return;
        }
        SetElementVisible(grdFonctionSelection.Get(), 1);
        const int c = Current();
        for (int i = 0; i < kFunctionElements; ++i) {
            const int f = FunctionOfElement(tab, i);
            SetChildChecked(grdFonctionSelection, i, c == f ? 1 : 0);
            ShowCaption(grdFonctionSelection, i, f);
            ShowAvailability(grdFonctionSelection, i, f, recorded);
        }
    }

    HRESULT OnGroupButton(IXRDependencyObject* sender, XRRoutedEventArgs*) {
        *words_.tab = TabOfButton(sender);
        FillChannelRadios(*words_.tab);
        if (words_.functions) FillFunctionRadios(*words_.tab);
        return S_OK;
    }

    // Finds the answer from the checked state, not from the sender: the lowest checked element
    // wins. If none is checked the result stays as it was, and the pop-up closes all the same.
    HRESULT OnChannelRadio(IXRDependencyObject*, XRRoutedEventArgs*) {
        for (int j = 0; j < kTabElements; ++j) {
            if (!IsChildChecked(grdVoieSelection, j)) continue;
            words_.answer(ChannelOfElement(*words_.tab, j));
            break;
        }
        ClosePopup(1);
        return S_OK;
    }

    HRESULT OnFunctionRadio(IXRDependencyObject*, XRRoutedEventArgs*) {
        for (int i = 0; i < kFunctionElements; ++i) {
            if (!IsChildChecked(grdFonctionSelection, i)) continue;
            words_.answer(FunctionOfElement(*words_.tab, i));
            break;
        }
        ClosePopup(1);
        return S_OK;
    }

    // Leaves without calling answer, so the result global is untouched.
    HRESULT OnExit(IXRDependencyObject*, XRRoutedEventArgs*) {
        ClosePopup(1);
        return S_OK;
    }

    const SingleWords words_;
    XRPtr<IXRGrid> root_;
    XRPtr<IXRButton> exit_;
};

// The ten-input single source picker: registered, opened by nothing, and
// every one of its handlers does nothing.
class InertSourcePicker : public ChannelPickerBase {
public:
    explicit InertSourcePicker(const UserControlClass& type) : ChannelPickerBase(type, true) {}
    // The button is looked up so that a missing one shows in the result; the local pointer lets go
    // of it on return.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        XRPtr<IXRButton> exit;
        HRESULT hr = BindFamily(false);
        if (FAILED(FindElement("btnVoieSingleExit_31", &exit))) hr = E_FAIL;
        return hr;
    }
};

}  // namespace

CustomUserControl* MakeWndValidationVoieSingleAndFunction(const UserControlClass& type) {
    return MakePicker<SingleChannelPicker>(type, &kAnyChannel, false);
}
// The words and the flag go together: the ten-input globals with the ten-input layout.
CustomUserControl* MakeWndValidationVoieSingleAndFunction10Channels(const UserControlClass& type) {
    return MakePicker<SingleChannelPicker>(type, &kAnyChannelTenInputs, true);
}
CustomUserControl* MakeWndValidationVoieSingle(const UserControlClass& type) {
    return MakePicker<SingleChannelPicker>(type, &kSource, false);
}
CustomUserControl* MakeWndValidationVoieSingle10Channels(const UserControlClass& type) {
    return MakePicker<InertSourcePicker>(type);
}
