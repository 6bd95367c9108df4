#include "runtime/melody.h"

volatile uint8_t gMelodyRequest = 0;

// Placeholders until the beeper melodies are built: requests are taken and
// nothing sounds.
void StepMelody() {}
void SelectMelody() { gMelodyRequest = 0; }
void StopMelody() {}
