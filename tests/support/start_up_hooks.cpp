// Every unit test program starts with the hooks registered as the
// instrument's start-up registers them: a frame the FIFO hands over runs the
// tick's chain, a post reaches the host window and a setup's new colours
// reach the brushes, as on the instrument.
#include "core/recolour_hook.h"
#include "runtime/hardware_tick.h"
#include "runtime/power.h"
#include "ui/shell/close_hook.h"
#include "ui/shell/host_window_hook.h"
#include "ui/shell/shared_brushes.h"

namespace {

const bool gHooksRegistered =
    (RegisterTickHandlers(), RegisterHostWindowPosts(), RegisterInstrumentClose(ShutDownInstrument),
     RegisterBrushRecolour(UpdateSharedBrushColours), true);

}  // namespace
