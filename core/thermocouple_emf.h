// Thermocouple EMF and temperature, each from the other, along the tables
// of each thermocouple type: the input ranges' limits and the
// linearisation of the channels both read them.
#pragma once

// Thermocouple EMF in volts of a temperature in °C, held at the table's ends.
float EmfOfTemperature(float temperature, int type);
// Thermocouple EMF in volts of a cold junction at a temperature in °C: the
// finer cold-junction table where a module's temperature lies, else as
// EmfOfTemperature.
float ColdJunctionEmf(float temperature, int type);
// Temperature in °C of a thermocouple EMF in volts, extrapolated beyond the
// table's ends along its end segments.
float TemperatureOfEmf(float volts, int type);
