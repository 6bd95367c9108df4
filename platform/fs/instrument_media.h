// The removable media as a lab handles them: the SD card and the USB key can
// be pulled and put back, given a capacity, write-protected or made to fail,
// so that a full, protected, failing or pulled medium is tested for real.
//
// A pulled medium's folder is set aside with its files (ROOT/"SD card" becomes
// ROOT/"SD card.removed") and comes back on insertion; a file opened before
// the pull fails its next access with kFsNotReady. With a capacity, the free
// space is the capacity less the bytes of the medium's files, and a write
// that would pass it writes nothing (kFsDiskFull). A protected medium refuses
// writes, creations, deletions and renames (kFsWriteProtect); a failing one
// refuses every access (kFsWriteFault for what writes, kFsReadFault for what
// reads). A slow one makes every access (an open, a read, a write, a listing)
// wait its latency first, as a worn card does; a latency set meanwhile ends
// or lengthens the waits begun. The flash disk has no faults.
#pragma once
#include <cstdint>
#include <string>

#include "platform/fs/instrument_fs.h"

struct FsMediumFaults {
    bool present = false;
    int64_t capacity = -1;  // bytes; -1 none (the host's free space counts)
    bool protect = false;
    bool fail = false;
    uint32_t latencyMs = 0;  // the wait of every access; 0 none
    uint32_t waiting = 0;    // accesses in that wait now
};

// kFsSdCard or kFsUsbDisk; other media answer kFsInvalidParameter.
FsError FsInsertMedium(FsMedium medium);
FsError FsRemoveMedium(FsMedium medium);
FsError FsSetMediumCapacity(FsMedium medium, int64_t capacity);
FsError FsSetMediumProtect(FsMedium medium, bool on);
FsError FsSetMediumFail(FsMedium medium, bool on);
FsError FsSetMediumLatency(FsMedium medium, uint32_t milliseconds);
FsMediumFaults FsGetMediumFaults(FsMedium medium);
// Clears capacity, protection, failure and latency of both media (tests,
// start).
void FsClearMediumFaults();

// The "media" key of board.json:
//   "media": {"sd": {"inserted": true, "capacity": 1000000, "protect": false,
//             "fail": false}, "usb": {...}}
// Checks it without applying (false and the problem in *error).
bool FsReadMediaSettings(const std::string& json, std::string* error);
// Applies it; a key that is absent changes nothing.
bool FsApplyMediaSettings(const std::string& json, std::string* error);
bool FsMediaSettingsKeyKnown(const std::string& key);

// The board socket's usb, sd and medium commands and the sd=, usb= pairs of
// its status.
void FsRegisterMediaBoardCommands();
