// The handlers of the command nodes, bound by node index. Every node a
// command can reach has its family's handlers; the nodes none reaches (a
// path repeated after an earlier node that the search finds first: 41, 199,
// 210, 211; a pathless node no reply list names: 116, 141) keep the context
// error, so that nothing is ever accepted silently.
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

// Error 14, nothing changed, nothing printed.
void RemoteContextError();
