/*
 * Follows event markers from the moment they are added until they stand behind the rows of a
 * recording, are read back and are drawn on a trace. The first group records rows through the
 * fixture and compares the bytes on the temporary SD card with the marker size kept in the file's
 * header. The second group places markers at chosen word positions and has hooks collect the
 * drawing calls, whose coordinates it compares. Both groups work on shared globals such as
 * gMarkerCount.
 */
#include "storage/event_markers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/memory_blocks.h"
#include "core/setup_record.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "storage/recording_writer.h"

#include "storage/event_markers_test_hooks.h"
#include "storage/recording_fixture.h"

namespace {

class EventMarkersTest : public RecordingFixture {
protected:
    // A finished recording of `rows` rows with a marker at each row of `at`.
    void Record(int rows, std::initializer_list<int> at) {
        StartRecording();
        for (int n = 0; n < rows; ++n) {
            for (int m : at) {
                if (m != n) continue;
                snprintf(gSavedState.MarkText, sizeof gSavedState.MarkText, "mark %d   ", n);
                // The marker goes in before its row is buffered, so it takes the position where
                // that row starts: with three words to a row, the marker of row 5 stands at 15.
                // The blanks behind the text are there for the trimming check.
                AddMarker();
            }
            BufferRow(static_cast<uint16_t>(n));
        }
        StopRecordingWriter();
    }
    uint32_t MarkerBytesOfHeader() {
        const std::string file = root_.Read("SD card/File_Record_0001.rec");
        uint32_t size = 0;
        EXPECT_GE(file.size(), kRecordHeaderStartSize);
        // EXPECT_GE does not stop the function, so the length is tested again before the four size
        // bytes at offset 60 are copied. A file that is too short returns 0 with the failure
        // already noted.
        if (file.size() >= kRecordHeaderStartSize) memcpy(&size, file.data() + 60, 4);
        return size;
    }
};

TEST_F(EventMarkersTest, ThreeMarkersEndTheFileAndAreCountedInTheHeader) {
    Record(10, {2, 5, 9});
    EXPECT_EQ(MarkerBytesOfHeader(), 456u);
    const std::string file = root_.Read("SD card/File_Record_0001.rec");
    // Header, ten rows of three 2-byte words and three records of 152 bytes: 34288 + 60 + 456 =
    // 34804. The last record is therefore found by counting back from the end.
    EXPECT_EQ(file.size(), 34288u + 10 * 6 + 456);
    MarkerRecord last;
    memcpy(&last, file.data() + file.size() - sizeof last, sizeof last);
    EXPECT_EQ(last.Position, 9u * 3);
    EXPECT_STREQ(last.Text, "mark 9") << "trailing blanks removed";

    ASSERT_EQ(ReadRecordingFileHeader(1), 0);
    ASSERT_EQ(gMarkerCount, 3);
    EXPECT_EQ(gMarkers[1].Position, 5u * 3);
    // Ten rows of 6 bytes; the 456 marker bytes behind them are not counted as data.
    EXPECT_EQ(gReviewDataLength, 60);
}

TEST_F(EventMarkersTest, WritingTwiceReplacesTheBlock) {
    Record(4, {1});
    // Record has already stored the block by stopping the writer. A second write that appended
    // would leave 304 marker bytes, not 152.
    WriteMarkersToRecordingFile();
    EXPECT_EQ(MarkerBytesOfHeader(), 152u);
    EXPECT_EQ(root_.Read("SD card/File_Record_0001.rec").size(), 34288u + 24 + 152);
}

// The text form is lines of text to its end: no block, no size in its heading.
TEST_F(EventMarkersTest, TextRecordingKeepsItsLinesWhole) {
    gSetup.RecordingRateClass = 1;
    Record(10, {2, 5});
    const std::string text = root_.Read("SD card/File_Record_0001.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 3u + 10u);
    WriteMarkersToRecordingFile();
    EXPECT_EQ(root_.Read("SD card/File_Record_0001.txt"), text);
}

TEST_F(EventMarkersTest, TextIsCutTo124Characters) {
    memset(gSavedState.MarkText, 'a', sizeof gSavedState.MarkText);
    AddMarker();
    ASSERT_EQ(gMarkerCount, 1);
    EXPECT_EQ(strlen(gMarkers[0].Text), 124u);
    EXPECT_EQ(gMarkers[0].Nul147, '\0');
}

TEST_F(EventMarkersTest, FailedResizeKeepsTheEarlierMarkers) {
    AddMarker();
    AddMarker();
    SetMarkerResizeFailsForTest(true);
    AddMarker();
    SetMarkerResizeFailsForTest(false);
    EXPECT_EQ(gMarkerCount, 2);
    ASSERT_NE(gMarkers, nullptr);
    AddMarker();
    EXPECT_EQ(gMarkerCount, 3);
}

TEST_F(EventMarkersTest, BlockThatDoesNotFitLeavesNoSizeAndNoPart) {
    StartRecording();
    for (int n = 0; n < 3; ++n) {
        AddMarker();
        BufferRow(static_cast<uint16_t>(n));
    }
    Flush();
    CloseDataFile(&gRecordingFile);
    // The room left after header and rows is 200 bytes, enough for one record of 152 but not for
    // the 456 of the block. The file must end at its length before the write, with 0 in the
    // header.
    FsSetMediumCapacity(kFsSdCard, 34288 + 18 + 200);
    WriteMarkersToRecordingFile();
    EXPECT_EQ(MarkerBytesOfHeader(), 0u);
    EXPECT_EQ(root_.Read("SD card/File_Record_0001.rec").size(), 34288u + 18);
}

}  // namespace

namespace {

struct DrawnLine {
    int x0, y0, x1, y1;
    uint32_t colour;
};
std::vector<DrawnLine> sLines;
std::vector<DrawnLine> sSegments;
void OnLine(int x0, int y0, int x1, int y1, uint32_t colour) { sLines.push_back({x0, y0, x1, y1, colour}); }
void OnSegment(int from, int to, uint32_t colour) {
    // The call passes no row: the segment lies at gTraceColumnPos, which is therefore read here,
    // while the drawing is under way.
    sSegments.push_back({from, static_cast<int>(gTraceColumnPos), to, static_cast<int>(gTraceColumnPos), colour});
}
void OnPixel(int, int, uint32_t) {}

// Markers of a reviewed window on the trace: where each falls in the window
// says its column (its bitmap row on the vertical chart); markers outside the
// window and a window of no samples draw nothing.
class MarkersOnTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMarkers();
        static const TraceDrawingHooks hooks{OnSegment, OnLine, OnPixel};
        SetTraceDrawingForTest(&hooks);
        sLines.clear();
        sSegments.clear();
        words_ = gWordsPerSample;
        samples_ = gReviewSamples;
        start_ = gReviewWindowStartPos;
        dataStart_ = gRecordDataStart;
        vertical_ = gVerticalChart;
        width_ = gPlotWidth;
        height_ = gPlotHeight;
        colour_ = gSetup.MarkerColour[0];
        gWordsPerSample = 4;
        gReviewSamples = 1000;
        gReviewWindowStartPos = 2000;
        gRecordDataStart = 0;
        gPlotWidth = 800;
        gPlotHeight = 500;
        gSetup.MarkerColour[0] = 0x0000FF;
    }
    void TearDown() override {
        SetTraceDrawingForTest(nullptr);
        ClearMarkers();
        gWordsPerSample = words_;
        gReviewSamples = samples_;
        gReviewWindowStartPos = start_;
        gRecordDataStart = dataStart_;
        gVerticalChart = vertical_;
        gPlotWidth = width_;
        gPlotHeight = height_;
        gSetup.MarkerColour[0] = colour_;
    }
    void Mark(uint64_t position) {
        gRecordWordIndex = static_cast<uint32_t>(position);
        AddMarker();
    }
    uint8_t words_ = 0, vertical_ = 0;
    uint64_t samples_ = 0, start_ = 0;
    uint32_t dataStart_ = 0, colour_ = 0;
    uint16_t width_ = 0, height_ = 0;
};

TEST_F(MarkersOnTraceTest, EachMarkerInTheWindowIsALineAtItsPlace) {
    // Positions count words, four to a sample: 2000 + 4 * 250 is sample 250 of 1000, giving column
    // 800 * 250 / 1000 = 200. Sample 1000 gives 800, which is held at 799.
    Mark(2000 + 4 * 250);   // a quarter into the window
    Mark(2000 + 4 * 1000);  // its last sample
    Mark(1996);             // a sample before the window
    Mark(2000 + 4 * 1001);  // a sample past it
    gVerticalChart = 0;
    DrawMarkersOnTrace();
    ASSERT_EQ(sLines.size(), 2u);
    EXPECT_EQ(sLines[0].x0, 200);
    EXPECT_EQ(sLines[0].x1, 200);
    EXPECT_EQ(sLines[0].y0, 0);
    EXPECT_EQ(sLines[0].y1, 499);
    EXPECT_EQ(sLines[0].colour, 0x0000FFu);
    EXPECT_EQ(sLines[1].x0, 799) << "the window's end stays on the plot";

    sLines.clear();
    gVerticalChart = 1;
    DrawMarkersOnTrace();
    EXPECT_TRUE(sLines.empty());
    ASSERT_EQ(sSegments.size(), 2u);
    EXPECT_EQ(sSegments[0].y0, 500 - 125) << "a quarter up from the plot's bottom";
    EXPECT_EQ(sSegments[0].x0, 0);
    EXPECT_EQ(sSegments[0].x1, 799);
    EXPECT_EQ(sSegments[1].y0, 0);
}

TEST_F(MarkersOnTraceTest, AnEmptyWindowOrListDrawsNothing) {
    DrawMarkersOnTrace();
    Mark(2400);
    // Position 2400 lies inside the window at sample 100, so in the next two calls only the zero
    // sample count, then the zero words per sample, can keep it from being drawn.
    gReviewSamples = 0;
    DrawMarkersOnTrace();
    gReviewSamples = 1000;
    gWordsPerSample = 0;
    DrawMarkersOnTrace();
    EXPECT_TRUE(sLines.empty());
    EXPECT_TRUE(sSegments.empty());
}

}  // namespace
