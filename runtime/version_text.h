// The version texts: banner, firmware version, identity of the record files.
#pragma once
#include <cstddef>
#include <cstdint>

extern char gVersionBanner[32];
extern char gMakerName[16];
extern char gModelName[10];
extern const char gFirmwareVersion[];
extern char gEditionSuffix[32];
extern uint8_t gProductionTest;
extern char gFlashVersion;

void BuildVersionBanner();
void ReadFlashVersionFile();
void BuildIdentityText();
// Callers give the version text a buffer of at least this size; the text
// is cut to fit it.
constexpr size_t kFirmwareVersionSize = 50;
// Writes the version text: the firmware version, " TST_PROD" on a
// production-test start, then the edition suffix.
void FormatFirmwareVersion(char* buffer);
void AppendEditionSuffix(const char* suffix);
uint16_t ComputeExecutableChecksum();
void ShowVersionScreen();
