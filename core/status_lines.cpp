/*
 * Keeps the status texts in fixed buffers that start empty and grow by appending.
 */
#include "core/status_lines.h"

#include <cstdio>
#include <cstring>

char gStatusLines[kStatusLineCount][kStatusLineLength] = {};

void AppendToStatusLine(char* line, const char* text) {
    // Capped at 127, so even a full line leaves snprintf one byte for the terminator.
    const size_t length = strnlen(line, kStatusLineLength - 1);
    snprintf(line + length, kStatusLineLength - length, "%s", text);
}
