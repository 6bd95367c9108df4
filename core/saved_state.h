// The saved state: run-time state that survives a restart, the
// exact image of the state file "qes580.bbb" (little-endian). Reserved bytes
// are named ReservedNNNN after their offset.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSavedStateSize = 1920;
constexpr uint16_t kLoadedSetupMarkerValue = 0x1234;

#pragma pack(push, 1)

struct SavedState {
    uint8_t Language;             // 0 French, 1 English, 2 German, 3 Spanish, 4 Italian, 5 Swedish
    uint8_t Reserved1;
    uint8_t AcquisitionState;     // Idle 0, Armed 1, Running 2, PostTrigger 3, StopRequest 4
    uint8_t RecordKeyRun;         // 1 after the record key started a memory or file run
    uint8_t ChartRunState;        // 0 stopped, 1 running, 2 waiting for the trigger
    uint8_t Reserved5;
    int16_t RemoteLockState;      // state word of the remote-control lock
    uint8_t SetupValidatedFlag;   // set to 1 by every validation; read by the host window (key clicks)
    uint8_t SaveMathFile;
    int16_t FolderState;
    uint8_t ActiveUse;            // which medium and folder settings the file functions use
    uint8_t MediumChoice1;        // 0 SD card, 1 USB key
    uint8_t MediumChoice2;
    uint8_t AutoDimEnabled;
    uint8_t AutoDimMinutes;
    uint8_t BargraphOption;
    uint8_t OpenFileOption;
    uint8_t CursorOnTrace;
    uint8_t Reserved20[4];
    double ReviewStart;
    double ReviewLength;
    uint16_t LoadedSetupMarker;   // kLoadedSetupMarkerValue after a setup file was loaded by name
    uint8_t BacklightLevel;
    uint8_t CustomGrid;
    char LoadedSetupName[33];
    char FileWindowPath[512];
    char FileWindowName[53];
    char MarkText[124];
    uint8_t Reserved766[125];     // a reset blanks MarkText and these bytes (249 in all)
    char FileWindowFolder[512];
    char RecordFolderCopy[12];
    uint8_t Reserved1415[505];
};

#pragma pack(pop)

extern SavedState gSavedState;

static_assert(sizeof(SavedState) == kSavedStateSize);
static_assert(offsetof(SavedState, Language) == 0);
static_assert(offsetof(SavedState, Reserved1) == 1);
static_assert(offsetof(SavedState, AcquisitionState) == 2);
static_assert(offsetof(SavedState, RecordKeyRun) == 3);
static_assert(offsetof(SavedState, ChartRunState) == 4);
static_assert(offsetof(SavedState, Reserved5) == 5);
static_assert(offsetof(SavedState, RemoteLockState) == 6);
static_assert(offsetof(SavedState, SetupValidatedFlag) == 8);
static_assert(offsetof(SavedState, SaveMathFile) == 9);
static_assert(offsetof(SavedState, FolderState) == 10);
static_assert(offsetof(SavedState, ActiveUse) == 12);
static_assert(offsetof(SavedState, MediumChoice1) == 13);
static_assert(offsetof(SavedState, MediumChoice2) == 14);
static_assert(offsetof(SavedState, AutoDimEnabled) == 15);
static_assert(offsetof(SavedState, AutoDimMinutes) == 16);
static_assert(offsetof(SavedState, BargraphOption) == 17);
static_assert(offsetof(SavedState, OpenFileOption) == 18);
static_assert(offsetof(SavedState, CursorOnTrace) == 19);
static_assert(offsetof(SavedState, Reserved20) == 20);
static_assert(offsetof(SavedState, ReviewStart) == 24);
static_assert(offsetof(SavedState, ReviewLength) == 32);
static_assert(offsetof(SavedState, LoadedSetupMarker) == 40);
static_assert(offsetof(SavedState, BacklightLevel) == 42);
static_assert(offsetof(SavedState, CustomGrid) == 43);
static_assert(offsetof(SavedState, LoadedSetupName) == 44);
static_assert(offsetof(SavedState, FileWindowPath) == 77);
static_assert(offsetof(SavedState, FileWindowName) == 589);
static_assert(offsetof(SavedState, MarkText) == 642);
static_assert(offsetof(SavedState, Reserved766) == 766);
static_assert(offsetof(SavedState, FileWindowFolder) == 891);
static_assert(offsetof(SavedState, RecordFolderCopy) == 1403);
static_assert(offsetof(SavedState, Reserved1415) == 1415);
