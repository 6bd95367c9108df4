// The logic-diagram window (pop-up 35): the logic diagram's place and
// height and the number of chart screens; every change is stored at once.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

// The screens a count may reach with recorded channels: at most one a
// channel, at least 1, never above the chart's 10.
int MaxChartScreens(int recordedChannels);

CustomUserControl* MakeWndDiagramme(const UserControlClass& type);
