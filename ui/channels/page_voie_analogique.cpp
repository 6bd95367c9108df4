#include "ui/channels/page_voie_analogique.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/frame_records.h"
#include "acquisition/pulse_inputs.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/string_utils.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/channels/page_voie.h"
#include "ui/chart/dialogs/wnd_calibre.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

Page_VoieAnalogique* gVoieAnalogiquePage = nullptr;

namespace {
constexpr int kFirstSpecialChannel = 200;
constexpr int kFirstFunctionChannel = 204;
constexpr uint8_t kLastScalingLaw = 8;
constexpr size_t kLiveLineLength = 99;
constexpr uint32_t kLiveValueWaitMs = 20;
constexpr size_t kFormulaLength = 99;
constexpr int kNameLength = 26;
constexpr float kRpmFactor = 60.0f;

// The windows the page opens.
constexpr int32_t kTypeWindow = 21;
constexpr int32_t kFilterWindow = 22;
constexpr int32_t kFunctionWindow = 23;
constexpr int32_t kSensorWindow = 27;
constexpr int32_t kFormulaWindow = 30;
constexpr int32_t kCopyWindow = 60;
constexpr int32_t kCopyWindowTenInputs = 70;
constexpr int32_t kSpecialTypeWindow = 65;
constexpr int32_t kSamplingPeriodWindow = 68;

// Positions in the sections' grids.
enum HeaderChild { kShortName = 0, kNameBox = 1, kNameButton = 2, kColourButton = 3, kThicknessText = 4,
                   kThicknessLine = 5, kThinner = 6, kThicker = 7 };
enum TypeChild { kPlainPicture = 0, kProbePicture = 1, kTypeButton = 4, kSensorButton = 5, kFilterButton = 6,
                 kResetButton = 7, kRpmButton = 8, kAveragingButton = 9 };
enum RangeChild { kRangeButton = 1, kZeroButton = 3, kPositionText = 4, kPositionButton = 5, kPositionDown = 6,
                  kPositionUp = 7 };
enum StatusChild { kScaleLine = 1, kTopText = 2, kCentreText = 3, kBottomText = 4, kThresholdLine = 5,
                   kDescription = 8, kWarningPicture = 9, kWarningText = 10 };
enum FunctionChild { kLawButton = 1, kCopyButton = 2 };

// The channel the page shows: gActiveChannel, which the opener set; one
// past the setup's channels (the logic word) reads as A1 rather than past
// the arrays.
int ShownChannel() { return gActiveChannel < kChannelSlots ? gActiveChannel : 0; }

IXRSolidColorBrush* ChannelBrush(int channel) {
    return channel >= 0 && channel < kChannelBrushCount ? gChannelBrushes[channel].Get() : nullptr;
}

std::string Reading(int channel, double value) {
    return ChannelReadingText(channel, value, ChannelUnitText(channel).c_str());
}

float& ThresholdLevel(int channel, int i) {
    return i == 0 ? gSetup.Thresholds[channel].S1 : gSetup.Thresholds[channel].S2;
}
uint8_t& ThresholdShown(int channel, int i) {
    return i == 0 ? gSetup.ThresholdEnables[channel].S1Enable : gSetup.ThresholdEnables[channel].S2Enable;
}

// The setup's fields read on this thread while the link or the tick may be
// writing them: under the data lock, with the wait of every reader of the
// screens, since the main loop gives it back before any medium work.
class SetupReadLock : public OsMutexLock {
public:
    SetupReadLock() : OsMutexLock(gDataMutex, kDataMutexWaitMs) {}
};

// Queues the commit and the application of gActiveChannel unless they are
// waiting already: every click here asks for both and the queue holds
// three actions.
void QueueCommitAndApply() { QueueChannelApplyOnce(); }

// The channel's settings repaired on the setup itself, under the data lock
// the acquisition reads them under.
void ValidateShownChannel() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (hold.held()) ValidateChannelSettingsIn(ShownChannel(), gSetup);
}

}  // namespace

std::u16string AnalogFunctionFormula(int channel) {
    if (channel < kFirstFunctionChannel || channel >= kChannelSlots) return u"";
    const int k = channel - kFirstFunctionChannel;
    static const char* const kOperators[] = {"+", "-", "x", "/"};
    const uint8_t op = gSetup.func_operation[k];
    const std::string a = ThreeDecimalsTrimmed(gSetup.coeffFoncA[channel]);
    const std::string b = ThreeDecimalsTrimmed(gSetup.coeffFoncB[channel]);
    const std::string c = ThreeDecimalsTrimmed(gSetup.coeffFoncC[channel]);
    const uint8_t sourceA = gSetup.func_chX[k], sourceB = gSetup.func_chY[k];
    const std::string nameA = sourceA < kChannelSlots ? ChannelLabelText(sourceA) : "?";
    const std::string nameB = sourceB < kChannelSlots ? ChannelLabelText(sourceB) : "?";
    char text[kFormulaLength + 1];
    const char* voie = Tr(kTxtVoie);
    if (gSetup.coeffFoncB[channel] != 0)
        std::snprintf(text, sizeof text, "%s*%s %s %s %s*%s %s + %s", a.c_str(), voie, nameA.c_str(),
                      op < 4 ? kOperators[op] : "?", c.c_str(), voie, nameB.c_str(), b.c_str());
    else
        std::snprintf(text, sizeof text, "%s*%s %s %s %s*%s %s", a.c_str(), voie, nameA.c_str(),
                      op < 4 ? kOperators[op] : "?", c.c_str(), voie, nameB.c_str());
    return WideText(text);
}

void ToggleRpmDisplay(int ch) {
    if (ch < 0 || ch >= kAnalogChannelSlots) return;
    // The tick converts with these fields: the whole change is made under
    // the data lock so that no frame sees half of it.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return;
    const bool on = gSetup.function[ch] == 2 && gSetup.coeffFoncA[ch] == kRpmFactor && gSetup.coeffFoncB[ch] == 0;
    const auto convert = [on](float& value) { value = on ? value / kRpmFactor : value * kRpmFactor; };
    if (on) {
        gSetup.function[ch] = 0;
        gSetup.formatISO[ch] = 0;
    } else {
        gSetup.function[ch] = 2;
        gSetup.coeffFoncA[ch] = kRpmFactor;
        gSetup.coeffFoncB[ch] = 0;
        gSetup.formatISO[ch] = 2;
        char unit[kUnitTextLength] = {};
        std::snprintf(unit, sizeof unit, "%s", Tr(kTxtCpTrMin));
        std::memcpy(gSetup.UnitText[ch], unit, sizeof unit);
    }
    convert(gSetup.zeroPosition[ch]);
    convert(gSetup.range[ch]);
    gSetup.positionEcran[ch] = -100;
    convert(gSetup.Thresholds[ch].S1);
    convert(gSetup.Thresholds[ch].S2);
}

class Page_VoieAnalogique : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_VoieAnalogique() override {
        if (gVoieAnalogiquePage == this) gVoieAnalogiquePage = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT bound = BindElements();
        HookHandlers();
        const bool tenInputs = gTenChannelVariant.load() != 0;
        if (usrBargraph10ChannelsConfig) SetElementVisible(usrBargraph10ChannelsConfig.Get(), tenInputs ? 1 : 0);
        if (usrBargraphVoieAnalogique) SetElementVisible(usrBargraphVoieAnalogique.Get(), tenInputs ? 0 : 1);
        SetChildText(grdCalibreVoie, 0, Tr(kTxtChCalibre), nullptr);
        SetChildText(grdCalibreVoie, 2, Tr(kTxtChCalibreZero), nullptr);
        SetChildText(grdTypeVoie, kSensorButton, Tr(kTxtChCapteurExterne), nullptr);
        SetChildText(grdTypeVoie, kResetButton, Tr(kTxtChInitialisation), nullptr);
        SetChildText(grdTypeVoie, kRpmButton, Tr(kTxtCpTrMin), nullptr);
        SetChildText(grdSeuilVoie, 0, Tr(kTxtChTraceS1), nullptr);
        SetChildText(grdSeuilVoie, 2, Tr(kTxtCpTraceS2), nullptr);
        SetChildText(grdSeuilVoie, 4, Tr(kTxtChValidationVoie), nullptr);
        SetChildText(grdFonctionVoie, 0, Tr(kTxtChFonction), nullptr);
        SetChildText(grdFonctionVoie, kCopyButton, Tr(kTxtCpCopierVers), nullptr);
        if (gBackgroundBrush) SetChildFill(grdStatusVoie, 0, gBackgroundBrush.Get(), 0);
        const int ch = ShownChannel();
        // A law the page has no coefficients for reads as none; the
        // acquisition thread reads the law, so the store takes the lock.
        if (ch < kFirstFunctionChannel) {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held() && gSetup.function[ch] > kLastScalingLaw) gSetup.function[ch] = 0;
        }
        ShowValidation();
        ShowHeader();
        ShowThickness();
        ShowInputType();
        ShowFunction();
        ShowAveragingTime();
        ShowRangeAndZero();
        ShowPosition();
        ShowThresholds();
        ShowStatusPanel();
        ShowCoefficients();
        gVoieAnalogiquePage = this;
        SetUiTimer(kTimerAnalogChannelRefresh, kAnalogChannelRefreshMs, OnAnalogChannelRefreshTimer);
        return bound;
    }

    HRESULT BindElements() {
        HRESULT hr = CustomUserControl::BindElements(
            "grdPgVoie", &grdPgVoie, "grdPersoVoie", &grdPersoVoie, "btngrdPersoVoie_2", &btngrdPersoVoie_2,
            "btngrdPersoVoie_3", &btngrdPersoVoie_3, "rbtngrdPersoVoie_6", &rbtngrdPersoVoie_6, "rbtngrdPersoVoie_7",
            &rbtngrdPersoVoie_7, "grdTypeVoie", &grdTypeVoie);
        char name[32];
        for (int i = 0; i < 6; ++i) {
            std::snprintf(name, sizeof name, "btngrdTypeVoie_%d", 4 + i);
            if (FAILED(FindElement(name, &btngrdTypeVoie[i]))) hr = E_FAIL;
        }
        if (FAILED(CustomUserControl::BindElements(
                "grdTypeFonction", &grdTypeFonction, "btngrdTypeFonction_0", &btngrdTypeFonction_0, "grdCalibreVoie",
                &grdCalibreVoie, "btngrdCalibreVoie_1", &btngrdCalibreVoie_1, "btngrdCalibreVoie_3",
                &btngrdCalibreVoie_3, "btngrdCalibreVoie_5", &btngrdCalibreVoie_5, "rbtngrdCalibreVoie_6",
                &rbtngrdCalibreVoie_6, "rbtngrdCalibreVoie_7", &rbtngrdCalibreVoie_7, "grdSeuilVoie", &grdSeuilVoie,
                "chkSeuilVoie_0", &chkSeuilVoie_0, "btnSeuilVoie_1", &btnSeuilVoie_1, "chkSeuilVoie_2",
                &chkSeuilVoie_2, "btnSeuilVoie_3", &btnSeuilVoie_3, "chkSeuilVoieValidation_4",
                &chkSeuilVoieValidation_4)))
            hr = E_FAIL;
        if (FAILED(CustomUserControl::BindElements(
                "grdFonctionVoie", &grdFonctionVoie, "btnFonctionVoie_1", &btnFonctionVoie_1, "btnFonctionVoie_2",
                &btnFonctionVoie_2, "grdCoefFonctionVoie", &grdCoefFonctionVoie, "grdStatusVoie", &grdStatusVoie,
                "pthgrdStatusVoie_1", &pthgrdStatusVoie_1, "usrBargraphVoieAnalogique", &usrBargraphVoieAnalogique,
                "usrBargraph10ChannelsConfig", &usrBargraph10ChannelsConfig, "usrStatusVoieAnalogique",
                &usrStatusVoieAnalogique)))
            hr = E_FAIL;
        return hr;
    }

    // A missing element is skipped: the others keep their handlers.
    void HookHandlers() {
        for (IXRButtonBase* b : {static_cast<IXRButtonBase*>(btngrdPersoVoie_2.Get()),
                                 static_cast<IXRButtonBase*>(btngrdPersoVoie_3.Get()),
                                 static_cast<IXRButtonBase*>(rbtngrdPersoVoie_6.Get()),
                                 static_cast<IXRButtonBase*>(rbtngrdPersoVoie_7.Get())})
            Hook(b, &Page_VoieAnalogique::OnHeaderButton);
        for (auto& b : btngrdTypeVoie) Hook(b.Get(), &Page_VoieAnalogique::OnTypeButton);
        Hook(btngrdTypeFonction_0.Get(), &Page_VoieAnalogique::OnFormulaButton);
        for (IXRButtonBase* b : {static_cast<IXRButtonBase*>(btngrdCalibreVoie_1.Get()),
                                 static_cast<IXRButtonBase*>(btngrdCalibreVoie_3.Get()),
                                 static_cast<IXRButtonBase*>(btngrdCalibreVoie_5.Get()),
                                 static_cast<IXRButtonBase*>(rbtngrdCalibreVoie_6.Get()),
                                 static_cast<IXRButtonBase*>(rbtngrdCalibreVoie_7.Get())})
            Hook(b, &Page_VoieAnalogique::OnRangeButton);
        Hook(chkSeuilVoie_0.Get(), &Page_VoieAnalogique::OnThresholdLineClick);
        Hook(chkSeuilVoie_2.Get(), &Page_VoieAnalogique::OnThresholdLineClick);
        Hook(btnSeuilVoie_1.Get(), &Page_VoieAnalogique::OnThresholdButton);
        Hook(btnSeuilVoie_3.Get(), &Page_VoieAnalogique::OnThresholdButton);
        Hook(chkSeuilVoieValidation_4.Get(), &Page_VoieAnalogique::OnValidationClick);
        Hook(btnFonctionVoie_1.Get(), &Page_VoieAnalogique::OnFunctionButton);
        Hook(btnFonctionVoie_2.Get(), &Page_VoieAnalogique::OnFunctionButton);
        if (pthgrdStatusVoie_1)
            pthgrdStatusVoie_1->AddSizeChangedEventHandler(
                CreateDelegate(this, &Page_VoieAnalogique::OnStatusPathSized));
        if (grdPgVoie) grdPgVoie->AddLoadedEventHandler(CreateDelegate(this, &Page_VoieAnalogique::OnRootLoaded));
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return sender && args ? S_OK : E_INVALIDARG;
    }

    // The short name and the value, only while the channel is recorded.
    void ShowLiveValue() {
        const uint8_t ch = static_cast<uint8_t>(ShownChannel());
        // The slow pass's value of the channel, which the tick writes under
        // the data lock; a busy lock leaves the line for the next tick.
        uint16_t raw = 0;
        bool recorded = false;
        {
            OsMutexLock hold(gDataMutex, kLiveValueWaitMs);
            if (!hold.held()) return;
            recorded = ChannelSetHas(gSetup.RecordedChannels, ch) != 0;
            raw = gChannelValues[ch];
        }
        if (!recorded) {
            SetChildText(grdStatusVoie, kStatusLiveValueChild, "", nullptr);
            return;
        }
        char label[8] = {}, value[128] = {}, line[kLiveLineLength + 1];
        FormatChannelLabel(label, ch);
        // As the other screens print a current value: its range mark, the
        // value, prefix and unit.
        FormatRawWithLimits(value, ch, raw, 1, 1);
        FormatCut(line, sizeof line, "%s %s", label, value);
        SetChildText(grdStatusVoie, kStatusLiveValueChild, line, nullptr);
    }

    // ------------------------------------------------------------ sections

    void ShowValidation() {
        SetupReadLock lock;
        if (!lock.held()) return;
        SetCheckBoxChecked(chkSeuilVoieValidation_4, ChannelSetHas(gSetup.RecordedChannels, ShownChannel()) ? 1 : 0);
    }

    void ShowHeader() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        SetChildText(grdPersoVoie, kShortName, ChannelLabelText(ch).c_str(), nullptr);
        SetChildText(grdPersoVoie, kNameBox, ShownChannelName(ch, kChannelNameLength).c_str(), nullptr);
        if (IXRSolidColorBrush* brush = ChannelBrush(ch)) SetChildTextColour(grdPersoVoie, kNameBox, brush, 0);
        if (gBackgroundBrush) SetChildTextBoxBackground(grdPersoVoie, kNameBox, gBackgroundBrush.Get(), 0);
    }

    void ShowThickness() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        const int thickness = gSetup.thickness[ch];
        SetChildStrokeThickness(grdPersoVoie, kThicknessLine, static_cast<float>(thickness));
        if (IXRSolidColorBrush* brush = ChannelBrush(ch)) SetChildStroke(grdPersoVoie, kThicknessLine, brush, 0);
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", Tr(kTxtChEpaisseur), thickness);
        SetChildText(grdPersoVoie, kThicknessText, text, nullptr);
    }

    void ShowInputType() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        if (ch >= kFirstFunctionChannel) return;
        const uint8_t type = gSetup.ChannelType[ch];
        // Pictures 0 (plain input) and 1-3 (two-, three-, four-wire probe).
        int picture = kPlainPicture;
        std::u16string wiring;
        const bool probe = type == 2 || type == 7;
        if (probe) {
            const uint8_t wires = gSetup.ptWires[ch];
            picture = wires <= 2 ? kProbePicture + wires : -1;
            if (wires == 0) {
                char number[32];
                std::snprintf(number, sizeof number, "\n%4.2f ", gSetup.ptResistance[ch] / 100.0);
                wiring = WideText(TrVariant(kTxtChFils, 0)) + WideText(number) + u"\u03a9";
            } else if (wires <= 2) {
                wiring = WideText(TrVariant(kTxtChFils, wires));
            }
        } else if (type == 8) {
            picture = kProbePicture;
        } else if (type == 4 || type == 6 || type == 9) {
            picture = -1;
        }
        for (int i = 0; i < 4; ++i) SetChildVisible(grdTypeVoie, i, i == picture ? 1 : 0);
        const bool noFilterOnRms = gSetup.SubKind[ch] == 1;
        std::u16string text;
        int sensor = 0, filter = 0, reset = 0, rpm = 0;
        switch (type) {
        case 0:
            text = WideText(Tr(kTxtChTension));
            sensor = 1;
            filter = noFilterOnRms ? 0 : 1;
            break;
        case 1:
            text = WideText(Tr(kTxtChCourant)) + u"\n(shunt " +
                   WideText(ChannelReadingText(ch, gSetup.shunt[ch], "").c_str()) + u"\u03a9)";
            sensor = 1;
            filter = noFilterOnRms ? 0 : 1;
            break;
        case 2:
        case 7:
            text = WideText(Tr(type == 2 ? kTxtChPt100 : kTxtChPt1000)) + u" " + wiring;
            filter = 1;
            break;
        case 3: {
            const char16_t letter[2] = {ThermocoupleLetter(gSetup.thermocouple[ch]), 0};
            text = WideText(Tr(kTxtChThermocouple)) + u" " + letter + u" " +
                   WideText(TrVariant(kTxtChCompense, gSetup.compensationSF[ch] == 0 ? 0 : 1));
            filter = 1;
            break;
        }
        case 4: text = WideText(Tr(kTxtChFrequence)); rpm = 1; break;
        case 6: text = WideText(Tr(kTxtChCompteur)); reset = 1; break;
        case 8: text = WideText(Tr(kTxtChResistance)); filter = 1; break;
        case 9: text = WideText(Tr(kTxtChPwm)); break;
        default: break;  // conductance and unknown types: no text and no option of another type
        }
        SetChildString(grdTypeVoie, kTypeButton, text.c_str());
        SetChildVisible(grdTypeVoie, kSensorButton, sensor);
        SetChildVisible(grdTypeVoie, kFilterButton, filter);
        SetChildVisible(grdTypeVoie, kResetButton, reset);
        SetChildVisible(grdTypeVoie, kRpmButton, rpm);
        char cutOff[64];
        std::snprintf(cutOff, sizeof cutOff, "%.2f Hz", gSetup.filter[ch]);
        SetChildText(grdTypeVoie, kFilterButton, gSetup.filtreEnable[ch] ? cutOff : TrVariant(kTxtChSansFiltre, 0),
                     nullptr);
    }

    void ShowFunction() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        const bool function = ch >= kFirstFunctionChannel;
        SetElementVisible(grdTypeVoie.Get(), function ? 0 : 1);
        SetElementVisible(grdFonctionVoie.Get(), function ? 0 : 1);
        SetElementVisible(grdTypeFonction.Get(), function ? 1 : 0);
        if (function) {
            SetChildString(grdTypeFonction, 0, AnalogFunctionFormula(ch).c_str());
            return;
        }
        const uint8_t law = gSetup.function[ch];
        std::u16string text;
        if (law == 0)
            text = WideText(Tr(kTxtCpSans));
        else if (law == 1)
            text = WideText(Tr(kTxtChChangementUnite));
        else if (const char16_t* formula = ScalingLawFormula(law))
            text = formula;
        SetChildString(grdFonctionVoie, kLawButton, text.c_str());
    }

    void ShowAveragingTime() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        if (ch >= kFirstSpecialChannel) {
            SetChildVisible(grdTypeVoie, kAveragingButton, 0);
            return;
        }
        SetChildVisible(grdTypeVoie, kAveragingButton, 1);
        char text[128];
        const int ms = AveragingTimeMs(ch);
        if (ms >= 0)
            std::snprintf(text, sizeof text, "%s\n       %d ms", Tr(kTxtChTpsMoyennage), ms);
        else
            std::snprintf(text, sizeof text, "%s", Tr(kTxtChTpsMoyennage));
        SetChildText(grdTypeVoie, kAveragingButton, text, nullptr);
    }

    void ShowRangeAndZero() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        SetChildText(grdCalibreVoie, kRangeButton, Reading(ch, gSetup.range[ch]).c_str(), nullptr);
        SetChildText(grdCalibreVoie, kZeroButton, Reading(ch, gSetup.zeroPosition[ch]).c_str(), nullptr);
    }

    void ShowPosition() {
        SetupReadLock lock;
        if (!lock.held()) return;
        char text[64];
        std::snprintf(text, sizeof text, "%s %d%%", Tr(kTxtChPosition), gSetup.positionEcran[ShownChannel()]);
        SetChildText(grdCalibreVoie, kPositionText, text, nullptr);
    }

    void ShowThresholds() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        for (int i = 0; i < 2; ++i) {
            SetChildText(grdSeuilVoie, 2 * i + 1, Reading(ch, ThresholdLevel(ch, i)).c_str(), nullptr);
            const bool shown = ThresholdShown(ch, i) == 1;
            SetChildChecked(grdSeuilVoie, 2 * i, shown ? 1 : 0);
            SetChildOpacity(grdSeuilVoie, 2 * i + 1, shown ? 1.0f : 0.5f);
        }
    }

    void ShowStatusPanel() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        IXRSolidColorBrush* brush = ChannelBrush(ch);
        if (gForegroundBrush) SetChildStroke(grdStatusVoie, kScaleLine, gForegroundBrush.Get(), 0);
        if (brush)
            for (int child : {int(kTopText), int(kCentreText), int(kBottomText), kStatusLiveValueChild})
                SetChildTextColour(grdStatusVoie, child, brush, 0);
        for (int i = 0; i < 2; ++i) {
            SetChildVisible(grdStatusVoie, kThresholdLine + i, ThresholdShown(ch, i) != 0 ? 1 : 0);
            if (brush) SetChildStroke(grdStatusVoie, kThresholdLine + i, brush, 0);
        }
        std::u16string description;
        if (ch < kFirstFunctionChannel) {
            const uint8_t type = gSetup.ChannelType[ch];
            const bool filtered = gSetup.filtreEnable[ch] != 0;
            // The cut-off the filter is set to, not the name of another one.
            char cutOff[64];
            std::snprintf(cutOff, sizeof cutOff, "%.2f Hz", gSetup.filter[ch]);
            const std::u16string filterName = WideText(filtered ? cutOff : TrVariant(kTxtChSansFiltre, 0));
            const std::u16string band = WideText(Tr(kTxtChBp));
            if (type == 2 || type == 7)
                description = (type == 2 ? u"PT100\n" : u"PT1000\n") + band + u" " + filterName;
            else if (filtered)
                description = u"1 M\u03a9\n" + band + u" " + filterName;
            else
                description = u"1 M\u03a9\n" + band + u" 100kHz\n" + WideText(Tr(kTxtChCalibresSup1V));
        }
        SetChildString(grdStatusVoie, kDescription, description.c_str());
        if (brush) {
            SetChildTextColour(grdStatusVoie, kDescription, brush, 0);
            SetChildTextColour(grdStatusVoie, kWarningText, brush, 0);
        }
        DrawStatusDiagram();
    }

    void DrawStatusDiagram() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        float h = 0;
        if (!pthgrdStatusVoie_1 || FAILED(pthgrdStatusVoie_1->GetActualHeight(&h)) || !(h > 0)) return;
        const float span = gSetup.range[ch], centre = gSetup.zeroPosition[ch];
        const int8_t z = gSetup.positionEcran[ch];
        const float top = ShownMaximum(span, centre, z), bottom = ShownMinimum(span, centre, z);
        SetChildText(grdStatusVoie, kTopText, Reading(ch, top).c_str(), nullptr);
        if (IXRSolidColorBrush* brush = ChannelBrush(ch)) SetChildTextColour(grdStatusVoie, kCentreText, brush, 0);
        SetChildString(grdStatusVoie, kCentreText, (u"\u25ba " + WideText(Reading(ch, centre).c_str())).c_str());
        SetChildText(grdStatusVoie, kBottomText, Reading(ch, bottom).c_str(), nullptr);
        const float y = -h * static_cast<float>(z) / 100.0f;
        SetChildMargin(grdStatusVoie, kCentreText, 10, y, 0, 0);
        SetChildVisible(grdStatusVoie, kTopText, y > -0.82f * h ? 1 : 0);
        SetChildVisible(grdStatusVoie, kBottomText, y >= 0.84f * h ? 0 : 1);
        bool outOfView[2];
        for (int i = 0; i < 2; ++i) {
            const float level = ThresholdLevel(ch, i);
            outOfView[i] = ThresholdShown(ch, i) == 1 && !IsValueInView(ch, i);
            float yi = 10.0f + h * (top - level) / span;
            if (!(yi >= 5.0f)) yi = 5.0f;  // also a span of 0 or a level that is not a number
            if (yi > h + 12.0f) yi = h + 12.0f;
            SetChildMargin(grdStatusVoie, kThresholdLine + i, 10, yi, 0, 0);
        }
        SetChildVisible(grdStatusVoie, kWarningPicture, outOfView[0] || outOfView[1] ? 1 : 0);
        const char* warning = outOfView[0] && outOfView[1] ? TrVariant(kTxtChSeuilsHorsZone, 0)
                              : outOfView[0]               ? TrVariant(kTxtChSeuilsHorsZone, 1)
                              : outOfView[1]               ? TrVariant(kTxtChSeuilsHorsZone, 2)
                                                           : "";
        SetChildText(grdStatusVoie, kWarningText, warning, nullptr);
    }

    void ShowCoefficients() {
        SetupReadLock lock;
        if (!lock.held()) return;
        const int ch = ShownChannel();
        if (ch >= kFirstFunctionChannel) return;
        const uint8_t law = gSetup.function[ch];
        if (law == 0 || law > kLastScalingLaw) {
            SetElementVisible(grdCoefFonctionVoie.Get(), 0);
            return;
        }
        SetElementVisible(grdCoefFonctionVoie.Get(), 1);
        static const char* const kPoints[] = {"X1 :", "X2 :", "Y1 :", "Y2 :"};
        static const char* const kLetters[] = {"a :", "b :", "c :", "d :"};
        // Under the unit change the first row shows X1 beside Y1, the
        // second X2 beside Y2: the line's two points.
        const float points[] = {gSetup.coeffFoncB[ch], gSetup.coeffFoncA[ch], gSetup.coeffFoncC[ch],
                                gSetup.coeffFoncD[ch]};
        const float letters[] = {gSetup.coeffFoncA[ch], gSetup.coeffFoncB[ch], gSetup.coeffFoncC[ch],
                                 gSetup.coeffFoncD[ch]};
        const int pairs = law == 1 || law == 6 ? 4 : law == 4 || law == 7 ? 3 : 2;
        for (int k = 0; k < 4; ++k) {
            char label[64], value[64];
            std::snprintf(label, sizeof label, "%s %s", Tr(kTxtChCoeff), law == 1 ? kPoints[k] : kLetters[k]);
            std::snprintf(value, sizeof value, "%.3f", law == 1 ? points[k] : letters[k]);
            SetChildText(grdCoefFonctionVoie, 2 * k, label, nullptr);
            SetChildText(grdCoefFonctionVoie, 2 * k + 1, value, nullptr);
            SetChildVisible(grdCoefFonctionVoie, 2 * k, k < pairs ? 1 : 0);
            SetChildVisible(grdCoefFonctionVoie, 2 * k + 1, k < pairs ? 1 : 0);
        }
    }

    // ------------------------------------------------------------ touches

    HRESULT OnHeaderButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int ch = ShownChannel();
        int thickness = 0;
        uint32_t colour = 0;
        {
            SetupReadLock lock;
            if (!lock.held()) return S_OK;
            thickness = gSetup.thickness[ch];
            colour = gSetup.color[ch];
        }
        switch (IndexInParent(sender)) {
        case kNameButton: {
            char prompt[kTextKeypadPromptLength];
            std::snprintf(prompt, sizeof prompt, "%s %s %s", Tr(kTxtChNom), Tr(kTxtVoie), ChannelLabelText(ch).c_str());
            std::string name;
            {
                SetupReadLock lock;
                if (!lock.held()) return S_OK;
                name = ShownChannelName(ch, kChannelNameLength);
            }
            OpenTextKeypad(prompt, name.c_str(), kNameLength, &Page_VoieAnalogique::OnNameEntered);
            break;
        }
        case kColourButton:
            gColourChoice = ColourToOpaqueArgb(colour);
            OpenDialogForAnswer(kColourWindow, &Page_VoieAnalogique::OnColourChosen);
            break;
        case kThinner:
            if (thickness >= 2) SetLockedByte(&gSetup.thickness[ch], thickness - 1);
            ShowThickness();
            break;
        case kThicker:
            if (thickness <= 7) SetLockedByte(&gSetup.thickness[ch], thickness + 1);
            ShowThickness();
            break;
        default: return S_OK;
        }
        QueueCommitAndApply();
        return S_OK;
    }

    HRESULT OnTypeButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (RejectIfRunningPopup()) return S_OK;
        const int ch = ShownChannel();
        switch (IndexInParent(sender)) {
        case kTypeButton:
            if (ch >= kFirstSpecialChannel)
                OpenDialogForAnswer(kSpecialTypeWindow, &Page_VoieAnalogique::OnSpecialClosed);
            else
                OpenDialogForAnswer(kTypeWindow, &Page_VoieAnalogique::OnTypeClosed);
            break;
        case kSensorButton: OpenDialogForAnswer(kSensorWindow, &Page_VoieAnalogique::OnSensorClosed); break;
        case kFilterButton: OpenDialogForAnswer(kFilterWindow, &Page_VoieAnalogique::OnFilterClosed); break;
        case kResetButton: {
            // The counters are the tick's, which counts them under the data lock.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held()) RestartSpecialChannels();
            break;
        }
        case kRpmButton:
            ToggleRpmDisplay(ch);
            ShowFunction();
            ShowRangeAndZero();
            ShowPosition();
            ShowThresholds();
            ShowStatusPanel();
            ShowCoefficients();
            QueueCommitAndApply();
            break;
        case kAveragingButton:
            gSamplingDialogChannel = static_cast<uint8_t>(ch);
            OpenDialogForAnswer(kSamplingPeriodWindow, &Page_VoieAnalogique::OnPeriodClosed);
            break;
        default: break;
        }
        return S_OK;
    }

    HRESULT OnFormulaButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (RejectIfRunningPopup()) return S_OK;
        OpenDialogForAnswer(kFormulaWindow, &Page_VoieAnalogique::OnFormulaClosed);
        return S_OK;
    }

    HRESULT OnRangeButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (RejectIfRunningPopup()) return S_OK;
        const int ch = ShownChannel();
        uint8_t type = 0;
        int8_t zero = 0;
        float span = 0, centre = 0;
        {
            SetupReadLock lock;
            if (!lock.held()) return S_OK;
            type = ch < kFirstFunctionChannel ? gSetup.ChannelType[ch] : 0;
            zero = gSetup.positionEcran[ch];
            span = gSetup.range[ch];
            centre = gSetup.zeroPosition[ch];
        }
        switch (IndexInParent(sender)) {
        case kRangeButton: {
            const bool noPrefix = type == 2 || type == 3 || type == 6 || type == 7 || type == 9;
            OpenKeypad(Tr(kTxtChKeypadCalibre), "", span, true, &Page_VoieAnalogique::OnRangeEntered,
                       noPrefix, !noPrefix && type == 4 && ch < 4);
            break;
        }
        case kZeroButton: {
            const bool noPrefix = ch >= 4 || type == 3;
            OpenKeypad(Tr(kTxtChKeypadZero), "", centre, false, &Page_VoieAnalogique::OnZeroEntered,
                       noPrefix, !noPrefix && type == 4);
            break;
        }
        case kPositionButton:
            OpenDialogForAnswer(kChannelPositionWindow, &Page_VoieAnalogique::OnPositionClosed);
            break;
        case kPositionDown:
        case kPositionUp: {
            const bool down = IndexInParent(sender) == kPositionDown;
            if (down ? zero >= -99 : zero <= 99) SetLockedSByte(&gSetup.positionEcran[ch], zero + (down ? -1 : 1));
            ShowPosition();
            DrawStatusDiagram();
            break;
        }
        default: return S_OK;
        }
        QueueCommitAndApply();
        return S_OK;
    }

    HRESULT OnThresholdLineClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int i = IndexInParent(sender) / 2;
        if (i < 0 || i > 1) return S_OK;
        uint8_t& shown = ThresholdShown(ShownChannel(), i);
        uint8_t was = 0;
        {
            SetupReadLock lock;
            if (!lock.held()) return S_OK;
            was = shown;
        }
        SetLockedByte(&shown, was == 1 ? 0 : 1);
        ValidateShownChannel();
        QueueCommitAndApply();
        ShowThresholds();
        ShowStatusPanel();
        return S_OK;
    }

    HRESULT OnThresholdButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (RejectIfRunningPopup()) return S_OK;
        const int position = IndexInParent(sender);
        if (position != 1 && position != 3) return S_OK;
        EditedThreshold = (position - 1) / 2;
        const int ch = ShownChannel();
        uint8_t type = 0;
        float level = 0;
        {
            SetupReadLock lock;
            if (!lock.held()) return S_OK;
            type = ch < kFirstFunctionChannel ? gSetup.ChannelType[ch] : 0;
            level = ThresholdLevel(ch, EditedThreshold);
        }
        const bool noPrefix = ch >= 4 || type == 3;
        OpenKeypad(Tr(kTxtChSeuilS), EditedThreshold == 0 ? "1" : "2", level, false,
                   &Page_VoieAnalogique::OnThresholdEntered, noPrefix, !noPrefix && type == 4);
        return S_OK;
    }

    HRESULT OnValidationClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // A refused click leaves the box as the recorded set has it.
        if (RejectIfRunningPopup()) {
            ShowValidation();
            return S_OK;
        }
        const int ch = ShownChannel();
        bool recorded = false;
        {
            SetupReadLock lock;
            if (!lock.held()) return S_OK;
            recorded = ChannelSetHas(gSetup.RecordedChannels, ch) != 0;
        }
        RunLockedChannelOp(&gSetup.RecordedChannels, ch, recorded ? 0 : 1);
        ShowValidation();
        ShowStatusPanel();
        QueueCommitAndApply();
        return S_OK;
    }

    HRESULT OnFunctionButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (RejectIfRunningPopup()) return S_OK;
        switch (IndexInParent(sender)) {
        case kLawButton: OpenDialogForAnswer(kFunctionWindow, &Page_VoieAnalogique::OnFunctionClosed); break;
        case kCopyButton:
            OpenDialogForAnswer(gTenChannelVariant.load() ? kCopyWindowTenInputs : kCopyWindow,
                                &Page_VoieAnalogique::OnCopyClosed);
            break;
        default: break;
        }
        return S_OK;
    }

    HRESULT OnStatusPathSized(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        DrawStatusDiagram();
        return S_OK;
    }

    // The keypad's title "<what><n> Voie <label>", its sign and magnitude.
    static void OpenKeypad(const char* what, const char* number, double value, bool positiveOnly, DialogAnswered done,
                           bool noPrefix, bool noSubUnits) {
        char title[sizeof gNumericEntry.title];
        std::snprintf(title, sizeof title, "%s%s %s %s", what, number, Tr(kTxtVoie),
                      ChannelLabelText(ShownChannel()).c_str());
        OpenChannelValueKeypad(title, value, positiveOnly, done, noPrefix ? 1 : 0, noSubUnits ? 1 : 0);
    }

    // ------------------------------------------------------ close handlers

    static Page_VoieAnalogique* Shown() { return gVoieAnalogiquePage; }

    static void OnNameEntered() {
        char entered[kTextKeypadTextLength];
        if (!TakeTextKeypadText(entered, sizeof entered)) return;
        char name[kChannelNameLength] = {};
        std::snprintf(name, sizeof name, "%.26s", entered);
        CopyLocked(gSetup.ChannelName[ShownChannel()], name, sizeof name);
        if (Page_VoieAnalogique* page = Shown()) page->ShowHeader();
        QueueCommitAndApply();
    }

    static void OnColourChosen() {
        const int ch = ShownChannel();
        // The window speaks opaque ARGB; the setup keeps red in the low byte.
        const uint32_t word = ColourToOpaqueArgb(gColourChoice) & 0x00FFFFFFu;
        SetLockedIntFromDouble(&gSetup.color[ch], word);
        if (IXRSolidColorBrush* brush = ChannelBrush(ch)) SetBrushColor(word, brush);
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowHeader();
            page->ShowThickness();
            page->ShowThresholds();
            page->ShowStatusPanel();
        }
        QueueCommitAndApply();
    }

    static void OnTypeClosed() {
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowInputType();
            page->ShowRangeAndZero();
            page->ShowThresholds();
            page->ShowStatusPanel();
        }
    }
    static void OnSpecialClosed() {
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowInputType();
            page->ShowFunction();
            page->ShowRangeAndZero();
            page->ShowThresholds();
            page->ShowStatusPanel();
        }
    }
    static void OnSensorClosed() {
        if (RejectIfRunningPopup()) return;
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowInputType();
            page->ShowThresholds();
            page->ShowFunction();
            page->ShowCoefficients();
            page->ShowStatusPanel();
        }
        PostUiAction(ApplyChannelSettingsLocked);
    }
    static void OnFilterClosed() {
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowInputType();
            page->ShowStatusPanel();
        }
    }
    static void OnPeriodClosed() {
        if (Page_VoieAnalogique* page = Shown()) page->ShowAveragingTime();
    }
    static void OnFormulaClosed() {
        if (RejectIfRunningPopup()) return;
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowFunction();
            page->ShowRangeAndZero();
            page->ShowPosition();
            page->ShowThresholds();
            page->ShowStatusPanel();
        }
    }
    static void OnFunctionClosed() {
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowFunction();
            page->ShowRangeAndZero();
            page->ShowThresholds();
            page->ShowStatusPanel();
            page->ShowCoefficients();
        }
    }
    // The copy to the chosen channels is the window's own work.
    static void OnCopyClosed() { RejectIfRunningPopup(); }
    static void OnPositionClosed() {
        if (RejectIfRunningPopup()) return;
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowPosition();
            page->DrawStatusDiagram();
        }
        QueueCommitAndApply();
    }

    static void OnRangeEntered() { StoreEntered(&gSetup.range[ShownChannel()]); }
    static void OnZeroEntered() { StoreEntered(&gSetup.zeroPosition[ShownChannel()]); }
    static void StoreEntered(float* field) {
        if (RejectIfRunningPopup() || gNumericEntry.result != 1) return;
        SetLockedFloat(field, gNumericEntry.value);
        ValidateShownChannel();
        if (Page_VoieAnalogique* page = Shown()) {
            page->ShowRangeAndZero();
            page->ShowThresholds();
            page->ShowStatusPanel();
        }
        QueueCommitAndApply();
    }

    static void OnThresholdEntered() {
        if (gNumericEntry.result != 1) return;
        const int ch = ShownChannel();
        Page_VoieAnalogique* page = Shown();
        SetLockedFloat(&ThresholdLevel(ch, page ? page->EditedThreshold : 0), gNumericEntry.value);
        ValidateShownChannel();
        QueueCommitAndApply();
        if (page) {
            page->ShowThresholds();
            page->ShowStatusPanel();
        }
    }

    template <class Handler>
    void Hook(IXRButtonBase* button, Handler handler) {
        if (button) button->AddClickEventHandler(CreateDelegate(this, handler));
    }

    int32_t EditedThreshold = 0;

    XRPtr<IXRGrid> grdPgVoie, grdPersoVoie;
    XRPtr<IXRButton> btngrdPersoVoie_2, btngrdPersoVoie_3;
    XRPtr<IXRRepeatButton> rbtngrdPersoVoie_6, rbtngrdPersoVoie_7;
    XRPtr<IXRGrid> grdTypeVoie;
    XRPtr<IXRButton> btngrdTypeVoie[6];
    XRPtr<IXRGrid> grdTypeFonction;
    XRPtr<IXRButton> btngrdTypeFonction_0;
    XRPtr<IXRGrid> grdCalibreVoie;
    XRPtr<IXRButton> btngrdCalibreVoie_1, btngrdCalibreVoie_3, btngrdCalibreVoie_5;
    XRPtr<IXRRepeatButton> rbtngrdCalibreVoie_6, rbtngrdCalibreVoie_7;
    XRPtr<IXRGrid> grdSeuilVoie;
    XRPtr<IXRCheckBox> chkSeuilVoie_0;
    XRPtr<IXRButton> btnSeuilVoie_1;
    XRPtr<IXRCheckBox> chkSeuilVoie_2;
    XRPtr<IXRButton> btnSeuilVoie_3;
    XRPtr<IXRCheckBox> chkSeuilVoieValidation_4;
    XRPtr<IXRGrid> grdFonctionVoie;
    XRPtr<IXRButton> btnFonctionVoie_1, btnFonctionVoie_2;
    XRPtr<IXRGrid> grdCoefFonctionVoie, grdStatusVoie;
    XRPtr<IXRPath> pthgrdStatusVoie_1;
    XRPtr<IXRUIElement> usrBargraphVoieAnalogique, usrBargraph10ChannelsConfig, usrStatusVoieAnalogique;
};

void OnAnalogChannelRefreshTimer(HostWindow*, uint32_t) {
    if (gCurrentPageId.load() != kAnalogChannelPage) {
        KillUiTimer(kTimerAnalogChannelRefresh);
        gVoieAnalogiquePage = nullptr;
        return;
    }
    // The shell pauses page timers while a window opens or closes; the
    // value under an open window stays as it was until the window goes.
    if (gPopupStack[0]) return;
    // The converted frame is the tick's, the recorded set the main loop's,
    // both written under the data lock; a busy lock skips this refresh.
    OsMutexLock data(gDataMutex, 20);
    if (!data.held()) return;
    if (gVoieAnalogiquePage) gVoieAnalogiquePage->ShowLiveValue();
}

CustomUserControl* MakePageVoieAnalogique(const UserControlClass& type) {
    return new (std::nothrow) Page_VoieAnalogique(type);
}
