// The version texts: the banner and the identity of the record files, built
// on the firmware version of core/firmware_version.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/firmware_version.h"

extern char gVersionBanner[32];
extern char gMakerName[16];
extern char gModelName[10];
extern char gFlashVersion;

void BuildVersionBanner();
void ReadFlashVersionFile();
void BuildIdentityText();
uint16_t ComputeExecutableChecksum();
void ShowVersionScreen();
