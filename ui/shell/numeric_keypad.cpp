/*
 * Runs the on-screen keypad that edits the one shared record gNumericEntry, as a number with unit
 * and prefix or as plain text. The caller fills the record and opens the keypad; the grid's load
 * chooses the keys to show and draws the value, and the key handlers then change the text box or
 * the record. UpdateDisplay goes from record to box and ParseEntry from box to record, so a
 * handler has to run the one that matches the side it changed. Answer combines number, prefix and
 * sign into the final value, resets the caller's options and stores the result before closing.
 */
#include "ui/shell/numeric_keypad.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "core/value_format_wide.h"
#include "platform/os/os_sync.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/value_units.h"

// The request and the answer in one record: there is one for the whole program, so one keypad
// entry can be under way at a time.
NumericEntry gNumericEntry = {};

namespace {

// The keys are children 0 to 19 of the grid and the text box is child 20, so a key's position is
// also its number.
constexpr int kKeys = 20;
constexpr int kPrefixKeys = 4;
constexpr int kTextBoxChild = 20;
constexpr int kTitleChild = 1;
constexpr int kLimitsChild = 1;
// Short, because the hint is refreshed inside a key press and must not hold up the typing.
constexpr uint32_t kHintWaitMs = 50;
constexpr uint8_t kFrench = 0;
constexpr size_t kNumberTextLimit = 100;
constexpr size_t kWideLength = 512;

// Positions of the keys in the grid; the digits 0 to 9 stand before them at the position equal to
// their value.
enum Key {
    kPoint = 10,
    kSign = 11,
    kExponent = 12,
    kClear = 13,
    kBackspace = 14,
    kDelete = 15,
    kLeft = 16,
    kRight = 17,
    kOk = 18,
    kCancel = 19,
};

// Takes the size from the array itself, so it works on the record's fields but not on a pointer.
// Longer text is cut, the terminator is kept and null gives an empty field.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text ? text : "");
}

std::u16string Wide(const std::string& text) {
    char16_t wide[kWideLength];
    AnsiToWide(wide, kWideLength, text.c_str());
    return wide;
}

// The size includes the terminator, so 101 leaves room for 100 characters; the string is then
// shortened to what was converted.
std::string Narrow(const std::u16string& text, size_t size) {
    std::string narrow(size, '\0');
    WideToAnsi(text.c_str(), narrow.data(), size);
    narrow.resize(std::strlen(narrow.c_str()));
    return narrow;
}

// A lock not obtained reads as false, which makes the caller fall back to kilo.
bool MillionsFlagSet() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    return hold.held() && reinterpret_cast<const uint8_t*>(&gSetup)[offsetof(SetupRecord, FileSizeUnit)] != 0;
}

// The keypad created last; a window removed without an answer resets the
// record only while it is still that one, never a later caller's request.
CustomUserControl* gOpenKeypad = nullptr;

class Wnd_Num : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements("grdNum", &grdNum, "grdLegende", &grdLegende, "grdNumUnite", &grdNumUnite,
                                  "grdMinMax", &grdMinMax);
        char name[32];
        for (int i = 0; i < kKeys; ++i) {
            std::snprintf(name, sizeof name, "btngrdNum_%d", i);
            // A missing key makes the load report failure, but the keys that exist are still
            // wired.
            if (FAILED(FindElement(name, &btngrdNum[i]))) hr = E_FAIL;
            // The keys act on the press (their click mode), once per touch.
            if (btngrdNum[i]) btngrdNum[i]->AddClickEventHandler(CreateDelegate(this, &Wnd_Num::OnKey));
        }
        for (int i = 0; i < kPrefixKeys; ++i) {
            std::snprintf(name, sizeof name, "btngrdNumUnite_%d", i);
            if (FAILED(FindElement(name, &btngrdNumUnite[i]))) hr = E_FAIL;
            if (btngrdNumUnite[i])
                btngrdNumUnite[i]->AddClickEventHandler(CreateDelegate(this, &Wnd_Num::OnUnitKey));
        }
        if (grdNum) grdNum->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Num::OnGridLoaded));
        gOpenKeypad = this;
        return hr;
    }

protected:
    // Removed without OK or cancel (a page switch closes every pop-up):
    // the next caller must not inherit this caller's flags.
    ~Wnd_Num() override {
        if (gOpenKeypad != this) return;
        gOpenKeypad = nullptr;
        // After an answer the record holds the caller's result, which must outlive the window.
        if (answered) return;
        ResetNumericEntry();
        // ResetNumericEntry leaves the result alone, so it is set here to read as a cancel.
        gNumericEntry.result = 0;
    }

private:
    NumericEntry& e = gNumericEntry;

    XRPtr<IXRTextBox> Box() const {
        XRPtr<IXRTextBox> box;
        GetChildTextBox(grdNum, kTextBoxChild, std::addressof(box));
        return box;
    }
    std::u16string BoxText() const {
        std::u16string text;
        if (XRPtr<IXRTextBox> box = Box()) box->GetText(&text);
        return text;
    }
    int Caret() const {
        int caret = 0;
        if (XRPtr<IXRTextBox> box = Box()) box->GetSelectionStart(&caret);
        return caret;
    }
    // Writes the text and the caret together and returns the focus to the box, which a key press
    // may have taken. A negative caret is moved to 0.
    void SetBox(const std::u16string& text, int caret) {
        XRPtr<IXRTextBox> box = Box();
        if (!box) return;
        box->SetText(text.c_str());
        box->SetSelectionStart(caret < 0 ? 0 : caret);
        box->Focus();
    }
    void Focus() {
        if (XRPtr<IXRTextBox> box = Box()) box->Focus();
    }
    void ShowKey(int index, int flag) { SetElementVisible(btngrdNum[index].Get(), flag); }
    void ShowPrefixKey(int index, int flag) { SetElementVisible(btngrdNumUnite[index].Get(), flag); }
    bool IsOhm() const { return unit == "ohm"; }
    // The first caret position the editing keys may reach: after the sign.
    int FirstEditable() const { return e.noSign ? 0 : 1; }
    // The sign a fresh entry starts with; none where the entry has none.
    const char* FreshSign() const { return e.noSign ? "" : "+"; }

    // The unit of gActiveChannel into the record, when the caller left it
    // to the keypad.
    void DeriveUnit() {
        // Does nothing when the caller gave the unit or the entry is plain text, so the later
        // calls from UpdateDisplay leave such a unit alone.
        if (!deriveUnit) return;
        if (e.useTypeUnit) {
            // Starts empty because the symbol is appended to it; CopyText then cuts it to the
            // record's field.
            char symbol[sizeof e.unit + 16] = {};
            AppendChannelUnitSymbol(gActiveChannel, symbol);
            CopyText(e.unit, symbol);
        } else {
            FormatChannelUnit(gActiveChannel, e.unit, sizeof e.unit);
        }
        unit = e.unit;
    }

    HRESULT OnGridLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        entryCleared = false;
        // The caller's value is shown first, and the first digit or point replaces it instead of
        // being added to it.
        e.firstKeyReplaces = 1;
        // The caller passes the value in the base unit, so its factor starts at 1.
        e.multiplier = 1;
        // The caller fills these fields; the last byte is forced to zero so that reading them ends
        // inside the field.
        e.title[sizeof e.title - 1] = 0;
        e.limitsText[sizeof e.limitsText - 1] = 0;
        e.unit[sizeof e.unit - 1] = 0;
        e.text[sizeof e.text - 1] = 0;
        SetChildText(grdLegende, kTitleChild, e.title, nullptr);
        if (e.limitsText[0]) {
            SetElementVisible(grdMinMax.Get(), 1);
            SetChildText(grdMinMax, kLimitsChild, e.limitsText, nullptr);
        }
        // Taken once: a page that prints a channel's unit meanwhile marks
        // the record, and must not change the unit of the open keypad.
        deriveUnit = e.unitGiven == 0 && !e.textMode;
        unit = e.unit;
        if (e.textMode) {
            SetElementVisible(grdNumUnite.Get(), 0);
            ShowKey(kExponent, 0);
        } else {
            ShowKey(kPoint, e.integerOnly ? 0 : 1);
            DeriveUnit();
            if (e.noPrefix) {
                SetElementVisible(grdNumUnite.Get(), 0);
                ShowKey(kExponent, 0);
            } else if (e.kiloMegaMode) {
                SetElementVisible(grdNumUnite.Get(), 1);
                SetChildString(grdNumUnite, 0, Wide("k" + unit).c_str());
                SetChildString(grdNumUnite, 1, Wide("M" + unit).c_str());
                ShowPrefixKey(2, 0);
                ShowPrefixKey(3, 0);
                // 2500000 becomes 2.5 with factor 1000000, and 500000 becomes 500 with factor
                // 1000. UpdateDisplay multiplies the two again, so the quantity is unchanged.
                e.multiplier = e.value >= 1000000 ? 1000000 : 1000;
                e.value /= e.multiplier;
            } else {
                SetElementVisible(grdNumUnite.Get(), 1);
                const std::u16string base = IsOhm() ? u"\u03a9" : Wide(unit);
                // The order must match kPrefixes in OnUnitKey, which picks the factor by the same
                // position.
                const char16_t* prefixes[kPrefixKeys] = {u"k", u"", u"m", u"\u00b5"};
                for (int i = 0; i < kPrefixKeys; ++i) {
                    ShowPrefixKey(i, 1);
                    SetChildString(grdNumUnite, i, (prefixes[i] + base).c_str());
                }
                ShowKey(kExponent, 1);
            }
            // Comes after the branches above because they make prefix keys visible; hiding them
            // earlier would be undone.
            if (!e.noPrefix) {
                if (e.hideUnitKeys) SetElementVisible(grdNumUnite.Get(), 0);
                if (e.noSubUnits) {
                    ShowPrefixKey(2, 0);
                    ShowPrefixKey(3, 0);
                }
            }
        }
        if (e.noSign) {
            ShowKey(kSign, 0);
            e.sign[0] = 0;
        } else {
            ShowKey(kSign, 1);
        }
        UpdateDisplay();
        return S_OK;
    }

    // Redraws the box from the record, and for a number with a prefix also brings the record to
    // the scale shown. In text mode it copies the text as it is and puts the caret at the end.
    void UpdateDisplay() {
        if (e.textMode) {
            const std::u16string text = Wide(e.text);
            SetBox(text, static_cast<int>(text.size()));
            suffixLength = 0;
            return;
        }
        double d = e.value * e.multiplier;
        DeriveUnit();
        char prefix[sizeof e.unit + 16];
        if (e.noPrefix) {
            e.multiplier = 1;
            CopyText(prefix, unit.c_str());
        } else if (e.kiloMegaMode && d == 0) {
            e.multiplier = MillionsFlagSet() ? 1000000 : 1000;
            e.exponent = FormatEngineering(e.multiplier, unit.c_str(), prefix, sizeof prefix);
        } else if (e.expMarker[0]) {
            CopyText(prefix, unit.c_str());
        } else {
            const int exponent = FormatEngineering(d, unit.c_str(), prefix, sizeof prefix);
            e.exponent = exponent;
            // Value and factor are rewritten together: 2500 with exponent 3 is stored as 2.5 and
            // 1000, and their product stays the same.
            e.multiplier = std::pow(10.0, exponent);
            d /= e.multiplier;
            e.value = d;
        }
        std::u16string digits;
        // After a clear the box shows the sign and the unit but no digits. Once an exponent marker
        // is set the digits are drawn in any case, since the exponent needs a number before it.
        if (!entryCleared || e.expMarker[0]) {
            char16_t trimmed[64];
            FormatValueTrimmed(d, trimmed, std::size(trimmed));
            digits = trimmed;
        }
        const std::u16string p = Wide(prefix);
        std::u16string text = Wide(e.sign) + digits + Wide(e.expMarker) + Wide(e.expSign) + p;
        // The caret goes between the number and its unit: "+2.5mV" has 6 characters and a suffix
        // of 2, so the caret is at 4.
        int caret = static_cast<int>(text.size() - p.size());
        suffixLength = static_cast<int>(p.size());
        if (IsOhm()) {
            const size_t at = text.find(u"ohm");
            if (at != std::u16string::npos) {
                text.replace(at, 3, u"\u03a9");
                // Three letters became one, so both figures shift by 2: "+2.5kohm" turns into 6
                // characters, the caret is 6 - 4 + 2 = 4 and the suffix is 2.
                caret = static_cast<int>(text.size() - p.size()) + 2;
                suffixLength -= 2;
            }
        }
        SetBox(text, caret);
    }

    // Reads the box back into the record after an edit. The factor is left alone, so the number
    // parsed is still in the prefix shown.
    void ParseEntry() {
        const std::u16string shown = BoxText();
        if (e.textMode) {
            CopyText(e.text, Narrow(shown, sizeof e.text).c_str());
            return;
        }
        const size_t l = IsOhm() ? 1 : unit.size();
        std::u16string number;
        if (l == 0) {
            number = shown.substr(0, kNumberTextLimit);
        } else if (shown.size() < kNumberTextLimit) {
            // Cuts at the unit. A prefix letter left behind does no harm, as strtod stops at it:
            // "+12.5mV" leaves "+12.5m" and reads as 12.5. When the unit is not found, the whole
            // text is kept.
            number = shown.substr(0, shown.find(Wide(unit)));
        }
        const size_t comma = number.find(u',');
        // The French point key types a comma, which is turned into the point strtod is given.
        if (comma != std::u16string::npos) number[comma] = u'.';
        const std::string narrow = Narrow(number, kNumberTextLimit + 1);
        const char* start = narrow.c_str();
        if (l > 0 && !e.noSign && *start) ++start;
        // The sign is dropped here because e.sign carries it; keeping it in both places would
        // apply it twice in Answer.
        e.value = std::fabs(std::strtod(start, nullptr));
    }

    // A fresh entry in place of the shown value, as the first key asks.
    void StartFreshEntry() {
        // The flag stays set while digits are typed, since typing writes to the box directly. The
        // sign, exponent and prefix keys clear it before they redraw, so the typed digits appear
        // again.
        entryCleared = true;
        e.firstKeyReplaces = 0;
        CopyText(e.sign, FreshSign());
        e.value = 0;
        e.multiplier = 1;
        e.text[0] = 0;
        UpdateDisplay();
    }

    void InsertAtCaret(char16_t c) {
        const std::u16string text = BoxText();
        int caret = Caret();
        // WithWideCharInserted ignores an index beyond the text, so the caret is brought back to
        // the end or the character would be lost.
        if (caret > static_cast<int>(text.size())) caret = static_cast<int>(text.size());
        SetBox(WithWideCharInserted(text, caret, c), caret + 1);
        ParseEntry();
    }

    // Sends a press to its action by the key's position. Keys that change the entry end with a
    // refresh of the duration hint, while OK and cancel return at once because the window may be
    // gone.
    HRESULT OnKey(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0 || index >= kKeys) return E_FAIL;
        // Covers the ten digits and the point; '0' plus the position gives the digit, and the
        // point is then replaced by the right character.
        if (index <= kPoint) {
            if (e.firstKeyReplaces) StartFreshEntry();
            char16_t c = static_cast<char16_t>(u'0' + index);
            if (index == kPoint) c = !e.textMode && gSavedState.Language == kFrench ? u',' : u'.';
            InsertAtCaret(c);
        } else if (index == kSign) {
            if (FAILED(OnSignKey())) return E_FAIL;
        } else if (index == kExponent) {
            OnExponentKey();
        } else if (index == kClear) {
            entryCleared = true;
            CopyText(e.sign, FreshSign());
            e.value = 0;
            e.text[0] = 0;
            e.multiplier = 1;
            e.expMarker[0] = 0;
            e.expSign[0] = 0;
            // Brings back the prefix keys that the exponent key hid, except those this entry does
            // not offer.
            ShowPrefixKey(0, 1);
            const int subUnits = e.noSubUnits || e.kiloMegaMode ? 0 : 1;
            ShowPrefixKey(2, subUnits);
            ShowPrefixKey(3, subUnits);
            UpdateDisplay();
        } else if (index == kOk || index == kCancel) {
            return Answer(index == kOk);
        } else {
            EditKey(index);
        }
        ShowPretriggerDuration();
        return S_OK;
    }

    HRESULT OnSignKey() {
        entryCleared = false;
        // As the first key, the sign starts a new negative entry instead of changing the sign of
        // the value shown.
        if (e.firstKeyReplaces) {
            e.firstKeyReplaces = 0;
            CopyText(e.sign, "-");
            e.value = 0;
            e.text[0] = 0;
            e.multiplier = 1;
            UpdateDisplay();
            // The refreshed "0" goes: the sign waits for its digits.
            const std::u16string text = BoxText();
            const int caret = Caret();
            if (caret > 0 && caret <= static_cast<int>(text.size()))
                SetBox(WithWideCharRemoved(text, caret - 1), caret - 1);
            return S_OK;
        }
        char16_t trimmed[64];
        FormatValueTrimmed(e.value, trimmed, std::size(trimmed));
        // The number's length is worked out as UpdateDisplay draws it: "2.5" with "+" gives 3 + 1,
        // so a caret beyond 4 stands in the exponent.
        const int n = static_cast<int>(std::u16string(trimmed).size());
        const int s = static_cast<int>(std::strlen(e.sign));
        if (Caret() > n + s) {
            // Past the number the key changes the exponent's sign; with no exponent there it
            // leaves both signs as they are.
            if (e.expMarker[0]) CopyText(e.expSign, std::strcmp(e.expSign, "+") == 0 ? "-" : "+");
        } else {
            if (e.noSign) return E_FAIL;
            // Anything but "+" becomes "+", so an empty sign turns into "+" on the first press and
            // "-" on the next.
            CopyText(e.sign, std::strcmp(e.sign, "+") == 0 ? "-" : "+");
        }
        UpdateDisplay();
        return S_OK;
    }

    void OnExponentKey() {
        entryCleared = false;
        e.firstKeyReplaces = 0;
        // The E may have been deleted with the editing keys, which do not touch the marker.
        // Without this the key would refuse to add a new one.
        if (BoxText().find(u'E') == std::u16string::npos) e.expMarker[0] = 0;
        if (e.expMarker[0]) return;
        CopyText(e.expMarker, "E");
        CopyText(e.expSign, "+");
        // An entry without a sign has this key hidden, but it is needed now for the exponent's
        // sign.
        ShowKey(kSign, 1);
        ShowPrefixKey(0, 0);
        ShowPrefixKey(2, 0);
        ShowPrefixKey(3, 0);
        // The exponent applies to the number in the base unit, the one unit
        // left: the shown number is brought to it first, or the prefix
        // chosen before would silently scale what is typed now.
        e.value *= e.multiplier;
        e.multiplier = 1;
        UpdateDisplay();
    }

    void EditKey(int index) {
        // Moving or deleting means the shown value is being edited, so the next digit must no
        // longer replace it.
        e.firstKeyReplaces = 0;
        const std::u16string text = BoxText();
        const int length = static_cast<int>(text.size());
        int caret = Caret();
        if (caret > length) caret = length;
        // The prefix and unit after the number stay out of the keys' reach.
        const int tail = e.textMode ? 0 : suffixLength;
        switch (index) {
        case kBackspace:
            // Stops after the sign, which the sign key alone changes. In "+2.5mV" with the caret
            // at 4 the 5 goes and the caret moves to 3.
            if (caret > FirstEditable()) SetBox(WithWideCharRemoved(text, caret - 1), caret - 1);
            Focus();
            ParseEntry();
            break;
        case kDelete:
            // In "+2.5mV" the length 6 less the suffix 2 leaves nothing to delete at caret 4,
            // while at caret 3 the 5 can go.
            if (length - tail - caret > 0) SetBox(WithWideCharRemoved(text, caret), caret);
            Focus();
            ParseEntry();
            break;
        case kLeft:
            if (caret > FirstEditable()) SetBox(text, caret - 1);
            Focus();
            break;
        case kRight:
            if (caret < length - tail) SetBox(text, caret + 1);
            Focus();
            break;
        default:
            break;
        }
    }

    HRESULT Answer(bool ok) {
        if (ok) {
            // Must come before the reset, which clears the factor and the sign: 2.5 with factor
            // 1000 and "-" gives -2500.
            e.value *= e.multiplier;
            if (e.sign[0] == '-') e.value = -e.value;
        }
        // Clears the options for the next caller but keeps value and text for this one. After a
        // cancel the value is whatever editing left, so the caller has to look at the result
        // first.
        ResetNumericEntry();
        e.result = ok ? 1 : 0;
        // Set before the pop-up closes, because the destructor would otherwise treat the window as
        // unanswered and set the result to 0.
        answered = true;
        ClosePopup(1);
        return S_OK;
    }

    HRESULT OnUnitKey(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // With an exponent the number is tied to the base unit, so a prefix key has no effect.
        if (e.expMarker[0]) return S_OK;
        const int index = IndexInParent(sender);
        static constexpr double kPrefixes[kPrefixKeys] = {1000, 1, 0.001, 0.000001};
        static constexpr double kKiloMega[2] = {1000, 1000000};
        if (index < 0 || index >= (e.kiloMegaMode ? 2 : kPrefixKeys)) return E_FAIL;
        e.firstKeyReplaces = 0;
        entryCleared = false;
        // Changes the scale and keeps the digits: 2.5 shown in the base unit becomes 2500 after
        // the k key. UpdateDisplay may then choose another prefix for the same quantity.
        e.multiplier = e.kiloMegaMode ? kKiloMega[index] : kPrefixes[index];
        UpdateDisplay();
        return S_OK;
    }

    // The pre-trigger dialog's duration hint: the time the entered value
    // stands for, a file run's rows or a memory block's per cent.
    void ShowPretriggerDuration() {
        if (!e.durationHint) return;
        // The box may hold edits not yet in the record, so it is read first and the duration
        // follows what is shown.
        ParseEntry();
        char text[sizeof e.limitsText] = "";
        {
            // A busy lock leaves the hint as it stands until the next key.
            OsMutexLock hold(gDataMutex, kHintWaitMs);
            if (!hold.held()) return;
            const int n = CountRecordingChannels();
            // With the mode off the hint keeps its last text.
            if (gSetup.AcquisitionModeOn != 1) return;
            if (gSetup.RecordToFile == 1) {
                FormatDuration(e.value * RecordingPeriodUs(), text, sizeof text);
            } else if (gSetup.RecordToFile == 0) {
                if (gSetup.StartTriggerKind == 3 || gSetup.ExternalClock != 0) return;
                // No channel recorded gives no block, so no duration.
                const double blockMs = SamplesPerChannelK(n) * RecordingPeriodUs();
                // The value is a percentage of the block: with blockMs at 200, both 25 and -25
                // give 50.
                FormatDuration(std::fabs(e.value) * blockMs / 100, text, sizeof text);
            }
        }
        // The text was built in a local buffer under the lock; the record and the elements are
        // updated after its release.
        CopyText(e.limitsText, text);
        SetElementVisible(grdMinMax.Get(), 1);
        SetChildText(grdMinMax, kLimitsChild, e.limitsText, nullptr);
    }

    XRPtr<IXRGrid> grdNum;
    XRPtr<IXRButton> btngrdNum[kKeys];
    XRPtr<IXRGrid> grdLegende;
    XRPtr<IXRGrid> grdNumUnite;
    XRPtr<IXRButton> btngrdNumUnite[kPrefixKeys];
    XRPtr<IXRGrid> grdMinMax;
    // While set, a display refresh shows no digits.
    bool entryCleared = false;
    bool answered = false;
    bool deriveUnit = false;
    // The unit shown, as it stood when the keypad loaded or was derived.
    std::string unit;
    // Characters of the prefix and unit shown after the number.
    int suffixLength = 0;
};

}  // namespace

// Clears the caller's options and the entry's working state but leaves value, text and result,
// which Answer relies on. The factor stays 0 until the next keypad loads and sets it to 1.
void ResetNumericEntry() {
    NumericEntry& e = gNumericEntry;
    e.textMode = e.integerOnly = e.unitGiven = e.useTypeUnit = 0;
    e.noPrefix = e.hideUnitKeys = e.noSubUnits = e.kiloMegaMode = 0;
    e.sign[0] = 0;
    e.firstKeyReplaces = 0;
    e.unit[0] = 0;
    e.noSign = 0;
    e.expMarker[0] = 0;
    e.expSign[0] = 0;
    e.title[0] = 0;
    e.limitsText[0] = 0;
    e.durationHint = 0;
    e.multiplier = 0;
    e.exponent = 0;
}

void PrepareNumericEntry(const char* title, const char* text) {
    // Runs first, since it clears the options set below. It also empties the record's title, so
    // title must not point to that field.
    ResetNumericEntry();
    CopyText(gNumericEntry.title, title);
    CopyText(gNumericEntry.text, text);
    gNumericEntry.textMode = 1;
    // Marks the empty unit as intended, so that none is derived from the active channel.
    gNumericEntry.unitGiven = 1;
    gNumericEntry.unit[0] = 0;
    gNumericEntry.noSign = 1;
}

// The record must be filled before this call, because the keypad reads its options as its grid
// loads.
HRESULT OpenNumericKeypad(DialogAnswered done) { return OpenDialogForAnswer(kNumericKeypadWindow, done); }

// Returns null when memory runs out.
CustomUserControl* MakeWndNum(const UserControlClass& type) { return new (std::nothrow) Wnd_Num(type); }
