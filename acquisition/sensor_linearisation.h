// Sensor linearisation: thermocouple, resistance-thermometer and resistance
// channels from converter codes to degrees or ohms, and the lead resistance
// of three-wire probes.
#pragma once
#include <cstdint>

#include "core/thermocouple_emf.h"

// Last resistance of each channel's main measurement, in its range's units.
extern float gResistance[204];
// Lead resistance subtracted from three-wire probes.
extern float gLeadResistance[204];
// 16 x the averaged lead resistance; kLeadRestart restarts the average.
extern float gLeadResistanceSum[204];
// Consecutive lead readings far from the current value.
extern uint8_t gLeadGlitchCount[204];
constexpr float kLeadRestart = -1.0f;

// PT100 temperature in °C of a resistance, clamped to 10..500 ohms.
float Pt100Temperature(float ohms);
// True ohms of a nominal high-range resistance, clamped to 0.1..100000 ohms.
float CorrectHighRange(float ohms);

// Temperature of a thermocouple channel's code in the channel's unit, with
// the module temperature as cold junction.
float ThermocoupleTemperature(int channel, uint16_t code);
// Temperature of a PT100 or PT1000 channel's code in the channel's unit,
// without its leads.
float RtdTemperature(int channel, uint16_t code);
// Ohms of a resistance channel's code, never negative.
float ResistanceValue(int channel, uint16_t code);
// Ohms on the low range, tenths of the nominal value on the high range.
float ResistanceFromCode(int channel, uint16_t code);

// A FIFO record flagged as a lead measurement of the channel.
void UpdateLeadResistance(int channel, uint16_t code);
// Restarts the channel's lead-resistance average (three-wire channel programmed).
void ResetLeadResistance(int channel);
