// The measurement read-outs of the chart page: up to five (channel, kind)
// rows of the setup, each formatted as a title ("A1:Pic_Pic") and a value
// text from the waveform measurements. The chart page, the CSV summary and
// the remote read-out query share the results and the value texts: each
// computes and formats a row under the read-out lock.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kReadoutRowCount = 5;
constexpr int kReadoutValueTextSize = 20;
constexpr int kReadoutKinds = 19;
constexpr char kReadoutNoValue[] = "  ----  ";

// The last value text of each read-out row.
extern char gReadoutValueTexts[kReadoutRowCount][kReadoutValueTextSize];
// Set while a row is formatted when its value cannot be shown.
extern uint8_t gReadoutNoValue;

// The remote keyword of a measurement kind ("PK_PK"); kinds past 18 are RMS.
const char* ReadoutKindKeyword(int kind);
// The kind a remote keyword names, or -1.
int ReadoutKindOfKeyword(const char* keyword);

// Holds the read-out lock: from computing a row to reading its texts.
class ReadoutLock {
public:
    ReadoutLock();
    ~ReadoutLock();
    ReadoutLock(const ReadoutLock&) = delete;
    ReadoutLock& operator=(const ReadoutLock&) = delete;
};

// The number of read-outs shown.
int ActiveReadoutCount();
// Formats row 0..4 from the measurement results held now: its title and its
// value, which also goes to the row's slot. A row past 4 writes nothing.
void FormatReadoutRow(char* title, size_t titleSize, char* value, size_t valueSize, int row);
// The title alone ("A1:Pic_Pic"): a new summary file's heading, which must
// leave the last values in their slots.
void FormatReadoutTitle(char* title, size_t titleSize, int row);
// Computes the row (whole screen or between cursors) and formats it, under
// the lock.
void ComputeAndFormatReadoutRow(int row, uint8_t betweenCursors, char* title, size_t titleSize, char* value,
                                size_t valueSize);
// Each active row computed over the whole screen and formatted.
void DrawReadoutRows();
void FormatReadoutValue(char* text, int channel, int32_t raw, int hold);
bool IsChannelScaleInverted(int channel);
void FormatReadoutTime(float seconds, char* text, size_t size);
bool IsTimeReadoutUnavailable();
