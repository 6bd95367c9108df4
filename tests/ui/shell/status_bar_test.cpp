// The status bar on the headless application: which keys each page, state
// and mode shows, the battery gauge, the clock and its reload, the alarm
// squares, the remote state and error, and what the keys do.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/alarm_outputs.h"
#include "core/clock_time.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "platform/board/board_rtc.h"
#include "platform/os/os_clock.h"
#include "platform/os/os_shell.h"
#include "core/clock_texts.h"
#include "remote/keyboard_lock.h"
#include "remote/ntp_sync.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_services.h"
#include "core/rtc_clock.h"
#include "core/instrument_locks.h"
#include "tests/ui/shell/shell_fixture.h"
#include "display/display_pages.h"
#include "display/display_refresh.h"
#include "display/trace_cursors.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/file_playback.h"
#include "ui/shell/status_bar.h"

namespace {

// The keys a plan shows, as a text of their indexes ("17 25 26 38").
std::string Shown(const StatusPlan& plan) {
    // An entry of the plan is 1 to show, 0 to hide and -1 to leave the element as it is. Hidden
    // and untouched keys both stay out of the text, so a test that must tell them apart reads the
    // plan itself. The list runs in ascending order, and the expected strings have to be written
    // in that order too.
    std::string text;
    for (int child : {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 38})
        if (plan[child] == 1) text.append(text.empty() ? "" : " ").append(std::to_string(child));
    return text;
}

// Each case plans the keys from plain inputs, without a window, and compares the result as one
// string, so an extra key fails a case just as a missing one does.
TEST(StatusKeys, ShownByPageStateAndMode) {
    struct Case {
        const char* what;
        StatusInputs in;
        const char* shown;
    };
    // Fields not named here keep the defaults of StatusInputs, so playback, a running chart and
    // analysis come in only where a case below sets them. The last argument picks the measurement
    // key on a set-up page: kind 0 gives key 17, kind 1 gives 18 and kind 2 gives 19.
    auto in = [](int32_t page, uint8_t state, uint8_t mode, uint8_t kind) {
        StatusInputs inputs;
        inputs.page = page;
        inputs.acquisitionState = state;
        inputs.acquisitionMode = mode;
        inputs.displayKind = kind;
        return inputs;
    };
    StatusInputs playback = in(10, kAcqIdle, 1, 0);
    playback.filePlayback = 1;
    // Differs from the plain set-up page case in the chart run state alone: the expected keys go
    // from "17 25 26 38" to "17 26 38", so a running chart takes key 25 away even though the
    // acquisition state is idle.
    StatusInputs chartRunning = in(3, kAcqIdle, 0, 0);
    chartRunning.chartRunState = 1;
    StatusInputs analysis = in(13, kAcqRunning, 1, 0);
    analysis.analysisMode = 1;
    analysis.energyItems = 1;
    // Copied so that the state is the one difference from the running case: after the trigger,
    // keys 21 and 23 drop out of "21 22 23 24 38" and "22 24 38" remains.
    StatusInputs analysisPostTrigger = analysis;
    analysisPostTrigger.acquisitionState = kAcqPostTrigger;
    // Page 3 with kind 0 would show key 17; analysis mode puts key 20 in its place and leaves the
    // other keys alone.
    StatusInputs analysisElsewhere = in(3, kAcqIdle, 1, 0);
    analysisElsewhere.analysisMode = 1;
    const Case cases[] = {
        {"home page, idle", in(2, kAcqIdle, 0, 0), ""},
        {"home page, memory mode armed", in(2, kAcqArmed, 1, 0), "21 22"},
        {"chart page, idle direct mode", in(10, kAcqIdle, 0, 0), "25 26 38"},
        {"set-up page, chart kind", in(3, kAcqIdle, 0, 0), "17 25 26 38"},
        {"set-up page, XY kind", in(3, kAcqIdle, 1, 1), "18 25 26 38"},
        {"set-up page, multimeter kind", in(3, kAcqIdle, 1, 2), "19 25 26 38"},
        {"the other F(t) page", in(17, kAcqIdle, 1, 0), "25 26 38"},
        {"armed", in(10, kAcqArmed, 1, 0), "21 22 38"},
        {"running", in(9, kAcqRunning, 1, 1), "21 22 38"},
        {"post-trigger", in(10, kAcqPostTrigger, 1, 0), "22 38"},
        {"stop request", in(4, kAcqStopRequest, 1, 0), "17 25 26 38"},
        {"file playback on the chart page: the rest is left as it was", playback, "26"},
        {"chart running in direct mode", chartRunning, "17 26 38"},
        {"analysis page with energy items", analysis, "21 22 23 24 38"},
        {"analysis page after the trigger", analysisPostTrigger, "22 24 38"},
        {"analysis elsewhere", analysisElsewhere, "20 25 26 38"},
    };
    for (const Case& c : cases) {
        // A fresh plan for each case, since the planner may leave entries untouched and a value
        // from the case before would then pass for its answer.
        StatusPlan plan = EmptyStatusPlan();
        PlanPageKeys(c.in, &plan);
        EXPECT_EQ(Shown(plan), c.shown) << c.what;
        // The capture key is not in the list that Shown reads, so it is checked here: -1 means
        // that the planner did not touch it.
        EXPECT_EQ(plan[kStatusKeyCapture], -1) << c.what << ": the capture key is always there";
    }
}

// Replay view and file playback stay set for both pages, so the page number alone decides: page 10
// gets the bar and page 11 does not.
TEST(StatusKeys, TheReviewBarOnlyOverAReplayedRecordOnAChartPage) {
    StatusInputs in;
    in.page = 10;
    in.replayView = 1;
    in.filePlayback = 1;
    StatusPlan plan = EmptyStatusPlan();
    PlanPageKeys(in, &plan);
    EXPECT_EQ(plan[kStatusPlayBar], 1);
    in.page = 11;
    plan = EmptyStatusPlan();
    PlanPageKeys(in, &plan);
    // Expects 0 and not -1: away from the chart page the bar is hidden outright, so one left
    // visible by an earlier plan would go.
    EXPECT_EQ(plan[kStatusPlayBar], 0);
}

// The level runs in a straight line from 10100 mV (0) to 12400 mV (100), that is 23 mV a step, and
// is cut to a whole number: 10400 gives 300 / 23 = 13.04, so 13. It is not capped at 100: 14100
// gives 4000 / 23 = 173.9, so 173. Green begins at 10500 itself, while the charging mark needs
// more than 14000, hence the pairs 10499 and 10500, 14000 and 14001.
TEST(StatusBattery, LevelColourAndChargingMark) {
    struct Case {
        int millivolts, level;
        bool green, charging;
    };
    const Case cases[] = {{11250, 50, true, false}, {10400, 13, false, false}, {14100, 173, true, true},
                          {10499, 17, false, false}, {10500, 17, true, false}, {14000, 169, true, false},
                          {14001, 169, true, true}, {12400, 100, true, false}, {10100, 0, false, false}};
    for (const Case& c : cases) {
        const BatteryGauge gauge = ComputeBatteryGauge(c.millivolts);
        EXPECT_EQ(gauge.level, c.level) << c.millivolts;
        EXPECT_EQ(gauge.green, c.green) << c.millivolts;
        EXPECT_EQ(gauge.charging, c.charging) << c.millivolts;
    }
}

// The twelve-hour form drops the seconds and has two special hours: 0 reads as 12 AM and 12 stays
// 12 PM. Other afternoon hours lose twelve, so 14:05:09 becomes 02:05PM. Both forms keep two
// digits for the hour.
TEST(StatusClock, TwentyFourAndTwelveHours) {
    struct Case {
        int hours, minutes, seconds;
        bool twelve;
        const char* text;
    };
    const Case cases[] = {{14, 5, 9, false, "14:05:09"}, {0, 0, 0, false, "00:00:00"}, {14, 5, 9, true, "02:05PM"},
                          {0, 30, 0, true, "12:30AM"},   {12, 1, 0, true, "12:01PM"},  {11, 59, 59, true, "11:59AM"}};
    for (const Case& c : cases) {
        ClockTime time{};
        time.hours = c.hours;
        time.minutes = c.minutes;
        time.seconds = c.seconds;
        char text[20];
        FormatStatusClock(time, c.twelve, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.hours << ":" << c.minutes;
    }
}

// Gives the window tests below a known start and short ways to read the bar. The globals it sets
// are shared by the whole program, so a test that changes one of them would otherwise steer the
// next test.
class StatusBar : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        gRemoteMode = 0;
        gLockWindowFlag = 0;
        gFilePlayback = 0;
        std::memset(gSetup.AlarmKind, 0, sizeof gSetup.AlarmKind);
        for (auto& latched : gAlarmLatched) latched = 0;
        // The mutex outlives a single test; it is created once and then reused, so that later
        // set-ups do not replace it.
        if (!gAlarmLatchMutex) gAlarmLatchMutex = OsCreateMutex();
        gSavedState.AcquisitionState = kAcqIdle;
        gSavedState.ChartRunState = 0;
        Layout();
    }
    void TearDown() override {
        gRemoteMode = 0;
        gLockWindowFlag = 0;
        gSavedState.Language = 0;
    }
    // Looked up again at each call rather than kept, because showing a page can replace the status
    // bar and a stored grid would then belong to the old page. The result is null when there is no
    // status bar.
    static XRPtr<IXRGrid> Bar() {
        Status* status = CurrentStatus();
        return status ? status->grdStatus : XRPtr<IXRGrid>();
    }
    // Returns null when the grid is null, its children cannot be read or the index gives no
    // element of the wanted type. The callers test for null before they use the element.
    template <class T = IXRUIElement>
    static XRPtr<T> Child(const XRPtr<IXRGrid>& grid, int index) {
        XRPtr<IXRUIElementCollection> children;
        XRPtr<T> child;
        if (grid && SUCCEEDED(grid->GetChildren(&children))) children->GetItem(index, &child);
        return child;
    }
    static bool Visible(const XRPtr<IXRGrid>& grid, int index) {
        // Collapsed is the answer for a missing child too, so a false result does not tell a
        // hidden element from an absent one.
        XRVisibility visibility = XRVisibility_Collapsed;
        if (auto child = Child(grid, index)) child->GetVisibility(&visibility);
        return visibility == XRVisibility_Visible;
    }
    static float Opacity(const XRPtr<IXRGrid>& grid, int index) {
        // -1 lies outside the range of an opacity, so a missing child fails the comparison instead
        // of passing for a transparent one.
        float opacity = -1;
        if (auto child = Child(grid, index)) child->GetOpacity(&opacity);
        return opacity;
    }
    static std::u16string Text(const XRPtr<IXRGrid>& grid, int index) {
        std::u16string text;
        if (auto block = Child<IXRTextBlock>(grid, index)) block->GetText(&text);
        return text;
    }
    static void Press(int index) {
        auto button = Child<IXRButton>(Bar(), index);
        ASSERT_TRUE(button) << index;
        // Calls the button's click directly, without a touch position, then dispatches so that
        // what the click posted has run before the caller looks at the result. The assertion above
        // returns from Press alone; the calling test goes on.
        button->OnClick();
        Dispatch();
    }
};

TEST_F(StatusBar, TheHomePageShowsNoPageRunOrMenuKey) {
    ASSERT_TRUE(Bar());
    for (int key : {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 38}) EXPECT_FALSE(Visible(Bar(), key)) << key;
    EXPECT_TRUE(Visible(Bar(), kStatusKeyCapture));
    uint32_t period = 0;
    // The refresh timer drives the gauge, the alarms, the watchdog and the clock reload. Its
    // period of 500 ms gives the tick counts of the later tests their length in time: 16 ticks are
    // 8 seconds.
    EXPECT_TRUE(TimerSet(kTimerStatusRefresh, &period));
    EXPECT_EQ(period, 500u);
}

TEST_F(StatusBar, ASetUpPageShowsTheMeasurementAndMenuKeysAndTheyLeadThere) {
    ASSERT_EQ(ShowPage(3), S_OK);
    Layout();
    EXPECT_TRUE(Visible(Bar(), kStatusKeyFt));
    EXPECT_TRUE(Visible(Bar(), kStatusKeyMenu));
    // Set after the page is shown, so that the press that follows is what has to clear it.
    gFilePlayback = 1;
    Press(kStatusKeyFt);
    EXPECT_EQ(gCurrentPageId, 10);
    EXPECT_EQ(gFilePlayback, 0) << "a page key leaves the review of stored data";
    Press(kStatusKeyMenu);
    EXPECT_EQ(gCurrentPageId, 2);
}

TEST_F(StatusBar, StopShowsThePageOfTheDisplayKindAgainWithItsBarAndTimer) {
    gSetup.DisplayView = 0;
    // The stop key is planned for a running acquisition, so the state is set before the page is
    // shown; in the idle state there would be no stop key to press.
    gSavedState.AcquisitionState = kAcqRunning;
    ASSERT_EQ(ShowPage(10), S_OK);
    Layout();
    ASSERT_TRUE(Visible(Bar(), kStatusKeyStop));
    // Kept as an address to compare with, not to use: the press may destroy the object behind it.
    Status* before = CurrentStatus();
    Press(kStatusKeyStop);
    EXPECT_EQ(gCurrentPageId, 10);
    ASSERT_NE(CurrentStatus(), nullptr) << "the page has its status bar again";
    EXPECT_NE(CurrentStatus(), before) << "a fresh page";
    EXPECT_TRUE(TimerSet(kTimerStatusRefresh));
    gSavedState.AcquisitionState = kAcqIdle;
}

// Alarm 2 has a kind and a latch and shows as child 5 of the squares; child 7 stands for an alarm
// without a kind and stays faint at 0.15. The colours are drawn by the refresh tick, so each
// change of a latch needs a tick before the square is read.
TEST_F(StatusBar, AlarmSquaresFollowTheKindsAndLatchesAndTheirKeyClearsThem) {
    gSetup.AlarmKind[2] = 1;
    gAlarmLatched[2] = 1;
    ASSERT_TRUE(Tick(kTimerStatusRefresh));
    XRPtr<IXRGrid> squares = CurrentStatus()->grdAlarmeStatus;
    EXPECT_FLOAT_EQ(Opacity(squares, 5), 1.0f);
    EXPECT_FLOAT_EQ(Opacity(squares, 7), 0.15f);
    auto square = Child<IXRRectangle>(squares, 5);
    ASSERT_TRUE(square);
    XRPtr<IXRBrush> fill;
    square->GetFill(&fill);
    auto* colour = dynamic_cast<IXRSolidColorBrush*>(fill.Get());
    ASSERT_NE(colour, nullptr);
    // The mask drops the alpha byte, leaving red, green and blue.
    EXPECT_EQ(colour->color & 0xFFFFFF, 0xFF3C3Cu) << "latched: red 255, green 60, blue 60";
    Press(kStatusKeyAlarms);
    // The key clears the latch at once, while the square keeps its old colour until the next tick.
    EXPECT_EQ(gAlarmLatched[2], 0);
    ASSERT_TRUE(Tick(kTimerStatusRefresh));
    // The fill is fetched again because the refresh may give the square another brush; the earlier
    // pointer would then still tell the old colour.
    square->GetFill(&fill);
    colour = dynamic_cast<IXRSolidColorBrush*>(fill.Get());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->color & 0xFFFFFF, 0x3C9FFFu);
}

TEST_F(StatusBar, RemoteModeShowsTheLocalKeyAndAnErrorWithItsCommand) {
    gRemoteMode = 1;
    // Command 2 redraws the remote state from gRemoteMode and the lock flag, and command 4 below
    // shows the error from gRemoteError and gRemoteEcho. The globals must therefore be set before
    // the command is dispatched.
    DispatchUiCommand(2, nullptr);
    EXPECT_TRUE(Visible(Bar(), kStatusRemoteBackground));
    EXPECT_FLOAT_EQ(Opacity(Bar(), kStatusRemoteBackground), 0.2f);
    EXPECT_TRUE(Visible(Bar(), kStatusKeyLocal));
    EXPECT_TRUE(Visible(Bar(), kStatusRemoteOverlay));
    std::u16string local;
    CurrentStatus()->txtStatusLocal->GetText(&local);
    EXPECT_EQ(local, u"Local");

    gRemoteError = 10;
    std::strcpy(gRemoteEcho, "CHANNELSAMPPERIOD 1000");
    DispatchUiCommand(4, nullptr);
    EXPECT_EQ(Text(Bar(), kStatusErrorText), u"Number out of range\nCHANNELSAMPPERIOD 1000");
    EXPECT_TRUE(Visible(Bar(), kStatusErrorText));
    EXPECT_TRUE(Visible(Bar(), kStatusErrorMark));
    // The background tells the two states apart: 0.2 for plain remote mode, 1.0 while an error is
    // shown.
    EXPECT_FLOAT_EQ(Opacity(Bar(), kStatusRemoteBackground), 1.0f);
    // Showing the error uses up the echoed command, so a later error cannot appear with this text.
    EXPECT_EQ(gRemoteEcho[0], '\0');
    gRemoteError = 0;

    // Locked: the key shows dashes and does nothing.
    gLockWindowFlag = 1;
    DispatchUiCommand(2, nullptr);
    CurrentStatus()->txtStatusLocal->GetText(&local);
    EXPECT_EQ(local, u"-----");
    Press(kStatusKeyLocal);
    EXPECT_EQ(gRemoteMode, 1);
    gLockWindowFlag = 0;
    // The lock flag is read at the press itself: no redraw comes between clearing it and this
    // press, and the key already works.
    Press(kStatusKeyLocal);
    EXPECT_EQ(gRemoteMode, 0);
    Dispatch();
    EXPECT_FALSE(Visible(Bar(), kStatusKeyLocal));
    EXPECT_FALSE(Visible(Bar(), kStatusErrorText));
}

TEST_F(StatusBar, TheWatchdogAsksForTheRemoteScreenServerEverySixteenthTick) {
    OsClearShellRequests();
    // The counter is a global that earlier ticks have moved on; from 0 the sixteenth tick is the
    // one that asks.
    gStatusVncTicks = 0;
    for (int i = 0; i < 15; ++i) Tick(kTimerStatusRefresh);
    EXPECT_EQ(OsShellRequestCount(), 0u);
    Tick(kTimerStatusRefresh);
    ASSERT_EQ(OsShellRequestCount(), 1u) << "the instrument's server does not run";
    EXPECT_EQ(OsShellRequests().back().program, "\\flashdisk\\WINVNC.exe");
    EXPECT_FALSE(OsShellRequests().back().shown);
    EXPECT_EQ(gStatusVncTicks, 0);
    // The counter is back at 0 after a request, so a second request takes another full sixteen
    // ticks and not just one.
    for (int i = 0; i < 16; ++i) Tick(kTimerStatusRefresh);
    EXPECT_EQ(OsShellRequestCount(), 2u);
}

// A program of the host that carries the server's name is no process of
// the instrument: the watchdog still asks for its own server.
TEST_F(StatusBar, AHostProcessOfTheServersNameDoesNotKeepTheServerOff) {
    // The pipe makes the parent wait: the child writes one byte after it has taken its name, so
    // the read below returns only when the name is in place.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        prctl(PR_SET_NAME, "WINVNC.EXE");
        const char named = 1;
        // _exit leaves the child without running the exit handlers or flushing the output buffers
        // it inherited from the test program, which would otherwise happen twice.
        if (write(ready[1], &named, 1) != 1) _exit(1);
        // Keeps the named process alive for the length of the checks; the SIGKILL at the end of
        // the test stops it.
        pause();
        _exit(0);
    }
    char named = 0;
    ASSERT_EQ(read(ready[0], &named, 1), 1);
    close(ready[0]);
    close(ready[1]);
    // Reads the name back from the kernel, since the test would mean nothing if the host did not
    // really list a process of that name.
    std::ifstream comm("/proc/" + std::to_string(host) + "/comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(name, "WINVNC.EXE") << "the host runs a process of the server's name";

    std::vector<std::string> names;
    EXPECT_TRUE(OsListProcessNames(&names));
    // The message after << is evaluated on failure alone, when the list holds at least one name,
    // so front() is not called on an empty vector.
    EXPECT_TRUE(names.empty()) << names.front();
    OsClearShellRequests();
    gStatusVncTicks = 0;
    for (int i = 0; i < 16; ++i) Tick(kTimerStatusRefresh);
    EXPECT_EQ(OsShellRequestCount(), 1u);
    kill(host, SIGKILL);
    // Collects the killed child, which would otherwise stay behind as a zombie while the test
    // program runs.
    waitpid(host, nullptr, 0);
}

// With a record of 100, start and length act as percentages of w. If w were 400, the first window
// would begin at 100 with size 40 and a right margin of 260. The second would be 0.04 wide and is
// raised to 2, its left edge moved from 0 to 1. The third would be 200 wide and begin at 396, so
// it is pulled back to 200 and ends with a right margin of 0.
TEST_F(StatusBar, TheReviewBarPlacesTheWindowOverTheRecord) {
    gSetup.DisplayView = 0;
    gFilePlayback = 1;
    gReplayView = 1;
    ASSERT_EQ(ShowPage(10), S_OK);
    Layout();
    XRPtr<IXRGrid> bar = CurrentStatus()->grdPlay;
    ASSERT_TRUE(Visible(Bar(), kStatusPlayBar));
    float width = 0;
    bar->GetActualWidth(&width);
    const double w = width - 2;
    struct Case {
        double start, length, left, size;
    };
    // Kept within 2 and W - 2 wide, from 1 to W - size.
    const Case cases[] = {{25, 10, 25 * w / 100, 10 * w / 100}, {0, 0.01, 1, 2}, {99, 50, w - 50 * w / 100, 50 * w / 100}};
    for (const Case& c : cases) {
        gRecordDuration = 100;
        gReviewWindowStart = c.start;
        gReviewWindowLength = c.length;
        UpdateStatusReviewBar();
        auto window = Child<IXRFrameworkElement>(bar, 1);
        ASSERT_TRUE(window);
        XRThickness margin{};
        window->GetMargin(&margin);
        EXPECT_NEAR(margin.left, c.left, 0.01) << c.start;
        EXPECT_NEAR(margin.right, w - c.left - c.size, 0.01) << c.start;
        EXPECT_FLOAT_EQ(margin.top, 1);
    }
    gRecordDuration = 0;
    UpdateStatusReviewBar();  // nothing to place, nothing divided by zero
    ResetFilePlayback();
}

TEST_F(StatusBar, APopupHookedForTheBarRefreshesItsKeysOnCompletion) {
    ASSERT_EQ(ShowPage(3), S_OK);
    ASSERT_EQ(OpenWindow(10), S_OK);
    Settle();
    auto* popup = dynamic_cast<CustomUserControl*>(gPopupStack[gPopupDepth].Get());
    ASSERT_NE(popup, nullptr);
    HookStatusOnPopupClosed(popup);
    // Hidden by hand, so that seeing the key again shows that closing the popup planned the page
    // keys anew.
    SetChildVisible(Bar(), kStatusKeyMenu, 0);
    ClosePopup(1);
    Settle();
    EXPECT_TRUE(Visible(Bar(), kStatusKeyMenu)) << "the page keys again";
}

// Runs the bar against a simulated clock chip set to 2031 while the system clock keeps its own
// time. The year then tells where the time came from: 2031 appears once the chip has been read.
class StatusClockReload : public StatusBar {
protected:
    void SetUp() override {
        StatusBar::SetUp();
        // The process id in the name keeps test programs that run side by side from sharing a chip
        // file.
        rtcFile_ = (std::filesystem::temp_directory_path() / ("status_rtc_" + std::to_string(getpid()))).string();
        BoardStartRtc(rtcFile_, "", false, nullptr);
        InitRtcI2cBus();
        OsDateTime chip{};
        BoardParseRtcTime("2031-03-04", "05:06:07", &chip);
        BoardSetRtcTime(chip);
        gStatusHourTicks = 0;
    }
    void TearDown() override {
        gNtpEnabled = 0;
        // A reload moves the system clock of the application to 2031, so it is set back to the
        // host's time before other tests read it.
        OsDateTime host{};
        OsFileTimeToDateTime(OsGetHostTimeAsFileTime(), &host);
        OsSetSystemTime(host);
        std::filesystem::remove(rtcFile_);
        StatusBar::TearDown();
    }
    static int Year() {
        ClockTime now{};
        GetClockTime(&now);
        // The clock counts its years from 1900.
        return now.years + 1900;
    }
    std::string rtcFile_;
};

// The counter reaches 3600 without a read, and the tick after that reads the chip and sets it back
// to 0. At 500 ms a tick this is about half an hour.
TEST_F(StatusClockReload, TheClockChipIsReadAgainOnThe3601stTickWhileNtpIsOff) {
    ASSERT_NE(Year(), 2031);
    for (int i = 0; i < 3600; ++i) Tick(kTimerStatusRefresh);
    EXPECT_NE(Year(), 2031) << "not yet";
    EXPECT_EQ(gStatusHourTicks, 3600);
    Tick(kTimerStatusRefresh);
    EXPECT_EQ(Year(), 2031);
    EXPECT_EQ(gStatusHourTicks, 0);
}

// 3700 ticks go past the 3601 that trigger a read with NTP off, and the counter must not have
// moved at all. Time set by NTP is thus not overwritten from the chip.
TEST_F(StatusClockReload, WithNtpOnTheChipIsNeverReadByTheBar) {
    gNtpEnabled = 1;
    for (int i = 0; i < 3700; ++i) Tick(kTimerStatusRefresh);
    EXPECT_NE(Year(), 2031);
    EXPECT_EQ(gStatusHourTicks, 0);
}

}  // namespace
