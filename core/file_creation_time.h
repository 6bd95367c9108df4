// The creation time of a file, as a system file time (100 ns since 1601).
// The host cannot set a creation time, so the last write time stands for it.
#pragma once
#include <cstdint>

// Leaves *fileTime unchanged when the file cannot be read.
void GetFileCreationTime(const char* path, uint64_t* fileTime);
// Gives the file that time (as its last write time); 0 or the platform's
// error code.
uint32_t SetFileCreationTime(const char* path, uint64_t fileTime);
