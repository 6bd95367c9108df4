// A hook header: the acquisition's calls up into the display, to draw again
// what a run, a review step or a scale change left stale. The display
// registers its functions at start-up (RegisterDisplayRedrawHandlers),
// before any thread that runs or reviews starts; until then, and after a
// registration of nullptr, a call draws nothing.
#pragma once

// The display's functions, one for each call below. A registered table is
// read, never written: it stays for the life of the program.
struct DisplayRedraws {
    void (*traceView)();                  // RedrawTraceView
    void (*storedTraceScreen)();          // ShowStoredTraceScreen
    void (*scrollingTrace)();             // RestartScrollingTrace
    void (*columnPeaks)();                // ClearColumnPeaks
    void (*thresholdMarks)(int channel);  // UpdateChannelThresholdMarks
};

// Any thread may call these.
void RegisterDisplayRedraws(const DisplayRedraws* redraws);
// The time axis again and a fresh scrolling trace.
void RequestTraceViewRedraw();
// The trace screen of the stored run shown.
void RequestStoredTraceScreen();
void RequestScrollingTraceRestart();
// The drawn columns' peaks forgotten, as the ring they came from is.
void RequestColumnPeaksClear();
// The threshold marks of a channel whose scale changed.
void RequestThresholdMarksUpdate(int channel);
