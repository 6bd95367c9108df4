// The drawn screen's main pages: the main menu column, the channel page of
// the active channel, the channel and function on/off page, the trace-screen
// menu and the stored-run replay. Each page fills the menu tables and picks
// its own selection record; nothing in the instrument opens them.
#pragma once
#include <cstdint>

#include "menus/menu_model.h"

// Rows of the channel page: its items from the first shown row, then the
// two arrows that move the first shown row.
constexpr int kChannelPageShownItems = kMenuRows - 2;
// Set by a request to show the live traces; "Visu direct" clears it.
extern uint8_t gDirectViewRequest;
// Flips at each main-menu call; the calls that set it open screen 6.
extern uint8_t gMainMenuToggle;

// The channel page (menu screen 4) of gActiveChannel: the edit values taken
// from the channel's setup, its items from the first shown row, the frame.
void BuildChannelMenuPage();
// One column per group of eleven installed channels, then the function
// channels; each row keys its channel's membership of the recorded set.
void ShowChannelsOnOffPage();
// The row's channel (row + count - 2 of its item) in or out of the
// recorded set.
void OnChannelsOnOffRow();
// "Visu direct": the live traces again and the trace screen's main column.
void ShowTraceScreenMenu();
// "Sortie mémoire": the stored acquisition on the trace screen with the
// blocks-and-files column.
void ShowMemoryReplayPage();
// The main column (menu screen 1, or 6 every other call).
void ShowMainMenu();
