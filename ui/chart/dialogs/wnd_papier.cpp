/*
 * Edits the chart's paper settings: grid, trace title, bounds and annotations. Radios and check
 * boxes write their choice into gSetup through locked setters, queue a commit, and then refresh
 * whatever else in the window depends on that choice, under gDataMutex. The title and the paper
 * length are typed on keypads instead, which answer through static callbacks that carry no window
 * pointer. Those callbacks find the window through gShownPapier, set at load and cleared on
 * destruction, so an answer that comes after the window is gone is still handled but redraws
 * nothing.
 */
#include "ui/chart/dialogs/wnd_papier.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/dialogs/paper_fields.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int kLengthPlace = 3;  // radio 21, "Longueur papier"

class Wnd_Papier;
Wnd_Papier* gShownPapier = nullptr;

// Queues the storing of the record rather than running it inside the click handler.
void Commit() { PostUiAction(CommitSetupRecord); }

class Wnd_Papier : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_Papier() override {
        // Compared first because another window may have loaded before this one is destroyed;
        // clearing it regardless would cut that window off from its keypad answers.
        if (gShownPapier == this) gShownPapier = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements("grdPapier", &grid_, "btngrdPapier_11", &title_, "btngrdPapier_23", &length_,
                                  "btngrdPapier_33", &exit_, "chkgrdPapier_26", &boxes_[0], "chkgrdPapier_27",
                                  &boxes_[1]);
        const char* captions[5] = {"grdEtiquetteReticule", "grdEtiquetteNomTrace", "grdEtiquetteBorne",
                                   "grdEtiquettePositionAnnotation", "grdEtiquetteAnnotation"};
        for (int i = 0; i < 5; ++i)
            if (FAILED(FindElement(captions[i], &captions_[i]))) hr = E_FAIL;
        // These numbers serve twice: they complete the element names, and they are the places in
        // the grid by which OnRadio and the Show methods know the radios. The gaps belong to other
        // elements, such as button 23 and boxes 26 and 27. A renumbered radio must keep both in
        // step.
        const int radios[] = {2, 3, 4, 5, 6, 7, 14, 15, 18, 19, 20, 21, 22, 28, 29, 30, 31, 32};
        for (int index : radios) {
            char name[32];
            std::snprintf(name, sizeof name, "rbtgrdPapier_%d", index);
            // A local pointer is enough, since the radios are later marked through their place in
            // the grid.
            XRPtr<IXRRadioButton> radio;
            if (FAILED(FindElement(name, &radio))) {
                hr = E_FAIL;
                continue;
            }
            radio->AddClickEventHandler(CreateDelegate(this, &Wnd_Papier::OnRadio));
        }
        for (auto& box : boxes_)
            if (box) box->AddClickEventHandler(CreateDelegate(this, &Wnd_Papier::OnAnnotationCheck));
        for (IXRButton* button : {title_.Get(), length_.Get(), exit_.Get()})
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Papier::OnButton));
        gShownPapier = this;
        SetCaptions();
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) ShowAll();
        return hr;
    }

    void SetCaptions() {
        const TextEntry captions[5] = {kTxtPdReticule, kTxtPdNomDuTrace, kTxtPdBorne, kTxtPdTypeAnnotation,
                                       kTxtPdAnnotation};
        // Each heading is a small grid of its own whose child 1 holds the text.
        for (int i = 0; i < 5; ++i) SetChildText(captions_[i], 1, Tr(captions[i]), nullptr);
        // The first four texts go to radios 2 to 5, which set GridPattern, the last two to radios
        // 6 and 7, which set GridOption.
        const char* grid[6] = {TrVariant(kTxtPdSansAvec, 0), Tr(kTxtPdCinqMm),        Tr(kTxtPdDixMm),
                               Tr(kTxtPdDivisionsEntieres),   TrVariant(kTxtPdFinLarge, 0), TrVariant(kTxtPdFinLarge, 1)};
        for (int i = 0; i < 6; ++i) SetChildText(grid_, 2 + i, grid[i], nullptr);
        SetChildText(grid_, 14, TrVariant(kTxtPdSansAvec, 0), nullptr);
        SetChildText(grid_, 15, TrVariant(kTxtPdSansAvec, 1), nullptr);
        // The order is that of the stored values: entry i captions radio 18 + i, which stores i in
        // AnnotationOption1. The paper length must therefore stay at kLengthPlace.
        const char* places[5] = {Tr(kTxtPdSansAnnotation), Tr(kTxtPdDepartTrace), TrVariant(kTxtPdAlarme, 0),
                                 Tr(kTxtPdLongueurPapier), TrVariant(kTxtPdAlarme, 1)};
        for (int i = 0; i < 5; ++i) SetChildText(grid_, 18 + i, places[i], nullptr);
        SetChildText(grid_, 26, Tr(kTxtPdNomDesVoies), nullptr);
        SetChildText(grid_, 27, Tr(kTxtPdNumeroVoies), nullptr);
        for (int i = 0; i < 5; ++i) SetChildText(grid_, 28 + i, TrVariant(kTxtPdTypes, i), nullptr);
    }

    void ShowAll() {
        ShowGridChoice();
        ShowTraceTitle();
        SetChildChecked(grid_, 14 + (gSetup.AnnotateBoundary != 0 ? 1 : 0), 1);
        ShowAnnotationChoice();
    }

    // 2 and 6 are the first radios of the two groups, the same bases OnRadio subtracts.
    void ShowGridChoice() { ShowPaperGridChoice(grid_, 2, 6); }

    void ShowTraceTitle() { ShowPaperTitle(grid_, 10); }

    // Byte 18909 holds the place (0..4, the radios in order), byte 18910 is
    // 1 while the place is the paper length; the annotation's contents are
    // offered while there is a place.
    void ShowAnnotationChoice() {
        // A stored place above 4 is shown as 0, so 7 marks radio 18 and hides the contents; the
        // stored byte itself is not corrected. Expects the caller to hold gDataMutex.
        const int place = gSetup.AnnotationOption1 <= 4 ? gSetup.AnnotationOption1 : 0;
        SetChildChecked(grid_, 18 + place, 1);
        // The length button follows AnnotationOption2, not the place, which is why OnRadio writes
        // the two together.
        const bool length = gSetup.AnnotationOption2 == 1;
        SetButtonVisible(length_, length ? 1 : 0);
        if (length) {
            char text[16];
            std::snprintf(text, sizeof text, "%d mm", gSetup.AnnotationSpacing);
            SetChildText(grid_, 23, text, nullptr);
        }
        for (int i = 24; i <= 32; ++i) SetChildVisible(grid_, i, place != 0);
        // The marks below belong to children that have just been hidden, so they are left alone
        // until a place is chosen.
        if (place == 0) return;
        SetChildChecked(grid_, 26, gSetup.AnnotateChannelNames == 1);
        SetChildChecked(grid_, 27, gSetup.AnnotateChannelNumbers == 1);
        // Type 2 marks radio 30; a stored type above 4 marks radio 28.
        SetChildChecked(grid_, 28 + (gSetup.AnnotationType <= 4 ? gSetup.AnnotationType : 0), 1);
    }

    HRESULT OnRadio(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // The index ranges do not overlap, so one click reaches one group. Radio 21 stores place 3
        // and sets AnnotationOption2 to 1; radio 19 stores place 1 and sets it back to 0.
        if (index >= 2 && index <= 5) SetLockedByte(&gSetup.GridPattern, index - 2);
        if (index == 6 || index == 7) SetLockedByte(&gSetup.GridOption, index - 6);
        if (index == 14 || index == 15) SetLockedByte(&gSetup.AnnotateBoundary, index - 14);
        if (index >= 18 && index <= 22) {
            SetLockedByte(&gSetup.AnnotationOption1, index - 18);
            SetLockedByte(&gSetup.AnnotationOption2, index - 18 == kLengthPlace ? 1 : 0);
        }
        if (index >= 28 && index <= 32) SetLockedByte(&gSetup.AnnotationType, index - 28);
        // Queued before the lock is tried, so the choice is committed even when the refresh below
        // has to be skipped.
        Commit();
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (!data.held()) return S_OK;
        // Radios 14, 15 and 28 to 32 alter nothing else in the window, so they need no refresh.
        if (index <= 7) ShowGridChoice();
        if (index >= 18 && index <= 22) ShowAnnotationChoice();
        return S_OK;
    }

    HRESULT OnAnnotationCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        auto* box = dynamic_cast<IXRCheckBox*>(sender);
        bool checked = false;
        if (box) box->GetIsChecked(&checked);
        const int index = IndexInParent(sender);
        if (index == 26) SetLockedByte(&gSetup.AnnotateChannelNames, checked ? 1 : 0);
        if (index == 27) SetLockedByte(&gSetup.AnnotateChannelNumbers, checked ? 1 : 0);
        Commit();
        return S_OK;
    }

    HRESULT OnButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The places match the numbers in the buttons' names: 11 the title, 23 the length, 33 the
        // exit.
        switch (IndexInParent(sender)) {
        case 11: OpenPaperTitleKeypad(&OnTitleEntered); break;
        case 23: {
            // The keypad is titled with what it edits: the paper length.
            ResetNumericEntry();
            char title[sizeof gNumericEntry.title];
            std::snprintf(title, sizeof title, "%s", Tr(kTxtPdLongueurPapier));
            // The caption may be broken over lines to suit its radio button; the keypad title is
            // made a single line, in a copy so that the text table is not touched.
            for (char& c : title)
                if (c == '\n') c = ' ';
            std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s", title);
            std::snprintf(gNumericEntry.unit, sizeof gNumericEntry.unit, "mm");
            gNumericEntry.unitGiven = 1;
            gNumericEntry.noPrefix = 1;
            gNumericEntry.noSign = 1;
            std::snprintf(gNumericEntry.sign, sizeof gNumericEntry.sign, "+");
            // The same field carries the present length in and the typed one back. No range is set
            // here; PaperLengthFromEntry applies it to the answer.
            gNumericEntry.value = gSetup.AnnotationSpacing;
            OpenNumericKeypad(&OnLengthEntered);
            break;
        }
        case 33: ClosePopup(1); break;
        default: break;
        }
        return S_OK;
    }

    static void OnTitleEntered() {
        if (!StorePaperTitle()) return;
        if (!gShownPapier) return;
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) gShownPapier->ShowTraceTitle();
    }

    static void OnLengthEntered() {
        // Any result other than 1 leaves the stored length as it was.
        if (gNumericEntry.result != 1) return;
        // The helper's result lies within 10..50, so it fits the byte.
        SetLockedByte(&gSetup.AnnotationSpacing, PaperLengthFromEntry(gNumericEntry.value));
        Commit();
        if (!gShownPapier) return;
        OsMutexLock data(gDataMutex, kDataMutexWaitMs);
        if (data.held()) gShownPapier->ShowAnnotationChoice();
    }

    XRPtr<IXRGrid> grid_;
    XRPtr<IXRGrid> captions_[5];
    XRPtr<IXRButton> title_, length_, exit_;
    XRPtr<IXRCheckBox> boxes_[2];
};

}  // namespace

int PaperLengthFromEntry(double entered) {
    // Negated so that NaN also ends at the lower bound. 9.9 gives 10, 27.8 gives 27 and 50.4 gives
    // 50.
    if (!(entered >= 10.0)) return 10;
    if (entered > 50.0) return 50;
    return static_cast<int>(std::trunc(entered));
}

CustomUserControl* MakeWndPapier(const UserControlClass& type) { return new (std::nothrow) Wnd_Papier(type); }
