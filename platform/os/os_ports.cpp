#include "platform/os/os_ports.h"

namespace {
int gPortOffset = 0;  // set once at start, before any thread
}

void OsSetPortOffset(int offset) { gPortOffset = offset; }
int OsPortOffset() { return gPortOffset; }
