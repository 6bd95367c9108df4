// Small operations of the runtime that many places call: the shared-word
// store, sleeps and rounding, the unknown-error answer of the functions
// this instrument does not have, the user manual's lookup and a compact
// number format.
#pragma once
#include <cstddef>
#include <cstdint>

// Stores a 32-bit word (a setting, often a float's bits) that other threads
// read, under gDataMutex (waiting at most 5000 ms); false, and nothing
// stored, when the wait runs out. A null target stores nothing. Floats:
// SetSharedWord(float*, float) of the locked setters.
bool SetSharedWord(void* target, uint32_t value);

// Sleeps the low 16 bits of ms milliseconds.
void SleepFor(uint32_t ms);
// Sleeps us / 1000 milliseconds, at least 1.
void SleepMicroseconds(uint32_t us);
// floor(x + 0.5).
int32_t RoundToInt(double x);
int32_t RoundFloatToInt(float x);
// 1 when bit 0 of v is 0, else 0.
int InvertFlagBit(uint32_t v);

// The error window with "Erreur Inconnu " (UiCommand 14 serves it).
void ShowUnknownError();

// Looks for the user manual "not7291" + language code + ".pdf" in the
// application folder, falling back to English; when none is found posts
// "Impossible d'ouvrir". True when found. Refused while a run is going.
bool OpenManual();
// The manual's file name for a language (0 to 5): fra, eng, deu, esp, ita,
// swe, in the order of the languages.
const char* ManualLanguageCode(int language);

// "%8.3f" without trailing zeros (nor a trailing point), or "%9.3E" above
// 10,000 and, except 0, below 0.001.
void FormatCompactNumber(char* buffer, size_t size, float x);
