/*
 * Checks how the text of board.json becomes a BoardConfig and what that config then does to the
 * simulated board. BoardLoadConfig takes a path and either fills the config or fails with a
 * message that names the path and the offending key. Nothing on the board changes at that point:
 * BoardApplyConfig sets the battery and input levels, and BoardShipFactoryFiles writes to the
 * flash disk. The board is state shared by the whole process, so the fixture resets it around each
 * test, while the files live in a temporary root.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_config.h"
#include "platform/board/board_printer_font.h"
#include "support/temp_root.h"

namespace {

// Rows fill this struct by position, so a failing row has to spell out fpga, battery and pins just
// to reach problem. The defaults are the values a config has when the file does not set the key:
// FPGA present, 12000 mV, no pin levels.
struct LoadCase {
    const char* name;
    std::optional<std::string> text;  // nullopt: no file at all
    bool ok;
    // When ok: what is read.
    bool fpga = true;
    uint32_t battery = 12000;
    std::map<int, int> pins = {};
    // When not ok: words the message holds.
    const char* problem = "";
};

// Pairs of rows pin down the limits: 65535 mV loads and 65536 does not, pins 1 and 200 load and
// pins 0 and 201 do not. A missing file is no error and reads like an empty object, but a file
// that is there and cannot be parsed is refused.
const LoadCase kLoadCases[] = {
    {"missing", std::nullopt, true},
    {"empty object", "{}", true},
    {"every key", R"({"fpga": false, "battery_mv": 11000, "pins": {"30": 0, "134": 1}})", true,
     false, 11000, {{30, 0}, {134, 1}}},
    {"bounds", R"({"battery_mv": 65535, "pins": {"1": 1, "200": 0}})", true, true, 65535,
     {{1, 1}, {200, 0}}},
    {"unknown keys kept", R"({"modules": 10, "battery_mv": 9000, "signals": {"A1": "sine"}})", true,
     true, 9000},
    {"invalid JSON", "{\n  \"fpga\": tru\n}", false, true, 0, {}, "line 2 column"},
    {"cut short", R"({"fpga": true)", false, true, 0, {}, "line 1 column"},
    {"empty file", "", false, true, 0, {}, "line 1 column"},
    {"not an object", "[1, 2]", false, true, 0, {}, "one JSON object"},
    {"fpga a number", R"({"fpga": 1})", false, true, 0, {}, "\"fpga\""},
    {"battery a string", R"({"battery_mv": "12000"})", false, true, 0, {}, "\"battery_mv\""},
    {"battery a real", R"({"battery_mv": 12000.5})", false, true, 0, {}, "\"battery_mv\""},
    {"battery negative", R"({"battery_mv": -1})", false, true, 0, {}, "\"battery_mv\""},
    {"battery too high", R"({"battery_mv": 65536})", false, true, 0, {}, "\"battery_mv\""},
    {"pins a list", R"({"pins": [30]})", false, true, 0, {}, "\"pins\""},
    {"pin not a number", R"({"pins": {"x": 1}})", false, true, 0, {}, "\"pins\": \"x\""},
    {"pin signed", R"({"pins": {"+3": 1}})", false, true, 0, {}, "\"pins\": \"+3\""},
    {"pin too high", R"({"pins": {"201": 0}})", false, true, 0, {}, "\"pins\": \"201\" is not a pin number from 1 to 200"},
    {"pin 0", R"({"pins": {"0": 0}})", false, true, 0, {}, "\"pins\": \"0\""},
    {"pin level 2", R"({"pins": {"30": 2}})", false, true, 0, {}, "\"30\" must be 0 or 1"},
    {"pin level bool", R"({"pins": {"30": true}})", false, true, 0, {}, "\"30\" must be 0 or 1"},
};

class BoardConfigTest : public ::testing::Test {
protected:
    // Board state outlives a fixture object, so it is reset both before a test, against whatever
    // ran earlier, and after it, for whatever runs next.
    void SetUp() override { BoardReset(); }
    void TearDown() override { BoardReset(); }
    // Returns the full host path because BoardLoadConfig is given a path on the host, not a name
    // inside the root. Loops reuse one name and count on the new text replacing the old.
    std::string Write(const std::string& name, const std::string& text) const {
        root_.Write(name, text);
        return HostPath(name);
    }
    std::string HostPath(const std::string& name) const { return root_.path() + "/" + name; }

    // GoogleTest builds a new fixture for each test, so files never carry over between tests, but
    // they do stay between the cases of one loop.
    TempRoot root_;
};

TEST_F(BoardConfigTest, LoadsOrNamesTheProblem) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        // The row without text needs a name of its own: board.json may still be there from another
        // row and would be loaded instead.
        std::string path =
            c.text ? Write("board.json", *c.text) : HostPath("absent.json");
        BoardConfig config;
        std::string error;
        // A mismatch here ends the whole test, since the checks below make sense only when the
        // outcome is the expected one.
        ASSERT_EQ(BoardLoadConfig(path, &config, &error), c.ok) << error;
        if (!c.ok) {
            // rfind with start position 0 can match only at the very beginning, so this tests for
            // a prefix: the message has to open with the path and a colon.
            EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(config.fpgaPresent, c.fpga);
        EXPECT_EQ(config.batteryMillivolts, c.battery);
        EXPECT_EQ(config.pinLevels, c.pins);
        // The config keeps the file's text unchanged, unknown keys and spacing included. With no
        // file it holds "{}", which is still valid JSON for whoever reads it.
        EXPECT_EQ(config.json, c.text.value_or("{}"));
    }
}

TEST_F(BoardConfigTest, KeepsEveryKeyInTheFilesOrderAndKnowsItsOwn) {
    // The order is chosen so that sorting would show: sorted by name the keys would come out as
    // colour, fpga, modules, pins.
    std::string path = Write("board.json", R"({"modules": 2, "pins": {"30": 0}, "colour": "red", "fpga": true})");
    BoardConfig config;
    std::string error;
    ASSERT_TRUE(BoardLoadConfig(path, &config, &error)) << error;
    EXPECT_EQ(config.keys, (std::vector<std::string>{"modules", "pins", "colour", "fpga"}));
    const struct {
        const char* key;
        bool known;
    } cases[] = {{"fpga", true}, {"battery_mv", true}, {"pins", true}, {"modules", false}, {"colour", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(BoardConfigKeyKnown(c.key), c.known) << c.key;
}

// The factory's serial number: the simulated unit's own unless board.json
// gives another or takes it away; 65535 is what no serial number reads as.
TEST_F(BoardConfigTest, TheSerialNumberIsTheFactorysOrGivenOrAbsent) {
    const struct {
        const char* text;
        bool ok;
        uint16_t serial;
        bool absent;
    } cases[] = {
        {"{}", true, 10001, false},
        {R"({"serial": 0})", true, 0, false},
        {R"({"serial": 65534})", true, 65534, false},
        {R"({"serial": "absent"})", true, 10001, true},
        {R"({"serial": 65535})", false, 0, false},
        {R"({"serial": -1})", false, 0, false},
        {R"({"serial": "1234"})", false, 0, false},
        {R"({"serial": 12.5})", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BoardConfig config;
        std::string error;
        ASSERT_EQ(BoardLoadConfig(Write("board.json", c.text), &config, &error), c.ok) << error;
        if (!c.ok) {
            // One message serves each kind of refusal, whether the number is out of range,
            // negative, not whole or given as a string.
            EXPECT_NE(error.find("\"serial\" must be a number from 0 to 65534 or \"absent\""), std::string::npos)
                << error;
            continue;
        }
        // With "absent" the flag is set and the number stays at 10001, so the number alone does
        // not tell whether the unit has one.
        EXPECT_EQ(config.serialNumber, c.serial);
        EXPECT_EQ(config.serialAbsent, c.absent);
    }
    EXPECT_TRUE(BoardConfigKeyKnown("serial"));
}

// What a factory puts on the flash disk: the unit's serial number and the
// chart font, each unless board.json takes it away, and never over a file
// the unit keeps.
TEST_F(BoardConfigTest, TheFactoryFilesAreShippedOnceUnlessTakenAway) {
    // The expected bytes come from the same renderer the factory step is compared with. The size
    // check, 224 * 64 = 14336 bytes, comes first so that two equally wrong short results cannot
    // pass as a match.
    const std::string kFont = BoardRenderPrinterFont();
    ASSERT_EQ(kFont.size(), 224u * 64u);
    const struct {
        const char* text;
        const char* keptFont;  // already on the flash disk, or nullptr
        bool confApp;
        // nullopt means that police.bin must not exist at all, which is different from an empty
        // file.
        std::optional<std::string> font;  // what police.bin then holds
    } cases[] = {
        {"{}", nullptr, true, kFont},
        {R"({"printer_font": "absent"})", nullptr, true, std::nullopt},
        {R"({"serial": "absent"})", nullptr, false, kFont},
        {"{}", "the unit's own", true, "the unit's own"},
        {R"({"printer_font": "absent"})", "the unit's own", true, "the unit's own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.keptFont ? " kept" : ""));
        // Each case needs an empty flash disk, because a font shipped by one case would count as a
        // kept file in the next. BoardShipFactoryFiles is given no path, so the test relies on
        // this newest root being the one in use.
        TempRoot root;
        if (c.keptFont) root.Write("FlashDisk/police.bin", c.keptFont);
        BoardConfig config;
        std::string error;
        root.Write("board.json", c.text);
        ASSERT_TRUE(BoardLoadConfig(root.path() + "/board.json", &config, &error)) << error;
        BoardShipFactoryFiles(config);
        // ConfApp.bin follows the serial number and police.bin follows printer_font, independently
        // of each other. Taking the font away means not shipping it: a font already on the disk
        // stays.
        EXPECT_EQ(root.Exists("FlashDisk/ConfApp.bin"), c.confApp);
        EXPECT_EQ(root.Exists("FlashDisk/police.bin"), c.font.has_value());
        if (c.font) {
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of bytes of
            // font data, as EXPECT_EQ would.
            EXPECT_TRUE(root.Read("FlashDisk/police.bin") == *c.font) << "the font as the factory draws it, or the kept one";
        }
    }
    BoardConfig config;
    std::string error;
    EXPECT_FALSE(BoardLoadConfig(Write("board.json", R"({"printer_font": "present"})"), &config, &error));
    EXPECT_NE(error.find("\"printer_font\" can only be \"absent\""), std::string::npos) << error;
    EXPECT_TRUE(BoardConfigKeyKnown("printer_font"));
}

TEST_F(BoardConfigTest, AFolderInPlaceOfTheFileIsAnError) {
    // The path exists but cannot be read as a file, so it must not be taken for the missing file
    // that loads with defaults.
    std::filesystem::create_directory(HostPath("board.json"));
    BoardConfig config;
    std::string error;
    EXPECT_FALSE(BoardLoadConfig(HostPath("board.json"), &config, &error));
    EXPECT_NE(error.find("board.json"), std::string::npos) << error;
}

TEST_F(BoardConfigTest, ApplySetsBatteryAndInputLevels) {
    // Power hold is pin 32, which the config below lists with level 0. Driving it high as an
    // output first shows whether applying the config overrides the program.
    BoardSetPinDirection(kPinPowerHold, kGpioOutput);
    BoardWritePin(kPinPowerHold, 1);
    std::string path = Write("board.json", R"({"fpga": false, "battery_mv": 7400,
                                        "pins": {"30": 0, "32": 0, "134": 1, "5": 0}})");
    BoardConfig config;
    std::string error;
    ASSERT_TRUE(BoardLoadConfig(path, &config, &error)) << error;

    BoardApplyConfig(config);
    EXPECT_EQ(BoardBatteryMillivolts(), 7400u);
    // ADC channel 2 gives the battery voltage in plain millivolts, so 7400 goes in and 7400 comes
    // out with no scaling.
    EXPECT_EQ(BoardAdcRead(2), 7400);
    EXPECT_EQ(BoardReadPin(kPinPowerKey), 0);
    EXPECT_EQ(BoardReadPin(kPinModelInput), 1);
    EXPECT_EQ(BoardReadPin(5), 0);
    EXPECT_EQ(BoardReadPin(kPinPowerHold), 1);  // an output keeps what the program drives
    EXPECT_EQ(BoardPinDirection(kPinPowerHold), kGpioOutput);

    // The current config is what was given, not what took effect: its pin levels still list pin 32
    // as 0 although the output stayed at 1.
    const BoardConfig& current = BoardCurrentConfig();
    EXPECT_FALSE(current.fpgaPresent);
    EXPECT_EQ(current.batteryMillivolts, 7400u);
    EXPECT_EQ(current.pinLevels, config.pinLevels);
    EXPECT_EQ(current.json, config.json);
}

}  // namespace
