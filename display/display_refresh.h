// What the display engine redoes after the whole setup has been replaced.
#pragma once
#include <cstdint>

// 1 while the replay (stored acquisition) view is selected.
extern uint8_t gReplayView;

void ReloadCustomDisplayPages();
void RestartDisplay();
