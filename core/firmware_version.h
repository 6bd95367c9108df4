// The firmware version text: the setup files, the link's identity, the
// setup summary and the version screens all show it, so it lies below them;
// the start-up's version texts (runtime/version_text.h) build on it.
#pragma once
#include <cstddef>
#include <cstdint>

extern const char gFirmwareVersion[];
extern char gEditionSuffix[32];
extern uint8_t gProductionTest;

// Callers give the version text a buffer of at least this size; the text
// is cut to fit it.
constexpr size_t kFirmwareVersionSize = 50;
// Writes the version text: the firmware version, " TST_PROD" on a
// production-test start, then the edition suffix.
void FormatFirmwareVersion(char* buffer);
void AppendEditionSuffix(const char* suffix);
