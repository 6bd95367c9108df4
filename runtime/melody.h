// The beeper melodies.
#pragma once
#include <cstdint>

// Any thread stores a melody number 1..11; the next slow pass starts it.
extern volatile uint8_t gMelodyRequest;

void StepMelody();
void SelectMelody();
void StopMelody();
