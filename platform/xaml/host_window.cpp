#include "platform/xaml/host_window.h"

#include "platform/os/os_message_queue.h"
#include "platform/os/os_sync.h"

struct HostWindow {
    OsMessageQueue* queue = nullptr;
    HostWindowHook hook = nullptr;
    void* context = nullptr;
    bool quit = false;
    int quitCode = 0;
};

HostWindow* HostCreateWindow(HostWindowHook hook, void* context) {
    HostWindow* window = new HostWindow;
    window->queue = OsCreateMessageQueue();
    window->hook = hook;
    window->context = context;
    return window;
}

void HostDestroyWindow(HostWindow* window) {
    if (!window) return;
    OsDestroyMessageQueue(window->queue);
    delete window;
}

bool HostPostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return false;
    return OsPostMessage(window->queue, OsMessage{message, wParam, lParam});
}

namespace {

void Dispatch(HostWindow* window, const OsMessage& message) {
    bool handled = false;
    if (window->hook) {
        window->hook(window->context, window, message.message, message.wParam, message.lParam, &handled);
    }
    // Nothing of the default processing is needed while the window has no
    // content of its own.
}

}  // namespace

int HostRunMessageLoop(HostWindow* window) {
    while (!window->quit) {
        OsMessage message{};
        if (!OsGetMessage(window->queue, &message, kOsInfinite)) break;
        Dispatch(window, message);
    }
    return window->quitCode;
}

int HostDispatchPending(HostWindow* window) {
    int count = 0;
    OsMessage message{};
    while (!window->quit && OsGetMessage(window->queue, &message, 0)) {
        Dispatch(window, message);
        ++count;
    }
    return count;
}

void HostQuitLoop(HostWindow* window, int code) {
    window->quit = true;
    window->quitCode = code;
}
