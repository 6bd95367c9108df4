// The firmware release package: one file on the USB key whose entries (a
// name, a decimal size and that many bytes each) replace files of the
// application folder, closed by a check line "CHK=" and the byte sum.
//
// The sum finds a damaged or cut package; it authenticates nothing. The
// entries are files of the application folder only, and nothing here runs
// them: they take effect when the recorder is restarted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/os_shared_word.h"

// Added to the byte sum of a package, by its builder and by the instrument.
constexpr uint32_t kFirmwarePackageConstant = 0x00580560;
// The package on the USB key: the first name of its root, in listing order,
// that begins with this.
constexpr char kFirmwarePackagePrefix[] = "VersionQES580_560";
// The longest entry name: the application folder and the name stay within
// the platform's paths.
constexpr size_t kFirmwareEntryNameMax = 200;

// 1 after a failed update; the version window clears it before each attempt.
extern SharedWord<uint8_t> gFirmwareUpdateFailed;

struct FirmwareEntry {
    std::string name;
    size_t offset;  // of the content in the package
    size_t size;
};

// Checks the whole package: "CHK=" in its last 20 bytes with a value equal
// to the byte sum before it plus the constant, and every entry a plain file
// name with a decimal size whose content ends before the check line. True
// with the entries in package order; false, with no entry, otherwise.
bool ParseFirmwarePackage(const uint8_t* data, size_t size, std::vector<FirmwareEntry>* entries);
// 0 when the package was found, passed its check and every entry was
// written; 1 otherwise. A refused package leaves every file as it was.
int InstallFirmwarePackage();
// InstallFirmwarePackage, with gFirmwareUpdateFailed set on failure.
void CheckFirmwarePackage();
