// The application object: creates the host window, shows it and runs its
// processing loop on the user-interface thread.
#pragma once
#include <cstdint>

struct HostWindow;

// The host window, target of every UiCommand message; null until AppCreate.
extern HostWindow* volatile gMainWindow;

int AppCreate(uintptr_t instance);
void AppShow();
// Runs the processing loop until the application ends.
int AppRun();
