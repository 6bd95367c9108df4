// A colour word edited as three percentages of full scale, as the colour
// editor's items and the command link's colour commands give them.
#pragma once
#include <cstdint>

enum ColourField : int { kColourBlue = 0, kColourGreen = 1, kColourRed = 2 };

// percent in the order blue, green, red. A value above 200 (a step below 0
// that wrapped) becomes 0, one above 100 becomes 100; each field of *colour
// (red in bits 0-7, green 8-15, blue 16-23) becomes percent x 255 / 100.
void ApplyColourPercentages(const uint8_t percent[3], uint32_t* colour);
// A field of a colour word in per cent of full scale (integer division).
int32_t ColourFieldPercent(uint32_t colour, ColourField field);
