#include "storage/end_of_recording.h"

void StartEndOfRecordingSequence() {}
