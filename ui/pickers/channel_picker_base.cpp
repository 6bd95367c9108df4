/*
 * Maps between tabs, child positions and channel numbers, and draws the tab bar and channel
 * captions for the windows derived from the base class. A derived window first binds its grids
 * with BindFamily, then hooks its handlers, and turns a pressed button back into a tab with
 * TabOfButton. Setup data is copied out under gDataMutex and shown after the lock is released,
 * with a neutral value when the lock is not obtained.
 */
#include "ui/pickers/channel_picker_base.h"

#include <cstring>

#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/shell/element_accessors.h"

namespace {

constexpr size_t kCaptionCharacters = 26;
constexpr size_t kLargeCaptionLimit = 17;

}  // namespace

// Element 5 of tab 3 is channel 20 * 3 + 5 = 65. The arguments are not checked.
int ChannelOfElement(int tab, int i) { return tab == kSpecialTab ? kSpecialChannelFirst + i : 20 * tab + i; }

// Element 3 of tab 2 is channel 204 + 4 * 2 + 3 = 215. Tab 10 would run past the last channel, so
// callers keep it out.
int FunctionOfElement(int tab, int j) { return kFunctionChannelFirst + 4 * tab + j; }

// The special inputs need no case of their own, as 200 to 203 divided by 20 gives 10, their tab.
// Function channel 215 gives (215 - 204) / 4 = 2.
int TabOfChannel(int channel) {
    if (channel < 0 || channel >= kChannelSlots) return -1;
    if (channel < kFunctionChannelFirst) return channel / 20;
    return (channel - kFunctionChannelFirst) / 4;
}

bool IsChildChecked(const XRPtr<IXRGrid>& panel, int index) {
    if (!panel || index < 0) return false;
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRDependencyObject> item;
    if (FAILED(panel->GetChildren(&children)) || !children || FAILED(children->GetItem(index, &item)) || !item)
        return false;
    XRPtr<IXRToggleButton> toggle;
    if (FAILED(XRQuery<IXRToggleButton>(item.Get(), &toggle)) || !toggle) return false;
    return toggle->isChecked.has_value() && *toggle->isChecked;
}

// An empty caption means the lock was not obtained, while "NA" means a bad number. The buffer is
// zeroed and one byte longer than the copy, so a name filling all 26 bytes still ends.
std::u16string ChannelCaption(int channel) {
    if (channel < 0 || channel >= kChannelSlots) return u"NA";
    char name[kCaptionCharacters + 1] = {};
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return u"";
        std::memcpy(name, gSetup.ChannelName[channel], kCaptionCharacters);
    }
    // "%.26S": the name ends at its first terminator or after 26 characters.
    char16_t wide[kCaptionCharacters + 1] = {};
    AnsiToWide(wide, kCaptionCharacters + 1, name);
    TrimTrailingWideSpaces(wide);
    return wide;
}

float CaptionFontSize(const std::u16string& caption) { return caption.size() <= kLargeCaptionLimit ? 16.0f : 12.0f; }

// Returns a copy, so the caller can test many channels against one consistent state without
// holding the lock. It is an empty set when the lock is not obtained.
ChannelSet RecordedChannelsNow() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    return hold.held() ? gSetup.RecordedChannels : ChannelSet{};
}

// Takes a reference so that the byte is read here, under the lock, and not by the caller
// beforehand.
uint8_t SetupByteNow(const uint8_t& field) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    return hold.held() ? field : 0;
}

HRESULT ChannelPickerBase::BindFamily(bool withFunctions) {
    HRESULT hr = BindElements("grdGroupeOngletVoie", &grdGroupeOngletVoie, "grdVoieSelection", &grdVoieSelection,
                              "grdExit", &grdExit);
    // Without function channels the grid pointer stays null.
    if (withFunctions && FAILED(FindElement("grdFonctionSelection", &grdFonctionSelection))) hr = E_FAIL;
    return hr;
}

// A missing grid or child, or one that is not a button, is passed over silently, which lets
// callers loop over positions a layout lacks.
void ChannelPickerBase::Hook(const XRPtr<IXRGrid>& grid, int index, XREvent<XRRoutedEventArgs>::Handler handler) {
    if (!grid) return;
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRDependencyObject> item;
    if (FAILED(grid->GetChildren(&children)) || !children || FAILED(children->GetItem(index, &item)) || !item) return;
    XRPtr<IXRButtonBase> target;
    if (SUCCEEDED(XRQuery<IXRButtonBase>(item.Get(), &target)) && target) target->AddClickEventHandler(handler);
}

// Child 0 of the bar is its caption, so buttons start at 1. With a stride of 2, tab 3 is child 7,
// and the ten-input special tab is child 3.
int ChannelPickerBase::ButtonOfTab(int tab) const {
    if (tenInputs_) return tab == kSpecialTab ? 1 + stride_ : 1;
    return stride_ * tab + 1;
}

// Reverses ButtonOfTab: child 7 with a stride of 2 gives (7 - 1) / 2 = 3. A position outside the
// tabs falls back to tab 0.
int ChannelPickerBase::TabOfButton(IXRDependencyObject* sender) const {
    const int index = IndexInParent(sender);
    if (tenInputs_) return index == 1 ? 0 : kSpecialTab;
    const int tab = (index - 1) / stride_;
    return tab >= 0 && tab < kTabCount ? tab : 0;
}

void ChannelPickerBase::ShowTabBar(float disabledOpacity) {
    SetChildText(grdGroupeOngletVoie, 0, Tr(kTxtPkGroupes), nullptr);
    for (int tab = 0; tab < kTabCount; ++tab) {
        if (tenInputs_ && tab != 0 && tab != kSpecialTab) continue;
        char name[64];
        GetDisplayPageName(tab == kSpecialTab ? kSpecialInputsDisplayPage : tab + kFirstModulePage, name, sizeof name);
        const int button = ButtonOfTab(tab);
        SetChildText(grdGroupeOngletVoie, button, name, nullptr);
        // With three modules installed, tabs 0 to 2 and the special tab are offered.
        const bool offered = tenInputs_ || tab == kSpecialTab || tab < gModuleCount;
        ShowEnabled(grdGroupeOngletVoie, button, offered, offered ? 1.0f : disabledOpacity);
    }
}

// The font size is set again each time, because the same child shows long and short names as the
// tab changes.
void ChannelPickerBase::ShowCaption(const XRPtr<IXRGrid>& grid, int index, int channel) {
    const std::u16string caption = ChannelCaption(channel);
    SetChildString(grid, index, caption.c_str());
    SetChildFontSize(grid, index, CaptionFontSize(caption));
}

void ChannelPickerBase::ShowAvailability(const XRPtr<IXRGrid>& grid, int index, int channel,
                                         const ChannelSet& recorded) {
    const bool offered = ChannelSetHas(recorded, channel) == 1;
    ShowEnabled(grid, index, offered, offered ? 1.0f : kDimmedOpacity);
}

void ChannelPickerBase::ShowEnabled(const XRPtr<IXRGrid>& grid, int index, bool enabled, float opacity) {
    SetChildEnabled(grid, index, enabled ? 1 : 0);
    SetChildOpacity(grid, index, opacity);
}
