#include "platform/xaml/host_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/os_message_queue.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "platform/xaml/window_messages.h"

struct HostTimer {
    uint32_t periodMs = 1;
    HostTimerProc proc = nullptr;
    uint64_t dueMs = 0;
    // Tells a timer re-armed during a pass from the one the pass found due.
    uint64_t generation = 0;
};

struct HostWindow {
    OsMessageQueue* queue = nullptr;
    HostWindowHook hook = nullptr;
    void* context = nullptr;
    // Set before the loop runs; called on the loop's thread only.
    HostWindowHook defaultHandler = nullptr;
    void* defaultContext = nullptr;
    std::atomic<bool> quit{false};  // read by HostInvoke from any thread
    std::atomic<int> quitCode{0};
    // The thread that last ran the loop: the user-interface thread.
    std::atomic<std::thread::id> loopThread{};

    // Timers and the frame are set from any thread.
    std::mutex lock;
    std::map<uint32_t, HostTimer> timers;
    uint64_t lastGeneration = 0;
    HostFrameCallback frame = nullptr;
    void* frameContext = nullptr;
    uint32_t framePeriodMs = 0;
    uint64_t nextFrameMs = 0;
    // What the last frame said: it wants the next one whatever is asked.
    bool framesGoOn = true;
    // Tells the callback set during a frame from the one that ran it.
    uint64_t frameGeneration = 0;
    // Asked for since the last frame began (HostRequestFrame, any thread).
    std::atomic<bool> frameWanted{true};
};

namespace {

// A HostInvoke call travels as a message of its own, never seen by the hook.
// The number lies outside the ranges the program posts; the cookie keeps a
// stray post of that number from being taken for a call.
constexpr uint32_t kInvokeMessage = 0xBFF0u;
constexpr uintptr_t kInvokeCookie = 0x1A7E5EEDu;
// Wakes a waiting loop so that it looks at its timers and its quit flag
// again; never seen by the hook either.
constexpr uint32_t kWakeMessage = 0xBFF1u;
constexpr uintptr_t kWakeCookie = 0x3A4E0B0Bu;
// Messages dispatched in one pass of the loop before its timers run.
constexpr int kMessagesPerPass = 256;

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

bool IsWake(const OsMessage& message) { return message.message == kWakeMessage && message.wParam == kWakeCookie; }

// From the loop's own thread there is nothing to wake.
void WakeLoop(HostWindow* window) {
    if (window->loopThread.load() == std::this_thread::get_id()) return;
    OsPostMessage(window->queue, OsMessage{kWakeMessage, kWakeCookie, 0});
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

void HostSetDefaultHandler(HostWindow* window, HostWindowHook handler, void* context) {
    if (!window) return;
    window->defaultHandler = handler;
    window->defaultContext = context;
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
    if (IsWake(message)) return;
    bool handled = false;
    if (window->hook) {
        window->hook(window->context, window, message.message, message.wParam, message.lParam, &handled);
    }
    if (!handled && window->defaultHandler) {
        window->defaultHandler(window->defaultContext, window, message.message, message.wParam, message.lParam,
                               &handled);
    }
}

// The wait until the next timer or frame is due; kOsInfinite without either.
uint32_t WaitTime(HostWindow* window, uint64_t now) {
    std::lock_guard<std::mutex> guard(window->lock);
    uint64_t next = UINT64_MAX;
    for (const auto& [id, timer] : window->timers) next = std::min(next, timer.dueMs);
    // An idle frame waits to be asked for.
    const bool frameDue = window->framesGoOn || window->frameWanted.load();
    if (window->frame && frameDue) next = std::min(next, window->nextFrameMs);
    if (next == UINT64_MAX) return kOsInfinite;
    return next <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(next - now, kOsInfinite - 1));
}

// Each timer due at the start of the pass runs once. A procedure may kill or
// re-arm any timer, its own included: a timer killed or replaced meanwhile
// is not run in this pass.
void RunDueTimers(HostWindow* window) {
    uint64_t now = OsUptimeMs();
    std::vector<std::pair<uint32_t, uint64_t>> due;
    {
        std::lock_guard<std::mutex> guard(window->lock);
        for (const auto& [id, timer] : window->timers)
            if (timer.dueMs <= now) due.emplace_back(id, timer.generation);
    }
    for (const auto& [id, generation] : due) {
        if (window->quit) return;
        HostTimerProc proc = nullptr;
        {
            std::lock_guard<std::mutex> guard(window->lock);
            auto it = window->timers.find(id);
            if (it == window->timers.end() || it->second.generation != generation) continue;
            HostTimer& timer = it->second;
            timer.dueMs += timer.periodMs;
            if (timer.dueMs <= now) timer.dueMs = now + timer.periodMs;
            proc = timer.proc;
        }
        if (proc) {
            proc(window, id);
            continue;
        }
        bool handled = false;
        if (window->hook) window->hook(window->context, window, kWmTimer, id, 0, &handled);
    }
}

void RunFrameIfDue(HostWindow* window) {
    HostFrameCallback frame = nullptr;
    void* context = nullptr;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(window->lock);
        uint64_t now = OsUptimeMs();
        if (!window->frame || now < window->nextFrameMs) return;
        if (!window->framesGoOn && !window->frameWanted.load()) return;
        window->nextFrameMs = now + window->framePeriodMs;
        // Taken before the frame runs: what it or another thread marks from
        // now on asks for the next one.
        window->frameWanted = false;
        frame = window->frame;
        context = window->frameContext;
        generation = window->frameGeneration;
    }
    const bool goOn = frame(context);
    std::lock_guard<std::mutex> guard(window->lock);
    if (window->frameGeneration == generation) window->framesGoOn = goOn;
}

}  // namespace

int HostRunMessageLoop(HostWindow* window) {
    window->loopThread = std::this_thread::get_id();
    while (!window->quit) {
        OsMessage message{};
        if (OsGetMessage(window->queue, &message, WaitTime(window, OsUptimeMs()))) {
            Dispatch(window, message);
            // Posted messages come before timers, as on the platform this
            // stands in for: one message a pass behind a timer that takes
            // longer than its period would let the queue grow for ever (a
            // busy chart page left board calls and the quit waiting). The
            // bound keeps a flood of messages from holding timers off.
            for (int more = 1; more < kMessagesPerPass && !window->quit && OsGetMessage(window->queue, &message, 0);
                 ++more)
                Dispatch(window, message);
        }
        if (!window->quit) RunDueTimers(window);
        if (!window->quit) RunFrameIfDue(window);
    }
    return window->quitCode;
}

int HostDispatchPending(HostWindow* window) {
    window->loopThread = std::this_thread::get_id();
    int count = 0;
    OsMessage message{};
    while (!window->quit && OsGetMessage(window->queue, &message, 0)) {
        if (IsWake(message)) continue;
        Dispatch(window, message);
        ++count;
    }
    return count;
}

void HostQuitLoop(HostWindow* window, int code) {
    window->quitCode = code;
    window->quit = true;
    WakeLoop(window);
}

bool HostSetTimer(HostWindow* window, uint32_t id, uint32_t periodMs, HostTimerProc proc) {
    if (!window) return false;
    {
        std::lock_guard<std::mutex> guard(window->lock);
        HostTimer& timer = window->timers[id];
        timer.periodMs = std::max<uint32_t>(periodMs, 1);
        timer.proc = proc;
        timer.dueMs = OsUptimeMs() + timer.periodMs;
        timer.generation = ++window->lastGeneration;
    }
    WakeLoop(window);
    return true;
}

bool HostKillTimer(HostWindow* window, uint32_t id) {
    if (!window) return false;
    std::lock_guard<std::mutex> guard(window->lock);
    return window->timers.erase(id) > 0;
}

bool HostTimerPeriod(HostWindow* window, uint32_t id, uint32_t* periodMs) {
    if (!window) return false;
    std::lock_guard<std::mutex> guard(window->lock);
    auto it = window->timers.find(id);
    if (it == window->timers.end()) return false;
    if (periodMs) *periodMs = it->second.periodMs;
    return true;
}

bool HostFireTimer(HostWindow* window, uint32_t id) {
    if (!window) return false;
    HostTimerProc proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(window->lock);
        auto it = window->timers.find(id);
        if (it == window->timers.end()) return false;
        proc = it->second.proc;
    }
    if (proc) {
        proc(window, id);
        return true;
    }
    bool handled = false;
    if (window->hook) window->hook(window->context, window, kWmTimer, id, 0, &handled);
    return true;
}

bool HostLoopStarted(HostWindow* window) { return window && window->loopThread.load() != std::thread::id(); }

bool HostIsLoopThread(HostWindow* window) {
    return window && window->loopThread.load() == std::this_thread::get_id();
}

void HostSetFrameCallback(HostWindow* window, HostFrameCallback fn, void* context, uint32_t periodMs) {
    if (!window) return;
    {
        std::lock_guard<std::mutex> guard(window->lock);
        window->frame = fn;
        window->frameContext = context;
        window->framePeriodMs = std::max<uint32_t>(periodMs, 1);
        window->nextFrameMs = 0;
        window->framesGoOn = true;
        ++window->frameGeneration;
    }
    WakeLoop(window);
}

void HostRequestFrame(HostWindow* window) {
    if (!window) return;
    // Once asked, the loop either has not looked yet or is woken already.
    if (window->frameWanted.load() || window->frameWanted.exchange(true)) return;
    WakeLoop(window);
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
