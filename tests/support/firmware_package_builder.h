// Builds firmware release packages as the release tool does: the entries,
// then "CHK=" and the byte sum plus the package constant.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "storage/firmware_package.h"

inline std::string FirmwareEntryBytes(const std::string& name, const std::string& content) {
    return name + std::string(1, '\0') + std::to_string(content.size()) + std::string(1, '\0') + content;
}

inline std::string SealFirmwarePackage(const std::string& body) {
    uint32_t sum = kFirmwarePackageConstant;
    for (unsigned char c : body) sum += c;
    return body + "CHK=" + std::to_string(sum);
}

inline std::string BuildFirmwarePackage(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string body;
    for (const auto& [name, content] : entries) body += FirmwareEntryBytes(name, content);
    return SealFirmwarePackage(body);
}
