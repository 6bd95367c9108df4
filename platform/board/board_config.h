// ROOT/board.json: the simulated hardware, read once at start.
//
//   { "fpga": true, "battery_mv": 12000, "pins": { "30": 0 } }
//
// Every key is optional. Other layers of the board add their own keys; keys
// that are not known are kept in `json` for them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The serial number a simulated unit leaves the factory with.
constexpr uint16_t kBoardFactorySerialNumber = 10001;
// What ConfApp.bin holds when it holds no serial number.
constexpr uint16_t kBoardNoSerialNumber = 0xFFFF;

struct BoardConfig {
    bool fpgaPresent = true;
    uint32_t batteryMillivolts = 12000;
    std::map<int, int> pinLevels;  // initial levels of input pins
    // The clock chip: the time a fresh chip starts at ("" for host UTC), or
    // no chip on the bus.
    std::string rtcFirstTime;
    bool rtcAbsent = false;
    int touchController = 1;       // "touch": 0, 1, 2, or -1 for "none"
    int32_t socCpuCelsius = 45;    // "soc": {"cpu": C, "sys": C}
    int32_t socSysCelsius = 38;
    // "serial": the number the factory gave the unit (in ConfApp.bin on its
    // flash disk), or "absent" for a unit that left without one.
    uint16_t serialNumber = kBoardFactorySerialNumber;
    bool serialAbsent = false;
    // "printer_font": "absent" for a unit whose flash disk lacks police.bin.
    bool printerFontAbsent = false;
    std::string json;              // the whole file as read ("{}" when absent)
    std::vector<std::string> keys; // every key of the file, in its order
};

// Reads the file at hostPath; a missing file gives the defaults and true.
// A file that is not valid JSON, or a key of the wrong type, gives false and
// a message naming the problem in *error.
bool BoardLoadConfig(const std::string& hostPath, BoardConfig* config, std::string* error);
// True for a key that the board itself reads (the other layers know theirs).
bool BoardConfigKeyKnown(const std::string& key);
// Applies the configuration to the board (battery, input levels).
void BoardApplyConfig(const BoardConfig& config);
const BoardConfig& BoardCurrentConfig();
// The files a factory puts on a unit's flash disk and that only it writes:
// ConfApp.bin with the serial number and police.bin, the chart font. A file already there is kept (the
// instrument changes it since); one board.json takes away is not written.
void BoardShipFactoryFiles(const BoardConfig& config);
