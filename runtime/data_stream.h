// Data streaming to file.
#pragma once

void CaptureStreamSample();
void FlushStreamBuffer();
void StopStreamingToFile();
