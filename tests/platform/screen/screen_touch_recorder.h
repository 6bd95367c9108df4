// A stand-in for the user interface behind the screen: it records the
// touches it gets, and on which thread, and paints and describes itself on
// demand.
#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen/screen.h"

struct RecordedTouch {
    TouchKind kind;
    int x;
    int y;
    bool operator==(const RecordedTouch&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RecordedTouch& touch) {
    const char* names[] = {"Down", "Move", "Up"};
    return out << names[static_cast<int>(touch.kind)] << "(" << touch.x << "," << touch.y << ")";
}

struct TouchRecorder {
    std::mutex lock;
    std::vector<RecordedTouch> touches;
    std::vector<std::thread::id> threads;  // of every call, touches and the rest
    uint32_t paintColour = 0xFF204060u;
    std::string tree;

    void Note() { threads.push_back(std::this_thread::get_id()); }

    std::vector<RecordedTouch> Touches() {
        std::lock_guard<std::mutex> guard(lock);
        return touches;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> guard(lock);
        return threads;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock);
        touches.clear();
        threads.clear();
    }
};

// The client's functions take no context: one recorder serves the program.
inline TouchRecorder gRecorder;

inline void RecordTouch(TouchKind kind, int x, int y) {
    std::lock_guard<std::mutex> guard(gRecorder.lock);
    gRecorder.touches.push_back({kind, x, y});
    gRecorder.Note();
}

inline void PaintWholeScreen() {
    std::lock_guard<std::mutex> guard(gRecorder.lock);
    gRecorder.Note();
    uint32_t* pixels = ScreenPixels();
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) pixels[i] = gRecorder.paintColour;
    ScreenMarkDirty();
}

inline std::string DescribeTree() {
    std::lock_guard<std::mutex> guard(gRecorder.lock);
    gRecorder.Note();
    return gRecorder.tree;
}

inline const ScreenClient kRecordingClient = {RecordTouch, PaintWholeScreen, DescribeTree, nullptr};
