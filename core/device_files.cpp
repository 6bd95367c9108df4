#include "core/device_files.h"

// Placeholders until the device files are built: the configuration stays
// zero (battery monitoring off, no demonstration flag).
AppConfig gAppConfig = {};

void LoadDeviceFiles() {}
void LoadCalibrationFile() {}
void CheckCalibrationRecord(int) {}
void UpdateUsageCounters() {}
