// The signals at the simulated inputs: one source per module input ("A1" to
// "J20"), per special input ("K1" to "K4") and for the logic word ("logic").
// Sources, in SI units:
//   dc V | sine AMPLITUDE HZ [OFFSET [PHASE]] | square AMPLITUDE HZ [OFFSET] |
//   ramp LOW HIGH SECONDS | noise RMS [OFFSET] | ohm R      (module inputs)
//   hz F | count PER_SECOND | duty HZ PERCENT              (special inputs)
//   word W                                                 (logic)
// A module input reads its source's value as volts on a voltage range and
// as ohms on a resistance range; an `ohm` source drives no voltage (0 V on a
// voltage range).
#pragma once
#include <string>
#include <vector>

// words: CHANNEL KIND ARGS... On success *result is the source as kept
// ("A1=sine 1 50"); on failure it says why. The board socket's `signal`
// command is this function.
bool FpgaSetSignal(const std::vector<std::string>& words, std::string* result);
// The source of a channel as kept ("sine 1 50"); empty for an unknown channel.
std::string FpgaSignalText(const std::string& channel);
