// A hook header: the user interface's one call up into the runtime, the
// instrument's close when the host window takes WM_CLOSE. The runtime
// registers its shutdown at start-up, before the window exists; until then,
// and after a registration of nullptr, the close does nothing and the window
// goes on.
#pragma once

using InstrumentClose = void (*)();

void RegisterInstrumentClose(InstrumentClose close);
void CloseInstrument();
