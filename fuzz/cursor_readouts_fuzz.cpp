// Feeds arbitrary stored-run descriptors, review windows, bounds and cursor
// positions to the cursor read-outs, the cursor times and the zooms: every
// text stays inside its buffer, every read inside the ring and the tables,
// and nothing converts a value that does not fit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acquisition/acq_descriptor.h"
#include "acquisition/acq_memory.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/setup_record.h"
#include "display/cursor_readouts.h"
#include "display/display_pages.h"
#include "display/print_labels.h"
#include "display/trace_cursors.h"
#include "display/trace_zoom.h"
#include "storage/recording_calls.h"

namespace {

// The message goes to stderr before abort, because abort ends the process and libFuzzer reports it
// as a crash of the current input.
[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

// Takes the next bytes of the input, zeros once it is used up.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // The output is zeroed before the copy, so a value that straddles the end keeps its real
    // leading bytes and gets zeros for the rest. The position advances by the full count even past
    // the end, so the test against size must come first: size - at would wrap around otherwise.
    void Take(void* out, size_t count) {
        memset(out, 0, count);
        const size_t n = at < size ? (size - at < count ? size - at : count) : 0;
        memcpy(out, data + at, n);
        at += count;
    }
    template <typename T>
    T Next() {
        // The bytes are taken as they are, so a float or double can come out as NaN, an infinity
        // or a negative number.
        T value;
        Take(&value, sizeof value);
        return value;
    }
};

void CheckTerminated(const char* text, size_t size, const char* what) {
    if (memchr(text, 0, size) == nullptr) Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The initialiser of a static local runs once per process, so the memory window is allocated
    // for the first input and reused by later ones.
    static bool ready = [] {
        AllocateAcqMemoryWindow();
        // The recording sources read as on the instrument.
        SetRecordingWordReader(RecordingSourceWord);
        return true;
    }();
    (void)ready;
    Input in{data, size};
    // The descriptor's fields the read-outs use first, the rest of it last.
    gAcqDescriptor = AcqDescriptor{};
    // The order of these reads is the input layout: moving, adding or resizing one changes what
    // the same bytes mean for everything after it.
    gAcqDescriptor.TriggerPosition = in.Next<uint64_t>();
    gAcqDescriptor.EndPosition = in.Next<uint64_t>();
    gAcqDescriptor.SamplePeriodUs = in.Next<float>();
    gAcqDescriptor.MemoryState = in.Next<uint8_t>();
    gAcqDescriptor.LogicRecorded = in.Next<uint8_t>();
    in.Take(&gAcqDescriptor.RecordedChannels, sizeof gAcqDescriptor.RecordedChannels);
    gReviewWindowStart = in.Next<double>();
    gReviewWindowLength = in.Next<double>();
    gRecordDuration = in.Next<double>();
    gAcqStartPosition = in.Next<uint64_t>();
    gAcqEndPosition = in.Next<uint64_t>();
    gAcqSampleCount = in.Next<uint64_t>();
    // The remainder gives 0 to 1000, the range checked again at the end; 1001 becomes 0.
    for (uint16_t& position : gCursorPositions) position = in.Next<uint16_t>() % 1001;
    gActiveCursor = in.Next<uint8_t>() & 3;
    const uint8_t flags = in.Next<uint8_t>();
    gMemoryViewOn = flags & 1;
    gReadoutFromStore = (flags >> 1) & 1;
    // Bits 0 and 1 are the two switches and the remaining six choose a source from 0 to 2: flags
    // 11 sets both switches and gives 11 >> 2 = 2.
    gReadSource = (flags >> 2) % 3;
    gSetup.LogicChannelCount = in.Next<uint8_t>();
    gTraceLength = in.Next<uint16_t>();
    gTraceRingWriteIndex = in.Next<uint16_t>() % kTraceRingRows;
    gTimePerColumn = in.Next<float>();
    gSamplePeriodUs = in.Next<float>();
    gTraceViewWidth = in.Next<uint16_t>();
    in.Take(&gSetup.DisplayedChannels, sizeof gSetup.DisplayedChannels);
    gReviewScale = 1e9;
    uint8_t columns[3];
    in.Take(columns, sizeof columns);
    const int16_t timeColumn = in.Next<int16_t>();
    gScrollStep = in.Next<uint8_t>() % 5;
    const uint8_t action = in.Next<uint8_t>();
    const int32_t argument = in.Next<int32_t>();
    const AcqDescriptor fields = gAcqDescriptor;
    // This fills only the bytes in front of RecordedChannels, and a short input leaves them zero.
    in.Take(&gAcqDescriptor, offsetof(AcqDescriptor, RecordedChannels));
    gAcqDescriptor.RecordedChannels = fields.RecordedChannels;

    ComputeCursorReadouts();
    CheckTerminated(gCursorT1Text, sizeof gCursorT1Text, "T1 line");
    CheckTerminated(gCursorDeltaText, sizeof gCursorDeltaText, "delta line");
    CheckTerminated(gCursorLogicText, sizeof gCursorLogicText, "logic text");
    for (int c = 0; c < kReadoutChannels; ++c) {
        CheckTerminated(gCursorT1Values[c], kReadoutCellSize, "T1 cell");
        CheckTerminated(gCursorDiffTexts[c], kReadoutCellSize, "difference cell");
        CheckTerminated(gCursorNameTexts[c], kReadoutCellSize, "name cell");
    }
    // The read-outs above ran with the input's choice; from here on the flag is 1 for every input.
    gReadoutFromStore = 1;
    for (int which = 0; which <= 2; ++which) {
        // The counter restarts for each cursor, so each call must advance it by exactly
        // kReadoutChannels.
        int16_t entry = 0;
        uint8_t column = columns[which];
        ReadChannelValuesAtCursor(which, &entry, &column);
        if (entry != kReadoutChannels) Fail("entry counter");
    }
    for (const PrintLabel& label : gPrintLabels) CheckTerminated(label.LabelText, kPrintLabelTextSize, "label");

    char line[64];
    FormatCursorTime(line, sizeof line, 0);
    CheckTerminated(line, sizeof line, "cursor time");
    // The result is dropped: the call is made only to run the conversion on any 16-bit column,
    // negative ones included.
    CursorTimeFromTrigger(timeColumn);

    switch (action % 4) {
    case 0: ZoomTimeWindow(argument & 1); break;
    case 1: ZoomBetweenTimeCursors(); break;
    // The cast keeps the low 16 bits, so 65537 scrolls by 1 and 65535 by -1.
    case 2: ScrollReviewWindow(static_cast<int16_t>(argument)); break;
    default: SetReviewWindow(argument); break;
    }
    // The positions started within 0 to 1000, so a larger one here was written by one of the calls
    // above.
    for (uint16_t position : gCursorPositions)
        if (position > 1000) Fail("cursor outside the plot");
    return 0;
}
