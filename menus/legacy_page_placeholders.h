// Pages of the drawn screen that other menu pages open but that are built
// apart: until they are, each is a named stand-in that builds nothing.
#pragma once

// The channel page (menu screen 4) of gActiveChannel.
void BuildChannelMenuPage();
// The channel and function on/off page of the toolbar.
void ShowChannelsOnOffPage();
// The trace-screen menu of the toolbar's display button.
void ShowTraceScreenMenu();
// The stored-run replay page of the toolbar.
void ShowMemoryReplayPage();
// The main menu page that a touch on the start screen opens.
void ShowMainMenu();
