// The logic trace band: how many of the sixteen logic inputs are drawn, how
// high, in which colour, and the text form of the logic word.
#pragma once
#include <cstdint>

constexpr int kLogicInputs = 16;

// The height setting (setup byte 18,934) brought into 3..the layout's
// maximum, then the count applied.
void ApplyLogicTraceHeight();
// The count (setup byte 110) brought into 1..16 and the trace height
// recomputed from it.
void ApplyLogicChannelCount();
// The colour of logic trace n (0..15): the grid colour where its own colour
// equals the background, so that no trace is drawn invisibly.
uint32_t GetLogicTraceColour(int n);
// Sixteen '0'/'1' characters of the latest logic word, input 1 first, then
// a NUL; out holds at least 17 bytes.
void FormatLogicInputBits(char* out);
