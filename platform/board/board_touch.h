// The board's I2C bus and the touch controller on it: one of the three
// kinds fitted in production (or none), at its own address, with its
// interrupt line on module pin 36 (low while it has something to report).
// A finger comes from outside (the board socket's `touch`, the desktop
// window's mouse) as BoardTouch; the program's driver reads the reports.
#pragma once
#include <cstdint>

constexpr int kPinTouchInterrupt = 36;
constexpr int kTouchControllerNone = -1;

// The kind fitted: 0, 1, 2 or kTouchControllerNone. Resets the controller.
void BoardSetTouchController(int kind);
int BoardTouchController();

// The bus as the board kit offers it; each transfer is one exchange with
// the device at a 7-bit address, with a register byte first (reg 0 to 255)
// or without one (reg -1). False when no device answers or the exchange is
// not one the device knows.
bool BoardI2cInit();
bool BoardI2cOpen(uint32_t timeoutMs);
void BoardI2cSetSpeed(int setting);
bool BoardI2cWrite(uint8_t address, int reg, const uint8_t* data, int count);
bool BoardI2cRead(uint8_t address, int reg, uint8_t* data, int count);

// A finger on the panel: phase 0 down, 1 move, 2 up (at the last point),
// at screen coordinates. Returns the event's number; 0 without a
// controller.
enum class BoardTouchPhase { Down, Move, Up };
uint64_t BoardTouch(BoardTouchPhase phase, int x, int y);
// Where the finger last was (an up happens there).
void BoardTouchLastPoint(int* x, int* y);
// The driver has posted what the reports it read so far told.
void BoardTouchReportHandled();
// Waits until the driver has handled event number seq; false on time-out.
bool BoardWaitTouchHandled(uint64_t seq, uint32_t timeoutMs);
// Set by the driver while its thread serves the controller; the finger
// then goes through the controller rather than straight to the screen.
void BoardSetTouchDriverRunning(bool running);
bool BoardTouchDriverRunning();
