// Screen capture to a numbered BMP file: on the USB key's root when a key
// is present, else in "\SD card\FolderBMP", one number above the highest
// capture found there ("BMP0000.bmp" first).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The highest capture number found by the last search; -1 before it.
extern int16_t gLastBmpNumber;

// Numbers have four digits: a capture past this one is refused.
constexpr int kLastBmpNumber = 9999;
constexpr size_t kCapturePathSize = 128;

// Raises gLastBmpNumber to the highest number of the names "BMPnnnn.bmp" in
// the folder (the extension without regard to case, "BMP" exactly, the
// number read from at most four characters); never lowers it.
void FindLastBmpNumber(const char* folder);

// Writes the screen as painted now (brought up to date first) as an
// uncompressed 32-bit BMP, rows bottom-up. 1 when the whole file was
// written, else 0, and then no file of that name is left.
int SaveScreenToBmp(const char* path);

// The media a capture is written to.
constexpr uint8_t kMediumSdCard = 0;
constexpr uint8_t kMediumUsbKey = 1;

// The capture sequence without its message: 1 with the file's instrument
// path in path, or 0 with the medium that failed (0 the SD card, 1 the USB
// key) in *medium. A capture past number 9999 fails and writes nothing.
int CaptureScreenToPath(char path[kCapturePathSize], uint8_t* medium);

// The text the error window shows after a failed capture on that medium.
std::string CaptureErrorText(uint8_t medium);

// The capture with its message window, and the board socket's `capture`:
// ui/shell/capture_window.h.
