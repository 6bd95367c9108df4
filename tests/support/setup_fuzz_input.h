// How the setup-loader fuzz target turns its input bytes into a loaded
// setup, shared with the tests that replay its corpus.
#pragma once
#include <cstddef>
#include <cstdint>

// Builds the image of the size that the first byte selects from the input
// repeated, leaves the records as the corrupt setup the loader meets, and
// loads the image. Inputs shorter than two bytes load nothing and answer
// false.
bool LoadSetupFuzzInput(const uint8_t* data, size_t size);
