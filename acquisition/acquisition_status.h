// The acquisition hardware as the board socket shows it: status fields
// `fpga=0|1 fpga_version=N modules=N`, the command `raw CHANNEL`, which
// answers the raw frame word of a module channel ("ok raw A1=12345"), and
// `value CHANNEL`, which answers a channel's converted value as the
// instrument shows it, with its unit ("ok value A1=2.500122 V"; A1..J20,
// K1..K4, FA1..FJ4).
#pragma once
#include <string>

// Registers both once, whatever the number of calls.
void RegisterAcquisitionStatus();

// Channel of a name "A1".."J20", or -1.
int ChannelOfName(const std::string& name);
// Channel of any label: "A1".."J20", the special inputs "K1".."K4", the
// function channels "FA1".."FJ4"; or -1.
int ChannelOfLabel(const std::string& name);
