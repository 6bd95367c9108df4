#include "display/print_labels.h"

#include <cstdlib>
#include <cstring>

#include "acquisition/chart_run.h"

PrintLabel gPrintLabels[kPrintLabelCount];
int gPrintLabelLongest = 0;
int gPrintLabelColumn = 0;
int gPrintLabelGlyphRow = 0;
uint32_t* gPrintLabelBitmap = nullptr;
SharedWord<uint8_t> gPrintLabelBitmapMode = 0;
SharedWord<uint8_t> gPrintLabelsDone = 0;
SharedWord<uint8_t> gReadoutPrintPending = 0;

namespace {

// Windows-1252 character, chart-font code.
constexpr uint8_t kCodePage437[][2] = {
    {0xB0, 0xF8}, {0xC7, 0x80}, {0xFC, 0x81}, {0xE9, 0x82}, {0xE2, 0x83}, {0xE4, 0x84}, {0xE0, 0x85},
    {0xE5, 0x86}, {0xE7, 0x87}, {0xEA, 0x88}, {0xEB, 0x89}, {0xE8, 0x8A}, {0xEF, 0x8B}, {0xEE, 0x8C},
    {0xEC, 0x8D}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC9, 0x90}, {0xE6, 0x91}, {0xC6, 0x92}, {0xF4, 0x93},
    {0xF6, 0x94}, {0xF2, 0x95}, {0xF9, 0x97}, {0xFB, 0x96}, {0xED, 0xA1}, {0xE1, 0x61}, {0xA1, 0xAD},
    {0xB5, 0xE6}, {0xF1, 0xA4}, {0xDF, 0xE1}, {0xB2, 0xFD}, {0xB1, 0xF1}, {0x8A, 0xB5}, {0x81, 0xB6},
    {0x82, 0xB7}, {0x83, 0xB8}, {0x84, 0xB9}, {0x85, 0xBA}, {0x86, 0xBB}, {0x87, 0xBC}, {0x88, 0xBD},
    {0x89, 0xBE},
};

}  // namespace

uint8_t ToCodePage437Char(uint8_t character) {
    for (const auto& pair : kCodePage437) {
        if (pair[0] == character) return pair[1];
    }
    return character;
}

void ToCodePage437Text(char* text) {
    for (; *text != '\0'; ++text) *text = static_cast<char>(ToCodePage437Char(static_cast<uint8_t>(*text)));
}

void FreePrintLabelBitmap() {
    free(gPrintLabelBitmap);
    gPrintLabelBitmap = nullptr;
}

void ClearPrintLabels() {
    FreePrintLabelBitmap();
    memset(gPrintLabels, 0, sizeof(gPrintLabels));
    for (PrintLabel& label : gPrintLabels) label.LabelPosition = -1;
    gPrintLabelLongest = 0;
}

void AddPrintLabel(int entry, int16_t position, const char* text) {
    if (entry < 0 || entry >= kPrintLabelCount || text == nullptr) return;
    char padded[kPrintLabelTextSize];
    size_t length = strnlen(text, kPrintLabelTextMax);
    memcpy(padded, text, length);
    while (length < kPrintLabelPadding) padded[length++] = ' ';
    padded[length] = '\0';
    ToCodePage437Text(padded);
    PrintLabel& label = gPrintLabels[entry];
    if (label.LabelPosition == -1) {
        label.LabelPosition = position;
        memcpy(label.LabelText, padded, length + 1);
        return;
    }
    // Appended, the text keeps to the entry's 31 usable characters.
    const size_t held = strnlen(label.LabelText, kPrintLabelTextMax);
    const size_t room = kPrintLabelTextMax - held;
    const size_t taken = length < room ? length : room;
    memcpy(label.LabelText + held, padded, taken);
    label.LabelText[held + taken] = '\0';
}

void FinishPrintLabels() {
    int longest = 0;
    for (const PrintLabel& label : gPrintLabels) {
        const int length = static_cast<int>(strnlen(label.LabelText, kPrintLabelTextSize));
        if (length > longest) longest = length;
    }
    gPrintLabelLongest = longest;
    gPrintLabelColumn = 0;
    gPrintLabelGlyphRow = 0;
}

void OnPrintLabelsDone() {
    if (gPrintLabelsDone == 0) return;
    gPrintLabelsDone = 0;
    FreePrintLabelBitmap();
    if (gReadoutPrintPending != 0) {
        // The cursor read-outs fill the table next; their printout follows.
        gReadoutPrintPending = 0;
        gPrintLabelBitmapMode = 0;
        return;
    }
    ResetChartRun();
}
