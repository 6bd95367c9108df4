#include "display/print_labels.h"

#include <cstdio>
#include <cstring>

#include "display/code_page_437.h"

PrintLabel gPrintLabels[kPrintLabelCount];
uint8_t gPrintLabelLongest = 0;

void ClearPrintLabels() {
    memset(gPrintLabels, 0, sizeof(gPrintLabels));
    for (PrintLabel& label : gPrintLabels) label.LabelPosition = -1;
    gPrintLabelLongest = 0;
}

void AddPrintLabel(int entry, int position, const char* text) {
    if (entry < 0 || entry >= kPrintLabelCount) return;
    char padded[kPrintLabelTextSize];
    snprintf(padded, sizeof(padded), "%-*.*s", kPrintLabelPadding, kPrintLabelTextSize - 1, text);
    PrintLabel& label = gPrintLabels[entry];
    if (label.LabelPosition == -1) {
        label.LabelPosition = static_cast<int16_t>(position);
        memcpy(label.LabelText, padded, sizeof(padded));
        ToCodePage437Text(label.LabelText);
        return;
    }
    // A second text goes on after the first, as far as the entry holds.
    const size_t used = strnlen(label.LabelText, kPrintLabelTextSize - 1);
    snprintf(label.LabelText + used, kPrintLabelTextSize - used, "%s", padded);
}

void FinishPrintLabels() {
    size_t longest = 0;
    for (const PrintLabel& label : gPrintLabels) {
        const size_t length = strnlen(label.LabelText, kPrintLabelTextSize - 1);
        if (length > longest) longest = length;
    }
    gPrintLabelLongest = static_cast<uint8_t>(longest);
}
