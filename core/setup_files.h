// The setup file "qes580.cnf" and the state file "qes580.bbb".
#pragma once

// Loads, validates and keeps the setup and the saved state of the last run.
void LoadStartupSettings();
// Saves the application configuration when changed, the setup file, the
// state file and the usage counters, then flushes the flash store.
void SaveAllSettings();
// Keeps the old setup as "\SETUP_ERROR.cnf" on the SD card before a reset.
void SaveSetupErrorSnapshot();
