// The board socket's `trace FILE`: the trace bitmap as the chart page shows
// it (its last presentation; the show bitmap while no chart page is shown),
// written as a PNG at the host path FILE; "ok FILE". It is taken on the
// user-interface thread inside the display lock, so never halfway through a
// presentation.
#pragma once
#include <string>

// Writes the trace bitmap as shown as an opaque PNG; false with the reason in *error
// (and no file left) when it cannot.
bool WriteTraceBitmapPng(const char* path, std::string* error);

void RegisterTraceBoardCommand();
