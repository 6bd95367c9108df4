// Puts back the state that the conversion of a sensor channel reads and
// keeps (setup, calibration, module temperatures, input ranges, lead
// resistances, filters, raw frame) to its start values, so that every test
// begins from the same instrument.
#pragma once
#include <cstring>

#include "acquisition/channel_conversion.h"
#include "acquisition/fpga_bringup.h"
#include "acquisition/module_temperature.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/sensor_linearisation.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/module_record.h"
#include "core/setup_record.h"

inline void ResetSensorState() {
    memset(&gSetup, 0, sizeof gSetup);
    memset(&gCalibration, 0, sizeof gCalibration);
    memset(gModuleRecords, 0, sizeof gModuleRecords);
    for (float& t : gModuleTemperature) t = 0.0f;
    memset(gResistanceRange, 0, sizeof gResistanceRange);
    memset(gInputZeroCode, 0, sizeof gInputZeroCode);
    memset(gInputVoltsPerCode, 0, sizeof gInputVoltsPerCode);
    memset(gResistance, 0, sizeof gResistance);
    memset(gLeadResistance, 0, sizeof gLeadResistance);
    memset(gLeadResistanceSum, 0, sizeof gLeadResistanceSum);
    memset(gLeadGlitchCount, 0, sizeof gLeadGlitchCount);
    memset(gFilterControl, 0, sizeof gFilterControl);
    memset(gChannelFilter, 0, sizeof gChannelFilter);
    memset(gChannelPhysical, 0, sizeof gChannelPhysical);
    memset(gRawFrame, 0, sizeof gRawFrame);
    gBoardVariantFlag = 0;
}
