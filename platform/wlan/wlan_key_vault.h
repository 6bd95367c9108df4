// The stored WLAN keys, sealed with AES-256-GCM under the board's device
// key: ROOT/board-key, 32 random bytes made at first need, readable by its
// owner only and off the flash disk, which FTP can publish.
#pragma once
#include <string>

// `label` (the configuration's name) is bound to the sealed bytes, so that a
// key moved to another configuration does not open.
bool WlanSealKey(const std::string& clear, const std::string& label, std::string* sealed);
bool WlanOpenKey(const std::string& sealed, const std::string& label, std::string* clear);
// Overwrites a buffer that held a key before it is freed.
void WlanWipe(std::string* text);
void WlanWipe(std::u16string* text);
