// The flags of the stored-run review, and the name of the file under review,
// that the chart pages and the review engine share.
#pragma once
#include <cstdint>

#include "core/file_layer.h"
#include "platform/os/os_shared_word.h"

// 1 while a stored acquisition (memory blocks or a loaded recording) is
// shown instead of the live traces: set when it is shown, cleared when a
// run starts or the playback is left.
extern SharedWord<uint8_t> gStoredAcquisitionShown;
// 1234, or 4321 in power-analysis mode, once a run has been stored into
// the memory blocks; 0 when the memory holds none.
extern SharedWord<int32_t> gStoredAcquisitionMark;
// 1 keeps the review engine from loading the stored run: set when the user
// declines a recording's load; a recording load, the choice of another
// block or a new stored run clears it.
extern SharedWord<uint8_t> gReviewHalted;
// The path of the recording file loaded for review (empty when none): the
// record reader sets it, the banner and the file pages show it.
extern char gLoadedFileName[kCurrentFilePathSize];
