/*
 * Fills the fixed text buffers of the message windows and opens those windows by number, and holds
 * small helpers the rest of the interface calls. A message call leaves its text in a global buffer
 * first and then opens the window, which reads the buffer when its grid loads. The set-up readers
 * take the data mutex and fall back to an empty result when they can't get it. The 16-bit editing
 * functions work in place on the caller's buffer, and the std::u16string versions wrap them with a
 * padded copy and an index check.
 */
#include "ui/shell/message_services.h"

#include <cstring>

#include "acquisition/memory_blocks.h"
#include "core/channel_set.h"
#include "core/clock_time.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "platform/os/os_sync.h"
#include "ui/shell/app.h"
#include "ui/shell/popup_stack.h"

char16_t gAttentionText[kAttentionTextLength] = {};
char16_t gInfoText[kInfoTextLength] = {};
char16_t gErrorText[kErrorTextLength] = {};
uint8_t gInfoHasButton = 0;
char16_t gProgressText[kProgressTextLength] = {};
uint8_t gAttentionResult = 0;
uint8_t gAttentionCountdown = 0;
ProgressReader gProgressValue = nullptr;
void (*gProgressAbort)() = nullptr;

namespace {

constexpr int kAttentionWindow = 7;
constexpr int kErrorWindow = 16;
constexpr int kInfoWindow = 17;
constexpr int kProgressWindow = 50;
constexpr int kYearsBase = 1900;
// Byte offset of input 0's name in the set-up record; the names follow one another
// kLogicNameLength bytes apart.
constexpr size_t kLogicNameOffset = 32490;
constexpr size_t kNarrowPieceLength = 50;

int WideLength(const char16_t* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

// A null text is taken as an empty one.
void ShowAttentionMessage(const char* text) {
    AnsiToWide(gAttentionText, kAttentionTextLength, text ? text : "");
    OpenWindow(kAttentionWindow);
}

HRESULT ShowInfoMessage(const char* text) {
    AnsiToWide(gInfoText, kInfoTextLength, text ? text : "");
    return OpenWindow(kInfoWindow);
}

void ShowErrorMessage(const char* text) {
    AnsiToWide(gErrorText, kErrorTextLength, text ? text : "");
    OpenWindow(kErrorWindow);
}

HRESULT ShowProgressWindow(const char* text, ProgressReader progress, void (*abort)()) {
    // The reader and the abort function must be in place before the window opens: its load decides
    // from them whether to show the bar and the button.
    gProgressValue = progress;
    AnsiToWide(gProgressText, kProgressTextLength, text ? text : "");
    gProgressAbort = abort;
    return OpenWindow(kProgressWindow);
}

int DaysInMonth(int month, int year) {
    switch (month) {
    case 0: case 2: case 4: case 6: case 7: case 9: case 11: return 31;
    // Month 1 is February: 2000 divides by 400 and has 29 days, 1900 divides by 100 but not by 400
    // and has 28.
    case 1: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default: return 30;
    }
}

void ClampDayOfMonth(ClockTime* time) {
    // The record counts years since 1900: the leap rule wants the year itself.
    const int days = DaysInMonth(time->month, time->years + kYearsBase);
    // Day 31 in month 1 with years 124 (2024) becomes 29; a day within the month stays as it is.
    if (days < time->day) time->day = days;
}

int CountFirstChannelsStored() {
    ChannelSet stored{};
    {
        // The run's set-up writes the set on the main processing thread.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // A lock not obtained in time gives 0, the same answer as no channel stored.
        if (!hold.held()) return 0;
        stored = RunRecordedChannels();
    }
    int count = 0;
    for (int channel = 0; channel < 4; ++channel) count += ChannelSetHas(stored, channel) ? 1 : 0;
    return count;
}

void CopyLogicChannelName(int input, char* out) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    const auto* image = reinterpret_cast<const char*>(&gSetup);
    const char* name = image + kLogicNameOffset + static_cast<size_t>(kLogicNameLength) * input;
    // A name that fills its field has no terminator, so its length is bounded by the field;
    // without the lock the length is 0 and out becomes an empty text.
    size_t n = hold.held() ? strnlen(name, kLogicNameLength) : 0;
    std::memcpy(out, name, n);
    out[n] = 0;
}

void RemoveWideCharAt(int index, char16_t* text) {
    const int n = WideLength(text);
    if (index >= n) {
        text[index] = 0;
        return;
    }
    // The count takes the terminator along: in "abc" at index 1, two units move, the c and the
    // zero.
    std::memmove(text + index, text + index + 1, sizeof(char16_t) * (n - index));
}

// Shifts the tail up by one and leaves the old character at index for the caller to overwrite:
// "abc" at 1 becomes "abbc". The buffer needs room for the length plus two units.
int OpenWideCharGap(int index, char16_t* text) {
    const int n = WideLength(text);
    if (index <= n) {
        std::memmove(text + index + 1, text + index, sizeof(char16_t) * (n - index));
        text[n + 1] = 0;
    }
    return index;
}

void InsertWideCharAt(int index, char16_t* text, char16_t c) {
    OpenWideCharGap(index, text);
    text[index] = c;
}

namespace {
// The text in a buffer with room for one more character and the terminator.
std::u16string Editable(const std::u16string& text) {
    std::u16string buffer(text);
    buffer.resize(text.size() + 2, 0);
    return buffer;
}
// Rebuilding from the pointer stops at the first zero, which drops the padding Editable added.
std::u16string Edited(const std::u16string& buffer) { return std::u16string(buffer.c_str()); }
}  // namespace

std::u16string WithWideCharRemoved(const std::u16string& text, int index) {
    std::u16string buffer = Editable(text);
    if (index >= 0 && index < static_cast<int>(text.size())) RemoveWideCharAt(index, buffer.data());
    return Edited(buffer);
}

std::u16string WithWideCharInserted(const std::u16string& text, int index, char16_t c) {
    std::u16string buffer = Editable(text);
    // An index equal to the length appends; one outside the text returns it unchanged.
    if (index >= 0 && index <= static_cast<int>(text.size())) InsertWideCharAt(index, buffer.data(), c);
    return Edited(buffer);
}

void AppendNarrowText(char16_t* destination, size_t size, const char* narrow) {
    char16_t piece[kNarrowPieceLength];
    AnsiToWide(piece, kNarrowPieceLength, narrow ? narrow : "");
    size_t at = static_cast<size_t>(WideLength(destination));
    // One unit is kept back for the terminator: with size 10 and 7 characters present, two more
    // fit and the zero goes to index 9.
    for (size_t i = 0; piece[i] && at + 1 < size; ++i) destination[at++] = piece[i];
    if (at < size) destination[at] = 0;
}

HRESULT CentreElement(IXRFrameworkElement* element) {
    if (!element) return E_FAIL;
    float w = 0, h = 0;
    element->GetActualWidth(&w);
    element->GetActualHeight(&h);
    // The margins make the layout width h + 4 in place of w: w 60 and h 20 give -16 on the left
    // and -20 on the right, so 24 remain.
    const XRThickness margin{4 + (h - w) / 2, 0, (h - w) / 2, 0};
    return element->SetMargin(&margin);
}

HRESULT SetForegroundBrush(IXRTextBlock* element, IXRBrush* brush) {
    return element ? element->SetForeground(brush) : E_FAIL;
}

HRESULT SetImageSource(IXRImage* image, const char* path) {
    if (!image || !gXamlFactory) return E_FAIL;
    XRPtr<IXRBitmapImage> bitmap;
    if (FAILED(gXamlFactory->CreateObject(&bitmap)) || FAILED(bitmap->SetUriSource(path))) return E_FAIL;
    return image->SetSource(bitmap.Get());
}

int32_t StoreInt(int32_t value, int32_t* out) {
    *out = value;
    return value;
}
