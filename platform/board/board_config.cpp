/*
 * Reads the board's JSON settings into a BoardConfig, applies them to the simulated hardware and
 * writes the first files of a flash disk that lacks them. BoardLoadConfig reads the text, parses
 * it and runs the kKeys reader of each key present; the first bad value stops the load with a
 * sentence naming its key. The result is built in a local BoardConfig and copied out only on
 * success, so a failed load leaves the caller's object as it was. BoardApplyConfig passes the
 * values to the board and keeps the copy that BoardCurrentConfig returns.
 */
#include "platform/board/board_config.h"

#include <jansson.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/board/board.h"
#include "platform/board/board_internal.h"
#include "platform/board/board_printer_font.h"
#include "platform/board/board_rtc.h"
#include "platform/board/board_touch.h"
#include "platform/fs/instrument_fs.h"

namespace {

// Drops the one reference that json_loadb hands over. Values fetched from the root with
// json_object_get are borrowed, so they are not wrapped and must not outlive it.
struct JsonFree {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// Each reader checks one key's value and stores it; on a problem it writes
// the sentence that names the key into *problem.
using KeyReader = bool (*)(json_t* value, BoardConfig* config, std::string* problem);

bool ReadFpga(json_t* value, BoardConfig* config, std::string* problem) {
    // Only JSON true and false pass; the numbers 0 and 1 are refused.
    if (!json_is_boolean(value)) {
        *problem = "\"fpga\" must be true or false";
        return false;
    }
    config->fpgaPresent = json_is_true(value);
    return true;
}

bool ReadBattery(json_t* value, BoardConfig* config, std::string* problem) {
    // A value that is not an integer, such as 12.5 or a quoted number, becomes -1 and fails the
    // same range test as a negative one.
    json_int_t millivolts = json_is_integer(value) ? json_integer_value(value) : -1;
    if (millivolts < 0 || millivolts > json_int_t{kBoardMaxBatteryMillivolts}) {
        *problem = "\"battery_mv\" must be an integer from 0 to " +
                   std::to_string(kBoardMaxBatteryMillivolts);
        return false;
    }
    config->batteryMillivolts = static_cast<uint32_t>(millivolts);
    return true;
}

bool ReadPinLevel(const char* name, json_t* value, BoardConfig* config, std::string* problem) {
    uint32_t pin = 0;
    // The parser enforces the upper pin limit and the second test the lower one.
    if (!BoardParseDecimal(name, kBoardLastPin, &pin) || pin < kBoardFirstPin) {
        *problem = std::string("\"pins\": \"") + name + "\" is not a pin number from " +
                   std::to_string(kBoardFirstPin) + " to " + std::to_string(kBoardLastPin);
        return false;
    }
    json_int_t level = json_is_integer(value) ? json_integer_value(value) : -1;
    if (level != 0 && level != 1) {
        *problem = std::string("\"pins\": \"") + name + "\" must be 0 or 1";
        return false;
    }
    // Keyed by the parsed number, so "30" and "030" name the same pin and the later one read wins.
    config->pinLevels[static_cast<int>(pin)] = static_cast<int>(level);
    return true;
}

bool ReadPins(json_t* value, BoardConfig* config, std::string* problem) {
    if (!json_is_object(value)) {
        *problem = "\"pins\" must be an object of \"N\": 0|1";
        return false;
    }
    const char* name = nullptr;
    json_t* level = nullptr;
    json_object_foreach(value, name, level) {
        // Pins stored before a bad entry stay in config, which does no harm because
        // BoardLoadConfig discards the whole object on failure.
        if (!ReadPinLevel(name, level, config, problem)) return false;
    }
    return true;
}

// "rtc": "YYYY-MM-DD HH:MM:SS" (the time of a fresh chip) or "absent".
bool ReadRtc(json_t* value, BoardConfig* config, std::string* problem) {
    // A value that is not a string becomes an empty text, which has no blank and so ends in the
    // error below.
    const std::string text = json_is_string(value) ? json_string_value(value) : "";
    const size_t blank = text.find(' ');
    OsDateTime parsed{};
    if (text == "absent") {
        config->rtcAbsent = true;
        return true;
    }
    // The blank at index 10 splits the text into date and time. Parsing only validates it here:
    // the text itself is stored and parsed is dropped.
    if (blank == std::string::npos || !BoardParseRtcTime(text.substr(0, blank), text.substr(blank + 1), &parsed)) {
        *problem = "\"rtc\" must be \"YYYY-MM-DD HH:MM:SS\" from " + std::to_string(kRtcFirstYear) + " to " +
                   std::to_string(kRtcLastYear) + ", or \"absent\"";
        return false;
    }
    config->rtcFirstTime = text;
    return true;
}

// "serial": 0 to 65534, or "absent" (65535 is what an unset ConfApp.bin holds).
bool ReadSerial(json_t* value, BoardConfig* config, std::string* problem) {
    if (json_is_string(value) && std::string(json_string_value(value)) == "absent") {
        config->serialAbsent = true;
        return true;
    }
    // The unset marker is excluded along with larger numbers, so a stored serial number cannot be
    // mistaken for a missing one and fits the 16-bit field.
    if (!json_is_integer(value) || json_integer_value(value) < 0 ||
        json_integer_value(value) >= kBoardNoSerialNumber) {
        *problem = "\"serial\" must be a number from 0 to " + std::to_string(kBoardNoSerialNumber - 1) +
                   " or \"absent\"";
        return false;
    }
    config->serialNumber = static_cast<uint16_t>(json_integer_value(value));
    return true;
}

// "printer_font": "absent" for a unit that left without its chart font.
bool ReadPrinterFont(json_t* value, BoardConfig* config, std::string* problem) {
    // There is no value for a font that is present; leaving the key out says so.
    if (!json_is_string(value) || std::string(json_string_value(value)) != "absent") {
        *problem = "\"printer_font\" can only be \"absent\"";
        return false;
    }
    config->printerFontAbsent = true;
    return true;
}

// "touch": the kind of touch controller on the I2C bus, 0, 1 or 2, or "none".
bool ReadTouch(json_t* value, BoardConfig* config, std::string* problem) {
    if (json_is_string(value) && std::string(json_string_value(value)) == "none") {
        // -1 stands for no controller, outside the kinds 0 to 2.
        config->touchController = -1;
        return true;
    }
    if (!json_is_integer(value) || json_integer_value(value) < 0 || json_integer_value(value) > 2) {
        *problem = "\"touch\" must be 0, 1, 2 or \"none\"";
        return false;
    }
    config->touchController = static_cast<int>(json_integer_value(value));
    return true;
}

// "soc": {"cpu": C, "sys": C}, each optional, -40 to 150.
bool ReadSoc(json_t* value, BoardConfig* config, std::string* problem) {
    if (!json_is_object(value)) {
        *problem = "\"soc\" must be an object of \"cpu\" and \"sys\" temperatures";
        return false;
    }
    const char* name = nullptr;
    json_t* item = nullptr;
    json_object_foreach(value, name, item) {
        const std::string key = name;
        const bool known = key == "cpu" || key == "sys";
        // -1000 lies below the lowest temperature, so a value that is not an integer fails the
        // range test together with unknown names. A sensor that is not named keeps the BoardConfig
        // default.
        const json_int_t celsius = json_is_integer(item) ? json_integer_value(item) : -1000;
        if (!known || celsius < kBoardSocLowestCelsius || celsius > kBoardSocHighestCelsius) {
            *problem = "\"soc\": \"" + key + "\" must be \"cpu\" or \"sys\" with an integer from " +
                       std::to_string(kBoardSocLowestCelsius) + " to " + std::to_string(kBoardSocHighestCelsius);
            return false;
        }
        (key == "cpu" ? config->socCpuCelsius : config->socSysCelsius) = static_cast<int32_t>(celsius);
    }
    return true;
}

struct KeyRow {
    const char* key;
    KeyReader read;
};

// Keys not listed here belong to other layers of the board; they stay in
// BoardConfig::json for them.
const KeyRow kKeys[] = {
    {"fpga", ReadFpga},
    {"battery_mv", ReadBattery},
    {"pins", ReadPins},
    {"rtc", ReadRtc},
    {"touch", ReadTouch},
    {"soc", ReadSoc},
    {"serial", ReadSerial},
    {"printer_font", ReadPrinterFont},
};

// Returns false with *error set when the file exists but cannot be read;
// *missing tells a file that is not there.
bool ReadWholeFile(const std::string& path, std::string* text, bool* missing, std::string* error) {
    *missing = false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *missing = errno == ENOENT;
        if (!*missing) *error = path + ": " + std::strerror(errno);
        // A missing file counts as success with an empty text; other open failures return false
        // with the system's reason.
        return *missing;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, count);
    // fread returns 0 both at the end of the file and on an error, so ferror tells them apart, and
    // it must be asked before the file is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) *error = path + ": read error";
    return !failed;
}

bool ReadKeys(json_t* root, BoardConfig* config, std::string* problem) {
    if (!json_is_object(root)) {
        *problem = "the file must hold one JSON object";
        return false;
    }
    for (const KeyRow& row : kKeys) {
        // An absent key gives a null pointer and keeps its default. An explicit JSON null is a
        // present value, which the readers refuse. Keys are checked in table order, not file
        // order.
        json_t* value = json_object_get(root, row.key);
        if (value && !row.read(value, config, problem)) return false;
    }
    const char* key = nullptr;
    json_t* value = nullptr;
    // Records every top-level name, including those without a reader here, so that they can be
    // checked against what the layers know.
    json_object_foreach(root, key, value) config->keys.push_back(key);
    return true;
}

bool ParseConfig(const std::string& text, BoardConfig* config, std::string* problem) {
    json_error_t jsonError;
    // With no flags set, a key that appears twice is accepted and its last value counts.
    JsonPtr root(json_loadb(text.data(), text.size(), 0, &jsonError));
    if (!root) {
        *problem = "line " + std::to_string(jsonError.line) + " column " +
                   std::to_string(jsonError.column) + ": " + jsonError.text;
        return false;
    }
    return ReadKeys(root.get(), config, problem);
}

// Returns false in every case, so a caller can report and leave in one statement. error may be
// null.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Applied once at start, before the threads that read it.
BoardConfig gCurrentConfig;

}  // namespace

// Tells only whether this table has a reader for the key; keys of other layers give false.
bool BoardConfigKeyKnown(const std::string& key) {
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const KeyRow& row) { return key == row.key; });
}

bool BoardLoadConfig(const std::string& hostPath, BoardConfig* config, std::string* error) {
    std::string text;
    bool missing = false;
    std::string problem;
    if (!ReadWholeFile(hostPath, &text, &missing, &problem)) return Fail(error, problem);
    BoardConfig loaded;
    // A missing file skips the parse and yields the defaults, while an existing but empty file is
    // a parse error.
    if (!missing && !ParseConfig(text, &loaded, &problem)) {
        return Fail(error, hostPath + ": " + problem);
    }
    // The whole text is kept, not the parsed tree, which is freed when ParseConfig returns.
    loaded.json = missing ? "{}" : text;
    *config = loaded;
    return true;
}

void BoardApplyConfig(const BoardConfig& config) {
    BoardSetBatteryMillivolts(config.batteryMillivolts);
    // A pin the program has already made an output keeps what it drives.
    for (const auto& [pin, level] : config.pinLevels) BoardSetInputLevel(pin, level);
    BoardSetTouchController(config.touchController);
    BoardSetSocTemperature(kBoardSocCpuSensor, config.socCpuCelsius);
    BoardSetSocTemperature(kBoardSocSystemSensor, config.socSysCelsius);
    gCurrentConfig = config;
}

// Before BoardApplyConfig has run this is a default BoardConfig. The reference is to the shared
// object, read without a lock.
const BoardConfig& BoardCurrentConfig() { return gCurrentConfig; }

namespace {

// Only a file the flash disk lacks: one there is the unit's own since.
void ShipFactoryFile(const char* path, const std::string& bytes) {
    // Without a flash disk nothing is written and nothing is reported.
    if (!FsMediumPresent(kFsFlashDisk) || FsExists(path)) return;
    FsFile* file = nullptr;
    uint32_t done = 0;
    // Empty content is treated as a failure, so no zero-length file is left behind to pass for the
    // unit's own at the next start.
    if (bytes.empty() || FsOpen(path, kFsCreateNew, &file) != kFsOk) {
        std::fprintf(stderr, "qes580: cannot write the factory file %s\n", path);
        return;
    }
    // A write can succeed and still store fewer bytes than asked, so the count is compared as
    // well. The file is closed on either outcome.
    if (FsWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &done) != kFsOk || done != bytes.size())
        std::fprintf(stderr, "qes580: cannot write the factory file %s\n", path);
    FsClose(file);
}

}  // namespace

// Writes ConfApp.bin as six bytes: a serial number of 258 gives 2, 1 and four zeros. Each "absent"
// setting leaves its file out, but does not delete one already on the disk.
void BoardShipFactoryFiles(const BoardConfig& config) {
    // The serial number first, little-endian; the backlight floor, the
    // battery coefficient and the service flags as a unit without the file has them.
    if (!config.serialAbsent)
        ShipFactoryFile("\\FlashDisk\\ConfApp.bin",
                        {static_cast<char>(config.serialNumber & 0xFF), static_cast<char>(config.serialNumber >> 8), 0,
                         0, 0, 0});
    // The font is drawn only for a flash disk that lacks it, not at every start.
    if (!config.printerFontAbsent && FsMediumPresent(kFsFlashDisk) && !FsExists(kBoardPrinterFontPath))
        ShipFactoryFile(kBoardPrinterFontPath, BoardRenderPrinterFont());
}
