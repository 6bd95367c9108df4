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
// The channels' tables, an entry a channel.
constexpr size_t kChannelType = 256;
constexpr size_t kShunt = 868;          // float, ohms
constexpr size_t kFilterOn = 2500;
constexpr size_t kRange = 4540;         // float, the span
constexpr size_t kZeroPosition = 5516;  // float, the centre
constexpr size_t kColours = 10884;      // colour word
// The alarm conditions, and the fields of one condition.
constexpr size_t kAlarmKindOffset = 19100;
constexpr size_t kAlarmConditionOffset = 19108;
constexpr size_t kIsLogic = 0;
constexpr size_t kAnyLogicInput = 7;
constexpr size_t kLogicLevels = 152;
constexpr size_t kLogicIgnoreMask = 156;
// The screens: colours of the chart, the channels shown, the chart's kind,
// the title and the channels' names.
constexpr size_t kBackground = 20080;
constexpr size_t kGrid = 20084;
constexpr size_t kShownChannels = 23412;
constexpr size_t kChartKind = 23449;
constexpr size_t kTitleOffset = 24068;
constexpr size_t kNames = 24194;

// The setup as the command link carries it (READSETup, SENDSETup): the
// block's head (length and sum), then the setup.
constexpr size_t kBlockHead = 6;
constexpr size_t kSetupBlock = kBlockHead + kSetupSize;

// The record file's head.
constexpr uint16_t kRecordMark = 576;
constexpr size_t kMarkerBytesAt = 60;
constexpr size_t kHeaderLengthAt = 64;
