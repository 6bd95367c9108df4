// The playback load window (pop-up 55), opened by the file window over
// itself once the chosen recording proved readable: it asks whether to
// load the recording in gCurrentFilePath for review, with or without the
// set-up stored in it, and then shows the chart page on it.
#pragma once
#include <cstdint>

#include "acquisition/review_flags.h"
#include "platform/os/os_shared_word.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kPlaybackLoadWindow = 55;
// The question keeps at most this many characters.
constexpr int kPlayQuestionLength = 49;

// gReviewHalted, set when the user declines: acquisition/review_flags.h.

// "Charger fichier :\n<name> ?" in the current language, cut to 49
// characters.
void FormatPlayQuestion(const char* path, char* out, int size);
// The load of gCurrentFilePath for review, with its set-up when asked;
// the set-up flag is cleared again whatever the outcome.
void LoadPlaybackRecording(uint8_t withSetup);

CustomUserControl* MakeWndPlay(const UserControlClass& type);
