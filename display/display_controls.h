// The display controls: the time base and the time per displayed sample,
// freezing and resuming the live trace, the display kind, the read-out rows
// shown, and the rebuild, restart and refresh sequences that put the trace
// view back together after a change. The chart page's buttons and timer,
// the remote display commands and the acquisition start and end call them.
//
// The entries that touch the trace ring or the setup hold the data lock
// (the tick stores its rows under it) for their whole sequence, so the tick
// never sees a half-rebuilt view.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Shortest time base of the view: 100 ms a division, 20 ms in analysis.
constexpr int32_t kDisplayTimeBaseMin = 25;
constexpr int32_t kAnalysisTimeBaseMin = 23;
constexpr int32_t kDisplayTimeBaseMax = 38;

// The number of read-out rows the view shows.
extern SharedWord<uint8_t> gShownReadoutCount;
// 0, or the display kind + 1 that the next restart puts back.
extern uint8_t gDisplayKindMemory;
// The numeric display's mode, set at each restart.
extern uint8_t gNumericDisplayMode;
// Raised when the trace wants its scroll restarted; cleared by the entries
// that restart it.
extern SharedWord<uint8_t> gScrollRestartRequest;
// 1 while RebuildDisplay runs.
extern SharedWord<uint8_t> gDisplayRebuilding;
// Raised for a full redraw of the trace at the next page step.
extern SharedWord<uint8_t> gTraceFullRedraw;

void InitDisplayTimeBase();
void ApplyDisplayTimeBase();
void ApplyDisplayTimeBaseSetting();
void ToggleDisplayHold();
void UnrollDisplayRing();
void SetShownReadoutCount();
void ShowTraceScreen();
void RebuildDisplay();
void RestartDisplay();
void RefreshDisplay();
void ApplyDisplayKind();
void SelectXyDisplay();
void ShowStoredTraceScreen();
// The stored trace screen shown again from a fresh view: the trace view
// reset, the time base re-applied, the sweep capture forgotten, then
// ShowStoredTraceScreen, with the menu in its acquisition state.
void ShowStoredTraceScreenAfterReset();
void RedrawTraceNoRebuild();
void ResetSpecialChannelView();

// Registers the display's redraws with the acquisition's hook
// (acquisition/redraw_hook.h); start-up calls it first.
void RegisterDisplayRedrawHandlers();
