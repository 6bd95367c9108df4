// The two refresh timers of the live view, the item texts and the helpers
// the strip shares. The measurement results are shared words the engine's
// threads rewrite; the settings, the channel values and the logic word are
// read under the data lock, which a tick waits for only briefly.
#include "ui/power/epa_live_refresh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/sample_fifo.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/ft_page_state.h"
#include "display/power_bands.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_item_values.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_views.h"
#include "texts/text_tables.h"
#include "ui/power/page_visualisation_epa.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"

namespace {

// Turns the latest power measurements into arrows, texts and bars. A tick of the live view takes
// the data lock, copies the settings, ends its own timer if the page or the analysis mode has
// gone, and then redraws the views switched on. The phasor tick also feeds the scope, while the
// values tick writes texts, items and harmonics. The drawing helpers take their grid as an
// argument, which lets the strip pass its own. They address children by fixed position, so a
// change in a grid's layout has to be matched here.
constexpr uint32_t kTickWaitMs = 20;
constexpr int kNarrow = 100;
constexpr int kWide = 200;
constexpr int kLogicBits = 16;
constexpr int kQuantityNames = 7;
constexpr int kPowerNames = 4;
constexpr int kNamedPowers = 3;   // the fourth power's name is empty
constexpr int kGroupPowerFactor = 3;
constexpr int kGroupEnergy = 8;

// The target must hold kNarrow bytes whatever the caller needs, as no size is passed.
void PhaseValue(char* text, int input, float raw) {
    char value[kNarrow] = "";
    FormatEpaPhaseValue(value, input, raw, 1);
    std::snprintf(text, kNarrow, "%s", value);
}

// "NAME " followed by the channel's value and unit.
void ChannelText(char* text, int size, int channel) {
    char name[8];
    FormatChannelLabel(name, static_cast<uint8_t>(channel));
    // Reads the live channel value, so the callers hold gDataMutex around this function.
    char value[kNarrow] = "";
    FormatChannelValue(value, static_cast<uint8_t>(channel), 1, 1);
    std::snprintf(text, size, "%s %s", name, value);
}

// A bar of the same height is left alone: the repaint then pays for the
// bars that moved only.
void SetBarHeight(const XRPtr<IXRGrid>& bars, int index, float height) {
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRUIElement> child;
    if (!bars || FAILED(bars->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return;
    auto* shape = dynamic_cast<IXRShape*>(child.Get());
    float shown = -1;
    // An exact comparison is enough, since an unchanged level and scale compute to the same float.
    // If the height can't be read, the bar is set anyway; a child that is no shape is left alone.
    if (!shape || (SUCCEEDED(shape->GetHeight(&shown)) && shown == height)) return;
    SetChildHeight(bars, index, height);
}

// Stops the timer from within its own tick once the live page has been left or the analysis
// switched off.
bool PageTimerRuns(uint32_t id, const EpaViewSettings& s) {
    if (gCurrentPageId == kVisuEpaPageId && s.analysisOn != 0) return true;
    KillUiTimer(id);
    return false;
}

void WriteHarmonics(Page_VisualisationEPA* page, const EpaViewSettings& s) {
    int maximum = 0;
    for (int c = 0; c < 4; ++c) {
        if (gHarmonicChannelShown[c] != 1) continue;
        // Index 0 is the fundamental and is kept out of the scale. Levels are tenths of a percent
        // and the division drops the fraction: 259 counts as 25.
        for (int e = 1; e < kEpaHarmonicRanks; ++e) maximum = std::max(maximum, gEpaHarmonics[c][e] / 10);
    }
    // Gives a scale of 0 to 5 percent when the harmonics are tiny or no channel is shown.
    maximum = std::max(maximum, 5);
    const int step = HarmonicScaleStep(maximum);
    const XRPtr<IXRGrid> graticule = page->Grid(Page_VisualisationEPA::kHarmonicGraticule);
    // Six labels, from 0 to five steps, sit at children 8 to 13.
    for (int n = 0; n <= 5; ++n) {
        char label[16];
        std::snprintf(label, sizeof label, "%d", step * n);
        SetChildText(graticule, 8 + n, label, nullptr);
    }
    const XRPtr<IXRGrid> bars = page->Grid(Page_VisualisationEPA::kHistogram);
    // Stays 0 if the grid has no height to give, and every bar then computes to 0.
    float height = 0;
    if (bars) bars->GetActualHeight(&height);
    for (int j = 0; j < kEpaHistogramColumns; ++j) {
        for (int c = 0; c < 4; ++c) {
            // The bars of a channel that is not shown keep their height; nothing here resets them.
            if (gHarmonicChannelShown[c] != 1) continue;
            // Column j shows rank j + 2, so the first column is the second harmonic.
            const double level = gEpaHarmonics[c][j + 1];
            // The full height stands for five steps. With a height of 200, a level of 125 (12.5
            // percent) and a step of 5, the bar is 200 x 12.5 / 25 = 100.
            const double bar = height * level / 10.0 / (5.0 * step);
            // The clamp is needed because the scale ignores tenths: a maximum of 25.9 percent gets
            // a scale ending at 25. Bars lie channel after channel, one block of columns each.
            SetBarHeight(bars, c * kEpaHistogramColumns + j, static_cast<float>(std::clamp<double>(bar, 0.0, height)));
        }
    }
    const bool thd = s.harmonicMode == 3 || (s.networkType == 0 && s.harmonicMode != 2);
    // The measurement tables are used for inputs 0 to 3 here, so a higher input gets no line.
    if (!thd || s.harmonicInput > 3) return;
    char line[kWide];
    FormatThdLine(line, sizeof line, s.harmonicInput, std::clamp<int>(s.harmonicRank, 2, 50));
    SetChildText(page->Grid(Page_VisualisationEPA::kHarmonicLegend), 1, line, nullptr);
}

}  // namespace

// The read flag is raised once the lock is held; callers test it to tell a real copy from the
// defaults returned on a timeout. Working on a copy lets them go on after the lock is released.
EpaViewSettings ReadEpaViewSettings(uint32_t waitMs) {
    EpaViewSettings s;
    OsMutexLock data(gDataMutex, waitMs);
    if (!data.held()) return s;
    s.read = true;
    s.analysisOn = gSetup.AnalysisMode;
    s.networkType = gSetup.NetworkType;
    s.itemCount = gSetup.AnalysisItemCount;
    // The size is that of the destination, so the array in the setup record must be at least as
    // large and laid out alike.
    std::memcpy(s.views, gSetup.ViewOptions, sizeof s.views);
    s.harmonicMode = gSetup.HarmonicSource;
    s.harmonicInput = gSetup.HarmonicInput;
    s.harmonicRank = gSetup.HarmonicRank;
    s.bandCount = gSetup.AnalysisLayout.BandCount;
    std::memcpy(s.items, gSetup.ItemDescriptors, sizeof s.items);
    s.shownInputs = gSetup.AnalysisInputs;
    s.logicOn = gSetup.LogicEnabled;
    s.logicCount = gSetup.LogicChannelCount;
    return s;
}

EpaItemLayout LayOutEpaItems(const EpaViewSettings& s) {
    EpaItemLayout layout;
    const int count = std::min<int>(s.itemCount, kEpaShownItems);
    for (int i = 0; i < count; ++i)
        if (EpaItemKind(s.items[i]) == kEpaItemLogic) layout.logic = true;
    // One place is taken off when a logic item is present: five items, one of them logic, leave
    // four values.
    layout.valueItems = count - (layout.logic ? 1 : 0);
    return layout;
}

// With type 0, inputs 2 and 3 are free analog inputs; with other types they carry the second
// voltage and current. An input out of range gives an empty label.
const char* EpaInputLabel(int input, uint8_t networkType) {
    static const char* const kSingle[4] = {"U", "I", "A3", "A4"};
    static const char* const kThree[4] = {"U1", "I1", "U2", "I2"};
    if (input < 0 || input > 3) return "";
    return networkType == 0 ? kSingle[input] : kThree[input];
}

// Converts to degrees and flips the sign, because a XAML rotation runs clockwise for positive
// angles: a quarter turn of pi / 2 gives -90.
float PhasorTransformAngle(float radians) {
    const float product = 180.0f * radians;
    return static_cast<float>(-static_cast<double>(product) / 3.141592653589795);
}

// Finds the step for five graticule divisions that cover the maximum, as a whole multiple of a
// power of ten. A maximum of 37 gives power 1 and 8 steps, so a scale to 40; 120 gives power 10
// and 3 steps, so a scale to 150.
int HarmonicScaleStep(int maximum) {
    maximum = std::max(maximum, 5);
    const int exponent = static_cast<int>(std::floor(std::log10(static_cast<double>(maximum)))) - 1;
    // Below 10 the power is a tenth: p x s = M / 5 rounded up.
    if (exponent < 0) return (maximum + 4) / 5;
    int power = 1;
    for (int e = 0; e < exponent; ++e) power *= 10;
    // Integer division rounded up: for 120 it is (120 + 49) / 50 = 3.
    const int steps = (maximum + 5 * power - 1) / (5 * power);
    return power * steps;
}

// Rank counts from 1, so rank 1 is index 0. Neither input nor rank is checked here; WriteHarmonics
// limits both before the call.
void FormatThdLine(char* text, int size, int input, int rank) {
    const float fundamental = gEpaFundamental[input];
    const int level = gEpaHarmonics[input][rank - 1];
    char value[kNarrow];
    int at = std::snprintf(text, size, "THD %.1f%% (F=", gEpaThd[input] / 10.0);
    PhaseValue(value, input, fundamental);
    // snprintf returns the length it wanted, which may exceed the buffer. Taking the smaller of
    // the two keeps the pointer inside and brings the remaining size down to 0, so that a full
    // buffer gets nothing more.
    at += std::snprintf(text + std::min(at, size), size - std::min(at, size), "%s)", value);
    at += std::snprintf(text + std::min(at, size), size - std::min(at, size), " - %s %d %4.1f %% (",
                        Tr(kTxtVisuHarmonique), rank, level / 10.0);
    // Turns the tenths of a percent into an amount: level 50 of a fundamental of 230 gives 11.5.
    PhaseValue(value, input, static_cast<float>(level / 1000.0 * fundamental));
    std::snprintf(text + std::min(at, size), size - std::min(at, size), "%s)", value);
}

// The arrow at child 8 is the first voltage, the reference, and is never turned. Types other than
// 0 and 2 turn nothing.
void TurnPhasorArrows(const XRPtr<IXRGrid>& grid, uint8_t networkType) {
    float angles[5] = {};
    int arrows = 0;
    if (networkType == 0) {
        angles[0] = gEpaCurrentAngle[0];
        arrows = 1;
    } else if (networkType == 2) {
        // The order follows children 9 to 13: I1, U2, I2, U3, I3.
        const float turned[5] = {gEpaCurrentAngle[0], gEpaPhaseShift[1], gEpaCurrentAngle[1], gEpaPhaseShift[2],
                                 gEpaCurrentAngle[2]};
        std::copy(turned, turned + 5, angles);
        arrows = 5;
    }
    XRPtr<IXRUIElementCollection> children;
    if (!grid || FAILED(grid->GetChildren(&children)) || !children) return;
    for (int k = 0; k < arrows; ++k) {
        IXRRotateTransform* rotation = gPhasorRotations[k].Get();
        XRPtr<IXRUIElement> arrow;
        if (!rotation || FAILED(children->GetItem(9 + k, &arrow)) || !arrow) continue;
        const float angle = PhasorTransformAngle(angles[k]);
        float shown = 0;
        rotation->GetAngle(&shown);
        // An equal angle is not enough to skip the arrow: the transforms are shared, so an arrow
        // on a newly loaded page may not carry its transform yet and must still receive it.
        XRPtr<IXRTransform> applied;
        arrow->GetRenderTransform(&applied);
        if (shown == angle && applied.Get() == rotation) continue;   // nothing moved: nothing to repaint
        // A transform is no element: its setter would repaint the whole
        // screen. The angle goes into the shared transform as it stands, and
        // setting it again on the arrow repaints the arrow's old and new place.
        rotation->angle = angle;
        SetChildRenderTransform(grid, 9 + k, rotation);
    }
}

// Child positions are shared by all network types, with channel texts at channel + 5. The caller
// holds the data lock, because the channel values are read here.
void WriteValueTexts(const XRPtr<IXRGrid>& grid, const EpaViewSettings& s) {
    char value[kNarrow];
    char text[kWide];
    if (s.networkType == 0) {
        const char* const formats[2] = {"U = %s", "I = %s"};
        for (int c = 0; c < 2; ++c) {
            PhaseValue(value, c, gEpaRms[c]);
            std::snprintf(text, sizeof text, formats[c], value);
            SetChildText(grid, c, text, nullptr);
        }
        for (int channel = 2; channel <= 5; ++channel) {
            ChannelText(text, sizeof text, channel);
            SetChildText(grid, channel + 5, text, nullptr);
        }
    } else if (s.networkType == 2) {
        const char* const formats[6] = {"U1 = %s", "I1 = %s", "U2 = %s", "I2 = %s", "U3 = %s", "I3 = %s"};
        for (int c = 0; c < 6; ++c) {
            PhaseValue(value, c, gEpaRms[c]);
            std::snprintf(text, sizeof text, formats[c], value);
            SetChildText(grid, c, text, nullptr);
        }
        // Channels 2 and 3 are left out, since they are already written as U2 and I2.
        for (int channel = 4; channel <= 5; ++channel) {
            ChannelText(text, sizeof text, channel);
            SetChildText(grid, channel + 5, text, nullptr);
        }
    }
    // Written for every network type, always at child 6.
    FormatReadingText(0, gEpaFrequency, "Hz", value, sizeof value);
    std::snprintf(text, sizeof text, "Fr = %s", value);
    SetChildText(grid, 6, text, nullptr);
}

void WriteLogicBits(const XRPtr<IXRGrid>& box, uint16_t word) {
    // The lowest bit goes to child 0: a word of 5 puts 1 in children 0 and 2 and 0 in the rest.
    for (int b = 0; b < kLogicBits; ++b) SetChildText(box, b, (word >> b) & 1 ? "1" : "0", nullptr);
}

// Reads the settings and takes its own locks, so it can be called outside a tick too. Any early
// return leaves the cell with its former text.
void ShowItemValue(int item) {
    const EpaViewSettings s = ReadEpaViewSettings();
    if (!s.read || s.views[kEpaViewItems] != 1 || item < 0 || item >= kEpaShownItems) return;
    const uint32_t descriptor = s.items[item];
    const uint8_t kind = EpaItemKind(descriptor);
    if (kind == kEpaItemLogic) {
        uint16_t word = 0;
        {
            // The inner block frees this lock before the texts are written; the copied word is all
            // that is needed afterwards.
            OsMutexLock data(gDataMutex, kDataMutexWaitMs);
            if (!data.held()) return;
            word = gRawFrame[kLogicWordIndex];
        }
        WriteLogicBits(gEpaLogicValueGrid, word);
        return;
    }
    // Must come before the formatting, which takes the item's value from gEpaItemValue.
    ComputeEpaItemValue(item);
    char value[kNarrow] = "";
    FormatEpaValueWithUnit(value, item, gEpaItemValue[item] * gEpaItemScale[item], kEpaFillBlanks);
    const uint8_t quantity = EpaItemQuantity(descriptor);
    const uint8_t phase = EpaItemPhase(descriptor);
    char text[kWide];
    switch (kind) {
    case kEpaItemVoltage:
    case kEpaItemCurrent: {
        if (quantity >= kQuantityNames) return;   // no name: the cell keeps its text
        const char* letter = kind == kEpaItemVoltage ? "U" : "I";
        const char* name = TrVariant(kTxtVisuQuantite, quantity);
        // The phase digit counts from 1: voltage with phase 1 on a three-phase network starts with
        // U2. A total, or network type 0, has no digit.
        if (s.networkType != 0 && phase != kEpaPhaseTotal)
            std::snprintf(text, sizeof text, "%s%d %s %s", letter, phase + 1, name, value);
        else
            std::snprintf(text, sizeof text, "%s %s %s", letter, name, value);
        break;
    }
    case kEpaItemPower:
        // Quantity 3 passes this test but has no name, so its text is P and the value.
        if (quantity >= kPowerNames) return;
        std::snprintf(text, sizeof text, "P %s %s", quantity < kNamedPowers ? TrVariant(kTxtVisuPuissance, quantity) : "",
                      value);
        break;
    case kEpaItemEnergy:
        std::snprintf(text, sizeof text, "%s %s", TrVariant(kTxtVisuGroupe, kGroupEnergy), value);
        break;
    case kEpaItemPowerFactor:
        std::snprintf(text, sizeof text, "%s %s", TrVariant(kTxtVisuGroupe, kGroupPowerFactor), value);
        break;
    case kEpaItemFrequency:
        std::snprintf(text, sizeof text, "%s %s", Tr(kTxtVisuFrequence), value);
        break;
    case kEpaItemHarmonic:
        std::snprintf(text, sizeof text, "%s %s %d %s", EpaInputLabel(EpaItemSource(descriptor), s.networkType),
                      Tr(kTxtVisuHarmonique), EpaItemRank(descriptor), value);
        break;
    case kEpaItemChannel: {
        // Held while the channel value is read and formatted; on a timeout the cell is not
        // touched.
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (!data.held()) return;
        ChannelText(text, sizeof text, EpaItemChannel(descriptor));
        break;
    }
    default: return;
    }
    // Each item has two children and the text is the second: item 0 writes child 1, item 3 child
    // 7.
    SetChildText(gEpaItemGrid, 2 * item + 1, text, nullptr);
}

void Page_VisualisationEPA::OnPhasorTimer(HostWindow*, uint32_t id) {
    // Covers the whole tick, and ReadEpaViewSettings locks the mutex again inside it, so nested
    // locking on one thread must work.
    OsMutexLock data(gDataMutex, kTickWaitMs);
    if (!data.held()) return;
    const EpaViewSettings s = ReadEpaViewSettings(kTickWaitMs);
    if (!s.read || !PageTimerRuns(id, s)) return;
    auto* page = dynamic_cast<Page_VisualisationEPA*>(gVisuEpaPage.Get());
    if (!page) return;
    // The phases are computed here just when the phasors are shown, and before the arrows that use
    // them.
    if (s.views[kEpaViewPhasors] == 1) {
        ComputePhaseShifts();
        ComputePhaseAngles();
        TurnPhasorArrows(gEpaPhasorGrid, s.networkType);
    }
    if (s.views[kEpaViewScope] == 1) {
        // The size is measured first, because the scope is drawn only once its width is known and
        // no stored view is selected.
        page->MeasureScopeSize();
        if (gEpaScopeWidth > 0.0f && gChartStoredView == 0) UpdateEpaViews();
    }
}

void Page_VisualisationEPA::OnValuesTimer(HostWindow*, uint32_t id) {
    OsMutexLock data(gDataMutex, kTickWaitMs);
    if (!data.held()) return;
    const EpaViewSettings s = ReadEpaViewSettings(kTickWaitMs);
    // Without a real copy of the settings the tick ends here and the timer stays alive.
    if (!s.read || !PageTimerRuns(id, s)) return;
    auto* page = dynamic_cast<Page_VisualisationEPA*>(gVisuEpaPage.Get());
    if (!page) return;
    if (s.views[kEpaViewPhasors] == 1) WriteValueTexts(gEpaValueGrid, s);
    if (s.views[kEpaViewItems] == 1)
        for (int i = 0; i < std::min<int>(s.itemCount, kEpaShownItems); ++i) ShowItemValue(i);
    // Uses the same copy of the settings as the texts above, whereas ShowItemValue reads its own
    // for each item.
    if (s.views[kEpaViewHarmonics] == 1) WriteHarmonics(page, s);
}
