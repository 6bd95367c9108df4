// The memory blocks of stored runs and their review: the block table, the
// choice of the block (and of a reference block) to show, the review window
// over the stored run and the step machine that loads the trace ring from
// the window's samples a bounded piece per main-loop pass.
#pragma once
#include <cstdint>

#include "acquisition/acq_descriptor.h"
// The review row that stands for the frame: gReviewFrame.
#include "acquisition/frame_envelope.h"
#include "core/channel_set.h"
#include "platform/os/os_shared_word.h"

constexpr int kBlockTableSize = 128;
// The marks of a table whose descriptors are valid.
constexpr uint16_t kBlockMarkRun = 1234;
constexpr uint16_t kBlockMarkAnalysis = 4321;
// Words one review step reads at most: the main loop is never held long.
constexpr int kReviewChunkWords = 16000;
// The partial result of a long load is redrawn at most this often.
constexpr uint32_t kReviewRedrawMs = 2000;
// The trace screen, on which the progressive load runs.
constexpr uint8_t kTraceScreen = 11;

struct BlockTable {
    AcqDescriptor Blocks[kBlockTableSize];
    uint16_t Mark;        // 0 until a run has been stored since start-up
    uint8_t RunBlock;     // the block the last run wrote
};
extern BlockTable gBlockTable;
extern AcqDescriptor gLoadedFileDescriptor;

// Block selection and reference.
extern uint8_t gBlockNumberShown;
extern uint8_t gViewBlock;
extern uint8_t gReferenceMode;
// 1 while the reference block is drawn under the live trace.
extern SharedWord<uint8_t> gReferenceShown;
extern uint8_t gReferenceBlockNumber;
extern uint8_t gReferenceBlock;
extern uint8_t gReferenceCountdown;
extern uint8_t gTemplateShown;

// Review state.
extern uint64_t gStoredFirst;
extern uint64_t gStoredLast;
extern uint64_t gReviewWindowWords;
extern uint64_t gReviewAvailableSamples;
extern uint64_t gReviewReadPosition;
extern uint64_t gReviewWindowStartPos;
extern uint64_t gReviewSamples;
extern uint64_t gReviewSpanWords;
extern uint64_t gReviewWordsLoaded;
extern int16_t gReviewRow;
extern int32_t gReviewRowsLoaded;
extern uint16_t gReviewChunk[kReviewChunkWords];
extern SharedWord<uint8_t> gReviewLoadState;
extern uint8_t gReviewLoaded;
extern uint8_t gReviewLastChannel;
// Progress 0..100 of the running computation (a review load, the plot of
// a stored run); 101 once it has ended.
extern SharedWord<uint8_t> gComputingPercent;
extern uint32_t gReviewStartTick;
extern uint8_t gReviewDeferToSteps;
extern float gTriggerTimeInWindow;
extern float gGridPhaseDivision;
extern float gGridPhaseSub;
// The screen shown now (the progressive load runs on the trace screen only).
extern uint8_t gCurrentScreen;
// 1 while the views show the running or last acquisition of the memory, 0
// while they show stored data (a finished run's block, a loaded recording).
// Written by the main loop and the file review, read by the status bar.
extern SharedWord<uint8_t> gShowingLiveData;
// The displayed channel set of the review.
extern ChannelSet gReviewChannels;

// 1 once a run has been stored since start-up.
inline bool RunRecordedSinceStart() { return gBlockTable.Mark != 0; }
// True when the block the last memory run filed holds at least one sample:
// it wrapped, or its end lies past its start.
bool LastRunBlockHoldsSamples();
// The channels the current run stores, as its descriptor records them.
ChannelSet RunRecordedChannels();
void SetRunRecordedChannels(const ChannelSet& set, uint8_t logic);
// 1 when the current run's block has wrapped (circular).
inline uint8_t RunBlockWrapped() { return gAcqDescriptor.MemoryState == 1 ? 1 : 0; }
void ClearRunBlockWrapped();
// The block's write position wrapped: the current descriptor and the
// block's table entry become circular.
void MarkRunBlockWrapped();
// The run's trigger and end positions and memory state into the table entry
// of the current block.
void FileRunBlock();
void FinalizeAcquisitionBlock();

void SelectCurrentBlockIndex();
void SelectMemoryBlock(uint8_t applyScales);
void SelectBlockForReview(uint8_t number);
void LoadBlockDescriptor(uint8_t block, uint8_t applyScales);
void ApplyBlockChannelSettings(uint8_t recompute);
void ComputeReferenceBlock();
void SelectReferenceBlock();
void UpdateReferenceDisplay();
void ClearReferenceFlags();
void ClearTemplateModeFlags();
// The reference step of a new block in the reference mode: true when the
// new block must be skipped (it holds the reference).
bool StepReferenceCountdown();

void ClampReviewWindow();
// 2 when the acquisition memory holds no valid analysis block table; else
// the current descriptor is refreshed from the table and the answer is 1
// when the shown block was made with another analysis set-up, 0 otherwise.
uint8_t CompareEpaBlockSetup();
void ComputeStoredRunBounds();
uint8_t PrepareReviewSpan();
void LoadReviewRow(uint8_t toReference);
void RebuildReviewTrace(uint8_t toReference);
void LoadReviewChunk();
void StepReviewLoad();
void RequestReviewLoad();
void ShowStoredAcquisition();
void SelectAcqMemorySource();
void SetReviewProgress(uint8_t percent);
// Positions in the stored run shown, for those that read it: a position
// brought back inside the block, a position advanced by a window offset of
// any size (inside the block for the acquisition memory, saturated for a
// file), and the word at a position (a memory word read until two reads
// agree; a file's word, none past the file's data).
uint64_t WrapIntoBlock(uint64_t p);
uint64_t AdvancePosition(uint64_t p, unsigned __int128 by);
uint16_t ReadReviewWord(uint64_t p);
// Whether each sample of the descriptor's run ends with the logic word: the
// run records logic, or its set is empty.
bool DescriptorStoresLogicWord(const AcqDescriptor& d);
// The number of channels below 204 in a descriptor's set, + 1 for the logic
// word or when the set is empty: never 0, at most 205.
uint8_t DescriptorWordsPerSample(const AcqDescriptor& d);
// The descriptor's sample period as the review may use it: 0 (unknown, as
// with the external clock) when it is not a finite positive number.
float DescriptorPeriodUs(const AcqDescriptor& d);
