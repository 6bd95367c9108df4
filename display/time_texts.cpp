#include "display/time_texts.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/string_utils.h"
#include "texts/text_tables.h"

namespace {

// One unit of the ladder: the value is divided by divideBy on reaching the
// step and stays in it while below below. fraction is the count of the
// unit's small parts: thousandths, or the seconds of a minute, the minutes
// of an hour, the hours of a day.
struct DurationStep {
    double divideBy;
    double below;
    const char* unit;  // nullptr: the translated day letter
    int fraction;
};

const DurationStep kDurationSteps[] = {
    {1.0, 1000.0, "\xB5s", 1000},
    {1000.0, 1000.0, "ms", 1000},
    {1000.0, 60.0, "s", 1000},
    {60.0, 60.0, "min", 60},
    {60.0, 24.0, "H", 60},
    {24.0, INFINITY, nullptr, 24},
};

// A duration too long for a 32-bit count of small parts keeps the largest.
int CountSmallParts(double value, int fraction) {
    const double parts = value * fraction + 0.5;
    return parts >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(parts);
}

// Thousandths lose up to two trailing zeros (".5", ".25", ".125"); minutes,
// seconds and hours keep two digits.
void AppendFraction(char* text, size_t size, int rest, int fraction) {
    char digits[12];  // room for any int, though rest < fraction
    if (fraction == 1000) {
        snprintf(digits, sizeof(digits), "%03d", rest);
        if (digits[2] == '0') digits[2] = 0;
        if (digits[2] == 0 && digits[1] == '0') digits[1] = 0;
    } else {
        snprintf(digits, sizeof(digits), "%02d", rest);
    }
    const size_t length = strlen(text);
    snprintf(text + length, size - length, ".%s", digits);
}

}  // namespace

void FormatTimeMicroseconds(char* out, size_t size, float microseconds) {
    if (size == 0) return;
    const bool negative = microseconds < 0.0f;
    double x = std::fabs(static_cast<double>(microseconds));
    if (!(x >= 1e-20)) {
        snprintf(out, size, "0s");
        return;
    }
    const DurationStep* step = kDurationSteps;
    const DurationStep* last = kDurationSteps + std::size(kDurationSteps) - 1;
    x /= step->divideBy;
    while (step != last && !(x < step->below)) {
        ++step;
        x /= step->divideBy;
    }
    const int parts = CountSmallParts(x, step->fraction);
    char text[48];
    snprintf(text, sizeof(text), "%3d", parts / step->fraction);
    if (parts % step->fraction != 0) AppendFraction(text, sizeof(text), parts % step->fraction, step->fraction);
    const size_t length = strlen(text);
    snprintf(text + length, sizeof(text) - length, "%s", step->unit != nullptr ? step->unit : Tr(kTxtLettreJour));
    TrimSpaces(text);
    snprintf(out, size, "%s%s", negative ? "-" : "", text);
}
