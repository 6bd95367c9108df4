// The chart font a factory unit carries on its flash disk ("police.bin"):
// one glyph for each code from 32 to 255 of code page 437, 64 bytes each,
// 16 little-endian 32-bit words, one per column along the paper, bit k of a
// word being head dot k.
#pragma once
#include <cstdint>
#include <string>

constexpr char kBoardPrinterFontPath[] = "\\FlashDisk\\police.bin";
constexpr int kPrinterFontFirstCode = 32;
constexpr int kPrinterFontGlyphs = 256 - kPrinterFontFirstCode;
constexpr int kPrinterFontColumns = 16;
constexpr int kPrinterFontDots = 32;

// The whole file, drawn from the DejaVu Sans Mono face. The dots count from
// a glyph's foot to its top: dot 0 is the paper edge where a trace's lowest
// value lies, so that a label reads upright beside the traces, the first
// rows of the paper on its left. Empty when the face cannot be drawn.
std::string BoardRenderPrinterFont();
