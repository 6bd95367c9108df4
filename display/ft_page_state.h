// State of the F(t) chart page that outlives the page object: the page
// globals, and the display flags the page reads and sets that the rest of
// the instrument shares. Flags and sizes that the drawing thread reads are
// shared words; the others live on the user-interface thread.
#pragma once
#include <cstdint>

#include "acquisition/memory_blocks.h"
#include "core/channel_set.h"
#include "acquisition/review_flags.h"
#include "platform/os/os_shared_word.h"

struct OsMutex;

constexpr int kFtSlotCount = 24;

// Loaded by the page's timer with 50, decremented every slow pass of the
// tick: the cursor values are refreshed at most every 250 ms.
extern SharedWord<uint8_t> gFtRefreshCountdown;

// Cleared by the status bar's and the home page's record and view keys.
extern uint8_t gFtViewMode;
// One flag per channel of a zoom the chart pages keep; cleared when a
// recording starts.
constexpr int kChannelZoomFlags = 244;
extern uint8_t gChannelZoomSaved[kChannelZoomFlags];
// 1 while the chart page shows a stored acquisition.
extern uint8_t gChartStoredView;

// ---- page globals
extern OsMutex* gFtPageMutex;                       // guards the slot copy below
extern int32_t gFtPageChannelSlots[kFtSlotCount + 1];  // 24 slot channels (-1 empty), then the page number
extern uint8_t gFtPageSlotShown[kFtSlotCount];
extern int32_t gFtTileCount;                        // 14 on the ten-input sibling, else 24
extern int32_t gFtSelectedChannel;
extern uint8_t gFtCursorsShown;
extern uint8_t gFtTriggerControlsShown;
extern SharedWord<uint8_t> gFtShownChannelCount;
extern int32_t gFtMemoryView;                       // 1: the page shows the stored memory (template editing)
extern int32_t gFtMemoryChannel;
// Size of the trace area grdVoieFt and the logic-diagram geometry, pixels.
// The trace view's layout and the band of each channel are taken from them;
// until a page lays itself out they are the whole trace bitmap.
extern SharedWord<float> gFtTraceWidth;
extern SharedWord<float> gFtTraceHeight;
extern SharedWord<float> gFtLogicDiagramHeight;
extern SharedWord<float> gFtLogicDiagramTop;
extern SharedWord<float> gFtLogicStripHeight;
extern float gFtMeasureArrowX;
extern float gFtMeasureArrowY;
extern float gFtMeasurePanelMargin[4];
extern float gFtCursorPanelMargin[4];
extern float gFtCalcPanelMargin[4];
extern int32_t gFtDisplayRefreshRequest;
extern uint8_t gFtReviewRefreshPending;
extern int32_t gFtReviewRefreshTicks;
extern uint8_t gFtComputingShown;
extern int32_t gFtComputingTicks;
extern int32_t gFtSlowTickCount;                    // 10 at start: the first tick runs the slow step
extern int32_t gFtPageStepTick;

// ---- display flags the page shares
// gStoredAcquisitionShown: acquisition/review_flags.h.
// 1 while the chart shows an acquisition in progress or a stored one.
extern SharedWord<uint8_t> gChartHasTrace;
// 1 while the page shows part of the stored record with its review slider
// (the page's zoom and review buttons set it; the run start clears it).
extern uint8_t gPartialDisplay;
extern uint8_t gFullScreen;
// 1 while the memory-trace dialog is open.
extern uint8_t gTraceMemoireOpen;
// 1 right after a recording ended with its record kept for review.
extern uint8_t gReviewJustStarted;
// 1 while the logic diagram lies outside the chart screens.
extern SharedWord<uint8_t> gLogicOutsideScreens;
// 1 when the shown record has its own time axis.
extern uint8_t gRecordTimeAxis;
// gStoredAcquisitionMark (1234 or 4321 while the acquisition memory holds
// a stored acquisition): acquisition/review_flags.h.
// The channels of the stored acquisition or record under review.
extern ChannelSet gStoredRecordChannels;
// Microseconds from the left edge of the shown window to the first
// division, and the left edge of the review window.
extern float gTimeAxisPhase;
extern float gTimeAxisStart;
// The progress shown on the page is the acquisition's gComputingPercent.
