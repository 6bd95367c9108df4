// C++ string literals of arbitrary bytes, for the sources the build tools
// generate.
#pragma once
#include <cstdio>
#include <string>

// Octal escapes end after three digits, so a following digit never joins them.
inline std::string CppStringLiteral(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}
