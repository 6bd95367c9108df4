// The status bar's lines, written by the main processing thread and read by
// the status bar's timer.
#pragma once

constexpr int kStatusLineCount = 4;
constexpr int kStatusLineLength = 128;

extern char gStatusLines[kStatusLineCount][kStatusLineLength];

// Appends text to a line of kStatusLineLength bytes, cut at its end.
void AppendToStatusLine(char* line, const char* text);
