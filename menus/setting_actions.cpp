#include "menus/setting_actions.h"

#include "core/setup_record.h"
#include "remote/remote_services.h"

uint8_t gModeMenuFlags[2] = {0, 0};
uint8_t gMenuScreen = 0;
SharedWord<int16_t> gHardwareTickCountdown = 0;

// Placeholders until the settings menus are built.
void LoadMathFile() {}
void LoadToolbarBitmap() {}
void TickPaperAnnotation() {}
void TickElapsedClock() {}

float gPaperPulseStep = 0.0f;

void UpdatePaperPulseStep() { gPaperPulseStep = gSetup.PulsesPerMm / 10.0f; }

void ClampDateToMinimum(uint8_t* date) {
    const int year = 2000 + date[5];
    const int month = date[4];
    const int day = date[3];
    const bool before = year != gClockTextYear ? year < gClockTextYear
                        : month != gClockTextMonth ? month < gClockTextMonth
                                                   : day < gClockTextDay;
    if (!before) return;
    date[3] = static_cast<uint8_t>(gClockTextDay);
    date[4] = static_cast<uint8_t>(gClockTextMonth);
    date[5] = static_cast<uint8_t>(gClockTextYear - 2000);
}
