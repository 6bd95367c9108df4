// The live-values server: a client sends "GET" and receives the 864 bytes
// of the live-values block, as often as it asks, one client at a time.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// The listening socket (-1 when none).
extern SharedWord<int> gLiveListenSocket;

// Binds the instrument port (plus the port offset) on every address and
// listens with a backlog of 1. Returns 0, or -1 with nothing left open and
// errno telling why.
int OpenLiveValuesServer(int port);
uint32_t LiveValuesThread(void* arg);
// Accepts one client and serves it until it closes, goes idle or the
// instrument shuts down.
void ServeLiveValuesClient();
// Serves the requests of one connected client; returns when it ends.
void ServeLiveValuesConnection(int client);
