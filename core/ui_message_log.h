// The UiCommand messages that workers post to the host window, kept for the
// board socket's `messages` until the instrument's own message window shows
// them: a lab reads what the instrument told its user.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LoggedUiCommand {
    uint32_t code;
    std::string text;  // Windows-1252, as posted; empty without a text
};

// Keeps kUiMessageLogSize; when full, the oldest that showed nothing to a
// person (a refresh, a page switch) is dropped first, else the oldest.
constexpr size_t kUiMessageLogSize = 64;

// A post that opens a window or shows an error: what `messages` answers.
bool IsShownUiCommand(uint32_t code);

void LogUiCommand(uint32_t code, const char* text);
// What was posted since the last call, oldest first; the log is emptied.
std::vector<LoggedUiCommand> TakeLoggedUiCommands();
// A message window's text as one board answer line: a line break reads
// "\n", other control bytes '?'.
std::string UiTextAsOneLine(const std::string& text);
// The board socket's `messages`: "ok N", then "CODE TEXT" a line, in UTF-8,
// of the posts a person saw since the last call.
void RegisterUiMessageLog();
