// Settings of the operating system's own services, written at start-up.
#pragma once

// Returns 0, or 1 when a registry key cannot be opened or written.
int ConfigureWebRoots();
void ConfigureShellSettings();
void LaunchWatchdog();
