#include "display/chart_texts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/string_utils.h"
#include "core/text_lookup.h"
#include "display/display_pages.h"
#include "menus/channel_texts.h"
#include "texts/text_tables.h"

char gChartHeaderLine[kChartHeaderSize] = {};
char gChartChannelLabels[kChartLabelChannels][kChartLabelLineSize] = {};
uint8_t gChartLabelLayoutMode = 0;

namespace {

struct CodePair {
    uint8_t input;
    uint8_t output;
};

// Windows-1252 letters and signs to their places in the chart font; the
// last ten move the font's own glyphs 0x81..0x8A out of the way.
constexpr CodePair kCodePage437[] = {
    {0xB0, 0xF8}, {0xC7, 0x80}, {0xFC, 0x81}, {0xE9, 0x82}, {0xE2, 0x83}, {0xE4, 0x84}, {0xE0, 0x85},
    {0xE5, 0x86}, {0xE7, 0x87}, {0xEA, 0x88}, {0xEB, 0x89}, {0xE8, 0x8A}, {0xEF, 0x8B}, {0xEE, 0x8C},
    {0xEC, 0x8D}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC9, 0x90}, {0xE6, 0x91}, {0xC6, 0x92}, {0xF4, 0x93},
    {0xF6, 0x94}, {0xF2, 0x95}, {0xF9, 0x97}, {0xFB, 0x96}, {0xED, 0xA1}, {0xE1, 0x61}, {0xA1, 0xAD},
    {0xB5, 0xE6}, {0xF1, 0xA4}, {0xDF, 0xE1}, {0xB2, 0xFD}, {0xB1, 0xF1}, {0x8A, 0xB5}, {0x81, 0xB6},
    {0x82, 0xB7}, {0x83, 0xB8}, {0x84, 0xB9}, {0x85, 0xBA}, {0x86, 0xBB}, {0x87, 0xBC}, {0x88, 0xBD},
    {0x89, 0xBE}, {0xFF, 0xFF},
};

// The base value h of each speed index: the paper runs 200 / h mm/s and
// takes 50 x h ms per centimetre (index 0: 1 mm/h, 10 h/cm).
constexpr uint32_t kSpeedBase[kChartSpeedIndexCount] = {
    720000, 360000, 144000, 72000, 36000, 12000, 6000, 2400, 1200, 600,
    200,    100,    40,     20,    10,    8,     4,    2,    1,
};

constexpr char kSpeedSeparatorGlyph = static_cast<char>(131);
// Paper options of PaperMode under which the paper does not run.
constexpr uint8_t kPaperOff = 0;
constexpr uint8_t kPaperOffToo = 3;

// "%#N.1f" without a trailing ".0".
std::string Number(const char* format, double value) {
    char text[32];
    snprintf(text, sizeof text, format, value);
    std::string number = text;
    if (!number.empty() && number.back() == '0') number.resize(number.size() >= 2 ? number.size() - 2 : 0);
    return number;
}

std::string SpeedPart(uint32_t h) {
    const double mmPerSecond = 200.0 / h;
    if (mmPerSecond >= 1.0) return Number("%#2.1f", mmPerSecond) + "mm/s";
    if (mmPerSecond * 60.0 >= 1.0) return Number("%#2.1f", mmPerSecond * 60.0) + "mm/min";
    return Number("%#2.1f", mmPerSecond * 3600.0) + "mm/h";
}

std::string TimePart(uint32_t h) {
    double t = 50.0 * h;
    if (t < 1000.0) return Number("%#3.1f", t) + "ms";
    t /= 1000.0;
    const char* unit = " s";
    if (t >= 60.0) {
        t /= 60.0;
        unit = " min";
        if (t >= 60.0) {
            t /= 60.0;
            unit = " h";
        }
    }
    return Number("%#3.1f", t) + unit;
}

}  // namespace

uint8_t ToCodePage437Char(uint8_t c) {
    for (const CodePair& pair : kCodePage437) {
        if (pair.input == 0xFF) break;
        if (pair.input == c) return pair.output;
    }
    return c;
}

void ToCodePage437Text(char* text) {
    for (; *text != '\0'; ++text) *text = static_cast<char>(ToCodePage437Char(static_cast<uint8_t>(*text)));
}

double ChartSpeedMmPerSecond(uint8_t speedIndex) {
    return 200.0 / kSpeedBase[speedIndex < kChartSpeedIndexCount ? speedIndex : 0];
}

void FormatChartSpeedText(uint8_t speedIndex, char* buffer, size_t size, int variant) {
    if (size == 0) return;
    buffer[0] = '\0';
    const bool paperCannotRun = speedIndex > gMaxChartSpeedIndex + 1 || gSetup.PaperMode == kPaperOff ||
                                gSetup.PaperMode == kPaperOffToo;
    if (paperCannotRun && variant == 2) {
        snprintf(buffer, size, "%s", Tr(kTxtVitesseSans));
        return;
    }
    if (gSetup.ExternalClock != 0) {
        snprintf(buffer, size, "%s ", TrVariant(kTxtInterneExterne, 1));
        return;
    }
    // The table has 19 speeds; a larger index reads as the slowest.
    const uint32_t h = kSpeedBase[speedIndex < kChartSpeedIndexCount ? speedIndex : 0];
    std::string text = SpeedPart(h);
    text += variant != 0 ? '-' : kSpeedSeparatorGlyph;
    text += TimePart(h);
    snprintf(buffer, size, "%s", text.c_str());
    TrimTrailingSpaces(buffer);
    const size_t length = strlen(buffer);
    snprintf(buffer + length, size - length, "/cm  ");
}

void PrepareChartChannelLabels() {
    gChartHeaderLine[0] = gSavedState.RecordKeyRun != 0 ? '\0' : kChartMarkGlyph;
    gChartHeaderLine[1] = '\0';
    for (int channel = 0; channel < kChartLabelChannels; ++channel) {
        char* line = gChartChannelLabels[channel];
        line[0] = '\0';
        if (!ChannelSetHas(gSetup.ChartChannels, channel)) continue;
        line[0] = kChartMarkGlyph;
        FormatChannelLabel(line + 1, static_cast<uint8_t>(channel));
    }
    gChartLabelLayoutMode = 4;
    ResetChartLabelOrder();
}
