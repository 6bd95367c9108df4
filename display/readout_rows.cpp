#include "display/readout_rows.h"

#include <cstdio>

#include "core/setup_record.h"
#include "menus/channel_texts.h"

char gReadoutValueTexts[kReadoutRowCount][kReadoutValueTextSize] = {};

int ActiveReadoutCount() { return gSetup.ReadoutCount > kReadoutRowCount ? kReadoutRowCount : gSetup.ReadoutCount; }

void FormatReadoutRow(char* title, size_t size, int row) {
    if (row < 0 || row >= kReadoutRowCount) return;
    const ReadoutRow& readout = gSetup.ReadoutRows[row];
    char name[64] = {};
    GetTrimmedChannelName(name, readout.Channel);
    snprintf(title, size, "%s:%u", name, readout.MeasurementKind);
    snprintf(gReadoutValueTexts[row], kReadoutValueTextSize, "  ----  ");
}
