/*
 * Holds the cursor state of the trace views and moves the review window over a stored run. Callers
 * write the window's start and length first; SetReviewWindow then fits them to the record, may
 * place a time cursor, and starts the redisplay. Showing the whole record takes the same path
 * after a reset. Choosing a cursor channel is separate and touches only the channel globals.
 */
#include "display/trace_cursors.h"

#include <cmath>
#include <cstdio>

#include "acquisition/acq_descriptor.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "acquisition/setup_hooks.h"
#include "acquisition/memory_blocks.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/time_texts.h"
#include "core/ui_command.h"

uint16_t gCursorPositions[4] = {kCursorPositionsDefault[0], kCursorPositionsDefault[1], kCursorPositionsDefault[2],
                                kCursorPositionsDefault[3]};
uint8_t gActiveCursor = 0;
uint8_t gCursorMode = 0;
uint8_t gCursorPairIndex = 0;
uint8_t gSavedCursorMode = 0;
uint8_t gCursorChannel = 0;
uint8_t gLastCursorChannel = 0;
uint8_t gCursorAxisSwap = 0;
uint16_t gTimeCursorColumns[2] = {0, 0};
uint16_t gTraceViewWidth = 1000;
uint8_t gReviewScrollInProgress = 0;
uint8_t gCursorDragState = 0;

namespace {

constexpr uint8_t kDisplayViewXy = 1;
constexpr int kCursorSearchSteps = 100;
constexpr int kFirstFunctionChannel = 204;

}  // namespace

void SetReviewWindow(int32_t position) {
    gReviewScrollInProgress = 0;
    if (gReviewWindowStart + gReviewWindowLength > gRecordDuration) {
        gReviewWindowLength = gRecordDuration - gReviewWindowStart;
        // Negative when the start lies past the record's end: nothing is left to show, so the
        // window falls back to the whole record.
        if (gReviewWindowLength < 0) {
            gReviewWindowStart = 0;
            gReviewWindowLength = gRecordDuration;
        }
    }
    ClampReviewWindow();
    // Below one unit the cursor column is not a number to rely on.
    if (position > 0 && gReviewWindowLength >= 1.0) {
        // Start 200, length 400 and position 300 give column 250. The cast below drops the
        // fraction, so a result just under 0 lands on column 0.
        const double column = (position - gReviewWindowStart) * 1000.0 / gReviewWindowLength;
        // The mask folds level cursors 2 and 3 onto T1 and T2, so a time never overwrites a level.
        if (column > -1.0 && column < 1000.0) gCursorPositions[gActiveCursor & 1] = static_cast<uint16_t>(column);
    }
    if (gPartialDisplay != 0 && gMemoryViewOn != 0) {
        SwitchToMemoryMode();
        return;
    }
    if (gSetup.DisplayView != kDisplayViewXy && gMemoryViewOn != 0) ApplyTimeBaseChange();
    RequestReviewLoad();
}

void ResetReviewWindow() {
    gReviewWindowStart = 0;
    gReviewWindowLength = gReviewScale;
    gRecordDuration = gReviewScale;
    // A linear block that holds fewer samples than its window shortens the
    // record extent; that count comes with the stored-run bounds.
    gReviewWindowStart = 0;
    gReviewWindowLength = gRecordDuration;
}

void ShowWholeRecord() {
    ResetReviewWindow();
    // -1 fails the position test, so the cursors stay where they are.
    SetReviewWindow(-1);
    PostUiCommand(kUiCommandTracePageRefresh, nullptr);
}

const char* SelectNextCursorChannel(int maxChannel, ChannelSet set) {
    static char label[32];
    int c = gLastCursorChannel;
    if (CountChannelsInSetBelow204(set) == 0) {
        c = 0;
    } else {
        int tries = 0;
        // A starting channel already in the set is kept without a step.
        while (!ChannelSetHasBit(set, c) && tries < kCursorSearchSteps) {
            ++tries;
            // Steps lead away from gCursorChannel: with it at 5 and a start of 4, the search tries
            // 3, 2, 1, 0, then restarts at 5 and climbs.
            c = gCursorChannel > c ? c - 1 : c + 1;
            if (c < 0 || c > maxChannel) c = gCursorChannel;
        }
        if (tries == kCursorSearchSteps) c = 0;
    }
    gCursorChannel = static_cast<uint8_t>(c);
    gActiveChannel = static_cast<uint8_t>(c);
    gLastCursorChannel = static_cast<uint8_t>(c);
    FormatChannelLabel(label, static_cast<uint8_t>(c));
    return label;
}
