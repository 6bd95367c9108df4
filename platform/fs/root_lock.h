// One instrument per root: the first program on a root holds an exclusive
// lock on ROOT/qes580.lock to its end, which the kernel releases however the
// process ends. The file also holds the holder's process id, so that a
// second program can name it.
#pragma once
#include <string>

// True when this process now holds the root's lock (kept until the process
// ends; a second call from the same process answers true). False when
// another process holds it (*holder its process id, 0 when it cannot be
// read) or when the file cannot be opened or locked (*holder -1, the reason
// in *error).
bool FsLockRoot(const std::string& hostRoot, long* holder, std::string* error);
