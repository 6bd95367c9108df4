// The multimeter page object: its binding, set-up, layouts, colours and
// touch handlers.
#include "ui/dmm/page_dmm580.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"
#include "acquisition/frame_records.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "core/value_format.h"

// Starts as all zeros, which reads as channel 0 in each slot and not as empty slots. The first
// StoreSlots puts the real page in.
PageChannelSlots gDmmPageChannelSlots = {};
OsMutex* gDmmPageMutex = nullptr;
// FillTileTable overwrites only as many entries as the layout has tiles. Entries beyond that still
// point at tiles of an earlier layout, so readers must stop at the number of shown slots.
XRPtr<IXRGrid> gDmmTileGrids[kDmmSlotCount];

namespace {

constexpr uint32_t kColourWaitMs = 10;
constexpr uint32_t kHandlerWaitMs = 20;
constexpr uint32_t kLoadDataWaitMs = 500;
constexpr int kDisplayPageReadAttempts = 5;

// Guards the later casts: an element is bound only if it is of the interface its row asks for. Any
// kind other than Grid and Button merely has to be a user-interface element.
bool KindMatches(IXRDependencyObject* object, const char* kind) {
    if (std::strcmp(kind, "Grid") == 0) return dynamic_cast<IXRGrid*>(object) != nullptr;
    if (std::strcmp(kind, "Button") == 0) return dynamic_cast<IXRButton*>(object) != nullptr;
    // The status bar is one of the program's own user controls.
    return dynamic_cast<IXRUIElement*>(object) != nullptr;
}

// Element index of the layout grid of n tiles: the 24-tile grid and its 24
// triples, then layout 1 and its triple, layout 2 and its two...
int LayoutGridElement(int n) {
    if (n == kDmmSlotCount) return kDmm_grdDMMValues;
    // Layout 1 starts 1 + 72 elements after the 24-tile grid, and each layout m takes 1 + 3m. For
    // n = 3 that is 73 + 4 + 7 = 84 elements after grdDMMValues.
    int e = kDmm_grdDMMValues + 1 + 3 * kDmmSlotCount;
    for (int m = 1; m < n; ++m) e += 1 + 3 * m;
    return e;
}

// Takes a snapshot so that callers can work on the screen without holding the lock. On false the
// copy is left untouched and must not be used.
bool CopySlots(uint32_t waitMs, PageChannelSlots* copy) {
    OsMutexLock lock(gDmmPageMutex, waitMs);
    if (!lock.held()) return false;
    *copy = gDmmPageChannelSlots;
    return true;
}

// The caller must hold gDmmPageMutex, so that slots and page number change together for whoever
// copies them.
void StoreSlots(const DisplayPage& page) {
    for (int s = 0; s < kDmmSlotCount; ++s) gDmmPageChannelSlots.Channel[s] = page.SlotChannel[s];
    gDmmPageChannelSlots.PageNumber = page.PageNumber;
}

// The channel-in-use set; false when the data lock stays busy past wait.
bool ChannelsInUse(uint32_t waitMs, ChannelSet* inUse) {
    OsMutexLock data(gDataMutex, waitMs);
    if (!data.held()) return false;
    *inUse = gSetup.RecordedChannels;
    return true;
}

}  // namespace

// ------------------------------------------------------------ layout model

int CountDmmSlotsInUse(const int32_t slots[kDmmSlotCount], const ChannelSet& inUse) {
    // The sign is tested first so that an empty slot's -1 is never looked up in the set. A channel
    // placed in two slots counts twice, as it gets two tiles.
    int n = 0;
    for (int s = 0; s < kDmmSlotCount; ++s)
        if (slots[s] >= 0 && ChannelSetHas(inUse, slots[s])) ++n;
    return n;
}

int DmmShownSlot(const int32_t slots[kDmmSlotCount], const ChannelSet& inUse, int k) {
    if (k < 0 || k >= kDmmSlotCount) return -1;
    // With no channel in use the 24-tile layout is shown with one tile for each slot, so tile and
    // slot numbers are the same.
    if (CountDmmSlotsInUse(slots, inUse) == 0) return k;
    for (int s = 0; s < kDmmSlotCount; ++s) {
        if (slots[s] < 0 || !ChannelSetHas(inUse, slots[s])) continue;
        // k counts down over the slots in use. With slots 3, -1, 7, 9 and only channels 3 and 9 in
        // use, k = 1 passes slot 0 and returns slot 3.
        if (k-- == 0) return s;
    }
    return -1;
}

// The second column appears from 6 tiles and the third from 15, so n = 8 gives 33, 33, 0. No slot
// in use counts as the full 24-tile layout and gets all three.
void DmmHeaderWidths(int n, float widths[3]) {
    widths[0] = 33;
    widths[1] = n >= 6 || n == 0 ? 33 : 0;
    widths[2] = n >= 15 || n == 0 ? 33 : 0;
}

// The tests run in order and each relies on those above it, so n <= 8 is meant for 7 and 8. The
// numbers do not simply grow: 5 tiles have 4 separators, 6 have 3. A count of 0 would fall into
// the n <= 8 case, which is why callers pass 24 when nothing is in use.
int DmmLayoutSeparators(int n) {
    if (n == 1) return 0;
    if (n >= 2 && n <= 5) return n - 1;
    if (n == 6) return 3;
    if (n <= 8) return 4;
    if (n <= 10) return 5;
    if (n <= 12) return 6;
    if (n <= 18) return 7;
    if (n <= 21) return 8;
    if (n <= 23) return 9;
    return 11;
}

// After the separators the layout grid holds pairs of tile and button. With 4 separators, index 9
// gives offset 4 and so tile 2. A separator gives a negative offset and a tile grid an odd one;
// both return -1, as does an index of -1.
int DmmTileOfButton(int index, int separators) {
    const int offset = index - separators - 1;
    return offset >= 0 && offset % 2 == 0 ? offset / 2 : -1;
}

bool DmmBlankedFunctionSlot(uint8_t functionsInUse, int32_t pageNumber, int slot) {
    return functionsInUse == 0 && pageNumber >= kFirstModulePage && slot >= 20;
}

bool StepDisplayPageLocked(OsMutex* slotsLock, bool forward, DisplayPage* page, void (*store)(const DisplayPage&)) {
    // The slots' lock first, then the step: a busy lock leaves both the
    // instrument's display page and the slots where they were.
    OsMutexLock lock(slotsLock, kHandlerWaitMs);
    if (!lock.held()) return false;
    if (forward) {
        NextDisplayPage(page);
    } else {
        PrevDisplayPage(page);
    }
    // The page table hands back page -1 when its own lock stayed busy:
    // nothing moved, nothing to show.
    if (page->PageNumber < 0) return false;
    // Runs while the slots' lock is still held, so nobody can copy the old slots after the step
    // and before the store.
    store(*page);
    return true;
}

// ------------------------------------------------------------ the page

Page_DMM580* LiveDmmPage() { return dynamic_cast<Page_DMM580*>(gDmmPage.Get()); }

CustomUserControl* MakePageDmm580(const UserControlClass& type) { return new (std::nothrow) Page_DMM580(type); }

// Each entry is cleared before its lookup, so a second binding leaves no element of the first
// behind. A miss is recorded and the loop goes on, which keeps the rest of the page usable.
HRESULT Page_DMM580::BindElements() {
    HRESULT result = S_OK;
    for (int e = 0; e < kDmmElementCount; ++e) {
        elements_[e] = nullptr;
        XRPtr<IXRDependencyObject> found;
        if (!controlBase || FAILED(controlBase->FindName(kDmmElementRows[e].name, &found)) || !found ||
            !KindMatches(found.Get(), kDmmElementRows[e].kind)) {
            result = E_FAIL;
            continue;
        }
        elements_[e] = found;
    }
    return result;
}

XRPtr<IXRGrid> Page_DMM580::LayoutGrid(int n) const {
    if (n < 1 || n > kDmmSlotCount) return nullptr;
    return Get<IXRGrid>(static_cast<DmmElement>(LayoutGridElement(n)));
}

// Each tile owns three elements after its layout grid: the tile comes first and its button third.
// In the layout of 3, tile 1 is 4 elements past the grid and its button 6 past it.
XRPtr<IXRGrid> Page_DMM580::LayoutTile(int n, int k) const {
    if (n < 1 || n > kDmmSlotCount || k < 0 || k >= n) return nullptr;
    return Get<IXRGrid>(static_cast<DmmElement>(LayoutGridElement(n) + 1 + 3 * k));
}

void Page_DMM580::SetCaptions() {
    const char* value = TrVariant(kTxtDmmColumnCaptions, 1);
    for (DmmElement header : {kDmm_grdAxisLabelValue1, kDmm_grdAxisLabelValue2, kDmm_grdAxisLabelValue3}) {
        // The third header has one child fewer ahead of its captions, so value, minimum and
        // maximum go to children 4, 5, 6 there and to 5, 6, 7 in the other two.
        const int first = header == kDmm_grdAxisLabelValue3 ? 4 : 5;
        auto grid = Get<IXRGrid>(header);
        SetChildText(grid, first, value, nullptr);
        SetChildText(grid, first + 1, Tr(kTxtDmmMin), nullptr);
        SetChildText(grid, first + 2, Tr(kTxtDmmMax), nullptr);
    }
    SetChildText(Get<IXRGrid>(kDmm_grdTab), 5, Tr(kTxtDmmRaz), TrVariant(kTxtDmmColumnCaptions, 4));
}

void Page_DMM580::ShowPageName(int32_t pageNumber) {
    char name[64] = "";
    GetDisplayPageName(pageNumber, name, sizeof name);
    XRPtr<IXRTextBlock> text;
    GetChildTextBlock(Get<IXRGrid>(kDmm_grdTab), 2, std::addressof(text));
    SetTextBlockText(text, name, nullptr);
}

// The order matters: elements are bound before handlers are attached, the slots are stored and the
// page published before the layout and first tick, and the colours come last because they need
// both the stored slots and the tile table.
HRESULT Page_DMM580::OnLoaded(IXRDependencyObject*) {
    const HRESULT bound = BindElements();
    if (auto root = Get<IXRGrid>(kDmm_grdDMM))
        root->AddLoadedEventHandler(CreateDelegate(this, &Page_DMM580::OnRootGridEvent));
    if (auto reset = Get<IXRButton>(kDmm_btnResetMinMax))
        reset->AddClickEventHandler(CreateDelegate(this, &Page_DMM580::OnResetMinMaxClick));
    for (DmmElement left : {kDmm_btngrdLeft, kDmm_btngrdLeft2})
        if (auto button = Get<IXRButton>(left))
            button->AddClickEventHandler(CreateDelegate(this, &Page_DMM580::OnPreviousPageClick));
    for (DmmElement right : {kDmm_btngrdRight, kDmm_btngrdRight2})
        if (auto button = Get<IXRButton>(right))
            button->AddClickEventHandler(CreateDelegate(this, &Page_DMM580::OnNextPageClick));
    // Attaches the handler in all 24 layouts, 300 buttons in total, because a later page step only
    // changes which layout is visible and attaches nothing.
    for (int n = 1; n <= kDmmSlotCount; ++n)
        for (int k = 0; k < n; ++k)
            if (auto button = Get<IXRButton>(static_cast<DmmElement>(LayoutGridElement(n) + 3 + 3 * k)))
                button->AddClickEventHandler(CreateDelegate(this, &Page_DMM580::OnTileClick));
    SetCaptions();
    // The page table hands back an empty page when its lock stays busy past
    // its short wait: a few more tries before the page shows that.
    DisplayPage page{};
    for (int attempt = 0; attempt < kDisplayPageReadAttempts; ++attempt)
        if (GetCurrentDisplayPage(&page)->PageNumber >= 0) break;
    // One mutex for the class: every load used to make another.
    if (!gDmmPageMutex) gDmmPageMutex = OsCreateMutex();
    {
        OsMutexLock lock(gDmmPageMutex, kHandlerWaitMs);
        if (lock.held()) StoreSlots(page);
    }
    gDmmPage = this;
    ShowLayoutForPage(page);
    uint8_t logicShown = 0;
    {
        OsMutexLock data(gDataMutex, kLoadDataWaitMs);
        if (data.held()) logicShown = gSetup.LogicEnabled;
    }
    // Opacity 0 makes the logic inputs invisible but keeps their space, so the tab bar does not
    // shift. A busy data lock leaves the flag at 0 and hides them too.
    SetElementOpacity(Get<IXRGrid>(kDmm_grdLogique_13).Get(), logicShown == 1 ? 1.0f : 0.0f);
    // Cleared before the direct tick, so that the test after it sees only what this tick decided.
    gDmmRefreshStopped = false;
    OnRefreshTimer(nullptr, kTimerDmmRefresh);
    // The tick may have stopped itself (power analysis on): then it stays so.
    if (gDmmPage.Get() == this && !gDmmRefreshStopped) SetUiTimer(kTimerDmmRefresh, kDmmRefreshMs, OnRefreshTimer);
    ShowPageName(page.PageNumber);
    SetLockedByte(&gSetup.DisplayView, 2);
    ApplyTileColours();
    return bound;
}

// Points the table at the tiles of the layout on screen. Counts 1 to 23 have a layout of their
// own; 0 and 24 both fall through to the 24-tile grid.
void Page_DMM580::FillTileTable(int n) {
    if (n >= 1 && n <= kDmmLayoutCount) {
        for (int k = 0; k < n; ++k) gDmmTileGrids[k] = LayoutTile(n, k);
        return;
    }
    for (int k = 0; k < kDmmSlotCount; ++k) gDmmTileGrids[k] = LayoutTile(kDmmSlotCount, k);
}

void Page_DMM580::ShowLayoutForPage(const DisplayPage& page) {
    // The timer is stopped while layout and tile table disagree. Both ways out start it again, and
    // a new early return must do the same or the values freeze.
    KillUiTimer(kTimerDmmRefresh);
    // Without the set in use no layout can be chosen: the one shown stays
    // until the next step or load.
    ChannelSet inUse{};
    if (!ChannelsInUse(kLoadDataWaitMs, &inUse)) {
        SetUiTimer(kTimerDmmRefresh, kDmmRefreshMs, OnRefreshTimer);
        return;
    }
    const int n = CountDmmSlotsInUse(page.SlotChannel, inUse);
    // Hiding all the layouts first means the previous one need not be remembered, and exactly one
    // is visible afterwards.
    for (int m = 1; m <= kDmmSlotCount; ++m) SetElementVisible(LayoutGrid(m).Get(), 0);
    SetElementVisible(LayoutGrid(n == 0 ? kDmmSlotCount : n).Get(), 1);
    float widths[3];
    DmmHeaderWidths(n, widths);
    auto header = Get<IXRGrid>(kDmm_grdAxisLabel);
    const DmmElement kHeaders[3] = {kDmm_grdAxisLabelValue1, kDmm_grdAxisLabelValue2, kDmm_grdAxisLabelValue3};
    for (int c = 0; c < 3; ++c) {
        SetGridColumnWidth(header, c, widths[c]);
        // A column the layout gives no width has no header on the screen.
        SetElementVisible(Get<IXRGrid>(kHeaders[c]).Get(), widths[c] > 0 ? 1 : 0);
    }
    FillTileTable(n);
    SetUiTimer(kTimerDmmRefresh, kDmmRefreshMs, OnRefreshTimer);
}

// Walks the slots in the same order as DmmShownSlot, so colour, value and touch agree on which
// tile belongs to which slot. The two locks are taken one after the other, never together, and a
// busy one leaves the colours as they are.
void Page_DMM580::ApplyTileColours() {
    ChannelSet inUse{};
    if (!ChannelsInUse(kColourWaitMs, &inUse)) return;
    PageChannelSlots slots;
    if (!CopySlots(kColourWaitMs, &slots)) return;
    const int n = CountDmmSlotsInUse(slots.Channel, inUse);
    int k = 0;
    for (int s = 0; s < kDmmSlotCount && k < kDmmSlotCount; ++s) {
        const int channel = slots.Channel[s];
        const bool used = channel >= 0 && ChannelSetHas(inUse, channel);
        // Unused slots have no tile and are skipped, except when nothing is in use: then each slot
        // has its tile, shown dimmed.
        if (!used && n != 0) continue;
        // The index advances before the null test, so a tile that was not bound does not shift the
        // colours of those behind it.
        const XRPtr<IXRGrid>& tile = gDmmTileGrids[k++];
        if (!tile) continue;
        // An empty slot, shown when nothing is in use, holds -1 and has no brush to index.
        if (channel >= 0 && channel < kChannelSlots) {
            XRPtr<IXRGrid> values;
            GetChildGrid(tile, 2, std::addressof(values));
            SetChildTextColour(values, 0, gChannelBrushes[channel].Get(), 0);
            SetChildTextColour(values, 1, gChannelBrushes[channel].Get(), 0);
        }
        SetElementOpacity(tile.Get(), used ? 1.0f : 0.25f);
    }
}

// The step is made whatever the arguments are; they only settle the returned code. When a lock
// stays busy, neither the instrument's page nor the screen has changed.
HRESULT Page_DMM580::StepPage(bool forward, IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    HRESULT result = sender && args ? E_NOTIMPL : E_INVALIDARG;
    DisplayPage page{};
    if (!StepDisplayPageLocked(gDmmPageMutex, forward, &page, StoreSlots)) return E_INVALIDARG;
    ShowLayoutForPage(page);
    ShowPageName(page.PageNumber);
    ApplyTileColours();
    return result;
}

HRESULT Page_DMM580::OnPreviousPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return StepPage(false, sender, args);
}

HRESULT Page_DMM580::OnNextPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return StepPage(true, sender, args);
}

HRESULT Page_DMM580::OnResetMinMaxClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    // The hardware tick owns the extremes: it starts them over at its next
    // frame, so no frame sees them half reset.
    RequestChannelExtremesReset();
    return sender && args ? E_NOTIMPL : E_INVALIDARG;
}

// Traces the touch back to a channel: position in the grid, then tile, then slot, then channel.
// With 3 slots in use there are 2 separators, so the button at index 5 is tile 1 and opens the
// channel of the second slot in use.
HRESULT Page_DMM580::OnTileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    HRESULT result = sender && args ? E_NOTIMPL : E_INVALIDARG;
    PageChannelSlots slots;
    if (!CopySlots(kHandlerWaitMs, &slots)) return E_INVALIDARG;
    if (!sender) return result;
    ChannelSet inUse{};
    uint8_t functionsInUse = 0;
    {
        // Set and flag are read under one hold of the lock, so they belong to the same state of
        // the setup.
        OsMutexLock data(gDataMutex, kHandlerWaitMs);
        if (!data.held()) return E_INVALIDARG;
        inUse = gSetup.RecordedChannels;
        functionsInUse = gSetup.RecordedChannels.FunctionFlag;
    }
    const int n = CountDmmSlotsInUse(slots.Channel, inUse);
    const int tile = DmmTileOfButton(IndexInParent(sender), DmmLayoutSeparators(n == 0 ? kDmmSlotCount : n));
    const int slot = DmmShownSlot(slots.Channel, inUse, tile);
    if (slot < 0 || DmmBlankedFunctionSlot(functionsInUse, slots.PageNumber, slot)) return result;
    const int channel = slots.Channel[slot];
    // Drops empty slots, which can be touched when nothing is in use, before the number is
    // narrowed to a byte.
    if (channel < 0 || channel >= kChannelSlots) return result;
    gActiveChannel = static_cast<uint8_t>(channel);
    // The page switch releases the published reference to this page; this one keeps the object
    // alive until the handler returns.
    const XRPtr<IXRCustomUserControl> keep(this);
    ShowPage(kChannelPageIdForDmm);
    return result;
}

HRESULT Page_DMM580::OnRootGridEvent(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return sender && args ? E_NOTIMPL : E_INVALIDARG;
}

// ------------------------------------------------------------ six channels

CustomUserControl* MakePageDmm580SixChannels(const UserControlClass& type) {
    return new (std::nothrow) Page_DMM580_6channels(type);
}

HRESULT Page_DMM580_6channels::BindElements() {
    static const char* const kFixed[] = {"grdDMM", "grdTab", "grdAxisLabel", "grdAxisLabelValue1",
                                         "grdAxisLabelValue2", "grdAxisLabelValue3", "grdDMMValues"};
    // The list is built in binding order: 7 fixed names, 12 pairs of channel and value grid, then
    // the status bar, which makes the 32 of kElementCount.
    char names[kElementCount][24];
    int n = 0;
    for (const char* name : kFixed) std::strcpy(names[n++], name);
    for (int k = 1; k <= 12; ++k) {
        std::snprintf(names[n++], sizeof names[0], "grdDMMChannel%d", k);
        // The fifth value grid carries no number in its name, so the pattern used for the others
        // would not find it.
        if (k == 5) {
            std::strcpy(names[n++], "grdDMMValue");
        } else {
            std::snprintf(names[n++], sizeof names[0], "grdDMMValue%d", k);
        }
    }
    std::strcpy(names[n++], "usrStatusDMM");
    HRESULT result = S_OK;
    for (int e = 0; e < kElementCount; ++e) {
        // As on the main page, a missing name leaves null and the loop goes on, but here the kind
        // of the element is not checked.
        elements_[e] = nullptr;
        XRPtr<IXRDependencyObject> found;
        if (!controlBase || FAILED(controlBase->FindName(names[e], &found)) || !found) {
            result = E_FAIL;
            continue;
        }
        elements_[e] = found;
    }
    return result;
}

HRESULT Page_DMM580_6channels::OnLoaded(IXRDependencyObject*) { return BindElements(); }
