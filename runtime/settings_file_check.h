// Before start-up loads them, the files of the flash disk that it would
// refuse, take in part or repair are named: each is kept beside itself as
// ".bad" (the shutdown's save replaces the original), the console says what
// start-up does instead, and once the screen is up one message window
// names the copies kept.
#pragma once

void KeepRefusedSettingsFiles();
// A registry file RegistryLoad found unusable and set aside.
void NoteRegistrySetAside(const char* name, const char* aside);
// The message window naming what KeepRefusedSettingsFiles and
// NoteRegistrySetAside found; nothing when every file was taken whole.
void PostDamagedFilesMessage();
