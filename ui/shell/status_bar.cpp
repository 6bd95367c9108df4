/*
 * Runs the status bar: its keys, icons, clock, battery gauge, alarm squares, message lines and
 * remote-control state. What to show is first worked out as a StatusPlan from a StatusInputs
 * snapshot, without touching any element, and ApplyPlan then carries it out on the children of
 * grdStatus. OnLoaded binds the elements, publishes the bar and starts a 500 ms timer that keeps
 * it current. The free functions at the end are the way in for other code: they go through
 * CurrentStatus and leave the screen alone when no bar is up. Settings and message texts are
 * copied under gDataMutex, and the elements are changed after it is released.
 */
#include "ui/shell/status_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/alarm_outputs.h"
#include "acquisition/status_banner.h"
#include "core/clock_time.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/rtc_clock.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "display/display_pages.h"
#include "display/display_refresh.h"
#include "display/ft_page_state.h"
#include "display/trace_cursors.h"
#include "platform/os/os_shell.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_views.h"
#include "remote/channel_commands.h"
#include "core/clock_texts.h"
#include "remote/keyboard_lock.h"
#include "remote/ntp_sync.h"
#include "remote/remote_error_texts.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_services.h"
#include "texts/text_tables.h"
#include "ui/shell/app.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/file_playback.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"

// The running timer's id, or 0 when none was started; OnLoaded uses it to stop an earlier bar's
// timer before starting its own.
uint32_t gStatusTimerId = 0;
// Both counters advance only on ticks that find a current bar, and they carry on from one bar to
// the next.
int32_t gStatusHourTicks = 0;
int32_t gStatusVncTicks = 0;
uint8_t gEnergyItemsPresent = 0;
const char kVncServerPath[] = "\\flashdisk\\WINVNC.exe";

namespace {

constexpr uint32_t kStatusRefreshMs = 500;
constexpr int kHomePage = 2;
constexpr int kXyPage = 9;
constexpr int kFtPage = 10;
constexpr int kDmmPage = 11;
constexpr int kAnalysisPage = 13;
constexpr int kFtAlternatePage = 17;
constexpr int kModeIconCount = 8;
constexpr int kBatteryBarChild = 1;
constexpr int kBatteryChargingChild = 2;
constexpr int kPlayBarChild = 1;
constexpr float kRemoteBackgroundOpacity = 0.2f;
constexpr float kUnusedAlarmOpacity = 0.15f;
constexpr int kVncSettingsCheckTick = 10;

// The keys whose Click the bar serves, by index.
const int kHookedKeys[] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 38, 42, 46};

// Not an owner and not reset when the bar goes away, so it may be stale: reach the bar through
// CurrentStatus, which compares the address before anyone uses it.
Status* gCurrent = nullptr;

// Overwrites what the plan held for that child, so where several rules set the same child the last
// one decides.
void Show(StatusPlan* plan, int child, bool shown) { (*plan)[child] = shown ? 1 : 0; }

StatusInputs ReadInputs() {
    StatusInputs in;
    in.page = gCurrentPageId;
    in.filePlayback = gFilePlayback;
    in.replayView = gReplayView;
    in.chartStoredView = gChartStoredView;
    in.energyItems = gEnergyItemsPresent;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    in.acquisitionState = gSavedState.AcquisitionState;
    in.chartRunState = gSavedState.ChartRunState;
    in.analysisMode = gSetup.AnalysisMode;
    in.acquisitionMode = gSetup.AcquisitionModeOn;
    in.displayKind = gSetup.DisplayView;
    return in;
}

// The key that leads back to the measurement page of the display kind.
void PlanMeasurementKey(const StatusInputs& in, StatusPlan* plan) {
    const int32_t page = in.page;
    if (in.analysisMode == 1) {
        if (page != kAnalysisPage && page != kHomePage) Show(plan, kStatusKeyAnalysis, true);
        return;
    }
    switch (in.displayKind) {
    case 1:
        if (page != kHomePage && page != kXyPage) Show(plan, kStatusKeyXy, true);
        break;
    case 2:
        if (page != kHomePage && page != kDmmPage) Show(plan, kStatusKeyDmm, true);
        break;
    default:
        // Pages 10 and 17 both count as the destination, so the key is left out on either.
        if (page != kHomePage && page != kFtPage && page != kFtAlternatePage) Show(plan, kStatusKeyFt, true);
        break;
    }
}

// Post-trigger still counts as running, which keeps the replay and record keys hidden until the
// acquisition has ended.
bool Running(uint8_t state) { return state == kAcqArmed || state == kAcqRunning || state == kAcqPostTrigger; }

}  // namespace

// -1 means "leave this child as it is", which lets a plan cover only part of the bar; 0 hides and
// 1 shows.
StatusPlan EmptyStatusPlan() {
    StatusPlan plan;
    plan.fill(-1);
    return plan;
}

// Works from general to particular: the page keys are hidden first, then single ones are shown
// again, and PlanRunKeys has the last word. Reordering the steps changes the result.
void PlanPageKeys(const StatusInputs& in, StatusPlan* plan) {
    const int32_t page = in.page;
    for (int key : {kStatusKeyFt, kStatusKeyXy, kStatusKeyDmm, kStatusKeyAnalysis, kStatusKeyAnalysisDisplay})
        Show(plan, key, false);
    Show(plan, kStatusPlayBar,
         in.replayView == 1 && (page == kXyPage || page == kFtPage) && (in.filePlayback == 1 || in.chartStoredView == 1));
    // Playback of a file settles the whole plan here: the run state is not consulted, and the menu
    // key gets no entry, so it stays as it was.
    if (in.filePlayback) {
        PlanMeasurementKey(in, plan);
        for (int key : {kStatusKeyStart, kStatusKeyStop, kStatusKeyEnergy}) Show(plan, key, false);
        Show(plan, kStatusKeyPlay, page != kFtPage && page != kHomePage);
        Show(plan, kStatusKeyRecord, page != kHomePage);
        Show(plan, kStatusDiskIcon, false);
        Show(plan, kStatusUsbIcon, false);
        return;
    }
    if (Running(in.acquisitionState)) {
        for (int key : {kStatusKeyEnergy, kStatusKeyPlay, kStatusKeyRecord}) Show(plan, key, false);
    } else {
        // Pages 9, 10 and 11 get no measurement key while idle, whatever the display kind: on page
        // 9 with display kind 2, for example, the key to page 11 is not offered.
        if (page != kXyPage && page != kFtPage && page != kDmmPage) PlanMeasurementKey(in, plan);
        Show(plan, kStatusKeyEnergy, false);
        Show(plan, kStatusKeyPlay, page != kHomePage);
        Show(plan, kStatusKeyRecord, page != kHomePage);
    }
    // Applies during a run as well, unlike the measurement key above. The energy key, hidden in
    // both branches before, comes back only on page 13, with energy items present and outside
    // post-trigger.
    if (in.analysisMode == 1) {
        if (page == kAnalysisPage) {
            Show(plan, kStatusKeyAnalysisDisplay, true);
        } else if (page != kHomePage) {
            Show(plan, kStatusKeyAnalysis, true);
        }
        Show(plan, kStatusKeyEnergy,
             in.energyItems && page == kAnalysisPage && in.acquisitionState != kAcqPostTrigger);
    }
    Show(plan, kStatusKeyMenu, page != kHomePage);
    PlanRunKeys(in, plan);
}

// Also used alone by RefreshRunButtons on every timer tick, so it must set only children that
// depend on the run state and not presume that PlanPageKeys ran before it.
void PlanRunKeys(const StatusInputs& in, StatusPlan* plan) {
    switch (in.acquisitionState) {
    case kAcqArmed:
    case kAcqRunning:
        Show(plan, kStatusKeyStart, true);
        Show(plan, kStatusKeyStop, true);
        Show(plan, kStatusKeyPlay, false);
        Show(plan, kStatusKeyRecord, false);
        break;
    case kAcqPostTrigger:
        Show(plan, kStatusKeyStart, false);
        Show(plan, kStatusKeyStop, true);
        break;
    default:
        Show(plan, kStatusKeyStart, false);
        Show(plan, kStatusKeyStop, false);
        break;
    }
    // With both modes at 0 this replaces the choice made in the switch: an armed state hides the
    // play key above, but chartRunState 0 shows it again on pages other than home. The return
    // leaves the disk and USB icons as they are.
    if (in.analysisMode == 0 && in.acquisitionMode == 0) {
        Show(plan, kStatusKeyPlay, in.chartRunState == 0 && in.page != kHomePage);
        Show(plan, kStatusKeyRecord, in.page != kHomePage);
        return;
    }
    Show(plan, kStatusDiskIcon, false);
    Show(plan, kStatusUsbIcon, false);
}

// The level runs linearly from 0 at 10100 mV to 100 at 12400 mV: 11250 mV gives 1150 * 100 / 2300
// = 50. It is not clamped, so 9870 mV gives -10 and 14001 mV gives 169. The bar is green from
// 10500 mV, where the level is 17, and charging shows from 14001 mV.
BatteryGauge ComputeBatteryGauge(int millivolts) {
    return {(millivolts - 10100) * 100 / 2300, millivolts > 10499, millivolts >= 14001};
}

// The 24-hour form has seconds, as in 09:05:07; the 12-hour form gives them up for the suffix.
void FormatStatusClock(const ClockTime& time, bool twelveHour, char* out, size_t size) {
    if (!twelveHour) {
        std::snprintf(out, size, "%.2d:%.2d:%.2d", time.hours, time.minutes, time.seconds);
        return;
    }
    // Room for two characters and the terminator.
    char suffix[3] = {};
    const int hour = SplitHour12(time.hours, suffix);
    std::snprintf(out, size, "%.2d:%.2d%s", hour, time.minutes, suffix);
}

HRESULT Status::BindElements() {
    HRESULT hr = CustomUserControl::BindElements("grdStatus", &grdStatus, "grdBatterie", &grdBatterie, "grdPlay",
                                                 &grdPlay, "grdAlarmeStatus", &grdAlarmeStatus, "txtStatusMenu",
                                                 &txtStatusMenu, "txtStatusLocal", &txtStatusLocal);
    for (int index : kHookedKeys) {
        // The alarm key's name keeps the number the layout gives it.
        const std::string name = "btngrdStatus_" + std::to_string(index == kStatusKeyAlarms ? 50 : index);
        // A missing key makes the result E_FAIL but does not stop the search, so the other keys
        // are still bound.
        if (FAILED(FindElement(name.c_str(), &keys[index]))) hr = E_FAIL;
    }
    return hr;
}

HRESULT Status::OnLoaded(IXRDependencyObject*) {
    // Nothing is hooked, published or timed unless every element was found, so the methods below
    // can count on the bound keys.
    if (FAILED(BindElements())) return E_FAIL;
    for (int index : kHookedKeys) keys[index]->AddClickEventHandler(CreateDelegate(this, &Status::OnButton));
    grdStatus->AddLoadedEventHandler([](IXRDependencyObject*, XRRoutedEventArgs*) { return S_OK; });
    SetMenuCaption();
    if (gStatusTimerId != 0) KillUiTimer(kTimerStatusRefresh);
    // Slot and gCurrent are set together and before the timer starts: CurrentStatus needs both to
    // agree, and a tick that found them different would do nothing.
    gPublishedObjects[kPublishedStatus] = XRPtr<IXRCustomUserControl>(this);
    gCurrent = this;
    gStatusTimerId = SetUiTimer(kTimerStatusRefresh, kStatusRefreshMs, OnStatusRefreshTimer) ? kTimerStatusRefresh : 0;
    RefreshAlarmIndicators();
    ShowDirectModeIcons();
    UpdateForPage();
    ShowClock();
    if (gAppConfig.batteryFitted == 1) {
        ShowBattery();
    } else {
        SetElementVisible(grdBatterie.Get(), 0);
    }
    RefreshRemoteState();
    return S_OK;
}

void Status::SetMenuCaption() { SetTextBlockText(txtStatusMenu, Tr(kTxtMenuPrincipal), nullptr); }

void Status::ApplyPlan(const StatusPlan& plan) {
    // Plan indexes are child positions in grdStatus, so a change in the layout's order must be
    // matched in the kStatus constants.
    for (int child = 0; child < kStatusChildCount; ++child)
        if (plan[child] >= 0) SetChildVisible(grdStatus, child, plan[child]);
}

void Status::UpdateForPage() {
    StatusPlan plan = EmptyStatusPlan();
    PlanPageKeys(ReadInputs(), &plan);
    ApplyPlan(plan);
    RefreshStatusTexts();
}

void Status::RefreshRunButtons() {
    StatusPlan plan = EmptyStatusPlan();
    PlanRunKeys(ReadInputs(), &plan);
    ApplyPlan(plan);
}

void Status::RefreshStatusTexts() {
    char lines[3][kStatusLineLength] = {};
    bool analysis = false;
    {
        // The banner is the main loop's too, which builds it under this lock.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // With the lock busy the lines on the screen stay; going on would blank them, since the
        // local copy is still empty.
        if (!hold.held()) return;
        analysis = gSetup.AnalysisMode == 1;
        if (analysis) {
            BuildEpaStatusText();
        } else {
            BuildStatusBannerText();
        }
        // One byte less than the line, into a zeroed buffer, so the copy ends in a terminator even
        // when the source fills its whole length.
        for (int line = 0; line < 3; ++line) std::memcpy(lines[line], gStatusLines[line], kStatusLineLength - 1);
    }
    // The second line counts as a warning only in analysis mode, and only when it has text; it
    // then turns red and the warning sign appears.
    const bool warning = analysis && lines[1][0] != '\0';
    SetChildTextColour(grdStatus, kStatusLine1, warning ? gRedBrush.Get() : nullptr, warning ? 0xFF0000 : 0xF2F4F6);
    SetChildVisible(grdStatus, kStatusWarning, warning ? 1 : 0);
    SetChildText(grdStatus, kStatusLine0, lines[0], nullptr);
    SetChildText(grdStatus, kStatusLine1, lines[1], nullptr);
    SetChildText(grdStatus, kStatusLine2, lines[2], nullptr);
}

void Status::ShowBattery() {
    const BatteryGauge gauge = ComputeBatteryGauge(gBatteryFiltered);
    SetChildTextColour(grdBatterie, kBatteryBarChild, gauge.green ? gGreenBrush.Get() : gRedBrush.Get(),
                       gauge.green ? 0x00FF00 : 0xFF0000);
    SetChildRangeValue(grdBatterie, kBatteryBarChild, static_cast<float>(gauge.level));
    SetChildVisible(grdBatterie, kBatteryChargingChild, gauge.charging ? 1 : 0);
}

void Status::ShowClock() {
    ClockTime now{};
    GetClockTime(&now);
    bool twelveHour = false;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        twelveHour = gSetup.ClockDisplayMode != 0;
    }
    char text[kClockTimeTextSize];
    FormatStatusClock(now, twelveHour, text, sizeof text);
    SetChildText(grdStatus, kStatusClock, text, nullptr);
    RefreshStatusTexts();
}

void Status::RefreshAlarmIndicators() {
    uint8_t kinds[kAlarmOutputs] = {};
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        std::memcpy(kinds, gSetup.AlarmKind, sizeof kinds);
    }
    for (int i = 0; i < kAlarmOutputs; ++i) {
        // The squares are the odd children: outputs 0, 1 and 2 are children 1, 3 and 5.
        const int square = 2 * i + 1;
        if (kinds[i] == 0) {
            SetChildOpacity(grdAlarmeStatus, square, kUnusedAlarmOpacity);
            continue;
        }
        // Restores full opacity, since the output may have been dimmed as unused on an earlier
        // pass.
        SetChildOpacity(grdAlarmeStatus, square, 1.0f);
        const bool latched = gAlarmLatched[i] == 1;
        SetChildFill(grdAlarmeStatus, square, latched ? gStatusLightRedBrush.Get() : gStatusLightBlueBrush.Get(),
                     latched ? 0xFF3C3C : 0x3C9FFF);
        SetChildStroke(grdAlarmeStatus, square, latched ? gRedBrush.Get() : gStatusBlueBrush.Get(),
                       latched ? 0xFF0000 : 0x287ED4);
    }
}

// Both icon rows are first planned as hidden, then at most one icon of each is switched on, so a
// child is set once and an old icon cannot linger.
void Status::ShowDirectModeIcons() {
    StatusPlan plan = EmptyStatusPlan();
    for (int i = 0; i < kModeIconCount; ++i) {
        Show(&plan, kStatusModeIcons + i, false);
        Show(&plan, kStatusModeIcons2 + i, false);
    }
    // Child positions in grdStatus; -1 means no icon in that row.
    int first = -1;
    int second = -1;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // The first matching mode wins: analysis, then acquisition off, then template, then
        // recording to file. With acquisition off, a NumericMode other than 0 or 1 shows no icon,
        // and recording to file has none in the second row.
        if (gSetup.AnalysisMode == 1) {
            first = 7, second = 37;
        } else if (gSetup.AcquisitionModeOn == 0) {
            if (gSetup.NumericMode == 0) first = 0, second = 30;
            if (gSetup.NumericMode == 1) first = 1, second = 31;
        } else if (gSetup.TemplateMode == 1) {
            first = 6, second = 36;
        } else if (gSetup.RecordToFile == 1) {
            first = 4;
        } else {
            first = 2, second = 32;
        }
    }
    // Playback of a file suppresses the first row's icon only.
    if (first >= 0 && !gFilePlayback) Show(&plan, first, true);
    if (second >= 0) Show(&plan, second, true);
    ApplyPlan(plan);
}

void Status::RefreshRemoteState() {
    const bool remote = gRemoteMode == 1;
    SetChildVisible(grdStatus, kStatusRemoteBackground, remote ? 1 : 0);
    // Also undoes the full opacity that ShowRemoteError sets.
    SetChildOpacity(grdStatus, kStatusRemoteBackground, kRemoteBackgroundOpacity);
    SetElementVisible(keys[kStatusKeyLocal].Get(), remote ? 1 : 0);
    SetTextBlockText(txtStatusLocal, gLockWindowFlag ? "-----" : Tr(kTxtLocal), nullptr);
    SetChildVisible(grdStatus, kStatusRemoteOverlay, remote && gCurrentPageId != kDmmPage ? 1 : 0);
    // In remote mode an error already shown stays up; only the return to local hides it.
    if (remote) return;
    SetChildVisible(grdStatus, kStatusErrorMark, 0);
    SetChildVisible(grdStatus, kStatusErrorText, 0);
}

// The timer tick does not clear this: the text stays until RefreshRemoteState runs with remote
// mode off.
void Status::ShowRemoteError(const char* joined) {
    SetChildOpacity(grdStatus, kStatusRemoteBackground, 1.0f);
    SetChildVisible(grdStatus, kStatusErrorMark, 1);
    SetChildText(grdStatus, kStatusErrorText, joined, nullptr);
    SetChildVisible(grdStatus, kStatusErrorText, 1);
}

void Status::UpdateReviewPositionBar() {
    // Without a stored record there is nothing to place, and no duration to
    // divide by.
    if (gRecordDuration <= 0 || !grdPlay) return;
    float width = 0;
    grdPlay->GetActualWidth(&width);
    const double w = width - 2;
    // Below 4 the limits that follow would cross, since size must fit between 2 and w - 2. A grid
    // not laid out yet has width 0 and stops here too.
    if (w < 4) return;
    double position = gReviewWindowStart * w / gRecordDuration;
    double size = gReviewWindowLength * w / gRecordDuration;
    // Size is limited before position, whose upper limit depends on it, so even a tiny window at
    // the very end stays visible. With w = 200, a duration of 1000, start 250 and length 100, the
    // bar begins at 50, is 20 long and leaves 130 to its right.
    size = std::min(std::max(size, 2.0), w - 2);
    position = std::min(std::max(position, 1.0), w - size);
    SetChildMargin(grdPlay, kPlayBarChild, static_cast<float>(position), 1, static_cast<float>(w - position - size), 1);
}

// Gives null when memory runs out, instead of throwing.
CustomUserControl* MakeStatus(const UserControlClass& type) { return new (std::nothrow) Status(type); }

Status* CurrentStatus() {
    // The page switch empties the published slot; the bar is current only
    // while it stands there.
    if (!gCurrent || gPublishedObjects[kPublishedStatus].Get() != gCurrent) return nullptr;
    return gCurrent;
}

bool IsVncServerRunning() {
    std::vector<std::string> names;
    // If the process list cannot be read the server is taken as running, so the timer does not
    // start another one on a guess.
    if (!OsListProcessNames(&names)) return true;
    for (const std::string& name : names)
        if (name == "WINVNC.EXE" || name == "WINVNC.exe") return true;
    return false;
}

void OnStatusRefreshTimer(HostWindow*, uint32_t) {
    if (Status* status = CurrentStatus()) {
        if (gAppConfig.batteryFitted == 1) status->ShowBattery();
        status->ShowClock();
        // With network time on, the real-time clock is not reloaded and the counter stands still.
        if (gNtpEnabled == 0) {
            if (gStatusHourTicks >= kStatusClockReloadTicks) {
                LoadClockFromRtc();
                gStatusHourTicks = 0;
            } else {
                ++gStatusHourTicks;
            }
        }
        if (gStatusVncTicks < kStatusVncCheckTicks) {
            ++gStatusVncTicks;
        } else {
            // Checked once per full count rather than on each tick, because it lists every
            // process.
            if (!IsVncServerRunning()) OsShellExecute(kVncServerPath, "", false);
            gStatusVncTicks = 0;
        }
        status->RefreshRunButtons();
        status->RefreshAlarmIndicators();
    }
    // Taken up only when the counter stands at 10, ten ticks or about 5 s after a server check set
    // it to 0. Changes made in between are answered together by one command, as the flag is
    // cleared before posting.
    if (gRemoteMode == 1 && gRemoteSettingsChanged != 0 && gStatusVncTicks == kVncSettingsCheckTick) {
        gRemoteSettingsChanged = 0;
        PostUiCommand(kUiCommandShowPageAgain, nullptr);
    }
}

void RefreshStatusBar() {
    Status* status = CurrentStatus();
    if (!status) return;
    status->RefreshStatusTexts();
    status->RefreshRunButtons();
    status->RefreshRemoteState();
}

void ShowStatusRemoteError() {
    char joined[128];
    {
        // The interpreter writes both under this lock on the main thread.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // A text longer than 127 characters is cut. The echo is emptied afterwards even when no
        // bar is up, so it is not shown again with a later error.
        std::snprintf(joined, sizeof joined, "%s\n%s", RemoteErrorText(gRemoteError), gRemoteEcho);
        gRemoteEcho[0] = '\0';
    }
    if (Status* status = CurrentStatus()) status->ShowRemoteError(joined);
}

void UpdateStatusForPage() {
    if (Status* status = CurrentStatus()) status->UpdateForPage();
}

void ShowStatusDirectModeIcons() {
    if (Status* status = CurrentStatus()) status->ShowDirectModeIcons();
}

void UpdateStatusReviewBar() {
    if (Status* status = CurrentStatus()) status->UpdateReviewPositionBar();
}

void HookStatusOnPopupClosed(CustomUserControl* popup) {
    XRPtr<IXRCustomUserControlBase> window;
    if (!popup || FAILED(popup->GetRuntimeControl(&window))) return;
    // The callback looks the bar up when the window closes, not when it is hooked, as another bar
    // may have replaced it by then. The caption is read again through Tr, and UpdateForPage brings
    // keys and texts in line with what the window changed.
    HookPopupCompletion(window.Get(), [] {
        if (Status* status = CurrentStatus()) {
            status->SetMenuCaption();
            status->UpdateForPage();
        }
    });
}
