// The board socket's `trace FILE`: the show bitmap, what the chart page
// presents, written as a PNG at the host path FILE; "ok FILE". It is taken
// on the user-interface thread inside the renderer's lock, so never halfway
// through an update.
#pragma once
#include <string>

// Writes the show bitmap as an opaque PNG; false with the reason in *error
// (and no file left) when it cannot.
bool WriteTraceBitmapPng(const char* path, std::string* error);

void RegisterTraceBoardCommand();
