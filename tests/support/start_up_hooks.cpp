// Every unit test program starts with the hooks registered as the
// instrument's start-up registers them: a frame the FIFO hands over runs the
// tick's chain, a post reaches the host window, a run's refresh reaches the
// menus and the menus' return to local reaches the link, as on the instrument.
#include "acquisition/menu_refresh_hook.h"
#include "menus/local_mode_hook.h"
#include "menus/menu_model.h"
#include "remote/remote_interpreter.h"
#include "runtime/hardware_tick.h"
#include "runtime/power.h"
#include "ui/shell/close_hook.h"
#include "ui/shell/host_window_hook.h"

namespace {

const bool gHooksRegistered =
    (RegisterTickHandlers(), RegisterHostWindowPosts(), RegisterInstrumentClose(ShutDownInstrument),
     RegisterMenuRefresh(RefreshMenuScreen), RegisterLocalModeReturn(ReturnToLocal), true);

}  // namespace
