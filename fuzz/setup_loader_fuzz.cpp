// Feeds arbitrary bytes of each accepted setup size to the loader and checks
// that validation always ends with a setup inside its ranges.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/saved_state.h"
#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "support/setup_invariants.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t selector = data[0];
    std::vector<uint8_t> image(kSizes[selector % 3], 0);
    // The input is repeated over the whole image; the record the importers
    // write into starts from the same bytes, as a corrupt earlier setup.
    for (size_t i = 0; i < image.size(); ++i) image[i] = data[1 + i % (size - 1)];
    memcpy(&gSetup, image.data(), std::min(image.size(), sizeof gSetup));
    memcpy(&gSavedState, image.data(), std::min(image.size(), sizeof gSavedState));
    if (selector & 0x80) MakeAcceptable(image, selector);
    // A refused image leaves the corrupt record in place: it must be
    // repaired all the same.
    LoadSetupImage(image.data(), image.size());
    ValidateSetup();
    const std::string broken = CheckValidatedSetup();
    if (!broken.empty()) {
        fprintf(stderr, "setup out of range after validation: %s\n", broken.c_str());
        abort();
    }
    return 0;
}
