/*
 * Takes the text after the last backslash, so "\a\b.cnf" gives "b.cnf"; a null path gives an empty
 * text.
 */
#include "ui/system/file_name_parts.h"

#include <cstring>

void ExtractFileName(const char* path, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    if (!path) return;
    const char* separator = std::strrchr(path, '\\');
    const char* name = separator ? separator + 1 : path;
    const size_t n = strnlen(name, size - 1);
    std::memcpy(out, name, n);
    out[n] = '\0';
}
