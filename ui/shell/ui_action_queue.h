// Work that page and window handlers hand to the main processing thread:
// at most three plain functions wait in the queue and run, under the
// queue's lock, early in the main loop's next pass.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct ChannelSet;

using UiAction = void (*)();

constexpr int kUiActionSlots = 3;
extern UiAction gUiActionQueue[kUiActionSlots];
extern SharedWord<uint8_t> gUiActionCount;
extern SharedWord<int32_t> gUiActionWorstWait;

// Queues an action. A full queue is waited on for room within the lock's
// 5 s; an action that still finds no room (or is posted by an action of a
// full run, whose room only the end of the run makes) is dropped, logged,
// and false is returned.
bool PostUiAction(UiAction action);
// PostUiAction unless the action already waits in the queue: a screen's
// commit of the setup is pending at most once however many changes it
// makes before the main loop's next pass.
bool PostUiActionOnce(UiAction action);
// One pass of the main loop: runs the queued actions in order while it
// holds the queue's lock, then empties the queue. Skipped for this pass
// when another thread holds the lock.
void RunUiActions();
// Blocks until the queue is empty or 1000 polls of 10 ms have passed.
void WaitUiActionsDone();
// Adds (add 1) or removes channel modulo 256 in set under gDataMutex;
// false when the lock was not obtained.
bool RunLockedChannelOp(ChannelSet* set, int channel, uint8_t add);

// The deferred actions whose work this build has. Those marked locked in
// their name hold gDataMutex around the work; one whose lock does not come
// within 5 s runs again at the next pass.
void ApplyEpaSetupLocked();
void ApplyEpaSetupDeferredLocked();
void ApplySetupLocked();
// Returns once every locked setter in progress has finished.
void CommitSetupRecord();
void SaveCalibrationAction();
void LoadConfigurationAction();
// ApplyChannelSettings of gActiveChannel.
void ApplyChannelSettingsLocked();
// One adjustment, then the adjustment window on top of the pop-up stack
// hears of its end (disabled and enabled again, on the user-interface
// thread).
void RunAdjustmentAction();
// Stores the coefficients and checks them again (ReloadCalibration).
void CalibrationRefreshAction();
// Saves the setup under gCurrentFilePath less its four-character extension
// (".cnf" is added again); a shorter path is saved as it stands.
void SaveConfigurationAction();
void CopyToUsbKeyAction();
void CopyToSdCardAction();
// The time edited in the time window to the clock, the clock chip and the
// system clock.
void SetClockAction();
// The setup's sampling-period index applied again (SetChartSpeedIndex).
void ApplySamplingPeriodLocked();
