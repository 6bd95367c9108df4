// A hook header: the one call the menus make up into the command link, to
// give the instrument back to local control when the menu's return-to-local
// item is taken or a soft key is touched. The link registers ReturnToLocal
// at start-up, before any key or touch is read; until then, and after a
// registration of nullptr, the call does nothing.
#pragma once

using LocalModeReturn = void (*)();

void RegisterLocalModeReturn(LocalModeReturn giveBack);
void ReturnLinkToLocal();
