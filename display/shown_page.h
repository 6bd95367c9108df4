// The id of the page the screen shows, which the trace layout and the
// display's refreshes follow: the page switch sets it on the user-interface
// thread, the drawing and the board socket's status read it on theirs.
#pragma once
#include <atomic>
#include <cstdint>

// 0 before the first switch.
extern std::atomic<int32_t> gCurrentPageId;
