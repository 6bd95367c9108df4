// The record file opened again for review: the header checked, the channel
// set, scales, names and markers taken into the review state, the samples
// read word by word through a one-page cache. Every field the file gives is
// bounded to the file and to the buffers that take it.
#pragma once
#include <cstdint>

#include "acquisition/acq_descriptor.h"
#include "acquisition/review_flags.h"
#include "core/channel_set.h"
#include "platform/os/os_shared_word.h"
#include "core/file_layer.h"
#include "storage/record_format.h"

extern DataFileHandle gReviewFile;
extern RecordHeaderStart gReviewHeader;
extern ChannelDescriptor gReviewDescriptors[kMaxChannelDescriptors];
extern char gReviewLogicNames[kMaxLogicNames][kLogicNameSize];
// The descriptors read from the file (none after a probe).
extern int gReviewDescriptorCount;
// The analysis block of an analysis file, as read.
extern RecordAnalysisBlock gReviewAnalysisBlock;
// Bytes of sample rows (after a probe: words).
extern int64_t gReviewDataLength;
extern uint8_t gStoredColumns;
// 16-bit samples (data bytes / 2) of the record file last loaded for review.
extern SharedWord<uint64_t> gStoredSampleCount;

// The review state the header gives (ParseRecordingHeaderStart).
extern float gReviewSamplePeriodUs;
extern int64_t gReviewTriggerPosition;
extern ChannelSet gReviewSet;
extern uint8_t gReviewLogicNamesFlag;
extern uint8_t gReviewLogicNameCount;
extern uint8_t gReviewReferenceTime[6];
extern uint16_t gReviewReferenceMs;
// The review scales the descriptors give, per described channel.
extern float gReviewRawOffset[kMaxChannelDescriptors];
extern float gReviewGain[kMaxChannelDescriptors];
extern uint16_t gReviewInputConfig[kMaxChannelDescriptors];

constexpr uint32_t kReviewPageWords = 16384;

// full 1 loads everything for review, 0 the fixed start only (probe).
// Always answers 0; the result is gRecordingStatus: 0 success; 1 the file
// cannot be read, holds no data or has no column; 9 its power-analysis mode
// differs from the instrument's; 10 it is not a record file.
int ReadRecordingFileHeader(int full);
// The same read of a file already opened (for instance bytes in memory,
// FsOpenBytes), which becomes gReviewFile; nullptr reads as a file that
// cannot be opened. ReadRecordingFileHeader opens gCurrentFilePath and
// calls it.
int ReadRecordingHeaderOf(DataFileHandle file, int full);
void LoadRecordingChannelScales(const ChannelDescriptor* descriptors, int count);
// 1 when the file cannot be used, 0 when it can; the review state is left
// as it was and no review file stays open.
int ProbeRecordingFile();
// The same probe of a file already opened, which it closes.
int ProbeRecordingSource(DataFileHandle file);
// Opens gCurrentFilePath as the review source and shows it: its header
// read, its run record made the reviewed one (gLoadedFileDescriptor), the
// review window the whole record; with the open-file option its set-up
// and channel names are taken first. A header that cannot be read leaves
// its status in gRecordingStatus and the review as it was.
void LoadRecordingForReview();
// The end of a loaded file's data (its word count) into the run record,
// which becomes gLoadedFileDescriptor; the file's analysis set-up applied.
void FinishFileReview(uint64_t words);
// The run record of the file whose header was read: its set, logic flag,
// scales, trigger, period and start time; channels it does not describe
// keep their current scales.
AcqDescriptor FileRunDescriptor();
// The channel names the file's descriptors carry into the setup.
void TakeRecordingChannelNames();
// The word at that index of the data block; 0 past the data.
uint16_t ReadFileSampleWord(int64_t index);
void ClearReviewSource();
void ResetFilePageCache();

// Calls visit(channel, descriptor) for each channel 0..243 the set
// describes, in file order (0-203 ascending, then 204 and up), with the
// descriptor the file gave it; it stops at the descriptors read, so that a
// set claiming more channels than the file described reads nothing past them.
template <typename Visit>
void ForEachReviewDescriptor(const ChannelSet& set, Visit&& visit) {
    int index = 0;
    for (int channel = 0; channel < kMaxChannelDescriptors && index < gReviewDescriptorCount; ++channel) {
        if (ChannelSetHas(set, channel) == 0) continue;
        visit(channel, gReviewDescriptors[index]);
        ++index;
    }
}
// An analysis file's channel texts, scaling and function settings into the
// setup: its set becomes the recorded set.
void ApplyRecordingChannelDescriptors();
// The file's set as the setup's recorded set (channels 0..243 only) and its
// logic flag as LogicEnabled.
void TakeRecordedChannelSet(const ChannelSet& fileSet);
