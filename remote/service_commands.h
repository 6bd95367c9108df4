// The adjustment commands of the service family: ADJust:GAIn, :PT100, :PWM
// run one adjustment, :VALid stores the calibration, :GAUge and :PT1000 are
// accepted without effect.
#pragma once

#include "remote/command_handlers.h"

// What the adjustment commands run: RunCalibration; the interpreter's fuzz
// target counts the runs in its place.
extern void (*gRemoteCalibrationAction)();

void AdjustGainCommand();
void AdjustPt100Command();
void AdjustPwmCommand();
void AdjustValidCommand();

inline constexpr RemoteBoundNode kServiceCommandNodes[] = {
    {kRemoteNodeAdjustGauge, {nullptr, nullptr}},
    {kRemoteNodeAdjustGain, {AdjustGainCommand, nullptr}},
    {kRemoteNodeAdjustPt100, {AdjustPt100Command, nullptr}},
    {kRemoteNodeAdjustPwm, {AdjustPwmCommand, nullptr}},
    {kRemoteNodeAdjustValid, {AdjustValidCommand, nullptr}},
    {kRemoteNodeAdjustPt1000, {nullptr, nullptr}},
};
