// What the board socket's `status` tells of the running instrument.
#pragma once

// Registers the instrument's fields with the board socket.
void RegisterInstrumentStatus();
// Start-up is over: the user-interface loop is about to run.
void MarkStartupComplete();
bool StartupComplete();
