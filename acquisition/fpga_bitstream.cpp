#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acquisition/fpga_bringup.h"
#include "core/system_utils.h"
#include "platform/board/board.h"
#include "platform/board/board_spi.h"
#include "platform/os/os_time.h"
#include "core/file_layer.h"

const char kBitstreamPath[] = "\\flashdisk\\xcqes580.bit";

namespace {

constexpr int kSpiPinFunction = 1;
const int kSpiPins[] = {88, 92};
constexpr int kSpiWordBits = 32;
constexpr uint32_t kSpiClockSetting = 13000;
constexpr int kSpiMode = 0;
constexpr size_t kHeaderPreamble = 13;

// Whole-file buffer of one operation.
uint8_t* gBitstreamBuffer = nullptr;
uint32_t gBitstreamSize = 0;

bool ReadWholeFile(DataFileHandle* file) {
    const int64_t size = GetDataFileSize(*file);
    if (size < 0 || size > UINT32_MAX) return false;
    if (ReallocateBlock(&gBitstreamBuffer, size > 0 ? static_cast<size_t>(size) : 1) == 0) return false;
    uint32_t read = 0;
    if (ReadFileBlock(*file, gBitstreamBuffer, static_cast<uint32_t>(size), &read) != 0) return false;
    gBitstreamSize = read;
    return true;
}

bool LoadWholeFile() {
    DataFileHandle file = nullptr;
    if (OpenDataFile(kBitstreamPath, 1, &file) != 0) return false;
    const bool read = ReadWholeFile(&file);
    CloseDataFile(&file);
    if (!read) FreeAndClear(&gBitstreamBuffer);
    return read;
}

// The FPGA asks for data once it has cleared its configuration memory.
bool WaitForFpgaReady() {
    for (int poll = 0; poll < kFpgaReadyPollLimit; ++poll) {
        if (BoardReadPin(kPinFpgaReady) != 0) return true;
        OsSleep(1);
    }
    return false;
}

bool WaitForSpiTransmitEmpty() {
    const uint64_t start = OsUptimeMs();
    while ((BoardSpiStatus(kFpgaSpiPort) & kSpiStatusTxEmpty) == 0) {
        if (OsUptimeMs() - start > kSpiTransmitTimeoutMs) return false;
    }
    return true;
}

// Most significant byte first; the last word of a file whose size is not a
// multiple of 4 is filled with 0xFF, the configuration port's idle pattern.
uint32_t BitstreamWord(uint32_t at) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t byte = at + i < gBitstreamSize ? gBitstreamBuffer[at + i] : 0xFF;
        word = word << 8 | byte;
    }
    return word;
}

// A port that stays busy or refuses a word ends the load; the version read
// afterwards tells the outcome.
void SendBitstream() {
    for (uint32_t at = 0; at < gBitstreamSize; at += 4) {
        if (!WaitForSpiTransmitEmpty()) return;
        if (!BoardSpiWrite(kFpgaSpiPort, BitstreamWord(at))) return;
    }
}

void PrepareConfigurationPort() {
    for (int pin : kSpiPins) BoardSetPinAlternateFunction(pin, kSpiPinFunction, kGpioOutput);
    BoardSpiInit(kFpgaSpiPort, kSpiWordBits, kSpiClockSetting, kSpiMode);
    // The SPI controllers' own registers are reached through BoardSpiStatus
    // on the host: there is nothing to map.
    BoardSetPinDirection(kPinFpgaProgram, kGpioOutput);
    BoardSetPinDirection(kPinFpgaReady, kGpioInput);
}

// Copies one header field's text (key, 16-bit length, text), at most
// size - 1 bytes; returns the position after the field, or 0 past the end.
size_t HeaderField(size_t at, char key, char* out, size_t size) {
    if (at + 3 > gBitstreamSize || gBitstreamBuffer[at] != static_cast<uint8_t>(key)) return 0;
    const size_t length = gBitstreamBuffer[at + 2];  // texts are shorter than 256 bytes
    const size_t text = at + 3;
    if (text + length > gBitstreamSize) return 0;
    if (out != nullptr && size > 0) {
        size_t copied = 0;
        while (copied < length && copied + 1 < size && gBitstreamBuffer[text + copied] != 0) {
            out[copied] = static_cast<char>(gBitstreamBuffer[text + copied]);
            ++copied;
        }
        out[copied] = '\0';
    }
    return text + length;
}

void BuildDateText(char* out, size_t size) {
    char date[256] = "";
    char time[256] = "";
    size_t at = HeaderField(kHeaderPreamble, 'a', nullptr, 0);
    if (at != 0) at = HeaderField(at, 'b', nullptr, 0);
    if (at != 0) at = HeaderField(at, 'c', date, sizeof date);
    if (at != 0) HeaderField(at, 'd', time, sizeof time);
    snprintf(out, size, "%s %s", date, time);
}

}  // namespace

void LoadFpgaBitstream() {
    DataFileHandle probe = nullptr;
    if (OpenDataFile(kBitstreamPath, 1, &probe) != 0) {
        gFpgaNotLoaded = 1;
        gNoFpga = 1;
        return;
    }
    CloseDataFile(&probe);
    BoardSetPinDirection(kPinFpgaDone, kGpioInput);
    if (BoardReadPin(kPinFpgaDone) == 1) return;  // configured already
    PrepareConfigurationPort();
    if (!LoadWholeFile()) return;
    BoardWritePin(kPinFpgaProgram, 0);
    BoardWritePin(kPinFpgaProgram, 1);
    if (WaitForFpgaReady()) SendBitstream();
    FreeAndClear(&gBitstreamBuffer);
}

void GetBitstreamDateText(char* out, size_t size) {
    if (out == nullptr || size == 0 || !LoadWholeFile()) return;
    BuildDateText(out, size);
    FreeAndClear(&gBitstreamBuffer);
}
