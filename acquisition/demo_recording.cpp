#include "acquisition/demo_recording.h"

// Placeholder until the demonstration recording is built.
void LoadDemoRecording() {}
