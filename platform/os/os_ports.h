// The instrument reasons about its own port numbers; the host may run it
// with every port moved by an offset (an unprivileged user, parallel tests).
#pragma once

void OsSetPortOffset(int offset);
int OsPortOffset();
inline int OsHostPort(int instrumentPort) { return instrumentPort + OsPortOffset(); }
