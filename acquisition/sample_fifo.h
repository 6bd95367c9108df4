// The sample FIFO reader and the raw frame.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kRawFrameWords = 245;
constexpr int kLogicWordIndex = 244;
constexpr int kFifoChannels = 204;

// FIFO record: the sync word, then the header, the accumulated value (low,
// high), the logic word and the four special-input words.
constexpr uint16_t kFifoSyncWord = 0xDEBA;
constexpr int kFifoRecordWords = 9;

// Header fields.
constexpr uint16_t kHeaderModuleMask = 0x000F;
constexpr int kHeaderInputShift = 4;
constexpr uint16_t kHeaderInputMask = 0x1F;
constexpr int kHeaderAveragingShift = 9;
constexpr uint16_t kHeaderAveragingMask = 0xF;
constexpr uint16_t kHeaderDiscard = 1u << 13;
constexpr uint16_t kHeaderSkip = 1u << 14;
constexpr uint16_t kHeaderLead = 1u << 15;

// Sync words searched for at most, and records read at most, in one pass.
constexpr int kSyncSearchWords = 64;
constexpr int kRecordsPerPassLimit = 200;
// Records a pass takes at most from the tick's queue (below).
constexpr int kQueuedRecordsPerPass = 1000;

extern uint16_t gRawFrame[kRawFrameWords];
// Where the per-frame code finds the logic word.
extern uint16_t* gLogicWordPointer;
// The last FIFO code of each module channel, before conversion.
extern uint16_t gFifoValues[kFifoChannels];
// The special-input words of the latest record.
extern uint16_t gSpecialWords[4];
extern SharedWord<uint8_t> gSetupApplied;
extern SharedWord<uint8_t> gDemoMode;
// FIFO passes ended on a fault: overflow, lost sync word, record cut short.
extern SharedWord<uint32_t> gFifoRestartCount;

// One acquisition pass of the hardware tick: nothing until the setup has
// been applied; then the FIFO records or the demonstration frames, each run
// through the frame chain, and the value blocks built from the last of them.
void AcquirePass();
// The FPGA's restart strobe: the acquisition starts over with the scan
// list and periods programmed now.
void PulseAcquisitionRestart();
void ReadSampleFifo();
// The tick's pass while another thread holds the data lock: the FIFO's
// records move to a queue of the tick's own (nothing is processed), so
// that none is lost however long the lock is held; the next pass that has
// the lock processes them first, in order. Tick thread only.
void QueueSampleFifo();
int QueuedSampleRecords();
void StepActivityIndicator();
// The test codes of one demonstration frame, converted for every installed channel.
void GenerateDemoFrame();

// Channel of a header (module x 20 + input), or -1 when it names no module input.
int ChannelOfFifoHeader(uint16_t header);
// The channel code of an accumulated value: divided by the averaging
// code's divisor, low 16 bits inverted.
uint16_t FifoValueCode(uint32_t sum, unsigned averagingCode);
