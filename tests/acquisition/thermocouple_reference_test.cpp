// The thermocouple conversion against the reference functions themselves,
// computed here from their published coefficients, at every cold junction a
// lab sees: the input carries E(hot) - E(cold junction), the module reads
// the cold junction, and the channel must give the hot junction back well
// inside the class tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/module_record.h"
#include "acquisition/module_temperature.h"
#include "acquisition/sensor_linearisation.h"
#include "core/channel_set.h"
#include "core/input_ranges.h"
#include "core/setup_record.h"
#include "tests/acquisition/sensor_state.h"

namespace {

// One range of a reference function: E in mV = sum c[i] t^i for t in °C.
struct Polynomial {
    double low;
    double high;
    std::vector<double> c;
};

// NIST Monograph 175 (ITS-90) for J, K, T, S, B, E, N, R; the tungsten-
// rhenium function of ASTM E988 for C.
const std::vector<Polynomial> kJ = {
    {-210, 760, {0, 5.03811878150e-2, 3.04758369300e-5, -8.56810657200e-8, 1.32281952950e-10, -1.70529583370e-13,
                 2.09480906970e-16, -1.25383953360e-19, 1.56317256970e-23}},
    {760, 1200, {2.96456256810e2, -1.49761277860, 3.17871039240e-3, -3.18476867010e-6, 1.57208190040e-9,
                 -3.06913690560e-13}},
};
const std::vector<Polynomial> kK = {
    {-270, 0, {0, 3.94501280250e-2, 2.36223735980e-5, -3.28589067840e-7, -4.99048287770e-9, -6.75090591730e-11,
               -5.74103274280e-13, -3.10888728940e-15, -1.04516093650e-17, -1.98892668780e-20, -1.63226974860e-23}},
    {0, 1372, {-1.76004136860e-2, 3.89212049750e-2, 1.85587700320e-5, -9.94575928740e-8, 3.18409457190e-10,
               -5.60728448890e-13, 5.60750590590e-16, -3.20207200030e-19, 9.71511471520e-23, -1.21047212750e-26}},
};
const std::vector<Polynomial> kT = {
    {-270, 0, {0, 3.87481063640e-2, 4.41944343470e-5, 1.18443231050e-7, 2.00329735540e-8, 9.01380195590e-10,
               2.26511565930e-11, 3.60711542050e-13, 3.84939398830e-15, 2.82135219250e-17, 1.42515947790e-19,
               4.87686622860e-22, 1.07955392700e-24, 1.39450270620e-27, 7.97951539270e-31}},
    {0, 400, {0, 3.87481063640e-2, 3.32922278800e-5, 2.06182434040e-7, -2.18822568460e-9, 1.09968809280e-11,
              -3.08157587720e-14, 4.54791352900e-17, -2.75129016730e-20}},
};
const std::vector<Polynomial> kS = {
    {-50, 1064.18, {0, 5.40313308631e-3, 1.25934289740e-5, -2.32477968689e-8, 3.22028823036e-11,
                    -3.31465196389e-14, 2.55744251786e-17, -1.25068871393e-20, 2.71443176145e-24}},
    {1064.18, 1664.5, {1.32900444085, 3.34509311344e-3, 6.54805192818e-6, -1.64856259209e-9, 1.29989605174e-14}},
    {1664.5, 1768.1, {1.46628232636e2, -2.58430516752e-1, 1.63693574641e-4, -3.30439046987e-8, -9.43223690612e-15}},
};
const std::vector<Polynomial> kB = {
    {0, 630.615, {0, -2.46508183460e-4, 5.90404211710e-6, -1.32579316360e-9, 1.56682919010e-12, -1.69445292400e-15,
                  6.29903470940e-19}},
    {630.615, 1820, {-3.89381686210, 2.85717474700e-2, -8.48851047850e-5, 1.57852801640e-7, -1.68353448640e-10,
                     1.11097940130e-13, -4.45154310330e-17, 9.89756408210e-21, -9.37913302890e-25}},
};
const std::vector<Polynomial> kE = {
    {-270, 0, {0, 5.86655087080e-2, 4.54109771240e-5, -7.79980486860e-7, -2.58001608430e-8, -5.94525830570e-10,
               -9.32140586670e-12, -1.02876055340e-13, -8.03701236210e-16, -4.39794973910e-18, -1.64147763550e-20,
               -3.96736195160e-23, -5.58273287210e-26, -3.46578420130e-29}},
    {0, 1000, {0, 5.86655087100e-2, 4.50322755820e-5, 2.89084072120e-8, -3.30568966520e-10, 6.50244032700e-13,
               -1.91974955040e-16, -1.25366004970e-18, 2.14892175690e-21, -1.43880417820e-24, 3.59608994810e-28}},
};
const std::vector<Polynomial> kN = {
    {-270, 0, {0, 2.61591059620e-2, 1.09574842280e-5, -9.38411115540e-8, -4.64120397590e-11, -2.63033577160e-12,
               -2.26534380030e-14, -7.60893007910e-17, -9.34196678350e-20}},
    {0, 1300, {0, 2.59293946010e-2, 1.57101418800e-5, 4.38256272370e-8, -2.52611697940e-10, 6.43118193390e-13,
               -1.00634715190e-15, 9.97453389920e-19, -6.08632456070e-22, 2.08492293390e-25, -3.06821961510e-29}},
};
const std::vector<Polynomial> kR = {
    {-50, 1064.18, {0, 5.28961729765e-3, 1.39166589782e-5, -2.38855693017e-8, 3.56916001063e-11,
                    -4.62347666298e-14, 5.00777441034e-17, -3.73105886191e-20, 1.57716482367e-23,
                    -2.81038625251e-27}},
    {1064.18, 1664.5, {2.95157925316, -2.52061251332e-3, 1.59564501865e-5, -7.64085947576e-9, 2.05305291024e-12,
                       -2.93359668173e-16}},
    {1664.5, 1768.1, {1.52232118209e2, -2.68819888545e-1, 1.71280280471e-4, -3.45895706453e-8, -9.34633971046e-15}},
};
const std::vector<Polynomial> kC = {
    {0, 2320, {0, 1.3387722982319094e-2, 1.2252598548103214e-5, -1.0489145155399067e-8, 3.6006582486412798e-12,
               -4.9446064258560002e-16}},
};

double Microvolts(const std::vector<Polynomial>& function, bool typeK, double t) {
    const Polynomial* range = &function.back();
    for (const Polynomial& p : function) {
        if (t <= p.high) {
            range = &p;
            break;
        }
    }
    double e = 0.0;
    for (size_t i = range->c.size(); i-- > 0;) e = e * t + range->c[i];
    // Type K above 0 °C adds the exponential term of its reference function.
    if (typeK && t > 0.0) e += 0.1185976 * std::exp(-1.183432e-4 * (t - 126.9686) * (t - 126.9686));
    return e * 1000.0;
}

struct ReferenceType {
    uint8_t code;
    const char* name;
    const std::vector<Polynomial>* function;
    double low;
    double high;
    // Class 2 tolerance: the larger of a fixed span and a share of |t|.
    double toleranceDegrees;
    double toleranceShare;
};

// B is read from 250 °C, where its EMF starts to tell temperatures apart.
const ReferenceType kReferenceTypes[] = {
    {0, "J", &kJ, -200, 1200, 2.5, 0.0075}, {1, "K", &kK, -200, 1372, 2.5, 0.0075},
    {2, "T", &kT, -200, 400, 1.0, 0.0075},  {3, "S", &kS, -50, 1768, 1.5, 0.0025},
    {4, "B", &kB, 250, 1820, 1.5, 0.0025},  {5, "E", &kE, -200, 1000, 2.5, 0.0075},
    {6, "N", &kN, -200, 1300, 2.5, 0.0075}, {7, "C", &kC, 0, 2320, 4.5, 0.01},
    {9, "R", &kR, -50, 1768, 1.5, 0.0025},
};

constexpr int kChannel = 3;
constexpr double kCode = 32768.0;
constexpr double kVoltsPerCode = 1e-6;
// Well inside the class: a third of it.
constexpr double kShareOfTolerance = 1.0 / 3.0;

class ThermocoupleReference : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSensorState();
        gSetup.ChannelType[kChannel] = 3;
        gInputVoltsPerCode[kChannel] = static_cast<float>(kVoltsPerCode);
    }

    // The channel's reading of an input EMF with its module at a cold
    // junction: the zero code carries the EMF so that no code step rounds it.
    double Reading(uint8_t type, double inputMicrovolts, double coldJunction) {
        gSetup.thermocouple[kChannel] = type;
        gModuleTemperature[ModuleOfChannel(kChannel)] = static_cast<float>(coldJunction);
        gInputZeroCode[kChannel] = static_cast<float>(kCode - inputMicrovolts);
        return ThermocoupleTemperature(kChannel, static_cast<uint16_t>(kCode));
    }
};

TEST_F(ThermocoupleReference, EveryTypeReadsItsReferenceFunctionAtLabColdJunctions) {
    for (const ReferenceType& type : kReferenceTypes) {
        const bool typeK = type.code == 1;
        double worst = 0.0;
        for (double coldJunction = 0.0; coldJunction <= 50.0; coldJunction += 5.0) {
            const double coldEmf = Microvolts(*type.function, typeK, coldJunction);
            for (double hot = type.low; hot <= type.high + 1e-9; hot += (type.high - type.low) / 157.0) {
                const double input = Microvolts(*type.function, typeK, hot) - coldEmf;
                const double error = Reading(type.code, input, coldJunction) - hot;
                const double tolerance = std::max(type.toleranceDegrees, type.toleranceShare * std::fabs(hot));
                worst = std::max(worst, std::fabs(error) / tolerance);
                EXPECT_LE(std::fabs(error), tolerance * kShareOfTolerance)
                    << type.name << " at " << hot << " °C, cold junction " << coldJunction << " °C";
            }
        }
        RecordProperty(std::string("worstShareOfTolerance") + type.name, std::to_string(worst));
    }
}

// The case as a lab saw it: type B at 250 °C and 523.04 °C against a cold
// junction of 25 °C, where the type's EMF is -2.49 µV.
TEST_F(ThermocoupleReference, TypeBAgainstAColdJunctionOf25Degrees) {
    for (double hot : {250.0, 523.04}) {
        const double input = Microvolts(kB, false, hot) - Microvolts(kB, false, 25.0);
        EXPECT_NEAR(Reading(4, input, 25.0), hot, 0.3) << hot;
    }
}

// DIN 43710 gives L as a table of mV; its values every 100 °C and across the
// cold junctions of a lab.
struct DinPoint {
    double celsius;
    double millivolts;
};
const DinPoint kDinHot[] = {{-200, -8.15}, {-100, -4.75}, {100, 5.37}, {200, 10.95}, {300, 16.56},
                            {400, 22.16},  {500, 27.85}, {600, 33.67}, {700, 39.72}, {800, 46.22}};
const DinPoint kDinCold[] = {{0, 0}, {10, 0.52}, {20, 1.05}, {30, 1.58}, {40, 2.11}, {50, 2.65}};

TEST_F(ThermocoupleReference, TypeLReadsDin43710AtLabColdJunctions) {
    for (const DinPoint& cold : kDinCold) {
        for (const DinPoint& hot : kDinHot) {
            const double input = (hot.millivolts - cold.millivolts) * 1000.0;
            // The table's own rounding to 10 µV is 0.2 °C; class 2 is 3 °C.
            EXPECT_NEAR(Reading(8, input, cold.celsius), hot.celsius, 0.25)
                << "L at " << hot.celsius << " °C, cold junction " << cold.celsius << " °C";
        }
    }
}

}  // namespace
