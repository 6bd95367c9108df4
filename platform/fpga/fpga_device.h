// The simulated FPGA behind the processor's external bus: its register block
// (16-bit registers addressed by byte offset, with the side effects of the
// hardware: a read of the FIFO data register takes a word out), its
// configuration port (SPI port 4 with the program, ready and done pins) and
// the module bus and input modules behind it.
#pragma once
#include <cstdint>

// Physical address of the FPGA's 8 KB register window.
constexpr uint32_t kFpgaPhysicalBase = 0xD0000000u;
constexpr uint32_t kFpgaWindowSize = 8192;

// Brings the simulated FPGA to its power-on state from the board's
// configuration (present or not, configured at power-on or waiting for its
// bitstream, installed modules, signals). A calibrated unit (the default)
// whose flash disk lacks its factory calibration is given the one of its
// input stage. Called once at start, after the board configuration is
// applied and the file layer's root is set, and by tests.
void FpgaPowerOn();

// True when the board carries an FPGA.
bool FpgaPresent();

// Register access. Without an FPGA, or outside the window, reads give
// 0xFFFF (a bus with nothing on it) and writes are lost.
uint16_t FpgaRead(uint32_t byteOffset);
void FpgaWrite(uint32_t byteOffset, uint16_t value);

// What the program last wrote to the outputs behind the register block:
// the alarm output bits (register 0), the beeper word (register 2) and the
// backlight level (register 4). For tests and the board's status.
uint16_t FpgaAlarmOutputs();
uint16_t FpgaBuzzer();
uint16_t FpgaBacklight();
