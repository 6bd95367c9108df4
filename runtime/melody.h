// The beeper melodies: any thread asks for one, the slow pass starts it and
// the hardware tick plays it one note at a time on the FPGA's buzzer.
#pragma once
#include <cstdint>

#include "core/melody_request.h"
#include "platform/os/os_shared_word.h"

struct MelodyNote {
    int16_t Tone;     // tone f; the buzzer gets 500,000 / (2 f)
    int16_t Length;   // d: the note lasts d / 10 + 1 ticks of 5 ms; 0 ends
};

extern const MelodyNote* gMelody;
extern int8_t gMelodyNote;
extern int16_t gNoteTicks;
extern SharedWord<uint8_t> gMelodyPlaying;
// The number of the melody started last (what the board status shows).
extern SharedWord<uint8_t> gMelodyNumber;

// Every hardware tick.
void StepMelody();
// Every slow pass: starts the requested melody.
void SelectMelody();
// Stops the melody being played; the buzzer is silenced by the caller.
void StopMelody();
// Adds `melody=N buzzer=N` (the last melody started, the buzzer register:
// 32768 silent) to the board socket's status.
void RegisterMelodyStatus();
