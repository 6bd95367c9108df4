#include "ui/shell/app.h"

#include "platform/xaml/host_window.h"
#include "runtime/host_window_hook.h"

HostWindow* volatile gMainWindow = nullptr;

namespace {

intptr_t HostHook(void*, HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                  bool* handled) {
    return MainWindowProc(nullptr, window, message, wParam, lParam, handled);
}

}  // namespace

// Until the XAML runtime exists the application is its host window alone:
// no page is loaded, the loop dispatches the window's messages.
int AppCreate(uintptr_t) {
    if (gMainWindow) return 0;
    gMainWindow = HostCreateWindow(HostHook, nullptr);
    return gMainWindow ? 0 : -1;
}

void AppShow() {}

int AppRun() {
    if (!gMainWindow) return -1;
    return HostRunMessageLoop(gMainWindow);
}
