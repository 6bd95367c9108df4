// The setup summary: the header, one block per recorded channel and the
// recording mode as 128-character lines (80 in the narrow form) of the
// summary page, for the configuration printout. Paper output is disabled
// and no saved configuration takes the text form, so nothing calls it here.
#pragma once
#include <cstdint>

#include "core/text_lookup.h"

struct SummaryCursor {
    uint16_t line;
    uint16_t column;
    uint16_t widest;
    uint16_t width;          // 128, or 80 in the narrow form
    char rising;             // direction marks of the thresholds
    char falling;
    uint8_t full;            // 1 once the page's last line has been passed
};
extern SummaryCursor gSummaryCursor;
// Lines the last summary wrote, kept for the printer.
extern uint16_t gSummaryLineCount;
// 1 when no paper printer is fitted: the narrow form.
extern uint8_t gNoPrinter;

// Builds the whole page (narrow 1: the narrow form); returns the lines.
int BuildSetupSummary(int narrow);
// Line primitives. Past the page's last line nothing more is written.
void NextSummaryLine();
void SummaryRule();
// 0 when the whole text fitted, else the characters copied minus 1.
int PutSummaryText(const char* text);
void PutSummaryTr(TextEntry entry);
void PutSummaryTrVariant(TextEntry entry, int variant);
void PutSummaryChar(char character);
void SkipSummaryColumns(int n);
// Summary line n, without trailing blanks; text has room for 129 bytes.
void ReadSummaryLine(int line, char* text);
void FormatChannelTypeText(char* buffer, int channel);
void FormatChannelFilterText(char* buffer, int channel, int withLabel);
