// The parts of an instrument path that the file screens show.
#pragma once
#include <cstddef>

// The file name after the last "\" of path (the whole path when it has
// none), cut to size - 1 characters; out is always terminated (size > 0).
void ExtractFileName(const char* path, char* out, size_t size);
