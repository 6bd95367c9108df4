// The drawn "Option" service panel (menu screen 14): the battery correction
// and the lowest backlight level of the device configuration, and the
// reprogramming of the print head's device. No input reaches the drawn
// menus in this system; the items keep their effects for the link's and
// the tests' calls.
#pragma once

void ShowOptionPanel();
// The battery correction was edited: the device configuration is saved
// with the next save of all settings.
void OnBatteryCorrectionItem();
// The lowest backlight level was edited: kept at most 25 and the backlight
// set to it + 7 at once.
void OnMinimumBacklightItem();
// Programs the print head's device from its image and says how it went.
void OnLoadHeadDeviceItem();
