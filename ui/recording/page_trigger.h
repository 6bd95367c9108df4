// The recording set-up page (page 4): memory blocks or paper, the recording
// period, the file and its size, the start and stop summaries, the template
// channels, what follows an acquisition and a summary of the recording.
#pragma once
#include <cstdint>

#include "platform/xaml/xaml_application.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kRecordingSetupPage = 4;
constexpr int32_t kPeriodWindow = 42;

// 1 when the start condition uses a channel the recording does not keep.
int TriggerUsesUnrecordedChannel();

// Binds the shown page's elements again by name and refreshes it: E_FAIL
// when one is missing (or no page is shown), the others bound all the same.
HRESULT BindShownRecordingPage();
// The size keypad's answer in samples: kept within 1000..1e9, stored in
// thousands up to a million and in millions above, "Taille maximum" set
// for 1e9 alone; the commit is queued.
void StoreRecordingMaximumSamples(double samples);

CustomUserControl* MakePageTrigger(const UserControlClass& type);
