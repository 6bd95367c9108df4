#include "menus/legacy_page_placeholders.h"

// Stand-ins: the pages themselves come with the channel and trace-screen
// menus.
void BuildChannelMenuPage() {}
void ShowChannelsOnOffPage() {}
void ShowTraceScreenMenu() {}
void ShowMemoryReplayPage() {}
void ShowMainMenu() {}
