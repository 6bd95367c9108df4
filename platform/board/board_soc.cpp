/*
 * Holds two simulated temperatures, each in an atomic of its own, so that reading and setting need
 * no lock; an unknown sensor number makes a read return false and a set do nothing.
 */
#include <atomic>

#include "platform/board/board.h"

namespace {
// Read by the user-interface thread, written by the board socket's.
std::atomic<int32_t> gSocSystemCelsius{38};
std::atomic<int32_t> gSocCpuCelsius{45};

std::atomic<int32_t>* Sensor(int sensor) {
    if (sensor == kBoardSocSystemSensor) return &gSocSystemCelsius;
    if (sensor == kBoardSocCpuSensor) return &gSocCpuCelsius;
    return nullptr;
}
}  // namespace

bool BoardReadSocTemperature(int sensor, int32_t* celsius) {
    std::atomic<int32_t>* word = Sensor(sensor);
    if (!word || !celsius) return false;
    *celsius = word->load();
    return true;
}

void BoardSetSocTemperature(int sensor, int32_t celsius) {
    if (std::atomic<int32_t>* word = Sensor(sensor)) word->store(celsius);
}
