// Sensor linearisation: the lead resistance of three-wire probes.
#pragma once
#include <cstdint>

// A FIFO record flagged as a lead measurement of the channel.
void UpdateLeadResistance(int channel, uint16_t code);
// Restarts the channel's lead-resistance average (three-wire channel programmed).
void ResetLeadResistance(int channel);
