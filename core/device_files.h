// Device files: calibration, application configuration, usage counters.
#pragma once
#include <cstddef>
#include <cstdint>

// "ConfApp.bin": serial number (2 bytes), minimum backlight, battery
// calibration (signed thousandths), battery monitoring on, demonstration.
struct AppConfig {
    uint8_t raw[6];
};
extern AppConfig gAppConfig;
constexpr size_t kAppConfigMinBacklightByte = 2;
constexpr size_t kAppConfigBatteryCalibrationByte = 3;
constexpr size_t kAppConfigBatteryMonitorByte = 4;
constexpr size_t kAppConfigDemoByte = 5;

void LoadDeviceFiles();
void LoadCalibrationFile();
void CheckCalibrationRecord(int repair);
void UpdateUsageCounters();
