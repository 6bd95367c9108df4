// The forty function channels 204..243, each computed from one or two
// channels of the same frame wherever a frame is shown or tested; they are
// never stored in acquisition memory.
#pragma once
#include <cstdint>

// Words of a frame: channels 0..243, then the logic word.
constexpr int kFunctionFrameWords = 245;

// Rewrites frame[204..243] from the slots they read, in index order, so a
// source that is a function channel of lower number is read recomputed.
// A word w of channel c stands for w x (top - bottom) / 65536 + bottom of
// c's range. Nothing is done in analysis mode.
void ComputeFunctionChannels(uint16_t* frame);
