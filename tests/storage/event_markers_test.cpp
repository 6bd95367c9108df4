#include "storage/event_markers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
        if (file.size() >= kRecordHeaderStartSize) memcpy(&size, file.data() + 60, 4);
        return size;
    }
};

TEST_F(EventMarkersTest, ThreeMarkersEndTheFileAndAreCountedInTheHeader) {
    Record(10, {2, 5, 9});
    EXPECT_EQ(MarkerBytesOfHeader(), 456u);
    const std::string file = root_.Read("SD card/File_Record_0001.rec");
    EXPECT_EQ(file.size(), 34288u + 10 * 6 + 456);
    MarkerRecord last;
    memcpy(&last, file.data() + file.size() - sizeof last, sizeof last);
    EXPECT_EQ(last.Position, 9u * 3);
    EXPECT_STREQ(last.Text, "mark 9") << "trailing blanks removed";

    ASSERT_EQ(ReadRecordingFileHeader(1), 0);
    ASSERT_EQ(gMarkerCount, 3);
    EXPECT_EQ(gMarkers[1].Position, 5u * 3);
    EXPECT_EQ(gReviewDataLength, 60);
}

TEST_F(EventMarkersTest, WritingTwiceReplacesTheBlock) {
    Record(4, {1});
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
    FsSetMediumCapacity(kFsSdCard, 34288 + 18 + 200);
    WriteMarkersToRecordingFile();
    EXPECT_EQ(MarkerBytesOfHeader(), 0u);
    EXPECT_EQ(root_.Read("SD card/File_Record_0001.rec").size(), 34288u + 18);
}

}  // namespace
