// A channel's scale brought into force on the acquisition hardware.
#pragma once

// Every channel's scale, then the acquisition hardware reprogrammed once.
void ApplyAllChannelScales();
// The scale of one channel, reprogramming the hardware when restart is 1.
void ApplyChannelScale(int channel, int restart);
// ApplyChannelScale of the active channel, with the hardware reprogrammed.
void ApplyActiveChannelScale();
void RefreshAllChannelThresholds();
// Validates gActiveChannel and applies its scale to the acquisition; does
// nothing while an acquisition runs.
void ApplyChannelSettings();
// The deferred action of it that the pages and the function channels' sync
// queue for the main loop: ApplyChannelSettings under gDataMutex.
void ApplyChannelSettingsLocked();
