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

// A node and its handlers, as the families list them for the binding.
struct BoundNode {
    int node;
    RemoteNodeHandlers handlers;
};

extern const std::array<RemoteNodeHandlers, kRemoteNodeCount> gRemoteNodeHandlers;

// The placeholder: error 14, nothing changed, nothing printed.
void RemoteContextError();
