// The texts and counts the recording set-up screens share: durations, the
// period and speed names, the file-size line, the capacity line, the list
// of recorded channels, and the folder and prefix taken from a chosen file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The smallest recording period index the channel load allows, taken when
// the recording set-up page loads; the period window dims faster ones.
extern int32_t gMinSamplingPeriodIndex;
// Channels below 204 a recording keeps once trimmed to the rate budget.
extern uint8_t gRecordedAnalogCount;
// The entry the file window hands back (a path such as
// "\SD card\FolderREC\Essai_0001.rec").
constexpr size_t kSelectedFilePathLength = 512;
extern char16_t gSelectedFilePath[kSelectedFilePathLength];

// A duration in milliseconds as "<d> j <h> h", "<h> h <m> mn", "<m> mn <s> s"
// or "<s.sss> s", in the language shown; at most size - 1 characters.
void FormatDuration(double milliseconds, char* out, size_t size);
// The channels a recording keeps (the recorded set trimmed to the rate
// budget): analog ones below 204 plus the logic word; also stores the count
// below 204 in gRecordedAnalogCount.
int CountRecordingChannels();
// Thousands of samples per channel in one memory block; 0 with no channel.
uint32_t SamplesPerChannelK(int channels);
// The recording period of the setup in microseconds, 0 outside the table.
double RecordingPeriodUs();
// The pre-trigger's duration as the start window shows it: empty outside
// the memory modes, with no channel recorded, on an automatic start or the
// external clock (memory blocks).
void FormatPreTriggerDuration(char* out, size_t size);

// The name of recording period index (variant index - 10), empty outside
// 10..39.
const char* PeriodText(int32_t index);
// "Taille du fichier\n<n> <k|M> échantillons".
std::string FileSizeLine();
// The capacity of a file per recorded channel and, on the internal clock,
// the time it covers.
std::string FormatSamplingRateText();
// The labels of the recorded channels, each followed by a blank, and the
// logic inputs, at most size - 1 characters.
void FormatLogicChannelList(char* out, size_t size);

// What a chosen file gives the record settings: the name before its
// extension as a 12-character name field, and the folder below the medium
// (from the path's second "\" on; empty with fewer than two).
struct ChosenRecordPath {
    char prefix[13];
    char folder[256];
};
ChosenRecordPath SplitChosenRecordPath(const char16_t* path, size_t length);
