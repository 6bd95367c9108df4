#include "core/value_format_wide.h"

#include <cmath>
#include <cstdio>

#include "core/string_utils.h"
#include "core/text_conversion.h"

namespace {

struct DecimalsStep {
    double from;  // magnitude from which the format applies
    const char* format;
};

// The more digits before the point, the fewer after it: the text keeps about
// five significant digits.
const DecimalsStep kDecimalsByMagnitude[] = {
    {10000.0, "%0.0lf"},
    {1000.0, "%0.1lf"},
    {100.0, "%0.2lf"},
};

const char* FormatForMagnitude(double magnitude) {
    for (const DecimalsStep& step : kDecimalsByMagnitude) {
        if (magnitude >= step.from) return step.format;
    }
    return "%0.3lf";
}

}  // namespace

void FormatValueTrimmed(double x, char16_t* out, size_t size) {
    if (size == 0) return;
    char text[64];
    snprintf(text, sizeof(text), FormatForMagnitude(std::fabs(x)), x);
    TrimFractionZeros(text);
    AnsiToWide(out, size, text);
}
