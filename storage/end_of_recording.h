// The end-of-recording sequence that a file run enters when its file is full,
// its disk is full or its writer failed.
#pragma once

// Placeholder until the end-of-recording sequence is built: nothing follows the writer's stop.
void StartEndOfRecordingSequence();
