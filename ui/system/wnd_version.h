// The version window (pop-up 8): the firmware and FPGA versions, and the
// update from a release package on the USB key, installed by the main
// loop while a wait window without button stands over it.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kVersionWindow = 8;

// The deferred installation: the package checked and unpacked, then the
// waiting window hears of the end.
void InstallFirmwareAction();

CustomUserControl* MakeWndVersion(const UserControlClass& type);
