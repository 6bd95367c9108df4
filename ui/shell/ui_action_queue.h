// The deferred actions that page and window handlers hand to the main
// processing thread through its queue (core/action_queue.h).
#pragma once

#include "acquisition/channel_scale_apply.h"
#include "core/action_queue.h"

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
// ApplyChannelSettingsLocked: acquisition/channel_scale_apply.h.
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
