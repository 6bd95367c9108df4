// What the tabbed channel pickers share: tab g (0 to 9) is module g, its
// channel element i channel 20 g + i and its function element j function
// channel 204 + 4 g + j; tab 10 is the special inputs 200 to 203, with no
// function channels. The ten-input layouts offer tab 0 (ten elements) and
// tab 10 only. The walks always run over twenty elements: the accessors
// skip the children a layout does not have.
#pragma once
#include <cstdint>
#include <new>
#include <string>

#include "core/channel_set.h"
#include "platform/xaml/xaml_application.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/ui_action_queue.h"

constexpr int kSpecialTab = 10;
constexpr int kTabCount = 11;
constexpr int kTabElements = 20;
constexpr int kFunctionElements = 4;
constexpr int kSpecialElements = 4;
constexpr int kSpecialInputsDisplayPage = 2;
constexpr float kDimmedOpacity = 0.3f;

// Channel of element i of tab t (special tab: 200 + i).
int ChannelOfElement(int tab, int i);
// Function channel of function element j of module tab t.
int FunctionOfElement(int tab, int j);
// The tab that holds channel c: c / 20 up to 203, the module of a function
// channel, -1 outside 0..243.
int TabOfChannel(int channel);

// True when child i of the panel is a check box, radio or toggle button
// that is ticked; false when it is missing, of another kind, unticked or
// undetermined.
bool IsChildChecked(const XRPtr<IXRGrid>& panel, int index);
// The caption of a channel: its name cut to 26 characters, trailing blanks
// removed; "NA" for a number outside 0..243.
std::u16string ChannelCaption(int channel);
// 16 for a caption of at most 17 characters, 12 for a longer one.
float CaptionFontSize(const std::u16string& caption);
// The recorded channels as the setup holds them now (with the flag byte).
ChannelSet RecordedChannelsNow();
// A byte of the setup read under the data lock; 0 when it stays busy.
uint8_t SetupByteNow(const uint8_t& field);

class ChannelPickerBase : public CustomUserControl {
public:
    // tenInputs: the ten-input layout; buttonStride 2 where a count text
    // follows each tab button.
    ChannelPickerBase(const UserControlClass& type, bool tenInputs, int buttonStride = 1)
        : CustomUserControl(type), tenInputs_(tenInputs), stride_(buttonStride) {}

protected:
    // Binds the tab bar, the channel and function grids and the exit grid;
    // E_FAIL when one is missing (the others bound all the same).
    HRESULT BindFamily(bool withFunctions);
    // Hooks method on the tab buttons, on the channel elements and on the
    // function elements that the layout has.
    template <class T>
    void HookTabs(T* self, HRESULT (T::*method)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        for (int t = 0; t < kTabCount; ++t)
            if (!tenInputs_ || t == 0 || t == kSpecialTab)
                Hook(grdGroupeOngletVoie, ButtonOfTab(t), CreateDelegate(self, method));
    }
    template <class T>
    void HookElements(const XRPtr<IXRGrid>& grid, int count, T* self,
                      HRESULT (T::*method)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        for (int i = 0; i < count; ++i) Hook(grid, i, CreateDelegate(self, method));
    }
    static void Hook(const XRPtr<IXRGrid>& grid, int index, XREvent<XRRoutedEventArgs>::Handler handler);

    // The tab bar's caption and buttons: names of display pages g + 3 and
    // 2, the module tabs past the installed modules disabled at
    // disabledOpacity (the ten-input layout keeps both enabled).
    void ShowTabBar(float disabledOpacity = kDimmedOpacity);
    int ButtonOfTab(int tab) const;
    // The tab of a pressed tab button, from its index in the bar.
    int TabOfButton(IXRDependencyObject* sender) const;
    // Caption and font size of channel on child index of grid.
    static void ShowCaption(const XRPtr<IXRGrid>& grid, int index, int channel);
    // Enabled at full strength when recorded holds the channel, else
    // disabled and dimmed.
    static void ShowAvailability(const XRPtr<IXRGrid>& grid, int index, int channel, const ChannelSet& recorded);
    static void ShowEnabled(const XRPtr<IXRGrid>& grid, int index, bool enabled, float opacity);
    int Elements() const { return tenInputs_ ? 10 : kTabElements; }
    bool TenInputs() const { return tenInputs_; }

    XRPtr<IXRGrid> grdGroupeOngletVoie, grdVoieSelection, grdFonctionSelection, grdExit;

private:
    bool tenInputs_;
    int stride_;
};

// The object of a picker class, or null when memory runs out.
template <class T, class... Args>
CustomUserControl* MakePicker(const UserControlClass& type, Args... args) {
    return new (std::nothrow) T(type, args...);
}
