// The status banner of the chart pages: what the acquisition engine is doing,
// as texts of the interface language. A memory run shows its acquisition line
// (block, period, state, progress), a file run the recording status line,
// direct mode the chart line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/status_lines.h"
#include "platform/os/os_shared_word.h"

// The banner is the status bar's lines: line 0 the main status line, line 1
// the chart speed in direct mode, line 2 an acquisition line under a chart;
// line 3 is not filled.
inline char (&gStatusBanner)[kStatusLineCount][kStatusLineLength] = gStatusLines;

// Bit 0: the status line is to be rebuilt; bit 1: a trigger occurred.
// Cleared when the banner is redrawn.
constexpr uint8_t kBannerRebuild = 0x01;
constexpr uint8_t kBannerTriggered = 0x02;
extern SharedWord<uint8_t> gBannerRequest;

// "n/blocks" of a memory run; empty in power analysis.
void FormatBlockNumberText(char* buffer, size_t size, int number);
// The acquisition line of a memory run into banner line `line`, the line
// after it cleared.
void BuildAcquisitionBannerLine(uint8_t line);
// Rebuilds the four banner lines.
void BuildStatusBannerText();
// The drawn screen's status area: the banner rebuilt and drawn, the request
// served.
void DrawStatusBanner();
void RedrawStatusArea();
