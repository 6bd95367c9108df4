#include "platform/xaml/host_window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/os/os_message_queue.h"
#include "platform/os/os_sync.h"

struct HostWindow {
    OsMessageQueue* queue = nullptr;
    HostWindowHook hook = nullptr;
    void* context = nullptr;
    std::atomic<bool> quit{false};  // read by HostInvoke from any thread
    int quitCode = 0;
    // The thread that last ran the loop: the user-interface thread.
    std::atomic<std::thread::id> loopThread{};
};

namespace {

// A HostInvoke call travels as a message of its own, never seen by the hook.
// The number lies outside the ranges the program posts; the cookie keeps a
// stray post of that number from being taken for a call.
constexpr uint32_t kInvokeMessage = 0xBFF0u;
constexpr uintptr_t kInvokeCookie = 0x1A7E5EEDu;

// Shared by the caller and the queued message, so that either may be the
// last to let go of it.
struct InvokeCall {
    enum class State { Queued, Running, Done, Dropped };
    std::mutex lock;
    std::condition_variable finished;
    State state = State::Queued;
    void (*fn)(void* context) = nullptr;
    void* context = nullptr;
};

using InvokeHolder = std::shared_ptr<InvokeCall>;

bool IsInvoke(const OsMessage& message) {
    return message.message == kInvokeMessage && message.wParam == kInvokeCookie;
}

std::unique_ptr<InvokeHolder> TakeHolder(const OsMessage& message) {
    return std::unique_ptr<InvokeHolder>(reinterpret_cast<InvokeHolder*>(message.lParam));
}

// A caller that has given up has marked its call Dropped: it is not run.
void RunInvoke(const OsMessage& message) {
    std::unique_ptr<InvokeHolder> holder = TakeHolder(message);
    InvokeCall& call = **holder;
    {
        std::lock_guard<std::mutex> guard(call.lock);
        if (call.state != InvokeCall::State::Queued) return;
        call.state = InvokeCall::State::Running;
    }
    call.fn(call.context);
    std::lock_guard<std::mutex> guard(call.lock);
    call.state = InvokeCall::State::Done;
    call.finished.notify_all();
}

void DropInvoke(const OsMessage& message) {
    std::unique_ptr<InvokeHolder> holder = TakeHolder(message);
    InvokeCall& call = **holder;
    std::lock_guard<std::mutex> guard(call.lock);
    if (call.state == InvokeCall::State::Queued) call.state = InvokeCall::State::Dropped;
    call.finished.notify_all();
}

}  // namespace

HostWindow* HostCreateWindow(HostWindowHook hook, void* context) {
    HostWindow* window = new HostWindow;
    window->queue = OsCreateMessageQueue();
    window->hook = hook;
    window->context = context;
    return window;
}

void HostDestroyWindow(HostWindow* window) {
    if (!window) return;
    // Calls still queued are answered as not run rather than left to time out.
    OsMessage message{};
    while (OsGetMessage(window->queue, &message, 0)) {
        if (IsInvoke(message)) DropInvoke(message);
    }
    OsDestroyMessageQueue(window->queue);
    delete window;
}

bool HostPostMessage(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return false;
    return OsPostMessage(window->queue, OsMessage{message, wParam, lParam});
}

namespace {

void Dispatch(HostWindow* window, const OsMessage& message) {
    if (IsInvoke(message)) {
        RunInvoke(message);
        return;
    }
    bool handled = false;
    if (window->hook) {
        window->hook(window->context, window, message.message, message.wParam, message.lParam, &handled);
    }
    // Nothing of the default processing is needed while the window has no
    // content of its own.
}

}  // namespace

int HostRunMessageLoop(HostWindow* window) {
    window->loopThread = std::this_thread::get_id();
    while (!window->quit) {
        OsMessage message{};
        if (!OsGetMessage(window->queue, &message, kOsInfinite)) break;
        Dispatch(window, message);
    }
    return window->quitCode;
}

int HostDispatchPending(HostWindow* window) {
    window->loopThread = std::this_thread::get_id();
    int count = 0;
    OsMessage message{};
    while (!window->quit && OsGetMessage(window->queue, &message, 0)) {
        Dispatch(window, message);
        ++count;
    }
    return count;
}

void HostQuitLoop(HostWindow* window, int code) {
    window->quitCode = code;
    window->quit = true;
}

bool HostInvoke(HostWindow* window, void (*fn)(void* context), void* context, uint32_t timeoutMs) {
    if (!window || !fn || window->quit) return false;
    if (window->loopThread.load() == std::this_thread::get_id()) {
        fn(context);
        return true;
    }
    auto call = std::make_shared<InvokeCall>();
    call->fn = fn;
    call->context = context;
    auto* holder = new InvokeHolder(call);
    if (!OsPostMessage(window->queue, OsMessage{kInvokeMessage, kInvokeCookie, reinterpret_cast<intptr_t>(holder)})) {
        delete holder;
        return false;
    }
    std::unique_lock<std::mutex> guard(call->lock);
    auto settled = [&call] {
        return call->state == InvokeCall::State::Done || call->state == InvokeCall::State::Dropped;
    };
    if (timeoutMs == kOsInfinite) {
        call->finished.wait(guard, settled);
    } else {
        call->finished.wait_for(guard, std::chrono::milliseconds(timeoutMs), settled);
    }
    if (call->state == InvokeCall::State::Queued) call->state = InvokeCall::State::Dropped;
    // Once begun, fn may be using context: the caller waits for its end.
    call->finished.wait(guard, [&call] { return call->state != InvokeCall::State::Running; });
    return call->state == InvokeCall::State::Done;
}
