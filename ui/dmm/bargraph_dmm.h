// The multimeter value strips the set-up pages carry at their side: per
// slot of the current display page the channel's short name, value and
// unit, and the twelve logic inputs below. BargraphDMM holds the 24 slots
// of the twenty-input model (timer 3), BargraphDMM10Channels the 14 of the
// ten-input model (timer 25). User-interface thread only; the tick reads
// the setup, the values and the logic word under the data lock.
#pragma once
#include <cstdint>

#include "ui/dmm/page_dmm580.h"

constexpr uint32_t kTimerBargraphDmm = 3;
constexpr uint32_t kTimerBargraphDmm10 = 25;
constexpr uint32_t kBargraphRefreshMs = 500;

// The model of one strip: its cell count, timer, published slot and the
// child index of its page bar in the root grid (the pair grids follow it).
struct DmmStripKind {
    int cells;
    uint32_t timer;
    int published;
    int pageBar;
};
extern const DmmStripKind kStrip24;
extern const DmmStripKind kStrip14;

// The slot a cell button touches: 2 (r - 1) + s, r the pair row (its pair
// grid's index in the root less the page bar's), s its side; -1 for a
// button that is no cell's.
int DmmStripCellOfButton(int pairIndex, int indexInPair, int pageBarIndex);

class DmmStrip : public CustomUserControl {
public:
    DmmStrip(const UserControlClass& type, const DmmStripKind& kind) : CustomUserControl(type), kind_(kind) {}
    HRESULT OnLoaded(IXRDependencyObject* root) override;
    HRESULT BindElements();
    void ApplyCellColours();
    // One tick of the strip of this kind, if it is published.
    static void Refresh(const DmmStripKind& kind);

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnCellClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnPreviousPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnNextPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnLogicClick(IXRDependencyObject* sender, XRRoutedEventArgs* args);

    // The cell grid of slot k; null outside the strip's cells.
    XRPtr<IXRGrid> Cell(int k) const;
    IXRDependencyObject* Element(const char* name) const;
    const DmmStripKind& kind() const { return kind_; }

private:
    HRESULT StepPage(bool forward, IXRDependencyObject* sender, XRRoutedEventArgs* args);
    void ShowPageName(int32_t page);

    const DmmStripKind& kind_;
    static constexpr int kMostElements = 73;
    XRPtr<IXRDependencyObject> elements_[kMostElements];
    const char* names_[kMostElements] = {};
    int count_ = 0;
};

// The slots a strip shows and the lock each class keeps for them.
extern PageChannelSlots gBargraphDmmSlots;
extern PageChannelSlots gBargraphDmm10Slots;
extern OsMutex* gBargraphDmmMutex;
extern OsMutex* gBargraphDmm10Mutex;

inline XRPtr<IXRCustomUserControl>& gBargraphDmm = gPublishedObjects[kPublishedBargraphDmm];
inline XRPtr<IXRCustomUserControl>& gBargraphDmm10Channels = gPublishedObjects[kPublishedBargraphDmm10Channels];

void OnBargraphDmmTimer(struct HostWindow* window, uint32_t id);
void OnBargraphDmm10Timer(struct HostWindow* window, uint32_t id);
CustomUserControl* MakeBargraphDmm(const struct UserControlClass& type);
CustomUserControl* MakeBargraphDmm10Channels(const struct UserControlClass& type);
