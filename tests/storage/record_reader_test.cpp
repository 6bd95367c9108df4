/*
 * Feeds the recording reader files built byte by byte, both sound and damaged, and checks the
 * status, the data range, the trigger and the markers it derives from them. A file goes onto the
 * temporary card and its path into gCurrentFilePath; the reader then leaves its results in globals
 * and the open file in gReviewFile. The word readers depend on that state, so a header must have
 * been read before words are asked for. Probing tells whether a file can be used without keeping
 * it open, and loading for review also makes the file the reviewed run. As the state is global,
 * tests close the file or clear the review source before going on.
 */
#include "storage/record_reader.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/review_flags.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "platform/fs/instrument_fs.h"
#include "storage/event_markers.h"
#include "storage/recording_fixture.h"

namespace {

class RecordReaderTest : public RecordingFixture {
protected:
    // A record file of one column (A1) whose data words count up from 0.
    std::string MakeFile(uint32_t words) {
        RecordHeaderStart start{};
        start.Mark = kRecordFileMark;
        ChannelSetAdd(&start.Channels, 0);
        // One descriptor and no logic names give 34176 bytes. What the test does not fill in stays
        // zero, including the marker size and the trigger count.
        start.HeaderLength = RecordHeaderLength(1, 0);
        std::string file(start.HeaderLength, '\0');
        memcpy(file.data(), &start, sizeof start);
        // Only the first two bytes of the counter are appended, its low word on a little-endian
        // host. Up to 65536 words, each word therefore equals its index, which is what the reading
        // tests compare.
        for (uint32_t i = 0; i < words; ++i) file.append(reinterpret_cast<const char*>(&i), 2);
        return file;
    }
    // Overwrites in place and never lengthens the file, so offset plus size must lie inside it. A
    // value shorter than its variable is taken from the low bytes.
    void Edit(std::string* file, size_t offset, const void* value, size_t size) { memcpy(file->data() + offset, value, size); }
    uint8_t Read(const std::string& file) {
        root_.Write("SD card/r.rec", file);
        strcpy(gCurrentFilePath, "\\SD card\\r.rec");
        // On success the file stays open in gReviewFile for the word readers, so a test that reads
        // several files closes it in between.
        ReadRecordingFileHeader(1);
        return gRecordingStatus;
    }
};

TEST_F(RecordReaderTest, StatusOfEachKindOfFile) {
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t size;
        uint8_t status;
    };
    const uint32_t huge = 0xFFFFFFF0u;
    // Each row damages one field of a file with 200 bytes of data. A marker block of 200 leaves no
    // data at all and gives status 1, as does a header length of 100, below the 96 + 72 = 168 that
    // its one descriptor needs. The value 0xFF01 sets two bytes: 1 in byte 57, the names flag, and
    // 255 in byte 58, the count.
    const Case cases[] = {
        {"valid", 0, 576, 2, 0},
        {"not a record file", 0, 577, 2, 10},
        {"analysis file", 19, 'E', 1, 9},
        {"header length past the file", 64, huge, 4, 1},
        {"header shorter than its descriptors", 64, 100, 4, 1},
        {"marker block larger than the file", 60, huge, 4, 1},
        {"exactly header and markers", 60, 200, 4, 1},
        {"logic names past 16 read as 16", 57, 0xFF01, 2, 0},
    };
    for (const Case& c : cases) {
        std::string file = MakeFile(100);
        Edit(&file, c.offset, &c.value, c.size);
        EXPECT_EQ(Read(file), c.status) << c.what;
        CloseDataFile(&gReviewFile);
    }
}

TEST_F(RecordReaderTest, TooShortAndMissingFilesAreUnreadable) {
    // Forty bytes do not even hold the 96 bytes of the fixed start, so the reader must check the
    // size before using any field.
    EXPECT_EQ(Read(std::string(40, '\0')), 1);
    strcpy(gCurrentFilePath, "\\SD card\\none.rec");
    ReadRecordingFileHeader(1);
    EXPECT_EQ(gRecordingStatus, 1);
}

TEST_F(RecordReaderTest, WordsComeThroughPagesAndNothingPastTheData) {
    ASSERT_EQ(Read(MakeFile(40000)), 0);
    struct Case {
        int64_t index;
        uint16_t word;
    };
    // The rows run in order on one open file: 5 after 39999 makes the reader go back to data it
    // has left. Outside 0 to 39999 the answer is 0. The index has to be tested before it becomes a
    // byte offset, because twice INT64_MAX does not fit in 64 bits.
    const Case cases[] = {{0, 0}, {16383, 16383}, {16384, 16384}, {39999, 39999}, {5, 5}, {40000, 0}, {-1, 0},
                          {INT64_MAX, 0}};
    for (const Case& c : cases) EXPECT_EQ(ReadFileSampleWord(c.index), c.word) << c.index;
}

// The review reads a file loaded for review as its stored source.
TEST_F(RecordReaderTest, AFileLoadedForReviewIsTheStoredSource) {
    root_.Write("SD card/r.rec", MakeFile(40000));
    strcpy(gCurrentFilePath, "\\SD card\\r.rec");
    gRecordingStatus = 0;
    // Set to a wrong value on purpose, so that the count of 1 expected below must come from the
    // file.
    gRunChannelCount = 0;
    LoadRecordingForReview();
    ASSERT_EQ(gReadSource, 2);
    // What the memory-trace window divides: 40000 samples of one column.
    EXPECT_EQ(gStoredSampleCount, 40000u);
    EXPECT_EQ(gRunChannelCount, 1);
    EXPECT_EQ(ReadStoredWord(20000), 20000);
    EXPECT_EQ(ReadStoredWord(40000), 0);
    // The stored index is unsigned, while the file reader takes a signed one; the largest value
    // must read as 0 and not wrap round to a valid word.
    EXPECT_EQ(ReadStoredWord(UINT64_MAX), 0);
    // The review source is global; left set, it would make later tests read from this file.
    ClearReviewSource();
}

// A1 described as recorded: its scale, its name, a trigger and a period.
std::string DescribedFile(uint32_t words) {
    RecordHeaderStart start{};
    start.Mark = kRecordFileMark;
    ChannelSetAdd(&start.Channels, 0);
    start.HeaderLength = RecordHeaderLength(1, 0);
    start.SamplePeriodUs = 2000.0f;
    start.TriggerPosition = 30;
    std::string file(start.HeaderLength, '\0');
    memcpy(file.data(), &start, sizeof start);
    // The descriptor goes right after the 96 bytes of the fixed start. Its values all differ, so a
    // field copied to the wrong place in the run descriptor is noticed.
    ChannelDescriptor d{};
    d.RawOffset = 100.0f;
    d.Gain = 0.5f;
    d.Span = 10.0f;
    d.Position = 1.0f;
    d.ZeroOffset = -20;
    // Names are padded with spaces and carry no closing zero, which is why the test below compares
    // five characters, "Pump " with its space.
    memset(d.Name, ' ', sizeof d.Name);
    memcpy(d.Name, "Pump", 4);
    memcpy(file.data() + sizeof start, &d, sizeof d);
    for (uint32_t i = 0; i < words; ++i) file.append(reinterpret_cast<const char*>(&i), 2);
    return file;
}

// Loaded for review, the file's run record is the reviewed one: its set,
// scales, trigger, period and whole data; with the open-file option the
// name it was recorded under comes back, without it the current one stays.
TEST_F(RecordReaderTest, ALoadedFileIsTheReviewedRunWithItsNameOnlyWhenAskedFor) {
    root_.Write("SD card/d.rec", DescribedFile(3000));
    gAcquisitionState = kAcqIdle;
    for (uint8_t option : {0, 1}) {
        SCOPED_TRACE(option);
        // Name and range are set again on each pass, to values that differ from the file's:
        // "Valve" against "Pump", 40 against 10. What is found afterwards shows whether the load
        // replaced them.
        memset(gSetup.ChannelName[0], ' ', sizeof gSetup.ChannelName[0]);
        memcpy(gSetup.ChannelName[0], "Valve", 5);
        gSetup.range[0] = 40.0f;
        gSavedState.OpenFileOption = option;
        // This flag and the next start opposite to what a load should leave, so the checks fail if
        // the load does not touch them.
        gReviewHalted = 1;
        gStoredAcquisitionShown = 0;
        strcpy(gCurrentFilePath, "\\SD card\\d.rec");
        gRecordingStatus = 0;
        LoadRecordingForReview();
        ASSERT_EQ(gRecordingStatus, 0);
        EXPECT_EQ(gReadSource, 2);
        EXPECT_EQ(gReviewHalted, 0) << "a load lifts a declined one";
        EXPECT_EQ(gStoredAcquisitionShown, 1) << "and shows the record";
        const AcqDescriptor& d = gLoadedFileDescriptor;
        // Bit 0 of the first word stands for A1, the file's only channel.
        EXPECT_EQ(d.RecordedChannels.Words[0], 1u);
        EXPECT_EQ(d.LogicRecorded, 0);
        // The end position is a count, one past the last index: 3000 words can be read from 0 to
        // 2999.
        EXPECT_EQ(d.EndPosition, 3000u) << "every word of the data is reachable";
        EXPECT_EQ(gAcqSampleCount, 3000u);
        EXPECT_FLOAT_EQ(d.RawOffset[0], 100.0f);
        EXPECT_FLOAT_EQ(d.RawFactor[0], 0.5f);
        EXPECT_FLOAT_EQ(d.range[0], 10.0f);
        EXPECT_FLOAT_EQ(d.zeroPosition[0], 1.0f);
        EXPECT_EQ(d.positionEcran[0], -20);
        EXPECT_FLOAT_EQ(d.SamplePeriodUs, 2000.0f);
        EXPECT_EQ(gAcqEndPosition, 3000u);
        EXPECT_EQ(ReadStoredWord(2999), 2999);
        const std::string name(gSetup.ChannelName[0], 5);
        EXPECT_EQ(name, option == 1 ? "Pump " : "Valve");
        EXPECT_FLOAT_EQ(gSetup.range[0], option == 1 ? 10.0f : 40.0f) << "the set-up only when asked for";
        ClearReviewSource();
    }
    // The option and the shown flag outlive the test, so they go back to 0 for the tests that
    // follow.
    gSavedState.OpenFileOption = 0;
    gStoredAcquisitionShown = 0;
}

// The trigger count of bytes 88-95 is the file's word: whatever it holds,
// the trigger lands inside the data (100 words of one column here).
TEST_F(RecordReaderTest, ATriggerCountOfAnySizeLandsInsideTheData) {
    struct Case {
        int64_t rows;
        // Here a count becomes twice as many words: 30 gives 60, 50 gives exactly 100, and 51
        // would give 102 and is held at 100. Twice 2^62 is already past the signed 64-bit range,
        // so the limit has to be applied before multiplying. Counts below zero give 0.
        int64_t words;
    } const cases[] = {
        {30, 60},  {50, 100}, {51, 100}, {INT64_C(0x4000000000000000), 100}, {INT64_MAX, 100},
        {0, 0},    {-1, 0},   {INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::string file = MakeFile(100);
        Edit(&file, 88, &c.rows, sizeof c.rows);
        ASSERT_EQ(Read(file), 0);
        EXPECT_EQ(gReviewTriggerPosition, c.words);
        EXPECT_EQ(FileRunDescriptor().TriggerPosition, static_cast<uint64_t>(c.words));
        // The probe opens the file again by its path, so the handle from the first read is closed
        // before it.
        CloseDataFile(&gReviewFile);
        EXPECT_EQ(ProbeRecordingFile(), 0);
        EXPECT_EQ(gReviewTriggerPosition, c.words) << "a probe counts the data in words";
    }
}

// A file found by fuzzing: A1 with one descriptor, 8 bytes of data and a
// trigger count of 2^62, whose words once overflowed a signed product.
TEST_F(RecordReaderTest, TheFuzzedTriggerCountLoadsWithItsTriggerAtTheEnd) {
    const char* text =
        "QAIDAwAAAAAAAAAAAAAAAAAAAAAAAAAAAQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAKgAAAAAAAAAAAAAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAABAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAA=";
    // Base64 turns four characters into three bytes, so this size is enough for the decoder,
    // padding bytes included.
    std::string file(strlen(text) * 3 / 4, '\0');
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(file.data()),
                                        reinterpret_cast<const unsigned char*>(text), static_cast<int>(strlen(text)));
    ASSERT_GE(decoded, 176);
    // The 176 bytes are 96 for the start, 72 for the descriptor and 8 of data. The reader thus
    // accepts a header that stops after its descriptors, without the large closing block.
    file.resize(176);  // the decoder counts the padding as bytes
    ASSERT_EQ(Read(file), 0);
    EXPECT_EQ(gStoredColumns, 1);
    EXPECT_EQ(gReviewTriggerPosition, 4) << "the last of the 4 data words";
    EXPECT_EQ(FileRunDescriptor().TriggerPosition, 4u);
}

// A marker block of 2 GiB or more (a damaged field of a large file) lies
// past what a seek back from the end reaches: the file loads with no marker.
TEST_F(RecordReaderTest, AMarkerBlockPastASeeksReachLoadsWithoutMarkers) {
    std::string start = MakeFile(0);
    const uint32_t markers = 0x80000000u;
    Edit(&start, 60, &markers, sizeof markers);
    root_.Write("SD card/big.rec", start);
    // Sparse: the host keeps no block of it.
    std::filesystem::resize_file(root_.path() + "/SD card/big.rec", start.size() + 1000 + markers);
    strcpy(gCurrentFilePath, "\\SD card\\big.rec");
    ReadRecordingFileHeader(1);
    ASSERT_EQ(gRecordingStatus, 0);
    EXPECT_EQ(gReviewDataLength, 1000);
    EXPECT_EQ(gMarkerCount, 0);
    EXPECT_EQ(gMarkers, nullptr);
}

// Bytes in memory read as the same file on the card: status, row width,
// data, words and markers alike.
TEST_F(RecordReaderTest, BytesInMemoryReadAsTheSameFile) {
    std::string marked = MakeFile(20000);
    MarkerRecord marker{};
    marker.Position = 7;
    // The record was zeroed first, so the ten characters are followed by a zero and the text can
    // be compared as a string at the end.
    memcpy(marker.Text, "Valve open", 10);
    marked.append(reinterpret_cast<const char*>(&marker), sizeof marker);
    const uint32_t markerBytes = sizeof marker;
    // The marker block lies after the data and its size is in the header at byte 60. Without this
    // the record would be read as more data words.
    Edit(&marked, 60, &markerBytes, sizeof markerBytes);
    std::string foreign = MakeFile(10);
    // Changes the low byte of the mark, 576 or 0x0240, to give 0x0201, so the file is no longer
    // taken for a recording.
    foreign[0] = 1;
    const std::string files[] = {MakeFile(40000), marked, foreign, std::string(40, '\0'), MakeFile(0)};
    for (const std::string& file : files) {
        SCOPED_TRACE(file.size());
        const uint8_t fromCard = Read(file);
        const int64_t length = gReviewDataLength;
        const uint8_t columns = gStoredColumns;
        const int32_t markerCount = gMarkerCount;
        // For the shorter files some of these indexes lie past the data and read as 0, which the
        // reading from memory must reproduce.
        const uint16_t words[] = {ReadFileSampleWord(0), ReadFileSampleWord(16384), ReadFileSampleWord(19999),
                                  ReadFileSampleWord(39999)};
        DataFileHandle inMemory = nullptr;
        ASSERT_EQ(FsOpenBytes(file.data(), file.size(), &inMemory), kFsOk);
        // The test does not close this handle itself: the reader takes it over, and it is closed
        // through gReviewFile below.
        ReadRecordingHeaderOf(inMemory, 1);
        EXPECT_EQ(gRecordingStatus, fromCard);
        EXPECT_EQ(gReviewDataLength, length);
        EXPECT_EQ(gStoredColumns, columns);
        EXPECT_EQ(gMarkerCount, markerCount);
        const uint16_t memoryWords[] = {ReadFileSampleWord(0), ReadFileSampleWord(16384), ReadFileSampleWord(19999),
                                        ReadFileSampleWord(39999)};
        EXPECT_TRUE(std::equal(std::begin(words), std::end(words), std::begin(memoryWords)));
        DataFileHandle probed = nullptr;
        ASSERT_EQ(FsOpenBytes(file.data(), file.size(), &probed), kFsOk);
        CloseDataFile(&gReviewFile);
        // The path still names the card file written by Read at the top of the loop, so both
        // probes see the same bytes. Neither may leave a file in gReviewFile.
        EXPECT_EQ(ProbeRecordingSource(probed), ProbeRecordingFile());
        EXPECT_EQ(gReviewFile, nullptr);
    }
    // The loop ended on a file without data, so the marked file is read again before its marker is
    // looked at.
    EXPECT_EQ(Read(marked), 0);
    ASSERT_EQ(gMarkerCount, 1);
    EXPECT_STREQ(gMarkers[0].Text, "Valve open");
}

TEST_F(RecordReaderTest, ProbeLeavesNoFileOpenAndTheStateAsItWas) {
    ASSERT_EQ(Read(MakeFile(10)), 0);
    const uint8_t columns = gStoredColumns;
    CloseDataFile(&gReviewFile);
    // A header with no data words is well formed but has nothing to show, so the probe refuses it.
    // The path then goes back to r.rec, to show that a refusal does not spoil the next probe.
    root_.Write("SD card/p.rec", MakeFile(0));
    strcpy(gCurrentFilePath, "\\SD card\\p.rec");
    EXPECT_EQ(ProbeRecordingFile(), 1) << "an empty file cannot be used";
    EXPECT_EQ(gReviewFile, nullptr);
    EXPECT_EQ(gStoredColumns, columns);
    strcpy(gCurrentFilePath, "\\SD card\\r.rec");
    EXPECT_EQ(ProbeRecordingFile(), 0);
}

}  // namespace
