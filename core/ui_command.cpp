/*
 * Passes posts from any thread to two registered function pointers, and answers false while none
 * is set.
 */
#include "core/ui_command.h"

#include <atomic>

namespace {

// Read by every posting thread, set once by start-up.
std::atomic<UiCommandPost> sPost{nullptr};
std::atomic<MainWindowClosePost> sClose{nullptr};

}  // namespace

void RegisterUiCommandPosts(UiCommandPost post, MainWindowClosePost close) {
    sPost.store(post, std::memory_order_release);
    sClose.store(close, std::memory_order_release);
}

bool PostUiCommand(uint32_t code, const char* text) {
    // One load serves both the test and the call, so a registration of nullptr in between cannot
    // lead to a call through a null pointer.
    const UiCommandPost post = sPost.load(std::memory_order_acquire);
    return post != nullptr && post(code, text);
}

bool PostCloseToMainWindow() {
    const MainWindowClosePost close = sClose.load(std::memory_order_acquire);
    return close != nullptr && close();
}

void PostUnknownError() { PostUiCommand(kUiCommandUnknownError, nullptr); }
