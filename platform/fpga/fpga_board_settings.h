// The simulated FPGA's keys of ROOT/board.json:
//
//   { "fpga": true, "fpga_configured": true, "modules": 10, "module_inputs": 20,
//     "module_temperature": 25.0, "calibrated": true,
//     "signals": { "A1": "sine 1 50", "K1": "hz 1000" } }
//
// "fpga" is the board's own key (BoardConfig::fpgaPresent). Without
// "module_inputs" a module has 20 inputs, 10 on the QES560 (pin 134 at 1).
// "calibrated": false is a unit that never went through its factory
// adjustment: its flash disk is not given the calibration files.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct FpgaBoardSettings {
    bool configured = true;
    int modules = 10;
    int moduleInputs = 0;  // 0: by the model
    double moduleTemperature = 25.0;
    bool calibrated = true;
    std::vector<std::pair<std::string, std::string>> signals;  // channel, source text
};

// Reads the keys from the whole board.json text. A key of the wrong type or
// value, or a signal that does not parse, gives false with the problem in
// *error; the keys read before it are kept in *settings.
bool FpgaReadBoardSettings(const std::string& json, FpgaBoardSettings* settings, std::string* error);
// True for a key read here.
bool FpgaBoardSettingsKeyKnown(const std::string& key);
