// For the clock's own tests only: the bus lines of the clock chip, swapped
// for a device of the test's making (one that acknowledges late, say).
#pragma once

struct RtcBusLines {
    void (*setScl)(int level);
    void (*setSda)(int level);
    void (*setSdaDirection)(int output);
    int (*readSda)();
};

// nullptr gives the board's pins back.
void UseRtcBusLinesForTest(const RtcBusLines* lines);
