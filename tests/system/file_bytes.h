#pragma once

// The bytes of the files a lab reads from the instrument's root and of the
// blocks it sends: whole files, little-endian fields at an offset, and the
// sum that heads a setup block.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The whole file; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The field at offset; 0 when it would run past the end.
template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <typename T>
void Put(std::string* bytes, size_t offset, T value) {
    memcpy(bytes->data() + offset, &value, sizeof value);
}

// A setup block (READSETup, SENDSETup: length, sum, setup) with its sum
// made again over what follows the six head bytes.
inline std::string SetupBlockWithSum(std::string block) {
    uint16_t sum = 0;
    for (size_t i = 6; i < block.size(); ++i) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(block[i]));
    block[4] = static_cast<char>(sum & 0xFF);
    block[5] = static_cast<char>(sum >> 8);
    return block;
}

// The value line of `name` in the section of `key`, after " = ", or "".
inline std::string RegistryValue(const std::string& file, const std::string& key, const std::string& name) {
    const std::string header = "[HKEY_LOCAL_MACHINE\\" + key + "]\n";
    size_t at = file.find(header);
    if (at == std::string::npos) return "";
    at += header.size();
    const std::string prefix = "\"" + name + "\" = ";
    while (at < file.size() && file[at] == '"') {
        const size_t end = file.find('\n', at);
        const std::string line = file.substr(at, end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
        at = end + 1;
    }
    return "";
}
