#include "support/setup_fuzz_input.h"

#include <vector>

#include "core/saved_state.h"
#include "core/setup_files.h"
#include "core/setup_record.h"

namespace {

constexpr size_t kSizes[3] = {kSetupRecordSize, 6900, 74600};

// Version bytes that each size accepts, so that most inputs pass the loader's
// first check and reach the conversion and the repair.
void MakeAcceptable(std::vector<uint8_t>& image, uint8_t selector) {
    if (image.size() == kSetupRecordSize) {
        image[0] = 50;
        image[1] = 0;
    } else if (image.size() == 6900) {
        image[0] = static_cast<uint8_t>(14 + selector % 6);
    } else {
        image[0] = 33;
        image[1] = 0;
    }
}

// The whole record is written, whatever the image's size: an importer
// leaves the bytes its format lacks as they were, and those must come from
// this input rather than from the one run before it.
void FillRepeated(void* record, size_t length, const uint8_t* data, size_t size) {
    uint8_t* bytes = static_cast<uint8_t*>(record);
    for (size_t i = 0; i < length; ++i) bytes[i] = data[1 + i % (size - 1)];
}

}  // namespace

bool LoadSetupFuzzInput(const uint8_t* data, size_t size) {
    if (size < 2) return false;
    const uint8_t selector = data[0];
    std::vector<uint8_t> image(kSizes[selector % 3], 0);
    FillRepeated(image.data(), image.size(), data, size);
    FillRepeated(&gSetup, sizeof gSetup, data, size);
    FillRepeated(&gSavedState, sizeof gSavedState, data, size);
    if (selector & 0x80) MakeAcceptable(image, selector);
    // A refused image leaves the corrupt record in place: it must be
    // repaired all the same.
    LoadSetupImage(image.data(), image.size());
    return true;
}
