// The acquisition memory window and the memory controller's status record:
// blocks of ordinary memory the FPGA start-up allocates, with the word-level
// operations every reader and writer of the acquisition memory goes through.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kAcqStatusRecordWords = 274;
constexpr int kAcqMemoryWindowBytes = 1036;

// Byte offsets of the window's registers.
constexpr int kWindowReadIndex = 1024;
constexpr int kWindowWriteIndex = 1028;
constexpr int kWindowReadData = 1032;
constexpr int kWindowWriteData = 1034;

struct AcqMemoryWindow {
    uint8_t Bytes[kAcqMemoryWindowBytes];
};
static_assert(sizeof(AcqMemoryWindow) == kAcqMemoryWindowBytes);

// Word numbers of the status record's fields (byte offset = 2 x word).
enum AcqStatusWord : int {
    kStatusTriggerLevels = 15,        // 8 words: 15 + 2 x channel + threshold index
    kStatusTimeBase = 27,
    kStatusMode = 28,
    kStatusControl = 29,
    kStatusDepthSamples = 30,         // uint32
    kStatusPreTriggerSamples = 32,    // uint32
    kStatusPostTriggerSamples = 34,   // uint32
    kStatusSecondChannelMasks = 36,   // 4 words
    kStatusTriggerChannelMasks = 40,  // 4 words
    kStatusTriggerRowControl = 44,    // 2 words, one per trigger row
    kStatusLogicTriggerWords = 46,    // 4 words per row
    kStatusRecordedMask = 54,
    kStatusNoHardwareTriggerMask = 55,
    kStatusLastPageBytes = 56,
    kStatusLastPage = 57,
    kStatusStartPosition = 58,        // uint32
    kStatusFrameMirror = 70,          // 204 words
    kStatusPaperStepCount = 83,
    kStatusPaperStatus = 86,
    kStatusFlags = 90,
    kStatusTriggerPosition = 92,      // uint32
    kStatusWritePosition = 94,        // uint32
};

// Control word bits.
constexpr uint16_t kControlRunEnable = 0x01;
constexpr uint16_t kControlForceTrigger = 0x02;
constexpr uint16_t kControlChartStop = 0x04;
constexpr uint16_t kControlMemoryAccess = 0x10;
constexpr uint16_t kControlTriggerArm = 0x20;
constexpr uint16_t kControlReset = 0x40;

// Flags bits.
constexpr uint16_t kFlagRunning = 0x01;
constexpr uint16_t kFlagTriggered = 0x02;
constexpr uint16_t kFlagMemoryFull = 0x04;
constexpr uint16_t kFlagMemoryBusy = 0x10;

// What the memory controller reports. The controller's read-only words sit at
// offsets that the frame mirror also writes (words 83..95 lie inside 70..273);
// kept in the same record, every slow pass of an FPGA run would overwrite the
// running, triggered and busy bits with channel readings, stop runs at random
// and make the busy-flag retry of a read spin for ever. The controller
// therefore answers from its own read side, as a register block whose reads
// and writes are different registers does.
struct AcqControllerStatus {
    uint16_t PaperStepCount;
    uint16_t PaperStatus;
    uint16_t Flags;
    uint32_t TriggerPosition;
    uint32_t WritePosition;
};

extern uint16_t* gAcqStatusRecord;
extern AcqMemoryWindow* gAcqMemoryWindow;
extern uint32_t gAcqMemoryWords;
extern AcqControllerStatus gAcqControllerStatus;

extern uint64_t gAcqWritePosition;
// 0 acquisition memory, 1 the recording's RAM copy, 2 the recording file.
extern uint8_t gReadSource;
extern SharedWord<uint8_t> gAcqMemoryDisturbed;
extern uint32_t gAcqReadMismatchCount;
extern uint16_t gAcqControlShadow;
extern uint16_t gTriggerControlShadow[2];
extern uint16_t gAcqModeShadow;

// The run's bounds in acquisition memory and its length in samples.
extern uint64_t gAcqStartPosition;
extern uint64_t gAcqEndPosition;
extern uint64_t gAcqSampleCount;
// Samples still to take after the trigger; while Armed, the write position
// at which the pre-trigger part is full.
extern int64_t gPostTriggerCount;
extern int32_t gPretriggerPercent;
extern uint8_t gFpgaMemoryRun;
// 1 when the FPGA evaluates trigger row 0 / row 1 itself.
extern uint8_t gHwTriggerRowEnabled[2];

// Each frees the previous block first; the new block starts zeroed, and so
// does the acquisition memory behind the window (gAcqMemoryWords words).
void AllocateAcqStatusRecord();
void AllocateAcqMemoryWindow();

// The status record's words; a uint32 field takes two words, low first.
void WriteStatusWord(int word, uint16_t value);
void WriteStatusDword(int word, uint32_t value);
uint16_t StatusWord(int word);
uint32_t StatusDword(int word);
// Writes gAcqControlShadow to Control.
void WriteAcqControl();
// Sets bit in the shadow, writes, waits 1 us, clears it, writes, waits 1 us.
void PulseAcqControl(uint16_t bit);
void WriteAcqMode(uint16_t mode);
void WriteTriggerRowControl(int row);

void SetAcqMemoryWriteIndex(uint32_t index);
void SetAcqMemoryReadIndexRegister(uint32_t index);
void WriteAcqMemoryWord(uint16_t word);
// One sample's words in turn under one hold of the lock: the registers and
// the memory end as count writes of one word leave them.
void WriteAcqMemoryWords(const uint16_t* words, int count);
void SetAcqMemoryReadIndex(uint32_t index);
uint16_t ReadAcqMemoryWord(uint32_t index);
// One read of the ReadData register: the word it holds, the next one loaded.
uint16_t ReadAcqMemoryData();
uint16_t ReadStoredWord(uint64_t index);
// count words of the acquisition memory from `from` on, under one hold of
// the lock and one index set-up.
void ReadAcqMemoryRun(uint64_t from, uint32_t count, uint16_t* out);
// The reader of the recording sources (1 the RAM copy, 2 the file) that
// ReadStoredWord asks. The recording registers its own at start-up
// (RegisterRecordingCalls), before any thread reads; nullptr restores the
// empty sources, which read 0.
using RecordingWordReader = uint16_t (*)(uint8_t source, uint64_t index);
void SetRecordingWordReader(RecordingWordReader reader);
uint16_t ReadStoredWordNoLock(uint64_t index);
uint16_t ReadAcqMemoryWordSynced(uint32_t index);
uint16_t ReadStoredWordConfirmed(int32_t index);

// The run enters Running with its post-trigger count.
void EnterRunningState();
