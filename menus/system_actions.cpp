#include "menus/system_actions.h"

#include "acquisition/chart_run.h"
#include "acquisition/run_control.h"
#include "core/setup_record.h"
#include "display/paper_drive.h"
#include "remote/rtc_clock.h"

namespace {
constexpr uint8_t kChartWaiting = 2;
constexpr uint32_t kNoSpeedBit = 0x80;
}  // namespace

void ApplyDateTime() { WriteClockToRtc(); }

// The base speed is the chart speed a chart that waits for its trigger runs at.
void ApplyChartSpeed() {
    const uint32_t low = gSetup.ChartSpeedIndex & 0xFF;
    if ((low & kNoSpeedBit) == 0 && low >= kHighestBaseSpeed) gSetup.ChartSpeedIndex = kHighestBaseSpeed;
    if (gChartRunState != kChartWaiting || gPaperDriveReady != 1) return;
    PrepareAcquisition();
    SetupPaperDrive(gChartSpeed);
}

uint8_t GetAlternateRecordingMode() { return 0; }
