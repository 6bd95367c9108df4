// A hook header: the WLAN service's one call up into the user interface,
// the state of a connection (its notification code) that the WLAN window
// shows. The window registers its hand-over at start-up, before the service
// can notify; until then, and after a registration of nullptr, a state goes
// nowhere and the call answers false.
#pragma once
#include <cstdint>

using WlanStatePost = bool (*)(uint32_t code);

void RegisterWlanStatePost(WlanStatePost post);
// From any thread (the service's own among them).
bool PostWlanConnectionState(uint32_t code);
