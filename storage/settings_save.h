// The complete save of the settings files, at a shutdown, a change of
// language or a low battery. An open output file is closed and reopened at
// its end first, once the rows the main loop writes are written, so that
// what it holds is on the medium as well.
#pragma once
#include <string>

// The complete save: application configuration when changed, setup, state,
// usage counters, then the flash store is flushed.
void SaveAllSettings();
// SaveAllSettings under the data lock.
void SaveSettingsNow();
// The files the last complete save could not write, with their error codes
// ("qes580.cnf (error 5), qes580.bbb (error 5)"); empty when it wrote
// every one. Read under the same lock as the save.
std::string FailedSettingsSaves();
