// Stands in for the host window as gMainWindow and keeps what the
// instrument posts to it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"
#include "ui/shell/app.h"

// Creates a host window whose callback appends each message to a list, and publishes it through
// gMainWindow until destruction. Messages() dispatches what is pending before it returns the list,
// and Count() goes through it, so both see posts still waiting. gMainWindow is cleared before the
// window is destroyed, so it is not left pointing at a dead window.
class CapturedMainWindow {
public:
    struct Posted {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam = 0;
    };

    CapturedMainWindow() : window_(HostCreateWindow(Capture, this)) { gMainWindow = window_; }
    ~CapturedMainWindow() {
        gMainWindow = nullptr;
        HostDestroyWindow(window_);
    }
    CapturedMainWindow(const CapturedMainWindow&) = delete;
    CapturedMainWindow& operator=(const CapturedMainWindow&) = delete;

    HostWindow* window() const { return window_; }
    // Everything posted so far, in posting order.
    const std::vector<Posted>& Messages() {
        HostDispatchPending(window_);
        return posted_;
    }
    // UINTPTR_MAX stands for any wParam, so posts that carry that very value cannot be counted
    // apart from the others.
    int Count(uint32_t message, uintptr_t wParam = UINTPTR_MAX) {
        int count = 0;
        for (const Posted& p : Messages()) {
            if (p.message == message && (wParam == UINTPTR_MAX || p.wParam == wParam)) ++count;
        }
        return count;
    }

private:
    static intptr_t Capture(void* context, HostWindow*, uint32_t message, uintptr_t wParam, intptr_t lParam,
                            bool* handled) {
        static_cast<CapturedMainWindow*>(context)->posted_.push_back({message, wParam, lParam});
        *handled = true;
        return 0;
    }

    HostWindow* window_;
    std::vector<Posted> posted_;
};
