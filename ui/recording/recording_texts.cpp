/*
 * Turns the recording settings held in gSetup into the counts and strings that the set-up screens
 * show. CountRecordingChannels trims the recorded set to the rate budget, and the pre-trigger and
 * capacity texts share the memory block or the file among the channels it counts. Periods are kept
 * in microseconds and durations are written from milliseconds, so callers of FormatDuration
 * convert first. SplitChosenRecordPath goes the other way and cuts a chosen path into the prefix
 * and folder for the record settings.
 */
#include "ui/recording/recording_texts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/acq_memory.h"
#include "acquisition/channel_programming.h"
#include "acquisition/run_programming.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/text_cleaning.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "menus/channel_rate_limit.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"

// Equal to the period window's first choice, so no period is dimmed until a larger index is stored
// here.
int32_t gMinSamplingPeriodIndex = 19;
uint8_t gRecordedAnalogCount = 0;
char16_t gSelectedFilePath[kSelectedFilePathLength] = {};

namespace {

constexpr double kDayMs = 86400000.0;
constexpr double kHourMs = 3600000.0;
constexpr double kMinuteMs = 60000.0;
constexpr int kFirstNamedPeriod = 10;
constexpr int kLastNamedPeriod = 39;
constexpr double kMaximumFileSamples = 1e9;

}  // namespace

// The comparisons are strict, so exactly 60000 ms still reads as 60.000 seconds. The smaller unit
// is cut, not rounded: 3725000 ms gives 1 hour and 2 minutes, and the last 5 seconds are dropped.
void FormatDuration(double x, char* out, size_t size) {
    if (!out || size == 0) return;
    if (x > kDayMs) {
        const int d = static_cast<int>(x / kDayMs);
        const int h = static_cast<int>((x - d * 3600.0 * 24 * 1000) / kHourMs);
        std::snprintf(out, size, "%d %s %d %s", d, Tr(kTxtRcJour), h, Tr(kTxtRcHeure));
    } else if (x > kHourMs) {
        const int h = static_cast<int>(x / kHourMs);
        const int m = static_cast<int>((x - h * 3600.0 * 1000) / kMinuteMs);
        std::snprintf(out, size, "%d %s %d %s", h, Tr(kTxtRcHeure), m, Tr(kTxtRcMinute));
    } else if (x > kMinuteMs) {
        const int m = static_cast<int>(x / kMinuteMs);
        const int s = static_cast<int>((x - m * 60.0 * 1000) / 1000);
        std::snprintf(out, size, "%d %s %d %s", m, Tr(kTxtRcMinute), s, Tr(kTxtRcSeconde));
    } else {
        std::snprintf(out, size, "%.3lf %s", x / 1000, Tr(kTxtRcSeconde));
    }
}

int CountRecordingChannels() {
    ChannelSet set{};
    uint8_t logic = 0;
    TrimChannelSetToRate(&set, &logic, kAcquisitionRateBudget);
    gRecordedAnalogCount = CountChannelsInSetBelow204(set);
    // The logic inputs share one word and count as one channel, however many are on: four analog
    // channels with logic give 5.
    return gRecordedAnalogCount + (logic ? 1 : 0);
}

// MemoryBlocks is a power of two, not a count: 3 means 8 blocks. With 4 channels the share is 8 *
// 4 * 1000 = 32000, so a memory of 64000000 words gives 2000 thousand samples each; any remainder
// is dropped.
uint32_t SamplesPerChannelK(int channels) {
    const uint8_t exponent = gSetup.MemoryBlocks;
    // No channel would mean a division by zero below, and an exponent of 32 or more is refused
    // before the shift.
    if (channels <= 0 || exponent >= 32) return 0;
    const uint64_t share = (uint64_t{1} << exponent) * static_cast<uint64_t>(channels) * 1000u;
    return static_cast<uint32_t>(gAcqMemoryWords / share);
}

double RecordingPeriodUs() {
    const uint32_t index = gSetup.SamplingSpeedIndex;
    // The comparison is unsigned, so a negative index turns into a huge one and also gives 0.
    return index < static_cast<uint32_t>(kSamplingPeriodCount) ? gSamplingPeriods[index] : 0.0;
}

void FormatPreTriggerDuration(char* out, size_t size) {
    if (!out || size == 0) return;
    const int n = CountRecordingChannels();
    // Emptied before the early returns, so the caller can show the buffer whatever the mode. The
    // count above is taken even then, which refreshes gRecordedAnalogCount.
    out[0] = 0;
    if (gSetup.AcquisitionModeOn != 1) return;
    if (gSetup.RecordToFile == 0) {
        // Without a channel there is no block to take a share of.
        if (gSetup.StartTriggerKind == 3 || gSetup.ExternalClock == 1 || n == 0) return;
        // Thousands of samples times microseconds are already milliseconds: 100 thousand samples
        // at 10 us last 1000 ms, and a pre-trigger of 25 or -25 percent then reads as 0.250
        // seconds.
        const double acquisitionMs = SamplesPerChannelK(n) * RecordingPeriodUs();
        FormatDuration(std::abs(gSetup.PreTriggerPercent) * acquisitionMs / 100, out, size);
        return;
    }
    // The product is passed on as milliseconds, which requires FilePreTriggerLength to count
    // thousands of samples.
    if (gSetup.RecordToFile == 1) FormatDuration(gSetup.FilePreTriggerLength * RecordingPeriodUs(), out, size);
}

const char* PeriodText(int32_t index) {
    if (index < kFirstNamedPeriod || index > kLastNamedPeriod) return "";
    // The name table starts at index 10, so index 19, the period window's first choice, takes
    // variant 9.
    return TrVariant(kTxtRcPeriodes, index - kFirstNamedPeriod);
}

std::string FileSizeLine() {
    char text[200];
    std::snprintf(text, sizeof text, "%s\n%s %s %s", Tr(kTxtRcTailleFichier), ThreeDecimalsTrimmed(gSetup.FileSizeLimit).c_str(),
                  gSetup.FileSizeUnit == 1 ? "M" : "k", Tr(kTxtRcEchantillons));
    return text;
}

std::string FormatSamplingRateText() {
    const int n = CountRecordingChannels();
    // In file size mode 1 the stored limit and its unit are ignored and the full 1e9 samples are
    // shared out.
    const double total = gSetup.FileSizeMode == 1 ? kMaximumFileSamples
                                                  : gSetup.FileSizeLimit * (gSetup.FileSizeUnit == 1 ? 1e6 : 1e3);
    // With no channel recorded the whole file size is shown instead of dividing by zero. A 10 M
    // file over 4 channels gives 2.5 M each.
    const double perChannel = n > 0 ? total / n : total;
    const bool millions = perChannel >= 1e6;
    std::string text = ThreeDecimalsTrimmed(perChannel / (millions ? 1e6 : 1e3));
    text += Tr(millions ? kTxtRcMEchant : kTxtRcKEchant);
    text += Tr(kTxtRcParVoie);
    // The period table describes the internal clock only, so an external clock leaves the duration
    // out. At 100 us, 2.5 M samples make 250000 ms, shown as 4 minutes 10 seconds.
    if (gSetup.ExternalClock == 0) {
        char duration[64];
        FormatDuration(perChannel * RecordingPeriodUs() / 1000, duration, sizeof duration);
        text += "  (";
        text += duration;
        text += ")";
    }
    return text;
}

void FormatLogicChannelList(char* out, size_t size) {
    if (!out || size == 0) return;
    std::string list;
    const ChannelSet& set = gSetup.RecordedChannels;
    // Channels from 204 up are listed only while the set's FunctionFlag is 1. The set is read as
    // stored, before the trim to the rate budget.
    const int last = set.FunctionFlag == 1 ? kChannelSlots : 204;
    for (int c = 0; c < last; ++c)
        if (ChannelSetHasBit(set, c)) list += ChannelLabelText(c) + " ";
    if (gSetup.LogicEnabled) {
        char text[1100];
        const uint8_t count = gSetup.LogicChannelCount;
        std::snprintf(text, sizeof text, "%s, %d %s", list.c_str(), count,
                      Tr(count < 2 ? kTxtRcVoieLogique : kTxtRcVoiesLogiques));
        list = text;
    }
    std::snprintf(out, size, "%s", list.c_str());
}

// For "\SD card\FolderREC\Essai_0001.rec" the name part is "Essai_0001" and the folder is
// "\FolderREC\", with both its backslashes. A null path leaves both fields empty.
ChosenRecordPath SplitChosenRecordPath(const char16_t* path, size_t length) {
    ChosenRecordPath chosen{};
    std::u16string whole;
    for (size_t i = 0; path && i < length && path[i]; ++i) whole += path[i];
    const size_t slash = whole.rfind(u'\\');
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    // The name as the file window's 28-character buffer holds it, less its
    // extension: the prefix is what comes before a run's number.
    std::u16string name = whole.substr(nameStart, 27);
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    // At most 12 characters are copied into the zeroed 13-byte field, so it stays terminated. A
    // character beyond one byte becomes "_".
    for (size_t i = 0; i < name.size() && i < 12; ++i)
        chosen.prefix[i] = name[i] < 0x100 ? static_cast<char>(name[i]) : '_';
    SanitiseFileNameField(chosen.prefix);
    // The folder: from the second "\" up to the name, the medium dropped.
    const size_t first = whole.find(u'\\');
    const size_t second = first == std::u16string::npos ? first : whole.find(u'\\', first + 1);
    // A file directly on the medium, such as "\SD card\a.rec", has its second backslash just
    // before the name and gives the folder "\".
    if (second != std::u16string::npos) {
        const std::u16string folder = whole.substr(second, nameStart - second);
        for (size_t i = 0; i < folder.size() && i < sizeof chosen.folder - 1; ++i)
            chosen.folder[i] = folder[i] < 0x100 ? static_cast<char>(folder[i]) : '_';
    }
    return chosen;
}
