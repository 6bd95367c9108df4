/*
 * Lets the user set up the chart calculations kept in gSetup: how many are in use, and the channel
 * and kind of each row. Drawing starts from a Calculations snapshot taken under gDataMutex, which
 * the Refresh methods put on screen after the mutex is released. The count and shift handlers
 * change the setup, redraw from a new snapshot and queue CommitSetupRecord. Choices made in
 * another pop-up come back through static callbacks, which find the window in gShownCalcul; the
 * channel callback finds its row in gCalcRow.
 */
#include "ui/functions/wnd_calcul.h"

#include <cstdio>
#include <new>

#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/functions/wnd_fct_math.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

int32_t gCalcRow = 0;

namespace {

// gTenChannelVariant decides which of the two pickers opens. Each has its own Current and Result
// globals, so the pair used must match the window opened.
constexpr int32_t kChannelPicker = 64;
constexpr int32_t kChannelPickerTenInputs = 71;
enum CountChild { kCountText = 0, kFewer = 1, kMore = 2 };
enum ShiftChild { kCommonText = 0, kPrevious = 1, kNext = 2 };

// The window's copy of the calculation fields, read under the data lock;
// every stored byte is bounded before it indexes a text or a row.
struct Calculations {
    int count = 1;
    uint8_t channel[kCalculationRows] = {};
    uint8_t kind[kCalculationRows] = {};
    ChannelSet recorded = {};
};

// Returns false, with out untouched, when the mutex is not obtained within kDataMutexWaitMs;
// callers then skip the redraw or the edit. Rows beyond the count are copied as well, since the
// Refresh methods also fill the texts of hidden rows.
bool ReadCalculations(Calculations* out) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return false;
    const int count = gSetup.ReadoutCount;
    // A stored 0 is read as 1 and a stored 9 as 5; the setup itself is not corrected here.
    out->count = count < 1 ? 1 : count > kCalculationRows ? kCalculationRows : count;
    for (int i = 0; i < kCalculationRows; ++i) {
        const uint8_t channel = gSetup.ReadoutRows[i].Channel;
        out->channel[i] = channel < kChannelSlots ? channel : 0;
        out->kind[i] = RepairedMeasurementKind(gSetup.ReadoutRows[i].MeasurementKind);
    }
    out->recorded = gSetup.RecordedChannels;
    return true;
}

std::string ChannelCaption(uint8_t channel) {
    char text[100];
    std::snprintf(text, sizeof text, "%s %s", Tr(kTxtVoie), ChannelLabelText(channel).c_str());
    return text;
}

class Wnd_Calcul;
// The static dialog callbacks carry no object and reach the window through this pointer. They test
// it for null because the window may be gone when an answer arrives.
Wnd_Calcul* gShownCalcul = nullptr;

class Wnd_Calcul : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    // Clears the pointer only if it still names this object, so destroying an older window does
    // not detach a newer one.
    ~Wnd_Calcul() override {
        if (gShownCalcul == this) gShownCalcul = nullptr;
    }

    // A missing element turns the result into E_FAIL but does not stop the binding, so the
    // elements that were found still get their handlers. The texts are filled later, in
    // OnRootLoaded.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = BindElements("grdCalcul", &grdCalcul, "grdCalculNb", &grdCalculNb, "grdCalculVoie",
                                  &grdCalculVoie, "grdCalculFonction", &grdCalculFonction, "grdVoieFonction",
                                  &grdVoieFonction, "btnCalculExit", &btnCalculExit, "rbtngrdCalculNb_1",
                                  &steps[0], "rbtngrdCalculNb_2", &steps[1], "rbtngrdVoieNb_1", &shifts[0],
                                  "rbtngrdVoieNb_2", &shifts[1]);
        char name[32];
        for (int i = 0; i < kCalculationRows; ++i) {
            std::snprintf(name, sizeof name, "btngrdCalculVoie_%d", i);
            if (FAILED(FindElement(name, &channels[i]))) hr = E_FAIL;
            std::snprintf(name, sizeof name, "btngrdCalculFonction_%d", i);
            if (FAILED(FindElement(name, &kinds[i]))) hr = E_FAIL;
            if (channels[i]) channels[i]->AddClickEventHandler(CreateDelegate(this, &Wnd_Calcul::OnChannelClick));
            if (kinds[i]) kinds[i]->AddClickEventHandler(CreateDelegate(this, &Wnd_Calcul::OnFunctionClick));
        }
        for (auto& step : steps)
            if (step) step->AddClickEventHandler(CreateDelegate(this, &Wnd_Calcul::OnCountClick));
        for (auto& shift : shifts)
            if (shift) shift->AddClickEventHandler(CreateDelegate(this, &Wnd_Calcul::OnShiftChannelClick));
        if (grdCalcul) grdCalcul->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Calcul::OnRootLoaded));
        if (btnCalculExit) btnCalculExit->AddClickEventHandler(CloseOnExitClick);
        gShownCalcul = this;
        return hr;
    }

    void RefreshAll() {
        Calculations c;
        if (!ReadCalculations(&c)) return;
        RefreshCount(c);
        RefreshChannels(c);
        RefreshFunctions(c);
        RefreshCommonChannel(c);
    }
    void RefreshChannelsAndCommon() {
        Calculations c;
        if (!ReadCalculations(&c)) return;
        RefreshChannels(c);
        RefreshCommonChannel(c);
    }
    void RefreshKinds() {
        Calculations c;
        if (ReadCalculations(&c)) RefreshFunctions(c);
    }

private:
    void RefreshCount(const Calculations& c) {
        char text[40];
        std::snprintf(text, sizeof text, "%d %s", c.count, Tr(c.count > 1 ? kTxtFvCalculs : kTxtFvCalcul));
        SetChildText(grdCalculNb, kCountText, text, nullptr);
        // With a count of 2, rows 0 and 1 stay visible and rows 2 to 4 are hidden; the setup keeps
        // the hidden rows' entries for when the count rises again.
        for (int i = 0; i < kCalculationRows; ++i) {
            SetChildVisible(grdCalculVoie, i, i < c.count ? 1 : 0);
            SetChildVisible(grdCalculFonction, i, i < c.count ? 1 : 0);
        }
    }
    void RefreshChannels(const Calculations& c) {
        for (int i = 0; i < kCalculationRows; ++i)
            SetChildText(grdCalculVoie, i, ChannelCaption(c.channel[i]).c_str(), nullptr);
    }
    void RefreshFunctions(const Calculations& c) {
        char text[40];
        for (int i = 0; i < kCalculationRows; ++i) {
            std::snprintf(text, sizeof text, "%s", TrVariant(kTxtFtKindLabels, c.kind[i]));
            SetChildText(grdCalculFonction, i, text, nullptr);
        }
    }
    // Shows the common-channel grid with row 0's channel while the rows in use agree. When they
    // differ the grid is hidden and its old text is left alone.
    void RefreshCommonChannel(const Calculations& c) {
        const bool shared = CalculationsShareChannel(c.channel, c.count);
        if (shared) {
            char text[40];
            std::snprintf(text, sizeof text, "%s", ChannelCaption(c.channel[0]).c_str());
            SetChildText(grdVoieFonction, kCommonText, text, nullptr);
        }
        SetElementVisible(grdVoieFonction.Get(), shared ? 1 : 0);
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        RefreshAll();
        return S_OK;
    }

    HRESULT OnCountClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        Calculations c;
        const int index = IndexInParent(sender);
        if (ReadCalculations(&c)) {
            int count = c.count;
            if (index == kFewer && count > 1) --count;
            if (index == kMore && count < kCalculationRows) ++count;
            if (count != c.count && SetLockedByteFromChar(&gSetup.ReadoutCount, static_cast<uint8_t>(count)))
                RefreshAll();
        }
        PostUiActionOnce(CommitSetupRecord);
        return S_OK;
    }

    HRESULT OnChannelClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int row = IndexInParent(sender);
        Calculations c;
        if (row < 0 || row >= kCalculationRows || !ReadCalculations(&c)) return S_OK;
        gCalcRow = row;
        const int16_t channel = c.channel[row];
        // The result starts as the present channel, so if the picker leaves it untouched,
        // OnChannelChosen writes back the value the row already had.
        if (gTenChannelVariant.load() != 0) {
            gChannelChoiceCurrent10 = channel;
            gChannelChoiceResult10 = channel;
            OpenDialogForAnswer(kChannelPickerTenInputs, &Wnd_Calcul::OnChannelChosen);
        } else {
            gChannelChoiceCurrent = channel;
            gChannelChoiceResult = channel;
            OpenDialogForAnswer(kChannelPicker, &Wnd_Calcul::OnChannelChosen);
        }
        return S_OK;
    }

    static void OnChannelChosen() {
        // Reads the result of the same variant that OnChannelClick prepared; the other one may
        // hold an older choice.
        const int16_t chosen = gTenChannelVariant.load() != 0 ? gChannelChoiceResult10 : gChannelChoiceResult;
        const int row = gCalcRow >= 0 && gCalcRow < kCalculationRows ? gCalcRow : 0;
        // A result outside the channels is no choice: the row keeps its own.
        if (chosen >= 0 && chosen < kChannelSlots) SetLockedByteFromShort(&gSetup.ReadoutRows[row].Channel, chosen);
        if (gShownCalcul) gShownCalcul->RefreshChannelsAndCommon();
        PostUiActionOnce(CommitSetupRecord);
    }

    HRESULT OnFunctionClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int row = IndexInParent(sender);
        if (row < 0 || row >= kCalculationRows) return S_OK;
        gCalcRow = row;
        // The kind window writes the setup itself and takes its row from this global, so it must
        // be set before that window opens. OnFunctionChosen then has only to reread the kinds.
        gMathFunctionRow = row;
        OpenDialogForAnswer(kMathFunctionWindow, &Wnd_Calcul::OnFunctionChosen);
        return S_OK;
    }

    static void OnFunctionChosen() {
        if (gShownCalcul) gShownCalcul->RefreshKinds();
    }

    HRESULT OnShiftChannelClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        Calculations c;
        if ((index == kPrevious || index == kNext) && ReadCalculations(&c)) {
            const int target = NearestRecordedChannel(c.channel[0], index == kPrevious ? -1 : 1, c.recorded);
            if (target >= 0) {
                // The step is found from row 0 and applied as an offset. With the shared channel 5
                // and channel 2 the nearest recorded one below, k is -3 and the rows in use land
                // on 2.
                const int k = target - c.channel[0];
                // The rows are moved under one hold of the mutex, so a reader that takes it does
                // not see them half moved. The hold ends with this block, ahead of RefreshAll,
                // which takes the mutex itself.
                OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
                if (hold.held())
                    for (int j = 0; j < c.count; ++j) {
                        // A row whose move would leave the channel range stays as it was, which
                        // also keeps a negative value from wrapping in the byte cast.
                        const int moved = gSetup.ReadoutRows[j].Channel + k;
                        if (moved >= 0 && moved < kChannelSlots)
                            gSetup.ReadoutRows[j].Channel = static_cast<uint8_t>(moved);
                    }
            }
            if (target >= 0) RefreshAll();
        }
        PostUiActionOnce(CommitSetupRecord);
        return S_OK;
    }

    XRPtr<IXRGrid> grdCalcul, grdCalculNb, grdCalculVoie, grdCalculFonction, grdVoieFonction;
    XRPtr<IXRButton> channels[kCalculationRows], kinds[kCalculationRows], btnCalculExit;
    XRPtr<IXRRepeatButton> steps[2], shifts[2];
};

}  // namespace

// Searches one channel at a time away from c0. Going down from 5 with only channel 2 recorded, k
// grows from 1 to 3 and 2 is returned. Going down from 3 with only channel 0 recorded, the loop
// stops at k = 3 and the last test finds 0. A start outside the channels gives -1.
int NearestRecordedChannel(int c0, int direction, const ChannelSet& recorded) {
    if (c0 < 0 || c0 >= kChannelSlots) return -1;
    if (direction < 0) {
        if (c0 == 0) return -1;
        int k = 1;
        while (c0 - k >= 1 && !ChannelSetHas(recorded, c0 - k)) ++k;
        // The search ends on channel 0 when nothing above it was recorded.
        if (c0 - k < 1) k = c0;
        return ChannelSetHas(recorded, c0 - k) ? c0 - k : -1;
    }
    for (int k = 1; c0 + k < kChannelSlots; ++k)
        if (ChannelSetHas(recorded, c0 + k)) return c0 + k;
    return -1;
}

// With channels 4, 4, 7 in the first rows, a count of 2 gives true and a count of 3 false. The
// second bound keeps an oversized count inside the array.
bool CalculationsShareChannel(const uint8_t channels[kCalculationRows], int count) {
    for (int i = 1; i < count && i < kCalculationRows; ++i)
        if (channels[i] != channels[0]) return false;
    return true;
}

CustomUserControl* MakeWndCalcul(const UserControlClass& type) { return new (std::nothrow) Wnd_Calcul(type); }
