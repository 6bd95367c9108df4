// The home page: the instrument's main menu of set-up, display and
// recording buttons, the model's multimeter bargraph and the status bar.
#pragma once

class CustomUserControl;
struct UserControlClass;

CustomUserControl* MakePageHome(const UserControlClass& type);

// Shows the chart page of the display view: the stored records on the
// F(t) page while file playback is on in power analysis.
void ShowChartPage();
