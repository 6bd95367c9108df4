// Inside platform/fs: an instrument path once resolved, as the file
// operations need it.
#pragma once
#include <string>

#include "platform/fs/instrument_fs.h"

struct FsHostPath {
    std::string host;
    FsMedium medium = kFsFlashDisk;
    bool isMediumFolder = false;  // the path names the medium and nothing below it
};

FsError FsResolveHost(const char* path, FsHostPath* resolved);
