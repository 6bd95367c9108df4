// The rate of the tick's slow pass, the unit of every countdown and clock
// the slow pass advances (the backlight's dimming, the chart's elapsed
// clock, the usage counters, the trigger's time of day).
#pragma once
#include <cstdint>

constexpr int32_t kSlowPassesPerSecond = 200;
constexpr int32_t kSlowPassesPerMinute = 60 * kSlowPassesPerSecond;
