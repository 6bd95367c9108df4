// The registry: keys holding named, typed values (strings, 32-bit numbers,
// binary blocks), kept in one file on the flash disk. Every change is
// written at once, atomically (a temporary file, then a rename), so that a
// crash leaves either the old file or the new one, whole.
//
// Key paths are separated by backslashes only: "/" and "/FileSystem" are
// ordinary key names. Names of keys and values match without regard to case.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum RegError : uint32_t {
    kRegOk = 0,
    kRegNotFound = 2,
    kRegAccessDenied = 5,
    kRegInvalidParameter = 87,
    kRegMoreData = 234,
    kRegWriteFailed = 29,
    kRegWrongType = 1630,
    kRegNoMoreItems = 259,
    // RegistryLoad only: the file was unusable and set aside; the registry is
    // empty and fully usable.
    kRegCorrupt = 1015,
};

enum RegType : uint32_t {
    kRegString = 1,
    kRegBinary = 3,
    kRegNumber = 4,
    // A list of texts, each held with its terminating zero.
    kRegMultiString = 7,
};

enum RegRoot { kRegLocalMachine, kRegCurrentUser };

struct RegKey;

// Loads the registry from its file (an instrument path, normally
// "\FlashDisk\registry.dat"); a missing file is an empty registry.
// A file that cannot be read whole is kept aside and the registry starts empty.
// Until a file is loaded (and after RegistryUnload) changes live in memory only.
RegError RegistryLoad(const char* instrumentPath);
// Forgets everything in memory (for tests and shutdown); open handles expire.
void RegistryUnload();

// Opens an existing key below a root or below an open key.
RegError RegOpenKey(RegRoot root, const char* path, RegKey** key);
RegError RegOpenSubKey(RegKey* parent, const char* path, RegKey** key);
// Opens a key, creating it and its missing parents.
RegError RegCreateKey(RegRoot root, const char* path, RegKey** key);
RegError RegCreateSubKey(RegKey* parent, const char* path, RegKey** key);
void RegCloseKey(RegKey* key);

RegError RegSetString(RegKey* key, const char* name, const std::string& value);
RegError RegSetNumber(RegKey* key, const char* name, uint32_t value);
RegError RegSetBinary(RegKey* key, const char* name, const void* data, uint32_t size);

RegError RegGetString(RegKey* key, const char* name, std::string* value);
RegError RegGetNumber(RegKey* key, const char* name, uint32_t* value);
RegError RegGetBinary(RegKey* key, const char* name, std::string* bytes);
RegError RegGetType(RegKey* key, const char* name, RegType* type);
// The items of a multi-string; an empty list is kept as no bytes at all.
RegError RegSetMultiString(RegKey* key, const char* name, const std::vector<std::string>& items);
RegError RegGetMultiString(RegKey* key, const char* name, std::vector<std::string>* items);
// The size of a value as the platform's wide-character registry counts it:
// two bytes per character of a text, terminating zero included; four for a
// number; a binary block's own size.
RegError RegGetDataSize(RegKey* key, const char* name, uint32_t* bytes);
// The keys directly below a key, in the order they were made.
RegError RegCountSubKeys(RegKey* key, uint32_t* count);
RegError RegGetSubKeyName(RegKey* key, uint32_t index, std::string* name);

RegError RegDeleteValue(RegKey* key, const char* name);
// Deletes a key with everything below it.
RegError RegDeleteKey(RegKey* parent, const char* path);
// Every change is already durable; kept for the callers that flush.
RegError RegFlushKey(RegKey* key);
