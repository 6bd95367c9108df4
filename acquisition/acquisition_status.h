// The acquisition hardware as the board socket shows it: status fields
// `fpga=0|1 fpga_version=N modules=N` and the command `raw CHANNEL`, which
// answers the raw frame word of a module channel ("ok raw A1=12345").
#pragma once
#include <string>

// Registers both once, whatever the number of calls.
void RegisterAcquisitionStatus();

// Channel of a name "A1".."J20", or -1.
int ChannelOfName(const std::string& name);
