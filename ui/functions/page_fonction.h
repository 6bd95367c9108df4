// The function-channel page (page id 7): the forty function channels
// (FA1 .. FJ4) four at a time, those of one module letter, with their name,
// formula, range, zero, limits and thresholds; a touch edits the setting.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "ui/shell/custom_user_control.h"

// The group shown: function channels 204 + 4g .. 204 + 4g + 3.
extern int32_t gFunctionPageGroup;

// Table positions of grdFonctions's children.
constexpr int kFunctionHeadFirst = 48;
constexpr int kFunctionDotFirst = 52;
constexpr int kFunctionCellFirst = 70;
constexpr int kFunctionTableChildren = 103;
// The smallest span a limit entry leaves on a function channel.
constexpr float kFunctionMinimumSpan = 0.001f;

// The group a paging button leads to from group, with moduleCount modules.
int FunctionGroupAfter(int group, bool right, int moduleCount);
// The formula cell of function channel index k (0..39): "a Voie A1 + b
// Voie A2 + c".
void FormatFunctionFormula(int k, char* text, size_t size);
// The span and centre a limit entered as v gives, the other limit kept,
// the span never below kFunctionMinimumSpan (a maximum below the minimum
// puts the minimum that span below it).
void FunctionSpanForLimit(bool maximum, float v, float span, float centre, int8_t zeroPercent, float* newSpan,
                          float* newCentre);

CustomUserControl* MakePageFonction(const struct UserControlClass& type);
