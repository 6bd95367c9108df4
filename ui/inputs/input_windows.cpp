/*
 * Builds the pop-up windows that edit an input channel's settings in gSetup: input type, filter,
 * number format, resistance probe, sensor preset, scaling law, special channel type and
 * transformer ratio. Each window finds its elements and hooks its handlers in OnLoaded, then fills
 * itself from gSetup when its main panel reports loaded. Handlers turn the clicked child's index
 * into a stored value through the locked setters, then queue a channel apply or a setup commit.
 * Typed values come back through static callbacks, which read the shared keypad entry and reach
 * their window through a file-level pointer.
 */
#include "ui/inputs/input_windows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/channel_scale_apply.h"
#include "acquisition/pulse_inputs.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/unit_texts.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/value_units.h"

namespace {

constexpr int kTypeButtons = 6;
// Indexed by the button's position in the window, giving the ChannelType to store. The order is
// not numeric: button 2 stores type 3 and button 3 stores type 2. InputButtonOfType searches the
// same table backwards, so a type listed twice would be found only at its first button.
const uint8_t kTypeOfButton[kTypeButtons] = {0, 1, 3, 2, 7, 8};
// Stored thermocouple values run from 0 to 9 and equal the button's child index;
// ShowThermocoupleType resets anything from 10 up.
constexpr int kThermocouples = 10;
constexpr int kUnits = 3;
// These limits serve both as the text shown on the keypad and as the clamp in
// BoundedFilterFrequency, so changing them here keeps the two in step.
constexpr double kLowestFilterHz = 0.01;
constexpr double kHighestFilterHz = 10.0;
// Number of formatISO choices. The format window and the scaling window both use it, and the
// latter lays its three format buttons on children 3 to 5.
constexpr int kFormats = 3;

// A missing element is skipped rather than dereferenced, so a window whose lookup partly failed
// still gets handlers on the elements it did find.
template <class Owner, class T, class Handler>
void HookClick(Owner* owner, const XRPtr<T>& element, Handler handler) {
    if (element) element->AddClickEventHandler(CreateDelegate(owner, handler));
}
template <class T>
void HookExit(const XRPtr<T>& element) {
    if (element) element->AddClickEventHandler(CloseOnExitClick);
}

// A keypad for a value in ohms or hertz of channel: sign and magnitude,
// the title "<what> <label>".
void PrepareValueKeypad(const char* what, int channel, double value, const char* unit) {
    // The keypad entry is one shared global, so the reset comes first to drop what the previous
    // entry left. Callers must add their own flags or limits after this function and before
    // opening the keypad, or the reset would wipe them.
    ResetNumericEntry();
    NumericEntry& e = gNumericEntry;
    std::snprintf(e.title, sizeof e.title, "%s %s", what, ChannelLabelText(channel).c_str());
    // Sign and magnitude are kept apart: -2.5 becomes sign "-" and value 2.5, and zero counts as
    // positive.
    std::snprintf(e.sign, sizeof e.sign, "%s", value >= 0.0 ? "+" : "-");
    e.value = std::fabs(value);
    e.unitGiven = 1;
    e.integerOnly = 0;
    e.multiplier = 1;
    std::snprintf(e.unit, sizeof e.unit, "%s", unit);
}

// The lead resistance of a two-wire probe, stored in hundredths of an ohm,
// entered in ohms: positive, without prefixes.
void OpenLeadResistanceKeypad(int channel, DialogAnswered done) {
    // The stored hundredths are divided back to ohms for display: 150 opens the keypad on 1.5. The
    // entered callbacks multiply by 100 again, so both sides must keep the same factor.
    PrepareValueKeypad(Tr(kTxtInResistanceFil), channel, gSetup.ptResistance[channel] / 100.0, "ohm");
    gNumericEntry.noSign = 1;
    // PrepareValueKeypad has just written "+" here; it is cleared so that an entry without a sign
    // key shows no sign either.
    gNumericEntry.sign[0] = 0;
    gNumericEntry.noPrefix = 1;
    OpenNumericKeypad(done);
}

// ------------------------------------------------------------ input type

class Wnd_TypeEntree;
// Keypad callbacks are plain functions without arguments, so this pointer is how they find the
// window. It is null when no such window is alive, and the callbacks then drop the entry.
Wnd_TypeEntree* gShownTypeWindow = nullptr;

class Wnd_TypeEntree : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    // The pointer is cleared only if it still refers to this window. If a newer one has loaded
    // before this one is destroyed, its registration survives.
    ~Wnd_TypeEntree() override {
        if (gShownTypeWindow == this) gShownTypeWindow = nullptr;
    }

    // Finds the elements and hooks the handlers; texts and checks wait for OnPanelLoaded. A failed
    // lookup does not stop the work: the rest is still found and hooked, and the failure is only
    // reported through the return value.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        // The channel is taken once and kept for the window's life, so a later change of
        // gActiveChannel does not redirect the edits. A channel outside the analog slots falls
        // back to 0, which keeps the indexes into the per-channel arrays valid.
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
        // The first display is tied to the panel's own Loaded event, not to this method, so the
        // children are filled once the panel reports itself ready.
        if (grdType) grdType->AddLoadedEventHandler(CreateDelegate(this, &Wnd_TypeEntree::OnPanelLoaded));
        for (auto& b : typeButtons) HookClick(this, b, &Wnd_TypeEntree::OnTypeClick);
        for (auto& b : thermoButtons) HookClick(this, b, &Wnd_TypeEntree::OnThermocoupleClick);
        for (auto& b : compButtons) HookClick(this, b, &Wnd_TypeEntree::OnCompensationClick);
        for (auto& b : unitButtons) HookClick(this, b, &Wnd_TypeEntree::OnUnitClick);
        HookClick(this, rbtgrdPTWire2_0, &Wnd_TypeEntree::OnWiringClick);
        HookClick(this, rbtgrdPTWire3_1, &Wnd_TypeEntree::OnWiringClick);
        HookClick(this, btngrdEntreeSeuil_0, &Wnd_TypeEntree::OnShuntClick);
        HookClick(this, btngrdPT100_5, &Wnd_TypeEntree::OnLeadResistanceClick);
        HookExit(btnEntreeExit);
        gShownTypeWindow = this;
        return hr;
    }

private:
    // Finds stem0, stem1 and so on into consecutive entries of out, which must have room for count
    // pointers. It carries on after a miss, leaving the remaining names to be tried, and returns
    // E_FAIL if one or more were missing.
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
        // ShowTemperatureUnit runs before ShowProbeWiring and skips a unit that is out of range;
        // ShowProbeWiring then repairs that unit and shows it again.
        ShowTypeSections();
        ShowShuntValue();
        ShowThermocoupleType();
        ShowCompensation();
        ShowTemperatureUnit();
        ShowProbeWiring();
        return S_OK;
    }

    // Checks the button of the stored type and shows only the sections that type needs. Type 7,
    // for example, is button 4, a probe: unit and wiring appear, while shunt, thermocouple and
    // compensation are hidden. Buttons 0 and 5 hide all five sections.
    void ShowTypeSections() {
        const int button = InputButtonOfType(gSetup.ChannelType[channel]);
        // A type without a button here, such as 4, 6 or 9 set by the special channel window,
        // leaves the checks and sections as they were.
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
        // The ohm sign is appended after the conversion to wide text, so it does not depend on the
        // narrow character set being able to hold it.
        text += u'\u03a9';
        SetChildString(grdEntreeShunt, 1, text.c_str());
    }

    void ShowThermocoupleType() {
        // The stored value is used as a child index just below, so an out-of-range one is first
        // reset to 0 and the repair is queued for the channel.
        if (gSetup.thermocouple[channel] >= kThermocouples) {
            SetLockedByte(&gSetup.thermocouple[channel], 0);
            QueueChannelApply(channel);
        }
        SetChildChecked(grdEntreeThermo, gSetup.thermocouple[channel], 1);
    }

    void ShowCompensation() {
        const uint8_t value = gSetup.compensationSF[channel];
        // A stored value above 1 has no button: nothing is checked and the setting is left
        // untouched.
        if (value <= 1) SetChildChecked(grdEntreeComp, value, 1);
    }

    void ShowTemperatureUnit() {
        const uint8_t value = gSetup.temperatureUnit[channel];
        if (value < kUnits) SetChildChecked(grdEntreeUnite, value, 1);
    }

    // Wiring 0 is the two-wire probe, the only one whose lead resistance is shown. Values 1 and 2
    // share the second radio button and hide the resistance; anything higher changes neither. An
    // apply is queued on each call, so opening the window queues one even without an edit.
    void ShowProbeWiring() {
        const uint8_t wires = gSetup.ptWires[channel];
        if (wires == 0) {
            if (rbtgrdPTWire2_0) rbtgrdPTWire2_0->SetIsChecked(true);
            char text[64];
            // Stored hundredths are shown in ohms with two decimals: 150 gives "1.50 ".
            std::snprintf(text, sizeof text, "%4.2f ", gSetup.ptResistance[channel] / 100.0);
            // The text holds plain digits, a point and a space, so widening it character by
            // character is enough and needs no code page conversion.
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
        // The child index goes through kTypeOfButton, since button and type numbers differ: index
        // 2 stores 3. An index outside the table gives -1 and leaves the stored type as it was.
        const int32_t type = InputTypeOfButton(IndexInParent(sender));
        if (type >= 0) SetLockedByte(&gSetup.ChannelType[channel], type);
        // Runs after the store because it reads the type back from gSetup to decide which sections
        // to show.
        ShowTypeSections();
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnThermocoupleClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // The button's child index is itself the stored value; the range check also rejects a
        // negative index before it could reach the byte setter.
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
            // The child index is the stored wiring value. The display is refreshed from it because
            // the lead resistance appears for wiring 0 and disappears for 1 and 2.
            SetLockedByte(&gSetup.ptWires[channel], index);
            ShowProbeWiring();
        }
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnShuntClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The keypad opens on the present shunt; the answer arrives later in OnShuntEntered, so
        // nothing is stored here.
        PrepareValueKeypad(Tr(kTxtInValeurShunt), channel, gSetup.shunt[channel], "ohm");
        OpenNumericKeypad(&Wnd_TypeEntree::OnShuntEntered);
        return S_OK;
    }

    static void OnShuntEntered() {
        Wnd_TypeEntree* window = gShownTypeWindow;
        // Only result 1 stores a value. The window is checked as well, since it may have gone
        // while the keypad was open.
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
        OpenLeadResistanceKeypad(channel, &Wnd_TypeEntree::OnLeadResistanceEntered);
        return S_OK;
    }

    static void OnLeadResistanceEntered() {
        Wnd_TypeEntree* window = gShownTypeWindow;
        if (gNumericEntry.result != 1 || !window) return;
        // Ohms back to the stored hundredths: an entry of 1.5 is kept as 150. The refresh that
        // follows reads this stored value.
        SetLockedFloat(&gSetup.ptResistance[window->channel], gNumericEntry.value * 100.0);
        window->ShowProbeWiring();
        QueueChannelApply(window->channel);
    }

    // Slot index into the per-channel arrays of gSetup, set by OnLoaded and kept below
    // kAnalogChannelSlots.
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
// Lets OnFrequencyEntered, which receives no argument, find the open filter window; null when
// there is none.
Wnd_Filtre* gShownFilterWindow = nullptr;

class Wnd_Filtre : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Filtre() override {
        // Only the window still registered clears the pointer, so destroying an older one cannot
        // detach a newer one.
        if (gShownFilterWindow == this) gShownFilterWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // Fixed for the window's life; a function channel or other slot beyond the analog ones
        // falls back to 0.
        channel = gActiveChannel < kAnalogChannelSlots ? gActiveChannel : 0;
        const HRESULT hr = BindElements("grdFiltre", &grdFiltre, "rbtgrdFiltre_0", &rbtgrdFiltre_0, "rbtgrdFiltre_1",
                                        &rbtgrdFiltre_1, "btngrdEntreeFiltre_2", &btngrdEntreeFiltre_2,
                                        "btngrdFiltre_9", &btngrdFiltre_9);
        if (grdFiltre) grdFiltre->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Filtre::OnPanelLoaded));
        HookClick(this, rbtgrdFiltre_0, &Wnd_Filtre::OnFilterClick);
        HookClick(this, rbtgrdFiltre_1, &Wnd_Filtre::OnFilterClick);
        HookClick(this, btngrdEntreeFiltre_2, &Wnd_Filtre::OnFrequencyClick);
        HookExit(btngrdFiltre_9);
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

    // Brings the radios and the frequency child in line with gSetup. It also queues an apply, so
    // opening the window does so too, which carries a repaired enable value to the channel.
    void ShowFilter() {
        // Only off and on are settings: anything above is repaired to off,
        // as the setup's validation does.
        if (gSetup.filtreEnable[channel] > 1) SetLockedByte(&gSetup.filtreEnable[channel], 0);
        // After the repair the value is 0 or 1, which is also the child index of its radio button.
        SetChildChecked(grdFiltre, gSetup.filtreEnable[channel], 1);
        if (gSetup.filtreEnable[channel] == 1) {
            SetChildVisible(grdFiltre, 2, 1);
            char text[64];
            // The stored frequency is shown with two decimals, 0.5 as "0.50 Hz"; the same
            // precision lets the lowest limit, 0.01, stay readable.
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
        // The index doubles as the visibility flag: 0, filter off, hides the frequency and 1 shows
        // it.
        SetChildVisible(grdFiltre, 2, index);
        SetLockedByte(&gSetup.filtreEnable[channel], index);
        QueueChannelApply(channel);
        ShowFilter();
        return S_OK;
    }

    HRESULT OnFrequencyClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        PrepareValueKeypad(Tr(kTxtInFiltre), channel, gSetup.filter[channel], "Hz");
        // Written after PrepareValueKeypad, whose reset would otherwise clear it. This text only
        // informs the user; the bounds are applied in OnFrequencyEntered.
        std::snprintf(gNumericEntry.limitsText, sizeof gNumericEntry.limitsText, "Min = %.2f, Max = %.2f",
                      kLowestFilterHz, kHighestFilterHz);
        OpenNumericKeypad(&Wnd_Filtre::OnFrequencyEntered);
        return S_OK;
    }

    static void OnFrequencyEntered() {
        Wnd_Filtre* window = gShownFilterWindow;
        if (gNumericEntry.result != 1 || !window) return;
        // An entry outside the limits is not refused but moved to the nearest one: 50 is stored as
        // 10, and 0 as 0.01.
        SetLockedFloat(&gSetup.filter[window->channel], BoundedFilterFrequency(gNumericEntry.value));
        // The work on the window is finished before the two closes below, so nothing here relies
        // on it still existing after them.
        window->ShowFilter();
        QueueChannelApply(window->channel);
        // The keypad is still on top, closing: a close started now ends the
        // keypad's at once (a close during a close removes the first
        // window), and the next one closes this window for its opener.
        ClosePopup(0);
        ClosePopup(1);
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

    // This window opens no keypad and has no static callback, so it needs no file-level pointer to
    // itself.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        // The bound is kChannelSlots here, not the analog count used by the other windows: the
        // number format is kept for the wider set of channels.
        channel = gActiveChannel < kChannelSlots ? gActiveChannel : 0;
        const HRESULT hr = BindElements("grdChoixFormat", &grdChoixFormat, "rbtgrdChoixFormat_0", &formats[0],
                                        "rbtgrdChoixFormat_1", &formats[1], "rbtgrdChoixFormat_2", &formats[2],
                                        "btnChoixFormatExit", &btnChoixFormatExit);
        if (grdChoixFormat) grdChoixFormat->AddLoadedEventHandler(CreateDelegate(this, &Wnd_FormatNombre::OnPanelLoaded));
        for (auto& f : formats) HookClick(this, f, &Wnd_FormatNombre::OnFormatClick);
        HookExit(btnChoixFormatExit);
        return hr;
    }

private:
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int k = 0; k < kFormats; ++k) SetChildText(grdChoixFormat, k, TrVariant(kTxtInFormats, k), nullptr);
        // A stored format of 3 or more has no radio button: none is checked, and the value stays
        // until the user picks one.
        if (gSetup.formatISO[channel] < kFormats) SetChildChecked(grdChoixFormat, gSetup.formatISO[channel], 1);
        return S_OK;
    }

    HRESULT OnFormatClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kFormats) return S_OK;
        // The child index, 0 to 2, is the stored format. The radio button shows its own new state,
        // so no refresh follows.
        SetLockedByte(&gSetup.formatISO[channel], index);
        QueueChannelApply(channel);
        return S_OK;
    }

    uint8_t channel = 0;
    XRPtr<IXRGrid> grdChoixFormat;
    XRPtr<IXRRadioButton> formats[kFormats];
    XRPtr<IXRButton> btnChoixFormatExit;
};

// ------------------------------------------------------ resistance probe

class Wnd_PT100;
// Used by OnLeadResistanceEntered to reach the probe window when the keypad answers; null when
// none is alive.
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
        // One loop covers children 3 to 12, whose number is also the suffix of the element's name.
        // Numbers 5 and 12 are plain buttons and the others radios, so both the name prefix and
        // the target array depend on the number.
        for (int i = kFirstChoice; i <= kExitChild; ++i) {
            std::snprintf(name, sizeof name, i == 5 || i == kExitChild ? "btngrdPT100_%d" : "rbtgrdPT100_%d", i);
            if (i == 5 || i == kExitChild) {
                if (FAILED(FindElement(name, &buttons[i - kFirstChoice]))) hr = E_FAIL;
            } else if (FAILED(FindElement(name, &choices[i - kFirstChoice]))) {
                hr = E_FAIL;
            }
        }
        if (grdPT100) grdPT100->AddLoadedEventHandler(CreateDelegate(this, &Wnd_PT100::OnPanelLoaded));
        // The entries of choices that belong to children 5 and 12 stay null, and HookClick passes
        // over them.
        for (auto& c : choices) HookClick(this, c, &Wnd_PT100::OnChoiceClick);
        HookClick(this, buttons[5 - kFirstChoice], &Wnd_PT100::OnLeadResistanceClick);
        HookExit(buttons[kExitChild - kFirstChoice]);
        // Registered even when a lookup failed, so a keypad opened from the elements that were
        // found can still report back.
        gShownProbeWindow = this;
        return hr;
    }

private:
    // Child numbers in grdPT100: 3 and 4 are the probe types, 5 the lead resistance, 6 to 8 the
    // wiring, 9 to 11 the temperature unit and 12 the exit button.
    static constexpr int kFirstChoice = 3;
    static constexpr int kExitChild = 12;

    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        for (int k = 0; k < 3; ++k) SetChildText(grdPT100, 6 + k, TrVariant(kTxtInFils, k), nullptr);
        ShowProbeSettings();
        return S_OK;
    }

    // Maps the stored values to children: type 2 or 7 to child 3 or 4, wiring 0 to 2 to children 6
    // to 8, unit 0 to 2 to children 9 to 11. With wiring 2 and unit 1, children 8 and 10 are
    // checked. Another type checks neither type button.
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
            // Unlike the input type window, wiring 1 and 2 each have their own radio button here.
            SetChildChecked(grdPT100, 6 + wires, 1);
            SetChildVisible(grdPT100, 5, 0);
        }
        // The repair must come before the next line: a unit of 3 would address child 12, the exit
        // button.
        if (gSetup.temperatureUnit[channel] > 2) SetLockedByte(&gSetup.temperatureUnit[channel], 0);
        SetChildChecked(grdPT100, 9 + gSetup.temperatureUnit[channel], 1);
    }

    HRESULT OnChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // Child numbers are turned back into stored values: 3 and 4 give types 2 and 7, 8 gives
        // wiring 2, 10 gives unit 1. Other indexes store nothing.
        if (index == 3 || index == 4) {
            SetLockedByte(&gSetup.ChannelType[channel], index == 3 ? 2 : 7);
        } else if (index >= 6 && index <= 8) {
            SetLockedByte(&gSetup.ptWires[channel], index - 6);
            // Only a wiring change needs a refresh, because it decides whether the lead resistance
            // is visible.
            ShowProbeSettings();
        } else if (index >= 9 && index <= 11) {
            SetLockedByte(&gSetup.temperatureUnit[channel], index - 9);
        }
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnLeadResistanceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        OpenLeadResistanceKeypad(channel, &Wnd_PT100::OnLeadResistanceEntered);
        return S_OK;
    }

    static void OnLeadResistanceEntered() {
        Wnd_PT100* window = gShownProbeWindow;
        if (gNumericEntry.result != 1 || !window) return;
        // The keypad works in ohms and gSetup in hundredths, so 0.75 is stored as 75. It must
        // precede the refresh, which shows the stored value.
        SetLockedFloat(&gSetup.ptResistance[window->channel], gNumericEntry.value * 100.0);
        window->ShowProbeSettings();
        QueueChannelApply(window->channel);
    }

    uint8_t channel = 0;
    XRPtr<IXRGrid> grdPT100;
    // Children 3 to 12 by index less 3: radios, or the two buttons (5, 12).
    XRPtr<IXRRadioButton> choices[kExitChild - kFirstChoice + 1];
    // Parallel to choices and indexed the same way; only the entries for children 5 and 12 are
    // filled.
    XRPtr<IXRButton> buttons[kExitChild - kFirstChoice + 1];
};

// ---------------------------------------------------------------- sensor

struct SensorPreset {
    // Value written to ChannelType.
    uint8_t type;
    // True only for the current sensor, whose reading needs a shunt; the other presets leave the
    // stored shunt alone.
    bool setsShunt;
    // Value written to the channel's function: 1 is scaling by two points, 0 no scaling.
    uint8_t law;
    // The two input points, in the channel's base unit: 4 mA is 0.004. On storing, x1 goes to
    // coefficient B and x2 to A, the layout the scaling window expects for its two points.
    double x1, x2;
    // The scaled values that belong to x1 and x2, stored in coefficients C and D.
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
        // Kept from here on; the preset is written to this channel when OK is pressed, whatever
        // gActiveChannel is by then.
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
        // Chooses the radio that matches the setup: type 1 gives child 0, otherwise two-point
        // scaling gives child 3, otherwise child 6. The type is tested first because the current
        // preset uses two-point scaling as well.
        const int shown = gSetup.ChannelType[channel] == 1 ? 0 : gSetup.function[channel] == 1 ? 3 : 6;
        SetChildChecked(grdCapteur, shown, 1);
        return S_OK;
    }

    HRESULT OnSensorClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // The radios are children 0, 3 and 6, which become 1, 2 and 3. The pick is only
        // remembered, so Cancel can close without having changed the setup.
        if (index == 0 || index == 3 || index == 6) pending = index / 3 + 1;
        return S_OK;
    }

    HRESULT OnOkClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // With no pick made pending is still 0, and OK leaves the channel's settings as they are.
        // The preset shown checked on opening does not count as a pick.
        if (pending >= 1 && pending <= 3) {
            const SensorPreset& p = kSensorPresets[pending - 1];
            SetLockedByte(&gSetup.ChannelType[channel], p.type);
            if (p.setsShunt) SetSharedWord(&gSetup.shunt[channel], 50.0f);
            SetLockedByteFromChar(&gSetup.function[channel], p.law);
            SetLockedFloat(&gSetup.coeffFoncB[channel], p.x1);
            SetLockedFloat(&gSetup.coeffFoncA[channel], p.x2);
            // The whole unit array is written, zeros included, so no letters of a longer earlier
            // unit remain behind the "A".
            const char unit[kUnitTextLength] = {'A', 0, 0, 0, 0, 0, 0};
            CopyLocked(gSetup.UnitText[channel], unit, sizeof unit);
            SetLockedFloatFromInt(&gSetup.coeffFoncC[channel], p.y1);
            SetLockedFloatFromInt(&gSetup.coeffFoncD[channel], p.y2);
        }
        // A preset touches type, shunt, scaling and unit together, and the commit is queued once
        // after the last of them has been written.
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
    // Preset chosen but not yet stored, 1 to 3; 0 means none.
    int pending = 0;
    XRPtr<IXRGrid> grdCapteur;
    XRPtr<IXRRadioButton> sensors[3];
    XRPtr<IXRGrid> grdHorloge;
    XRPtr<IXRButton> btngrdCopieVoie_6, btngrdCopieVoie_7;
};

// ------------------------------------------------------ scaling function

constexpr int kLaws = 9;
// Formulas of laws 2 to 8, so law k is entry k - 2: law 6, the square root, is entry 4. Laws 0 and
// 1 take their names from the language texts instead. Refresh decides from the law number which
// coefficient rows to show and must agree with these formulas.
const char16_t* const kLawFormulas[kLaws - 2] = {u"aX + b",          u"a|X| + b",        u"aX\u00b2 + b X + c",
                                                 u"a ln(|X|) + b",   u"a \u221a(d|X|+c) + b", u"a Exp(cX) + b",
                                                 u"a(1/X) + b"};

class Wnd_Fonction;
// The unit, format and coefficient callbacks have no window argument and use this pointer; each
// tests it for null first.
Wnd_Fonction* gShownFunctionWindow = nullptr;

class Wnd_Fonction : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Fonction() override {
        if (gShownFunctionWindow == this) gShownFunctionWindow = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        channel = gActiveChannel < kAnalogChannelSlots ? gActiveChannel : 0;
        HRESULT hr = BindElements("grdFonctions", &grdFonctions, "grdFonction", &grdFonction, "grdUniteFormat",
                                  &grdUniteFormat, "btngrdUniteFormat_1", &unitButtons[0], "btngrdUniteFormat_3",
                                  &unitButtons[1], "btngrdUniteFormat_4", &unitButtons[2], "btngrdUniteFormat_5",
                                  &unitButtons[3], "grdCoeff", &grdCoeff, "grdChangeUnite", &grdChangeUnite,
                                  "btnFonctionExit", &btnFonctionExit);
        char name[40];
        for (int k = 0; k < kLaws; ++k) {
            std::snprintf(name, sizeof name, "rbtgrdFonction_%d", k);
            if (FAILED(FindElement(name, &laws[k]))) hr = E_FAIL;
        }
        // Values sit on the odd children 1, 3, 5 and 7 and their captions on the even ones, so row
        // k is child 2k + 1: row 2 is "btngrdCoef_5".
        for (int k = 0; k < 4; ++k) {
            std::snprintf(name, sizeof name, "btngrdCoef_%d", 2 * k + 1);
            if (FAILED(FindElement(name, &coefficients[k]))) hr = E_FAIL;
            std::snprintf(name, sizeof name, "btngrdChangeUnite_%d", 2 * k + 1);
            if (FAILED(FindElement(name, &points[k]))) hr = E_FAIL;
        }
        if (grdFonctions) grdFonctions->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Fonction::OnPanelLoaded));
        for (auto& b : laws) HookClick(this, b, &Wnd_Fonction::OnLawClick);
        for (auto& b : unitButtons) HookClick(this, b, &Wnd_Fonction::OnUnitFormatClick);
        for (auto& b : coefficients) HookClick(this, b, &Wnd_Fonction::OnCoefficientClick);
        for (auto& b : points) HookClick(this, b, &Wnd_Fonction::OnPointClick);
        HookExit(btnFonctionExit);
        gShownFunctionWindow = this;
        return hr;
    }

private:
    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetChildText(grdFonction, 0, TrVariant(kTxtInLois, 0), nullptr);
        SetChildText(grdFonction, 1, TrVariant(kTxtInLois, 1), nullptr);
        for (int k = 2; k < kLaws; ++k) SetChildString(grdFonction, k, kLawFormulas[k - 2]);
        for (int k = 0; k < 4; ++k) SetChildText(grdCoeff, 2 * k, TrVariant(kTxtInCoefficients, k), nullptr);
        SetChildText(grdUniteFormat, 0, Tr(kTxtInUnite), nullptr);
        SetChildText(grdUniteFormat, 2, Tr(kTxtInFormat), nullptr);
        for (int k = 0; k < kFormats; ++k) SetChildText(grdUniteFormat, 3 + k, TrVariant(kTxtInFormats, k), nullptr);
        Refresh();
        return S_OK;
    }

    // Returns the address of the live value in gSetup, not a copy, so writes through it should go
    // through a locked setter or happen with gDataMutex held. A k outside 0 to 2 gives d.
    float* Slot(int k) {
        // a, b, c, d; a unit change keeps X2 in a, X1 in b, Y1 in c, Y2 in d.
        switch (k) {
        case 0: return &gSetup.coeffFoncA[channel];
        case 1: return &gSetup.coeffFoncB[channel];
        case 2: return &gSetup.coeffFoncC[channel];
        default: return &gSetup.coeffFoncD[channel];
        }
    }

    // Redraws the whole window from gSetup: cleans the stored numbers and law, fills the texts,
    // then shows the panels the law uses. Handlers therefore store first and call this afterwards.
    // It ends by queuing an apply, so opening the window queues one too.
    void Refresh() {
        {
            // The cleaning changes the four coefficients in place, so it needs the lock. If the
            // lock is not obtained in time the cleaning is skipped and the display goes on. The
            // inner block releases the lock before the formatting below.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (hold.held())
                for (int k = 0; k < 4; ++k) SanitiseFloat(Slot(k));
        }
        // The law is used as a child index and selects the panels, so an unknown one is reset to
        // 0, no scaling, before it is read.
        if (gSetup.function[channel] >= kLaws) SetLockedByte(&gSetup.function[channel], 0);
        const uint8_t law = gSetup.function[channel];
        SetChildChecked(grdFonction, law, 1);
        char unitText[kUnitTextLength + 1] = {};
        // Six characters are copied into a zeroed, longer buffer, so the text stays terminated
        // even when the unit fills all six.
        std::memcpy(unitText, gSetup.UnitText[channel], 6);
        SetChildText(grdUniteFormat, 1, TrimBlanks(unitText).c_str(), nullptr);
        char symbol[64] = {};
        AppendChannelUnitSymbol(channel, symbol);
        char unit[100];
        FormatChannelUnit(channel, unit, sizeof unit);
        unit[7] = 0;
        // Listed in screen order X1, X2, Y1, Y2, which is b, a, c, d in storage: the first two are
        // swapped compared with Slot's order.
        const float* const shownPoints[4] = {&gSetup.coeffFoncB[channel], &gSetup.coeffFoncA[channel],
                                             &gSetup.coeffFoncC[channel], &gSetup.coeffFoncD[channel]};
        for (int k = 0; k < 4; ++k) {
            char text[100];
            // The first two rows are inputs and carry the channel's unit symbol; the last two are
            // scaled results and carry the full channel unit.
            FormatReadingText(channel, *shownPoints[k], k < 2 ? symbol : unit, text, sizeof text);
            SetChildText(grdChangeUnite, 2 * k + 1, TrimBlanks(text).c_str(), nullptr);
        }
        const uint8_t active = gActiveChannel;
        // FormatValueEngineering takes no channel argument, so the active channel is switched to
        // this window's for these calls and put back right after. A return added inside the loop
        // would leave the wrong channel active.
        gActiveChannel = channel;
        for (int k = 0; k < 4; ++k) {
            char text[100];
            FormatValueEngineering(text, *Slot(k), kValueStyleExponent);
            SetChildText(grdCoeff, 2 * k + 1, TrimBlanks(text).c_str(), nullptr);
        }
        gActiveChannel = active;
        // Law 0 hides unit, points and coefficients; law 1 shows the unit and the two points; laws
        // 2 and up show the unit and the coefficients.
        SetElementVisible(grdUniteFormat.Get(), law == 0 ? 0 : 1);
        SetElementVisible(grdChangeUnite.Get(), law == 1 ? 1 : 0);
        SetElementVisible(grdCoeff.Get(), law >= 2 ? 1 : 0);
        if (law >= 2) {
            // Rows a and b are left alone, while c and d follow the formula: laws 4, 6 and 7 use c
            // and only law 6 uses d. Law 7, a Exp(cX) + b, shows a, b and c.
            const bool rowC = law == 4 || law == 6 || law == 7, rowD = law == 6;
            SetChildVisible(grdCoeff, 4, rowC ? 1 : 0);
            SetChildVisible(grdCoeff, 5, rowC ? 1 : 0);
            SetChildVisible(grdCoeff, 6, rowD ? 1 : 0);
            SetChildVisible(grdCoeff, 7, rowD ? 1 : 0);
        }
        if (law != 0) {
            const uint8_t format = gSetup.formatISO[channel];
            // Only the button of the current format is visible, so the three act as one button
            // that shows the present choice. A format of 3 or more leaves their visibility
            // unchanged.
            if (format < kFormats)
                for (int k = 0; k < kFormats; ++k) SetChildVisible(grdUniteFormat, 3 + k, k == format ? 1 : 0);
        }
        QueueChannelApply(channel);
    }

    HRESULT OnLawClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kLaws) return S_OK;
        SetLockedByte(&gSetup.function[channel], index);
        // Without scaling the format buttons are hidden, so the format returns to 0 rather than
        // keeping a choice the user can no longer see here.
        if (gSetup.function[channel] == 0) SetLockedByte(&gSetup.formatISO[channel], 0);
        Refresh();
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnUnitFormatClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // Child 1 is the unit text and opens the text keypad; children 3 to 5 are the format
        // buttons and open the format window whichever of them is visible.
        if (index == 1) {
            char unitText[kUnitTextLength] = {};
            std::memcpy(unitText, gSetup.UnitText[channel], 6);
            char prompt[100];
            std::snprintf(prompt, sizeof prompt, "%s %s %s", Tr(kTxtInUnite), Tr(kTxtVoie), ChannelLabelText(channel).c_str());
            OpenTextKeypad(prompt, TrimBlanks(unitText).c_str(), kUnitTextLength - 1, &Wnd_Fonction::OnUnitEntered);
        } else if (index >= 3 && index <= 5) {
            OpenDialogForAnswer(kFormatWindow, [] {
                // The lambda captures nothing and looks the window up when the answer comes, so a
                // window closed in the meantime is not touched.
                if (gShownFunctionWindow) gShownFunctionWindow->Refresh();
            });
        }
        return S_OK;
    }

    static void OnUnitEntered() {
        Wnd_Fonction* window = gShownFunctionWindow;
        char entered[kTextKeypadTextLength];
        // The window is tested first, so the keypad's text is not taken when there is nowhere to
        // store it.
        if (!window || !TakeTextKeypadText(entered, sizeof entered)) return;
        char unit[kUnitTextLength] = {};
        // Copies at most kUnitTextLength - 1 characters into a zeroed array, so a longer entry is
        // cut and the stored unit still ends in a NUL.
        for (size_t i = 0; i < kUnitTextLength - 1 && entered[i]; ++i) unit[i] = entered[i];
        CopyLocked(gSetup.UnitText[window->channel], unit, sizeof unit);
        QueueChannelApply(window->channel);
        window->Refresh();
    }

    // Opens the numeric keypad on one of the four stored values. Points are edited with
    // channelUnit true, so the keypad takes units; plain coefficients have none and hide the unit
    // keys.
    void OpenSlotKeypad(const char* name, int slot, bool channelUnit, DialogAnswered done) {
        ResetNumericEntry();
        NumericEntry& e = gNumericEntry;
        std::snprintf(e.title, sizeof e.title, "%s %s %s %s", Tr(kTxtInCoefficient), name, Tr(kTxtVoie),
                      ChannelLabelText(channel).c_str());
        const float value = *Slot(slot);
        std::snprintf(e.sign, sizeof e.sign, "%s", value >= 0.0f ? "+" : "-");
        e.value = std::fabs(value);
        e.multiplier = 1;
        e.unitGiven = channelUnit ? 0 : 1;
        // Slots 0 and 1 hold the X points, which are input values and use the unit of the input
        // type; slots 2 and 3 hold the Y points and do not.
        e.useTypeUnit = channelUnit && (slot == 0 || slot == 1) ? 1 : 0;
        if (!channelUnit) e.hideUnitKeys = 1;
        // OnSlotEntered gets no argument, so the target is noted here before the keypad opens.
        editedSlot = slot;
        gActiveChannel = channel;
        OpenNumericKeypad(done);
    }

    HRESULT OnCoefficientClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index != 1 && index != 3 && index != 5 && index != 7) return S_OK;
        const char* names[4] = {"a", "b", "c", "d"};
        // Odd children map to rows by integer division: index 5 gives 2, that is name "c" and slot
        // 2.
        OpenSlotKeypad(names[index / 2], index / 2, false, &Wnd_Fonction::OnSlotEntered);
        return S_OK;
    }

    HRESULT OnPointClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // X1 is kept in b, X2 in a, Y1 in c, Y2 in d.
        const struct {
            int child;
            const char* name;
            int slot;
        } kPoints[4] = {{1, "X1", 1}, {3, "X2", 0}, {5, "Y1", 2}, {7, "Y2", 3}};
        // The child numbers are distinct, so at most one keypad opens; an index that matches none
        // does nothing.
        for (const auto& p : kPoints)
            if (p.child == index) OpenSlotKeypad(p.name, p.slot, true, &Wnd_Fonction::OnSlotEntered);
        return S_OK;
    }

    static void OnSlotEntered() {
        Wnd_Fonction* window = gShownFunctionWindow;
        if (gNumericEntry.result != 1 || !window) return;
        // The slot is looked up again at this moment, from the window's own channel and the slot
        // noted when the keypad opened.
        SetLockedFloat(window->Slot(window->editedSlot), gNumericEntry.value);
        window->Refresh();
        QueueChannelApply(window->channel);
    }

    static constexpr int32_t kFormatWindow = 24;
    uint8_t channel = 0;
    int editedSlot = 0;
    XRPtr<IXRGrid> grdFonctions, grdFonction, grdUniteFormat, grdCoeff, grdChangeUnite;
    XRPtr<IXRRadioButton> laws[kLaws];
    XRPtr<IXRButton> unitButtons[4], coefficients[4], points[4];
    XRPtr<IXRButton> btnFonctionExit;
};

// ------------------------------------------------------ special channels

class Wnd_VoiesSpeciales : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // Special channels start at slot 200; any other active channel falls back to the first of
        // them. This also keeps channel - kFirstSpecial from going negative in OnTypeButton.
        channel = gActiveChannel >= kFirstSpecial && gActiveChannel < kAnalogChannelSlots ? gActiveChannel : kFirstSpecial;
        const HRESULT hr = BindElements("grdVoies", &grdVoies, "rbtgrdVoieType_0", &types[0], "rbtgrdVoieType_1",
                                        &types[1], "rbtgrdVoieType_2", &types[2], "rbtgrdVoieType_3", &types[3],
                                        "btngrdVoieType_3", &btngrdVoieType_3);
        if (grdVoies) grdVoies->AddLoadedEventHandler(CreateDelegate(this, &Wnd_VoiesSpeciales::OnRootLoaded));
        for (auto& t : types) HookClick(this, t, &Wnd_VoiesSpeciales::OnTypeButton);
        HookClick(this, btngrdVoieType_3, &Wnd_VoiesSpeciales::OnExit);
        return hr;
    }

private:
    static constexpr int kFirstSpecial = 200;

    // Rotation speed has no type of its own: it is type 4 with law 2, aX + b, and a = 60, b = 0,
    // so 25 per second reads 1500 per minute. Both numbers are exact in a float and are stored as
    // such, so comparing for equality works.
    bool RotationSpeed() const {
        return gSetup.ChannelType[channel] == 4 && gSetup.function[channel] == 2 && gSetup.coeffFoncA[channel] == 60.0f &&
               gSetup.coeffFoncB[channel] == 0.0f;
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetChildText(grdVoies, 0, Tr(kTxtInFrequence), nullptr);
        SetChildText(grdVoies, 1, Tr(kTxtInFrequence), Tr(kTxtCpTrMin));
        SetChildText(grdVoies, 2, Tr(kTxtInCompteur), nullptr);
        SetChildText(grdVoies, 3, "PWM", nullptr);
        const uint8_t type = gSetup.ChannelType[channel];
        // Rotation is tested before type 4 because it is stored with that same type. A type
        // without a button gives -1 and nothing is checked.
        const int shown = RotationSpeed() ? 1 : type == 4 ? 0 : type == 6 ? 2 : type == 9 ? 3 : -1;
        if (shown >= 0) SetChildChecked(grdVoies, shown, 1);
        return S_OK;
    }

    HRESULT OnTypeButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int k = IndexInParent(sender);
        if (k < 0 || k > 3) return S_OK;
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            // The change is made as a whole or not at all: without the lock nothing is written and
            // no apply is queued.
            if (!hold.held()) return S_OK;
            // Must be read before the type and coefficients are overwritten, since it is worked
            // out from them; read later it would describe the new choice.
            const bool wasRotation = RotationSpeed();
            const uint8_t kTypes[4] = {4, 4, 6, 9};
            SetLockedByte(&gSetup.ChannelType[channel], kTypes[k]);
            // Law 2 with a = 60 and b = 0 is what RotationSpeed recognises. The other choices
            // store law 0, which is enough to end rotation even if a still holds 60.
            gSetup.function[channel] = k == 1 ? 2 : 0;
            if (k == 1) {
                gSetup.coeffFoncA[channel] = 60.0f;
                gSetup.coeffFoncB[channel] = 0.0f;
            }
            gSetup.formatISO[channel] = k == 1 ? 2 : 0;
            gSetup.positionEcran[channel] = -100;
            // The range, zero position and thresholds are in displayed units, so they are
            // converted when entering or leaving rotation: a threshold of 50 becomes 3000, and 50
            // again on the way back. Picking rotation twice keeps the factor at 1 and does not
            // scale a second time.
            float factor = 1.0f;
            if (k == 1 && !wasRotation) factor = 60.0f;
            if (k != 1 && wasRotation) factor = 1.0f / 60.0f;
            if (factor != 1.0f) {
                // The factor only gives the direction. Dividing by 60 avoids multiplying by 1/60,
                // which a float cannot hold exactly.
                const bool up = factor > 1.0f;
                for (float* v : {&gSetup.range[channel], &gSetup.zeroPosition[channel], &gSetup.Thresholds[channel].S1,
                                 &gSetup.Thresholds[channel].S2})
                    *v = up ? *v * 60.0f : *v / 60.0f;
                // The scale and the raw thresholds the trigger compares
                // follow the rescaled values at once, not at the next apply.
                ApplyChannelScale(channel, 0);
            }
            if (k == 1) {
                // At most six characters of the language's text, padded
                // with NULs: never bytes beyond the text.
                char unit[kUnitTextLength] = {};
                const char* text = Tr(kTxtCpTrMin);
                for (size_t i = 0; i < kUnitTextLength - 1 && text[i]; ++i) unit[i] = text[i];
                std::memcpy(gSetup.UnitText[channel], unit, sizeof unit);
            }
            // The reset takes the number within the special channels, so slot 200 is passed as 0.
            // It runs for the counter choice only, also when that was already selected.
            if (k == 2) ResetSpecialChannel(channel - kFirstSpecial);
        }
        // Queued after the block has released the data lock.
        QueueChannelApply(channel);
        return S_OK;
    }

    HRESULT OnExit(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    uint8_t channel = kFirstSpecial;
    XRPtr<IXRGrid> grdVoies;
    XRPtr<IXRRadioButton> types[4];
    XRPtr<IXRButton> btngrdVoieType_3;
};

// ----------------------------------------------------------- transformer

class Wnd_Transfo : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // The ratio is not kept per channel here: the window works on VtRatioUnit[0] alone, so it does
    // not look at gActiveChannel.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = FindElement("grdTranfo", &grdTranfo);
        char name[32];
        for (int k = 0; k < kRatios; ++k) {
            std::snprintf(name, sizeof name, "rbtgrdTransfo_%d", k);
            if (FAILED(FindElement(name, &ratios[k]))) hr = E_FAIL;
        }
        if (FAILED(FindElement("btngrdTransfo_5", &btngrdTransfo_5))) hr = E_FAIL;
        if (grdTranfo) grdTranfo->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Transfo::OnPanelLoaded));
        for (auto& r : ratios) HookClick(this, r, &Wnd_Transfo::OnRatioClick);
        HookExit(btngrdTransfo_5);
        return hr;
    }

private:
    static constexpr int kRatios = 5;

    HRESULT OnPanelLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // Five ratios, "/ 1000" to "X 1000": a stored index past them is
        // repaired to the first, as the setup's validation does.
        if (gSetup.VtRatioUnit[0] >= kRatios) {
            SetLockedByte(&gSetup.VtRatioUnit[0], 0);
            // Queued only when a repair was made, so opening the window on a valid ratio queues
            // nothing.
            QueueSetupCommitOnce();
        }
        SetChildChecked(grdTranfo, gSetup.VtRatioUnit[0], 1);
        return S_OK;
    }

    HRESULT OnRatioClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kRatios) return S_OK;
        // The child index, 0 to 4, is the stored ratio index, not the ratio itself.
        SetLockedByte(&gSetup.VtRatioUnit[0], index);
        QueueSetupCommitOnce();
        return S_OK;
    }

    XRPtr<IXRGrid> grdTranfo;
    XRPtr<IXRRadioButton> ratios[kRatios];
    XRPtr<IXRButton> btngrdTransfo_5;
};

}  // namespace

// Gives -1 for a button outside the table, so callers must test the result before storing it as a
// type.
int32_t InputTypeOfButton(int button) { return button >= 0 && button < kTypeButtons ? kTypeOfButton[button] : -1; }

// Inverse of InputTypeOfButton: type 7 gives button 4. A type that is not in the table, such as 4,
// gives -1.
int InputButtonOfType(uint8_t type) {
    for (int b = 0; b < kTypeButtons; ++b)
        if (kTypeOfButton[b] == type) return b;
    return -1;
}

double BoundedFilterFrequency(double entered) {
    if (entered > kHighestFilterHz) return kHighestFilterHz;
    // Written as a negated comparison so that a NaN, for which each comparison is false, also ends
    // at the lowest limit. Zero and negative entries do too, while 5 passes unchanged.
    if (!(entered >= kLowestFilterHz)) return kLowestFilterHz;
    return entered;
}

// This and the factories below return null when memory runs out instead of throwing, so the caller
// must check. The new window has no elements or handlers until its OnLoaded runs.
CustomUserControl* MakeWndTypeEntree(const UserControlClass& type) { return new (std::nothrow) Wnd_TypeEntree(type); }
CustomUserControl* MakeWndFiltre(const UserControlClass& type) { return new (std::nothrow) Wnd_Filtre(type); }
CustomUserControl* MakeWndPT100(const UserControlClass& type) { return new (std::nothrow) Wnd_PT100(type); }
CustomUserControl* MakeWndCapteur(const UserControlClass& type) { return new (std::nothrow) Wnd_Capteur(type); }
CustomUserControl* MakeWndFonction(const UserControlClass& type) { return new (std::nothrow) Wnd_Fonction(type); }
CustomUserControl* MakeWndVoiesSpeciales(const UserControlClass& type) {
    return new (std::nothrow) Wnd_VoiesSpeciales(type);
}
CustomUserControl* MakeWndTransfo(const UserControlClass& type) { return new (std::nothrow) Wnd_Transfo(type); }
CustomUserControl* MakeWndFormatNombre(const UserControlClass& type) {
    return new (std::nothrow) Wnd_FormatNombre(type);
}
