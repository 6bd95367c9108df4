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
constexpr size_t kFunctionFlag = 108;
constexpr size_t kAveraging = 12348;  // a byte a channel
constexpr size_t kFileSizeLimit = 18128;  // float, thousands of rows
constexpr size_t kFileSizeMode = 18132;
constexpr size_t kFileSizeUnit = 18133;
constexpr size_t kExternalClock = 18145;
constexpr size_t kSamplingSpeedIndex = 18152;
constexpr size_t kMemoryBlocks = 18160;  // the exponent of the block count
constexpr size_t kTextFormat = 20099;
constexpr size_t kRecordingMedium = 20100;
constexpr size_t kBenchMode = 20112;
constexpr size_t kFilePreTrigger = 20116;
constexpr size_t kTemplateChannels = 20124;
constexpr size_t kStreamPeriodIndex = 20328;
constexpr size_t kStreamSwitch = 20332;
constexpr size_t kStreamFileName = 33184;
constexpr size_t kRecordFolderName = 33358;
// The channels' tables, an entry a channel.
constexpr size_t kChannelType = 256;
constexpr size_t kShunt = 868;          // float, ohms
constexpr size_t kProbeWiring = 1684;
constexpr size_t kThermocoupleType = 1888;
constexpr size_t kColdJunctionMode = 2092;
constexpr size_t kTemperatureUnit = 2296;
constexpr size_t kFilterOn = 2500;
constexpr size_t kFilterCutOff = 3520;  // float
constexpr size_t kScalingLaw = 4336;
constexpr size_t kRange = 4540;         // float, the span
constexpr size_t kZeroPosition = 5516;  // float, the centre
constexpr size_t kGainFirst = 6492;     // float
constexpr size_t kFunctionOffset = 7468;  // float
constexpr size_t kGainSecond = 8444;    // float
constexpr size_t kZeroPercent = 10396;
constexpr size_t kColours = 10884;      // colour word
constexpr size_t kManualLead = 13652;   // float, hundredths of an ohm a wire
constexpr size_t kNumberFormat = 14956;
constexpr size_t kThresholdS1 = 15200;  // float, in the channel's physical unit
constexpr size_t kFunctionFirstSource = 17436;
constexpr size_t kFunctionSecondSource = 17476;
constexpr size_t kFunctionOperation = 17516;
constexpr size_t kUnits = 30782;
// The alarm conditions, and the fields of one condition.
constexpr size_t kAlarmKindOffset = 19100;
constexpr size_t kAlarmConditionOffset = 19108;
constexpr size_t kIsLogic = 0;
constexpr size_t kChannelMode = 1;
constexpr size_t kConditionChannel = 3;
constexpr size_t kThresholdIndex = 4;
constexpr size_t kBelow = 5;
constexpr size_t kLevelMode = 6;
constexpr size_t kAnyLogicInput = 7;
constexpr size_t kLogicLevels = 152;
constexpr size_t kLogicIgnoreMask = 156;
// The screens: colours of the chart, the channels shown, the chart's kind,
// the title and the channels' names.
constexpr size_t kPaperKind = 18134;
constexpr size_t kXyChartFlag = 18165;
constexpr size_t kXChannel = 18167;
constexpr size_t kChartScreens = 18172;
constexpr size_t kAnnotateBoundary = 18915;
constexpr size_t kTimeBase = 18920;
constexpr size_t kShowScales = 18925;
constexpr size_t kNumericDisplay = 18927;
constexpr size_t kLogicTraceHeight = 18934;
constexpr size_t kLogicPosition = 18936;
constexpr size_t kChartStart = 18937;
constexpr size_t kBackground = 20080;
constexpr size_t kGrid = 20084;
constexpr size_t kCursor = 20088;
constexpr size_t kChartChannels = 20292;
constexpr size_t kShownChannels = 23412;
constexpr size_t kShownChannelsSize = 36;
constexpr size_t kChartKind = 23449;
constexpr size_t kTitleOffset = 24068;
constexpr size_t kTitleLength = 124;
constexpr size_t kNames = 24194;

// The power analysis: the network, its inputs and nominal values, and the
// measured items with their bounds and colours.
constexpr size_t kCurrentInput = 20344;
constexpr size_t kNominalVoltageUnit = 20352;
constexpr size_t kNominalCurrentUnit = 20356;
constexpr size_t kNominalVoltage = 20384;
constexpr size_t kNominalCurrent = 20400;
constexpr size_t kNetworkType = 21124;
constexpr size_t kItemCount = 21126;
constexpr size_t kItemWords = 21144;
constexpr size_t kItemLow = 21388;
constexpr size_t kItemHigh = 21632;
constexpr size_t kItemColours = 23164;

// The setup as the command link carries it (READSETup, SENDSETup): the
// block's head (length and sum), then the setup.
constexpr size_t kBlockHead = 6;
constexpr size_t kSetupBlock = kBlockHead + kSetupSize;

// The record file's head.
constexpr uint16_t kRecordMark = 576;
constexpr size_t kMarkerBytesAt = 60;
constexpr size_t kHeaderLengthAt = 64;
