#include "core/thermocouple_emf.h"

#include <cmath>

#include "core/thermocouple_tables.h"

namespace {

// Steps treated as flat, where the divisor would be meaningless.
constexpr double kFlatStep = 1e-6;

bool ValidType(int type) { return type >= 0 && type < kThermocoupleTypes; }

double Interpolate(double x, double x0, double x1, double y0, double y1) {
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// EMF in volts along a table, held at its ends.
float EmfAlong(const ThermocoupleTable& table, float temperature) {
    const ThermocouplePoint* p = table.points;
    double counts;
    if (temperature <= p[0].temperature) {
        counts = p[0].emf;
    } else if (temperature >= p[table.count - 1].temperature) {
        counts = p[table.count - 1].emf;
    } else {
        int i = 1;
        // Bounded, so that a temperature comparing with nothing (NaN) stays
        // in the table.
        while (i < table.count - 1 && !(temperature < p[i].temperature)) ++i;
        const double step = p[i].temperature - p[i - 1].temperature;
        counts = std::fabs(step) < kFlatStep
                     ? p[i - 1].emf
                     : Interpolate(temperature, p[i - 1].temperature, p[i].temperature, p[i - 1].emf, p[i].emf);
    }
    return static_cast<float>(counts / kEmfCountsPerVolt);
}

}  // namespace

float EmfOfTemperature(float temperature, int type) {
    if (!ValidType(type)) return 0.0f;
    return EmfAlong(kThermocoupleTables[type], temperature);
}

float ColdJunctionEmf(float temperature, int type) {
    if (!ValidType(type)) return 0.0f;
    const ThermocoupleTable& table = kColdJunctionTables[type];
    // A module hotter or colder than a lab gets the main table.
    if (!(temperature >= table.points[0].temperature && temperature <= table.points[table.count - 1].temperature))
        return EmfOfTemperature(temperature, type);
    return EmfAlong(table, temperature);
}

float TemperatureOfEmf(float volts, int type) {
    if (!ValidType(type)) return 0.0f;
    const ThermocoupleTable& table = kThermocoupleTables[type];
    const ThermocouplePoint* p = table.points;
    const double e = volts * kEmfCountsPerVolt;
    int i = 1;
    while (i < table.count - 1 && !(e < p[i].emf)) ++i;
    const double t0 = p[i - 1].temperature;
    const double step = static_cast<double>(p[i].emf) - p[i - 1].emf;
    const double divisor = std::fabs(step) < kFlatStep ? 1000.0 : step;
    return static_cast<float>(t0 + (e - p[i - 1].emf) * (p[i].temperature - t0) / divisor);
}
