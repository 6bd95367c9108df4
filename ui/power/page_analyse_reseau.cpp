// The network set-up page of the power analysis (page 16): network type,
// voltage and current inputs with their ratios, nominal values, the wiring
// diagram, the reset and the colour window.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/run_control.h"
#include "acquisition/acquisition_states.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "menus/channel_actions.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_setup.h"
#include "core/instrument_locks.h"
#include "core/ui_command.h"
#include "texts/text_tables.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/power/bargraph_epa.h"
#include "ui/power/power_setup_pages.h"
#include "ui/power/setup_touch.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Shows the network settings of the power analysis on a page and writes the user's choices back to
// gSetup. A handler that changes a setting takes a SetupTouch, stores through the locked setters,
// redraws the part concerned and queues the commit with the new scaling. Keypads and windows end
// in static callbacks, which reach the page again through gShownNetworkPage. Drawing follows an
// order: the network type sets the visibility of the diagram's third phase, and the current input
// then hides the sensor pictures not in use. Currents and nominal values are kept as a mantissa
// and a power-of-a-thousand prefix, converted by the functions at the end.
constexpr uint8_t kSinglePhase = 0;
constexpr uint8_t kThreePhase = 2;
constexpr int32_t kAttentionWindow = 7;
constexpr int32_t kMultiplierWindow = 52;
// The two limits cap the mantissa at prefix 2, where it counts thousands: 1000 lets a nominal
// value reach 1,000,000, and 5000 lets a primary or secondary value reach 5,000,000.
constexpr float kNominalLimit = 1000.0f;
constexpr float kRatioLimit = 5000.0f;
constexpr double kLargestVtRatio = 10000.0;

// The diagram's child groups.
constexpr int kThirdPhaseChildren[] = {5, 6, 11, 12, 13, 14, 17, 18, 23, 24, 25, 26, 30, 31, 32, 38, 39, 40, 41, 42};
// These are child positions in grdSchema, so they change whenever a child is inserted in that
// grid. The lists cut across the sensor pictures: 28 and 29 lie in the first clamp picture, 31 and
// 32 in the second.
constexpr int kFirstConductorStrokes[] = {2, 15, 21, 22, 28, 29, 34, 35};
constexpr int kSecondConductorStrokes[] = {4, 16, 17, 25, 26, 31, 32, 39, 40};
// A run of neighbouring grdSchema children with both ends included: {19, 22} covers 19, 20, 21 and
// 22.
struct PictureGroup {
    int first, last;
};
// Entry 0 is the picture drawn on either network type, entry 1 the one added on three phases. The
// children of entry 1 are also listed in kThirdPhaseChildren, so a change of numbering has to be
// made in both places.
constexpr PictureGroup kShunts[2] = {{19, 22}, {23, 26}};
constexpr PictureGroup kClamps[2] = {{27, 29}, {30, 32}};
constexpr PictureGroup kTransformers[2] = {{33, 37}, {38, 42}};

std::u16string Widen(const char* text) {
    char16_t wide[kAccessorTextLength];
    AnsiToWide(wide, kAccessorTextLength, text);
    return wide;
}

// A value and its unit as channel 0 prints its readings.
std::string ValueText(double value, const char* unit) {
    char text[100];
    FormatReadingText(0, value, unit, text, sizeof text);
    return text;
}

// The change stored is checked and the analysis scaling derived again on
// the main processing thread.
void CommitAndApply() { QueueCommitAndApply(); }

// The analysis defaults, applied with the direct mode (the memory-mode
// byte cleared), then the page is shown again from the record.
void ResetEpaSetupLockedAction() {
    {
        // The lock's scope closes before the command is posted, so the page is not asked to redraw
        // while the data lock is held here. When the lock does not come, neither the reset nor the
        // redraw takes place.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        ResetAndApplyEpaSetup();
    }
    PostUiCommand(kUiCommandShowPageAgain, nullptr);
}

class Page_AnalyseReseau;
// The page that completions redraw. They are static functions or lambdas without captures, so they
// have no object of their own, and the page may be gone when a keypad or window closes: test for
// null before use.
Page_AnalyseReseau* gShownNetworkPage = nullptr;

class Page_AnalyseReseau : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_AnalyseReseau() override {
        // Cleared only if it still points here. When a newer page object has loaded in the
        // meantime, its pointer has to survive the destruction of this one.
        if (gShownNetworkPage == this) gShownNetworkPage = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // A binding failure is reported at the end but does not stop the hooking: pointers that
        // stayed null are passed over, and the elements that were found still work.
        const HRESULT hr = BindElements();
        if (grdPgAnalyseReseau)
            grdPgAnalyseReseau->AddLoadedEventHandler(CreateDelegate(this, &Page_AnalyseReseau::UpdateCaptions));
        for (auto* radio : {rbtgrdTypeReseau_0.Get(), rbtgrdTypeReseau_1.Get()})
            Hook(radio, &Page_AnalyseReseau::OnNetworkTypeClick);
        for (auto* button : {btngrdTypeReseau_2.Get(), btngrdTypeReseau_3.Get()})
            Hook(button, &Page_AnalyseReseau::OnNetworkButtonClick);
        for (auto* radio : {rbtgrdTension_0.Get(), rbtgrdTension_1.Get()})
            Hook(radio, &Page_AnalyseReseau::OnVoltageInputClick);
        for (auto* button : {btngrdTension_3.Get(), btngrdTension_4.Get(), btngrdTension_6.Get()})
            Hook(button, &Page_AnalyseReseau::OnVoltageButtonClick);
        for (auto* radio : {rbtgrdCourant_0.Get(), rbtgrdCourant_1.Get(), rbtgrdCourant_2.Get()})
            Hook(radio, &Page_AnalyseReseau::OnCurrentInputClick);
        for (auto* button : {btngrdCourant_4.Get(), btngrdCourant_5.Get(), btngrdCourant_7.Get(), btngrdCourant_9.Get()})
            Hook(button, &Page_AnalyseReseau::OnCurrentButtonClick);
        gShownNetworkPage = this;
        return hr;
    }

private:
    // A template because radio buttons and push buttons are bound through different interface
    // types, while their handlers share one signature.
    template <class Element>
    void Hook(Element* element, HRESULT (Page_AnalyseReseau::*handler)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        if (element) element->AddClickEventHandler(CreateDelegate(this, handler));
    }

    HRESULT BindElements() {
        // Names and pointers alternate in this list, so a new element needs its name followed
        // directly by its pointer. A pair out of step would bind the wrong control.
        return CustomUserControl::BindElements(
            "grdPgAnalyseReseau", &grdPgAnalyseReseau, "grdTypeReseau", &grdTypeReseau, "rbtgrdTypeReseau_0",
            &rbtgrdTypeReseau_0, "rbtgrdTypeReseau_1", &rbtgrdTypeReseau_1, "btngrdTypeReseau_2", &btngrdTypeReseau_2,
            "btngrdTypeReseau_3", &btngrdTypeReseau_3, "grdEtiquetteTypeReseau", &grdEtiquetteTypeReseau, "grdTension",
            &grdTension, "rbtgrdTension_0", &rbtgrdTension_0, "rbtgrdTension_1", &rbtgrdTension_1, "btngrdTension_3",
            &btngrdTension_3, "btngrdTension_4", &btngrdTension_4, "btngrdTension_6", &btngrdTension_6,
            "grdEtiquetteTension", &grdEtiquetteTension, "grdCourant", &grdCourant, "rbtgrdCourant_0",
            &rbtgrdCourant_0, "rbtgrdCourant_1", &rbtgrdCourant_1, "rbtgrdCourant_2", &rbtgrdCourant_2,
            "btngrdCourant_4", &btngrdCourant_4, "btngrdCourant_5", &btngrdCourant_5, "btngrdCourant_7",
            &btngrdCourant_7, "btngrdCourant_9", &btngrdCourant_9, "grdEtiquetteCourant", &grdEtiquetteCourant,
            "grdSchema", &grdSchema, "usrStatusEPA", &usrStatusEPA, "usrBargraphEPA", &usrBargraphEPA);
    }

    HRESULT UpdateCaptions(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        // A touch that is not held ends the handler with S_OK and nothing drawn or stored. The
        // other event handlers of the page follow the same rule.
        if (!touch.held()) return S_OK;
        SetChildText(grdEtiquetteTypeReseau, 1, Tr(kTxtApReseau), nullptr);
        SetChildText(grdTypeReseau, 0, TrVariant(kTxtEpaNetworkKind, 0), nullptr);
        SetChildText(grdTypeReseau, 1, TrVariant(kTxtEpaNetworkKind, 1), nullptr);
        SetChildText(grdTypeReseau, 2, Tr(kTxtChInitialisation), nullptr);
        SetChildText(grdEtiquetteTension, 1, Tr(kTxtChTension), nullptr);
        SetChildText(grdTension, 0, TrVariant(kTxtApTensionEntree, 0), nullptr);
        SetChildText(grdTension, 1, TrVariant(kTxtApTensionEntree, 1), nullptr);
        SetChildText(grdTension, 2, Tr(kTxtApRapport), nullptr);
        SetChildText(grdTension, 5, Tr(kTxtApTensionNominale), nullptr);
        SetChildText(grdEtiquetteCourant, 1, Tr(kTxtChCourant), nullptr);
        SetChildText(grdCourant, 0, TrVariant(kTxtApCourantEntree, 0), nullptr);
        // The radio buttons and the text variants are in different orders: radio 1 is the
        // transformer and takes variant 2, radio 2 is the shunt and takes variant 1. Child 6, the
        // caption beside the shunt's value, uses variant 1 again.
        SetChildText(grdCourant, 1, TrVariant(kTxtApCourantEntree, 2), nullptr);
        SetChildText(grdCourant, 2, TrVariant(kTxtApCourantEntree, 1), nullptr);
        SetChildText(grdCourant, 3, Tr(kTxtApPrimaireSecondaire), nullptr);
        SetChildText(grdCourant, 6, TrVariant(kTxtApCourantEntree, 1), nullptr);
        SetChildText(grdCourant, 8, Tr(kTxtApCourantNominal), nullptr);
        // Outside the idle state the inputs are greyed when the page loads. Child 3 of
        // grdTypeReseau, the colour button, is left out of the list and stays usable.
        if (gAcquisitionState != kAcqIdle) {
            for (int i : {0, 1, 2}) SetChildEnabled(grdTypeReseau, i, 0);
            for (int i : {0, 1, 3, 4, 6}) SetChildEnabled(grdTension, i, 0);
            for (int i : {0, 1, 2, 4, 5, 7, 9}) SetChildEnabled(grdCourant, i, 0);
        }
        ShowAll();
        return S_OK;
    }

public:
    // Redraws the page from gSetup. The voltage and current inputs are not called here because
    // ShowNetworkType ends by drawing both.
    void ShowAll() {
        ShowNetworkType();
        ShowNominalVoltage();
        ShowVoltageRatio();
        ShowNominalCurrent();
        ShowCurrentRatio();
        ShowShuntValue();
    }

    // Draws from the stored type, so a call after a refused click also puts the radio buttons
    // back. ShowThirdPhase must run before ShowCurrentInput: on three phases it makes the second
    // clamp, shunt and transformer pictures visible together, and ShowCurrentInput then hides
    // those not in use.
    void ShowNetworkType() {
        // A type that is neither 0 nor 2 leaves the radio buttons, labels and third phase as they
        // were; the colours and the inputs are still drawn.
        const uint8_t type = gSetup.NetworkType;
        if (type == kSinglePhase) {
            SetChildChecked(grdTypeReseau, 0, 1);
            SetChildText(grdSchema, 1, "L", nullptr);
            SetChildText(grdSchema, 3, "N", nullptr);
            // Child 5 gets no text on this branch because it is among the children hidden here.
            ShowThirdPhase(false);
        } else if (type == kThreePhase) {
            SetChildChecked(grdTypeReseau, 1, 1);
            SetChildText(grdSchema, 1, "L1", nullptr);
            SetChildText(grdSchema, 3, "L2", nullptr);
            SetChildText(grdSchema, 5, "L3", nullptr);
            ShowThirdPhase(true);
        }
        ColourSchema();
        ShowVoltageInput();
        ShowCurrentInput();
    }

    void ShowThirdPhase(bool shown) {
        for (int child : kThirdPhaseChildren) SetChildVisible(grdSchema, child, shown ? 1 : 0);
    }

    // Shows or hides the two pictures of one sensor. With shown true on a single phase, groups[0]
    // appears and groups[1] is explicitly hidden, which clears what a three-phase setting left
    // behind. With shown false both are hidden.
    void ShowPictures(const PictureGroup (&groups)[2], bool shown) {
        const uint8_t type = gSetup.NetworkType;
        if (type != kSinglePhase && type != kThreePhase) return;
        for (int g = 0; g < 2; ++g) {
            const bool on = shown && (g == 0 || type == kThreePhase);
            for (int child = groups[g].first; child <= groups[g].last; ++child) SetChildVisible(grdSchema, child, on ? 1 : 0);
        }
    }

    void ColourSchema() {
        SetChildFill(grdSchema, 0, gBackgroundBrush.Get(), 0);
        // Children 8, 10, 12 and 14 take the brushes of channels 0 to 3: for i = 3 the child is 8
        // + 2 * 3 = 14.
        for (int i = 0; i < 4; ++i) SetChildTextColour(grdSchema, 8 + 2 * i, gChannelBrushes[i].Get(), 0);
        IXRSolidColorBrush* first = gEpaColourBrushes[0].Get();
        SetChildTextColour(grdSchema, 1, first, 0);
        for (int child : kFirstConductorStrokes) SetChildStroke(grdSchema, child, first, 0);
        const uint8_t type = gSetup.NetworkType;
        // The second conductor is N on a single phase and L2 on three phases, hence the two
        // brushes. An unknown type falls back to the first conductor's brush, so there is still a
        // brush to draw with.
        IXRSolidColorBrush* second =
            type == kSinglePhase ? gCyanBrush.Get() : type == kThreePhase ? gEpaColourBrushes[2].Get() : first;
        SetChildTextColour(grdSchema, 3, second, 0);
        for (int child : kSecondConductorStrokes) SetChildStroke(grdSchema, child, second, 0);
        SetChildTextColour(grdSchema, 5, gEpaColourBrushes[4].Get(), 0);
        for (int child : {6, 18}) SetChildStroke(grdSchema, child, gEpaColourBrushes[4].Get(), 0);
        // The page's strip follows the same brushes and the network's rows.
        if (auto* strip = dynamic_cast<BargraphEPA*>(gBargraphEpa.Get())) strip->ApplyNetworkLayout();
    }

    void ShowVoltageInput() {
        // The stored value serves directly as the radio button's child position, so it must be 0
        // or 1. A record holding 7, for example, is set to 0, and that correction is stored and
        // committed, not just displayed.
        if (gSetup.VoltageInputMode[0] > 1) {
            SetLockedByte(&gSetup.VoltageInputMode[0], 0);
            CommitAndApply();
        }
        const uint8_t input = gSetup.VoltageInputMode[0];
        SetChildChecked(grdTension, input, 1);
        // The ratio's caption, value and multiplier go with input 1 and are hidden for input 0.
        for (int child : {2, 3, 4}) SetChildVisible(grdTension, child, input == 1 ? 1 : 0);
    }

    void ShowCurrentInput() {
        // The same repair as for the voltage input, with 2 as the highest code accepted. The byte
        // is read again afterwards, so the drawing follows what the record holds by then.
        if (gSetup.CurrentInputMode[0] > 2) {
            SetLockedByte(&gSetup.CurrentInputMode[0], 0);
            CommitAndApply();
        }
        const uint8_t code = gSetup.CurrentInputMode[0];
        // Unlike the voltage input, the stored code is not used as a child position but translated
        // into one.
        SetChildChecked(grdCourant, CurrentInputRadioOfCode(code), 1);
        const bool clamp = code == kCurrentClamp;
        const bool transformer = code == kCurrentTransformerCode;
        const bool shunt = code == kCurrentShunt;
        // A clamp shows the primary and secondary (children 3 to 5), a shunt shows its resistance
        // (6 and 7), and a transformer shows both groups.
        for (int child : {3, 4, 5}) SetChildVisible(grdCourant, child, shunt ? 0 : 1);
        for (int child : {6, 7}) SetChildVisible(grdCourant, child, clamp ? 0 : 1);
        // The three calls are made whatever the input is, so the picture of the sensor chosen
        // before is hidden as the new one appears.
        ShowPictures(kClamps, clamp);
        ShowPictures(kShunts, shunt);
        ShowPictures(kTransformers, transformer);
        // The secondary is printed in V for a clamp and in A otherwise, so its text has to be
        // rewritten when the input changes. With a shunt those children are hidden and need no new
        // text.
        if (!shunt) ShowCurrentRatio();
    }

    // The mantissa and prefix are joined into plain volts before formatting: 20 with prefix 2 is
    // passed on as 20000 V.
    void ShowNominalVoltage() {
        SetChildText(grdTension, 6,
                     ValueText(PrefixedToValue(gSetup.NominalVoltage[0], gSetup.NominalVoltageUnit[0]), "V").c_str(),
                     nullptr);
    }

    void ShowVoltageRatio() {
        // The label table has five entries: a multiplier past them is
        // repaired before it is read.
        if (gSetup.VtRatioUnit[0] > 4) {
            SetLockedByte(&gSetup.VtRatioUnit[0], 0);
            CommitAndApply();
        }
        char text[32];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(SaturateToInt32(gSetup.VtRatio[0])));
        SetChildText(grdTension, 3, text, nullptr);
        SetChildText(grdTension, 4, VoltageMultiplierLabel(gSetup.VtRatioUnit[0]), nullptr);
    }

    void ShowNominalCurrent() {
        SetChildText(grdCourant, 9,
                     ValueText(PrefixedToValue(gSetup.NominalCurrent[0], gSetup.NominalCurrentUnit[0]), "A").c_str(),
                     nullptr);
    }

    void ShowCurrentRatio() {
        SetChildText(grdCourant, 4, ValueText(PrefixedToValue(gSetup.CtPrimary[0], gSetup.CtPrimaryUnit[0]), "A").c_str(),
                     nullptr);
        const char* unit = gSetup.CurrentInputMode[0] == kCurrentClamp ? "V" : "A";
        SetChildText(grdCourant, 5,
                     ValueText(PrefixedToValue(gSetup.CtSecondary[0], gSetup.CtSecondaryUnit[0]), unit).c_str(), nullptr);
    }

    void ShowShuntValue() {
        const double ohms = ClampShuntOhms(gSetup.SpareRatio[0]);
        // The value is formatted without a unit, since the ohm sign U+03A9 does not fit an 8-bit
        // character; it is appended once the number has been widened.
        SetChildString(grdCourant, 7, (Widen(ValueText(ohms, "").c_str()) + u"\u03a9").c_str());
    }

private:
    HRESULT OnNetworkTypeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        // By the time Click arrives the radio button has already changed its own state, so a
        // refusal has to redraw from the record to bring the old choice back.
        if (RejectIfRunningPopup()) {
            ShowNetworkType();
            return S_OK;
        }
        const int index = IndexInParent(sender);
        if (index != 0 && index != 1) return S_OK;
        // The positions 0 and 1 do not match the stored codes: the second button stores 2.
        SetLockedByte(&gSetup.NetworkType, index == 0 ? kSinglePhase : kThreePhase);
        ShowNetworkType();
        CommitAndApply();
        return S_OK;
    }

    HRESULT OnNetworkButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int index = IndexInParent(sender);
        if (index == 2) {
            if (RejectIfRunningPopup()) return S_OK;
            AnsiToWide(gAttentionText, kAttentionTextLength, Tr(kTxtApConfigEffacee));
            // Cleared before the dialog opens, so that a 1 left by an earlier question cannot pass
            // for consent to this reset.
            gAttentionResult = 0;
            OpenDialogForAnswer(kAttentionWindow, &Page_AnalyseReseau::OnResetAnswered);
        } else if (index == 3) {
            // The diagram is recoloured once the window closes. The lambda takes its own touch
            // because the handler's touch ends when the handler returns.
            OpenWindowWithCompletion(kEpaColourWindow, [] {
                const SetupTouch touch;
                if (touch.held() && gShownNetworkPage) gShownNetworkPage->ColourSchema();
            });
        }
        return S_OK;
    }

    static void OnResetAnswered() {
        if (gAttentionResult != 1) return;
        // The reset is posted as an action, not run inside the dialog's callback; the action takes
        // the data lock itself.
        PostUiAction(ResetEpaSetupLockedAction);
        QueueSetupCommitOnce();
    }

    HRESULT OnVoltageInputClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        if (RejectIfRunningPopup()) {
            ShowVoltageInput();
            return S_OK;
        }
        const int index = IndexInParent(sender);
        if (index != 0 && index != 1) return S_OK;
        SetLockedByte(&gSetup.VoltageInputMode[0], index);
        ShowVoltageInput();
        CommitAndApply();
        return S_OK;
    }

    // Prepares the shared gNumericEntry for a new entry. The reset comes first, so callers set the
    // value after this call and before they open the keypad. Titles and units longer than their
    // fields are cut by snprintf.
    static void PrepareKeypad(const char* title, const char* unit, bool integerOnly) {
        ResetNumericEntry();
        NumericEntry& e = gNumericEntry;
        std::snprintf(e.title, sizeof e.title, "%s", title);
        std::snprintf(e.unit, sizeof e.unit, "%s", unit);
        e.unitGiven = 1;
        e.integerOnly = integerOnly ? 1 : 0;
        e.multiplier = 1;
        e.firstKeyReplaces = 1;
    }

    HRESULT OnVoltageButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        if (RejectIfRunningPopup()) return S_OK;
        switch (IndexInParent(sender)) {
        case 3:
            PrepareKeypad(Tr(kTxtApTitreRapport), "", true);
            gNumericEntry.value = gSetup.VtRatio[0];
            OpenNumericKeypad(&Page_AnalyseReseau::OnVoltageRatioEntered);
            break;
        case 4:
            OpenWindowWithCompletion(kMultiplierWindow, [] {
                const SetupTouch touch;
                if (touch.held() && gShownNetworkPage) gShownNetworkPage->ShowVoltageRatio();
                // This does not depend on the touch or on the page: the commit is queued even when
                // the page has closed in the meantime.
                CommitAndApply();
            });
            break;
        case 6:
            PrepareKeypad(Tr(kTxtApTensionNominale), "V", false);
            gNumericEntry.value =
                std::fabs(PrefixedToValue(gSetup.NominalVoltage[0], gSetup.NominalVoltageUnit[0]));
            OpenNumericKeypad(&Page_AnalyseReseau::OnNominalVoltageEntered);
            break;
        default: break;
        }
        return S_OK;
    }

    HRESULT OnCurrentInputClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        if (RejectIfRunningPopup()) {
            ShowCurrentInput();
            return S_OK;
        }
        const int index = IndexInParent(sender);
        if (index < 0 || index > 2) return S_OK;
        SetLockedByte(&gSetup.CurrentInputMode[0], CurrentInputCodeOfRadio(index));
        ShowCurrentInput();
        CommitAndApply();
        return S_OK;
    }

    HRESULT OnCurrentButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        if (RejectIfRunningPopup()) return S_OK;
        // Chooses the title and unit for button 5: the secondary of a clamp is a voltage,
        // otherwise it is a current.
        const bool clamp = gSetup.CurrentInputMode[0] == kCurrentClamp;
        switch (IndexInParent(sender)) {
        case 4:
            PrepareKeypad(Tr(kTxtApCourantPrimaire), "A", false);
            gNumericEntry.value = std::fabs(PrefixedToValue(gSetup.CtPrimary[0], gSetup.CtPrimaryUnit[0]));
            OpenNumericKeypad(&Page_AnalyseReseau::OnPrimaryCurrentEntered);
            break;
        case 5:
            PrepareKeypad(Tr(clamp ? kTxtApTensionSecondaire : kTxtApCourantSecondaire), clamp ? "V" : "A", false);
            gNumericEntry.value = std::fabs(PrefixedToValue(gSetup.CtSecondary[0], gSetup.CtSecondaryUnit[0]));
            OpenNumericKeypad(&Page_AnalyseReseau::OnSecondaryEntered);
            break;
        case 7:
            PrepareKeypad(Tr(kTxtApValeurShunt), "ohm", false);
            // The preset is clamped as well, so a stored 0 opens the keypad at 0.000001 ohm.
            gNumericEntry.value = ClampShuntOhms(gSetup.SpareRatio[0]);
            OpenNumericKeypad(&Page_AnalyseReseau::OnShuntValueEntered);
            break;
        case 9:
            PrepareKeypad(Tr(kTxtApCourantNominal), "A", false);
            gNumericEntry.value = std::fabs(PrefixedToValue(gSetup.NominalCurrent[0], gSetup.NominalCurrentUnit[0]));
            OpenNumericKeypad(&Page_AnalyseReseau::OnNominalCurrentEntered);
            break;
        default: break;
        }
        return S_OK;
    }

    // Result 1 is the one that counts as an entry; anything else leaves the setting alone. For the
    // current settings the refusal test runs a second time, because the state may have changed
    // while the keypad was open.
    static bool Accepted(bool currentBlock) {
        if (gNumericEntry.result != 1) return false;
        return !(currentBlock && RejectIfRunningPopup());
    }

    // Mantissa and prefix have to describe the same entry, so they are always split and stored as
    // a pair here: 2500 becomes mantissa 2.5 and prefix 2.
    static void StorePrefixed(float* mantissa, uint8_t* prefix, float limit) {
        const PrefixedValue v = SplitPrefixedValue(gNumericEntry.value, limit);
        SetLockedByte(prefix, v.prefix);
        SetLockedFloat(mantissa, v.mantissa);
    }

    static void OnVoltageRatioEntered() {
        const SetupTouch touch;
        if (!touch.held()) return;
        if (!Accepted(false)) return;
        double x = gNumericEntry.value;
        // Written as a negated comparison so that a NaN also ends up as 1. With the upper limit,
        // an entry of 0 stores 1 and an entry of 25000 stores 10000.
        if (!(x >= 1)) x = 1;
        if (x > kLargestVtRatio) x = kLargestVtRatio;
        SetLockedFloat(&gSetup.VtRatio[0], x);
        if (gShownNetworkPage) gShownNetworkPage->ShowVoltageRatio();
        CommitAndApply();
    }

    static void OnNominalVoltageEntered() {
        const SetupTouch touch;
        if (!touch.held()) return;
        if (!Accepted(false)) return;
        StorePrefixed(&gSetup.NominalVoltage[0], &gSetup.NominalVoltageUnit[0], kNominalLimit);
        if (gShownNetworkPage) gShownNetworkPage->ShowNominalVoltage();
        CommitAndApply();
    }

    static void OnPrimaryCurrentEntered() {
        const SetupTouch touch;
        if (!touch.held()) return;
        if (!Accepted(true)) return;
        StorePrefixed(&gSetup.CtPrimary[0], &gSetup.CtPrimaryUnit[0], kRatioLimit);
        if (gShownNetworkPage) gShownNetworkPage->ShowCurrentRatio();
        CommitAndApply();
    }

    static void OnSecondaryEntered() {
        const SetupTouch touch;
        if (!touch.held()) return;
        if (!Accepted(true)) return;
        StorePrefixed(&gSetup.CtSecondary[0], &gSetup.CtSecondaryUnit[0], kRatioLimit);
        if (gShownNetworkPage) gShownNetworkPage->ShowCurrentRatio();
        CommitAndApply();
    }

    // The shunt is kept in the spare ratio word, which the engine does not
    // read: the analysis still takes a ratio of 1 for it.
    static void OnShuntValueEntered() {
        const SetupTouch touch;
        if (!touch.held()) return;
        if (!Accepted(true)) return;
        SetLockedFloat(&gSetup.SpareRatio[0], ClampShuntOhms(gNumericEntry.value));
        if (gShownNetworkPage) gShownNetworkPage->ShowShuntValue();
        CommitAndApply();
    }

    static void OnNominalCurrentEntered() {
        const SetupTouch touch;
        if (!touch.held()) return;
        if (!Accepted(true)) return;
        StorePrefixed(&gSetup.NominalCurrent[0], &gSetup.NominalCurrentUnit[0], kNominalLimit);
        if (gShownNetworkPage) gShownNetworkPage->ShowNominalCurrent();
        CommitAndApply();
    }

    // The number at the end of a control's name is its child position in its grid, the value the
    // click handlers switch on: btngrdTension_6 is handled as case 6. Moving a child means
    // changing name, case and captions together.
    XRPtr<IXRGrid> grdPgAnalyseReseau, grdTypeReseau;
    XRPtr<IXRRadioButton> rbtgrdTypeReseau_0, rbtgrdTypeReseau_1;
    XRPtr<IXRButton> btngrdTypeReseau_2, btngrdTypeReseau_3;
    XRPtr<IXRGrid> grdEtiquetteTypeReseau, grdTension;
    XRPtr<IXRRadioButton> rbtgrdTension_0, rbtgrdTension_1;
    XRPtr<IXRButton> btngrdTension_3, btngrdTension_4, btngrdTension_6;
    XRPtr<IXRGrid> grdEtiquetteTension, grdCourant;
    XRPtr<IXRRadioButton> rbtgrdCourant_0, rbtgrdCourant_1, rbtgrdCourant_2;
    XRPtr<IXRButton> btngrdCourant_4, btngrdCourant_5, btngrdCourant_7, btngrdCourant_9;
    XRPtr<IXRGrid> grdEtiquetteCourant, grdSchema;
    XRPtr<IXRCustomUserControlBase> usrStatusEPA, usrBargraphEPA;
};

}  // namespace

// Inverse of CurrentInputRadioOfCode. A position outside 0 to 2 gives the clamp, though the click
// handler filters such positions out beforehand.
uint8_t CurrentInputCodeOfRadio(int radio) {
    switch (radio) {
    case 1: return kCurrentTransformerCode;
    case 2: return kCurrentShunt;
    default: return kCurrentClamp;
    }
}

// Returns -1 for a code without a radio button, so a caller that uses the result as a child
// position should check the code first, as ShowCurrentInput does.
int CurrentInputRadioOfCode(uint8_t code) {
    switch (code) {
    case kCurrentClamp: return 0;
    case kCurrentTransformerCode: return 1;
    case kCurrentShunt: return 2;
    default: return -1;
    }
}

PrefixedValue SplitPrefixedValue(double x, float limit) {
    if (!(x >= 1)) {
        double m = x * 1000;
        if (!(m >= 1)) m = 1;
        return {static_cast<float>(m), 0};
    }
    if (x < 1000) return {static_cast<float>(x), 1};
    double m = x / 1000;
    // The limit applies to the thousands alone: 2,000,000 with a limit of 1000 gives a mantissa of
    // 2000, cut to 1000, and so reads back as 1,000,000.
    if (m > limit) m = limit;
    return {static_cast<float>(m), 2};
}

// Joins what SplitPrefixedValue took apart. The exponent is 3 * (prefix - 1), so 250 with prefix 0
// is 250 * 0.001 = 0.25. The cast to int lets prefix 0 give a negative exponent.
double PrefixedToValue(float mantissa, uint8_t prefix) {
    return mantissa * std::pow(10.0, 3.0 * (static_cast<int>(prefix) - 1));
}

// Keeps a shunt between 0.000001 and 100000 ohms; zero, negative values and NaN take the lower
// end. Display, keypad preset and storage all pass through here, so they agree on the range.
double ClampShuntOhms(double x) {
    if (!(x >= 1e-6)) return 1e-6;
    return x > 1e5 ? 1e5 : x;
}

// The steps are uneven, with no entry for 100: index 1 is "/10" and index 3 is "X10". An index
// outside 0 to 4 gets the first label, matching the repair to 0 in ShowVoltageRatio.
const char* VoltageMultiplierLabel(int index) {
    static const char* const kLabels[5] = {"/1000", "/10", "X1", "X10", "X1000"};
    return index >= 0 && index < 5 ? kLabels[index] : kLabels[0];
}

// Gives null instead of throwing when memory runs out, so the caller has to test the result.
CustomUserControl* MakePageAnalyseReseau(const UserControlClass& type) {
    return new (std::nothrow) Page_AnalyseReseau(type);
}
