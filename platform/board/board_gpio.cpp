/*
 * Keeps one state per module pin and links the two sides that use it. The program sets directions
 * and writes output latches, and the outside sets input levels. A write to an output is passed to
 * the watcher attached to the pin, and a change of an input level can signal the attached event.
 * Pin numbers outside the module's range are ignored, and reading one gives a neutral value.
 */
#include "platform/board/board.h"

#include <mutex>

#include "platform/board/board_internal.h"
#include "platform/os/os_sync.h"

namespace {

struct PinState {
    GpioDirection direction = kGpioInput;
    int outsideLevel = 1;  // pulled up until something outside pulls it down
    int drivenLevel = 0;   // the output latch comes out of reset low
    int alternateFunction = 0;
    int padSetting = 0;
    uint32_t writeCount = 0;
    PinEdge edge = kEdgeBoth;
    OsEvent* event = nullptr;
    BoardOutputWatcher watcher = nullptr;
};

// The program's threads read pins while the socket thread sets them: every
// pin's state sits under this one lock.
std::mutex gPinLock;
PinState gPins[kBoardLastPin + 1];  // by pin number; slot 0 unused

bool ValidPin(int pin) { return pin >= kBoardFirstPin && pin <= kBoardLastPin; }

int Level(int level) { return level ? 1 : 0; }

// The kind of edge is tested as a bit mask: a change from 1 to 0 needs the falling bit, 0 to 1 the
// rising bit. Setting the level a pin already has is no edge.
bool EdgeMatches(PinEdge edge, int from, int to) {
    if (from == to) return false;
    int wanted = to == 0 ? kEdgeFalling : kEdgeRising;
    return (edge & wanted) != 0;
}

}  // namespace

void BoardReset() {
    {
        std::lock_guard<std::mutex> guard(gPinLock);
        // This drops watchers and events too, so whatever was attached before a reset has to be
        // attached again.
        for (PinState& pin : gPins) pin = PinState{};
    }
    BoardResetAdc();
    BoardResetClocks();
}

void BoardSetPinDirection(int pin, GpioDirection direction) {
    if (!ValidPin(pin)) return;
    std::lock_guard<std::mutex> guard(gPinLock);
    gPins[pin].direction = direction;
}

GpioDirection BoardPinDirection(int pin) {
    if (!ValidPin(pin)) return kGpioInput;
    std::lock_guard<std::mutex> guard(gPinLock);
    return gPins[pin].direction;
}

void BoardSetPinAlternateFunction(int pin, int function, GpioDirection direction) {
    if (!ValidPin(pin)) return;
    std::lock_guard<std::mutex> guard(gPinLock);
    gPins[pin].alternateFunction = function;
    gPins[pin].direction = direction;
}

int BoardPinAlternateFunction(int pin) {
    if (!ValidPin(pin)) return 0;
    std::lock_guard<std::mutex> guard(gPinLock);
    return gPins[pin].alternateFunction;
}

void BoardSetPadSetting(int pin, int setting) {
    if (!ValidPin(pin)) return;
    std::lock_guard<std::mutex> guard(gPinLock);
    gPins[pin].padSetting = setting;
}

int BoardPadSetting(int pin) {
    if (!ValidPin(pin)) return 0;
    std::lock_guard<std::mutex> guard(gPinLock);
    return gPins[pin].padSetting;
}

int BoardReadPin(int pin) {
    if (!ValidPin(pin)) return 0;
    std::lock_guard<std::mutex> guard(gPinLock);
    const PinState& state = gPins[pin];
    // An output reads back its own latch; the outside level is kept and shows again once the pin
    // is an input.
    return state.direction == kGpioOutput ? state.drivenLevel : state.outsideLevel;
}

void BoardWritePin(int pin, int level) {
    if (!ValidPin(pin)) return;
    BoardOutputWatcher watcher = nullptr;
    {
        std::lock_guard<std::mutex> guard(gPinLock);
        PinState& state = gPins[pin];
        if (state.direction != kGpioOutput) return;
        // Copied here and called after the lock is released, because a watcher may use the pins
        // itself: the clock chip's reads and sets SDA, which would deadlock on gPinLock.
        watcher = state.watcher;
        // Only changes count: writing 1, 1, 0 to a fresh output gives a count of 2, though the
        // watcher is called three times.
        if (state.drivenLevel != Level(level)) {
            state.drivenLevel = Level(level);
            ++state.writeCount;
        }
    }
    if (watcher) watcher(pin, Level(level));
}

void BoardAttachOutputWatcher(int pin, BoardOutputWatcher watcher) {
    if (!ValidPin(pin)) return;
    std::lock_guard<std::mutex> guard(gPinLock);
    gPins[pin].watcher = watcher;
}

uint32_t BoardPinWriteCount(int pin) {
    if (!ValidPin(pin)) return 0;
    std::lock_guard<std::mutex> guard(gPinLock);
    return gPins[pin].writeCount;
}

bool BoardSetInputLevel(int pin, int level) {
    if (!ValidPin(pin)) return false;
    std::lock_guard<std::mutex> guard(gPinLock);
    PinState& state = gPins[pin];
    // An output belongs to the program, so the outside level stays as it was and no event is
    // signalled.
    if (state.direction == kGpioOutput) return false;
    int from = state.outsideLevel;
    state.outsideLevel = Level(level);
    // Signalled under the lock so that no signal reaches an event after
    // BoardDetachPinInterrupt has returned.
    if (state.event && EdgeMatches(state.edge, from, state.outsideLevel)) OsSetEvent(state.event);
    return true;
}

bool BoardAttachPinInterrupt(int pin, PinEdge edge, OsEvent* event) {
    if (!ValidPin(pin) || !event) return false;
    std::lock_guard<std::mutex> guard(gPinLock);
    gPins[pin].edge = edge;
    gPins[pin].event = event;
    return true;
}

void BoardDetachPinInterrupt(int pin) {
    if (!ValidPin(pin)) return;
    std::lock_guard<std::mutex> guard(gPinLock);
    gPins[pin].event = nullptr;
}
