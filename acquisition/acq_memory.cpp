/*
 * Models the acquisition memory as two register blocks in ordinary memory: a status record for the
 * controller's words, and a window whose index and data registers give access to the sample words.
 * Status writes first bring the simulated controller up to the present, and control writes are
 * then handed to it. Sample writes append at the shared 64-bit write position, which is reduced to
 * a memory index only when words are copied. Reads set an index, discard one priming word and then
 * take words in sequence. Index and data registers are shared by all readers, so a read sequence
 * has to stay under one hold of the memory lock.
 */
#include "acquisition/acq_memory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/instrument_locks.h"
#include "core/system_utils.h"
#include "platform/fpga/fpga_acq_controller.h"
#include "platform/os/os_sync.h"

uint16_t* gAcqStatusRecord = nullptr;
AcqMemoryWindow* gAcqMemoryWindow = nullptr;
uint32_t gAcqMemoryWords = 0;
AcqControllerStatus gAcqControllerStatus{};

// Counts words, not samples, and is not wrapped at the memory's size; the reduction happens where
// words are copied.
uint64_t gAcqWritePosition = 0;
uint8_t gReadSource = 0;
SharedWord<uint8_t> gAcqMemoryDisturbed = 0;
uint32_t gAcqReadMismatchCount = 0;
// The shadows keep the last intended register value, so one bit can be changed and the whole word
// rewritten without losing the others.
uint16_t gAcqControlShadow = 0;
uint16_t gTriggerControlShadow[2] = {0, 0};
uint16_t gAcqModeShadow = 0;

uint64_t gAcqStartPosition = 0;
uint64_t gAcqEndPosition = 0;
uint64_t gAcqSampleCount = 0;
int64_t gPostTriggerCount = 0;
int32_t gPretriggerPercent = 0;
uint8_t gFpgaMemoryRun = 0;
uint8_t gHwTriggerRowEnabled[2] = {0, 0};

// The words behind the window and the word the ReadData register holds.
// The memory holds a file run's block (about 1,000,000 words) whatever
// the bring-up reports for the memory blocks.
constexpr uint32_t kAcqMemoryDeviceWords = 1u << 20;
static uint16_t* sAcqMemory = nullptr;
static uint32_t sAcqMemoryDeviceWords = 0;
// Index of the next word to load into ReadData, so after priming it runs one ahead of the word the
// register holds.
static uint32_t sReadPointer = 0;

namespace {

// The critical section is re-entrant, so a locked read may call the locked
// index set-up. Tests run without a start-up and without the lock.
struct AcqMemoryLock {
    AcqMemoryLock() {
        if (gAcqMemoryLock != nullptr) OsEnterCriticalSection(gAcqMemoryLock);
    }
    ~AcqMemoryLock() {
        if (gAcqMemoryLock != nullptr) OsLeaveCriticalSection(gAcqMemoryLock);
    }
    // A copy would leave the critical section a second time in its destructor.
    AcqMemoryLock(const AcqMemoryLock&) = delete;
    AcqMemoryLock& operator=(const AcqMemoryLock&) = delete;
};

// Registers are 16 or 32 bits wide inside a byte array, so memcpy is used to avoid alignment and
// aliasing trouble. Without a window the write is dropped.
template <typename T>
void PutWindow(int offset, T value) {
    if (gAcqMemoryWindow != nullptr) std::memcpy(gAcqMemoryWindow->Bytes + offset, &value, sizeof value);
}

template <typename T>
T GetWindow(int offset) {
    T value{};
    if (gAcqMemoryWindow != nullptr) std::memcpy(&value, gAcqMemoryWindow->Bytes + offset, sizeof value);
    return value;
}

// Indexes beyond the memory wrap round: with 1048576 words, index 1048579 reads word 3. With no
// memory allocated the result is 0.
uint16_t MemoryWordAt(uint32_t index) {
    if (sAcqMemory == nullptr || sAcqMemoryDeviceWords == 0) return 0;
    return sAcqMemory[index % sAcqMemoryDeviceWords];
}

// The controller behind the record is the FPGA's: it sees the record as the
// program wrote it and the memory behind the window, and answers through
// its own read side.
FpgaAcqMemory ControllerView() { return FpgaAcqMemory{gAcqStatusRecord, sAcqMemory, sAcqMemoryDeviceWords}; }

// Under the lock: the tick's slow pass and a review read on the main thread
// both bring the controller up to date.
template <typename Step>
void WithControllerStatus(Step step) {
    AcqMemoryLock lock;
    // The step works on a local copy that carries flags and positions only, so the two paper
    // fields keep their values.
    FpgaAcqStatus status{gAcqControllerStatus.Flags, gAcqControllerStatus.TriggerPosition,
                         gAcqControllerStatus.WritePosition};
    step(ControllerView(), &status);
    gAcqControllerStatus.Flags = status.flags;
    gAcqControllerStatus.TriggerPosition = status.triggerPosition;
    gAcqControllerStatus.WritePosition = status.writePosition;
}

// Called after the control word is stored, so the record the controller sees already contains it.
void ControllerTakesControl(uint16_t control) {
    WithControllerStatus([control](const FpgaAcqMemory& view, FpgaAcqStatus* status) {
        FpgaAcqControl(control, view, status);
    });
}

// Only the flags and the two positions, words 90 and 92 to 95, change with elapsed controller time
// and need a catch-up before reading.
bool IsControllerReadWord(int word) {
    return word == kStatusFlags || (word >= kStatusTriggerPosition && word <= kStatusWritePosition + 1);
}

}  // namespace

void AllocateAcqStatusRecord() {
    FreeAndClear(&gAcqStatusRecord);
    gAcqStatusRecord = static_cast<uint16_t*>(std::calloc(kAcqStatusRecordWords, sizeof(uint16_t)));
    gAcqControllerStatus = AcqControllerStatus{};
}

// gAcqMemoryWords must be set beforehand: 0 leaves the window without memory, 500000 is raised to
// 1048576, and 2000000 is kept.
void AllocateAcqMemoryWindow() {
    FreeAndClear(&gAcqMemoryWindow);
    FreeAndClear(&sAcqMemory);
    gAcqMemoryWindow = static_cast<AcqMemoryWindow*>(std::calloc(1, sizeof(AcqMemoryWindow)));
    sAcqMemoryDeviceWords = 0;
    if (gAcqMemoryWords != 0) {
        const uint32_t words = gAcqMemoryWords > kAcqMemoryDeviceWords ? gAcqMemoryWords : kAcqMemoryDeviceWords;
        sAcqMemory = static_cast<uint16_t*>(std::calloc(words, sizeof(uint16_t)));
        // The size stays 0 if the allocation fails, which reads and writes test before taking a
        // modulo.
        if (sAcqMemory != nullptr) sAcqMemoryDeviceWords = words;
    }
    sReadPointer = 0;
}

void WriteStatusWord(int word, uint16_t value) {
    if (gAcqStatusRecord == nullptr || word < 0 || word >= kAcqStatusRecordWords) return;
    // The samples due so far were taken from the record as it was.
    WithControllerStatus(FpgaAcqCatchUp);
    gAcqStatusRecord[word] = value;
    if (word == kStatusControl) ControllerTakesControl(value);
}

// For example, 131073 (0x00020001) stores 1 in the first word and 2 in the next.
void WriteStatusDword(int word, uint32_t value) {
    WriteStatusWord(word, static_cast<uint16_t>(value & 0xFFFF));
    WriteStatusWord(word + 1, static_cast<uint16_t>(value >> 16));
}

uint16_t StatusWord(int word) {
    if (IsControllerReadWord(word)) WithControllerStatus(FpgaAcqCatchUp);
    // These words are answered from the controller's read side even if the record holds something
    // else at the same number; other words return what was last written.
    switch (word) {
    case kStatusFlags: return gAcqControllerStatus.Flags;
    case kStatusPaperStatus: return gAcqControllerStatus.PaperStatus;
    case kStatusPaperStepCount: return gAcqControllerStatus.PaperStepCount;
    case kStatusTriggerPosition: return static_cast<uint16_t>(gAcqControllerStatus.TriggerPosition);
    case kStatusTriggerPosition + 1: return static_cast<uint16_t>(gAcqControllerStatus.TriggerPosition >> 16);
    case kStatusWritePosition: return static_cast<uint16_t>(gAcqControllerStatus.WritePosition);
    case kStatusWritePosition + 1: return static_cast<uint16_t>(gAcqControllerStatus.WritePosition >> 16);
    default: break;
    }
    if (gAcqStatusRecord == nullptr || word < 0 || word >= kAcqStatusRecordWords) return 0;
    return gAcqStatusRecord[word];
}

uint32_t StatusDword(int word) {
    return StatusWord(word) | (static_cast<uint32_t>(StatusWord(word + 1)) << 16);
}

void WriteAcqControl() { WriteStatusWord(kStatusControl, gAcqControlShadow); }

// With shadow 0x01 and bit 0x10 the register gets 0x11, then 0x01. The bit ends cleared even if it
// was set before the call.
void PulseAcqControl(uint16_t bit) {
    gAcqControlShadow |= bit;
    WriteAcqControl();
    BusyWaitOneMicrosecond();
    gAcqControlShadow &= static_cast<uint16_t>(~bit);
    WriteAcqControl();
    BusyWaitOneMicrosecond();
}

void WriteAcqMode(uint16_t mode) {
    gAcqModeShadow = mode;
    WriteStatusWord(kStatusMode, mode);
}

void WriteTriggerRowControl(int row) {
    WriteStatusWord(kStatusTriggerRowControl + row, gTriggerControlShadow[row]);
}

void SetAcqMemoryWriteIndex(uint32_t index) { PutWindow<uint32_t>(kWindowWriteIndex, index); }

// The data register is loaded with the word at the index: the priming read
// that every read sequence starts with returns what it held before.
void SetAcqMemoryReadIndexRegister(uint32_t index) {
    PutWindow<uint32_t>(kWindowReadIndex, index);
    sReadPointer = index;
}

// After index 5 is set, the first call returns the old register content and loads word 5; the
// second returns word 5 and loads word 6.
uint16_t ReadAcqMemoryData() {
    const uint16_t word = GetWindow<uint16_t>(kWindowReadData);
    PutWindow<uint16_t>(kWindowReadData, MemoryWordAt(sReadPointer));
    ++sReadPointer;
    return word;
}

void WriteAcqMemoryWord(uint16_t word) { WriteAcqMemoryWords(&word, 1); }

void WriteAcqMemoryWords(const uint16_t* words, int count) {
    if (count <= 0) return;
    AcqMemoryLock lock;
    const uint64_t first = gAcqWritePosition;
    if (sAcqMemory != nullptr && sAcqMemoryDeviceWords != 0) {
        // The word of position p is at (p mod 2^32) mod the memory's size:
        // copied in runs that end where either wraps.
        uint32_t position = static_cast<uint32_t>(first);
        // With 1048576 words, ten words from position 1048570 are copied as six at the end and
        // four from index 0.
        for (int done = 0; done < count;) {
            const uint32_t at = position % sAcqMemoryDeviceWords;
            const uint64_t toWrap = std::min<uint64_t>(sAcqMemoryDeviceWords - at, (uint64_t{1} << 32) - position);
            const int run = static_cast<int>(std::min<uint64_t>(toWrap, static_cast<uint64_t>(count - done)));
            std::memcpy(sAcqMemory + at, words + done, sizeof(uint16_t) * static_cast<size_t>(run));
            done += run;
            position += static_cast<uint32_t>(run);
        }
    }
    // Only the last word's index and data stay in the window's registers.
    SetAcqMemoryWriteIndex(static_cast<uint32_t>(first + count - 1));
    PutWindow<uint16_t>(kWindowWriteData, words[count - 1]);
    // The position advances even when no memory is allocated, so run progress does not depend on
    // it.
    gAcqWritePosition = first + static_cast<uint64_t>(count);
}

// Includes the priming read, so the next ReadAcqMemoryData returns the word at index.
void SetAcqMemoryReadIndex(uint32_t index) {
    AcqMemoryLock lock;
    SetAcqMemoryReadIndexRegister(index);
    ReadAcqMemoryData();
}

uint16_t ReadAcqMemoryWord(uint32_t index) {
    AcqMemoryLock lock;
    SetAcqMemoryReadIndex(index);
    return ReadAcqMemoryData();
}

// Stands in for a missing reader, so the pointer is never null and is called without a check.
static uint16_t EmptySourceWord(uint8_t, uint64_t) { return 0; }
static RecordingWordReader sRecordingWordReader = EmptySourceWord;

void SetRecordingWordReader(RecordingWordReader reader) {
    sRecordingWordReader = reader != nullptr ? reader : EmptySourceWord;
}

static uint16_t ReadRecordingSourceWord(uint8_t source, uint64_t index) { return sRecordingWordReader(source, index); }

// Reads the acquisition memory whatever gReadSource says. The caller's buffer must hold count
// words; a count of 0 leaves the registers untouched.
void ReadAcqMemoryRun(uint64_t from, uint32_t count, uint16_t* out) {
    if (count == 0) return;
    AcqMemoryLock lock;
    SetAcqMemoryReadIndex(static_cast<uint32_t>(from));
    for (uint32_t i = 0; i < count; ++i) out[i] = ReadAcqMemoryData();
}

// Recording sources get the full 64-bit index, while the acquisition memory gets its low 32 bits:
// 4294967301 becomes 5.
uint16_t ReadStoredWord(uint64_t index) {
    if (gReadSource == 1) return ReadRecordingSourceWord(1, index);
    if (gReadSource == 2) return ReadRecordingSourceWord(2, index);
    return ReadAcqMemoryWord(static_cast<uint32_t>(index));
}

// The lock covers only the index set-up here, so the caller must hold it across the call to keep
// another reader from moving the index before the data read.
uint16_t ReadStoredWordNoLock(uint64_t index) {
    if (gReadSource != 0) return ReadStoredWord(index);
    SetAcqMemoryReadIndex(static_cast<uint32_t>(index));
    return ReadAcqMemoryData();
}

uint16_t ReadAcqMemoryWordSynced(uint32_t index) {
    uint16_t word = 0;
    bool retry = true;
    while (retry) {
        AcqMemoryLock lock;
        // Cleared before the access starts, so a disturbance flagged during the read is still seen
        // by the test below. The lock is released between attempts, letting other threads in.
        gAcqMemoryDisturbed = 0;
        PulseAcqControl(kControlMemoryAccess);
        word = ReadAcqMemoryWord(index);
        retry = (StatusWord(kStatusFlags) & kFlagMemoryBusy) != 0 || gAcqMemoryDisturbed == 1;
    }
    return word;
}

// During an FPGA run the word is read twice and accepted if both agree. Otherwise the mismatch is
// counted and a third read is returned without comparison.
uint16_t ReadStoredWordConfirmed(int32_t index) {
    if (gFpgaMemoryRun != 1 || gReadSource != 0) return ReadStoredWord(static_cast<uint64_t>(static_cast<int64_t>(index)));
    const uint32_t at = static_cast<uint32_t>(index);
    const uint16_t a = ReadAcqMemoryWordSynced(at);
    const uint16_t b = ReadAcqMemoryWordSynced(at);
    if (a == b) return a;
    ++gAcqReadMismatchCount;
    return ReadAcqMemoryWordSynced(at);
}
