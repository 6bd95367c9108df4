// A hook header: the calls of the settings' actions and the command link up
// into the user interface's shared brushes, after a change of the setup's
// colours. The user interface registers its recolouring at start-up, before
// any thread that changes a setup runs; until then, and after a registration
// of nullptr, the call does nothing (no brush exists to colour).
#pragma once

using BrushRecolour = void (*)();

void RegisterBrushRecolour(BrushRecolour recolour);
// Any thread may call it: the registered recolouring hands the work to the
// user-interface thread itself.
void RecolourSharedBrushes();
