#pragma once

// Where a lab finds the fields it edits in the setup file (qes580.cnf) and
// the fields it reads in a record file's head: one table for the system
// tests that prepare a run and read back what it recorded.

#include <cstddef>
#include <cstdint>

// The setup file.
constexpr size_t kSetupSize = 34008;
constexpr size_t kPeakHysteresis = 71;
constexpr size_t kRecordedChannels = 76;  // the channel set in use, a bit a channel
constexpr size_t kLogicEnabled = 109;
constexpr size_t kLogicChannelCount = 110;
constexpr size_t kAveraging = 12348;  // a byte a channel
constexpr size_t kFileSizeLimit = 18128;  // float, thousands of rows
constexpr size_t kFileSizeMode = 18132;
constexpr size_t kFileSizeUnit = 18133;
constexpr size_t kSamplingSpeedIndex = 18152;
constexpr size_t kFilePreTrigger = 20116;

// The record file's head.
constexpr uint16_t kRecordMark = 576;
constexpr size_t kMarkerBytesAt = 60;
constexpr size_t kHeaderLengthAt = 64;
