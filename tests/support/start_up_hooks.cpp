// Every unit test program starts with the hooks registered as the
// instrument's start-up registers them: a frame the FIFO hands over runs the
// tick's chain and a post reaches the host window, as on the instrument.
#include "runtime/hardware_tick.h"
#include "runtime/power.h"
#include "storage/recording_calls.h"
#include "ui/shell/close_hook.h"
#include "ui/shell/host_window_hook.h"

namespace {

const bool gHooksRegistered =
    (RegisterTickHandlers(), RegisterRecordingCalls(), RegisterHostWindowPosts(), RegisterInstrumentClose(ShutDownInstrument), true);

}  // namespace
