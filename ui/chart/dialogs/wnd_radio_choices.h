// The radio-choice display windows: the chart's time per division (pop-up
// 36), the paper speed (46), the interval of the text paper output (47) and
// the side of the bargraph's maximum (4). Each stores the choice at once;
// the time-base window closes on it, the others on their exit button.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kTimeBaseWindow = 36;
constexpr int32_t kPaperSpeedWindow = 46;
constexpr int32_t kTextIntervalWindow = 47;
constexpr int32_t kBargraphOptionWindow = 4;

// The first code of each list: radio button i stands for base + i.
constexpr int32_t kTimeBaseFirstCode = 25;
constexpr int32_t kPaperSpeedFirstCode = 5;
constexpr int32_t kTextIntervalFirstCode = 28;

// The caption of a radio button of the text-interval window: the interval
// its code selects; empty outside codes 28 to 39.
const char* TextIntervalCaption(int32_t code);

CustomUserControl* MakeWndVitesseReticule(const UserControlClass& type);
CustomUserControl* MakeWndVitessePapier(const UserControlClass& type);
CustomUserControl* MakeWndVitesseTexte(const UserControlClass& type);
CustomUserControl* MakeWndOption(const UserControlClass& type);
