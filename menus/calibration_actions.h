// Calibration and service actions.
//
// Placeholder until the calibration actions are built: only the request
// that the calibration saver reads.
#pragma once
#include <cstdint>

// 1: SaveCalibrationFiles also writes the factory copy, then clears it.
inline uint8_t gWriteFactoryCalibration = 0;
