// A user sets inputs from the channel overview by touch: a thermocouple and
// its type, a current input whose shunt refuses 0, a filter beyond its top
// frequency, one input's averaging period, a special input switched to
// rotation speed and back; the served setup and the board's readings follow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kHttpPort = 8080;

// Copies the bytes out with memcpy, so the offset need not be aligned for T. A value that would
// run past the end of the setup comes back as zero, so a short read fails the comparison instead
// of reading beyond the string.
template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class InputWindowsSystem : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body but still run TearDown, which is
    // why TearDown first asks whether the program runs. Page 10 must be up before the channel page
    // is asked for.
    void SetUp() override {
        ASSERT_TRUE(instrument_.StartAndWaitReady({"--screen", "none"}));
        ASSERT_TRUE(instrument_.WaitPage(10));
        ASSERT_EQ(instrument_.Command("page 6"), "ok page 6 Page_Voie");
    }
    void TearDown() override {
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    std::vector<std::string> Tree() { return instrument_.ListCommand("tree"); }
    // Reads a fresh tree on each call and matches any part of a line. A text given with its
    // quotes, such as "\"K1\"", must therefore be an element's whole text.
    bool Has(const std::string& text) {
        for (const std::string& line : Tree())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The spaces around the name keep btngrdVoies_9 from matching btngrdVoies_90. The first line
    // with that name decides, and an element absent from the tree counts as not shown.
    bool Shown(const std::string& name) {
        for (const std::string& line : Tree())
            if (line.find(" " + name + " ") != std::string::npos) return line.find(" visible ") != std::string::npos;
        return false;
    }
    // With shown false it waits for the text to go away. The tree is looked at once before the
    // clock is.
    bool WaitFor(const std::string& text, bool shown = true) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
        do {
            if (Has(text) == shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // A failed ASSERT in this helper leaves only the helper: the test is marked failed, but its
    // next line still runs.
    void Touch(const std::string& name) {
        ASSERT_TRUE(instrument_.TouchElement(name));
        // What the touch asked of the main loop is done a pass later.
        instrument_.WaitLoopPasses();
    }
    // The overview's cells (41 px rows) and paging arrows (32 px) are below
    // the harness's 44 px key: touched in their middle all the same.
    void TouchCell(const std::string& name) {
        std::string line;
        for (const std::string& entry : Tree())
            if (entry.find(" " + name + " ") != std::string::npos) line = entry;
        int x = 0, y = 0, w = 0, h = 0;
        // Searched from the end, because the element's own text may hold " @" too.
        const size_t at = line.rfind(" @");
        ASSERT_NE(at, std::string::npos) << name;
        ASSERT_EQ(std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &x, &y, &w, &h), 4) << line;
        // A cell at @100,82,200,41 is touched at "200 102": 100 + 200/2 and 82 + 41/2, rounded
        // down.
        ASSERT_TRUE(instrument_.TapAt(std::to_string(x + w / 2) + " " + std::to_string(y + h / 2)));
        instrument_.WaitLoopPasses();
    }
    // Takes the digits 0 to 9 only, as each one becomes a key number: "25" touches keys 2 and 5,
    // then key 18 ends the entry and the keypad must close.
    void Keypad(const std::string& digits) {
        ASSERT_TRUE(WaitFor("Wnd_Num"));
        for (char d : digits) Touch("btngrdNum_" + std::to_string(d - '0'));
        Touch("btngrdNum_18");
        ASSERT_TRUE(WaitFor("Wnd_Num", false));
    }
    // The setup once the queued commit and apply have run: two reads alike.
    std::string ServedSetup() {
        std::string last;
        for (InstrumentProcess::Deadline until; until.Pending();) {
            LoopbackClient client(instrument_.Port(kHttpPort));
            EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
            const std::string all = client.ReadToClose();
            const size_t body = all.find("\r\n\r\n");
            const std::string next = body == std::string::npos ? std::string() : all.substr(body + 4);
            // An empty body does not count as a settled read, so two failed requests in a row
            // cannot pass for a stable setup.
            if (!last.empty() && next == last) return next;
            last = next;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Time ran out: the latest body is returned although no two reads agreed.
        return last;
    }

    // googletest builds a new fixture for each test, so each one starts its own program and no
    // setting carries over.
    InstrumentProcess instrument_{"input-windows"};
};

TEST_F(InputWindowsSystem, AThermocoupleAndACurrentInputSetByTouch) {
    TouchCell("btngrdVoies_90");  // A1's type
    ASSERT_TRUE(WaitFor("Wnd_TypeEntree"));
    // The button's number is not the stored value: button 2 stores type 3, while button 1 further
    // down stores type 1.
    Touch("rbtgrdEntreeType_2");
    std::string setup = ServedSetup();
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(setup[kChannelType], 3);
    for (const char* letter : {"J", "K", "T", "S", "B", "E", "N", "C", "L", "R"})
        EXPECT_TRUE(Has("\"" + std::string(letter) + "\"")) << letter;
    EXPECT_TRUE(Shown("grdEntreeThermo"));
    EXPECT_FALSE(Shown("grdEntreeShunt"));
    Touch("rbtgrdEntreeThermo_1");
    EXPECT_EQ(ServedSetup()[kThermocoupleType], 1);
    Touch("btnEntreeExit");
    ASSERT_TRUE(WaitFor("Wnd_TypeEntree", false));
    const std::string reading = instrument_.Command("value A1");
    // The UTF-8 degree sign, then C. The literal is split because a hex escape takes in every hex
    // digit after it, and "\xB0C" would be read as one number.
    EXPECT_NE(reading.find("\xC2\xB0" "C"), std::string::npos) << reading;

    // A current input: the shunt section alone, and a shunt of 0 refused.
    TouchCell("btngrdVoies_90");
    ASSERT_TRUE(WaitFor("Wnd_TypeEntree"));
    Touch("rbtgrdEntreeType_1");
    EXPECT_TRUE(Shown("grdEntreeShunt"));
    EXPECT_FALSE(Shown("grdEntreeThermo"));
    EXPECT_FALSE(Shown("grdEntreePT"));
    setup = ServedSetup();
    EXPECT_EQ(setup[kChannelType], 1);
    Touch("btngrdEntreeSeuil_0");
    Keypad("25");
    EXPECT_FLOAT_EQ(At<float>(ServedSetup(), kShunt), 25.0f);
    Touch("btngrdEntreeSeuil_0");
    Keypad("0");
    // The refused entry must leave the earlier 25 in place, not store 0.
    EXPECT_FLOAT_EQ(At<float>(ServedSetup(), kShunt), 25.0f) << "a shunt of 0 is refused";
    Touch("btnEntreeExit");
    ASSERT_TRUE(WaitFor("Wnd_TypeEntree", false));
}

TEST_F(InputWindowsSystem, AFilterAnAveragingPeriodAndARotationSpeed) {
    TouchCell("btngrdVoies_100");  // A1's filter
    ASSERT_TRUE(WaitFor("Wnd_Filtre"));
    Touch("rbtgrdFiltre_1");
    EXPECT_EQ(ServedSetup()[kFilterOn], 1);
    Touch("btngrdEntreeFiltre_2");
    Keypad("25");
    ASSERT_TRUE(WaitFor("Wnd_Filtre", false)) << "the window closes with the entry";
    // 25 was typed, but the filter holds its top frequency, 10.
    EXPECT_FLOAT_EQ(At<float>(ServedSetup(), kFilterCutOff), 10.0f);
    EXPECT_TRUE(WaitFor("\"10.00 Hz\"")) << "the page shows the window's entry";

    // B3 is in the third group of ten.
    TouchCell("btngrdRight");
    TouchCell("btngrdRight");
    TouchCell("btngrdVoies_112");
    ASSERT_TRUE(WaitFor("Wnd_SamplingPeriod"));
    Touch("rbtgrdSampPeriode_13");
    ASSERT_TRUE(WaitFor("Wnd_SamplingPeriod", false));
    // Two groups to the right start at channel 20, and cell 112 is the third of its row, so B3 is
    // channel 22. Button 13 stores 3.
    EXPECT_EQ(ServedSetup()[kAveraging + 22], 3);

    // K1, the first special input: rotation speed and back to frequency.
    TouchCell("btngrdLeft");
    TouchCell("btngrdLeft");
    TouchCell("btngrdLeft");
    ASSERT_TRUE(WaitFor("\"K1\""));
    const std::string before = ServedSetup();
    // K1 is channel 200. Ranges lie 4 bytes apart and first thresholds 8, so its values start 800
    // and 1600 bytes into their tables.
    const float range = At<float>(before, kRange + 4 * 200);
    const float threshold = At<float>(before, kThresholdS1 + 8 * 200);
    TouchCell("btngrdVoies_90");
    ASSERT_TRUE(WaitFor("Wnd_VoiesSpeciales"));
    Touch("rbtgrdVoieType_1");
    std::string setup = ServedSetup();
    // Rotation speed multiplies both values by 60, so a range of 100 would read 6000. Switching
    // back must divide them again, or each round trip would inflate the setup.
    EXPECT_FLOAT_EQ(At<float>(setup, kRange + 4 * 200), range * 60.0f);
    EXPECT_FLOAT_EQ(At<float>(setup, kThresholdS1 + 8 * 200), threshold * 60.0f);
    Touch("rbtgrdVoieType_0");
    setup = ServedSetup();
    EXPECT_FLOAT_EQ(At<float>(setup, kRange + 4 * 200), range);
    EXPECT_FLOAT_EQ(At<float>(setup, kThresholdS1 + 8 * 200), threshold);
    Touch("btngrdVoieType_3");
    ASSERT_TRUE(WaitFor("Wnd_VoiesSpeciales", false));
}

}  // namespace
