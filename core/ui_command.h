// The messages that worker threads post to the host window: WM_USER with a
// UiCommand code (1 to 41) in wParam and, for code 16, a text in lParam.
// A hook header: every layer posts to the user interface, so the codes and
// the posts are here, below them all. The host window's dispatcher
// (ui/shell/host_window_hook.cpp) registers the posts at start-up, before any
// thread that posts runs; until then, and after a registration of nullptr, a
// post does nothing and answers false.
#pragma once
#include <cstdint>

enum UiCommand : uint32_t {
    kUiCommandPowerOffQuestion = 1,
    kUiCommandRemoteMode = 2,
    kUiCommandLocalMode = 3,
    kUiCommandRemoteError = 4,
    kUiCommandReviewLoaded = 11,
    kUiCommandUnknownError = 14,
    kUiCommandErrorText = 16,
    kUiCommandChannelPage = 19,
    kUiCommandTriggerPage = 20,
    kUiCommandConfigurationPage = 21,
    kUiCommandMeasurementPage = 22,
    kUiCommandTracePageRefresh = 23,
    kUiCommandReviewBySteps = 24,
    kUiCommandReviewProgress = 25,
    // The chart page's refresh after a trigger.
    kUiCommandTriggerRefresh = 28,
    kUiCommandChartRefresh = 33,
    kUiCommandIdleTwoHours = 30,
    kUiCommandLowBattery = 31,
    kUiCommandShowPageAgain = 35,
    // The remote lock opens the lock window unless one stands; the remote
    // unlock closes that window itself.
    kUiCommandOpenLockWindow = 36,
    kUiCommandCloseLockWindow = 37,
    // An information window with the text (and its close button).
    kUiCommandInfoText = 38,
    // The command link leaves the review of stored records: the playback
    // state the pages read is reset on the user-interface thread.
    kUiCommandLeaveFilePlayback = 39,
    // The command link chooses the replay view: of the run in progress (no
    // playback of records, the chart pages' per-channel marks cleared), or
    // of the stored run (the playback of stored records), on the
    // user-interface thread that owns that state.
    kUiCommandReplayRunningRun = 40,
    kUiCommandReplayStoredRun = 41,
};

using UiCommandPost = bool (*)(uint32_t code, const char* text);
using MainWindowClosePost = bool (*)();
void RegisterUiCommandPosts(UiCommandPost post, MainWindowClosePost close);

// Posts to gMainWindow from any thread; before the host window is shown
// the message waits for it.
bool PostUiCommand(uint32_t code, const char* text);
// Posts WM_CLOSE to gMainWindow.
bool PostCloseToMainWindow();
// What every entry of a function this instrument lacks does: UiCommand 14.
void PostUnknownError();
