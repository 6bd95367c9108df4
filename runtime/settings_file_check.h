// Before start-up loads them: a setup file that it will refuse for its size,
// or a state file that it will not take whole, is copied beside itself as
// ".bad" (the shutdown's save replaces the original) and the console says
// what start-up does instead.
#pragma once

void KeepRefusedSettingsFiles();
