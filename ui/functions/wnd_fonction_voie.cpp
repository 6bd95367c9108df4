/*
 * Edits one function channel in gSetup: its mode, source channels, operator, coefficients, unit
 * and number format. Refresh is the centre: it stores a pending source pick, takes a
 * FunctionFields snapshot under gDataMutex and shows the grids that suit the mode. Pickers and
 * keypads answer later through static callbacks, which find the window in gShownFunction. The
 * callbacks ask EditedFunctionChannel for the channel again, so gActiveChannel must keep its value
 * while a dialog is open, or the answer goes to another channel.
 */
#include "ui/functions/wnd_fonction_voie.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

// Tells which source the pick in gSourceChoiceResult belongs to: 0 for x, 1 for y. PickClosed sets
// it right before the Refresh that reads it.
int32_t gFunctionSourceTarget = 0;

namespace {

constexpr int32_t kSingleChannelPicker = 61;
constexpr int32_t kNumberFormatWindow = 24;
constexpr uint32_t kReadWaitMs = 200;
constexpr int kOperators = 4;
constexpr int kUnitLength = 6;
// Children of grdEntreVoiesCoeff. The even positions 0 to 8 hold captions. The last three must
// stay adjacent and in the order of the format values 0 to 2, because OnRootLoaded addresses them
// as kIso + i.
enum CoeffChild { kCoeffA = 1, kCoeffB = 3, kCoeffC = 5, kUnit = 7, kIso = 9, kExponent = 10, kFixed = 11 };
enum SourceChild { kSourceButton = 0, kSourceCaption = 1 };
constexpr int kModeTitle = 4;
constexpr int kFilterTitle = 5;
constexpr int kTitleText = 1;

// The window's copy of the function channel's fields, taken under the
// data lock, with the texts formatted there.
struct FunctionFields {
    uint8_t x = 0, y = 0, op = 0, oneInput = 0, kind = 0, format = 0;
    float a = 0, b = 0, c = 0;
    std::string nameX, nameY, unit, shownA, shownB, shownC;
};

// A channel's name as a source button shows it: at most 26 characters,
// blanks at its end removed; nothing for a byte past the channels.
std::string SourceName(uint8_t channel) {
    if (channel >= kChannelSlots) return "";
    char name[kChannelNameLength] = {};
    // Reads gSetup without locking, so the caller must hold gDataMutex. One byte less than the
    // buffer is copied into a zeroed array, which leaves a terminator even when the stored name
    // fills its field.
    std::memcpy(name, gSetup.ChannelName[channel], kChannelNameLength - 1);
    std::string text(name);
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

std::string ShownValue(int channel, float value) {
    char text[100];
    FormatEngineeringUnit(channel, value, text, sizeof text);
    return TrimBlanks(text);
}

// Returns false, with out untouched, when the mutex is not obtained within kReadWaitMs; callers
// then return early. ch must be a function channel, as EditedFunctionChannel ensures. The sources,
// operator and mode are indexed by f, counted from the first function channel, while coefficients,
// unit and format are indexed by ch itself.
bool ReadFields(int ch, FunctionFields* out) {
    const int f = ch - kFunctionChannelFirst;
    OsMutexLock hold(gDataMutex, kReadWaitMs);
    if (!hold.held()) return false;
    out->x = gSetup.func_chX[f];
    out->y = gSetup.func_chY[f];
    out->op = gSetup.func_operation[f];
    out->oneInput = gSetup.FunctionCopyMode[f];
    out->kind = gSetup.FunctionUnitChoice[f];
    out->format = gSetup.formatISO[ch];
    // b is the third coefficient array and c the second, as the function
    // channels are computed.
    out->a = gSetup.coeffFoncA[ch];
    out->b = gSetup.coeffFoncC[ch];
    out->c = gSetup.coeffFoncB[ch];
    out->nameX = SourceName(out->x);
    out->nameY = SourceName(out->y);
    char unit[kUnitLength + 1] = {};
    std::memcpy(unit, gSetup.UnitText[ch], kUnitLength);
    out->unit = TrimBlanks(unit);
    // The blanks at the front are kept out: the format leads with a sign
    // place.
    out->shownA = ShownValue(ch, out->a);
    out->shownB = ShownValue(ch, out->b);
    out->shownC = ShownValue(ch, out->c);
    return true;
}

class Wnd_FonctionVoies;
// Lets the static dialog callbacks reach the window; it is null once the registered window is
// destroyed, and they test for that.
Wnd_FonctionVoies* gShownFunction = nullptr;

class Wnd_FonctionVoies : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_FonctionVoies() override {
        // A newer window may have registered already, and its pointer must survive this
        // destructor.
        if (gShownFunction == this) gShownFunction = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements("grdFonctionVoies", &grdFonctionVoies, "grdEntreVoiesMode", &grdEntreVoiesMode,
                                  "grdEntreVoiesX", &grdEntreVoiesX, "grdEntreVoiesOper", &grdEntreVoiesOper,
                                  "grdEntreVoiesY", &grdEntreVoiesY, "grdEntreVoiesCoeff", &grdEntreVoiesCoeff,
                                  "grdEntreVoiesFiltre", &grdEntreVoiesFiltre, "grdEtiquetteMode", &grdEtiquetteMode,
                                  "grdEtiquetteX", &grdEtiquetteX, "grdEtiquetteY", &grdEtiquetteY,
                                  "grdEtiquetteFiltre", &grdEtiquetteFiltre, "btngrdSelect_VoieX",
                                  &btngrdSelect_VoieX, "btngrdSelect_VoieY", &btngrdSelect_VoieY,
                                  "btnEntreVoiesExit", &btnEntreVoiesExit);
        // A failed lookup is remembered in hr while the binding goes on, so the remaining elements
        // still get their handlers.
        if (FAILED(BindNumbered("rbtgrdEntreVoiesMode_%d", modes, 4, &Wnd_FonctionVoies::OnModeClick))) hr = E_FAIL;
        if (FAILED(BindNumbered("rbtgrdEntreVoiesOper_%d", operators, 4, &Wnd_FonctionVoies::OnOperatorClick)))
            hr = E_FAIL;
        if (FAILED(BindNumbered("rbtgrdEntreVoiesFiltre_%d", filters, 5, &Wnd_FonctionVoies::OnFilterClick)))
            hr = E_FAIL;
        // The buttons are named after their child position, so the names skip the captions: 1, 3,
        // 5 and 7, then 9 to 11.
        const int coefficientChildren[] = {kCoeffA, kCoeffB, kCoeffC, kUnit, kIso, kExponent, kFixed};
        char name[40];
        for (int i = 0; i < 7; ++i) {
            std::snprintf(name, sizeof name, "btngrdEntreVoiesCoeff_%d", coefficientChildren[i]);
            if (FAILED(FindElement(name, &coefficients[i]))) hr = E_FAIL;
            if (coefficients[i])
                coefficients[i]->AddClickEventHandler(CreateDelegate(this, &Wnd_FonctionVoies::OnCoefficientClick));
        }
        if (grdFonctionVoies)
            grdFonctionVoies->AddLoadedEventHandler(CreateDelegate(this, &Wnd_FonctionVoies::OnRootLoaded));
        if (btngrdSelect_VoieX)
            btngrdSelect_VoieX->AddClickEventHandler(CreateDelegate(this, &Wnd_FonctionVoies::OnPickXClick));
        if (btngrdSelect_VoieY)
            btngrdSelect_VoieY->AddClickEventHandler(CreateDelegate(this, &Wnd_FonctionVoies::OnPickYClick));
        if (btnEntreVoiesExit)
            btnEntreVoiesExit->AddClickEventHandler(CloseOnExitClick);
        gShownFunction = this;
        return hr;
    }

    // The order matters: x is stored before ReadFields, so the snapshot already has the new
    // source. y is stored later and only in the formula branch, since the one-input modes show no
    // y. PickClosed then sets gSourceChoiceResult to -1, which makes later calls store nothing.
    void Refresh() {
        const int ch = EditedFunctionChannel();
        const int f = ch - kFunctionChannelFirst;
        // A pick the picker handed back is stored before anything is shown.
        if (gFunctionSourceTarget == 0 && gSourceChoiceResult >= 0 && gSourceChoiceResult < kChannelSlots)
            SetLockedByte(&gSetup.func_chX[f], gSourceChoiceResult);
        FunctionFields s;
        if (!ReadFields(ch, &s)) return;
        SetChildText(grdEntreVoiesX, kSourceButton, s.nameX.c_str(), nullptr);
        if (s.oneInput == 0) {
            SetChildChecked(grdEntreVoiesMode, 0, 1);
            SetElementVisible(grdEntreVoiesOper.Get(), 1);
            // An operator past the last button becomes 0 in both the setup and the snapshot, so
            // the button checked below matches what is stored.
            if (s.op >= kOperators) {
                SetLockedByte(&gSetup.func_operation[f], 0);
                s.op = 0;
            }
            SetChildChecked(grdEntreVoiesOper, s.op, 1);
            if (gFunctionSourceTarget == 1 && gSourceChoiceResult >= 0 && gSourceChoiceResult < kChannelSlots) {
                SetLockedByte(&gSetup.func_chY[f], gSourceChoiceResult);
                // The snapshot was taken before this store and still has the old y name, so the
                // name is read again.
                s.nameY = ReadSourceName(static_cast<uint8_t>(gSourceChoiceResult));
            }
            SetElementVisible(grdEntreVoiesY.Get(), 1);
            SetChildText(grdEntreVoiesY, kSourceButton, s.nameY.c_str(), nullptr);
            SetElementVisible(grdEntreVoiesCoeff.Get(), 1);
            SetChildText(grdEntreVoiesCoeff, kCoeffA, s.shownA.c_str(), nullptr);
            SetChildText(grdEntreVoiesCoeff, kCoeffB, s.shownB.c_str(), nullptr);
            SetChildText(grdEntreVoiesCoeff, kCoeffC, s.shownC.c_str(), nullptr);
            SetChildText(grdEntreVoiesCoeff, kUnit, s.unit.c_str(), nullptr);
            ShowFormatButton(s.format);
            SetElementVisible(grdEntreVoiesFiltre.Get(), 0);
        } else {
            SetElementVisible(grdEntreVoiesOper.Get(), 0);
            SetElementVisible(grdEntreVoiesY.Get(), 0);
            SetElementVisible(grdEntreVoiesCoeff.Get(), 0);
            // Mode button 0 is the formula, so the one-input kinds 0 to 2 belong to buttons 1 to
            // 3: kind 1 checks button 2. Kind 2 also shows the filter grid, which the other two
            // hide.
            if (s.kind <= 2) {
                SetChildChecked(grdEntreVoiesMode, s.kind + 1, 1);
                SetElementVisible(grdEntreVoiesFiltre.Get(), s.kind == 2 ? 1 : 0);
            }
        }
        PostUiActionOnce(CommitSetupRecord);
    }

private:
    // pattern must contain one %d, which receives 0 to count - 1, and slots must have room for
    // count entries. The buttons of a group share one handler; those for mode and operator tell
    // them apart by IndexInParent.
    template <class T>
    HRESULT BindNumbered(const char* pattern, XRPtr<T>* slots, int count,
                         HRESULT (Wnd_FonctionVoies::*handler)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        HRESULT hr = S_OK;
        char name[40];
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, pattern, i);
            if (FAILED(FindElement(name, &slots[i]))) hr = E_FAIL;
            if (slots[i]) slots[i]->AddClickEventHandler(CreateDelegate(this, handler));
        }
        return hr;
    }

    static std::string ReadSourceName(uint8_t channel) {
        OsMutexLock hold(gDataMutex, kReadWaitMs);
        return hold.held() ? SourceName(channel) : "";
    }

    // The button of the current format is the one left visible: format 1 shows kExponent and hides
    // kIso and kFixed. A format above 2 leaves the three as they stand.
    void ShowFormatButton(uint8_t format) {
        if (format > 2) return;
        SetChildVisible(grdEntreVoiesCoeff, kIso, format == 0 ? 1 : 0);
        SetChildVisible(grdEntreVoiesCoeff, kExponent, format == 1 ? 1 : 0);
        SetChildVisible(grdEntreVoiesCoeff, kFixed, format == 2 ? 1 : 0);
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        char text[200];
        std::snprintf(text, sizeof text, "%s ( x )", Tr(kTxtFvFrequence));
        SetChildText(grdEntreVoiesMode, 2, text, nullptr);
        std::snprintf(text, sizeof text, "%s ( x )", Tr(kTxtFvFiltre));
        SetChildText(grdEntreVoiesMode, 3, text, nullptr);
        SetChildText(grdEntreVoiesX, kSourceCaption, Tr(kTxtFvChoixVoie), nullptr);
        SetChildText(grdEntreVoiesY, kSourceCaption, Tr(kTxtFvChoixVoie), nullptr);
        SetChildText(grdEtiquetteMode, kTitleText, Tr(kTxtFvMode), nullptr);
        SetChildText(grdEtiquetteX, kTitleText, Tr(kTxtFvVoieX), nullptr);
        SetChildText(grdEtiquetteY, kTitleText, Tr(kTxtFvVoieY), nullptr);
        SetChildText(grdEtiquetteFiltre, kTitleText, Tr(kTxtFvFiltre), nullptr);
        const TextEntry captions[] = {kTxtFvCoefficientA, kTxtFvCoefficientB, kTxtFvCoefficientC, kTxtFvUnite,
                                      kTxtFvFormat};
        // Captions sit on the even children: i = 3 writes the unit caption to child 6, just before
        // the unit button at 7.
        for (int i = 0; i < 5; ++i) SetChildText(grdEntreVoiesCoeff, 2 * i, TrimBlanks(Tr(captions[i])).c_str(), nullptr);
        for (int i = 0; i < 3; ++i)
            SetChildText(grdEntreVoiesCoeff, kIso + i, TrimBlanks(TrVariant(kTxtFvFormats, i)).c_str(), nullptr);
        Refresh();
        return S_OK;
    }

    HRESULT OnModeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index > 3) return S_OK;
        const int ch = EditedFunctionChannel();
        const int f = ch - kFunctionChannelFirst;
        // Only the mode changes: sources, operator and coefficients stay
        // for a return to the formula.
        SetLockedByte(&gSetup.FunctionCopyMode[f], index == 0 ? 0 : 1);
        // Buttons 1 to 3 store kinds 0 to 2. The formula button leaves the kind alone, so the last
        // one-input kind stays in the setup.
        if (index > 0) SetLockedByteFromChar(&gSetup.FunctionUnitChoice[f], static_cast<uint8_t>(index - 1));
        // EditedFunctionChannel may have fallen back to the first function channel, so the channel
        // really edited is made the active one before the apply action is queued.
        gActiveChannel = static_cast<uint8_t>(ch);
        PostUiActionOnce(CommitSetupRecord);
        PostUiAction(ApplyChannelSettingsLocked);
        Refresh();
        return S_OK;
    }

    HRESULT OnOperatorClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kOperators) return S_OK;
        // No refresh follows: the other elements do not depend on the operator, and the touched
        // radio button checks itself.
        SetLockedByte(&gSetup.func_operation[EditedFunctionChannel() - kFunctionChannelFirst], index);
        PostUiActionOnce(CommitSetupRecord);
        return S_OK;
    }

    HRESULT OnPickXClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return Pick(sender, args, 0); }
    HRESULT OnPickYClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return Pick(sender, args, 1); }
    HRESULT Pick(IXRDependencyObject* sender, XRRoutedEventArgs* args, int source) {
        if (!sender || !args) return E_INVALIDARG;
        FunctionFields s;
        if (!ReadFields(EditedFunctionChannel(), &s)) return S_OK;
        gSourceChoiceCurrent = source == 0 ? s.x : s.y;
        OpenDialogForAnswer(kSingleChannelPicker, source == 0 ? &Wnd_FonctionVoies::OnPickXClosed
                                                              : &Wnd_FonctionVoies::OnPickYClosed);
        return S_OK;
    }
    static void OnPickXClosed() { PickClosed(0); }
    static void OnPickYClosed() { PickClosed(1); }
    // The target must be set before Refresh, which does the storing. The result is cleared after
    // it, or the next Refresh would store the same pick again over a later change. If the window
    // is gone, the pick is dropped.
    static void PickClosed(int source) {
        gFunctionSourceTarget = source;
        if (gShownFunction) gShownFunction->Refresh();
        gSourceChoiceResult = -1;
    }

    HRESULT OnCoefficientClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        const int ch = EditedFunctionChannel();
        FunctionFields s;
        if (!ReadFields(ch, &s)) return S_OK;
        const std::string label = ChannelLabelText(ch);
        switch (index) {
        case kCoeffA: OpenCoefficientKeypad('a', s.a, &Wnd_FonctionVoies::OnCoefficientAEntered); break;
        // The letter is the lower-case b of the window's caption.
        case kCoeffB: OpenCoefficientKeypad('b', s.b, &Wnd_FonctionVoies::OnCoefficientBEntered); break;
        case kCoeffC: OpenCoefficientKeypad('c', s.c, &Wnd_FonctionVoies::OnCoefficientCEntered); break;
        case kUnit: {
            char title[kTextKeypadPromptLength];
            std::snprintf(title, sizeof title, "%s %s %s", Tr(kTxtFvUnite), Tr(kTxtFvFonction), label.c_str());
            OpenTextKeypad(title, s.unit.c_str(), kUnitLength, &Wnd_FonctionVoies::OnUnitEntered);
            break;
        }
        case kIso:
        case kExponent:
        case kFixed:
            // The format window is opened without a channel argument, so the edited channel is
            // made the active one first. OnFormatClosed then rereads the format to show the right
            // button.
            gActiveChannel = static_cast<uint8_t>(ch);
            OpenDialogForAnswer(kNumberFormatWindow, &Wnd_FonctionVoies::OnFormatClosed);
            break;
        default: break;
        }
        return S_OK;
    }

    static void OpenCoefficientKeypad(char letter, float value, DialogAnswered done) {
        ResetNumericEntry();
        std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s %c %s %s", Tr(kTxtFvCoefficient), letter,
                      Tr(kTxtFvFonction), ChannelLabelText(EditedFunctionChannel()).c_str());
        // Sign and magnitude go to the keypad apart: -2.5 is passed as a minus sign and 2.5, and
        // zero gets a plus sign.
        std::snprintf(gNumericEntry.sign, sizeof gNumericEntry.sign, "%s", value >= 0.0f ? "+" : "-");
        gNumericEntry.value = std::fabs(value);
        // No unit is shown; the sign key and the prefixes stay.
        gNumericEntry.unitGiven = 1;
        gNumericEntry.unit[0] = 0;
        OpenNumericKeypad(done);
    }
    // The arrays of b and c are crossed in the same way as in ReadFields: b goes to coeffFoncC and
    // c to coeffFoncB. Both places must change together, or an edited b would show up as c.
    static void OnCoefficientAEntered() { StoreCoefficient(gSetup.coeffFoncA); }
    static void OnCoefficientBEntered() { StoreCoefficient(gSetup.coeffFoncC); }
    static void OnCoefficientCEntered() { StoreCoefficient(gSetup.coeffFoncB); }
    static void StoreCoefficient(float* array) {
        // A result other than 1 counts as no entry and leaves the coefficient as it was.
        if (gNumericEntry.result != 1) return;
        SetLockedFloat(&array[EditedFunctionChannel()], gNumericEntry.value);
        PostUiActionOnce(CommitSetupRecord);
        if (gShownFunction) gShownFunction->Refresh();
    }

    static void OnUnitEntered() {
        char entered[kTextKeypadTextLength];
        if (!TakeTextKeypadText(entered, sizeof entered)) return;
        // The whole zeroed buffer is copied into the setup, so a short unit such as V leaves
        // nothing of a longer one behind. Text past six characters is cut off.
        char unit[kUnitTextLength] = {};
        std::memcpy(unit, entered, std::min(std::strlen(entered), static_cast<size_t>(kUnitLength)));
        CopyLocked(gSetup.UnitText[EditedFunctionChannel()], unit, sizeof unit);
        PostUiActionOnce(CommitSetupRecord);
        if (gShownFunction) gShownFunction->Refresh();
    }

    static void OnFormatClosed() {
        if (gShownFunction) gShownFunction->Refresh();
    }

    // The filter lives in its buttons' check state only: the setup has no
    // field for it and nothing computes one-input functions from it.
    HRESULT OnFilterClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return !sender || !args ? E_INVALIDARG : S_OK;
    }

    XRPtr<IXRGrid> grdFonctionVoies, grdEntreVoiesMode, grdEntreVoiesX, grdEntreVoiesOper, grdEntreVoiesY,
        grdEntreVoiesCoeff, grdEntreVoiesFiltre, grdEtiquetteMode, grdEtiquetteX, grdEtiquetteY, grdEtiquetteFiltre;
    // The coefficients array follows the order of coefficientChildren, not the child positions:
    // index 3 is the unit button at child 7.
    XRPtr<IXRButton> btngrdSelect_VoieX, btngrdSelect_VoieY, btnEntreVoiesExit, coefficients[7];
    XRPtr<IXRRadioButton> modes[4], operators[4], filters[5];
};

}  // namespace

// Bounds the channel for the whole window: a value outside the function channels is read as the
// first of them. Callers subtract kFunctionChannelFirst and index arrays with the difference,
// which this range keeps from going negative.
int EditedFunctionChannel() {
    const int ch = gActiveChannel;
    return ch >= kFunctionChannelFirst && ch < kChannelSlots ? ch : kFunctionChannelFirst;
}

// The result is null when the allocation fails, because of std::nothrow.
CustomUserControl* MakeWndFonctionVoies(const UserControlClass& type) {
    return new (std::nothrow) Wnd_FonctionVoies(type);
}
