// A recording opened for review brings its channel settings into the setup,
// so that its traces show with the types, ranges and positions they were
// recorded with.
#pragma once

// The recorded set, the logic flag and, per described channel, type,
// sub-kinds and display span and positions from the loaded header; then the
// setup is applied.
void ApplyRecordingChannelSetup();
// In power analysis only: the network and the items of the header's
// analysis block.
void ApplyRecordingAnalysisSetup();
