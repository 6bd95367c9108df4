// The measured-quantity window (pop-up 53): what item gEpaEditedItem
// measures, on which phase or input, which harmonic rank, and its scale.
#include <cmath>
#include <cstdio>
#include <new>

#include "core/channel_scale.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"
#include "texts/text_tables.h"
#include "ui/power/power_setup_pages.h"
#include "ui/power/setup_touch.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// One button for each kind, 0 to 8. The kind field is four bits wide, so 9 to 15 can be stored
// without a button to match; Refresh turns those back to 0.
constexpr int kQuantityButtons = 9;
constexpr int32_t kAnalogChannelPage = 14;
// Window bounds are kept as ten-thousandths of the scale: 0 is the bottom, 10000 the top, 2500 a
// quarter of the way up.
constexpr float kTop = 10000.0f;
// The list entry of each kind's caption.
constexpr int kKindCaption[kQuantityButtons] = {0, 1, 2, 8, 3, 4, 5, 6, 7};

// An edited index outside the slots falls back to slot 0, so the array reads and writes that use
// it stay in bounds.
int Edited() {
    const int i = gEpaEditedItem;
    return i >= 0 && i < kAnalysisItemSlots ? i : 0;
}
// Returns a fresh copy of the packed descriptor. Callers read it again after a store instead of
// keeping an old copy, since a store rewrites the slot and not the copy.
uint32_t Item() { return gSetup.ItemDescriptors[Edited()]; }

// One field of the descriptor rewritten under the data lock, the other bits
// kept.
void StoreField(int shift, uint32_t mask, uint32_t value) {
    // The slot is chosen once, so the read and the write below hit the same item. With shift 19,
    // mask 0x3F and value 5, bits 19 to 24 are cleared and 5 << 19 is put in their place.
    const int i = Edited();
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    // A lock that stays busy drops the store without a word to the caller, which goes on with the
    // old value still in the descriptor.
    if (!hold.held()) return;
    gSetup.ItemDescriptors[i] = (gSetup.ItemDescriptors[i] & ~(mask << shift)) | ((value & mask) << shift);
}
// The six setters fix the layout: kind in bits 0-3, measure 4-7, phase 8-9, channel 10-16, rank
// 19-24, source 25-27. Bits 17 and 18 belong to none of them and are carried over unchanged.
void StoreKind(uint32_t v) { StoreField(0, 0xF, v); }
void StoreMeasure(uint32_t v) { StoreField(4, 0xF, v); }
void StorePhase(uint32_t v) { StoreField(8, 0x3, v); }
void StoreChannel(uint32_t v) { StoreField(10, 0x7F, v); }
void StoreRank(uint32_t v) { StoreField(19, 0x3F, v); }
void StoreSource(uint32_t v) { StoreField(25, 0x7, v); }

// Places a value on channel c's scale in ten-thousandths. On a scale of -10 to +10 the value 5
// gives 15 / 20 * 10000 = 7500. A scale of zero height gives 0 instead of a division by zero.
float Fraction(int c, double value) {
    const double span = gScaleTop[c] - gScaleBottom[c];
    double f = span != 0 ? (value - gScaleBottom[c]) / span * kTop : 0.0;
    // Written as a negation so that a NaN, which fails every ordered comparison, also ends at 0.
    if (!(f >= 0)) f = 0;
    if (f > kTop) f = kTop;
    return static_cast<float>(f);
}

// The value of the item at fraction f of its range.
double ItemValue(int i, double f) { return gEpaItemBottom[i] + (gEpaItemTop[i] - gEpaItemBottom[i]) * f / kTop; }

// Inside a SetupTouch this only marks the commit, which is queued when the outermost touch ends;
// outside one it is queued at once.
void Commit() { QueueCommit(); }

class Wnd_ParamEPA;
// The keypad calls back static functions that carry no window, so they find it here. It is null
// when no window is loaded, and they must test it.
Wnd_ParamEPA* gShownQuantityWindow = nullptr;

// Edits one item's packed descriptor. A click stores one field, the handler may have the engine
// apply it, and the refresh methods then read the descriptor again, repair values that have no
// button and show the groups that fit the kind. Buttons are known by their position in the parent
// grid, which doubles as the stored value in most groups.
class Wnd_ParamEPA : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Wnd_ParamEPA() override {
        // Cleared only if it still points here: a newer window may have registered itself before
        // this one is destroyed.
        if (gShownQuantityWindow == this) gShownQuantityWindow = nullptr;
    }

    // Binds the elements and hooks the clicks; texts and values wait for the root grid's own
    // loaded event. A failed binding is returned, but the hooks are still tried, since HookChild
    // passes over a null grid.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = CustomUserControl::BindElements(
            "grdParamEPA", &grdParamEPA, "grdGrandeurEPA", &grdGrandeurEPA, "grdEtiquetteGrandeurEPA",
            &grdEtiquetteGrandeurEPA, "grdTypeEPATension", &grdTypeEPATension, "grdEtiquetteTypeEPATension",
            &grdEtiquetteTypeEPATension, "grdTypeEPAPuissance", &grdTypeEPAPuissance, "grdEtiquetteTypeEPAPuissance",
            &grdEtiquetteTypeEPAPuissance, "grdHarmoniqueMono", &grdHarmoniqueMono, "grdEtiquetteHarmoniqueMono",
            &grdEtiquetteHarmoniqueMono, "grdHarmoniqueTri", &grdHarmoniqueTri, "grdEtiquetteHarmoniqueTri",
            &grdEtiquetteHarmoniqueTri, "grdVoieTension", &grdVoieTension, "grdEtiquetteVoieTension",
            &grdEtiquetteVoieTension, "grdVoieCourant", &grdVoieCourant, "grdEtiquetteVoieCourant",
            &grdEtiquetteVoieCourant, "grdVoiesSuppl", &grdVoiesSuppl, "grdEtiquetteVoiesSuppl",
            &grdEtiquetteVoiesSuppl, "grdCalibreEPA", &grdCalibreEPA, "grdEtiquetteCalibreEPA",
            &grdEtiquetteCalibreEPA, "btnParamEPAExit", &btnParamEPAExit);
        // The counts are the numbers of leading children that act as choices in each grid.
        // Children after them, such as the harmonic text and its two arrows, are hooked one by one
        // or not at all.
        HookGroup(grdGrandeurEPA, kQuantityButtons, &Wnd_ParamEPA::OnQuantityClick);
        HookGroup(grdTypeEPATension, 7, &Wnd_ParamEPA::OnMeasureTypeClick);
        HookGroup(grdTypeEPAPuissance, 3, &Wnd_ParamEPA::OnMeasureTypeClick);
        HookGroup(grdHarmoniqueMono, 2, &Wnd_ParamEPA::OnHarmonicInputClick);
        HookGroup(grdHarmoniqueTri, 6, &Wnd_ParamEPA::OnHarmonicInputClick);
        // The rank arrows follow the rank text: with two inputs they are children 3 and 4, with
        // six inputs 7 and 8. OnHarmonicRankStep tells down from up by these same numbers.
        HookChild(grdHarmoniqueMono, 3, &Wnd_ParamEPA::OnHarmonicRankStep);
        HookChild(grdHarmoniqueMono, 4, &Wnd_ParamEPA::OnHarmonicRankStep);
        HookChild(grdHarmoniqueTri, 7, &Wnd_ParamEPA::OnHarmonicRankStep);
        HookChild(grdHarmoniqueTri, 8, &Wnd_ParamEPA::OnHarmonicRankStep);
        HookGroup(grdVoieTension, 4, &Wnd_ParamEPA::OnPhaseClick);
        HookGroup(grdVoieCourant, 4, &Wnd_ParamEPA::OnPhaseClick);
        HookGroup(grdVoiesSuppl, 4, &Wnd_ParamEPA::OnOtherChannelClick);
        HookGroup(grdCalibreEPA, 3, &Wnd_ParamEPA::OnRangeButtonClick);
        if (btnParamEPAExit) btnParamEPAExit->AddClickEventHandler(CreateDelegate(this, &Wnd_ParamEPA::OnExitClick));
        if (grdParamEPA) grdParamEPA->AddLoadedEventHandler(CreateDelegate(this, &Wnd_ParamEPA::OnRootLoaded));
        gShownQuantityWindow = this;
        return hr;
    }

private:
    using Handler = HRESULT (Wnd_ParamEPA::*)(IXRDependencyObject*, XRRoutedEventArgs*);
    // Adds a click handler to one child by position. A missing grid, a missing child or one that
    // is not a button is passed over, so a changed layout loses that click without an error.
    void HookChild(const XRPtr<IXRGrid>& grid, int index, Handler handler) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<IXRUIElement> child;
        if (!grid || FAILED(grid->GetChildren(&children)) || FAILED(children->GetItem(index, &child))) return;
        if (auto* button = dynamic_cast<IXRButtonBase*>(child.Get()))
            button->AddClickEventHandler(CreateDelegate(this, handler));
    }
    void HookGroup(const XRPtr<IXRGrid>& grid, int count, Handler handler) {
        for (int i = 0; i < count; ++i) HookChild(grid, i, handler);
    }

    // Any non-zero network type counts as polyphase here. It decides whether the phase groups
    // appear and which of the two harmonic grids is used.
    static bool Polyphase() { return gSetup.NetworkType != 0; }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The lock is held from here to the end of the refreshes. StoreField takes the same mutex
        // again on this thread, so the nesting relies on gDataMutex being recursive.
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        SetChildVisible(grdVoiesSuppl, 2, 0);
        SetChildVisible(grdVoiesSuppl, 3, 0);
        SetChildText(grdEtiquetteGrandeurEPA, 1, Tr(kTxtApMesure), nullptr);
        SetChildText(grdEtiquetteTypeEPATension, 1, Tr(kTxtApType), nullptr);
        SetChildText(grdEtiquetteTypeEPAPuissance, 1, Tr(kTxtApType), nullptr);
        SetChildText(grdEtiquetteHarmoniqueMono, 1, Tr(kTxtApHarmoniqueTitre), nullptr);
        SetChildText(grdEtiquetteHarmoniqueTri, 1, Tr(kTxtApHarmoniqueTitre), nullptr);
        SetChildText(grdEtiquetteVoieTension, 1, Tr(kTxtApVoie), nullptr);
        SetChildText(grdEtiquetteVoieCourant, 1, Tr(kTxtApVoie), nullptr);
        SetChildText(grdEtiquetteVoiesSuppl, 1, TrVariant(kTxtApGrandeurs, 6), nullptr);
        SetChildText(grdEtiquetteCalibreEPA, 1, Tr(kTxtApCalibre), nullptr);
        SetChildText(grdCalibreEPA, 2, Tr(kTxtApVoiesBouton), nullptr);
        // With no channel left over from the power wiring, the channel kind is not offered.
        if (gEpaFreeChannels == 0) SetChildVisible(grdGrandeurEPA, kEpaItemChannel, 0);
        // The logic kind is offered to the last item only: with four items, indexes 0 to 2 lose
        // the button and index 3 keeps it.
        if (gEpaEditedItem < gSetup.AnalysisItemCount - 1) SetChildVisible(grdGrandeurEPA, kEpaItemLogic, 0);
        // Captions go through kKindCaption because the text list has another order than the kinds:
        // button 3 takes entry 8, and button 4 takes entry 3.
        for (int k = 0; k < kQuantityButtons; ++k)
            SetChildText(grdGrandeurEPA, k, TrVariant(kTxtApGrandeurs, kKindCaption[k]), nullptr);
        for (int t = 0; t < 7; ++t) SetChildText(grdTypeEPATension, t, TrVariant(kTxtApQuantites, t), nullptr);
        for (int t = 0; t < 3; ++t) SetChildText(grdTypeEPAPuissance, t, TrVariant(kTxtApPuissances, t), nullptr);
        // Refresh goes first, since it repairs the item's kind and channel, and
        // RefreshRangeButtons uses that channel as an array index.
        Refresh();
        RefreshRangeButtons();
        return S_OK;
    }

public:
    // Shows the groups that belong to the item's kind and hides the others, then lets each visible
    // group check its own button. Callers hold a SetupTouch, so several repairs end in one flush
    // of the queued work.
    void Refresh() {
        if (EpaItemKind(Item()) >= kQuantityButtons) {
            StoreKind(0);
            Commit();
        }
        // Read again rather than reused, as the lines above may just have rewritten the kind.
        const uint8_t kind = EpaItemKind(Item());
        const bool poly = Polyphase();
        SetChildChecked(grdGrandeurEPA, kind, 1);
        const bool measure = kind == kEpaItemVoltage || kind == kEpaItemCurrent;
        SetElementVisible(grdTypeEPATension.Get(), measure ? 1 : 0);
        SetElementVisible(grdTypeEPAPuissance.Get(), kind == kEpaItemPower ? 1 : 0);
        SetElementVisible(grdVoieTension.Get(), kind == kEpaItemVoltage && poly ? 1 : 0);
        SetElementVisible(grdVoieCourant.Get(), kind == kEpaItemCurrent && poly ? 1 : 0);
        SetElementVisible(grdHarmoniqueMono.Get(), kind == kEpaItemHarmonic && !poly ? 1 : 0);
        SetElementVisible(grdHarmoniqueTri.Get(), kind == kEpaItemHarmonic && poly ? 1 : 0);
        SetElementVisible(grdVoiesSuppl.Get(), kind == kEpaItemChannel ? 1 : 0);
        // A logic item has no scale, so its range buttons are hidden; the other kinds keep them.
        SetElementVisible(grdCalibreEPA.Get(), kind == kEpaItemLogic ? 0 : 1);
        if (kind == kEpaItemVoltage && poly) RefreshPhase(grdVoieTension);
        if (kind == kEpaItemCurrent && poly) RefreshPhase(grdVoieCourant);
        // Compares by order: voltage and current must be numbered below power for their type
        // buttons to be refreshed here.
        if (kind <= kEpaItemPower) RefreshMeasureType();
        if (kind == kEpaItemHarmonic) RefreshHarmonic();
        if (kind == kEpaItemChannel) RefreshOtherChannel();
    }

    // Power has three types and the other measured kinds seven, in separate grids, so both the
    // limit and the grid come from the kind.
    void RefreshMeasureType() {
        const uint8_t kind = EpaItemKind(Item());
        const int count = kind == kEpaItemPower ? 3 : 7;
        const XRPtr<IXRGrid>& grid = kind == kEpaItemPower ? grdTypeEPAPuissance : grdTypeEPATension;
        if (kind > kEpaItemPower) return;
        // A type can be left over from another kind: type 5 is valid for a voltage but not for
        // power, so changing to power brings it back to 0.
        if (EpaItemQuantity(Item()) >= count) {
            StoreMeasure(0);
            Commit();
        }
        SetChildChecked(grid, EpaItemQuantity(Item()), 1);
    }

    void RefreshPhase(const XRPtr<IXRGrid>& grid) {
        // Four buttons hold the phase's four values: none is out of range.
        SetChildChecked(grid, EpaItemPhase(Item()), 1);
    }

    void RefreshHarmonic() {
        const uint8_t rank = EpaItemRank(Item());
        // The rank field can hold 0 to 63, more than the permitted ranks. A value outside moves to
        // the nearer limit, not to a default.
        if (rank < kEpaMinHarmonicRank || rank > kEpaMaxHarmonicRank) {
            StoreRank(rank < kEpaMinHarmonicRank ? kEpaMinHarmonicRank : kEpaMaxHarmonicRank);
            Commit();
        }
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", Tr(kTxtApHarmoniqueTitre), EpaItemRank(Item()));
        const bool poly = Polyphase();
        // The rank text sits just after the input buttons: child 2 behind two inputs, child 6
        // behind six.
        SetChildText(poly ? grdHarmoniqueTri : grdHarmoniqueMono, poly ? 6 : 2, text, nullptr);
        // Six inputs exist in polyphase and two otherwise. A source of 4 kept from a polyphase
        // setup falls back to 0 once the network is single-phase.
        if (EpaItemSource(Item()) > (poly ? 5 : 1)) {
            StoreSource(0);
            Commit();
        }
        SetChildChecked(poly ? grdHarmoniqueTri : grdHarmoniqueMono, EpaItemSource(Item()), 1);
    }

    void RefreshOtherChannel() {
        int c = EpaItemChannel(Item());
        // The power inputs take the first channels, so the free ones are 4 and 5 for network type
        // 2, and 2 and 3 for the others. A stored 7 becomes 5 in the first case and 3 in the
        // second.
        const int repaired = gSetup.NetworkType == 2 ? (c < 4 ? 4 : c >= 6 ? 5 : c) : (c < 2 ? 2 : c >= 4 ? 3 : c);
        if (repaired != c) {
            StoreChannel(static_cast<uint32_t>(repaired));
            c = repaired;
        }
        // Button 0 stands for channel 2; OnOtherChannelClick adds the same 2 back.
        SetChildChecked(grdVoiesSuppl, c - 2, 1);
    }

    // For most kinds the two buttons show the stored bounds as values. For a channel item the
    // bounds are not typed in: they are worked out from the channel's display, and the third
    // button replaces the other two.
    void RefreshRangeButtons() {
        const int i = Edited();
        if (EpaItemKind(Item()) != kEpaItemChannel) {
            char value[kValueTextSize];
            char text[kAccessorTextLength];
            FormatEpaScaledValue(value, static_cast<int>(gSetup.ItemWindowLow[i]), i, 0);
            std::snprintf(text, sizeof text, "%s %s ", Tr(kTxtChMin), value);
            SetChildText(grdCalibreEPA, 0, text, nullptr);
            FormatEpaScaledValue(value, static_cast<int>(gSetup.ItemWindowHigh[i]), i, 0);
            std::snprintf(text, sizeof text, "%s %s", Tr(kTxtChMax), value);
            SetChildText(grdCalibreEPA, 1, text, nullptr);
            SetChildVisible(grdCalibreEPA, 0, 1);
            SetChildVisible(grdCalibreEPA, 1, 1);
            SetChildVisible(grdCalibreEPA, 2, 0);
            return;
        }
        // The bounds follow the channel's display window, kept as fractions
        // of the channel's scale.
        const int c = EpaItemChannel(Item());
        // The display window reaches half its range either side of zeroPosition. With a range of
        // 10 around 2 it runs from -3 to 7, which on a scale of -10 to +10 gives 3500 and 8500.
        const double half = gSetup.range[c] / 2.0;
        SetSharedWord(&gSetup.ItemWindowLow[i], Fraction(c, gSetup.zeroPosition[c] - half));
        SetSharedWord(&gSetup.ItemWindowHigh[i], Fraction(c, gSetup.zeroPosition[c] + half));
        SetChildVisible(grdCalibreEPA, 0, 0);
        SetChildVisible(grdCalibreEPA, 1, 0);
        SetChildVisible(grdCalibreEPA, 2, 1);
    }

    // The commit and the apply, waited for, so that the refresh after it
    // shows the item as the engine validated it.
    static void ApplyAndWait() {
        // Call this with no SetupTouch open: the wait would otherwise keep the data lock while
        // queued work may need it. The commit is queued ahead of the apply.
        QueueSetupCommitOnce();
        PostUiActionOnce(ApplyEpaSetupLocked);
        WaitUiActionsDone();
    }

private:
    HRESULT OnQuantityClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0) return S_OK;
        StoreKind(static_cast<uint32_t>(index) & 0xF);
        ApplyAndWait();
        // Opened only after the wait, so that the lock is free while the engine applies the new
        // kind. The refreshes then read what the engine left in the descriptor.
        const SetupTouch touch;
        Refresh();
        RefreshRangeButtons();
        return S_OK;
    }

    // The button's position is the stored type, in either type grid. The range buttons are redrawn
    // too, because the apply may have changed the item's scale and unit.
    HRESULT OnMeasureTypeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0) return S_OK;
        StoreMeasure(static_cast<uint32_t>(index) & 0xF);
        ApplyAndWait();
        const SetupTouch touch;
        RefreshMeasureType();
        RefreshRangeButtons();
        Commit();
        return S_OK;
    }

    // The position is the source number. Unlike a change of kind or type, this waits for no apply:
    // it stores, redraws and asks for a commit.
    HRESULT OnHarmonicInputClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0) return S_OK;
        const SetupTouch touch;
        StoreSource(static_cast<uint32_t>(index) & 0x7);
        RefreshHarmonic();
        Commit();
        return S_OK;
    }

    HRESULT OnHarmonicRankStep(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        const int child = IndexInParent(sender);
        const uint8_t rank = EpaItemRank(Item());
        // 3 and 4 are the arrows of the two-input grid, 7 and 8 those of the six-input grid. One
        // handler serves both, as a position never means down in one and up in the other.
        const bool down = child == 3 || child == 7;
        const bool up = child == 4 || child == 8;
        // A step past either limit changes nothing, so holding an arrow stops at the first or last
        // permitted rank.
        if (down && rank > kEpaMinHarmonicRank) {
            StoreRank(rank - 1u);
            RefreshHarmonic();
        } else if (up && rank < kEpaMaxHarmonicRank) {
            StoreRank(rank + 1u);
            RefreshHarmonic();
        }
        Commit();
        return S_OK;
    }

    HRESULT OnPhaseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int index = IndexInParent(sender);
        if (index < 0) return S_OK;
        // The four buttons map straight onto the two-bit field, so a click cannot store a phase
        // without a button.
        StorePhase(static_cast<uint32_t>(index) & 0x3);
        Commit();
        return S_OK;
    }

    HRESULT OnOtherChannelClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index < 0) return S_OK;
        // The first button is channel 2, hence the offset, the reverse of the one in
        // RefreshOtherChannel.
        StoreChannel(static_cast<uint32_t>(index + 2));
        Commit();
        ApplyAndWait();
        const SetupTouch touch;
        RefreshRangeButtons();
        return S_OK;
    }

    HRESULT OnRangeButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const SetupTouch touch;
        if (!touch.held()) return S_OK;
        const int child = IndexInParent(sender);
        const int i = Edited();
        // A channel item's bounds follow the channel's display, so the user is taken to that
        // channel's page instead of a keypad. gActiveChannel is set first, so the page is asked
        // for with the channel already chosen.
        if (child == 2) {
            gActiveChannel = EpaItemChannel(Item());
            ShowPage(kAnalogChannelPage);
            return S_OK;
        }
        if (child != 0 && child != 1) return S_OK;
        const double f = child == 0 ? gSetup.ItemWindowLow[i] : gSetup.ItemWindowHigh[i];
        // Turns the stored fraction back into the item's own unit, so that the keypad opens on the
        // present bound.
        const double value = ItemValue(i, f);
        ResetNumericEntry();
        NumericEntry& e = gNumericEntry;
        std::snprintf(e.title, sizeof e.title, "%s %d", Tr(child == 0 ? kTxtFtiMinimumParametre : kTxtFtiMaximumParametre),
                      gEpaEditedItem + 1);
        char low[kValueTextSize];
        char high[kValueTextSize];
        // Fractions 0 and 10000 are the ends of the item's scale, so the limits text states the
        // widest window the user may enter.
        FormatEpaScaledValue(low, 0, i, 0);
        FormatEpaScaledValue(high, static_cast<int>(kTop), i, 0);
        std::snprintf(e.limitsText, sizeof e.limitsText, "Min = %s, Max = %s", low, high);
        e.unitGiven = 1;
        e.noPrefix = 1;
        std::snprintf(e.unit, sizeof e.unit, "%s", gEpaItemUnit[i]);
        // Sign and size are handed over apart: -3.5 becomes "-" with 3.5.
        std::snprintf(e.sign, sizeof e.sign, "%s", value >= 0 ? "+" : "-");
        e.value = std::fabs(value);
        e.multiplier = 1;
        e.firstKeyReplaces = 1;
        // The callbacks are static: the window may be gone when the keypad closes, so they look
        // for it in gShownQuantityWindow.
        OpenNumericKeypad(child == 0 ? &Wnd_ParamEPA::OnMinimumEntered : &Wnd_ParamEPA::OnMaximumEntered);
        return S_OK;
    }

    // The reverse of ItemValue. On a scale of -50 to 150, an entry of 0 gives 10000 * 50 / 200 =
    // 2500. The result is not limited here; both callers do that.
    static double EnteredFraction() {
        const int i = Edited();
        return kTop * (gNumericEntry.value - gEpaItemBottom[i]) / (gEpaItemTop[i] - gEpaItemBottom[i]);
    }

    static void OnMinimumEntered() {
        // Any result other than 1 leaves the bound as it was.
        if (gNumericEntry.result != 1) return;
        {
            // This inner block ends the touch, and with it the lock, before ApplyAndWait below.
            // Without the braces the wait would run with the data lock held.
            const SetupTouch stored;
            if (!stored.held()) return;
            const int i = Edited();
            double f = EnteredFraction();
            if (!(f >= 0)) f = 0;
            // The minimum stays at least one step under the maximum: with a maximum of 6000, an
            // entry worth 7000 is stored as 5999.
            if (!(f < gSetup.ItemWindowHigh[i])) f = gSetup.ItemWindowHigh[i] - 1;
            SetLockedFloat(&gSetup.ItemWindowLow[i], f);
        }
        ApplyAndWait();
        const SetupTouch touch;
        if (gShownQuantityWindow) gShownQuantityWindow->RefreshRangeButtons();
        Commit();
    }

    static void OnMaximumEntered() {
        if (gNumericEntry.result != 1) return;
        const SetupTouch touch;
        if (!touch.held()) return;
        const int i = Edited();
        double f = EnteredFraction();
        // The outer negation also catches NaN. Above the top the bound becomes 10000; a NaN
        // becomes one step over the minimum.
        if (!(f <= kTop)) f = f > kTop ? kTop : gSetup.ItemWindowLow[i] + 1;
        // Keeps the window open from the other side: with a minimum of 3000, an entry worth 2000
        // is stored as 3001.
        if (!(f > gSetup.ItemWindowLow[i])) f = gSetup.ItemWindowLow[i] + 1;
        SetLockedFloat(&gSetup.ItemWindowHigh[i], f);
        if (gShownQuantityWindow) gShownQuantityWindow->RefreshRangeButtons();
        Commit();
    }

    HRESULT OnExitClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The apply is posted and not waited for, so the pop-up closes without a pause.
        PostUiActionOnce(ApplyEpaSetupLocked);
        ClosePopup(1);
        return S_OK;
    }

    // The names must match the strings in OnLoaded. Inside each grid children are reached by
    // number, so a changed child order in the layout calls for new numbers here.
    XRPtr<IXRGrid> grdParamEPA, grdGrandeurEPA, grdEtiquetteGrandeurEPA, grdTypeEPATension, grdEtiquetteTypeEPATension,
        grdTypeEPAPuissance, grdEtiquetteTypeEPAPuissance, grdHarmoniqueMono, grdEtiquetteHarmoniqueMono,
        grdHarmoniqueTri, grdEtiquetteHarmoniqueTri, grdVoieTension, grdEtiquetteVoieTension, grdVoieCourant,
        grdEtiquetteVoieCourant, grdVoiesSuppl, grdEtiquetteVoiesSuppl, grdCalibreEPA, grdEtiquetteCalibreEPA;
    XRPtr<IXRButton> btnParamEPAExit;
};

}  // namespace

// Returns null when memory runs out instead of throwing, so the caller has to test the result.
CustomUserControl* MakeWndParamEPA(const UserControlClass& type) { return new (std::nothrow) Wnd_ParamEPA(type); }
