/*
 * Turns the text of board.json into an FpgaBoardSettings. The text is parsed once, then a table
 * pairs each key with a reader that checks the value's type and range before storing it. The
 * readers run in table order, whatever the order in the file, and the first one to fail ends the
 * read with its message.
 */
#include "platform/fpga/fpga_board_settings.h"

#include <jansson.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "platform/fpga/fpga_state.h"

namespace {

// Frees the root only. Values looked up inside it are borrowed references and must not be released
// as well.
struct JsonFree {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

using KeyReader = bool (*)(json_t* value, FpgaBoardSettings* settings, std::string* problem);

bool Fail(std::string* problem, const char* text) {
    *problem = text;
    return false;
}

bool ReadConfigured(json_t* value, FpgaBoardSettings* settings, std::string* problem) {
    if (!json_is_boolean(value)) return Fail(problem, "\"fpga_configured\" must be true or false");
    settings->configured = json_is_true(value);
    return true;
}

bool ReadCalibrated(json_t* value, FpgaBoardSettings* settings, std::string* problem) {
    if (!json_is_boolean(value)) return Fail(problem, "\"calibrated\" must be true or false");
    settings->calibrated = json_is_true(value);
    return true;
}

bool ReadModules(json_t* value, FpgaBoardSettings* settings, std::string* problem) {
    // Anything but an integer becomes -1, so the range test below turns it away too; 10.0 is a
    // real to jansson and is refused.
    const json_int_t count = json_is_integer(value) ? json_integer_value(value) : -1;
    if (count < 0 || count > kFpgaModuleSlots) return Fail(problem, "\"modules\" must be an integer from 0 to 10");
    settings->modules = static_cast<int>(count);
    return true;
}

bool ReadModuleInputs(json_t* value, FpgaBoardSettings* settings, std::string* problem) {
    const json_int_t count = json_is_integer(value) ? json_integer_value(value) : -1;
    // 0 is refused although it is the field's default: "by the model" is asked for by leaving the
    // key out.
    if (count != 10 && count != 20) return Fail(problem, "\"module_inputs\" must be 10 or 20");
    settings->moduleInputs = static_cast<int>(count);
    return true;
}

bool ReadModuleTemperature(json_t* value, FpgaBoardSettings* settings, std::string* problem) {
    // -1000 lies outside the range and stands for a value that is no number. Integers and reals
    // both pass, and both limits are allowed.
    const double degrees = json_is_number(value) ? json_number_value(value) : -1000;
    if (degrees < -40 || degrees > 85) return Fail(problem, "\"module_temperature\" must be a number from -40 to 85");
    settings->moduleTemperature = degrees;
    return true;
}

// A run of blanks counts as one separator, and a blank text gives no words. At the last word end
// is npos: substr then takes the rest of the text and the next search ends the loop.
std::vector<std::string> SplitBlanks(const std::string& text) {
    std::vector<std::string> words;
    size_t start = text.find_first_not_of(' ');
    while (start != std::string::npos) {
        const size_t end = text.find(' ', start);
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(' ', end);
    }
    return words;
}

bool ReadSignal(const char* channel, json_t* value, FpgaBoardSettings* settings, std::string* problem) {
    const std::string where = std::string("\"signals\": \"") + channel + "\"";
    int index = 0;
    if (!FpgaParseChannel(channel, &index)) {
        *problem = where + " is not a channel (A1 to J20, K1 to K4, logic)";
        return false;
    }
    if (!json_is_string(value)) {
        *problem = where + " must be a text such as \"sine 1 50\"";
        return false;
    }
    const std::vector<std::string> words = SplitBlanks(json_string_value(value));
    // Parsed only to check it against its channel; the text itself is what gets stored.
    FpgaSource source;
    std::string reason;
    if (!FpgaParseSource(index, words.data(), words.size(), &source, &reason)) {
        *problem = where + ": " + reason;
        return false;
    }
    settings->signals.emplace_back(channel, json_string_value(value));
    return true;
}

bool ReadSignals(json_t* value, FpgaBoardSettings* settings, std::string* problem) {
    if (!json_is_object(value)) return Fail(problem, "\"signals\" must be an object of \"CHANNEL\": \"KIND ARGS\"");
    const char* channel = nullptr;
    json_t* source = nullptr;
    json_object_foreach(value, channel, source) {
        if (!ReadSignal(channel, source, settings, problem)) return false;
    }
    return true;
}

struct KeyRow {
    const char* key;
    KeyReader read;
};

// "signals" stands last, so a bad signal costs none of the other keys.
const KeyRow kKeys[] = {
    {"fpga_configured", ReadConfigured},
    {"modules", ReadModules},
    {"module_inputs", ReadModuleInputs},
    {"module_temperature", ReadModuleTemperature},
    {"calibrated", ReadCalibrated},
    {"signals", ReadSignals},
};

}  // namespace

bool FpgaBoardSettingsKeyKnown(const std::string& key) {
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const KeyRow& row) { return key == row.key; });
}

bool FpgaReadBoardSettings(const std::string& json, FpgaBoardSettings* settings, std::string* error) {
    json_error_t jsonError;
    // With no flags a repeated key takes its last value, and empty text fails.
    JsonPtr root(json_loadb(json.data(), json.size(), 0, &jsonError));
    if (!root || !json_is_object(root.get())) return Fail(error, "the file must hold one JSON object");
    for (const KeyRow& row : kKeys) {
        // A missing key keeps its default, while a JSON null is a value and its reader refuses it.
        json_t* value = json_object_get(root.get(), row.key);
        if (value && !row.read(value, settings, error)) return false;
    }
    return true;
}
