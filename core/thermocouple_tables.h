// Thermocouple EMF tables: points of (temperature, EMF) per thermocouple
// type, read by the linearisation in both directions.
#pragma once
#include <cstdint>

// EMF counts are 0.05 µV: volts = count / kEmfCountsPerVolt.
constexpr double kEmfCountsPerVolt = 2e7;

struct ThermocouplePoint {
    int16_t temperature;  // whole °C
    int32_t emf;          // 0.05 µV counts
};

// Points strictly increasing in both columns.
struct ThermocoupleTable {
    const ThermocouplePoint* points;
    int count;
};

// Types by the setup's thermocouple code: 0 J, 1 K, 2 T, 3 S, 4 B, 5 E,
// 6 N, 7 C, 8 L, 9 R.
constexpr int kThermocoupleTypes = 10;
extern const ThermocoupleTable kThermocoupleTables[kThermocoupleTypes];

// EMF at the temperatures a module's cold junction sees, every 10 °C: the
// main tables are too coarse there for the compensation, and type B dips
// below zero there, which a table read in both directions cannot hold.
// Read from temperature to EMF only, so the EMF column may fall.
extern const ThermocoupleTable kColdJunctionTables[kThermocoupleTypes];
