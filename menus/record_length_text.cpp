/*
 * Turns the record limit, the recorded channels and the sampling period into one line of text.
 * SamplesPerChannel picks the figure and its unit, and the formatter appends the number, the unit
 * and, with the internal clock, the duration. Calling it can change the setup, because a limit too
 * large for the channels is lowered in place.
 */
#include "menus/record_length_text.h"

#include <cstdio>
#include <cstring>

#include "acquisition/channel_programming.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/text_lookup.h"
#include "display/time_texts.h"
#include "storage/recorder.h"
#include "texts/text_tables.h"

namespace {

// Variants of the unit text.
constexpr int kThousands = 0;
constexpr int kMillions = 1;

// A record file holds at most 1000 million samples, whatever the channels.
constexpr float kMaxMillionSamples = 1000.0f;

void Append(char* buffer, size_t size, const char* text) {
    const size_t length = strlen(buffer);
    // Nothing is added once only the terminator fits; longer texts are cut by snprintf and stay
    // terminated.
    if (length + 1 >= size) return;
    snprintf(buffer + length, size - length, "%s", text);
}

// Samples per channel, in the unit it returns.
int SamplesPerChannel(int channels, float& samples) {
    // In this mode the whole file is shared out: 4 channels get 250 million samples each, whatever
    // limit is set.
    if (gSetup.FileSizeMode == 1) {
        samples = kMaxMillionSamples / static_cast<float>(channels);
        return kMillions;
    }
    const float limit = GetRecordingFileSizeLimit();
    if (gSetup.FileSizeUnit != kMillions) {
        samples = limit;
        return kThousands;
    }
    float total = static_cast<float>(channels) * limit;
    // 4 channels at 400 million ask for 1600, so the total becomes 1000, the stored limit 250 and
    // the text shows 250.
    if (total > kMaxMillionSamples) {
        total = kMaxMillionSamples;
        gSetup.FileSizeLimit = static_cast<float>(1000 / channels);
    }
    samples = total / static_cast<float>(channels);
    return kMillions;
}

}  // namespace

void FormatRecordLengthText(char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    ChannelSet recorded;
    int channels = CountRecordedChannels(&recorded);
    // Counts as one channel so that the divisions by the channel count hold.
    if (channels == 0) channels = 1;
    float samples = 0.0f;
    const int unit = SamplesPerChannel(channels, samples);

    char number[64];
    snprintf(number, sizeof(number), "%.3f", samples);
    // Zeros go before the point: "250.000" becomes "250." and then "250". The point stops the
    // first trim, which keeps the zero of 250.
    TrimTrailingChar(number, '0');
    TrimTrailingChar(number, '.');
    Append(buffer, size, number);
    Append(buffer, size, TrVariant(kTxtEchantUnit, unit));
    Append(buffer, size, Tr(kTxtParVoie));
    if (gSetup.ExternalClock == 1) return;  // no duration without a known period

    // Samples are scaled from thousands or millions to single ones, then multiplied by the period:
    // 250 million at 1 microsecond last 250 seconds.
    float microseconds = samples * 1000.0f;
    if (unit == kMillions) microseconds *= 1000.0f;
    microseconds *= GetSamplingPeriodValue(gAcqPeriodIndex);
    char duration[32];
    FormatTimeMicroseconds(duration, sizeof(duration), microseconds);
    Append(buffer, size, "  (");
    Append(buffer, size, duration);
    Append(buffer, size, ")");
}
