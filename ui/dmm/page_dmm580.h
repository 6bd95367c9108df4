// The multimeter page (page id 11): the channels in use of the current
// display page as tiles with short name, name, value with prefix and unit,
// and the running minimum and maximum; a tab bar steps through the display
// pages, resets the extremes and shows twelve logic inputs.
//
// Everything here runs on the user-interface thread. The tick reads the
// setup, the channel values, the running extremes and the logic word under
// the data lock the hardware tick writes them under.
#pragma once
#include <cstdint>

#include "core/channel_set.h"
#include "ui/dmm_page_elements.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/page_switch.h"

struct DisplayPage;
struct OsMutex;

constexpr uint32_t kTimerDmmRefresh = 7;
constexpr uint32_t kDmmRefreshMs = 200;
constexpr int kDmmSlotCount = 24;
constexpr int kDmmLayoutCount = 23;
// The channel page a tile opens; the tick keeps running while it is shown.
constexpr int32_t kChannelPageIdForDmm = 14;

// The channel slots of the display page a measurement page shows (-1 for
// an empty slot), then that page's number.
struct PageChannelSlots {
    int32_t Channel[kDmmSlotCount];
    int32_t PageNumber;
};

// Guarded by gDmmPageMutex, made once and kept for the process's life.
extern PageChannelSlots gDmmPageChannelSlots;
extern OsMutex* gDmmPageMutex;
// Entry k: the tile that shows the k-th shown slot in the layout in force.
extern XRPtr<IXRGrid> gDmmTileGrids[kDmmSlotCount];
// Rebuilt by every tick from the running extremes: entries 0..203
// converted, 204..243 the function channels computed from them.
extern uint16_t gDmmMaxRaw[245];
extern uint16_t gDmmMinRaw[245];
// Set when the tick stopped itself for good (power analysis on); a load
// clears it.
extern bool gDmmRefreshStopped;

// The live page, null when none: the shell's published slot, released by
// every page switch.
inline XRPtr<IXRCustomUserControl>& gDmmPage = gPublishedObjects[kPublishedDmm580];

// ---- the layout model, the same for the page, its touches and its tick
// N: the slots whose channel is in use (an empty slot never is).
int CountDmmSlotsInUse(const int32_t slots[kDmmSlotCount], const ChannelSet& inUse);
// The slot the k-th tile shows: the k-th slot in use in slot order, or slot
// k when none is in use; -1 past the last shown slot.
int DmmShownSlot(const int32_t slots[kDmmSlotCount], const ChannelSet& inUse, int k);
// Star widths of the three header columns for N slots in use.
void DmmHeaderWidths(int n, float widths[3]);
// Separator lines that lead the layout grid of n tiles (24 the 24-tile one).
int DmmLayoutSeparators(int n);
// The tile of a button at index in its layout grid; -1 for no tile.
int DmmTileOfButton(int index, int separators);
// A function slot of a module page while the function channels are off:
// its tile stays blank and takes no touch.
bool DmmBlankedFunctionSlot(uint8_t functionsInUse, int32_t pageNumber, int slot);
// Takes the slots' lock (20 ms), then steps the instrument's display page
// and stores its slots with store; false, with nothing moved, when the lock
// or the page table's own lock stays busy.
bool StepDisplayPageLocked(OsMutex* slotsLock, bool forward, DisplayPage* page, void (*store)(const DisplayPage&));

class Page_DMM580 : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject* root) override;
    // The 938 names in binding order; E_FAIL when one is missing or of
    // another kind, the others bound all the same.
    HRESULT BindElements();
    // Layout, tile table and header columns for the page; timer 7 restarted.
    void ShowLayoutForPage(const DisplayPage& page);
    void FillTileTable(int n);
    void ApplyTileColours();

    static void OnRefreshTimer(struct HostWindow* window, uint32_t id);

    HRESULT OnPreviousPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnNextPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnResetMinMaxClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnTileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnRootGridEvent(IXRDependencyObject* sender, XRRoutedEventArgs* args);

    template <class T>
    XRPtr<T> Get(DmmElement e) const {
        return XRPtr<T>(dynamic_cast<T*>(elements_[e].Get()));
    }
    // The layout grid of n tiles (24: the 24-tile one); null outside 1..24.
    XRPtr<IXRGrid> LayoutGrid(int n) const;
    // Tile k (0-based) of the layout of n tiles.
    XRPtr<IXRGrid> LayoutTile(int n, int k) const;

private:
    void SetCaptions();
    HRESULT StepPage(bool forward, IXRDependencyObject* sender, XRRoutedEventArgs* args);
    void ShowPageName(int32_t pageNumber);

    XRPtr<IXRDependencyObject> elements_[kDmmElementCount];
};

// The fixed twelve-tile layout: bound, no behaviour.
class Page_DMM580_6channels : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    HRESULT OnLoaded(IXRDependencyObject* root) override;
    HRESULT BindElements();
    static constexpr int kElementCount = 32;
    IXRDependencyObject* Element(int i) const { return i >= 0 && i < kElementCount ? elements_[i].Get() : nullptr; }

private:
    XRPtr<IXRDependencyObject> elements_[kElementCount];
};

Page_DMM580* LiveDmmPage();
CustomUserControl* MakePageDmm580(const struct UserControlClass& type);
CustomUserControl* MakePageDmm580SixChannels(const struct UserControlClass& type);
