// The basic multimeter page: ten large tiles (A1 to A4, the two resistance
// inputs, the first four function channels) and sixteen logic states. No
// page id shows it; it is built and bound for whatever entry is given it.
// User-interface thread only; the tick reads under the data lock.
#pragma once
#include <cstdint>

#include "ui/shell/custom_user_control.h"

// Channels 4 and 5 as resistance inputs: nothing fits them on this
// instrument, so their tiles stay collapsed.
extern uint8_t gPtChannelsFitted;

class Page_DMM : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    HRESULT OnLoaded(IXRDependencyObject* root) override;
    HRESULT BindElements();
    static void OnRefreshTimer(struct HostWindow* window, uint32_t id);
    HRESULT OnTileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args);

    static constexpr int kElementCount = 15;
    static constexpr int kTiles = 10;
    IXRDependencyObject* Element(int i) const { return i >= 0 && i < kElementCount ? elements_[i].Get() : nullptr; }
    // The channel tile k shows.
    static int TileChannel(int k);

private:
    void CollapseAbsentTiles();
    void StyleTiles();
    XRPtr<IXRDependencyObject> elements_[kElementCount];
};

// The last page set up; a page switch stops its timer and leaves it.
extern XRPtr<IXRCustomUserControl> gBasicDmmPage;

CustomUserControl* MakePageDmm(const struct UserControlClass& type);
