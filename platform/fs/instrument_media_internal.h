// Inside platform/fs: what the file operations ask of the media faults.
#pragma once
#include <cstdint>
#include <mutex>

#include "platform/fs/instrument_fs.h"

enum FsAccess { kFsReadAccess, kFsWriteAccess };

// The fault an access to the medium meets now, kFsOk when none: a failing
// medium fails everything, a protected one what writes.
FsError FsMediumFault(FsMedium medium, FsAccess access);
// Counts the pulls of the medium: a file opened under another count was
// opened on a medium that has since been pulled.
uint32_t FsMediumGeneration(FsMedium medium);
// Held around a write that a capacity may refuse, so that two writers cannot
// both take the last free bytes.
std::unique_lock<std::mutex> FsLockMediumSpace();
// With the space lock held: kFsDiskFull when `growth` more bytes would pass
// the medium's capacity.
FsError FsMediumRoomFor(FsMedium medium, uint64_t growth);
// Free and total bytes against the capacity; false when it has none.
bool FsMediumCapacitySpace(FsMedium medium, uint64_t* freeBytes, uint64_t* totalBytes);
