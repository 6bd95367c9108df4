// The file layer and the storage-media primitives. Every file the
// instrument reads or writes goes through these wrappers. Paths are narrow
// Windows-1252 instrument paths ("\FlashDisk\...", "\SD card\...",
// "\USB HD\..."), handed to platform/fs as they are.
//
// Error convention: 0 for success, otherwise the platform error code (an
// FsError value, numbered as the original platform numbered them), which is
// also stored in gLastFileError. OpenDataFile and DeleteDataFile answer 1 on
// failure instead; DeleteDataFile, IsFileMissing and PathExists leave
// gLastFileError alone.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/fs/instrument_fs.h"
#include "platform/os/os_shared_word.h"

// A handle is the platform's file; "invalid" (and "closed") is nullptr.
using DataFileHandle = FsFile*;

// The platform error code saved by the last failing wrapper, whichever
// thread failed last (atomic: several threads use the file layer).
extern std::atomic<uint32_t> gLastFileError;

// The medium roots in 16-byte slots, by medium number: 0 "\SD card",
// 1 "\USB HD". The flash disk is not a medium of this table.
constexpr int kMediumCount = 2;
extern const char gMediaRoots[kMediumCount][16];

// The output file: record file, text export, configuration copy. Used by the
// main processing thread (and the user-interface actions it runs) only.
extern DataFileHandle gRecordingFile;          // nullptr whenever no output file is open
constexpr size_t kCurrentFilePathSize = 261;   // up to 260 characters
extern char gCurrentFilePath[kCurrentFilePathSize];
// A RecordingStatus: 0 idle or closed, 1 ok, 2 write protection, 3 disk
// error, 4 file exists or cannot be created, 5 bad name, 6 file full, 7 and
// above disk full.
// A shared word: the board socket reports it.
extern SharedWord<uint8_t> gRecordingStatus;
// Free bytes of the output medium, taken when the output file is created;
// the recorder on the tick thread decreases it as it queues data.
extern std::atomic<int64_t> gFreeSpaceEstimate;
// 255 once the output file is created; the recorder sets 1 on overflow.
extern std::atomic<uint8_t> gDiskOverflowLatch;

// readOnly 1: opens an existing file for reading. 0: opens for reading and
// writing, created when absent. *handle gets the handle or nullptr. Returns 0,
// or 1 after saving the error.
int OpenDataFile(const char* path, int readOnly, DataFileHandle* handle);
// Creates the file for writing, replacing any file of that name. Returns 0
// or the saved error code.
uint32_t CreateDataFile(const char* path, int reserved, DataFileHandle* handle);
// Returns 0 when the whole count was written (*written = count); otherwise
// *written = 0 and the saved error (a short write is an error).
uint32_t WriteFileBlock(DataFileHandle handle, const void* data, uint32_t count, uint32_t* written);
// Reads up to count bytes. Returns 0 when the read succeeded (fewer bytes at
// the end of the file is success); on failure *read = 0 and the saved error.
uint32_t ReadFileBlock(DataFileHandle handle, void* buffer, uint32_t count, uint32_t* read);
// Moves the file pointer by a signed 32-bit distance; method 0 from the
// start, 1 from the current position, 2 from the end. Returns 0 or the
// saved error.
uint32_t SeekDataFile(DataFileHandle handle, int32_t distance, int method);
// The size, or -1 after saving the error.
int64_t GetDataFileSize(DataFileHandle handle);
// Always first FlushInternalStore. When the variable holds nullptr returns 0
// at once; otherwise closes the handle, clears the variable and returns 0 or
// the saved error.
uint32_t CloseDataFile(DataFileHandle* handle);
// 1 when the path cannot be opened for reading, else 0. A folder counts as
// present (the USB key's markers are folders).
int IsFileMissing(const char* path);
// Deletes the file: 1 when the deletion failed, else 0.
int DeleteDataFile(const char* path);
// Stores the calling thread's last platform error (SetPlatformFileError) in
// gLastFileError and returns it.
uint32_t SaveLastFileError();
// platform/fs reports its errors as results; this keeps the last one of the
// calling thread as the platform's last error for SaveLastFileError. The
// wrappers call it; so may other storage code around its own platform calls.
void SetPlatformFileError(FsError error);
// Makes what was written durable on the flash disk (one syncfs() of its file
// system); a failure is ignored.
void FlushInternalStore();
// 1 when a file or folder of that path exists, else 0.
int PathExists(const char* path);
// Free bytes of the medium's root (gMediaRoots), or -1 when it cannot be
// queried (absent medium, medium number out of the table).
int64_t GetMediumFreeSpace(int medium);
// Free bytes of the medium that holds the path, -1 when it cannot be queried.
int64_t GetPathFreeSpace(const char* path);
// Writes a whole file so that a failure or a power cut at any moment leaves
// either the previous file or the new one, never a torn one: the bytes go to
// "path.tmp", which then replaces the file, and the flash store is flushed.
// Returns 0, or the error code of the first failing step (the previous file
// is then untouched).
uint32_t WriteDataFileWhole(const char* path, const void* data, uint32_t size);

// True for a name that can only name a file of the folder it is put in: not
// empty, no separator or drive ("\", "/", ":"), no "." or ".." part, no
// control character nor any of * ? " < > |.
bool IsPlainFileName(const char* name);
