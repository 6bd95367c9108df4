#include "core/setup_files.h"

// Placeholders until the setup and state files are built: nothing is read
// and nothing is written.
void LoadStartupSettings() {}
void SaveAllSettings() {}
void SaveSetupErrorSnapshot() {}
