#include "runtime/data_stream.h"

// Placeholders until data streaming is built: no stream ever runs.
void CaptureStreamSample() {}
void FlushStreamBuffer() {}
void StopStreamingToFile() {}
