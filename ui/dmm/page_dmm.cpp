// The basic multimeter page: binding, set-up, styling, tick and touches.
#include "ui/dmm/page_dmm.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_item_values.h"
#include "texts/text_tables.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/dmm/page_dmm580.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/ui_action_queue.h"

// While this is zero, CollapseAbsentTiles hides tiles 4 and 5 and takes their row out of the grid.
uint8_t gPtChannelsFitted = 0;
XRPtr<IXRCustomUserControl> gBasicDmmPage;

namespace {

// The tick runs on the user-interface thread, so it gives up on a busy data lock quickly and tries
// again at its next call.
constexpr uint32_t kDataWaitMs = 20;
constexpr int32_t kLogicPage = 5;
constexpr int kLogicTexts = 16;
// The ten tiles take three children each, 0 to 29, so the logic row is the first child after them.
constexpr int kLogicRowChild = 30;
constexpr int kLogicButtonChild = 32;
constexpr size_t kTextLength = 96;
// The order is a contract: Element(i) is called with plain numbers. Entry 0 is the root grid, 1 to
// 10 the tile buttons, 11 the grid of logic states, 12 the grid of the logic caption, 13 the logic
// button and 14 the status bar. A name added in the middle shifts each index behind it.
const char* const kNames[Page_DMM::kElementCount] = {
    "grdPgDMM",     "btngrdDMM_2",  "btngrdDMM_5",  "btngrdDMM_8", "btngrdDMM_11",        "btngrdDMM_14",
    "btngrdDMM_17", "btngrdDMM_20", "btngrdDMM_23", "btngrdDMM_26", "btngrdDMM_29",       "grdLogique",
    "grdEtiquetteLogique", "btngrdDMM_31", "usrStatusDMM"};

XRPtr<IXRGrid> Root(const Page_DMM* page) { return XRPtr<IXRGrid>(dynamic_cast<IXRGrid*>(page->Element(0))); }

// The text sits inside the border that is child 3k of the root. The result is null when the border
// or its text block is not found, so a caller that uses the pointer directly must test it.
XRPtr<IXRTextBlock> TileText(const XRPtr<IXRGrid>& root, int k) {
    XRPtr<IXRBorder> border;
    XRPtr<IXRTextBlock> text;
    if (SUCCEEDED(GetChildBorder(root, 3 * k, std::addressof(border))) && border)
        GetTextBlockContent(border.Get(), std::addressof(text));
    return text;
}

// Rows go from the end, and the count is read again on each pass because it shrinks. The last
// remaining row is kept, and a failed count leaves 0 and removes nothing.
void RemoveLastRows(const XRPtr<IXRGrid>& root, int rows) {
    XRPtr<IXRRowDefinitionCollection> definitions;
    if (!root || FAILED(root->GetRowDefinitions(&definitions)) || !definitions) return;
    for (int i = 0; i < rows; ++i) {
        int count = 0;
        definitions->GetCount(&count);
        if (count > 1) definitions->RemoveAt(count - 1);
    }
}

// Both ends are included. Each child's present row is read and lowered, so several calls on the
// same child add up.
void MoveUp(const XRPtr<IXRGrid>& root, int first, int last, int rows) {
    for (int child = first; child <= last; ++child) SetChildGridRow(root, child, GetChildGridRow(root, child) - rows);
}

}  // namespace

CustomUserControl* MakePageDmm(const UserControlClass& type) { return new (std::nothrow) Page_DMM(type); }

// Tiles 0 to 5 show the channel of the same number, while tiles 6 to 9 jump to the first four
// channels after the analog slots: k = 7 gives kAnalogChannelSlots + 1.
int Page_DMM::TileChannel(int k) { return k < 6 ? k : kAnalogChannelSlots + k - 6; }

HRESULT Page_DMM::BindElements() {
    return BindElementTable(kNames, elements_, kElementCount);
}

// Hides the children of tiles that have no channel, then closes the gaps by dropping rows at the
// bottom and moving up what lay below. A row holds two tiles, so the four function tiles cost two
// rows. With two inputs, no resistance inputs and no functions, the logic row moves up 1 + 1 + 2 =
// 4 rows.
void Page_DMM::CollapseAbsentTiles() {
    const XRPtr<IXRGrid> root = Root(this);
    uint8_t functionsInUse = 0;
    {
        // The lock covers only the read of the flag and is released before the grid is touched. If
        // it stays busy, the flag keeps its 0 and the function tiles are collapsed.
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) functionsInUse = gSetup.RecordedChannels.FunctionFlag;
    }
    const bool twoInputs = gInstalledChannels == 2;
    if (twoInputs)
        for (int child = 6; child <= 11; ++child) SetChildVisible(root, child, 0);
    if (gPtChannelsFitted == 0)
        for (int child = 12; child <= 17; ++child) SetChildVisible(root, child, 0);
    if (functionsInUse == 0)
        for (int child = 18; child <= 29; ++child) SetChildVisible(root, child, 0);
    if (twoInputs) {
        RemoveLastRows(root, 1);
        MoveUp(root, 12, kLogicRowChild, 1);
    }
    if (gPtChannelsFitted == 0) {
        RemoveLastRows(root, 1);
        MoveUp(root, 18, kLogicRowChild, 1);
    }
    if (functionsInUse == 0) {
        RemoveLastRows(root, 2);
        MoveUp(root, kLogicRowChild, kLogicRowChild, 2);
    }
}

// The data lock is held to the end because names, channel set and logic settings are all read from
// gSetup along the way. When it stays busy, the tiles keep the look they had.
void Page_DMM::StyleTiles() {
    const XRPtr<IXRGrid> root = Root(this);
    OsMutexLock data(gDataMutex, kDataMutexWaitMs);
    if (!data.held()) return;
    const ChannelSet inUse = gSetup.RecordedChannels;
    for (int k = 0; k < kTiles; ++k) {
        const int channel = TileChannel(k);
        const float opacity = ChannelSetHas(inUse, channel) ? 1.0f : 0.4f;
        XRPtr<IXRBorder> border;
        GetChildBorder(root, 3 * k, std::addressof(border));
        if (border) {
            border->SetOpacity(opacity);
            border->SetBackground(gBackgroundBrush.Get());
        }
        if (auto text = TileText(root, k)) {
            text->SetForeground(gChannelBrushes[channel].Get());
            text->SetFontWeight(700);
        }
        char name[32];
        // The precision stops the read after 26 characters even if the stored name has no
        // terminator, and the result fits the buffer.
        std::snprintf(name, sizeof name, "%.26s", gSetup.ChannelName[channel]);
        // Trailing spaces are cut, so a name padded with blanks shows without them. A name of
        // blanks only ends up empty, where the n > 0 test stops the loop.
        for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' ';) name[--n] = '\0';
        XRPtr<IXRGrid> label;
        GetChildGrid(root, 3 * k + 1, std::addressof(label));
        SetChildText(label, 1, name, nullptr);
        SetChildOpacity(label, 1, opacity);
    }
    const bool logicOn = gSetup.LogicEnabled == 1;
    const XRPtr<IXRGrid> logic(dynamic_cast<IXRGrid*>(Element(11)));
    SetElementOpacity(logic.Get(), logicOn ? 1.0f : 0.4f);
    for (int i = 0; i < kLogicTexts; ++i) {
        SetChildTextColour(logic, i, gLogicBrushes[i].Get(), 0);
        SetChildFontWeight(logic, i, 1);
        // A logic text is fully lit only when logic is on and its index is below the channel
        // count: with a count of 12, texts 12 to 15 stay dim.
        SetChildOpacity(logic, i, logicOn && i < gSetup.LogicChannelCount ? 1.0f : 0.4f);
    }
}

// A failed binding does not stop the set-up. The lookups here give null for a missing element, the
// rest of the page still comes up, and the binding result is returned at the end.
HRESULT Page_DMM::OnLoaded(IXRDependencyObject*) {
    const HRESULT bound = BindElements();
    for (int e = 1; e <= kTiles; ++e)
        if (auto* button = dynamic_cast<IXRButton*>(Element(e)))
            button->AddClickEventHandler(CreateDelegate(this, &Page_DMM::OnTileClick));
    if (auto* logic = dynamic_cast<IXRButton*>(Element(13)))
        logic->AddClickEventHandler(CreateDelegate(this, &Page_DMM::OnTileClick));
    if (auto root = Root(this)) root->AddLoadedEventHandler(CreateDelegate(this, &Page_DMM::OnRootLoaded));
    SetChildText(XRPtr<IXRGrid>(dynamic_cast<IXRGrid*>(Element(12))), 1, Tr(kTxtDmmVoiesLogiques), nullptr);
    SetLockedByte(&gSetup.DisplayView, 2);
    StatusUpdateForPage(dynamic_cast<IXRUIElement*>(Element(14)));
    CollapseAbsentTiles();
    StyleTiles();
    // The page must be published before the tick is called, since the tick finds it through this
    // pointer. The direct call fills the texts at once instead of one timer period later.
    gBasicDmmPage = this;
    OnRefreshTimer(nullptr, kTimerDmmRefresh);
    SetUiTimer(kTimerDmmRefresh, kDmmRefreshMs, OnRefreshTimer);
    PostUiAction(CommitSetupRecord);
    return bound;
}

HRESULT Page_DMM::OnRootLoaded(IXRDependencyObject*, XRRoutedEventArgs*) { return S_OK; }

// Neither argument is used, which is why OnLoaded can call this with a null window. The cast gives
// null when no page is published, and the tick then does nothing.
void Page_DMM::OnRefreshTimer(HostWindow*, uint32_t) {
    auto* page = dynamic_cast<Page_DMM*>(gBasicDmmPage.Get());
    if (!page) return;
    const XRPtr<IXRGrid> root = Root(page);
    // The values, the analysis results and the logic word are written under
    // the data lock; a busy lock leaves the texts to the next tick.
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    const bool analysis = gSetup.AnalysisMode != 0;
    for (int k = 0; k < kTiles; ++k) {
        const int channel = TileChannel(k);
        char label[8];
        FormatChannelLabel(label, static_cast<uint8_t>(channel));
        char value[kTextLength] = "";
        // In power analysis the six inputs show their analysis items; the
        // function channels name no item and keep their own value.
        if (analysis && channel < kAnalogChannelSlots) {
            FormatEpaReadout(value, channel);
        } else {
            FormatChannelValue(value, static_cast<uint8_t>(channel), 1, 1);
        }
        char text[kTextLength + 8];
        // The buffer fits the longest case exactly: 7 characters of label, a space, 95 of value
        // and the terminator make 104.
        std::snprintf(text, sizeof text, "%s %s", label, value);
        SetTextBlockText(TileText(root, k), text, nullptr);
    }
    const uint16_t word = gRawFrame[kLogicWordIndex];
    const XRPtr<IXRGrid> logic(dynamic_cast<IXRGrid*>(page->Element(11)));
    for (int i = 0; i < kLogicTexts; ++i) {
        char bit[4];
        // Text i shows bit i, lowest bit first: a word of 5 puts 1 in texts 0 and 2 and 0 in the
        // others.
        std::snprintf(bit, sizeof bit, "%d", (word >> i) & 1);
        SetChildText(logic, i, bit, nullptr);
    }
}

// Works out the tile from the button's position in the root grid, where tile k has its button at
// child 3k + 2. Child 8 is tile 2, and child 20 is tile 6, the first function channel.
HRESULT Page_DMM::OnTileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const int index = IndexInParent(sender);
    if (index < 0) return S_OK;
    // Holds a reference to the page until the handler returns, since the page switch below may
    // drop the others.
    const XRPtr<IXRCustomUserControl> keep(this);
    // This test must come before the division: 32 also leaves remainder 2 and would pass as a tile
    // 10, which does not exist.
    if (index >= kLogicButtonChild) {
        ShowPage(kLogicPage);
        return S_OK;
    }
    if (index % 3 != 2) return S_OK;
    // Set before the switch so that the page being opened finds the chosen channel.
    gActiveChannel = static_cast<uint8_t>(TileChannel(index / 3));
    ShowPage(kChannelPageIdForDmm);
    return S_OK;
}
