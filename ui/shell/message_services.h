// Small services the whole user interface shares: the texts of the
// message, error, information and progress windows and their entry
// points, calendar helpers, editing of 16-bit texts, a few element
// operations. The engineering formatters are core/value_format.h's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/xaml/xaml_elements.h"

struct ClockTime;

constexpr size_t kAttentionTextLength = 1024;
constexpr size_t kInfoTextLength = 1024;
constexpr size_t kErrorTextLength = 200;
constexpr size_t kProgressTextLength = 150;
extern char16_t gAttentionText[kAttentionTextLength];
extern char16_t gInfoText[kInfoTextLength];
extern char16_t gErrorText[kErrorTextLength];
extern char16_t gProgressText[kProgressTextLength];
// The attention window's answer (1 OK, 0 cancel or the countdown ran out);
// set before opening it, the next attention window closes itself after a
// countdown (the power-off question).
extern uint8_t gAttentionResult;
extern uint8_t gAttentionCountdown;
// What reads the percent a worker advances (a value above 100: no bar), and
// what aborts its work (or null). The worker's word is read, never copied.
using ProgressReader = uint8_t (*)();
extern ProgressReader gProgressValue;
extern void (*gProgressAbort)();

// Set to 1 just before ShowInfoMessage: the information window gets its
// close button; without it the window stays until its owner closes it.
extern uint8_t gInfoHasButton;

// Each copies its narrow text into its window's buffer (cut to the buffer)
// and opens the window: 7 attention, 17 information, 16 error, 50 progress.
void ShowAttentionMessage(const char* text);
HRESULT ShowInfoMessage(const char* text);
void ShowErrorMessage(const char* text);
HRESULT ShowProgressWindow(const char* text, ProgressReader progress, void (*abort)());

// Days of month 0 to 11 of year (a full year number).
int DaysInMonth(int month, int year);
// Lowers the record's day to the length of its month; the record counts
// years since 1900.
void ClampDayOfMonth(ClockTime* time);
// Logic input i's name (at most 20 characters) into out, which holds 21.
void CopyLogicChannelName(int input, char* out);
// How many of the channels 0 to 3 the acquisition memory stores with each
// sample (the channels of the current or last run).
int CountFirstChannelsStored();

// Editing of zero-terminated 16-bit texts for the keypads.
void RemoveWideCharAt(int index, char16_t* text);
int OpenWideCharGap(int index, char16_t* text);
void InsertWideCharAt(int index, char16_t* text, char16_t c);
// The same on a text box's text: a copy without the character at index, or
// with c inserted there (index up to the length).
std::u16string WithWideCharRemoved(const std::u16string& text, int index);
std::u16string WithWideCharInserted(const std::u16string& text, int index, char16_t c);
// Appends narrow, widened (cut to 49 characters), within size characters.
void AppendNarrowText(char16_t* destination, size_t size, const char* narrow);

// Centres a caption turned by a quarter in its cell.
HRESULT CentreElement(IXRFrameworkElement* element);
HRESULT SetForegroundBrush(IXRTextBlock* element, IXRBrush* brush);
HRESULT SetImageSource(IXRImage* image, const char* path);
int32_t StoreInt(int32_t value, int32_t* out);
