#include "remote/wlan_state_hook.h"

#include <atomic>

namespace {

// Read on the WLAN service's thread, set once by start-up.
std::atomic<WlanStatePost> sPost{nullptr};

}  // namespace

void RegisterWlanStatePost(WlanStatePost post) { sPost.store(post, std::memory_order_release); }

bool PostWlanConnectionState(uint32_t code) {
    const WlanStatePost post = sPost.load(std::memory_order_acquire);
    return post != nullptr && post(code);
}
