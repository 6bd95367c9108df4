// Timer 7 of the multimeter page: the tile texts five times a second and
// the logic-input indicators of the tab bar.
#include <cstdio>
#include <cstring>
#include <memory>

#include "acquisition/frame_records.h"
#include "acquisition/function_channels.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "platform/os/os_sync.h"
#include "ui/dmm/page_dmm580.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_timers.h"

uint16_t gDmmMaxRaw[245] = {};
uint16_t gDmmMinRaw[245] = {};
bool gDmmRefreshStopped = false;

namespace {

constexpr uint32_t kTickDataWaitMs = 20;
constexpr uint32_t kSlotWaitMs = 10;
constexpr int kCounterType = 6;
constexpr int kLogicInputs = 12;
constexpr int kConvertedChannels = 204;
constexpr size_t kTextLength = 64;

struct TileTexts {
    char shortName[8];
    char name[32];
    char value[kTextLength];
    char unit[kTextLength];
    char minimum[kTextLength];
    char maximum[kTextLength];
};

void WriteTile(const XRPtr<IXRGrid>& tile, const TileTexts& t) {
    if (!tile) return;
    SetChildText(tile, 0, t.shortName, nullptr);
    SetChildText(tile, 1, t.name, nullptr);
    XRPtr<IXRGrid> values;
    GetChildGrid(tile, 2, std::addressof(values));
    SetChildText(values, 0, t.value, nullptr);
    SetChildText(values, 1, t.unit, nullptr);
    SetChildText(tile, 7, t.minimum, nullptr);
    SetChildText(tile, 8, t.maximum, nullptr);
}

void SetAll(TileTexts* t, const char* names, const char* readings) {
    std::snprintf(t->shortName, sizeof t->shortName, "%s", names);
    std::snprintf(t->name, sizeof t->name, "%s", names);
    for (char* text : {t->value, t->unit, t->minimum, t->maximum}) std::snprintf(text, kTextLength, "%s", readings);
}

// The setup's name of the channel: at most 26 characters, trailing blanks
// removed.
void ChannelName(int channel, char* out, size_t size) {
    std::snprintf(out, size, "%.26s", gSetup.ChannelName[channel]);
    size_t n = std::strlen(out);
    // The field is blank-padded with no terminator: a NUL ends it early.
    while (n > 0 && out[n - 1] == ' ') out[--n] = '\0';
}

void FillTile(TileTexts* t, int channel, const ChannelSet& inUse) {
    if (channel < 0 || channel >= kChannelSlots) {
        SetAll(t, "", "");
        return;
    }
    FormatChannelLabel(t->shortName, static_cast<uint8_t>(channel));
    t->shortName[4] = '\0';
    ChannelName(channel, t->name, sizeof t->name);
    if (!ChannelSetHas(inUse, channel)) {
        std::snprintf(t->value, kTextLength, "= Off");
        for (char* text : {t->unit, t->minimum, t->maximum}) std::snprintf(text, kTextLength, "-");
        return;
    }
    FormatChannelValue(t->value, static_cast<uint8_t>(channel), 0, 1);
    char unit[kTextLength] = "";
    AppendPrefixAndUnit(unit, channel, gScaleExponent[channel]);
    // The prefix's place is a blank without a prefix: the unit alone is shown.
    const char* shown = unit;
    while (*shown == ' ') ++shown;
    std::snprintf(t->unit, kTextLength, "%s", shown);
    const bool counter = channel < kAnalogChannelSlots && gSetup.ChannelType[channel] == kCounterType;
    if (counter) {
        std::snprintf(t->minimum, kTextLength, "-");
        std::snprintf(t->maximum, kTextLength, "-");
        return;
    }
    FormatRawWithLimits(t->minimum, channel, gDmmMinRaw[channel], 0, 0);
    FormatRawWithLimits(t->maximum, channel, gDmmMaxRaw[channel], 0, 0);
}

// With the analysis on the tiles would keep the markup's samples as if
// they were readings: every tile of every layout reads "-" instead.
void BlankEveryTile(Page_DMM580* page) {
    TileTexts blank;
    SetAll(&blank, "", "-");
    for (int n = 1; n <= kDmmSlotCount; ++n)
        for (int k = 0; k < n; ++k) WriteTile(page->LayoutTile(n, k), blank);
}

void RebuildExtremes() {
    for (int c = 0; c < kConvertedChannels; ++c) gDmmMaxRaw[c] = ToRaw16(c, gChannelMaxima[c]);
    ComputeFunctionChannels(gDmmMaxRaw);
    for (int c = 0; c < kConvertedChannels; ++c) gDmmMinRaw[c] = ToRaw16(c, gChannelMinima[c]);
    ComputeFunctionChannels(gDmmMinRaw);
}

}  // namespace

void Page_DMM580::OnRefreshTimer(HostWindow*, uint32_t) {
    Page_DMM580* page = LiveDmmPage();
    if (!page || !page->Get<IXRGrid>(kDmm_grdDMM)) return;
    // The extremes, the values and the logic word are the hardware tick's,
    // written under the data lock like the setup and the scales read here;
    // a busy lock leaves the texts to the next tick.
    OsMutexLock data(gDataMutex, kTickDataWaitMs);
    if (!data.held()) return;
    const int32_t shown = gCurrentPageId;
    if (gSetup.AnalysisMode == 1 && shown != 6 && shown != kChannelPageIdForDmm) {
        BlankEveryTile(page);
        KillUiTimer(kTimerDmmRefresh);
        gDmmRefreshStopped = true;
        return;
    }
    RebuildExtremes();
    const ChannelSet inUse = gSetup.RecordedChannels;
    PageChannelSlots slots;
    {
        OsMutexLock lock(gDmmPageMutex, kSlotWaitMs);
        if (!lock.held()) return;
        slots = gDmmPageChannelSlots;
    }
    const int n = CountDmmSlotsInUse(slots.Channel, inUse);
    const uint8_t functionsInUse = gSetup.RecordedChannels.FunctionFlag;
    int t = 0;
    for (int l = 0; l < kDmmSlotCount && t < kDmmSlotCount; ++l) {
        const int channel = slots.Channel[l];
        const bool used = channel >= 0 && ChannelSetHas(inUse, channel);
        if (!used && n != 0) continue;
        TileTexts texts;
        if (DmmBlankedFunctionSlot(functionsInUse, slots.PageNumber, l)) {
            SetAll(&texts, "", "");
        } else {
            FillTile(&texts, channel, inUse);
        }
        WriteTile(gDmmTileGrids[t++], texts);
    }
    if (gSetup.LogicEnabled == 1) {
        const uint16_t word = gRawFrame[kLogicWordIndex];
        auto indicators = page->Get<IXRGrid>(kDmm_grdValeurLogique);
        for (int i = 0; i < kLogicInputs; ++i) SetChildOpacity(indicators, i, (word >> i) & 1 ? 1.0f : 0.15f);
    }
}
