#include "ui/channels/page_voie.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

int32_t gOverviewGroup = 0;
uint8_t gSamplingDialogChannel = 0;

namespace {

constexpr int kAnalogPage = 14;
constexpr int kTypeWindow = 21;
constexpr int kFilterWindow = 22;
constexpr int kFunctionWindow = 23;
constexpr int kSpecialTypeWindow = 65;
constexpr int kSamplingPeriodWindow = 68;
constexpr int kFirstSpecialChannel = 200;
constexpr int kFirstFunctionChannel = 204;
constexpr int kNameShown = 26;
constexpr uint32_t kNormalTextColour = 0xDCDCDC;

enum Row { kName, kType, kFilter, kAveraging, kFunction, kRange, kZero, kMaximum, kMinimum, kThreshold1, kThreshold2 };

const TextEntry kCaptions[kOverviewRows] = {kTxtChNom,    kTxtChType,   kTxtChFiltre, kTxtChTpsMoyennage,
                                            kTxtChFonction, kTxtChCalibre, kTxtChZero, kTxtChMax,
                                            kTxtChMin,    kTxtChSeuilS1, kTxtChSeuilS2};
const float kMinimumSpans[] = {0.001f, 0.001f, 5, 5, 10, 10, 1000, 5, 100, 20};

std::u16string Wide(const char* text) { return WideText(text); }
std::string ReadingText(int channel, double value, const char* unit) { return ChannelReadingText(channel, value, unit); }
std::string UnitOf(int channel) { return ChannelUnitText(channel); }
std::string ShownName(int channel) { return ShownChannelName(channel, kNameShown); }

std::u16string WiringText(int channel) {
    switch (gSetup.ptWires[channel]) {
    case 0: {
        char number[32];
        std::snprintf(number, sizeof number, " %4.2f ", gSetup.ptResistance[channel] / 100.0);
        return Wide(TrVariant(kTxtChFils, 0)) + Wide(number) + u"\u03a9";
    }
    case 1: return Wide(TrVariant(kTxtChFils, 1));
    default: return u"";
    }
}

class Page_Voie;
Page_Voie* gShownOverview = nullptr;

}  // namespace

int OverviewGroupAfter(int group, bool right, int moduleCount, bool tenInputs) {
    const int modules = moduleCount < 1 ? 1 : moduleCount > 10 ? 10 : moduleCount;
    if (tenInputs) {
        // Each module has one group of ten inputs, the even one: paging
        // walks the modules found, then the special channels.
        const int last = 2 * (modules - 1);
        if (right) {
            if (group == kOverviewSpecialGroup) return 0;
            const int next = (group / 2) * 2 + 2;
            return group >= 0 && next <= last ? next : kOverviewSpecialGroup;
        }
        if (group == 0) return kOverviewSpecialGroup;
        if (group == kOverviewSpecialGroup) return last;
        if (group > 0 && group < kOverviewSpecialGroup) return group % 2 ? group - 1 : group - 2;
        return 0;
    }
    if (right) {
        if (group >= 0 && group + 1 < 2 * modules) return group + 1;
        return group == kOverviewSpecialGroup ? 0 : kOverviewSpecialGroup;
    }
    if (group >= 1 && group <= 19) return group - 1;
    if (group == 0) return kOverviewSpecialGroup;
    if (group == kOverviewSpecialGroup) return 2 * modules - 1;
    return 0;
}

float MinimumSpanOfType(uint8_t type) { return type < 10 ? kMinimumSpans[type] : kMinimumSpans[0]; }

float ShownMaximum(float span, float centre, int8_t zeroPercent) {
    return centre + span * (100.0f - static_cast<float>(zeroPercent)) / 200.0f;
}

float ShownMinimum(float span, float centre, int8_t zeroPercent) {
    return (centre - span) + span * (100.0f - static_cast<float>(zeroPercent)) / 200.0f;
}

void SpanForMaximum(float v, float span, float centre, int8_t zeroPercent, float minimumSpan, float* newSpan,
                    float* newCentre) {
    const float share = (100.0f - static_cast<float>(zeroPercent)) / 200.0f;
    float lo = (centre - span) + span * share;
    if (std::fabs(v - lo) < minimumSpan) lo = v - minimumSpan;
    *newSpan = v - lo;
    *newCentre = v - *newSpan * share;
}

void SpanForMinimum(float v, float span, float centre, int8_t zeroPercent, float minimumSpan, float* newSpan,
                    float* newCentre) {
    const float share = (100.0f - static_cast<float>(zeroPercent)) / 200.0f;
    float hi = centre + span * share;
    if (std::fabs(hi - v) < minimumSpan) hi = v + span;
    *newSpan = hi - v;
    *newCentre = (v + *newSpan) - *newSpan * share;
}

std::u16string OverviewTypeText(int channel) {
    if (channel < 0 || channel >= kAnalogChannelSlots) return u"";
    const bool rms = gSetup.SubKind[channel] == 1;
    switch (gSetup.ChannelType[channel]) {
    case 0: return rms ? Wide(Tr(kTxtChTension)) + u" " + Wide(Tr(kTxtChRms)) : Wide(Tr(kTxtChTension));
    case 1: {
        const std::u16string shunt = Wide(ReadingText(channel, gSetup.shunt[channel], "").c_str());
        return Wide(Tr(kTxtChCourant)) + (rms ? Wide(Tr(kTxtChRms)) : u"") + u" (shunt " + shunt + u"\u03a9)";
    }
    case 2: return Wide(Tr(kTxtChPt100)) + u" " + WiringText(channel);
    case 3: {
        const char16_t shown[2] = {ThermocoupleLetter(gSetup.thermocouple[channel]), 0};
        return Wide(Tr(kTxtChTh)) + u" " + shown + u" " +
               Wide(TrVariant(kTxtChCompense, gSetup.compensationSF[channel] == 0 ? 0 : 1));
    }
    case 4: return Wide(Tr(kTxtChFrequence));
    case 6: return Wide(Tr(kTxtChCompteur));
    case 7: return Wide(Tr(kTxtChPt1000)) + u" " + WiringText(channel);
    case 8: return Wide(Tr(kTxtChResistance));
    case 9: return Wide(Tr(kTxtChPwm));
    default: return u"";  // conductance and unknown types have no text of their own
    }
}

std::u16string OverviewFunctionText(int channel) {
    if (channel < 0 || channel >= kAnalogChannelSlots) return u"";
    const uint8_t law = gSetup.function[channel];
    if (law == 0) return Wide(Tr(kTxtSans));
    if (law == 1) return Wide(Tr(kTxtChChangement)) + u" " + Wide(Tr(kTxtChUnite));
    const char16_t* formula = ScalingLawFormula(law);
    return formula ? formula : u"";
}

namespace {

class Page_Voie : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_Voie() override {
        if (gShownOverview == this) gShownOverview = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT bound = BindElements();
        if (grdPgVoies) grdPgVoies->AddLoadedEventHandler(CreateDelegate(this, &Page_Voie::OnPageEvent));
        for (auto& head : btngrdVoies_heads) HookClick(head, &Page_Voie::OnCellClick);
        for (auto& cell : btngrdVoies_cells) HookClick(cell, &Page_Voie::OnCellClick);
        for (auto& dot : elpgrdVoies_dots)
            if (dot) dot->AddMouseLeftButtonDownEventHandler(CreateDelegate(this, &Page_Voie::OnDotPressed));
        HookClick(btngrdLeft, &Page_Voie::OnLeftClick);
        HookClick(btngrdRight, &Page_Voie::OnRightClick);
        for (int k = 0; k < kOverviewRows; ++k) {
            SetChildText(grdVoies, kOverviewLeftCaptionFirst + k, Tr(kCaptions[k]), nullptr);
            SetChildText(grdVoies, kOverviewRightCaptionFirst + k, Tr(kCaptions[k]), nullptr);
        }
        gOverviewGroup = gActiveChannel <= 203 ? gActiveChannel / 10 : 0;
        gShownOverview = this;
        RefreshDots();
        RefreshColumns();
        return bound;
    }

    HRESULT BindElements() {
        HRESULT hr = CustomUserControl::BindElements("grdPgVoies", &grdPgVoies, "grdVoies", &grdVoies);
        char name[32];
        for (int c = 0; c < kOverviewColumns; ++c) {
            std::snprintf(name, sizeof name, "btngrdVoies_%d", 60 + c);
            if (FAILED(FindElement(name, &btngrdVoies_heads[c]))) hr = E_FAIL;
        }
        for (int c = 0; c < kOverviewColumns; ++c) {
            std::snprintf(name, sizeof name, "elpgrdVoies_%d", 70 + c);
            if (FAILED(FindElement(name, &elpgrdVoies_dots[c]))) hr = E_FAIL;
        }
        for (int i = 0; i < kOverviewColumns * kOverviewRows; ++i) {
            std::snprintf(name, sizeof name, "btngrdVoies_%d", 80 + i);
            if (FAILED(FindElement(name, &btngrdVoies_cells[i]))) hr = E_FAIL;
        }
        if (FAILED(CustomUserControl::BindElements("btngrdLeft", &btngrdLeft, "btngrdRight", &btngrdRight,
                                                   "usrStatusVoies", &usrStatusVoies)))
            hr = E_FAIL;
        return hr;
    }

    void RefreshDots() {
        for (int c = 0; c < kOverviewColumns; ++c) {
            const int ch = 10 * gOverviewGroup + c;
            if (ch >= 0 && ch < kChannelBrushCount)
                SetChildFill(grdVoies, kOverviewDotFirst + c, gChannelBrushes[ch].Get(), 0);
        }
    }

    void RefreshColumns() {
        // The link and the tick write the setup under the data lock; a busy
        // lock skips this refresh rather than hold the screen.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        for (int c = 0; c < kOverviewColumns; ++c) {
            const int ch = 10 * gOverviewGroup + c;
            if (ch >= kFirstFunctionChannel || ch < 0) {
                ClearColumn(ch);
                continue;
            }
            SetChildText(grdVoies, kOverviewHeadFirst + c, ChannelLabelText(ch).c_str(), nullptr);
            SetChildText(grdVoies, Cell(kName, c), ShownName(ch).c_str(), nullptr);
            ShowTypeCell(c);
            const bool special = ch >= kFirstSpecialChannel;
            char text[64] = "";
            if (!special) {
                if (gSetup.filtreEnable[ch]) std::snprintf(text, sizeof text, "%.2f Hz", gSetup.filter[ch]);
            }
            SetChildText(grdVoies, Cell(kFilter, c),
                         special ? "" : gSetup.filtreEnable[ch] ? text : TrVariant(kTxtChSansFiltre, 0), nullptr);
            text[0] = 0;
            const int averagingMs = special ? -1 : AveragingTimeMs(ch);
            if (averagingMs >= 0) std::snprintf(text, sizeof text, "%d ms", averagingMs);
            SetChildText(grdVoies, Cell(kAveraging, c), text, nullptr);
            ShowFunctionCell(c);
            const std::string unit = UnitOf(ch);
            const float span = gSetup.range[ch], centre = gSetup.zeroPosition[ch];
            const int8_t z = gSetup.positionEcran[ch];
            SetChildText(grdVoies, Cell(kRange, c), ReadingText(ch, span, unit.c_str()).c_str(), nullptr);
            SetChildText(grdVoies, Cell(kZero, c), ReadingText(ch, centre, unit.c_str()).c_str(), nullptr);
            SetChildText(grdVoies, Cell(kMaximum, c), ReadingText(ch, ShownMaximum(span, centre, z), unit.c_str()).c_str(),
                         nullptr);
            SetChildText(grdVoies, Cell(kMinimum, c), ReadingText(ch, ShownMinimum(span, centre, z), unit.c_str()).c_str(),
                         nullptr);
            ShowThresholdCells(c);
        }
    }

    void ClearColumn(int channel) {
        const int c = channel - 10 * gOverviewGroup;
        if (c < 0 || c >= kOverviewColumns) return;
        SetChildText(grdVoies, kOverviewHeadFirst + c, "", nullptr);
        for (int k = 0; k < kOverviewRows; ++k) SetChildText(grdVoies, Cell(k, c), "", nullptr);
    }

    void ShowTypeCell(int c) { SetChildString(grdVoies, Cell(kType, c), OverviewTypeText(10 * gOverviewGroup + c).c_str()); }
    void ShowFunctionCell(int c) {
        SetChildString(grdVoies, Cell(kFunction, c), OverviewFunctionText(10 * gOverviewGroup + c).c_str());
    }
    void ShowThresholdCells(int c) {
        const int ch = 10 * gOverviewGroup + c;
        if (ch < 0 || ch >= kFirstFunctionChannel) return;
        const std::string unit = UnitOf(ch);
        for (int k = 0; k < 2; ++k) {
            const float level = k == 0 ? gSetup.Thresholds[ch].S1 : gSetup.Thresholds[ch].S2;
            const bool shown = (k == 0 ? gSetup.ThresholdEnables[ch].S1Enable : gSetup.ThresholdEnables[ch].S2Enable) == 1;
            const int cell = Cell(kThreshold1 + k, c);
            SetChildText(grdVoies, cell, ReadingText(ch, level, unit.c_str()).c_str(), nullptr);
            if (shown && !IsValueInView(ch, k))
                SetChildTextColour(grdVoies, cell, gStatusLightRedBrush.Get(), 0);
            else
                SetChildTextColour(grdVoies, cell, nullptr, kNormalTextColour);
            SetChildOpacity(grdVoies, cell, shown ? 1.0f : 0.5f);
        }
    }

    // ------------------------------------------------------------ touches

    HRESULT OnPageEvent(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return !sender || !args ? E_INVALIDARG : S_OK;
    }

    HRESULT OnLeftClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return Page(sender, args, false); }
    HRESULT OnRightClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return Page(sender, args, true); }
    HRESULT Page(IXRDependencyObject* sender, XRRoutedEventArgs* args, bool right) {
        gOverviewGroup = OverviewGroupAfter(gOverviewGroup, right, gModuleCount, gTenChannelVariant.load() != 0);
        RefreshDots();
        RefreshColumns();
        return !sender || !args ? E_INVALIDARG : E_NOTIMPL;
    }

    // The dots lie at table positions 120-129, where no channel's colour
    // window is opened from: the colour is changed on the channel's page.
    HRESULT OnDotPressed(IXRDependencyObject* sender, XRMouseButtonEventArgs* args) {
        return !sender || !args ? E_INVALIDARG : S_OK;
    }

    HRESULT OnCellClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (RejectIfRunningPopup()) return S_OK;
        const int p = IndexInParent(sender);
        int row = -1, column;
        if (p >= kOverviewHeadFirst && p < kOverviewHeadFirst + kOverviewColumns) {
            column = p - kOverviewHeadFirst;
        } else if (p >= kOverviewCellFirst && p < kOverviewCellFirst + kOverviewColumns * kOverviewRows) {
            row = (p - kOverviewCellFirst) / kOverviewColumns;
            column = (p - kOverviewCellFirst) % kOverviewColumns;
        } else {
            return S_OK;
        }
        const int ch = 10 * gOverviewGroup + column;
        if (ch < 0 || ch >= kFirstFunctionChannel) return S_OK;
        gActiveChannel = static_cast<uint8_t>(ch);
        const bool special = ch >= kFirstSpecialChannel;
        const std::string label = ChannelLabelText(ch);
        switch (row) {
        case -1: ShowPage(kAnalogPage); break;
        case kName: {
            char prompt[kTextKeypadPromptLength];
            std::snprintf(prompt, sizeof prompt, "%s %s %s", Tr(kTxtChNom), Tr(kTxtVoie), label.c_str());
            OpenTextKeypad(prompt, ShownName(ch).c_str(), kNameShown, &Page_Voie::OnNameEntered);
            break;
        }
        case kType: OpenDialogForAnswer(special ? kSpecialTypeWindow : kTypeWindow, &Page_Voie::OnWindowClosed); break;
        case kFilter:
            if (!special) OpenDialogForAnswer(kFilterWindow, &Page_Voie::OnWindowClosed);
            break;
        case kAveraging:
            if (!special) {
                gSamplingDialogChannel = static_cast<uint8_t>(ch);
                OpenDialogForAnswer(kSamplingPeriodWindow, &Page_Voie::OnWindowClosed);
            }
            break;
        case kFunction: OpenDialogForAnswer(kFunctionWindow, &Page_Voie::OnWindowClosed); break;
        case kRange:
            OpenValueKeypad(Tr(kTxtChKeypadCalibre), "", label, std::fabs(gSetup.range[ch]), true, &Page_Voie::OnRangeEntered);
            break;
        case kZero:
            OpenValueKeypad(Tr(kTxtChKeypadZero), "", label, gSetup.zeroPosition[ch], false, &Page_Voie::OnZeroEntered);
            break;
        case kMaximum:
            OpenValueKeypad(Tr(kTxtChMax), "", label,
                            ShownMaximum(gSetup.range[ch], gSetup.zeroPosition[ch], gSetup.positionEcran[ch]), false,
                            &Page_Voie::OnMaximumEntered);
            break;
        case kMinimum:
            OpenValueKeypad(Tr(kTxtChMin), "", label,
                            ShownMinimum(gSetup.range[ch], gSetup.zeroPosition[ch], gSetup.positionEcran[ch]), false,
                            &Page_Voie::OnMinimumEntered);
            break;
        case kThreshold1:
            OpenValueKeypad(Tr(kTxtChSeuilS), "1", label, gSetup.Thresholds[ch].S1, false, &Page_Voie::OnThreshold1Entered);
            break;
        case kThreshold2:
            OpenValueKeypad(Tr(kTxtChSeuilS), "2", label, gSetup.Thresholds[ch].S2, false, &Page_Voie::OnThreshold2Entered);
            break;
        default: break;
        }
        return S_OK;
    }

    // The keypad's title "<what><n> Voie <label>", its sign and magnitude.
    static void OpenValueKeypad(const char* what, const char* number, const std::string& label, double value,
                                bool positiveOnly, DialogAnswered done) {
        char title[sizeof gNumericEntry.title];
        std::snprintf(title, sizeof title, "%s%s %s %s", what, number, Tr(kTxtVoie), label.c_str());
        OpenChannelValueKeypad(title, value, positiveOnly, done);
    }

    // ------------------------------------------------------ close handlers

    static void OnNameEntered() {
        char entered[kTextKeypadTextLength];
        if (!TakeTextKeypadText(entered, sizeof entered)) return;
        char name[kChannelNameLength];
        std::memset(name, ' ', sizeof name);
        const size_t n = std::strlen(entered) < sizeof name ? std::strlen(entered) : sizeof name;
        std::memcpy(name, entered, n);
        if (n < sizeof name) name[n] = 0;
        const int ch = gActiveChannel;
        if (ch < kChannelSlots) CopyLocked(gSetup.ChannelName[ch], name, sizeof name);
        QueueApply();
        Redraw();
    }

    // The windows that change a setting themselves: the channel is
    // repaired and the table redrawn.
    static void OnWindowClosed() {
        ValidateActiveChannel();
        Redraw();
    }

    static void OnRangeEntered() { StoreEntered(&SetupRange); }
    static void OnZeroEntered() { StoreEntered(&SetupCentre); }
    static void OnThreshold1Entered() { StoreEntered(&SetupThreshold1); }
    static void OnThreshold2Entered() { StoreEntered(&SetupThreshold2); }
    static void OnMaximumEntered() { StoreLimit(true); }
    static void OnMinimumEntered() { StoreLimit(false); }

    static float* SetupRange(int ch) { return &gSetup.range[ch]; }
    static float* SetupCentre(int ch) { return &gSetup.zeroPosition[ch]; }
    static float* SetupThreshold1(int ch) { return &gSetup.Thresholds[ch].S1; }
    static float* SetupThreshold2(int ch) { return &gSetup.Thresholds[ch].S2; }

    static void StoreEntered(float* (*field)(int)) {
        const int ch = gActiveChannel;
        if (gNumericEntry.result != 1 || ch >= kFirstFunctionChannel) return;
        SetLockedFloat(field(ch), gNumericEntry.value);
        FinishValueEntry();
    }

    // The entered limit becomes a span and centre that keep the other limit.
    static void StoreLimit(bool maximum) {
        const int ch = gActiveChannel;
        if (gNumericEntry.result != 1 || ch >= kFirstFunctionChannel) return;
        const float v = static_cast<float>(gNumericEntry.value);
        float span, centre;
        (maximum ? SpanForMaximum : SpanForMinimum)(v, gSetup.range[ch], gSetup.zeroPosition[ch],
                                                    gSetup.positionEcran[ch],
                                                    MinimumSpanOfType(gSetup.ChannelType[ch]), &span, &centre);
        SetSharedWord(&gSetup.range[ch], span);
        SetSharedWord(&gSetup.zeroPosition[ch], centre);
        FinishValueEntry();
    }

    static void FinishValueEntry() {
        ValidateActiveChannel();
        QueueApply();
        Redraw();
    }

    static void ValidateActiveChannel() {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held() && gActiveChannel < kFirstFunctionChannel) ValidateChannelSettingsIn(gActiveChannel, gSetup);
    }

    static void QueueApply() {
        PostUiAction(CommitSetupRecord);
        PostUiAction(ApplyChannelSettingsLocked);
    }

    static void Redraw() {
        if (gShownOverview) gShownOverview->RefreshColumns();
    }

    int Cell(int row, int column) const { return 10 * row + column; }

    template <class Handler>
    void HookClick(const XRPtr<IXRButton>& button, Handler handler) {
        if (button) button->AddClickEventHandler(CreateDelegate(this, handler));
    }

    XRPtr<IXRGrid> grdPgVoies;
    XRPtr<IXRGrid> grdVoies;
    XRPtr<IXRButton> btngrdVoies_heads[kOverviewColumns];
    XRPtr<IXREllipse> elpgrdVoies_dots[kOverviewColumns];
    XRPtr<IXRButton> btngrdVoies_cells[kOverviewColumns * kOverviewRows];
    XRPtr<IXRButton> btngrdLeft;
    XRPtr<IXRButton> btngrdRight;
    XRPtr<IXRUIElement> usrStatusVoies;
};

}  // namespace

CustomUserControl* MakePageVoie(const UserControlClass& type) { return new (std::nothrow) Page_Voie(type); }
