// For tests only: platform/fs has no medium capacity of its own, so the
// free-space query of GetMediumFreeSpace can be replaced to
// fake a full medium or one that cannot be queried.
#pragma once
#include <cstdint>

// Answers the free bytes of a medium number, or -1 when it cannot be queried.
using MediumFreeSpaceQuery = int64_t (*)(int medium);

// GetMediumFreeSpace answers through `query` from now on; nullptr restores
// the real query (FsFreeSpace of the medium's root).
void SetMediumFreeSpaceQueryForTest(MediumFreeSpaceQuery query);
