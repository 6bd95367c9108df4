#include "acquisition/function_channels.h"

#include "acquisition/channel_conversion.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/setup_record.h"

namespace {

enum FunctionOperation : uint8_t { kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3 };

// A source byte that names no channel (the logic word or beyond) has no
// range to read it with: it counts as 0.
float SourceValue(const uint16_t* frame, uint8_t source) {
    if (source >= kChannelSlots) return 0.0f;
    return RawToPhysical(static_cast<float>(frame[source]), source);
}

float Combine(uint8_t operation, float a, float b) {
    switch (operation) {
        case kAdd: return a + b;
        case kSubtract: return a - b;
        case kMultiply: return a * b;
        case kDivide: return a / b;  // by 0: infinite or not a number, shown as 65535 or 0
        default: return a;
    }
}

float FunctionValue(const uint16_t* frame, int k) {
    const int n = kFunctionChannelFirst + k;
    if (gSetup.FunctionCopyMode[k] != 0) return RawToPhysical(static_cast<float>(frame[n]), n);
    const float a = SourceValue(frame, gSetup.func_chX[k]) * gSetup.coeffFoncA[n];
    const float b = SourceValue(frame, gSetup.func_chY[k]) * gSetup.coeffFoncC[n];
    return Combine(gSetup.func_operation[k], a, b) + gSetup.coeffFoncB[n];
}

// Below the range, or not a number: 0; above it: 65535.
uint16_t WordOf(int n, float value) {
    return ClampedCode((value - gScaleBottom[n]) * 65536.0f / (gScaleTop[n] - gScaleBottom[n]));
}

}  // namespace

void ComputeFunctionChannels(uint16_t* frame) {
    if (gSetup.AnalysisMode == 1) return;
    for (int k = 0; k < kFunctionChannelCount; ++k) {
        const int n = kFunctionChannelFirst + k;
        frame[n] = WordOf(n, FunctionValue(frame, k));
    }
}
