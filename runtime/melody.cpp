/*
 * Plays short tunes on the FPGA's buzzer from tables of tone and length. SelectMelody turns a
 * waiting request into a table and a rewound position and logs the start; StepMelody then walks
 * the table on the ticks, writing the buzzer register as each note starts and once more at the
 * end. The two meet in the globals below, with gMelodyPlaying as the switch. The log has its own
 * lock and is emptied by the board socket's command.
 */
#include "runtime/melody.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/fpga_registers.h"
#include "platform/board/board_socket.h"
#include "platform/fpga/fpga_device.h"
#include "platform/os/os_time.h"

const MelodyNote* gMelody = nullptr;
int8_t gMelodyNote = -1;
int16_t gNoteTicks = 0;
SharedWord<uint8_t> gMelodyPlaying = 0;
SharedWord<uint8_t> gMelodyNumber = 0;

namespace {

constexpr uint16_t kBuzzerSilentValue = 0x8000;

// The {0, 0} entry ends the tune: StepMelody stops on a zero length and knows no other bound, so a
// table without it would be read past its end.
const MelodyNote kRunStart[] = {{1000, 50}, {1500, 50}, {2000, 50}, {0, 0}};
const MelodyNote kTrigger[] = {{500, 50}, {1000, 50}, {1500, 50}, {2000, 50}, {2500, 50}, {3000, 50}, {0, 0}};
const MelodyNote kRecording[] = {{100, 100}, {150, 100}, {200, 100}, {250, 100}, {300, 100}, {350, 100}, {0, 0}};
const MelodyNote kMelody4[] = {{1000, 200}, {1500, 200}, {2000, 1000}, {0, 0}};
const MelodyNote kRestart[] = {{100, 200}, {2000, 200}, {0, 0}};
const MelodyNote kClick[] = {{200, 6}, {0, 0}};
const MelodyNote kMarker[] = {{2000, 200}, {100, 200}, {0, 0}};
const MelodyNote kAdjustment[] = {{1000, 500}, {0, 0}};
const MelodyNote kRising[] = {{500, 10},  {1000, 10}, {1500, 10}, {2000, 10}, {2500, 10},
                              {3000, 10}, {4000, 10}, {5000, 10}, {0, 0}};
const MelodyNote kFalling[] = {{5000, 10}, {4000, 10}, {3000, 10}, {2000, 10}, {1000, 10},
                               {500, 10},  {200, 10},  {100, 10},  {0, 0}};
const MelodyNote kScreenTest[] = {{500, 3000}, {500, 3000}, {500, 3000}, {500, 3000}, {500, 3000},
                                  {500, 3000}, {500, 3000}, {500, 3000}, {500, 3000}, {0, 0}};

// Melody n at index n - 1.
const MelodyNote* const kMelodies[] = {kRunStart, kTrigger, kRecording, kMelody4, kRestart, kClick,
                                       kMarker,   kAdjustment, kRising, kFalling, kScreenTest};
constexpr int kMelodyCount = sizeof kMelodies / sizeof kMelodies[0];

void AppendMelodyStatus(std::string* out) {
    char text[64];
    snprintf(text, sizeof text, "melody=%u buzzer=%u melody_request=%u", static_cast<unsigned>(gMelodyNumber),
             static_cast<unsigned>(FpgaBuzzer()), static_cast<unsigned>(gMelodyRequest));
    out->append(text);
}

}  // namespace

namespace {
// The melodies started since the board socket last asked (`melodies`), with
// the tick count of their start; the oldest go past kStartedMelodyLimit.
struct StartedMelody {
    uint8_t number;
    uint32_t tick;
};
constexpr size_t kStartedMelodyLimit = 256;
std::mutex gStartedLock;
std::vector<StartedMelody> gStarted;

void NoteStartedMelody(uint8_t number) {
    std::lock_guard<std::mutex> guard(gStartedLock);
    if (gStarted.size() >= kStartedMelodyLimit) gStarted.erase(gStarted.begin());
    gStarted.push_back({number, OsGetTickCount()});
}

// "ok N" and one "ID TICK" line for each melody started since the last call.
bool RunMelodies(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() != 1) return false;
    std::vector<StartedMelody> started;
    {
        // The list is swapped out under the lock and the text built after its release, so a melody
        // starting meanwhile is not held up by the formatting and lands in the next reply.
        std::lock_guard<std::mutex> guard(gStartedLock);
        started.swap(gStarted);
    }
    *reply = std::to_string(started.size());
    for (const StartedMelody& melody : started) {
        *reply += "\n";
        *reply += std::to_string(melody.number) + " " + std::to_string(melody.tick);
    }
    return true;
}
}  // namespace

void SelectMelody() {
    const uint8_t request = gMelodyRequest;
    if (request == 0) return;
    // Any number outside 2..11 plays the run-start melody.
    const int number = (request >= 2 && request <= kMelodyCount) ? request : 1;
    gMelody = kMelodies[number - 1];
    gMelodyNumber = static_cast<uint8_t>(number);
    // No ticks left and a position before the first note: the next StepMelody moves to index 0 and
    // plays it at once, cutting short a tune still sounding.
    gNoteTicks = 0;
    gMelodyNote = -1;
    gMelodyPlaying = 1;
    // Listed before the request reads as taken: a lab that sees no request
    // waiting finds every melody asked so far among the started ones.
    NoteStartedMelody(static_cast<uint8_t>(number));
    gMelodyRequest = 0;
}

void StepMelody() {
    if (gMelodyPlaying == 0 || gMelody == nullptr) return;
    if (gNoteTicks != 0) {
        --gNoteTicks;
        return;
    }
    ++gMelodyNote;
    const MelodyNote note = gMelody[gMelodyNote];
    if (note.Length == 0) {
        gMelodyPlaying = 0;
        WriteFpgaRegister(kFpgaRegBuzzer, kBuzzerSilentValue);
        return;
    }
    // Tone 1000 gives 2000, and the register 500000 / 2000 = 250. The doubled tone has to fit a
    // signed 16-bit word, so tones go up to 16383.
    int16_t period = static_cast<int16_t>(2 * note.Tone);
    if (period == 0) period = 1000;
    WriteFpgaRegister(kFpgaRegBuzzer, static_cast<uint16_t>(500000 / period));
    // Length 50 gives 5: the note holds for this tick and five that count down, and the next one
    // starts 30 ms after it. Lengths below 10 last a single tick.
    gNoteTicks = static_cast<int16_t>(note.Length / 10);
}

// With the flag at 0 StepMelody returns before any register write, so the last tone would sound on
// until the caller writes the silent value.
void StopMelody() { gMelodyPlaying = 0; }

void RegisterMelodyStatus() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    BoardAddStatusProvider(AppendMelodyStatus);
    BoardRegisterCommand("melodies", "", RunMelodies);
}
