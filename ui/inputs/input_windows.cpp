#include "ui/inputs/input_windows.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/locked_setters.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"

namespace {

constexpr int kTypeButtons = 6;
const uint8_t kTypeOfButton[kTypeButtons] = {0, 1, 3, 2, 7, 8};
constexpr int kThermocouples = 10;
constexpr int kUnits = 3;
constexpr double kLowestFilterHz = 0.01;
constexpr double kHighestFilterHz = 10.0;
constexpr int kFormats = 3;
// The lead resistance prompt is French in every language, as the
// instrument has always shown it.
const char kLeadResistancePrompt[] = "R\xE9sistance du fil";

template <class Owner, class T, class Handler>
void HookClick(Owner* owner, const XRPtr<T>& element, Handler handler) {
    if (element) element->AddClickEventHandler(CreateDelegate(owner, handler));
}

// A keypad for a value in ohms or hertz of channel: sign and magnitude,
// the title "<what> <label>".
void PrepareValueKeypad(const char* what, int channel, double value, const char* unit) {
    ResetNumericEntry();
    NumericEntry& e = gNumericEntry;
    std::snprintf(e.title, sizeof e.title, "%s %s", what, ChannelLabelText(channel).c_str());
    std::snprintf(e.sign, sizeof e.sign, "%s", value >= 0.0 ? "+" : "-");
    e.value = std::fabs(value);
    e.unitGiven = 1;
    e.integerOnly = 0;
    e.multiplier = 1;
    std::snprintf(e.unit, sizeof e.unit, "%s", unit);
}

// ------------------------------------------------------------ input type

class Wnd_TypeEntree;
Wnd_TypeEntree* gShownTypeWindow = nullptr;

class Wnd_TypeEntree : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_TypeEntree() override {
        if (gShownTypeWindow == this) gShownTypeWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        channel = gActiveChannel < kAnalogChannelSlots ? gActiveChannel : 0;
        HRESULT hr = BindElements(
            "grdType", &grdType, "grdEntreeType", &grdEntreeType, "grdEntreePT", &grdEntreePT, "rbtgrdPTWire2_0",
            &rbtgrdPTWire2_0, "rbtgrdPTWire3_1", &rbtgrdPTWire3_1, "btngrdPT100_5", &btngrdPT100_5, "grdEntreeThermo",
            &grdEntreeThermo, "grdEntreeComp", &grdEntreeComp, "grdEntreeUnite", &grdEntreeUnite, "grdEntreeShunt",
            &grdEntreeShunt, "btngrdEntreeSeuil_0", &btngrdEntreeSeuil_0, "btnEntreeExit", &btnEntreeExit);
        if (FAILED(FindNumbered("rbtgrdEntreeType_", typeButtons, kTypeButtons))) hr = E_FAIL;
        if (FAILED(FindNumbered("rbtgrdEntreeThermo_", thermoButtons, kThermocouples))) hr = E_FAIL;
        if (FAILED(FindNumbered("rbtgrdEntreeComp_", compButtons, 2))) hr = E_FAIL;
        if (FAILED(FindNumbered("rbtgrdEntreeUnite_", unitButtons, kUnits))) hr = E_FAIL;
        if (grdType) grdType->AddLoadedEventHandler(CreateDelegate(this, &Wnd_TypeEntree::OnPanelLoaded));
        for (auto& b : typeButtons) HookClick(this, b, &Wnd_TypeEntree::OnTypeClick);
        for (auto& b : thermoButtons) HookClick(this, b, &Wnd_TypeEntree::OnThermocoupleClick);
        for (auto& b : compButtons) HookClick(this, b, &Wnd_TypeEntree::OnCompensationClick);
        for (auto& b : unitButtons) HookClick(this, b, &Wnd_TypeEntree::OnUnitClick);
        HookClick(this, rbtgrdPTWire2_0, &Wnd_TypeEntree::OnWiringClick);
        HookClick(this, rbtgrdPTWire3_1, &Wnd_TypeEntree::OnWiringClick);
        HookClick(this, btngrdEntreeSeuil_0, &Wnd_TypeEntree::OnShuntClick);
        HookClick(this, btngrdPT100_5, &Wnd_TypeEntree::OnLeadResistanceClick);
        HookClick(this, btnEntreeExit, &Wnd_TypeEntree::OnExitClick);
        gShownTypeWindow = this;
        return hr;
    }

private:
    template <class T>
    HRESULT FindNumbered(const char* stem, XRPtr<T>* out, int count) {
        HRESULT hr = S_OK;
        char name[48];
        for (int k = 0; k < count; ++k) {
            std::snprintf(name, sizeof name, "%s%d", stem, k);
            if (FAILED(FindElement(name, &out[k]))) hr = E_FAIL;
        }
        return hr;
    }

    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int k = 0; k < kTypeButtons; ++k) SetChildText(grdEntreeType, k, TrVariant(kTxtInTypes, k), nullptr);
        SetChildText(grdEntreeShunt, 0, Tr(kTxtInValeurShunt), nullptr);
        for (int k = 0; k < 2; ++k) {
            SetChildText(grdEntreeComp, k, TrVariant(kTxtInCompense, k), nullptr);
            SetChildText(grdEntreePT, k, TrVariant(kTxtInFils, k), nullptr);
        }
        ShowTypeSections();
        ShowShuntValue();
        ShowThermocoupleType();
        ShowCompensation();
        ShowTemperatureUnit();
        ShowProbeWiring();
        return S_OK;
    }

    void ShowTypeSections() {
        const int button = InputButtonOfType(gSetup.ChannelType[channel]);
        if (button < 0) return;
        SetChildChecked(grdEntreeType, button, 1);
        const bool current = button == 1, thermo = button == 2, probe = button == 3 || button == 4;
        SetElementVisible(grdEntreeShunt.Get(), current ? 1 : 0);
        SetElementVisible(grdEntreeThermo.Get(), thermo ? 1 : 0);
        SetElementVisible(grdEntreeComp.Get(), thermo ? 1 : 0);
        SetElementVisible(grdEntreeUnite.Get(), thermo || probe ? 1 : 0);
        SetElementVisible(grdEntreePT.Get(), probe ? 1 : 0);
    }

    void ShowShuntValue() {
        char reading[100];
        FormatReadingText(channel, gSetup.shunt[channel], "", reading, sizeof reading);
        char16_t wide[200];
        AnsiToWide(wide, 199, TrimBlanks(reading).c_str());
        std::u16string text = wide;
        text += u'\u03a9';
        SetChildString(grdEntreeShunt, 1, text.c_str());
    }

    void ShowThermocoupleType() {
        if (gSetup.thermocouple[channel] >= kThermocouples) {
            SetLockedByte(&gSetup.thermocouple[channel], 0);
            QueueChannelApply(channel);
        }
        SetChildChecked(grdEntreeThermo, gSetup.thermocouple[channel], 1);
    }

    void ShowCompensation() {
        const uint8_t value = gSetup.compensationSF[channel];
        if (value <= 1) SetChildChecked(grdEntreeComp, value, 1);
    }

    void ShowTemperatureUnit() {
        const uint8_t value = gSetup.temperatureUnit[channel];
        if (value < kUnits) SetChildChecked(grdEntreeUnite, value, 1);
    }

    void ShowProbeWiring() {
        const uint8_t wires = gSetup.ptWires[channel];
        if (wires == 0) {
            if (rbtgrdPTWire2_0) rbtgrdPTWire2_0->SetIsChecked(true);
            char text[64];
            std::snprintf(text, sizeof text, "%4.2f ", gSetup.ptResistance[channel] / 100.0);
            std::u16string wide(text, text + std::char_traits<char>::length(text));
            wide += u'\u03a9';
            SetChildString(grdEntreePT, 2, wide.c_str());
            SetChildVisible(grdEntreePT, 2, 1);
        } else if (wires == 1 || wires == 2) {
            if (rbtgrdPTWire3_1) rbtgrdPTWire3_1->SetIsChecked(true);
            SetChildVisible(grdEntreePT, 2, 0);
        }
        if (gSetup.temperatureUnit[channel] > 2) {
            SetLockedByte(&gSetup.temperatureUnit[channel], 0);
            // The repaired unit is shown checked at once.
            ShowTemperatureUnit();
        }
        QueueChannelApply(channel);
    }

    HRESULT OnTypeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int32_t type = InputTypeOfButton(IndexInParent(sender));
        if (type >= 0) SetLockedByte(&gSetup.ChannelType[channel], type);
        ShowTypeSections();
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnThermocoupleClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index >= 0 && index < kThermocouples) SetLockedByte(&gSetup.thermocouple[channel], index);
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnCompensationClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == 0 || index == 1) SetLockedByteFromChar(&gSetup.compensationSF[channel], static_cast<uint8_t>(index));
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnUnitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index >= 0 && index < kUnits) SetLockedByte(&gSetup.temperatureUnit[channel], index);
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnWiringClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index >= 0 && index <= 2) {
            SetLockedByte(&gSetup.ptWires[channel], index);
            ShowProbeWiring();
        }
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnShuntClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        PrepareValueKeypad(Tr(kTxtInValeurShunt), channel, gSetup.shunt[channel], "ohm");
        OpenNumericKeypad(&Wnd_TypeEntree::OnShuntEntered);
        return S_OK;
    }

    static void OnShuntEntered() {
        Wnd_TypeEntree* window = gShownTypeWindow;
        if (gNumericEntry.result != 1 || !window) return;
        // A shunt of 0 would turn every reading into a division by zero:
        // it is refused and the stored shunt kept.
        if (gNumericEntry.value == 0.0) return;
        SetLockedFloat(&gSetup.shunt[window->channel], gNumericEntry.value);
        window->ShowShuntValue();
        QueueChannelApply(window->channel);
    }

    HRESULT OnLeadResistanceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        PrepareValueKeypad(kLeadResistancePrompt, channel, gSetup.ptResistance[channel] / 100.0, "ohm");
        gNumericEntry.noSign = 1;
        gNumericEntry.sign[0] = 0;
        gNumericEntry.noPrefix = 1;
        OpenNumericKeypad(&Wnd_TypeEntree::OnLeadResistanceEntered);
        return S_OK;
    }

    static void OnLeadResistanceEntered() {
        Wnd_TypeEntree* window = gShownTypeWindow;
        if (gNumericEntry.result != 1 || !window) return;
        SetLockedFloat(&gSetup.ptResistance[window->channel], gNumericEntry.value * 100.0);
        window->ShowProbeWiring();
        QueueChannelApply(window->channel);
    }

    HRESULT OnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    uint8_t channel = 0;
    XRPtr<IXRGrid> grdType, grdEntreeType, grdEntreePT;
    XRPtr<IXRRadioButton> rbtgrdPTWire2_0, rbtgrdPTWire3_1;
    XRPtr<IXRButton> btngrdPT100_5;
    XRPtr<IXRGrid> grdEntreeThermo, grdEntreeComp, grdEntreeUnite, grdEntreeShunt;
    XRPtr<IXRButton> btngrdEntreeSeuil_0, btnEntreeExit;
    XRPtr<IXRRadioButton> typeButtons[kTypeButtons];
    XRPtr<IXRRadioButton> thermoButtons[kThermocouples];
    XRPtr<IXRRadioButton> compButtons[2];
    XRPtr<IXRRadioButton> unitButtons[kUnits];
};

// ---------------------------------------------------------------- filter

class Wnd_Filtre;
Wnd_Filtre* gShownFilterWindow = nullptr;

class Wnd_Filtre : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Filtre() override {
        if (gShownFilterWindow == this) gShownFilterWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        channel = gActiveChannel < kAnalogChannelSlots ? gActiveChannel : 0;
        const HRESULT hr = BindElements("grdFiltre", &grdFiltre, "rbtgrdFiltre_0", &rbtgrdFiltre_0, "rbtgrdFiltre_1",
                                        &rbtgrdFiltre_1, "btngrdEntreeFiltre_2", &btngrdEntreeFiltre_2,
                                        "btngrdFiltre_9", &btngrdFiltre_9);
        if (grdFiltre) grdFiltre->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Filtre::OnPanelLoaded));
        HookClick(this, rbtgrdFiltre_0, &Wnd_Filtre::OnFilterClick);
        HookClick(this, rbtgrdFiltre_1, &Wnd_Filtre::OnFilterClick);
        HookClick(this, btngrdEntreeFiltre_2, &Wnd_Filtre::OnFrequencyClick);
        HookClick(this, btngrdFiltre_9, &Wnd_Filtre::OnExitClick);
        gShownFilterWindow = this;
        return hr;
    }

private:
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetChildText(grdFiltre, 0, TrVariant(kTxtInSansAvec, 0), nullptr);
        SetChildText(grdFiltre, 1, TrVariant(kTxtInSansAvec, 1), nullptr);
        ShowFilter();
        return S_OK;
    }

    void ShowFilter() {
        // Only off and on are settings: anything above is repaired to off,
        // as the setup's validation does.
        if (gSetup.filtreEnable[channel] > 1) SetLockedByte(&gSetup.filtreEnable[channel], 0);
        SetChildChecked(grdFiltre, gSetup.filtreEnable[channel], 1);
        if (gSetup.filtreEnable[channel] == 1) {
            SetChildVisible(grdFiltre, 2, 1);
            char text[64];
            std::snprintf(text, sizeof text, "%.2f Hz", gSetup.filter[channel]);
            SetChildText(grdFiltre, 2, text, nullptr);
        } else {
            SetChildVisible(grdFiltre, 2, 0);
        }
        QueueChannelApply(channel);
    }

    HRESULT OnFilterClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index != 0 && index != 1) return S_OK;
        SetChildVisible(grdFiltre, 2, index);
        SetLockedByte(&gSetup.filtreEnable[channel], index);
        QueueChannelApply(channel);
        ShowFilter();
        return S_OK;
    }

    HRESULT OnFrequencyClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        PrepareValueKeypad(Tr(kTxtInFiltre), channel, gSetup.filter[channel], "Hz");
        std::snprintf(gNumericEntry.limitsText, sizeof gNumericEntry.limitsText, "Min = %.2f, Max = %.2f",
                      kLowestFilterHz, kHighestFilterHz);
        OpenNumericKeypad(&Wnd_Filtre::OnFrequencyEntered);
        return S_OK;
    }

    static void OnFrequencyEntered() {
        Wnd_Filtre* window = gShownFilterWindow;
        if (gNumericEntry.result != 1 || !window) return;
        SetLockedFloat(&gSetup.filter[window->channel], BoundedFilterFrequency(gNumericEntry.value));
        window->ShowFilter();
        QueueChannelApply(window->channel);
        // The keypad is still on top, closing: a close started now ends the
        // keypad's at once (a close during a close removes the first
        // window), and the next one closes this window for its opener.
        ClosePopup(0);
        ClosePopup(1);
    }

    HRESULT OnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    uint8_t channel = 0;
    XRPtr<IXRGrid> grdFiltre;
    XRPtr<IXRRadioButton> rbtgrdFiltre_0, rbtgrdFiltre_1;
    XRPtr<IXRButton> btngrdEntreeFiltre_2, btngrdFiltre_9;
};

// --------------------------------------------------------- number format

class Wnd_FormatNombre : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        channel = gActiveChannel < kChannelSlots ? gActiveChannel : 0;
        const HRESULT hr = BindElements("grdChoixFormat", &grdChoixFormat, "rbtgrdChoixFormat_0", &formats[0],
                                        "rbtgrdChoixFormat_1", &formats[1], "rbtgrdChoixFormat_2", &formats[2],
                                        "btnChoixFormatExit", &btnChoixFormatExit);
        if (grdChoixFormat) grdChoixFormat->AddLoadedEventHandler(CreateDelegate(this, &Wnd_FormatNombre::OnPanelLoaded));
        for (auto& f : formats) HookClick(this, f, &Wnd_FormatNombre::OnFormatClick);
        HookClick(this, btnChoixFormatExit, &Wnd_FormatNombre::OnExitClick);
        return hr;
    }

private:
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int k = 0; k < kFormats; ++k) SetChildText(grdChoixFormat, k, TrVariant(kTxtInFormats, k), nullptr);
        if (gSetup.formatISO[channel] < kFormats) SetChildChecked(grdChoixFormat, gSetup.formatISO[channel], 1);
        return S_OK;
    }

    HRESULT OnFormatClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kFormats) return S_OK;
        SetLockedByte(&gSetup.formatISO[channel], index);
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    uint8_t channel = 0;
    XRPtr<IXRGrid> grdChoixFormat;
    XRPtr<IXRRadioButton> formats[kFormats];
    XRPtr<IXRButton> btnChoixFormatExit;
};

// ------------------------------------------------------ resistance probe

class Wnd_PT100;
Wnd_PT100* gShownProbeWindow = nullptr;

class Wnd_PT100 : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_PT100() override {
        if (gShownProbeWindow == this) gShownProbeWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        channel = gActiveChannel < kAnalogChannelSlots ? gActiveChannel : 0;
        HRESULT hr = FindElement("grdPT100", &grdPT100);
        char name[32];
        for (int i = kFirstChoice; i <= kExitChild; ++i) {
            std::snprintf(name, sizeof name, i == 5 || i == kExitChild ? "btngrdPT100_%d" : "rbtgrdPT100_%d", i);
            if (i == 5 || i == kExitChild) {
                if (FAILED(FindElement(name, &buttons[i - kFirstChoice]))) hr = E_FAIL;
            } else if (FAILED(FindElement(name, &choices[i - kFirstChoice]))) {
                hr = E_FAIL;
            }
        }
        if (grdPT100) grdPT100->AddLoadedEventHandler(CreateDelegate(this, &Wnd_PT100::OnPanelLoaded));
        for (auto& c : choices) HookClick(this, c, &Wnd_PT100::OnChoiceClick);
        HookClick(this, buttons[5 - kFirstChoice], &Wnd_PT100::OnLeadResistanceClick);
        HookClick(this, buttons[kExitChild - kFirstChoice], &Wnd_PT100::OnExitClick);
        gShownProbeWindow = this;
        return hr;
    }

private:
    static constexpr int kFirstChoice = 3;
    static constexpr int kExitChild = 12;

    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int k = 0; k < 3; ++k) SetChildText(grdPT100, 6 + k, TrVariant(kTxtInFils, k), nullptr);
        ShowProbeSettings();
        return S_OK;
    }

    void ShowProbeSettings() {
        const uint8_t type = gSetup.ChannelType[channel];
        if (type == 2) SetChildChecked(grdPT100, 3, 1);
        if (type == 7) SetChildChecked(grdPT100, 4, 1);
        const uint8_t wires = gSetup.ptWires[channel];
        if (wires == 0) {
            SetChildChecked(grdPT100, 6, 1);
            char text[64];
            std::snprintf(text, sizeof text, "%4.2f ", gSetup.ptResistance[channel] / 100.0);
            std::u16string wide(text, text + std::char_traits<char>::length(text));
            wide += u'\u03a9';
            SetChildString(grdPT100, 5, wide.c_str());
            SetChildVisible(grdPT100, 5, 1);
        } else if (wires == 1 || wires == 2) {
            SetChildChecked(grdPT100, 6 + wires, 1);
            SetChildVisible(grdPT100, 5, 0);
        }
        if (gSetup.temperatureUnit[channel] > 2) SetLockedByte(&gSetup.temperatureUnit[channel], 0);
        SetChildChecked(grdPT100, 9 + gSetup.temperatureUnit[channel], 1);
    }

    HRESULT OnChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == 3 || index == 4) {
            SetLockedByte(&gSetup.ChannelType[channel], index == 3 ? 2 : 7);
        } else if (index >= 6 && index <= 8) {
            SetLockedByte(&gSetup.ptWires[channel], index - 6);
            ShowProbeSettings();
        } else if (index >= 9 && index <= 11) {
            SetLockedByte(&gSetup.temperatureUnit[channel], index - 9);
        }
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnLeadResistanceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        PrepareValueKeypad(kLeadResistancePrompt, channel, gSetup.ptResistance[channel] / 100.0, "ohm");
        gNumericEntry.noSign = 1;
        gNumericEntry.sign[0] = 0;
        gNumericEntry.noPrefix = 1;
        OpenNumericKeypad(&Wnd_PT100::OnLeadResistanceEntered);
        return S_OK;
    }

    static void OnLeadResistanceEntered() {
        Wnd_PT100* window = gShownProbeWindow;
        if (gNumericEntry.result != 1 || !window) return;
        SetLockedFloat(&gSetup.ptResistance[window->channel], gNumericEntry.value * 100.0);
        window->ShowProbeSettings();
        QueueChannelApply(window->channel);
    }

    HRESULT OnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    uint8_t channel = 0;
    XRPtr<IXRGrid> grdPT100;
    // Children 3 to 12 by index less 3: radios, or the two buttons (5, 12).
    XRPtr<IXRRadioButton> choices[kExitChild - kFirstChoice + 1];
    XRPtr<IXRButton> buttons[kExitChild - kFirstChoice + 1];
};

// ---------------------------------------------------------------- sensor

struct SensorPreset {
    uint8_t type;
    bool setsShunt;
    uint8_t law;
    double x1, x2;
    int32_t y1, y2;
};
// 4-20 mA, 0-10 V, no sensor. The unit "A" stands until the user edits the
// unit and the points in the scaling window.
const SensorPreset kSensorPresets[3] = {
    {1, true, 1, 0.004, 0.02, 0, 1}, {0, false, 1, 0, 10, 0, 1}, {0, false, 0, 0, 10, 0, 0}};

class Wnd_Capteur : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        channel = gActiveChannel < kAnalogChannelSlots ? gActiveChannel : 0;
        const HRESULT hr = BindElements("grdCapteur", &grdCapteur, "btngrdCapteur_0", &sensors[0], "btngrdCapteur_1",
                                        &sensors[1], "btngrdCapteur_2", &sensors[2], "grdHorloge", &grdHorloge,
                                        "btngrdCopieVoie_6", &btngrdCopieVoie_6, "btngrdCopieVoie_7",
                                        &btngrdCopieVoie_7);
        if (grdCapteur) grdCapteur->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Capteur::OnPanelLoaded));
        for (auto& b : sensors) HookClick(this, b, &Wnd_Capteur::OnSensorClick);
        HookClick(this, btngrdCopieVoie_6, &Wnd_Capteur::OnOkClick);
        HookClick(this, btngrdCopieVoie_7, &Wnd_Capteur::OnCancelClick);
        return hr;
    }

private:
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        char text[100];
        std::snprintf(text, sizeof text, "%s 4-20mA", Tr(kTxtInCapteur));
        SetChildText(grdCapteur, 2, text, nullptr);
        std::snprintf(text, sizeof text, "%s 0-10V", Tr(kTxtInCapteur));
        SetChildText(grdCapteur, 5, text, nullptr);
        SetChildText(grdCapteur, 7, TrVariant(kTxtInSansAvec, 0), nullptr);
        const int shown = gSetup.ChannelType[channel] == 1 ? 0 : gSetup.function[channel] == 1 ? 3 : 6;
        SetChildChecked(grdCapteur, shown, 1);
        return S_OK;
    }

    HRESULT OnSensorClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == 0 || index == 3 || index == 6) pending = index / 3 + 1;
        return S_OK;
    }

    HRESULT OnOkClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        if (pending >= 1 && pending <= 3) {
            const SensorPreset& p = kSensorPresets[pending - 1];
            SetLockedByte(&gSetup.ChannelType[channel], p.type);
            if (p.setsShunt) SetSharedWord(&gSetup.shunt[channel], 50.0f);
            SetLockedByteFromChar(&gSetup.function[channel], p.law);
            SetLockedFloat(&gSetup.coeffFoncB[channel], p.x1);
            SetLockedFloat(&gSetup.coeffFoncA[channel], p.x2);
            const char unit[kUnitTextLength] = {'A', 0, 0, 0, 0, 0, 0};
            CopyLocked(gSetup.UnitText[channel], unit, sizeof unit);
            SetLockedFloatFromInt(&gSetup.coeffFoncC[channel], p.y1);
            SetLockedFloatFromInt(&gSetup.coeffFoncD[channel], p.y2);
        }
        QueueSetupCommitOnce();
        ClosePopup(1);
        return S_OK;
    }

    HRESULT OnCancelClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    uint8_t channel = 0;
    int pending = 0;
    XRPtr<IXRGrid> grdCapteur;
    XRPtr<IXRRadioButton> sensors[3];
    XRPtr<IXRGrid> grdHorloge;
    XRPtr<IXRButton> btngrdCopieVoie_6, btngrdCopieVoie_7;
};

}  // namespace

int32_t InputTypeOfButton(int button) { return button >= 0 && button < kTypeButtons ? kTypeOfButton[button] : -1; }

int InputButtonOfType(uint8_t type) {
    for (int b = 0; b < kTypeButtons; ++b)
        if (kTypeOfButton[b] == type) return b;
    return -1;
}

double BoundedFilterFrequency(double entered) {
    if (entered > kHighestFilterHz) return kHighestFilterHz;
    if (!(entered >= kLowestFilterHz)) return kLowestFilterHz;
    return entered;
}

CustomUserControl* MakeWndTypeEntree(const UserControlClass& type) { return new (std::nothrow) Wnd_TypeEntree(type); }
CustomUserControl* MakeWndFiltre(const UserControlClass& type) { return new (std::nothrow) Wnd_Filtre(type); }
CustomUserControl* MakeWndPT100(const UserControlClass& type) { return new (std::nothrow) Wnd_PT100(type); }
CustomUserControl* MakeWndCapteur(const UserControlClass& type) { return new (std::nothrow) Wnd_Capteur(type); }
CustomUserControl* MakeWndFormatNombre(const UserControlClass& type) {
    return new (std::nothrow) Wnd_FormatNombre(type);
}
