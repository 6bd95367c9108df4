// The review of stored records on the chart pages, entered by the play and
// view-records keys and left by every page key.
#pragma once
#include <cstdint>

// 1 while the chart pages show stored records instead of live traces.
// User-interface thread.
extern uint8_t gFilePlayback;

// Leaves the review of stored data: the trace view's review state put back
// when it was on, then the playback, replay and F(t) view flags cleared.
void ResetFilePlayback();
// The replay view chosen from the command link: of the run in progress (no
// playback of records, the chart pages' per-channel marks cleared), or of
// the stored run (the playback of stored records).
void ShowReplayOfRunningRun();
void ShowReplayOfStoredRun();

// The settings the record, view and page keys follow, read under
// gDataMutex.
struct KeySettings {
    uint8_t displayView;      // setup byte 23449: 0 chart, 1 XY, 2 numeric
    uint8_t acquisitionMode;  // setup byte 69
    uint8_t recordToFile;     // setup byte 70
    uint8_t templateMode;     // setup byte 67
    uint8_t analysisMode;
    uint8_t functionChannels;  // setup byte 108
    uint8_t acquisitionState;
};
KeySettings ReadKeySettings();

// The first steps of the record keys: the SD card as the medium, the
// sources of the function channels in use, the speed checked. Too fast:
// the recording set-up page with the error window, and false. Otherwise
// playback left, the zoom flags cleared, the replay view chosen by the
// mode, and true.
bool PrepareRecordingStart();
// StartStopRecording under gDataMutex, the main loop's lock.
void StartStopRecordingLocked();
