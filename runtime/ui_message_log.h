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

// Keeps the latest kUiMessageLogSize; older ones are dropped first.
constexpr size_t kUiMessageLogSize = 64;

void LogUiCommand(uint32_t code, const char* text);
// What was posted since the last call, oldest first; the log is emptied.
std::vector<LoggedUiCommand> TakeLoggedUiCommands();
// A message window's text as one board answer line: a line break reads
// "\n", other control bytes '?'.
std::string UiTextAsOneLine(const std::string& text);
// The board socket's `messages`: "ok N", then "CODE TEXT" a line.
void RegisterUiMessageLog();
