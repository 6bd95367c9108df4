// The power-analysis strip: binding, set-up, layout by network type, check
// boxes and touches, and its two refresh procedures.
#include "ui/power/bargraph_epa.h"

#include <new>

#include "acquisition/sample_fifo.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_measurements.h"
#include "ui/power/epa_live_refresh.h"
#include "ui/power/page_visualisation_epa.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

// Keeps a small power-analysis strip current on whichever page carries it. Loading binds the
// elements by name and hooks the buttons; the root's Loaded event then lays the strip out,
// publishes it in this slot and arms two timers. The timer procedures are static and find the
// strip again through the slot, ending their own timer when the page or the analysis mode no
// longer calls for it. The check boxes write the shared setup, queue its commit and redraw from
// the settings, so that the screen follows the record.
XRPtr<IXRCustomUserControl>& gBargraphEpa = gPublishedObjects[kPublishedBargraphEpa];
// Holds the timer id after a successful start and 0 after a failed one; OnRootLoaded tests it
// before arming again.
uint32_t gBargraphEpaPhasorTimer = 0;
uint32_t gBargraphEpaValuesTimer = 0;

namespace {

constexpr int32_t kLogicPage = 5;
constexpr int32_t kAnalogChannelPage = 14;
// A tick that can't get the lock in this time gives up and leaves the work to the next one, so the
// interface thread is never held long.
constexpr uint32_t kTickWaitMs = 20;
constexpr float kDim = 0.4f;
constexpr int kLogicInputs = 16;

// The order must follow the Element enum, since the position is the index into elements_: entry 4
// is kCheck3 and entry 8 is kValuesButton.
const char* const kNames[BargraphEPA::kElementCount] = {
    "grdBargraphEPA",          "grdFresnel",              "btngrdFresnel_14",        "grdValeursEPA",
    "chkgrdValeursFresnel_11", "chkgrdValeursFresnel_12", "chkgrdValeursFresnel_13", "chkgrdValeursFresnel_14",
    "btngrdValeursFresnel_15", "btngrdValeursFresnel_16", "btngrdValeursFresnel_17", "btngrdValeursFresnel_18",
    "btngrdValeursFresnel_19", "grdLogiqueEPA",           "grdValeurLogiqueEPA",     "btngrdLogiqueEPA_3",
    "chkgrdLogiqueEPA_4"};

// A sender that is no toggle button reads as unchecked.
bool Checked(IXRDependencyObject* sender) {
    bool checked = false;
    if (auto* box = dynamic_cast<IXRToggleButton*>(sender)) box->GetIsChecked(&checked);
    return checked;
}

// The tick itself notices that the strip is no longer needed and kills the timer it came from; the
// next OnRootLoaded arms it again.
bool StripTimerRuns(uint32_t id, const EpaViewSettings& s) {
    if (BargraphEPA::ServesPage(gCurrentPageId) && s.analysisOn != 0) return true;
    KillUiTimer(id);
    return false;
}

}  // namespace

// Returns null when memory runs out instead of throwing.
CustomUserControl* MakeBargraphEpa(const UserControlClass& type) { return new (std::nothrow) BargraphEPA(type); }

bool BargraphEPA::ServesPage(int32_t page) { return page == 16 || page == 3 || page == 5 || page == 15 || page == 2; }

HRESULT BargraphEPA::BindElements() {
    return BindElementTable(kNames, elements_, kElementCount);
}

// Hooks whatever was bound even if a name was missing, and reports the failure at the end. A
// missing element casts to null and is skipped.
HRESULT BargraphEPA::OnLoaded(IXRDependencyObject*) {
    const HRESULT bound = BindElements();
    auto hook = [&](int e, HRESULT (BargraphEPA::*handler)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        if (auto* button = dynamic_cast<IXRButtonBase*>(Element(e))) button->AddClickEventHandler(CreateDelegate(this, handler));
    };
    hook(kPhasorButton, &BargraphEPA::OnValuesButton);
    hook(kValuesButton, &BargraphEPA::OnValuesButton);
    for (int e = kInputButton3; e <= kInputButton6; ++e) hook(e, &BargraphEPA::OnValuesButton);
    hook(kLogicButton, &BargraphEPA::OnLogicButton);
    hook(kLogicCheck, &BargraphEPA::OnLogicCheck);
    for (int e = kCheck3; e <= kCheck6; ++e) hook(e, &BargraphEPA::OnChannelCheck);
    if (auto root = Grid(kRoot)) root->AddLoadedEventHandler(CreateDelegate(this, &BargraphEPA::OnRootLoaded));
    return bound;
}

HRESULT BargraphEPA::OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const XRPtr<IXRGrid> values = Grid(kValues);
    // These are the text, check box and button of channels 4 and 5, found at channel + 5, + 9 and
    // + 14: 9, 13, 18 and 10, 14, 19.
    for (int child : {9, 13, 18, 10, 14, 19}) SetChildVisible(values, child, 0);
    ApplyNetworkLayout();
    RefreshLogicSection();
    if (gBargraphEpaPhasorTimer != 0) KillUiTimer(kTimerEpaPhasors);
    if (gBargraphEpaValuesTimer != 0) KillUiTimer(kTimerEpaValues);
    // Published before the timers start, because their procedures reach the strip through this
    // pointer alone.
    gBargraphEpa = this;
    gBargraphEpaPhasorTimer = SetUiTimer(kTimerEpaPhasors, kEpaPhasorPeriodMs, OnPhasorTimer) ? kTimerEpaPhasors : 0;
    gBargraphEpaValuesTimer = SetUiTimer(kTimerEpaValues, kEpaValuesPeriodMs, OnValuesTimer) ? kTimerEpaValues : 0;
    return S_OK;
}

void BargraphEPA::ApplyNetworkLayout() {
    const EpaViewSettings s = ReadEpaViewSettings();
    const XRPtr<IXRGrid> phasors = Grid(kPhasors);
    const XRPtr<IXRGrid> values = Grid(kValues);
    SetPanelBackgroundColour(phasors, gBackgroundBrush.Get(), 0);
    SetPanelBackgroundColour(values, gBackgroundBrush.Get(), 0);
    for (int i = 0; i < 8; ++i) SetChildStroke(phasors, i, gForegroundBrush.Get(), 0);
    const int three = s.networkType == 2 ? 1 : 0;
    // Children 10 to 13 are the arrows of the second and third phase; texts 2 to 5 are U2, I2, U3
    // and I3, which get values just for type 2.
    for (int i : {6, 7, 10, 11, 12, 13}) SetChildVisible(phasors, i, three);
    for (int t = 2; t <= 5; ++t) SetChildVisible(values, t, three);
    for (int k = 0; k < 6; ++k) {
        SetChildStroke(phasors, 8 + k, gEpaColourBrushes[k].Get(), 0);
        SetChildFill(phasors, 8 + k, gEpaColourBrushes[k].Get(), 0);
    }
    for (int t = 0; t <= 6; ++t) SetChildTextColour(values, t, gEpaColourBrushes[t].Get(), 0);
    // Text t belongs to channel t - 5, so text 7 takes the brush of channel 2.
    for (int t = 7; t <= 10; ++t) SetChildTextColour(values, t, gChannelBrushes[t - 5].Get(), 0);
    // With type 2, channels 2 and 3 carry U2 and I2, so their own rows are hidden. Other types
    // leave these rows as they are.
    if (s.networkType == 0 || s.networkType == 2) {
        const int shown = s.networkType == 0 ? 1 : 0;
        for (int child : {7, 11, 16, 8, 12, 17}) SetChildVisible(values, child, shown);
    }
    RefreshChannelChecks();
}

void BargraphEPA::RefreshChannelChecks() {
    const EpaViewSettings s = ReadEpaViewSettings();
    const XRPtr<IXRGrid> values = Grid(kValues);
    // Channel 2 has its text at child 7 and its box at child 11. A channel not shown is dimmed,
    // not hidden, so its box can still be ticked.
    for (int channel = 2; channel <= 5; ++channel) {
        const bool shown = ChannelSetHas(s.shownInputs, channel) != 0;
        SetChildChecked(values, channel + 9, shown ? 1 : 0);
        SetChildOpacity(values, channel + 5, shown ? 1.0f : kDim);
        SetChildOpacity(values, channel + 9, shown ? 1.0f : kDim);
    }
}

void BargraphEPA::RefreshLogicSection() {
    const EpaViewSettings s = ReadEpaViewSettings();
    const XRPtr<IXRGrid> box = Grid(kLogicValues);
    const bool on = s.logicOn == 1;
    SetPanelBackgroundColour(box, gBackgroundBrush.Get(), 0);
    SetChildChecked(Grid(kLogic), 3, on ? 1 : 0);
    SetElementOpacity(dynamic_cast<IXRUIElement*>(box.Get()), on ? 1.0f : kDim);
    for (int i = 0; i < kLogicInputs; ++i) {
        SetChildTextColour(box, i, gLogicBrushes[i].Get(), 0);
        // With eight logic channels, inputs 8 to 15 stay dim even when logic is on.
        SetChildOpacity(box, i, on && i < s.logicCount ? 1.0f : kDim);
    }
}

HRESULT BargraphEPA::OnValuesButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const int index = IndexInParent(sender);
    // ShowPage releases the published strip, which may be the last reference to this object; the
    // local one keeps it alive until the handler returns.
    const XRPtr<IXRCustomUserControl> keep(this);
    // The position in the parent grid tells the buttons apart: 14 and 15 open the network set-up,
    // 16 to 19 open channels 2 to 5.
    if (index == 14 || index == 15) {
        if (gCurrentPageId != kNetworkSetupPage) ShowPage(kNetworkSetupPage);
    } else if (index >= 16 && index <= 19) {
        gActiveChannel = static_cast<uint8_t>(index - 14);
        ShowPage(kAnalogChannelPage);
    }
    return S_OK;
}

HRESULT BargraphEPA::OnLogicButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const XRPtr<IXRCustomUserControl> keep(this);
    if (gCurrentPageId != kLogicPage) ShowPage(kLogicPage);
    return S_OK;
}

HRESULT BargraphEPA::OnLogicCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    const XRPtr<IXRCustomUserControl> keep(this);
    SetLockedByte(&gSetup.LogicEnabled, Checked(sender) ? 1 : 0);
    QueueSetupCommitOnce();
    RefreshLogicSection();
    // The logic page is shown anew to take up the changed setting. This comes last, as it can
    // replace the strip just refreshed.
    if (gCurrentPageId == kLogicPage) ShowPage(kLogicPage);
    return S_OK;
}

HRESULT BargraphEPA::OnChannelCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // Undoes the channel + 9 of RefreshChannelChecks: box 11 is channel 2 and box 14 channel 5.
    // Other positions change nothing.
    const int channel = IndexInParent(sender) - 9;
    if (channel < 2 || channel > 5) return S_OK;
    RunLockedChannelOp(&gSetup.AnalysisInputs, channel, Checked(sender) ? 1 : 0);
    QueueSetupCommitOnce();
    RefreshChannelChecks();
    return S_OK;
}

void BargraphEPA::OnPhasorTimer(HostWindow*, uint32_t id) {
    // Held for the whole tick, so the settings can't change under the drawing. ReadEpaViewSettings
    // locks the same mutex again on this thread, so the mutex must allow nested locking.
    OsMutexLock data(gDataMutex, kTickWaitMs);
    if (!data.held()) return;
    const EpaViewSettings s = ReadEpaViewSettings(kTickWaitMs);
    // An unread copy skips the tick before StripTimerRuns sees it; otherwise default settings
    // could be taken for analysis off and kill the timer.
    if (!s.read || !StripTimerRuns(id, s)) return;
    // The strip turns its arrows whatever the views; the phases are brought
    // up to date before the strip is looked for.
    ComputePhaseShifts();
    ComputePhaseAngles();
    auto* strip = dynamic_cast<BargraphEPA*>(gBargraphEpa.Get());
    if (!strip) return;
    TurnPhasorArrows(strip->Grid(kPhasors), s.networkType);
}

void BargraphEPA::OnValuesTimer(HostWindow*, uint32_t id) {
    OsMutexLock data(gDataMutex, kTickWaitMs);
    if (!data.held()) return;
    const EpaViewSettings s = ReadEpaViewSettings(kTickWaitMs);
    if (!s.read || !StripTimerRuns(id, s)) return;
    auto* strip = dynamic_cast<BargraphEPA*>(gBargraphEpa.Get());
    if (!strip) return;
    WriteValueTexts(strip->Grid(kValues), s);
    // The logic word is read here while the data lock is still held.
    WriteLogicBits(strip->Grid(kLogicValues), gRawFrame[kLogicWordIndex]);
}
