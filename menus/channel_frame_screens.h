// Drawers of the drawn screen: the channel frame at the top of the channel
// page and the two numeric screens, tiles or lines, of the recorded
// channels with their present values. Only the channel frame is called,
// from the channel page; the numeric screens are called by nothing.
#pragma once
#include <cstddef>
#include <cstdint>

void DrawChannelLabel(int channel);
void SelectLabelFont();
void DrawChannelFrame();
// The value of the channel drawn as its mark in a column as wide as the
// widest mark, the sign or a gap as wide as '-', then digits and unit cut at
// rightEdge.
void DrawChannelValueCell(int channel, int rightEdge);
void RedrawActiveChannelValue();

// The tiles of the numeric screen: one a recorded channel, one more for the
// logic inputs when they are recorded (channel 244).
constexpr int kMaxNumericTiles = 245;
struct NumericScreenLayout {
    int tiles;
    int columns;
    int fontHeight;
    uint8_t channel[kMaxNumericTiles];
};
extern NumericScreenLayout gNumericScreen;
void BuildNumericScreen();
void RefreshNumericScreen();
// The 16 logic inputs as '0'/'1', least significant first; a blank stands
// for the half-character gap after each group of four. 20 bytes at least.
void FormatLogicInputBits(char* buffer, uint16_t word);
// The label and the value of a channel for the value lists (the analysis
// item's text in power analysis); buffer of at least 40 bytes.
void FormatLabelAndValue(char* buffer, size_t size, int channel);
