// The status bar across the top of most pages: mode, status lines, battery,
// clock, alarm squares, remote state and the page and run keys. The bar
// loaded last is the current one (gStatus); its 500 ms timer keeps it
// fresh and runs the clock reload and the remote-screen server watchdog.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/custom_user_control.h"

struct ClockTime;
struct UserControlClass;

// Children of the root grid "grdStatus" the code addresses by index.
enum StatusChild : int {
    kStatusModeIcons = 0,   // 0 to 7: first set of mode icons
    kStatusLine0 = 8,
    kStatusDiskIcon = 9,
    kStatusUsbIcon = 10,
    kStatusLine1 = 11,
    kStatusLine2 = 12,
    kStatusWarning = 13,
    kStatusBattery = 16,
    kStatusKeyFt = 17,
    kStatusKeyXy = 18,
    kStatusKeyDmm = 19,
    kStatusKeyAnalysis = 20,
    kStatusKeyStart = 21,
    kStatusKeyStop = 22,
    kStatusKeyEnergy = 23,
    kStatusKeyAnalysisDisplay = 24,
    kStatusKeyPlay = 25,
    kStatusKeyRecord = 26,
    kStatusKeyCapture = 27,
    kStatusClock = 28,
    kStatusKeyClock = 29,
    kStatusModeIcons2 = 30,  // 30 to 37: second set
    kStatusKeyMenu = 38,
    kStatusPlayBar = 39,
    kStatusRemoteOverlay = 40,
    kStatusRemoteBackground = 41,
    kStatusKeyLocal = 42,
    kStatusErrorMark = 43,
    kStatusErrorText = 44,
    kStatusAlarms = 45,
    kStatusKeyAlarms = 46,
    kStatusChildCount = 47
};

// What the page and run keys follow, read once per update.
struct StatusInputs {
    int32_t page = 0;
    uint8_t filePlayback = 0;
    uint8_t replayView = 0;
    uint8_t chartStoredView = 0;
    uint8_t acquisitionState = 0;
    uint8_t chartRunState = 0;
    uint8_t analysisMode = 0;
    uint8_t acquisitionMode = 0;  // setup byte 69
    uint8_t displayKind = 0;      // setup byte 23449
    uint8_t energyItems = 0;
};

// Per child: -1 left as it is, 0 collapsed, 1 shown.
using StatusPlan = std::array<int8_t, kStatusChildCount>;
StatusPlan EmptyStatusPlan();
// The page keys of Status::UpdateForPage (without its texts), then the run
// keys.
void PlanPageKeys(const StatusInputs& in, StatusPlan* plan);
void PlanRunKeys(const StatusInputs& in, StatusPlan* plan);

struct BatteryGauge {
    int level;      // percent, (v - 10,100) x 100 / 2,300
    bool green;     // above 10,499 mV
    bool charging;  // from 14,001 mV
};
BatteryGauge ComputeBatteryGauge(int millivolts);

// "%.2d:%.2d:%.2d", or on the 12-hour clock "%.2d:%.2d%s" with AM or PM.
void FormatStatusClock(const ClockTime& time, bool twelveHour, char* out, size_t size);

extern uint32_t gStatusTimerId;
extern int32_t gStatusHourTicks;
extern int32_t gStatusVncTicks;
extern uint8_t gEnergyItemsPresent;
// The tick on which the clock is reloaded from the clock chip, counted from
// 0 (every 3,601 ticks, about 30 minutes).
constexpr int32_t kStatusClockReloadTicks = 3600;
constexpr int32_t kStatusVncCheckTicks = 15;

class Status : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject* root) override;
    HRESULT BindElements();
    void SetMenuCaption();
    void UpdateForPage();
    void RefreshStatusTexts();
    void RefreshRunButtons();
    void RefreshRemoteState();
    void RefreshAlarmIndicators();
    void ShowBattery();
    void ShowClock();
    void ShowDirectModeIcons();
    void ShowRemoteError(const char* joined);
    void UpdateReviewPositionBar();
    void ApplyPlan(const StatusPlan& plan);
    // The keys (status_keys.cpp).
    HRESULT OnButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    static void GoToMeasurePage();
    static void TakeScreenshot();

    XRPtr<IXRGrid> grdStatus, grdBatterie, grdPlay, grdAlarmeStatus;
    XRPtr<IXRButton> keys[kStatusChildCount];
    XRPtr<IXRTextBlock> txtStatusMenu, txtStatusLocal;
};

CustomUserControl* MakeStatus(const UserControlClass& type);

// The current status bar, null when the page has none.
Status* CurrentStatus();
// Timer 2.
void OnStatusRefreshTimer(HostWindow* window, uint32_t id);
// UiCommand 2, 3, 5, 6 and 7: status texts, run keys and remote state.
void RefreshStatusBar();
// UiCommand 4: the last remote error and the failing command.
void ShowStatusRemoteError();
// Status::UpdateForPage, Status::ShowDirectModeIcons and
// Status::UpdateReviewPositionBar on the current bar, for the pages.
void UpdateStatusForPage();
void ShowStatusDirectModeIcons();
void UpdateStatusReviewBar();
// A completion handler a page hooks on a pop-up it opens: on completion the
// menu caption and the page keys again, then it unhooks itself.
void HookStatusOnPopupClosed(CustomUserControl* popup);

// The remote-screen server the watchdog keeps running.
extern const char kVncServerPath[];
// True when the process list holds it, or when no list can be had.
bool IsVncServerRunning();
