#pragma once

// Detects the touch controller and starts its interrupt thread.
void StartTouchPanel();
