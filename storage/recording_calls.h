// The recording's answers to the acquisition's calls (acquisition/recording_hook.h).
#pragma once

// Registers every RecordingCall; start-up calls it before any thread runs.
void RegisterRecordingCalls();
