// The channel overview (page 6): ten channels at a time, one setting a
// row, and a touch on a cell to change it through the keyboard, the keypad
// or the setting's own window.
#pragma once
#include <cstdint>
#include <string>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kChannelOverviewPage = 6;
constexpr int kOverviewColumns = 10;
constexpr int kOverviewRows = 11;
constexpr int kOverviewSpecialGroup = 20;

// The group of ten channels shown: 0..19 inputs 1-10 or 11-20 of modules A
// to J, 20 the special channels K1-K4. Kept from one visit to the next.
extern int32_t gOverviewGroup;
// The channel whose averaging code the sampling-period window edits.
extern uint8_t gSamplingDialogChannel;

// Table positions of grdVoies's children.
constexpr int kOverviewHeadFirst = 110;
constexpr int kOverviewDotFirst = 120;
constexpr int kOverviewCellFirst = 130;
constexpr int kOverviewLeftButton = 240;
constexpr int kOverviewLeftCaptionFirst = 252;
constexpr int kOverviewRightButton = 263;
constexpr int kOverviewRightCaptionFirst = 275;
constexpr int kOverviewChildCount = 309;

// The group a paging button leads to from group, with moduleCount modules
// found and the ten-input model when tenInputs.
int OverviewGroupAfter(int group, bool right, int moduleCount, bool tenInputs);
// The smallest span a maximum or minimum entry leaves, by channel type.
float MinimumSpanOfType(uint8_t type);
// The top and bottom of a channel's chart from its span, centre and zero
// position, in single precision.
float ShownMaximum(float span, float centre, int8_t zeroPercent);
float ShownMinimum(float span, float centre, int8_t zeroPercent);
// The span and centre that put the top at v and keep the bottom (or, for
// a minimum, put the bottom at v and keep the top).
void SpanForMaximum(float v, float span, float centre, int8_t zeroPercent, float minimumSpan, float* newSpan,
                    float* newCentre);
void SpanForMinimum(float v, float span, float centre, int8_t zeroPercent, float minimumSpan, float* newSpan,
                    float* newCentre);
// The texts of the table's cells for a channel 0..203, in the language shown.
std::u16string OverviewTypeText(int channel);
std::u16string OverviewFunctionText(int channel);

CustomUserControl* MakePageVoie(const UserControlClass& type);
