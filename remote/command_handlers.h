// The handlers of the command nodes, bound by node index. A node whose
// command family is not built answers the context error through one shared
// placeholder, so that no command is ever accepted silently.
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

// The placeholder: error 14, nothing changed, nothing printed.
void RemoteContextError();
