// From the physical input to the value the instrument shows: a lab sets a
// signal on the simulated board, configures the channels in the setup file
// on the flash disk and reads the converted values back through the board
// socket.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Channel : int { kA1 = 0, kA2, kA3, kA4, kA5, kA6, kK1 = 200, kK2, kK3, kFA1 = 204 };

class SetupImage {
public:
    explicit SetupImage(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& bytes() const { return bytes_; }
    void Byte(size_t field, int channel, uint8_t value) { bytes_[field + channel] = static_cast<char>(value); }
    void Float(size_t field, int channel, float value) { memcpy(&bytes_[field + 4 * channel], &value, 4); }
    void Record(int channel) { bytes_[kRecordedChannels + channel / 8] |= static_cast<char>(1 << channel % 8); }
    // The displayed range of a module channel: bottom..top.
    void Range(int channel, float bottom, float top) {
        Float(kRange, channel, top - bottom);
        Float(kZeroPosition, channel, (top + bottom) / 2);
    }

private:
    std::string bytes_;
};

// The value of `value CHANNEL` ("ok value A1=2.5 V"), NaN when it cannot be read.
double Value(InstrumentProcess& instrument, const std::string& channel, std::string* unit = nullptr) {
    const std::string answer = instrument.Command("value " + channel);
    std::smatch match;
    if (!std::regex_match(answer, match, std::regex("ok value " + channel + "=(\\S+) ?(.*)"))) {
        ADD_FAILURE() << answer;
        return std::nan("");
    }
    if (unit) *unit = match[2];
    return std::stod(match[1]);
}

// The channel's value once it has come within tolerance of the expected
// one (a conversion waits for the scan, a filter and a measuring window to
// settle), or the last value read after 10 s.
double SettledValue(InstrumentProcess& instrument, const std::string& channel, double expected, double tolerance) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    double value = Value(instrument, channel);
    while (std::fabs(value - expected) > tolerance && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        value = Value(instrument, channel);
    }
    return value;
}

std::string Volts(double volts) {
    char text[32];
    snprintf(text, sizeof text, "%.9g", volts);
    return text;
}

void Signal(InstrumentProcess& instrument, const std::string& line) {
    EXPECT_EQ(instrument.Command("signal " + line).rfind("ok", 0), 0u) << line;
}

// Type K EMF of the instrument's table points, in volts: 20, 80 and 140 degrees.
constexpr double kEmfK20 = 15963 / 2e7;
constexpr double kEmfK80 = 65313 / 2e7;
constexpr double kEmfK140 = 114670 / 2e7;

// A1 voltage, A2 type K thermocouple against the module at 20 degrees, A3
// three-wire PT100 with its filter, A4 resistance on the high range, A5
// current through a 10 ohm shunt, A6 two-wire PT1000 with 5 ohm leads,
// K1 frequency, K2 counter, K3 duty cycle and FA1 = 2 x A1 + 0.1 x A3, all
// at one record a millisecond.
class ConversionSystem : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        ASSERT_EQ(instrument_.Stop(), 0);
        const std::string saved = ReadFile(instrument_.root() / "FlashDisk/qes580.cnf");
        ASSERT_EQ(saved.size(), kSetupSize);
        SetupImage setup(saved);
        for (int channel : {kA1, kA2, kA3, kA4, kA5, kA6}) {
            setup.Record(channel);
            setup.Byte(kAveraging, channel, 0);
        }
        setup.Range(kA1, -5.0f, 5.0f);
        setup.Byte(kChannelType, kA2, 3);
        setup.Byte(kThermocoupleType, kA2, 1);
        setup.Byte(kColdJunctionMode, kA2, 0);
        setup.Byte(kTemperatureUnit, kA2, 0);
        setup.Range(kA2, 0.0f, 200.0f);
        setup.Byte(kChannelType, kA3, 2);
        setup.Byte(kProbeWiring, kA3, 1);
        setup.Byte(kFilterOn, kA3, 1);
        setup.Float(kFilterCutOff, kA3, 5.0f);
        setup.Range(kA3, 0.0f, 200.0f);
        setup.Byte(kChannelType, kA4, 8);
        setup.Range(kA4, 0.0f, 2000.0f);
        setup.Byte(kChannelType, kA5, 1);
        setup.Float(kShunt, kA5, 10.0f);
        setup.Range(kA5, -0.01f, 0.01f);
        setup.Byte(kChannelType, kA6, 7);
        setup.Byte(kProbeWiring, kA6, 0);
        setup.Float(kManualLead, kA6, 500.0f);
        setup.Range(kA6, 0.0f, 200.0f);
        // The special inputs' scales start at 0: the range is their top.
        setup.Byte(kChannelType, kK1, 4);
        setup.Float(kRange, kK1, 2000.0f);
        setup.Byte(kChannelType, kK2, 6);
        setup.Float(kRange, kK2, 50000.0f);
        setup.Byte(kChannelType, kK3, 9);
        setup.Float(kRange, kK3, 100.0f);
        setup.Byte(kFunctionFirstSource, kFA1, kA1);
        setup.Byte(kFunctionSecondSource, kFA1, kA3);
        setup.Byte(kFunctionOperation, kFA1, 0);
        setup.Float(kGainFirst, kFA1, 2.0f);
        setup.Float(kGainSecond, kFA1, 0.1f);
        setup.Float(kFunctionOffset, kFA1, 0.0f);
        setup.Range(kFA1, -20.0f, 20.0f);
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup.bytes());
        instrument_.PlaceFile("board.json", R"({ "module_temperature": 20.0, "signals": {
            "A1": "dc 2.5", "A2": "dc )" + Volts(kEmfK80 - kEmfK20) + R"(", "A3": "ohm 138.51",
            "A4": "ohm 1500", "A5": "dc 0.05", "A6": "ohm 1395.1",
            "K1": "hz 1000", "K2": "count 1000", "K3": "duty 100 30" } })");
        ASSERT_TRUE(instrument_.StartAndWaitReady());
    }

    void TearDown() override { EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log(); }

    InstrumentProcess instrument_{"conversion"};
};

TEST_F(ConversionSystem, AVoltageReadsTheLevelAtItsInput) {
    std::string unit;
    EXPECT_NEAR(SettledValue(instrument_, "A1", 2.5, 0.001), 2.5, 0.001);
    Value(instrument_, "A1", &unit);
    EXPECT_EQ(unit, "V");
    Signal(instrument_, "A1 dc -1.25");
    EXPECT_NEAR(SettledValue(instrument_, "A1", -1.25, 0.001), -1.25, 0.001);
}

TEST_F(ConversionSystem, AThermocoupleReadsItsEmfAgainstTheModuleTemperature) {
    std::string unit;
    EXPECT_NEAR(SettledValue(instrument_, "A2", 80.0, 0.1), 80.0, 0.1);
    Value(instrument_, "A2", &unit);
    EXPECT_EQ(unit, "\xC2\xB0" "C");
    Signal(instrument_, "A2 dc " + Volts(kEmfK140 - kEmfK20));
    EXPECT_NEAR(SettledValue(instrument_, "A2", 140.0, 0.1), 140.0, 0.1);
    Signal(instrument_, "A2 dc 0");
    EXPECT_NEAR(SettledValue(instrument_, "A2", 20.0, 0.1), 20.0, 0.1) << "no EMF: the cold junction's temperature";
}

TEST_F(ConversionSystem, AThreeWirePt100ReadsItsResistanceThroughItsFilter) {
    EXPECT_NEAR(SettledValue(instrument_, "A3", 100.0, 0.15), 100.0, 0.15);
    Signal(instrument_, "A3 ohm 100");
    EXPECT_NEAR(SettledValue(instrument_, "A3", 0.0, 0.15), 0.0, 0.15);
}

TEST_F(ConversionSystem, AResistanceReadsItsOhms) {
    EXPECT_NEAR(SettledValue(instrument_, "A4", 1500.0, 1.0), 1500.0, 1.0);
    Signal(instrument_, "A4 ohm 1250");
    EXPECT_NEAR(SettledValue(instrument_, "A4", 1250.0, 1.0), 1250.0, 1.0);
}

TEST_F(ConversionSystem, ACurrentReadsTheVoltageAcrossItsShunt) {
    std::string unit;
    EXPECT_NEAR(SettledValue(instrument_, "A5", 0.005, 2e-6), 0.005, 2e-6) << "50 mV across 10 ohms";
    Value(instrument_, "A5", &unit);
    EXPECT_EQ(unit, "A");
}

TEST_F(ConversionSystem, ATwoWirePt1000LosesItsLeads) {
    EXPECT_NEAR(SettledValue(instrument_, "A6", 100.0, 0.15), 100.0, 0.15) << "1385.1 ohms of probe, 10 of leads";
}

TEST_F(ConversionSystem, SpecialInputsMeasureTheirPulseTrains) {
    std::string unit;
    EXPECT_NEAR(SettledValue(instrument_, "K1", 1000.0, 1.0), 1000.0, 1.0);
    Value(instrument_, "K1", &unit);
    EXPECT_EQ(unit, "Hz");
    EXPECT_NEAR(SettledValue(instrument_, "K3", 30.0, 0.5), 30.0, 0.5);
    Value(instrument_, "K3", &unit);
    EXPECT_EQ(unit, "%");
    Signal(instrument_, "K1 hz 0.5");
    EXPECT_EQ(SettledValue(instrument_, "K1", 0.0, 0.0), 0.0) << "below 0.95 Hz";

    const Clock::time_point start = Clock::now();
    const double first = Value(instrument_, "K2");
    // The counter's own rate is what is measured, over eight seconds: the
    // slow pass that last read the counter may lag its read by a busy
    // machine's stall, which stays well inside the band over that time.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const double last = Value(instrument_, "K2");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GT(first, 0.0);
    EXPECT_NEAR((last - first) / seconds, 1000.0, 100.0) << "events counted per second";
}

TEST_F(ConversionSystem, AFunctionChannelFollowsItsSources) {
    EXPECT_NEAR(SettledValue(instrument_, "FA1", 15.0, 0.05), 15.0, 0.05) << "2 x 2.5 V + 0.1 x 100";
    Signal(instrument_, "A1 dc -1.25");
    EXPECT_NEAR(SettledValue(instrument_, "FA1", 7.5, 0.05), 7.5, 0.05);
    EXPECT_EQ(instrument_.Command("value FK1").rfind("error", 0), 0u);
}

}  // namespace
