// The channel bargraph's binding, set-up, refresh and touches.
#include "ui/chart/bargraph/bargraph.h"

#include <cstdio>
#include <new>
#include <utility>

#include "acquisition/function_channels.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "platform/os/os_sync.h"
#include "acquisition/frame_records.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/ui_action_queue.h"

// Refresh writes the analog slots first and passes the same array to ComputeFunctionChannels, so
// both kinds of channel are read back by channel number.
uint16_t gBarMinimumCodes[244] = {};
uint16_t gBarMaximumCodes[244] = {};
uint8_t gExtraInputsPresent = 0;

namespace {

constexpr int kLogicRow = 10;
constexpr int kLogicInputs = 16;
constexpr int kTriggerPage = 4;
constexpr int kLogicPage = 5;
constexpr int kChannelOverviewPage = 6;
constexpr int kAnalogChannelPage = 14;
// The longest a refresh holds up the user-interface thread for the data lock; a pass that gives up
// is made good by a later tick.
constexpr uint32_t kRefreshDataWaitMs = 20;
constexpr float kDimmed = 0.5f;
constexpr float kLogicCellDimmed = 0.4f;

// Indexed by row and spliced into the element names, so the order must match BargraphRowChannel:
// entry 6, FA, belongs to channel 204.
const char* const kRowNames[kBargraphChannelRows] = {"A1", "A2", "A3", "A4", "PT1", "PT2", "FA", "FB", "FC", "FD"};

// A copy of the setup fields the rows depend on, taken in one go so that the elements are updated
// from a consistent set after the lock is released.
struct Shown {
    ChannelSet recorded;
    uint8_t logicOn;
    uint8_t logicCount;
    uint8_t analysis;
    uint8_t network;
};

// False when the data lock is not obtained in time; out is then untouched and the callers leave
// the rows as they are.
bool ReadShown(Shown* out) {
    OsMutexLock data(gDataMutex, kDataMutexWaitMs);
    if (!data.held()) return false;
    *out = Shown{gSetup.RecordedChannels, gSetup.LogicEnabled, gSetup.LogicChannelCount, gSetup.AnalysisMode,
                 gSetup.NetworkType};
    return true;
}

class Bargraph : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // Set-up carries on past elements that were not found, hence the null checks, and the binding
    // result is returned at the end. The control is published in gBargraph before the timer
    // starts, because OnBargraphTimer finds it only there. The timer id is shared with the
    // multimeter strip, so a running timer is killed before this period and procedure are set.
    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT bound = BindElements();
        for (int r = 0; r < kBargraphChannelRows; ++r) {
            if (checks_[r]) checks_[r]->AddClickEventHandler(CreateDelegate(this, &Bargraph::OnChannelCheck));
            if (buttons_[r]) buttons_[r]->AddClickEventHandler(CreateDelegate(this, &Bargraph::OnRowButton));
        }
        if (btngrdLogique_3_)
            btngrdLogique_3_->AddClickEventHandler(CreateDelegate(this, &Bargraph::OnLogicButton));
        if (chkgrdLogique_4_) chkgrdLogique_4_->AddClickEventHandler(CreateDelegate(this, &Bargraph::OnLogicCheck));
        if (grdBargraph_) grdBargraph_->AddLoadedEventHandler(CreateDelegate(this, &Bargraph::OnRootLoaded));
        CollapseRowsByConfiguration();
        SetLogicCaption();
        ApplyRowChecks();
        gBargraph = this;
        Refresh();
        KillUiTimer(kTimerBargraph);
        SetUiTimer(kTimerBargraph, kBargraphRefreshPeriodMs, OnBargraphTimer);
        return bound;
    }

    // Binds each row's three elements by names built from kRowNames: row 4 gives grdPT1,
    // chkgrdPT1_4 and btngrdPT1_5. A missing element turns the result into E_FAIL but the
    // remaining rows are still bound.
    HRESULT BindElements() {
        HRESULT hr = FindElement("grdBargraph", &grdBargraph_);
        for (int r = 0; r < kBargraphChannelRows; ++r) {
            char grid[16], check[24], button[24];
            std::snprintf(grid, sizeof grid, "grd%s", kRowNames[r]);
            std::snprintf(check, sizeof check, "chkgrd%s_4", kRowNames[r]);
            std::snprintf(button, sizeof button, "btngrd%s_5", kRowNames[r]);
            // This is the inherited overload with names and targets; the using-declaration below
            // keeps it visible beside the version without parameters.
            if (FAILED(BindElements(grid, &rows_[r], check, &checks_[r], button, &buttons_[r]))) hr = E_FAIL;
        }
        if (FAILED(CustomUserControl::BindElements("grdLogique", &grdLogique_, "grdValeurLogique", &grdValeurLogique_,
                                                   "btngrdLogique_3", &btngrdLogique_3_, "chkgrdLogique_4",
                                                   &chkgrdLogique_4_)))
            hr = E_FAIL;
        return hr;
    }
    using CustomUserControl::BindElements;

    // Re-writes the caption and the row colours after a colour or language
    // window completed; E_FAIL for a completion without its flag.
    HRESULT OnPopupClosed(bool completed) {
        if (!completed) return E_FAIL;
        SetLogicCaption();
        ApplyRowColours();
        return S_OK;
    }

    void Refresh() {
        if (!grdBargraph_) return;
        // The scales and the function formulas are read as the tick writes
        // the setup: a busy lock skips this pass.
        OsMutexLock data(gDataMutex, kRefreshDataWaitMs);
        if (!data.held()) return;
        // In analysis mode 1 the bars are kept up only on pages 6 and 14. On another page the
        // timer stops itself, and only a new SetUiTimer starts it again.
        if (gSetup.AnalysisMode == 1 && gCurrentPageId != kChannelOverviewPage && gCurrentPageId != kAnalogChannelPage) {
            KillUiTimer(kTimerBargraph);
            return;
        }
        // The running extremes are in channel units; each is converted on its own channel's scale,
        // so a changed scale moves the bar at the next pass.
        for (int c = 0; c < kAnalogChannelSlots; ++c) {
            gBarMinimumCodes[c] = ToRaw16(c, gChannelMinima[c]);
            gBarMaximumCodes[c] = ToRaw16(c, gChannelMaxima[c]);
        }
        // Must follow the loop above: the function channels are worked out from the analog codes
        // just written to the same array.
        ComputeFunctionChannels(gBarMinimumCodes);
        ComputeFunctionChannels(gBarMaximumCodes);
        const bool mirrored = gSavedState.BargraphOption != 0;
        // Each row's bar shows the channel its check box and button act on.
        for (int r = 0; r < kBargraphChannelRows; ++r) {
            if (!rows_[r]) continue;
            const int c = BargraphRowChannel(r);
            XRPtr<IXRUIElementCollection> children;
            XRPtr<IXRUIElement> scale;
            float width = 0;
            // Child 2 is the scale the bar is measured against. A row without it is skipped and
            // keeps its last margins.
            if (FAILED(rows_[r]->GetChildren(&children)) || FAILED(children->GetItem(2, &scale)) || !scale) continue;
            if (auto* path = dynamic_cast<IXRFrameworkElement*>(scale.Get())) path->GetActualWidth(&width);
            // The width stays 0 until the row has been laid out, or when the scale is no framework
            // element; no margins can be worked out from it.
            if (width <= 0) continue;
            const BargraphMargins m = BargraphBarMargins(gBarMinimumCodes[c], gBarMaximumCodes[c], mirrored, width);
            // Child 3 is the bar: only its left and right margins follow the values, 3.5 above and
            // below stay fixed.
            SetChildMargin(rows_[r], 3, m.left, 3.5f, m.right, 3.5f);
        }
        const uint16_t word = gRawFrame[kLogicWordIndex];
        // Cell m shows bit m, lowest bit first: a word of 5 puts 1 in cells 0 and 2 and 0 in the
        // others.
        for (int m = 0; m < kLogicInputs; ++m) SetChildText(grdValeurLogique_, m, (word >> m) & 1 ? "1" : "0", nullptr);
    }

private:
    // Only hides rows, never shows one, so a row may be named by more than one condition. With two
    // installed channels A3 and A4 go; analysis mode 1 takes A1 and A2, and network type 2 takes
    // A3 and A4 as well. The function rows are decided in ApplyRowColours.
    void CollapseRowsByConfiguration() {
        Shown shown{};
        if (!ReadShown(&shown)) return;
        auto collapse = [&](std::initializer_list<int> rows) {
            for (int r : rows) SetElementVisible(rows_[r].Get(), 0);
        };
        if (gInstalledChannels == 2) collapse({2, 3});
        if (gExtraInputsPresent == 0) collapse({4, 5});
        if (shown.analysis == 1) {
            collapse({0, 1});
            if (shown.network == 2) collapse({2, 3});
        }
    }

    void SetLogicCaption() {
        if (grdLogique_) SetChildText(grdLogique_, 0, Tr(kTxtDmmVoiesLogiques), nullptr);
    }

    // Shows whether row r's channel is recorded, by its check box and by dimming the whole row. r
    // must be a valid row, since BargraphRowChannel answers -1 for others.
    void CheckRow(int r, const ChannelSet& recorded) {
        const int c = BargraphRowChannel(r);
        const bool in = ChannelSetHas(recorded, c) != 0;
        SetCheckBoxChecked(checks_[r], in ? 1 : 0);
        SetElementOpacity(rows_[r].Get(), in ? 1.0f : kDimmed);
    }

    void ApplyRowColours() {
        Shown shown{};
        if (!ReadShown(&shown)) return;
        for (int r = 0; r < kBargraphChannelRows; ++r) {
            const int c = BargraphRowChannel(r);
            // The function rows exist on screen only while functions are enabled outside analysis.
            // A hidden row is not repainted; it gets its colours and check box in the pass that
            // shows it again.
            if (r >= 6) {
                const bool show = shown.recorded.FunctionFlag == 1 && shown.analysis == 0;
                SetElementVisible(rows_[r].Get(), show ? 1 : 0);
                if (!show) continue;
            }
            SetChildFill(rows_[r], 0, gBackgroundBrush.Get(), 0);
            SetChildTextColour(rows_[r], 1, gChannelBrushes[c].Get(), 0);
            SetChildStroke(rows_[r], 2, gForegroundBrush.Get(), 0);
            SetChildFill(rows_[r], 3, gChannelBrushes[c].Get(), 0);
            CheckRow(r, shown.recorded);
        }
        ApplyLogicRow(shown);
    }

    // Brings the check boxes in line with the setup, then has ApplyRowColours do the rest. That
    // call takes its own copy of the setup, so the lock must not be held across it by way of this
    // one.
    void ApplyRowChecks() {
        Shown shown{};
        if (!ReadShown(&shown)) return;
        for (int r = 0; r < kBargraphChannelRows; ++r) CheckRow(r, shown.recorded);
        SetCheckBoxChecked(chkgrdLogique_4_, shown.logicOn == 1 ? 1 : 0);
        ApplyRowColours();
    }

    void ApplyLogicRow(const Shown& shown) {
        const bool on = shown.logicOn == 1;
        SetPanelBackgroundColour(grdValeurLogique_, gBackgroundBrush.Get(), 0);
        SetCheckBoxChecked(chkgrdLogique_4_, on ? 1 : 0);
        SetElementOpacity(grdLogique_.Get(), on ? 1.0f : kDimmed);
        for (int i = 0; i < kLogicInputs; ++i) {
            SetChildTextColour(grdValeurLogique_, i, gLogicBrushes[i].Get(), 0);
            // With logic on and a count of 8, cells 0 to 7 are at full opacity and 8 to 15 at 0.4;
            // with logic off all 16 are at 0.4 inside a row that is itself dimmed.
            SetChildOpacity(grdValeurLogique_, i, on && i < shown.logicCount ? 1.0f : kLogicCellDimmed);
        }
    }

    static bool Checked(IXRDependencyObject* sender) {
        auto* box = dynamic_cast<IXRToggleButton*>(sender);
        bool checked = false;
        if (box) box->GetIsChecked(&checked);
        return checked;
    }

    // The channel of the row that holds sender (a row's check box or button).
    static int ChannelOfSender(IXRDependencyObject* sender) {
        // Goes from the touched element to its row and takes the row's position among its siblings
        // as the row number. The ten rows must therefore stay the first children of their parent,
        // in kRowNames order; another position gives -1, which the handlers ignore.
        auto* element = dynamic_cast<IXRUIElement*>(sender);
        IXRUIElement* row = element ? element->Parent() : nullptr;
        return BargraphRowChannel(IndexInParent(row));
    }

    HRESULT OnChannelCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int c = ChannelOfSender(sender);
        if (c < 0) return S_OK;
        RunLockedChannelOp(&gSetup.RecordedChannels, c, Checked(sender) ? 1 : 0);
        QueueSetupCommitOnce();
        // The boxes are set from the setup again rather than from the touch, so they show what was
        // really stored.
        ApplyRowChecks();
        if (gCurrentPageId == kTriggerPage) {
            // A page switch releases gBargraph, which may be the last reference to this control;
            // keep holds it until ShowPage has returned.
            const XRPtr<IXRCustomUserControl> keep(this);
            ShowPage(kTriggerPage);
        }
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnLogicCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SetLockedByteFromChar(&gSetup.LogicEnabled, Checked(sender) ? 1 : 0);
        Shown shown{};
        if (ReadShown(&shown)) ApplyLogicRow(shown);
        const int32_t page = gCurrentPageId;
        if (page == kTriggerPage || page == kLogicPage) {
            const XRPtr<IXRCustomUserControl> keep(this);
            ShowPage(page);
        }
        // keep has gone out of scope and the control may have gone with it, so nothing from here
        // on may use a member.
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnRowButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int c = ChannelOfSender(sender);
        if (c < 0) return S_OK;
        // Page 14 shows gActiveChannel, so it is set before the switch. The highest row channel,
        // 207, fits the byte.
        gActiveChannel = static_cast<uint8_t>(c);
        const XRPtr<IXRCustomUserControl> keep(this);
        ShowPage(kAnalogChannelPage);
        return S_OK;
    }

    HRESULT OnLogicButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const XRPtr<IXRCustomUserControl> keep(this);
        ShowPage(kLogicPage);
        return S_OK;
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        return sender && args ? S_OK : E_INVALIDARG;
    }

    XRPtr<IXRGrid> grdBargraph_;
    XRPtr<IXRGrid> rows_[kBargraphChannelRows];
    XRPtr<IXRCheckBox> checks_[kBargraphChannelRows];
    XRPtr<IXRButton> buttons_[kBargraphChannelRows];
    XRPtr<IXRGrid> grdLogique_;
    XRPtr<IXRGrid> grdValeurLogique_;
    XRPtr<IXRButton> btngrdLogique_3_;
    XRPtr<IXRCheckBox> chkgrdLogique_4_;
};

}  // namespace

int BargraphRowChannel(int row) {
    if (row < 0 || row >= kBargraphChannelRows) return -1;
    // Rows 6 to 9 skip to the function channels: 6 + 198 = 204, 9 + 198 = 207.
    return row <= 5 ? row : row + 198;
}

// Both ends become codes from the left edge, then pixels. With lo and hi both 32767 and a width of
// 200, the margins come to about 99.998 each, a bar of 0.003 px; the left one then drops by 2 to
// 97.998.
BargraphMargins BargraphBarMargins(uint16_t lo, uint16_t hi, bool maximumOnLeft, float width) {
    // 65535 counts as 65534, so hi + 1 never wraps.
    uint32_t low = lo < 65534 ? lo : 65534;
    uint32_t high = hi < 65534 ? hi : 65534;
    if (maximumOnLeft) {
        low = 65535 - low;
        high = 65535 - high;
    }
    // Mirroring turns an ordered pair round, and a function with a negative coefficient can give a
    // larger code for the minima than for the maxima.
    if (low > high) std::swap(low, high);
    // Added after the swap, so equal ends still cover one code. Mirrored with lo at 0 this reaches
    // 65536, which makes the right margin slightly negative until it is raised to 0 below.
    high += 1;
    BargraphMargins m{low * width / 65535.0f, width - high * width / 65535.0f};
    // Never narrower than 2 px: it widens towards whichever side has room.
    if (width - m.left - m.right < 2.0f) {
        if (m.left >= 2.0f) {
            m.left -= 2.0f;
        } else {
            m.right -= 2.0f;
        }
    }
    // Rounding leaves no margin below 0.
    if (m.left < 0.0f) m.left = 0.0f;
    if (m.right < 0.0f) m.right = 0.0f;
    return m;
}

void OnBargraphTimer(HostWindow*, uint32_t) {
    // The cast gives null for an empty gBargraph, so a tick that comes after a page switch does
    // nothing.
    auto* control = dynamic_cast<Bargraph*>(gBargraph.Get());
    if (control) control->Refresh();
}

HRESULT BargraphPopupClosed(bool completed) {
    auto* control = dynamic_cast<Bargraph*>(gBargraph.Get());
    return control ? control->OnPopupClosed(completed) : S_OK;
}

CustomUserControl* MakeBargraph(const UserControlClass& type) { return new (std::nothrow) Bargraph(type); }
