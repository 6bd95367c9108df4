// Every fuzzer validates and applies a setup whole, with the steps above the
// core that the instrument's start-up registers.
#include "menus/setup_steps.h"

namespace {

const bool gSetupStepsRegistered = (RegisterSetupStepHandlers(), true);

}  // namespace
