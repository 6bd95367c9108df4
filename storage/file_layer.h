// The file layer: every file the instrument reads or writes goes through
// these wrappers. Paths are narrow instrument paths ("\FlashDisk\...").
#pragma once
#include <cstdint>

struct FsFile;
using DataFileHandle = FsFile*;

// The error code of the last failing wrapper.
extern uint32_t gLastFileError;

// readOnly 1: an existing file for reading; 0: reading and writing,
// created when absent. Returns 0, or 1 after saving the error.
int OpenDataFile(const char* path, int readOnly, DataFileHandle* handle);
// Creates or truncates the file. Returns 0 or the error code.
uint32_t CreateDataFile(const char* path, int reserved, DataFileHandle* handle);
// Returns 0 or the error; a short write is an error and sets *written to 0.
uint32_t WriteFileBlock(DataFileHandle handle, const void* data, uint32_t count, uint32_t* written);
// Returns 0 or the error; fewer bytes at the end of the file is success.
uint32_t ReadFileBlock(DataFileHandle handle, void* buffer, uint32_t count, uint32_t* read);
// method: 0 from the start, 1 from the current position, 2 from the end.
uint32_t SeekDataFile(DataFileHandle handle, int32_t distance, int method);
int64_t GetDataFileSize(DataFileHandle handle);
// Flushes the flash store, closes the handle when there is one and clears it.
uint32_t CloseDataFile(DataFileHandle* handle);
// 1 when the file cannot be opened for reading, else 0.
int IsFileMissing(const char* path);
// 1 when the deletion failed, else 0.
int DeleteDataFile(const char* path);
// 1 when a file or folder of that path exists.
int PathExists(const char* path);
void FlushInternalStore();
