// A hook header: the one call the runs and the printouts make up into the
// menus, to lay out and present the drawn menu screen again once a stored
// run's memory screen is waiting or a printout has ended. The menus
// register RefreshMenuScreen at start-up, before any run starts; until then,
// and after a registration of nullptr, the call does nothing.
#pragma once

using MenuRefresh = void (*)();

void RegisterMenuRefresh(MenuRefresh refresh);
void RequestMenuRefresh();
