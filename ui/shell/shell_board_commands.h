// The board socket's `page N` and `popup N`: the rig's way to any screen,
// carried out on the user-interface thread through the page switch and the
// pop-up factory.
#pragma once

void RegisterShellBoardCommands();
