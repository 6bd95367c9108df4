/*
 * Plays the touch controller behind the board's I2C bus. BoardTouch numbers each finger event,
 * updates the contact state and, for kinds 1 and 2, queues a report; BoardI2cRead encodes that
 * state or the oldest report in the layout of the kind fitted and then refreshes the interrupt
 * line. Once the driver calls BoardTouchReportHandled, the events its reads have told count as
 * handled and threads in BoardWaitTouchHandled wake. All of this shares one Controller under one
 * lock, and transfers fail until BoardI2cOpen has run.
 */
#include "platform/board/board_touch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/board/board.h"

namespace {

constexpr uint8_t kAddressKind0 = 0x41;
constexpr uint8_t kAddressKind1 = 0x04;
constexpr uint8_t kAddressKind2 = 0x2A;
constexpr int kExtentX0 = 4992;  // kind 0's raw ranges, as it reports them
constexpr int kExtentY0 = 2816;
constexpr int kExtent1 = 2047;   // kind 1's 11-bit coordinates
constexpr int kExtent2 = 0x4000;
constexpr int kScreenMaxX = 1023;
constexpr int kScreenMaxY = 599;

struct Report {
    bool contact;
    int x;
    int y;
    uint64_t seq;
};

// Event numbers only grow: posted is the newest event made, reflected the newest one told by a
// read, handled the newest one the driver has finished with.
struct Controller {
    std::mutex lock;
    std::condition_variable handledChanged;
    int kind = 1;
    bool opened = false;
    bool identityAsked = false;  // kind 2: the next read answers its identity
    bool contact = false;
    int x = 0;
    int y = 0;
    std::deque<Report> reports;  // kinds 1 and 2: one report per event
    uint64_t posted = 0;
    uint64_t reflected = 0;  // the newest event a read report told
    uint64_t handled = 0;
    bool driverRunning = false;
};

Controller& TheController() {
    static Controller controller;
    return controller;
}

// Ceiling, so that the driver's integer scaling gives the point back.
int ToRaw(int screen, int screenMax, int extent) { return (screen * extent + screenMax - 1) / screenMax; }

void PutLe16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The interrupt line: low while kind 0 is touched, or while kinds 1 and 2
// have a report waiting. Set under the controller's lock, so that a read and
// a new touch never leave it in the other's order.
bool LineLow(const Controller& c) { return c.kind == 0 ? c.contact : !c.reports.empty(); }

void UpdateLine(bool low) { BoardSetInputLevel(kPinTouchInterrupt, low ? 0 : 1); }

bool ReadKind0(Controller& c, int reg, uint8_t* data, int count) {
    if (reg == 0x20 && count == 6) {
        std::memset(data, 0, 6);
        PutLe16(data, kExtentX0);
        PutLe16(data + 2, kExtentY0);
        return true;
    }
    if (reg != 0x10 || count != 5) return false;
    data[0] = c.contact ? 0x01 : 0x00;
    // For x = 512 this gives (512 * 4992 + 1022) / 1023 = 2499, sent low byte first as C3 09.
    PutLe16(data + 1, ToRaw(c.x, kScreenMaxX, kExtentX0));
    PutLe16(data + 3, ToRaw(c.y, kScreenMaxY, kExtentY0));
    // There is no queue for kind 0: a read tells the present state, so it covers every event
    // posted so far, including moves that later ones overwrote.
    c.reflected = c.posted;
    return true;
}

bool ReadKind1(Controller& c, int reg, uint8_t* data, int count) {
    if (count != 10 || (reg != 0 && reg != 3)) return false;
    std::memset(data, 0, 10);
    if (reg == 3) {
        const uint8_t setup[4] = {0x03, 0x0A, 0x01, 0x41};
        std::memcpy(data, setup, 4);
        return true;
    }
    if (c.reports.empty()) return true;  // event 0: nothing to tell
    // Each read takes one report, oldest first, so a quick down and up still reach the driver as
    // two events.
    const Report r = c.reports.front();
    c.reports.pop_front();
    const int rawX = ToRaw(r.x, kScreenMaxX, kExtent1);
    const int rawY = ToRaw(r.y, kScreenMaxY, kExtent1);
    data[1] = r.contact ? 0x83 : 0x82;
    // The low four bits travel in the upper half of one byte and the rest in the next: x = 512
    // becomes raw 1025 (0x401), sent as 0x10, 0x40.
    data[2] = static_cast<uint8_t>((rawX & 0xF) << 4);
    data[3] = static_cast<uint8_t>(rawX >> 4);
    data[4] = static_cast<uint8_t>((rawY & 0xF) << 4);
    data[5] = static_cast<uint8_t>(rawY >> 4);
    c.reflected = r.seq;
    return true;
}

bool ReadKind2(Controller& c, int reg, uint8_t* data, int count) {
    if (reg != -1 || count != 30) return false;
    std::memset(data, 0, 30);
    // The identity answer goes ahead of waiting reports, which stay queued; clearing the flag
    // makes the following read an ordinary report again.
    if (c.identityAsked) {
        c.identityAsked = false;
        std::memcpy(data + 4, "EOrion", 6);
        return true;
    }
    if (c.reports.empty()) return true;  // no valid header: skipped
    const Report r = c.reports.front();
    c.reports.pop_front();
    data[0] = 0x42;
    data[1] = 0x00;
    data[2] = 0x18;
    data[4] = r.contact ? 1 : 0;
    data[5] = 0;
    PutLe16(data + 6, ToRaw(r.x, kScreenMaxX, kExtent2));
    PutLe16(data + 8, ToRaw(r.y, kScreenMaxY, kExtent2));
    c.reflected = r.seq;
    return true;
}

uint8_t AddressOf(int kind) {
    switch (kind) {
    case 0: return kAddressKind0;
    case 1: return kAddressKind1;
    case 2: return kAddressKind2;
    // Lies above the 7-bit address range, so with no controller fitted no valid address matches.
    default: return 0xFF;
    }
}

}  // namespace

void BoardSetTouchController(int kind) {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    // An unknown kind counts as none. The event counters are left running, so numbers handed out
    // before a change of controller are not used again.
    c.kind = kind >= 0 && kind <= 2 ? kind : kTouchControllerNone;
    c.contact = false;
    c.identityAsked = false;
    c.reports.clear();
    UpdateLine(false);
}

int BoardTouchController() {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.kind;
}

bool BoardI2cInit() { return true; }

bool BoardI2cOpen(uint32_t) {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    c.opened = true;
    return true;
}

void BoardI2cSetSpeed(int) {}

bool BoardI2cWrite(uint8_t address, int reg, const uint8_t* data, int count) {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.opened || !data || address != AddressOf(c.kind)) return false;
    // The setup bytes are accepted but not kept; reading register 3 gives fixed values.
    if (c.kind == 1) return reg == 3 && count == 4;
    if (c.kind == 2 && reg == -1 && count == 68 && data[0] == 0x67) {
        c.identityAsked = true;
        return true;
    }
    return false;
}

bool BoardI2cRead(uint8_t address, int reg, uint8_t* data, int count) {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.opened || !data || address != AddressOf(c.kind)) return false;
    bool ok = false;
    if (c.kind == 0) ok = ReadKind0(c, reg, data, count);
    if (c.kind == 1) ok = ReadKind1(c, reg, data, count);
    if (c.kind == 2) ok = ReadKind2(c, reg, data, count);
    // Taking the last report lets the line go high, while further reports hold it low. Must follow
    // the kind's read, which changes the queue.
    UpdateLine(LineLow(c));
    return ok;
}

uint64_t BoardTouch(BoardTouchPhase phase, int x, int y) {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.kind == kTouchControllerNone) return 0;
    // An up ignores the coordinates passed in and reports the last point. Clamping the others
    // keeps the raw values within the kind's extent.
    if (phase != BoardTouchPhase::Up) {
        c.x = std::clamp(x, 0, kScreenMaxX);
        c.y = std::clamp(y, 0, kScreenMaxY);
    }
    c.contact = phase != BoardTouchPhase::Up;
    // Counting up before use makes the first event 1, which leaves 0 free to mean that no
    // controller is fitted.
    const uint64_t seq = ++c.posted;
    if (c.kind != 0) c.reports.push_back({c.contact, c.x, c.y, seq});
    // A line already low gives no new edge: the driver reads on while it
    // stays low.
    UpdateLine(LineLow(c));
    return seq;
}

void BoardTouchLastPoint(int* x, int* y) {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    *x = c.x;
    *y = c.y;
}

// While the line is low, only events already told by a read count. With events 1 to 3 queued on
// kind 1 and two reads done, handled becomes 2 and a wait for 3 goes on; after the third read the
// line is high and handled becomes 3.
void BoardTouchReportHandled() {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    // With the line high (kind 0 released), the driver has told the release too.
    c.handled = LineLow(c) ? c.reflected : c.posted;
    c.handledChanged.notify_all();
}

bool BoardWaitTouchHandled(uint64_t seq, uint32_t timeoutMs) {
    Controller& c = TheController();
    std::unique_lock<std::mutex> guard(c.lock);
    // The condition is tested before sleeping, so an event already handled, or number 0, returns
    // true at once. The wait releases the lock, which the driver needs for its reads.
    return c.handledChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return c.handled >= seq; });
}

void BoardSetTouchDriverRunning(bool running) {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    // Only recorded here: BoardTouch posts events whatever the flag says, so choosing the finger's
    // path is up to the caller.
    c.driverRunning = running;
}

bool BoardTouchDriverRunning() {
    Controller& c = TheController();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.driverRunning;
}
