#include "runtime/version_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/instrument_locks.h"
#include "display/chart_paper.h"
#include "core/file_layer.h"
#include "storage/recorder.h"

char gVersionBanner[32] = "VESKOR QES580 version ";
char gMakerName[16] = "";
char gModelName[10] = "";
char gFlashVersion = '0';

namespace {

// Copies at most max - 1 characters and always ends the text: the version
// texts are cut to their fields, as the instrument always did.
void CopyText(char* to, size_t max, const std::string& from) {
    const size_t length = std::min(from.size(), max - 1);
    memcpy(to, from.data(), length);
    to[length] = '\0';
}

}  // namespace

void BuildVersionBanner() {
    memset(gVersionBanner, 0, sizeof gVersionBanner);
    DataFileHandle file = nullptr;
    if (OpenDataFile("\\FlashDisk\\name.dat", 0, &file) != 0) return;
    // The file is read as the instrument always did; its content is not used.
    std::vector<char> scratch(5000);
    uint32_t read = 0;
    ReadFileBlock(file, scratch.data(), static_cast<uint32_t>(scratch.size()), &read);
    CloseDataFile(&file);
    gEditionSuffix[0] = '\0';
    CopyText(gMakerName, sizeof gMakerName, "VESKOR");
    CopyText(gModelName, sizeof gModelName, gTenChannelVariant == 1 ? "QES560" : "QES580");
    CopyText(gVersionBanner, sizeof gVersionBanner, std::string(gMakerName) + " " + gModelName + " version:");
}

void ReadFlashVersionFile() {
    DataFileHandle file = nullptr;
    gFlashVersion = '0';
    if (OpenDataFile("\\FlashDisk\\Versflash.txt", 1, &file) != 0) return;
    char first = '0';
    uint32_t read = 0;
    if (ReadFileBlock(file, &first, 1, &read) == 0 && read == 1) gFlashVersion = first;
    CloseDataFile(&file);
}

void BuildIdentityText() {
    char version[kFirmwareVersionSize];
    FormatFirmwareVersion(version);
    const std::string banner = std::string(gVersionBanner, strnlen(gVersionBanner, sizeof gVersionBanner)).substr(0, 49);
    CopyText(gRecorderIdentity, sizeof gRecorderIdentity, banner + version);
}

uint16_t ComputeExecutableChecksum() {
    DataFileHandle file = nullptr;
    if (OpenDataFile("\\FlashDisk\\qes50.exe", 1, &file) != 0) return 0;
    std::vector<uint8_t> block(10000);
    uint32_t sum = 0;
    uint32_t read = 0;
    while (ReadFileBlock(file, block.data(), static_cast<uint32_t>(block.size()), &read) == 0 && read > 0) {
        for (uint32_t i = 0; i < read; ++i) sum += block[i];
    }
    CloseDataFile(&file);
    return static_cast<uint16_t>(sum);
}

// The version block is drawn on the legacy text layer, which paints
// nothing; what remains is the refresh countdown of the drawn screen.
void ShowVersionScreen() { gLegacyRefreshCountdown = 10; }
