// The handlers of the command nodes, bound by node index: every node is
// listed by its command family, the few no command reaches among them.
#pragma once
#include <array>

#include "remote/command_table.h"

struct RemoteNodeHandlers {
    void (*set)();
    void (*query)();
};

// A node and the handlers bound to it; each command family lists its own.
struct RemoteBoundNode {
    int node;
    RemoteNodeHandlers handlers;
};

extern const std::array<RemoteNodeHandlers, kRemoteNodeCount> gRemoteNodeHandlers;
