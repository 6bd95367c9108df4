// The windows of the power-analysis set-up: the item choice (14), the
// analysis colours (51) and the live view's screen configuration (41).
#include <cstdio>
#include <new>

#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/ft_page_state.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_item_labels.h"
#include "power_analysis/epa_items.h"
#include "texts/text_tables.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/power/power_setup_pages.h"
#include "ui/power/setup_touch.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

int32_t gEpaChoice = 0;
// OnHarmonicModeClick derives these flags from the chosen mode; the setup itself stores only
// HarmonicSource and HarmonicInput.
SharedWord<uint8_t> gHarmonicChannelShown[4];
// Recounted by ShowScopeBandCount from gSetup.AnalysisInputs. OnScopeBandStep takes it as its
// upper limit, so it must be fresh before a step is handled; drawing the scope group with the view
// on does that.
uint8_t gEpaShownChannelCount = 0;

namespace {

// As every touch of these windows, an exit that the set-up lock refuses
// within its short wait does nothing.
HRESULT CloseWhileSetupHeld(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // A local object, so the hold lasts until the return and covers ClosePopup as well.
    const SetupTouch touch;
    if (!touch.held()) return S_OK;
    ClosePopup(1);
    return S_OK;
}

constexpr int kItemRows = 14;
// Window id of the colour chooser. Both colour windows talk to it through gColourChoice: the
// present colour is written there before it opens and the chosen one is read back in the
// completion.
constexpr int32_t kColourChooser = 15;

// A sender that is not a toggle button counts as unticked, because ticked starts false and is
// changed only by a successful cast and read.
bool IsTicked(IXRDependencyObject* sender) {
    auto* toggle = dynamic_cast<IXRToggleButton*>(sender);
    bool ticked = false;
    if (toggle) toggle->GetIsChecked(&ticked);
    return ticked;
}

// The setup words and the brushes take the colour with its top byte cleared: 0xFF204060 in opaque
// form becomes 0x00204060.
uint32_t SetupColourOfChoice() { return ColourToOpaqueArgb(gColourChoice) & 0x00FFFFFFu; }

// ---------------------------------------------------------- item choice

class Wnd_ChoixParam : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // A missing element turns the result into a failure but does not stop the set-up: handlers
    // still go on whatever was found. The labels wait for the grid's own Loaded event, handled by
    // UpdateChoices.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = CustomUserControl::BindElements("grdChoixParam", &grdChoixParam, "btnChoixParamExit",
                                                     &btnChoixParamExit);
        char name[32];
        for (int i = 0; i < kItemRows; ++i) {
            std::snprintf(name, sizeof name, "rbtgrdChoixParam_%d", i);
            if (FAILED(FindElement(name, &choices[i]))) hr = E_FAIL;
        }
        if (grdChoixParam) grdChoixParam->AddLoadedEventHandler(CreateDelegate(this, &Wnd_ChoixParam::UpdateChoices));
        for (auto& radio : choices)
            if (radio) radio->AddClickEventHandler(CreateDelegate(this, &Wnd_ChoixParam::OnChoiceClick));
        if (btnChoixParamExit)
            btnChoixParamExit->AddClickEventHandler(CloseWhileSetupHeld);
        return hr;
    }

private:
    // Child j of the grid stands for item j throughout; only its grid row and column change. That
    // is why OnChoiceClick can take the child index as the item. The set-up hold is taken before
    // gDataMutex, and if either is refused the window stays as it was.
    HRESULT UpdateChoices(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return S_OK;
        const int count = gSetup.AnalysisItemCount;
        // Becomes 1 when an active item of the logic kind is shown. That item is not offered as a
        // choice, so it is taken off both the shown count and the range of rows below.
        int logic = 0;
        for (int i = 0; i < count && i < kAnalysisItemSlots; ++i)
            if (EpaItemKind(gSetup.ItemDescriptors[i]) == kEpaItemLogic && ChannelSetHasBit(gSetup.ShownItems, i)) logic = 1;
        const int shown = CountChannelsInSet(gSetup.ShownItems) - logic;
        // Up to seven items stand in one column; more are split over two, the first taking the odd
        // one. Ten active and shown items with a logic item last give shown = 9 and perColumn = 5:
        // items 0 to 4 fill the first column and 5 to 8 the second.
        const int perColumn = shown > 7 ? (shown + 1) / 2 : 7;
        // Counts only the rows made visible, so hidden items leave no gap: with items 0, 2 and 3
        // shown, item 3 gets k = 2 and stands third.
        int k = 0;
        for (int j = 0; j < kItemRows; ++j) {
            // Taking logic off the count drops the last active place, which relies on the logic
            // item being kept last. A hidden logic item leaves logic at 0 and is skipped by its
            // clear bit instead.
            if (ChannelSetHasBit(gSetup.ShownItems, j) && j < count - logic) {
                char label[kEpaItemLabelSize + 2];
                FormatEpaItemLabel(label, j, 0);
                SetChildText(grdChoixParam, j, label, nullptr);
                SetChildVisible(grdChoixParam, j, 1);
                SetChildGridRow(grdChoixParam, j, k % perColumn);
                SetChildGridColumn(grdChoixParam, j, k / perColumn);
                ++k;
            } else {
                SetChildVisible(grdChoixParam, j, 0);
            }
        }
        // Ticks the item the opener left in gEpaChoice; a value outside 0 to 13 ticks nothing.
        if (gEpaChoice >= 0 && gEpaChoice < kItemRows) SetChildChecked(grdChoixParam, gEpaChoice, 1);
        return S_OK;
    }

    // The choice is stored at once but the window stays open; the exit button closes it. Leaving
    // without a click therefore keeps the opener's item.
    HRESULT OnChoiceClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int index = IndexInParent(sender);
        if (index >= 0 && index < kItemRows) gEpaChoice = index;
        return S_OK;
    }

    XRPtr<IXRGrid> grdChoixParam;
    XRPtr<IXRRadioButton> choices[kItemRows];
    XRPtr<IXRButton> btnChoixParamExit;
};

// ------------------------------------------------------ analysis colours

constexpr int kColourCount = 9;

// Maps a button to its setup word: 0 to 5 are voltage and current of phases 1 to 3 in turn, 6 the
// frequency, 7 the grid and 8 the background. Any other index gives null. ColourBrush must keep
// the same order, or a choice would be stored for one colour and painted on another.
uint32_t* ColourField(int i) {
    if (i >= 0 && i < 7) return &gSetup.PhaseColours[i];
    if (i == 7) return &gSetup.GridColour;
    if (i == 8) return &gSetup.BackgroundColour;
    return nullptr;
}

// The pointer is borrowed from the global that holds the brush; callers do not release it.
IXRSolidColorBrush* ColourBrush(int i) {
    if (i >= 0 && i < 7) return gEpaColourBrushes[i].Get();
    if (i == 7) return gForegroundBrush.Get();
    if (i == 8) return gBackgroundBrush.Get();
    return nullptr;
}

// Children 0 to 8 of the grid are the colour buttons and children 9 to 17 their swatches, so
// button i belongs with swatch 9 + i. A click opens the chooser, and its completion stores the
// colour, recolours the shared brush and refills the swatches.
class Wnd_CouleurEPA : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = CustomUserControl::BindElements("grdCouleurEPA", &grdCouleurEPA, "btngrdCouleurEPA_18", &exit);
        char name[32];
        for (int i = 0; i < kColourCount; ++i) {
            std::snprintf(name, sizeof name, "btngrdCouleurEPA_%d", i);
            if (FAILED(FindElement(name, &buttons[i]))) hr = E_FAIL;
        }
        for (auto& button : buttons)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_CouleurEPA::OnColourButtonClick));
        if (exit) exit->AddClickEventHandler(CloseWhileSetupHeld);
        if (grdCouleurEPA) grdCouleurEPA->AddLoadedEventHandler(CreateDelegate(this, &Wnd_CouleurEPA::UpdateCaptions));
        return hr;
    }

private:
    HRESULT UpdateCaptions(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        // Network type 0 has a single voltage and current; any other type uses all three phases.
        const bool poly = gSetup.NetworkType != 0;
        if (poly) {
            static const char* const kSuffix[6] = {"U1", "I1", "U2", "I2", "U3", "I3"};
            // Even buttons are voltages and odd ones currents: i = 3 gets the current text with
            // I2.
            for (int i = 0; i < 6; ++i) SetChildText(grdCouleurEPA, i, Tr(i % 2 ? kTxtChCourant : kTxtChTension), kSuffix[i]);
            for (int i = 0; i < kColourCount; ++i) {
                SetChildVisible(grdCouleurEPA, i, 1);
                SetChildVisible(grdCouleurEPA, 9 + i, 1);
            }
        } else {
            SetChildText(grdCouleurEPA, 0, Tr(kTxtChTension), nullptr);
            SetChildText(grdCouleurEPA, 1, Tr(kTxtChCourant), nullptr);
            // Hides the buttons of phases 2 and 3 together with their swatches, children 11 to 14.
            for (int i = 2; i <= 5; ++i) {
                SetChildVisible(grdCouleurEPA, i, 0);
                SetChildVisible(grdCouleurEPA, 9 + i, 0);
            }
        }
        SetChildText(grdCouleurEPA, 6, Tr(kTxtApFrequence), nullptr);
        SetChildText(grdCouleurEPA, 7, Tr(kTxtCdlgReticule), nullptr);
        SetChildText(grdCouleurEPA, 8, Tr(kTxtCdlgFond), nullptr);
        ShowSwatches();
        return S_OK;
    }

    void ShowSwatches() {
        for (int i = 0; i < kColourCount; ++i) SetChildFill(grdCouleurEPA, 9 + i, ColourBrush(i), 0);
    }

    // The range check comes before ColourField is dereferenced: for 0 to 8 it never returns null.
    HRESULT OnColourButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int i = IndexInParent(sender);
        if (i < 0 || i >= kColourCount) return S_OK;
        // Kept in the object because the completion needs the index after this handler's locals
        // are gone.
        edited = i;
        gColourChoice = ColourToOpaqueArgb(*ColourField(i));
        // The completion takes its own set-up hold, since the handler's ends with the handler. If
        // that hold is refused, the chosen colour is dropped and the setup stays unchanged. The
        // lambda captures this, so the window object has to outlive the chooser.
        OpenWindowWithCompletion(kColourChooser, [this] {
            const SetupTouch touch;
            if (touch.held()) OnColourChosen();
        });
        return S_OK;
    }

    void OnColourChosen() {
        uint32_t* field = ColourField(edited);
        if (!field) return;
        const uint32_t colour = SetupColourOfChoice();
        // The locked setter takes a signed word; the casts hand over the same 32 bits unchanged.
        SetLockedInt(reinterpret_cast<int32_t*>(field), static_cast<int32_t>(colour));
        // The brush object is shared, so changing its colour in place reaches whatever is painted
        // with it, with no need to assign a new brush.
        SetBrushColor(colour, ColourBrush(edited));
        ShowSwatches();
        QueueCommit();
    }

    int edited = 0;
    XRPtr<IXRGrid> grdCouleurEPA;
    XRPtr<IXRButton> buttons[kColourCount];
    XRPtr<IXRButton> exit;
};

// ------------------------------------------------ screen configuration

class Wnd_ConfEcranEPA : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // The position of an element in its grid matters as much as its name, as the handlers work
    // from IndexInParent. In the scope grid 0 is the view box, 1 to 4 the inputs, 5 the band text
    // and 6 and 7 the step buttons; in the harmonic grid 0 is the view box and 1 to 7 the modes.
    // Reordering the markup would redirect the clicks.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = CustomUserControl::BindElements(
            "grdConfEcranEPA", &grdConfEcranEPA, "grdEcranPleinEPA", &grdEcranPleinEPA, "chkgrdEcranPleinEPA_0",
            &chkgrdEcranPleinEPA_0, "grdParametreEPA", &grdParametreEPA, "chkgrdParamEPA_0", &chkgrdParamEPA_0,
            "grdFresnelEPA", &grdFresnelEPA, "chkgrdFresnelEPA_0", &chkgrdFresnelEPA_0, "grdScopeEPA", &grdScopeEPA,
            "chkgrdScopeEPA_0", &scope[0], "chkgrdScopeEPA_1", &scope[1], "chkgrdScopeEPA_2", &scope[2],
            "chkgrdScopeEPA_3", &scope[3], "chkgrdScopeEPA_4", &scope[4], "rbtngrdScopeEPA_6", &bandSteps[0],
            "rbtngrdScopeEPA_7", &bandSteps[1], "grdHarmoniqueEPA", &grdHarmoniqueEPA, "chkgrdHarmoniqueEPA_0",
            &chkgrdHarmoniqueEPA_0, "rbtgrdHarmoniqueEPA_1", &modes[0], "rbtgrdHarmoniqueEPA_2", &modes[1],
            "rbtgrdHarmoniqueEPA_3", &modes[2], "rbtgrdHarmoniqueEPA_4", &modes[3], "rbtgrdHarmoniqueEPA_5",
            &modes[4], "rbtgrdHarmoniqueEPA_6", &modes[5], "rbtgrdHarmoniqueEPA_7", &modes[6], "grdEcranCouleurEPA",
            &grdEcranCouleurEPA, "btngrdEcranCouleurEPA_0", &colours[0], "btngrdEcranCouleurEPA_1", &colours[1],
            "btngrdEcranCouleurEPA_2", &colours[2], "btnEcranEPAExit", &btnEcranEPAExit);
        Hook(chkgrdEcranPleinEPA_0.Get(), &Wnd_ConfEcranEPA::OnFullScreenClick);
        Hook(chkgrdParamEPA_0.Get(), &Wnd_ConfEcranEPA::OnItemTableClick);
        Hook(chkgrdFresnelEPA_0.Get(), &Wnd_ConfEcranEPA::OnPhasorClick);
        for (auto& box : scope) Hook(box.Get(), &Wnd_ConfEcranEPA::OnScopeCheckClick);
        for (auto& step : bandSteps) Hook(step.Get(), &Wnd_ConfEcranEPA::OnScopeBandStep);
        Hook(chkgrdHarmoniqueEPA_0.Get(), &Wnd_ConfEcranEPA::OnHarmonicViewClick);
        for (auto& radio : modes) Hook(radio.Get(), &Wnd_ConfEcranEPA::OnHarmonicModeClick);
        for (auto& button : colours) Hook(button.Get(), &Wnd_ConfEcranEPA::OnColourButtonClick);
        if (btnEcranEPAExit) btnEcranEPAExit->AddClickEventHandler(CloseWhileSetupHeld);
        if (grdConfEcranEPA) grdConfEcranEPA->AddLoadedEventHandler(CreateDelegate(this, &Wnd_ConfEcranEPA::OnRootLoaded));
        return hr;
    }

private:
    // A template because check boxes, radio, repeat and plain buttons are separate interfaces that
    // each offer the click event. An element that was not bound is skipped.
    template <class Element>
    void Hook(Element* element, HRESULT (Wnd_ConfEcranEPA::*handler)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        if (element) element->AddClickEventHandler(CreateDelegate(this, handler));
    }

    static bool Polyphase() { return gSetup.NetworkType != 0; }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        SetChildText(grdEcranPleinEPA, 0, Tr(kTxtApPleinEcran), nullptr);
        SetChildText(grdParametreEPA, 0, Tr(kTxtApAffParametres), nullptr);
        SetChildText(grdFresnelEPA, 0, Tr(kTxtApAffFresnel), nullptr);
        SetChildText(grdScopeEPA, 0, Tr(kTxtApAffOscillo), nullptr);
        SetChildText(grdHarmoniqueEPA, 0, Tr(kTxtApAffHarmoniques), nullptr);
        // Children 1 to 3 take variants 0 to 2 of the text, the same values that
        // OnHarmonicModeClick stores in HarmonicSource.
        for (int b = 1; b <= 3; ++b) SetChildText(grdHarmoniqueEPA, b, TrVariant(kTxtApModeHarmonique, b - 1), nullptr);
        SetChildText(grdEcranCouleurEPA, 0, Tr(kTxtCdlgFond), nullptr);
        SetChildText(grdEcranCouleurEPA, 1, Tr(kTxtCdlgReticule), nullptr);
        SetChildText(grdEcranCouleurEPA, 2, Tr(kTxtCdlgCurseur), nullptr);
        // The view flags are 0 harmonics, 1 scope, 2 phasors and 3 item table, and only the value
        // 1 counts as on.
        SetCheckBoxChecked(chkgrdParamEPA_0, gSetup.ViewOptions[3] == 1 ? 1 : 0);
        SetCheckBoxChecked(chkgrdFresnelEPA_0, gSetup.ViewOptions[2] == 1 ? 1 : 0);
        SetCheckBoxChecked(chkgrdEcranPleinEPA_0, 0);
        RefreshScopeGroup();
        RefreshHarmonicGroup();
        return S_OK;
    }

    // Redraws the scope group from the setup. With the view off it hides everything but the view
    // box and returns early, so the band count is not refreshed then.
    void RefreshScopeGroup() {
        const bool on = gSetup.ViewOptions[1] == 1;
        SetChildChecked(grdScopeEPA, 0, on ? 1 : 0);
        for (int c = 1; c <= 7; ++c) SetChildVisible(grdScopeEPA, c, on ? 1 : 0);
        if (!on) return;
        if (Polyphase()) {
            SetChildText(grdScopeEPA, 1, "U1", nullptr);
            SetChildText(grdScopeEPA, 2, "I1", nullptr);
        } else {
            SetChildText(grdScopeEPA, 1, "U", nullptr);
            SetChildText(grdScopeEPA, 2, "I", nullptr);
            // The loop above has just shown these two boxes; a single-phase network has no inputs
            // 2 and 3 to offer, so they are hidden again.
            SetChildVisible(grdScopeEPA, 3, 0);
            SetChildVisible(grdScopeEPA, 4, 0);
        }
        // Child k stands for input k - 1, as child 0 is the view box.
        for (int k = 1; k <= 4; ++k) SetChildChecked(grdScopeEPA, k, ChannelSetHasBit(gSetup.AnalysisInputs, k - 1) ? 1 : 0);
        ShowScopeBandCount();
    }

    // Recounts the shown inputs, pulls the number of scope bands down to that count and writes the
    // band text. With three bands and one of three inputs unticked, count is 2 and the setup goes
    // to 2 bands. With no input left the band count is held at 1, not 0.
    void ShowScopeBandCount() {
        int count = 0;
        for (int c = 0; c < 204; ++c) count += ChannelSetHasBit(gSetup.AnalysisInputs, c) ? 1 : 0;
        gEpaShownChannelCount = static_cast<uint8_t>(count);
        // A reference, so the text further down shows what the setup holds after the correction.
        uint8_t& bands = gSetup.AnalysisLayout.BandCount;
        if (bands > count) {
            SetLockedByteFromChar(&bands, static_cast<uint8_t>(count > 0 ? count : 1));
            QueueCommit();
        }
        char text[64];
        std::snprintf(text, sizeof text, "%d %s", bands, Tr(bands > 1 ? kTxtCdlgEcrans : kTxtCdlgEcran));
        SetChildText(grdScopeEPA, 5, text, nullptr);
    }

    // Hides all the mode buttons first and then shows those that apply: the three general modes
    // whenever the view is on, U1 and I1 only on a polyphase network.
    void RefreshHarmonicGroup() {
        const bool on = gSetup.ViewOptions[0] == 1;
        SetChildChecked(grdHarmoniqueEPA, 0, on ? 1 : 0);
        for (int b = 1; b <= 7; ++b) SetChildVisible(grdHarmoniqueEPA, b, 0);
        if (!on) return;
        for (int b = 1; b <= 3; ++b) SetChildVisible(grdHarmoniqueEPA, b, 1);
        if (Polyphase()) {
            SetChildVisible(grdHarmoniqueEPA, 4, 1);
            SetChildVisible(grdHarmoniqueEPA, 5, 1);
            SetChildText(grdHarmoniqueEPA, 4, "U1", nullptr);
            SetChildText(grdHarmoniqueEPA, 5, "I1", nullptr);
        }
        const uint8_t mode = gSetup.HarmonicSource;
        // 0 means no button to tick, as child 0 is the view box. Modes 0 to 2 tick children 1 to
        // 3; mode 3 ticks the button of its input, so HarmonicInput 1 gives child 5. Values
        // outside these ranges tick nothing.
        int button = 0;
        if (mode <= 2) button = mode + 1;
        if (mode == 3 && gSetup.HarmonicInput <= 3) button = gSetup.HarmonicInput + 4;
        if (button) SetChildChecked(grdHarmoniqueEPA, button, 1);
    }

    HRESULT OnFullScreenClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        // This flag lies outside gSetup, so unlike the view flags it needs no commit.
        gFullScreen = IsTicked(sender) ? 1 : 0;
        return S_OK;
    }

    HRESULT OnItemTableClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        SetLockedByte(&gSetup.ViewOptions[3], IsTicked(sender) ? 1 : 0);
        QueueCommit();
        return S_OK;
    }

    HRESULT OnPhasorClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        SetLockedByte(&gSetup.ViewOptions[2], IsTicked(sender) ? 1 : 0);
        QueueCommit();
        return S_OK;
    }

    // Box 0 switches the whole scope view; boxes 1 to 4 set or clear input box - 1, so ticking
    // child 3 adds input 2.
    HRESULT OnScopeCheckClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int box = IndexInParent(sender);
        const bool ticked = IsTicked(sender);
        if (box == 0) {
            SetLockedByte(&gSetup.ViewOptions[1], ticked ? 1 : 0);
        } else if (box >= 1 && box <= 4) {
            RunLockedChannelOp(&gSetup.AnalysisInputs, box - 1, ticked ? 1 : 0);
            // Must follow the change of the input set, as it counts that set and may lower the
            // number of bands.
            ShowScopeBandCount();
        }
        // Reads the ticks back from the setup, and shows or hides the inputs after a click on the
        // view box.
        RefreshScopeGroup();
        QueueCommit();
        return S_OK;
    }

    // A repeat button raises its click again and again while held, so each call moves one band
    // only. Child 6 goes down as far as 1 and child 7 up to the number of shown inputs; at a
    // limit, next keeps the present value. With 2 bands and 2 inputs, child 7 leaves 2.
    HRESULT OnScopeBandStep(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int child = IndexInParent(sender);
        uint8_t& bands = gSetup.AnalysisLayout.BandCount;
        int next = bands;
        if (child == 6 && bands > 1) next = bands - 1;
        if (child == 7 && bands < gEpaShownChannelCount) next = bands + 1;
        SetLockedByteFromChar(&bands, static_cast<uint8_t>(next));
        ShowScopeBandCount();
        QueueCommit();
        return S_OK;
    }

    HRESULT OnHarmonicViewClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        SetLockedByte(&gSetup.ViewOptions[0], IsTicked(sender) ? 1 : 0);
        // Comes after the store because it reads the flag back to decide whether the mode buttons
        // are visible.
        RefreshHarmonicGroup();
        QueueCommit();
        return S_OK;
    }

    // Stores the mode and sets the matching histogram flags. On a polyphase network button 1 shows
    // inputs 0 and 2, the voltages, button 2 shows 1 and 3, the currents, and button 3 all four; a
    // single-phase network uses inputs 0 and 1 alone.
    HRESULT OnHarmonicModeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int b = IndexInParent(sender);
        if (b < 1 || b > 7) return S_OK;
        // Cleared first, as the branches below only set flags; inputs of the previous mode would
        // otherwise stay in the histogram.
        for (auto& flag : gHarmonicChannelShown) flag = 0;
        const bool poly = Polyphase();
        if (b <= 3) {
            SetLockedByte(&gSetup.HarmonicSource, b - 1);
            if (b != 2) gHarmonicChannelShown[0] = 1;
            if (b != 1) gHarmonicChannelShown[1] = 1;
            if (poly) {
                if (b != 2) gHarmonicChannelShown[2] = 1;
                if (b != 1) gHarmonicChannelShown[3] = 1;
            }
        } else {
            // Source 3 means a single input, named by HarmonicInput: button 5 stores 1 there and
            // shows input 1 alone.
            SetLockedByte(&gSetup.HarmonicSource, 3);
            SetLockedByte(&gSetup.HarmonicInput, b - 4);
            gHarmonicChannelShown[b - 4] = 1;
        }
        QueueCommit();
        return S_OK;
    }

    HRESULT OnColourButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int index = IndexInParent(sender);
        // Both arrays follow the order of the buttons and of their captions in OnRootLoaded:
        // background, grid, cursor. A new colour needs an entry in each and a wider range check.
        uint32_t* const fields[] = {&gSetup.BackgroundColour, &gSetup.GridColour, &gSetup.CursorColour};
        IXRSolidColorBrush* const brushes[] = {gBackgroundBrush.Get(), gForegroundBrush.Get(), gDisplayColour3Brush.Get()};
        if (index < 0 || index > 2) return S_OK;
        gColourChoice = ColourToOpaqueArgb(*fields[index]);
        uint32_t* field = fields[index];
        IXRSolidColorBrush* brush = brushes[index];
        // The arrays end with this handler, so the selected pointers are captured by value. They
        // lead to the global setup and to a brush owned by a global, and the lambda does not use
        // the window object.
        OpenWindowWithCompletion(kColourChooser, [field, brush] {
            const SetupTouch touch;
            if (!touch.held()) return;
            const uint32_t colour = SetupColourOfChoice();
            SetLockedInt(reinterpret_cast<int32_t*>(field), static_cast<int32_t>(colour));
            SetBrushColor(colour, brush);
            QueueCommit();
        });
        return S_OK;
    }

    XRPtr<IXRGrid> grdConfEcranEPA, grdEcranPleinEPA;
    XRPtr<IXRCheckBox> chkgrdEcranPleinEPA_0;
    XRPtr<IXRGrid> grdParametreEPA;
    XRPtr<IXRCheckBox> chkgrdParamEPA_0;
    XRPtr<IXRGrid> grdFresnelEPA;
    XRPtr<IXRCheckBox> chkgrdFresnelEPA_0;
    XRPtr<IXRGrid> grdScopeEPA;
    // scope[i] is child i of grdScopeEPA: the view box, then the four inputs.
    XRPtr<IXRCheckBox> scope[5];
    XRPtr<IXRRepeatButton> bandSteps[2];
    XRPtr<IXRGrid> grdHarmoniqueEPA;
    XRPtr<IXRCheckBox> chkgrdHarmoniqueEPA_0;
    // modes[i] is child i + 1 of grdHarmoniqueEPA, as the view box comes first.
    XRPtr<IXRRadioButton> modes[7];
    XRPtr<IXRGrid> grdEcranCouleurEPA;
    XRPtr<IXRButton> colours[3];
    XRPtr<IXRButton> btnEcranEPAExit;
};

}  // namespace

// The three factories return null when memory runs out instead of throwing, so the caller has to
// check the result.
CustomUserControl* MakeWndChoixParam(const UserControlClass& type) { return new (std::nothrow) Wnd_ChoixParam(type); }
CustomUserControl* MakeWndCouleurEPA(const UserControlClass& type) { return new (std::nothrow) Wnd_CouleurEPA(type); }
CustomUserControl* MakeWndConfEcranEPA(const UserControlClass& type) {
    return new (std::nothrow) Wnd_ConfEcranEPA(type);
}
