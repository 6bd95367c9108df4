// The acquisition mode actions shared by the pages and the remote commands.
#pragma once
#include <cstdint>

// 0 direct, 1 memory, 2 template, 3 file; another code keeps the mode flags.
void SetAcquisitionMode(uint8_t mode);
// The analysis mode is not available in this system: says "Mode Impossible".
void EnterNetworkAnalysisMode();
