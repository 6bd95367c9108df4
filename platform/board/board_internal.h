// Shared between the board's own files; nothing outside platform/board
// includes this.
#pragma once
#include <cstdint>
#include <string>

// Put the battery reading and the clock targets back to their power-on
// values (called by BoardReset with the pins).
void BoardResetAdc();
void BoardResetClocks();

// A plain unsigned decimal number no greater than max: digits only, no sign,
// no blanks. Used for every number that comes from outside (socket, file).
bool BoardParseDecimal(const std::string& text, uint32_t max, uint32_t* value);

// The module pins, numbered as on its edge connector.
constexpr int kBoardFirstPin = 1;
constexpr int kBoardLastPin = 200;
constexpr uint32_t kBoardMaxBatteryMillivolts = 65535;
constexpr int kBoardSocLowestCelsius = -40;
constexpr int kBoardSocHighestCelsius = 150;
