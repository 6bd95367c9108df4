// The two multimeter value strips: binding, set-up, refresh, colours,
// page steps and touches.
#include "ui/dmm/bargraph_dmm.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "acquisition/sample_fifo.h"
#include "core/channel_print_format.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/unit_texts.h"
#include "display/channel_texts.h"
#include "display/display_pages.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "core/value_format.h"

// Shows the channels of the current display page in a side strip of 24 or 14 cells, with one class
// serving both sizes through a kind record. Loading binds the markup's elements by name, copies
// the page's slots into the kind's global slot table, publishes the strip and fills it once. From
// then on a timer drives Refresh, which finds the strip through the published objects and not
// through a pointer of its own. Page steps rewrite the slot table under the kind's mutex, and the
// colouring and the tick work from a copy taken under that same mutex. Touches on a cell or on the
// logic area open another page.
PageChannelSlots gBargraphDmmSlots = {};
PageChannelSlots gBargraphDmm10Slots = {};
// Both mutexes are null until the first strip of their kind is loaded; OnLoaded creates them
// through MutexOf.
OsMutex* gBargraphDmmMutex = nullptr;
OsMutex* gBargraphDmm10Mutex = nullptr;

// The last number is the page bar's child index in the root, so the first pair grid is child 16
// here and child 12 in the 14-cell strip.
const DmmStripKind kStrip24 = {24, kTimerBargraphDmm, kPublishedBargraphDmm, 15};
const DmmStripKind kStrip14 = {14, kTimerBargraphDmm10, kPublishedBargraphDmm10Channels, 11};

namespace {

// The lock waits are bounded: when one runs out the caller gives up its work rather than stall the
// user-interface thread.
constexpr uint32_t kColourWaitMs = 10;
constexpr uint32_t kStepWaitMs = 20;
constexpr uint32_t kTickDataWaitMs = 20;
constexpr int32_t kLogicPage = 5;
constexpr int kLogicInputs = 12;
constexpr size_t kTextLength = 64;

// The cell count alone tells the two kinds apart, so a further kind with 14 cells would share the
// slots and the mutex of kStrip14.
bool TenInputs(const DmmStripKind& kind) { return kind.cells == kStrip14.cells; }
PageChannelSlots& SlotsOf(const DmmStripKind& kind) { return TenInputs(kind) ? gBargraphDmm10Slots : gBargraphDmmSlots; }
OsMutex*& MutexOf(const DmmStripKind& kind) { return TenInputs(kind) ? gBargraphDmm10Mutex : gBargraphDmmMutex; }
// The last four cells belong to function channels: 24 cells leave 20 inputs, 14 cells leave 10.
int InputsOf(const DmmStripKind& kind) { return kind.cells - 4; }

// Cell numbers start at 0 and labels at 1. In the 14-cell strip k = 9 gives "A10" and k = 10 gives
// "FA1"; in the 24-cell strip k = 10 is still an input, "A11".
void CellName(const DmmStripKind& kind, int k, char* out, size_t size) {
    const int inputs = InputsOf(kind);
    if (k < inputs) {
        FormatCut(out, size, "A%d", k + 1);
    } else {
        FormatCut(out, size, "FA%d", k - inputs + 1);
    }
}

// Takes no lock itself; OnLoaded calls it with the kind's mutex held. Slots past the strip's cells
// become -1, so for 14 cells entries 14 and up never keep a channel of the page.
void StoreSlots(const DmmStripKind& kind, const DisplayPage& page) {
    PageChannelSlots& slots = SlotsOf(kind);
    for (int s = 0; s < kDmmSlotCount; ++s) slots.Channel[s] = s < kind.cells ? page.SlotChannel[s] : -1;
    slots.PageNumber = page.PageNumber;
}

// The caller gets a copy so that a page step cannot change the slots halfway through a pass over
// the cells. On false the copy is untouched and must not be read.
bool CopySlots(const DmmStripKind& kind, PageChannelSlots* copy) {
    OsMutexLock lock(MutexOf(kind), kColourWaitMs);
    if (!lock.held()) return false;
    *copy = SlotsOf(kind);
    return true;
}

void SetCellTexts(const XRPtr<IXRGrid>& cell, const char* name, const char* value, const char* unit) {
    SetChildText(cell, 1, name, nullptr);
    SetChildText(cell, 2, value, nullptr);
    SetChildText(cell, 3, unit, nullptr);
}

// A slot of -1 has no brush and keeps its text colour, but is dimmed to 0.25 like a channel that
// is not recorded.
void ColourCell(const XRPtr<IXRGrid>& cell, int channel, const ChannelSet& inUse) {
    if (!cell) return;
    if (channel >= 0 && channel < kChannelSlots)
        for (int child = 1; child <= 3; ++child) SetChildTextColour(cell, child, gChannelBrushes[channel].Get(), 0);
    SetElementOpacity(cell.Get(), channel >= 0 && ChannelSetHas(inUse, channel) ? 1.0f : 0.25f);
}

void FillCell(const XRPtr<IXRGrid>& cell, int channel, const ChannelSet& inUse) {
    // The range is tested before the casts to uint8_t below, which would turn -1 into 255, and
    // before the scale table is indexed.
    if (channel < 0 || channel >= kChannelSlots) {
        SetCellTexts(cell, "", "", "");
        return;
    }
    char label[8];
    FormatChannelLabel(label, static_cast<uint8_t>(channel));
    char name[16];
    std::snprintf(name, sizeof name, "%s ", label);
    if (!ChannelSetHas(inUse, channel)) {
        SetCellTexts(cell, name, "= Off", "-");
        return;
    }
    char value[kTextLength];
    FormatChannelValue(value, static_cast<uint8_t>(channel), 0, 1);
    char unit[kTextLength] = "";
    AppendPrefixAndUnit(unit, channel, gScaleExponent[channel]);
    // Leading blanks are skipped, so " V" is shown as "V" and a text of blanks alone as an empty
    // one.
    const char* shown = unit;
    while (*shown == ' ') ++shown;
    SetCellTexts(cell, name, value, shown);
}

}  // namespace

// Inverts the layout of the pair grids. With the page bar at 15, pair index 17 is row 2; its child
// 4 gives 2 * 1 + 2 - 1 = 3, the cell named A4, and child 2 gives cell 2. There is no upper bound
// here, so the caller must compare the result with the cell count.
int DmmStripCellOfButton(int pairIndex, int indexInPair, int pageBarIndex) {
    const int r = pairIndex - pageBarIndex;
    if (r < 1 || (indexInPair != 2 && indexInPair != 4)) return -1;
    return 2 * (r - 1) + indexInPair / 2 - 1;
}

// Gives null when memory runs out. The strip keeps a reference to its kind, not a copy, so the
// kind must outlive it, as these globals do.
CustomUserControl* MakeBargraphDmm(const UserControlClass& type) { return new (std::nothrow) DmmStrip(type, kStrip24); }
CustomUserControl* MakeBargraphDmm10Channels(const UserControlClass& type) {
    return new (std::nothrow) DmmStrip(type, kStrip14);
}

HRESULT DmmStrip::BindElements() {
    // The names are static because names_ keeps pointers into them after this method returns. Each
    // kind has its own table, so binding one strip does not overwrite the names of the other.
    static char names24[kMostElements][24];
    static char names14[kMostElements][24];
    char (*names)[24] = TenInputs(kind_) ? names14 : names24;
    int n = 0;
    auto add = [&](const char* format, const char* a = "", int b = 0) {
        FormatCut(names[n], sizeof names[0], format, a, b);
        ++n;
    };
    for (const char* fixed : {"grdBargraph", "grdPageNavigation_0", "btngrdLeft", "LabelTitle_0", "btngrdRight"})
        add("%s", fixed);
    const int pairs = kind_.cells / 2;
    for (int p = 0; p < pairs; ++p) {
        char left[8], right[8];
        CellName(kind_, 2 * p, left, sizeof left);
        CellName(kind_, 2 * p + 1, right, sizeof right);
        // Function pairs are numbered from 11 in both strips. With 10 inputs, pairs 0 to 4 get 1
        // to 5 and pairs 5 and 6 get 11 and 12; with 20 inputs the numbers run on from 1 to 12.
        const int index = p < InputsOf(kind_) / 2 ? p + 1 : 11 + p - InputsOf(kind_) / 2;
        char pair[8 + 2 * sizeof left + 12];
        std::snprintf(pair, sizeof pair, "grd%s%s_%d", left, right, index);
        add("%s", pair);
        add("grd%s_%d", left, 0);
        if (p == 0)
            for (const char* child : {"___Rectangle__0", "___TextBlock__1", "TextBlock_3", "___TextBlock__2"})
                add("%s", child);
        add("btngrd%s_5", left);
        add("grd%s_%d", right, 1);
        add("btngrd%s_5", right);
    }
    for (const char* fixed : {"grdLogique_13", "grdNumeroLogique", "grdValeurLogique", "btngrdLogique_3"})
        add("%s", fixed);
    // The 24-cell strip gives 5 + 12 * 5 + 4 + 4 = 73 names, which fills kMostElements exactly;
    // another name needs a larger limit.
    count_ = n;
    HRESULT result = S_OK;
    for (int e = 0; e < count_; ++e) {
        names_[e] = names[e];
        // Cleared before the search, so a name that is not found leaves null and Element returns
        // null for it. The loop goes on past a miss, and one miss is enough for E_FAIL.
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

IXRDependencyObject* DmmStrip::Element(const char* name) const {
    for (int e = 0; e < count_; ++e)
        if (std::strcmp(names_[e], name) == 0) return elements_[e].Get();
    return nullptr;
}

// The suffix is the side within the pair: cell 2 is "grdA3_0" and cell 3 is "grdA4_1". An unbound
// name gives a null cell.
XRPtr<IXRGrid> DmmStrip::Cell(int k) const {
    if (k < 0 || k >= kind_.cells) return nullptr;
    char label[8], name[24];
    CellName(kind_, k, label, sizeof label);
    std::snprintf(name, sizeof name, "grd%s_%d", label, k % 2);
    return XRPtr<IXRGrid>(dynamic_cast<IXRGrid*>(Element(name)));
}

void DmmStrip::ShowPageName(int32_t page) {
    char name[64] = "";
    GetDisplayPageName(page, name, sizeof name);
    SetTextBlockText(XRPtr<IXRTextBlock>(dynamic_cast<IXRTextBlock*>(Element("LabelTitle_0"))), name, nullptr);
}

HRESULT DmmStrip::OnLoaded(IXRDependencyObject*) {
    // A failed binding does not stop the set-up: what was found still gets its handlers, and the
    // failure is returned at the end.
    const HRESULT bound = BindElements();
    if (auto* root = dynamic_cast<IXRGrid*>(Element("grdBargraph")))
        root->AddLoadedEventHandler(CreateDelegate(this, &DmmStrip::OnRootLoaded));
    for (int k = 0; k < kind_.cells; ++k) {
        char label[8], name[24];
        CellName(kind_, k, label, sizeof label);
        std::snprintf(name, sizeof name, "btngrd%s_5", label);
        if (auto* button = dynamic_cast<IXRButton*>(Element(name)))
            button->AddClickEventHandler(CreateDelegate(this, &DmmStrip::OnCellClick));
    }
    if (auto* left = dynamic_cast<IXRButton*>(Element("btngrdLeft")))
        left->AddClickEventHandler(CreateDelegate(this, &DmmStrip::OnPreviousPageClick));
    if (auto* right = dynamic_cast<IXRButton*>(Element("btngrdRight")))
        right->AddClickEventHandler(CreateDelegate(this, &DmmStrip::OnNextPageClick));
    if (auto* logic = dynamic_cast<IXRButton*>(Element("btngrdLogique_3")))
        logic->AddClickEventHandler(CreateDelegate(this, &DmmStrip::OnLogicClick));
    DisplayPage page{};
    GetCurrentDisplayPage(&page);
    // One mutex for the class: every load used to make another.
    OsMutex*& mutex = MutexOf(kind_);
    if (!mutex) mutex = OsCreateMutex();
    {
        OsMutexLock lock(mutex, kStepWaitMs);
        // The slots must be stored before ApplyCellColours and Refresh below, which read them back
        // through CopySlots. If the lock is busy the former slots stay.
        if (lock.held()) StoreSlots(kind_, page);
    }
    // Must come before Refresh, which looks the strip up here and kills the timer if it finds
    // none.
    gPublishedObjects[kind_.published] = this;
    ShowPageName(page.PageNumber);
    ApplyCellColours();
    Refresh(kind_);
    return bound;
}

HRESULT DmmStrip::OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    // One timer of the kind at a time: a strip shown again arms it anew.
    KillUiTimer(kind_.timer);
    // The timer calls a plain function without a strip, hence one function per kind.
    SetUiTimer(kind_.timer, kBargraphRefreshMs, TenInputs(kind_) ? OnBargraphDmm10Timer : OnBargraphDmmTimer);
    return sender && args ? E_NOTIMPL : E_INVALIDARG;
}

void DmmStrip::ApplyCellColours() {
    ChannelSet inUse{};
    {
        // The data lock is released before CopySlots takes the slot mutex; if either is busy the
        // old colours stay.
        OsMutexLock data(gDataMutex, kColourWaitMs);
        if (!data.held()) return;
        inUse = gSetup.RecordedChannels;
    }
    PageChannelSlots slots;
    if (!CopySlots(kind_, &slots)) return;
    if (auto* root = dynamic_cast<IXRGrid*>(Element("grdBargraph"))) root->SetBackground(gBackgroundBrush.Get());
    for (int k = 0; k < kind_.cells; ++k) ColourCell(Cell(k), slots.Channel[k], inUse);
}

void DmmStrip::Refresh(const DmmStripKind& kind) {
    auto* strip = dynamic_cast<DmmStrip*>(gPublishedObjects[kind.published].Get());
    if (!strip) {
        // No strip shown: the timer has nothing left to serve.
        KillUiTimer(kind.timer);
        return;
    }
    if (!strip->Element("grdBargraph")) return;
    // Held to the end of the tick, since the values, scales and logic word are read further down.
    // The slot mutex is taken inside it, so code that needs both must keep this order.
    OsMutexLock data(gDataMutex, kTickDataWaitMs);
    if (!data.held()) return;
    const int32_t shown = gCurrentPageId;
    if (gSetup.AnalysisMode == 1 && shown != 6 && shown != kChannelPageIdForDmm) {
        // The markup's samples would read as measures: dashes instead.
        for (int k = 0; k < kind.cells; ++k) SetCellTexts(strip->Cell(k), "", "-", "-");
        KillUiTimer(kind.timer);
        return;
    }
    const ChannelSet inUse = gSetup.RecordedChannels;
    PageChannelSlots slots;
    if (!CopySlots(kind, &slots)) return;
    const uint8_t functionsInUse = gSetup.RecordedChannels.FunctionFlag;
    const int firstFunction = InputsOf(kind);
    for (int k = 0; k < kind.cells; ++k) {
        const XRPtr<IXRGrid> cell = strip->Cell(k);
        // With no function channel in use, pages from kFirstModulePage on show the last four cells
        // empty, whatever their slots hold.
        if (functionsInUse == 0 && slots.PageNumber >= kFirstModulePage && k >= firstFunction) {
            SetCellTexts(cell, "", "", "");
            continue;
        }
        ColourCell(cell, slots.Channel[k], inUse);
        FillCell(cell, slots.Channel[k], inUse);
    }
    auto* values = dynamic_cast<IXRGrid*>(strip->Element("grdValeurLogique"));
    auto* numbers = dynamic_cast<IXRGrid*>(strip->Element("grdNumeroLogique"));
    auto* button = dynamic_cast<IXRButton*>(strip->Element("btngrdLogique_3"));
    const bool logicOn = gSetup.LogicEnabled == 1;
    SetElementOpacity(values, logicOn ? 1.0f : 0.0f);
    SetElementOpacity(numbers, logicOn ? 1.0f : 0.0f);
    if (button) button->SetIsEnabled(logicOn);
    if (!logicOn) return;
    const uint16_t word = gRawFrame[kLogicWordIndex];
    const XRPtr<IXRGrid> squares(values);
    // Bit i lights square i: a word of 5 shows squares 0 and 2 in full and leaves the others at
    // 0.15.
    for (int i = 0; i < kLogicInputs; ++i) SetChildOpacity(squares, i, (word >> i) & 1 ? 1.0f : 0.15f);
}

void OnBargraphDmmTimer(HostWindow*, uint32_t) { DmmStrip::Refresh(kStrip24); }
void OnBargraphDmm10Timer(HostWindow*, uint32_t) { DmmStrip::Refresh(kStrip14); }

HRESULT DmmStrip::StepPage(bool forward, IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    const HRESULT result = sender && args ? E_NOTIMPL : E_INVALIDARG;
    DisplayPage page{};
    // The plus sign turns each lambda into a plain function pointer, giving both branches one
    // type. Such a lambda cannot capture, so the kind is written out in each.
    const auto store = TenInputs(kind_) ? +[](const DisplayPage& p) { StoreSlots(kStrip14, p); }
                                        : +[](const DisplayPage& p) { StoreSlots(kStrip24, p); };
    if (!StepDisplayPageLocked(MutexOf(kind_), forward, &page, store)) return E_INVALIDARG;
    ShowPageName(page.PageNumber);
    // Title and colours change at once; the cell texts follow with the next tick.
    ApplyCellColours();
    return result;
}

HRESULT DmmStrip::OnPreviousPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return StepPage(false, sender, args);
}
HRESULT DmmStrip::OnNextPageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return StepPage(true, sender, args);
}

HRESULT DmmStrip::OnCellClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    auto* button = dynamic_cast<IXRUIElement*>(sender);
    IXRUIElement* pair = button ? button->Parent() : nullptr;
    const int k = DmmStripCellOfButton(IndexInParent(pair), IndexInParent(sender), kind_.pageBar);
    if (k < 0 || k >= kind_.cells) return E_NOTIMPL;
    DisplayPage page{};
    GetCurrentDisplayPage(&page);
    const int channel = page.SlotChannel[k];
    uint8_t functionsInUse = 0;
    {
        // Held just for reading the flag, so the lock is free again before ShowPage runs.
        OsMutexLock data(gDataMutex, kStepWaitMs);
        if (!data.held()) return E_INVALIDARG;
        functionsInUse = gSetup.RecordedChannels.FunctionFlag;
    }
    // An analog channel opens even when it is not recorded; a function channel needs the flag at
    // 1, and an empty slot does nothing.
    const bool opens = (channel >= 0 && channel < kAnalogChannelSlots) ||
                       (channel >= kAnalogChannelSlots && channel < kChannelSlots && functionsInUse == 1);
    if (!opens) return E_NOTIMPL;
    gActiveChannel = static_cast<uint8_t>(channel);
    // Holds a reference so that the strip outlives this call even if the page change drops the
    // others.
    const XRPtr<IXRCustomUserControl> keep(this);
    ShowPage(kChannelPageIdForDmm);
    return E_NOTIMPL;
}

HRESULT DmmStrip::OnLogicClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const XRPtr<IXRCustomUserControl> keep(this);
    ShowPage(kLogicPage);
    return E_NOTIMPL;
}
