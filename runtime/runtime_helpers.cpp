/*
 * Holds small, mostly independent helpers: a locked word store, sleeps, rounding, the manual's
 * lookup and a number format. OpenManual only checks that a manual file exists and reports a
 * missing one through the pending message; it does not display the file.
 */
#include "runtime/runtime_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/pending_message.h"
#include "core/saved_state.h"
#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "core/value_format.h"
#include "core/reject_if_running.h"
#include "platform/os/os_process.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "core/file_layer.h"
#include "texts/text_tables.h"
#include "ui/shell/message_services.h"

bool SetSharedWord(void* target, uint32_t value) {
    // A wait that runs out stores nothing: the tick may be reading the word.
    // Only a lock that was taken is given back.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return false;
    // The target must have four writable bytes. Copying bytes lets the same call store an integer
    // or a float's bits; with a null target the result is still true.
    if (target != nullptr) std::memcpy(target, &value, sizeof(value));
    return true;
}

namespace {

constexpr int kEnglish = 1;
// Indexed by gLanguage (French, English, German, Spanish, Italian, Swedish).
const char* const kManualLanguages[] = {"fra", "eng", "deu", "esp", "ita", "swe"};

const PendingMessage kCannotOpenManual = {1, kTxtImpossibleDOuvrir};

}  // namespace

// The mask wraps long sleeps: 70000 ms becomes 4464, and 65536 becomes 0.
void SleepFor(uint32_t ms) { OsSleep(ms & 0xFFFF); }

void SleepMicroseconds(uint32_t us) {
    const uint32_t ms = us / 1000;
    OsSleep(ms == 0 ? 1 : ms);
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundToInt(double x) { return static_cast<int32_t>(std::floor(x + 0.5)); }

int32_t RoundFloatToInt(float x) { return static_cast<int32_t>(std::floor(x + 0.5f)); }

int InvertFlagBit(uint32_t v) { return (v & 1) == 0 ? 1 : 0; }

void ShowUnknownError() { ShowErrorMessage(Tr(kTxtErreurInconnu)); }

const char* ManualLanguageCode(int language) {
    return language >= 0 && language < 6 ? kManualLanguages[language] : kManualLanguages[kEnglish];
}

bool OpenManual() {
    if (RejectIfRunning()) return false;
    int language = gSavedState.Language;
    while (true) {
        char path[64];
        std::snprintf(path, sizeof path, "%snot7291%s.pdf", gConfigFolder, ManualLanguageCode(language));
        if (!IsFileMissing(path)) return true;
        // French and English get no second try; the other languages get one with the English
        // manual, so the loop runs at most twice.
        if (language == 0 || language == kEnglish) break;
        language = kEnglish;
    }
    gPendingMessage = &kCannotOpenManual;
    PostErrorMessage();
    return false;
}

// The sign is taken off first so that the limits apply to the magnitude: -0.0005 gives
// "-5.000E-04". The buffer needs 11 bytes for the longest number, as in "-10000.000".
void FormatCompactNumber(char* buffer, size_t size, float x) {
    float sign = 1;
    if (x < 0) {
        sign = -1;
        x = -x;
    }
    uint32_t bits = 0;
    const float zero = 0;
    uint32_t zeroBits = 0;
    std::memcpy(&bits, &x, 4);
    std::memcpy(&zeroBits, &zero, 4);
    const bool exponentForm = x > 10000.0f || (x < 0.001f && !FloatBitsNearlyEqual(bits, zeroBits));
    if (exponentForm) {
        std::snprintf(buffer, size, "%9.3E", static_cast<double>(sign * x));
        return;
    }
    std::snprintf(buffer, size, "%8.3f", static_cast<double>(sign * x));
    // Zeros go first, then a bare point: "  12.500" becomes "  12.5" and "   3.000" becomes "
    // 3". The point stops the trimming, so 100 keeps its zeros; leading spaces stay.
    size_t n = std::strlen(buffer);
    while (n > 0 && buffer[n - 1] == '0') buffer[--n] = 0;
    if (n > 0 && buffer[n - 1] == '.') buffer[--n] = 0;
}
