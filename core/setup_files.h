// The setup file "qes580.cnf" and the state file "qes580.bbb" in the
// configuration folder, and the user's setup files (".cnf").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Set by whoever changes the application configuration; the next complete
// save writes "ConfApp.bin" and clears it.
extern uint8_t gAppConfigChanged;

// True for the sizes a setup file is read at: 34,008 bytes and the two
// older formats' 6,900 and 74,600. A file of any other size is refused.
bool IsSetupFileSize(int64_t size);
// Takes a setup image as a file holds it: 34,008 bytes of version 50, or
// one of the two older sizes (of the 74,600-byte format only the first
// 17,000 bytes are read). Returns 0 when gSetup took it, 1 when it was
// refused (gSetup is then unchanged). Neither validates nor applies.
int LoadSetupImage(const uint8_t* bytes, size_t size);
// Reads a setup file into gSetup without applying it. 0 on success, 1 on
// failure (gSetup unchanged).
int ReadSetupFile(const char* path);
// The setup file of the configuration folder, "qes580.cnf".
int ReadConfigSetupFile();
// The bytes of a setup file of an accepted size (what LoadSetupImage takes);
// false when it cannot be read whole or has no setup's size.
bool ReadSetupFileBytes(const char* path, std::vector<uint8_t>* bytes);
// Loads a setup file and applies it. 0 on success, 1 on failure (gSetup
// unchanged).
int LoadSetupFile(const char* path);
// The same with the file's bytes already read (path names the setup loaded):
// what needs the data lock, without the medium.
int ApplySetupFileBytes(const char* path, const std::vector<uint8_t>& bytes);
// Loads the setup and state files at start-up; a missing or refused setup
// file resets the setup to its defaults.
void LoadStartupSettings();
// Each answers 0 or the file layer's error code; the instrument ignores it.
uint32_t SaveSetupFile();
uint32_t SaveSavedStateFile();
// The main loop's save: once a second (nowMs a tick count) the setup and
// the state are compared with what their files hold, and a file whose
// record changed is written (a new file, then a rename), so that a process
// that dies keeps what was set a second before. Takes gDataMutex only to
// copy the records; writes nothing once the shutdown has begun.
void SaveChangedSettings(uint32_t nowMs);
// Keeps the setup as "\SETUP_ERROR.cnf" on the SD card before a reset.
void SaveSetupErrorSnapshot();
// The current file path's name after its last '\', cut at its last '.';
// empty when the path holds no '\'. out holds at least 256 characters.
void GetCurrentFileBaseName(char* out);
