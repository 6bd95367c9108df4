// Feeds arbitrary bytes of each accepted setup size to the loader and checks
// that validation always ends, in one pass, with a setup inside its ranges.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "support/setup_fuzz_input.h"
#include "support/setup_invariants.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    fprintf(stderr, "%s: %s\n", what, detail.c_str());
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!LoadSetupFuzzInput(data, size)) return 0;
    ValidateSetup();
    const std::string broken = CheckValidatedSetup();
    if (!broken.empty()) Fail("setup out of range after validation", broken);
    // A step that spoils what an earlier step repaired shows only on the
    // next pass.
    static SetupRecord setup;
    static SavedState state;
    setup = gSetup;
    state = gSavedState;
    ValidateSetup();
    const std::string changed = ChangeBySecondValidation(setup, state);
    if (!changed.empty()) Fail("second validation changed the setup", changed);
    return 0;
}
