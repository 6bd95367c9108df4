// The 212 remote command nodes in their fixed order, with the argument
// descriptors the interpreter checks and the reply builder prints. The order
// is part of the language: the search takes the first match, list replies
// name nodes by index, and each '*' query ending in '?' answers through the
// node just before it.
#include "remote/command_keywords.h"

namespace {

// ---- Keyword lists of single commands (index = the value a handler reads) ----

constexpr const char* kAlarmOutputs[] = {"A", "B", "C", "D", nullptr};
// Like the other lists it ends in nullptr: a descriptor keeps only the address of the list, not
// its length, so the end mark is the only sign of where to stop.
constexpr const char* kAlarmKinds[] = {"NO", "TRigger", "RECtr", "ERRor", nullptr};
// A handler receives the position, not the word: GONOgo arrives as 2. Reordering a list therefore
// changes what its handlers do, while a new word at the end leaves the existing values alone.
constexpr const char* kModes[] = {"DIRect", "MEMory", "GONOgo", "FILE", "POWer", nullptr};
constexpr const char* kPages[] = {"SETUP", "CHAN", "TRigger", "CHart", "SCOpe", "REPLay", nullptr};
// The index is the number of wires less two: W2 gives 0 and W4 gives 2.
constexpr const char* kWires[] = {"W2", "W3", "W4", nullptr};
constexpr const char* kThermocouples[] = {"J", "K", "T", "S", "B", "E", "N", "C", "L", "R", nullptr};
// COMP comes first, so 0 means with compensation, the reverse of the OFF and ON list, where 0 is
// off.
constexpr const char* kCompensation[] = {"COMP", "NOCOMP", nullptr};
// Shared by TYPe:THErmo and UNIT, so a unit has the same value in both: CEL 0, FAR 1, KEL 2.
constexpr const char* kTemperatureUnits[] = {"CEL", "FAR", "KEL", nullptr};
constexpr const char* kGaugeBridges[] = {"HALF", "FULL", nullptr};
constexpr const char* kGaugeExcitations[] = {"2V", "5V", nullptr};
// Also names the threshold in TRIG:CHannel and TRIG:COm:ADD. S1 arrives as 0 and S2 as 1.
constexpr const char* kThresholds[] = {"S1", "S2", nullptr};
constexpr const char* kScalingLaws[] = {"NONe", "UNIT", "AX", "ABSX", "SQRX", "LOGX",
                                        "SQROOTX", "EXPX", "AINVX", "ADVDT", "AINTV", nullptr};
// The index picks the coefficient that COEFf changes: A is 0, X1 is 3 and D is 9.
constexpr const char* kCoefficients[] = {"A", "B", "C", "X1", "Y1", "X2", "Y2", "Z", "K", "D", nullptr};
constexpr const char* kOperations[] = {"PLUS", "MINus", "MULt", "DIV", nullptr};
constexpr const char* kSlopes[] = {"POS", "NEG", nullptr};
// DELta here is an argument of TRIG:COm. The DELta that takes a period is a path level of its own,
// TRIG:COm:DELta, and a different node.
constexpr const char* kCombinations[] = {"OR", "AND", "DELta", nullptr};
constexpr const char* kTriggerTypes[] = {"EDGE", "LEVEL", nullptr};
// The words a RECord command accepts. They do not line up with the states its query prints: 1 is
// ON here and WAIT TRIGGER there, so an action value must not be printed through the state list.
constexpr const char* kRecordActions[] = {"OFF", "ON", "TRIG", "MEMTRIG", nullptr};
// Printed only: the state a RECord query reports.
constexpr const char* kRecordStates[] = {"OFF", "WAIT TRIGGER", "WAIT END", nullptr};
// SETup is an argument here, while REARm:SETup, with its count, is a separate node whose path
// contains the keyword.
constexpr const char* kRearmModes[] = {"SINgle", "AUTo", "SETup", nullptr};
constexpr const char* kSaveTargets[] = {"NO", "MEmory", "DISk", nullptr};
constexpr const char* kMemoryStarts[] = {"DIRect", "TRig", "MANual", nullptr};
constexpr const char* kMemoryContinuation[] = {"NOCont", "CONt", nullptr};
constexpr const char* kMemoryPlot[] = {"NOPlot", "PLot", nullptr};
constexpr const char* kMemoryFile[] = {"NOFile", "File", nullptr};
constexpr const char* kFileKinds[] = {"BINary", "TEXte", "SECURE", nullptr};
constexpr const char* kFileLengthUnits[] = {"KSample", "MSample", nullptr};
// Display kind order (0 F(t), 1 XY, 2 text): SCREen and OUTREC.
constexpr const char* kDisplayKinds[] = {"FT", "XY", "TEXTe", nullptr};
// Direct plot kind order (0 F(t), 1 text): DIRECTPLOT and PAPMode.
constexpr const char* kPlotKinds[] = {"FT", "TEXTe", "XY", nullptr};
constexpr const char* kAnnotationNames[] = {"NOname", "NAme", nullptr};
constexpr const char* kAnnotationNumbers[] = {"NOnumber", "NUmber", nullptr};
constexpr const char* kAnnotationValues[] = {"NO", "Value", "Range", "Scale", "MINMAX", nullptr};
constexpr const char* kWithoutWith[] = {"WOUT", "WITH", nullptr};
constexpr const char* kFtBoundary[] = {"BOUNOFF", "BOUNON", nullptr};
constexpr const char* kFtFullScreen[] = {"FULLOFF", "FULLON", nullptr};
// Joins spacing and fineness in one word, where GRATicule takes them as two arguments. WOUT is 2
// in this list but 0 in kGraticules, so the two indexes are not interchangeable.
constexpr const char* kGridLayouts[] = {"SEPLOGOFF", "SEPLOGON", "WOUT", "G5Fine",
                                        "G5Coarse", "G10Fine", "G10Coarse", nullptr};
constexpr const char* kUpDown[] = {"UP", "DOWN", nullptr};
constexpr const char* kGraticules[] = {"WOUT", "G5", "G10", "DIV", nullptr};
constexpr const char* kFineness[] = {"FIne", "COarse", nullptr};
constexpr const char* kChartDates[] = {"ABSolue", "RELative", nullptr};
constexpr const char* kXySizes[] = {"L100", "L200", "L250", nullptr};
constexpr const char* kBaseSpeedUnits[] = {"MM_H", "MM_M", "MM_S", nullptr};
// These strings are the words on the wire, so a change of spelling changes what a controller has
// to send. The 19 entries give the values 0 to 18; MEAN, for example, is 16.
constexpr const char* kMeasurements[] = {"MIN",      "MAX",      "PK_PK",         "LOW",           "HIGH",
                                         "AMPL",     "P_OVERSH", "N_OVERSH",      "FREQ",          "PERIOD",
                                         "R_EDGE",   "F_EDGE",   "P_WIDHT",       "N_WIDTH",       "P_DUTTY_CYCLE",
                                         "N_DUTTY_CYCLE", "MEAN", "RMS",          "STD_DEV",       nullptr};
constexpr const char* kReadingUnits[] = {"ISO", "NORMe", "PAP", nullptr};
constexpr const char* kUpgradeActions[] = {"ON", "REBOOT", nullptr};
constexpr const char* kBenchModes[] = {"NORMAL", "BIS", "SIMU", nullptr};
// The index is not the digit: "1" gives 1, but "0" gives 2, because NAME takes 0.
constexpr const char* kLogicNameFields[] = {"NAME", "1", "0", nullptr};
constexpr const char* kPlarWords[] = {"PK", "HM", nullptr};
constexpr const char* kTopBottom[] = {"H", "B", nullptr};
constexpr const char* kCoWords[] = {"G", "A", "D", nullptr};
constexpr const char* kWsWords[] = {"L1", "L2", nullptr};

// ---- Ranges ----

constexpr RemoteIntRange kDay{1, 31};
// Each field of a date is checked on its own, so day 31 with month 2 passes these ranges; they
// cannot tell whether the date exists.
constexpr RemoteIntRange kMonth{1, 12};
// Two digits only: 24 stands for 2024, and the full number 2024 is out of range.
constexpr RemoteIntRange kYear{0, 99};  // years since 2000
constexpr RemoteIntRange kHour{0, 23};
constexpr RemoteIntRange kMinuteOrSecond{0, 59};
constexpr RemoteIntRange kMilliseconds{0, 100};  // sampling period of a channel
constexpr RemoteIntRange kPercent{0, 100};       // colour components
// Serves both the third argument of RANGE and the first of POSTrig; a change for one also moves
// the limits of the other.
constexpr RemoteIntRange kScreenPosition{-100, 100};
constexpr RemoteIntRange kRearmCount{1, 15};
// The limit knows nothing of the unit beside it: 500 passes with MICro as well as with HOurs, and
// 0 passes too.
constexpr RemoteIntRange kPeriodValue{0, 500};  // value of a value-and-unit period
constexpr RemoteIntRange kMemoryBlocks{1, 128};
constexpr RemoteIntRange kFileLength{0, 1000};
constexpr RemoteIntRange kReplaySpeed{1, 10000};
constexpr RemoteIntRange kStopCount{1, 50};
constexpr RemoteIntRange kBaseSpeed{1, 200};
constexpr RemoteIntRange kDiagrams{1, 245};
constexpr RemoteIntRange kLogicChannel{1, 16};
constexpr RemoteIntRange kTraceLength{0, 250};
constexpr RemoteIntRange kThickness{1, 8};
constexpr RemoteIntRange kLegacyIndex{1, 18};  // GRID:LINe and NOMLOG
constexpr RemoteIntRange kReadoutRows{0, 5};
// The top value, 204, names channel 203, the last special input. Function channels begin at 204
// and would need 205, so the ADJust commands cannot name them.
constexpr RemoteIntRange kAdjustChannel{0, 204};  // 0 all, n channel n - 1
constexpr RemoteIntRange kRangeCode{0, 20};
constexpr RemoteIntRange kProbeResistance{0, 10000};
constexpr RemoteIntRange kMemoryNumber{1, 16};
constexpr RemoteIntRange kSerialNumber{1, 9999};
// Eight bits, which lets the handlers of *SRE and *ESE narrow the argument to a byte.
constexpr RemoteIntRange kStatusMask{0, 255};
// Nine bits: 511 is 2 to the ninth, less one.
constexpr RemoteIntRange kInstrumentEventMask{0, 511};
constexpr RemoteIntRange kMarkMode{1, 4};
constexpr RemoteIntRange kLogicHeight{10, 250};
// Shared by several printer commands and by the first argument of TEXT, so its limits cannot be
// altered for one of them alone.
constexpr RemoteIntRange kPrinterValue{0, 252};
constexpr RemoteIntRange kPrinterLine{1, 6};
constexpr RemoteIntRange kPlarValue{0, 9};

// The lower bound is above zero, so a zero or negative span is out of range. RANGE and CALDEC both
// use it.
constexpr RemoteRealRange kSpan{0.0005f, 1e6f};
// Symmetric about zero; it bounds the second argument of RANGE and of CALDEC and the level of
// THREshold.
constexpr RemoteRealRange kLevel{-1e6f, 1e6f};
constexpr RemoteRealRange kZeroToTen{0.0f, 10.0f};  // filter frequency, shunt
constexpr RemoteRealRange kLeadResistance{0.0f, 3000.0f};
constexpr RemoteRealRange kGaugeFactor{1.8f, 2.2f};
constexpr RemoteRealRange kCoefficient{-9.999e9f, 9.999e9f};
constexpr RemoteRealRange kReviewPercent{0.0f, 100.0f};
constexpr RemoteRealRange kPacketValue{0.0f, 1e6f};
constexpr RemoteRealRange kExternalSpeed{16.0f, 5000.0f};
constexpr RemoteRealRange kReadingValue{0.0f, 1.6e7f};
// A float holds every whole number up to 65535 exactly, so the value of *PRE survives being
// carried as a real. The largest one just fills the five places of its reply.
constexpr RemoteRealRange kParallelPoll{0.0f, 65535.0f};

constexpr RemoteStringLimit kSetupFileName{0, 16};
// Limits the texts of CHART:TITle, WRIte, TXTMarq and TEXT alike.
constexpr RemoteStringLimit kLongText{0, 124};
constexpr RemoteStringLimit kChannelName{0, 26};
constexpr RemoteStringLimit kUnitText{0, 6};
constexpr RemoteStringLimit kFilePrefix{0, 12};
constexpr RemoteStringLimit kLogicPattern{0, 16};
constexpr RemoteStringLimit kLogicName{0, 20};
constexpr RemoteStringLimit kPrinterText{0, 64};

// ---- Descriptor builders ----

constexpr RemoteArgument Integer(const RemoteIntRange& range) { return {kRemoteArgInteger, &range}; }
// Only the address of the range is stored, so the range has to be a constant with static storage,
// as those above are. The type tag tells a reader what the pointer leads to; a tag paired with the
// wrong kind of range would be misread.
constexpr RemoteArgument Real(const RemoteRealRange& range) { return {kRemoteArgReal, &range}; }
// The parameter is a plain pointer, so the array length is lost at this call and the closing
// nullptr has to stand in for it.
constexpr RemoteArgument Keyword(const char* const* list) { return {kRemoteArgKeyword, list}; }
constexpr RemoteArgument Text(const RemoteStringLimit& limit) { return {kRemoteArgString, &limit}; }
// A null pointer in place of a range means that no bounds apply. It suits values that are printed
// but not taken from a command.
constexpr RemoteArgument kAnyInteger{kRemoteArgInteger, nullptr};
constexpr RemoteArgument kAnyReal{kRemoteArgReal, nullptr};
// The index is one above the channel number, because ALL takes 0: A1 is 1 for channel 0, K1 is 201
// for channel 200 and FA1 is 205 for channel 204.
constexpr RemoteArgument kChannel{kRemoteArgKeyword, gChannelKeywords};
constexpr RemoteArgument kOffOn{kRemoteArgKeyword, gRemoteOffOn};
// The value grows with the unit: MICro 0, MILlisec 1, Sec 2, MIn 3, HOurs 4.
constexpr RemoteArgument kTimeUnit{kRemoteArgKeyword, gRemoteTimeUnits};

// ---- Argument arrays, in node order; shared where nodes take the same ----

// The free text a query handler writes; pathless reply nodes and query-only
// text nodes print it.
constexpr RemoteArgument kReplyText[] = {{kRemoteArgKeyword, gRemoteReplyTextList}};
// A binary block the query handler sends itself.
constexpr RemoteArgument kRawBlock[] = {{kRemoteArgRaw, nullptr}};

constexpr RemoteArgument kModeArgs[] = {Keyword(kModes)};
constexpr RemoteArgument kOffOnArgs[] = {kOffOn};
constexpr RemoteArgument kValidArgs[] = {kChannel, kOffOn};
constexpr RemoteArgument kPageArgs[] = {Keyword(kPages)};
constexpr RemoteArgument kAlarmArgs[] = {Keyword(kAlarmOutputs)};
constexpr RemoteArgument kAlarmDefArgs[] = {Keyword(kAlarmKinds)};
constexpr RemoteArgument kDateArgs[] = {Integer(kDay), Integer(kMonth), Integer(kYear)};
// Used for the clock and also for the waiting times of START:WAIt and STOP:WAIt, so a wait is at
// most 23 hours, 59 minutes and 59 seconds.
constexpr RemoteArgument kTimeOfDayArgs[] = {Integer(kHour), Integer(kMinuteOrSecond), Integer(kMinuteOrSecond)};
constexpr RemoteArgument kSetupFileArgs[] = {Text(kSetupFileName)};
constexpr RemoteArgument kChannelArgs[] = {kChannel};
constexpr RemoteArgument kNameArgs[] = {Text(kChannelName)};
// Span first, then level, then a whole number from -100 to 100. Each is checked alone; no
// descriptor can express a limit that depends on another argument.
constexpr RemoteArgument kRangeArgs[] = {Real(kSpan), Real(kLevel), Integer(kScreenPosition)};
constexpr RemoteArgument kZeroToTenArgs[] = {Real(kZeroToTen)};
// PT100 and PT1000 share this array, so both take the same wire words and the same upper limit for
// the lead resistance.
constexpr RemoteArgument kPtArgs[] = {Keyword(kWires), Real(kLeadResistance)};
constexpr RemoteArgument kThermoArgs[] = {Keyword(kThermocouples), Keyword(kCompensation),
                                          Keyword(kTemperatureUnits)};
constexpr RemoteArgument kGaugeArgs[] = {Keyword(kGaugeBridges), Keyword(kGaugeExcitations), Real(kGaugeFactor)};
constexpr RemoteArgument kUnitArgs[] = {Keyword(kTemperatureUnits)};
// The first argument picks which threshold the other two apply to, so one command changes S1 or
// S2, not both.
constexpr RemoteArgument kThresholdArgs[] = {Keyword(kThresholds), kOffOn, Real(kLevel)};
constexpr RemoteArgument kFuncMathArgs[] = {Keyword(kScalingLaws)};
constexpr RemoteArgument kCoefArgs[] = {Keyword(kCoefficients), Real(kCoefficient)};
// The second COEFf node is never reached; its two reals have no range.
constexpr RemoteArgument kCoefPairArgs[] = {kAnyReal, kAnyReal};
constexpr RemoteArgument kUnitFunctionArgs[] = {Text(kUnitText)};
// kChannel admits any name in the list, ALL and the function channels included, so a narrower
// choice of sources cannot be expressed here.
constexpr RemoteArgument kFuncXyArgs[] = {kChannel, Keyword(kOperations), kChannel};
constexpr RemoteArgument kTrigLogArgs[] = {Text(kLogicPattern)};
// TRIG:CHannel and TRIG:COm:ADD take the same three words, so a condition is described in the same
// way in both.
constexpr RemoteArgument kTrigChannelArgs[] = {kChannel, Keyword(kThresholds), Keyword(kSlopes)};
constexpr RemoteArgument kTrigComArgs[] = {Keyword(kCombinations)};
// A number and its unit together make the period: 500 with MILlisec is half a second.
// TRIG:COm:DELta, TEXTSpeed, SCREen:TIMEBase and MEMSpeed all use this pair.
constexpr RemoteArgument kPeriodArgs[] = {Integer(kPeriodValue), kTimeUnit};
constexpr RemoteArgument kPlotKindArgs[] = {Keyword(kPlotKinds)};
constexpr RemoteArgument kTrigTypeArgs[] = {Keyword(kTriggerTypes)};
constexpr RemoteArgument kBaseSpeedArgs[] = {Integer(kBaseSpeed), Keyword(kBaseSpeedUnits)};
// The fields of kDateArgs followed by those of kTimeOfDayArgs, in the same order. START:DATe and
// STOP:DATe share it.
constexpr RemoteArgument kDateAndTimeArgs[] = {Integer(kDay),  Integer(kMonth),          Integer(kYear),
                                               Integer(kHour), Integer(kMinuteOrSecond), Integer(kMinuteOrSecond)};
constexpr RemoteArgument kStopCountArgs[] = {Integer(kStopCount)};
constexpr RemoteArgument kDisplayKindArgs[] = {Keyword(kDisplayKinds)};
constexpr RemoteArgument kScreenFtArgs[] = {Keyword(kFtBoundary), Keyword(kFtFullScreen)};
constexpr RemoteArgument kGridArgs[] = {Integer(kDiagrams), Keyword(kGridLayouts)};
constexpr RemoteArgument kGridLogArgs[] = {Integer(kLogicChannel), Integer(kTraceLength), Keyword(kUpDown)};
// The two lengths are checked separately against 0 to 250, so nothing here demands that the first
// be the smaller.
constexpr RemoteArgument kGridLengthArgs[] = {Integer(kDiagrams), Integer(kTraceLength), Integer(kTraceLength)};
constexpr RemoteArgument kGridChannelArgs[] = {kChannel, Integer(kDiagrams), Integer(kThickness)};
constexpr RemoteArgument kColorArgs[] = {Integer(kPercent), Integer(kPercent), Integer(kPercent)};
// The three percentages in the middle have the same limits as those of COLOR; the closing text has
// the limit of a channel name.
constexpr RemoteArgument kDefLogArgs[] = {Integer(kLogicChannel), Integer(kPercent), Integer(kPercent),
                                          Integer(kPercent), Text(kChannelName)};
constexpr RemoteArgument kGraticuleArgs[] = {Keyword(kGraticules), Keyword(kFineness)};
constexpr RemoteArgument kLongTextArgs[] = {Text(kLongText)};
constexpr RemoteArgument kChartDateArgs[] = {Keyword(kChartDates)};
constexpr RemoteArgument kWithoutWithArgs[] = {Keyword(kWithoutWith)};
constexpr RemoteArgument kAnnotationArgs[] = {Keyword(kAnnotationNames), Keyword(kAnnotationNumbers),
                                              Keyword(kAnnotationValues)};
constexpr RemoteArgument kXySizeArgs[] = {Keyword(kXySizes)};
constexpr RemoteArgument kRearmArgs[] = {Keyword(kRearmModes)};
constexpr RemoteArgument kRearmCountArgs[] = {Integer(kRearmCount)};
constexpr RemoteArgument kSaveArgs[] = {Keyword(kSaveTargets)};
constexpr RemoteArgument kSaveMemArgs[] = {Keyword(kMemoryStarts), Keyword(kMemoryContinuation)};
constexpr RemoteArgument kMemBlocArgs[] = {Integer(kMemoryBlocks)};
// Printed through the MEMBloc query: the block count, then the block under
// review, which has no range of its own.
constexpr RemoteArgument kMemBlocReplyArgs[] = {Integer(kMemoryBlocks), kAnyInteger};
constexpr RemoteArgument kPostTrigArgs[] = {Integer(kScreenPosition), kOffOn};
constexpr RemoteArgument kMemContArgs[] = {Keyword(kMemoryPlot), Keyword(kMemoryFile)};
constexpr RemoteArgument kFileNameArgs[] = {Keyword(kFileKinds), Text(kFilePrefix)};
constexpr RemoteArgument kFileLengthArgs[] = {Integer(kFileLength), Keyword(kFileLengthUnits)};
constexpr RemoteArgument kFilePreTrigArgs[] = {Integer(kFileLength)};
constexpr RemoteArgument kRecordArgs[] = {Keyword(kRecordActions)};
// Both percentages are checked only against 0 to 100, not against each other, and the block is
// checked against the fixed limit of 128, not against the number of blocks in use.
constexpr RemoteArgument kOutBlocArgs[] = {Integer(kMemoryBlocks), Real(kReviewPercent), Real(kReviewPercent)};
constexpr RemoteArgument kOutRecArgs[] = {Keyword(kDisplayKinds), Integer(kReplaySpeed)};
// Printed through the PLOTRec query: the plot state, then its progress in
// per cent, which has no range of its own.
constexpr RemoteArgument kPlotRecReplyArgs[] = {kOffOn, kAnyInteger};
constexpr RemoteArgument kPacketArgs[] = {Real(kPacketValue), Real(kPacketValue)};
constexpr RemoteArgument kAdjustChannelArgs[] = {Integer(kAdjustChannel)};
constexpr RemoteArgument kAdjustGainArgs[] = {Integer(kAdjustChannel), Integer(kRangeCode)};
constexpr RemoteArgument kAdjustProbeArgs[] = {Integer(kAdjustChannel), Integer(kProbeResistance)};
constexpr RemoteArgument kOutMemArgs[] = {Integer(kMemoryNumber), Keyword(kReadingUnits), Real(kReadingValue),
                                          Real(kReadingValue)};
// A register printed by a query-only node: no range is ever checked.
constexpr RemoteArgument kIntegerValue[] = {kAnyInteger};
// This range is what makes the conversion to unsigned in SetInstrumentMask lossless.
constexpr RemoteArgument kEventMaskArgs[] = {Integer(kInstrumentEventMask)};
constexpr RemoteArgument kReadingUnitArgs[] = {Keyword(kReadingUnits)};
constexpr RemoteArgument kRecordStateArgs[] = {Keyword(kRecordStates)};
constexpr RemoteArgument kSerialArgs[] = {Integer(kSerialNumber)};
constexpr RemoteArgument kExternalSpeedArgs[] = {Real(kExternalSpeed)};
constexpr RemoteArgument kMathArgs[] = {Integer(kReadoutRows)};
// The row has the same range as the argument of MATH, so the two commands agree on the values 0 to
// 5.
constexpr RemoteArgument kMathDefArgs[] = {Integer(kReadoutRows), kChannel, Keyword(kMeasurements)};
constexpr RemoteArgument kStatusMaskArgs[] = {Integer(kStatusMask)};
constexpr RemoteArgument kParallelPollArgs[] = {Real(kParallelPoll)};
constexpr RemoteArgument kUpgradeArgs[] = {Keyword(kUpgradeActions)};
constexpr RemoteArgument kMarkArgs[] = {Integer(kMarkMode)};
constexpr RemoteArgument kBenchArgs[] = {Keyword(kBenchModes)};
constexpr RemoteArgument kPosLogArgs[] = {Keyword(kUpDown), Integer(kLogicHeight)};
constexpr RemoteArgument kNomLogArgs[] = {Integer(kLegacyIndex), Keyword(kLogicNameFields), Text(kLogicName)};
constexpr RemoteArgument kFilePrefixArgs[] = {Text(kFilePrefix)};
constexpr RemoteArgument kOffOnValueArgs[] = {kOffOn, Integer(kPrinterValue)};
constexpr RemoteArgument kPtexArgs[] = {Integer(kPrinterLine), Integer(kPrinterValue)};
constexpr RemoteArgument kPlarArgs[] = {Keyword(kPlarWords), Integer(kPlarValue)};
constexpr RemoteArgument kPtorArgs[] = {Keyword(kTopBottom), Integer(kPrinterValue)};
constexpr RemoteArgument kTxArgs[] = {Integer(kPrinterLine), Text(kPrinterText)};
constexpr RemoteArgument kCoArgs[] = {Keyword(kCoWords)};
constexpr RemoteArgument kWsArgs[] = {Keyword(kWsWords), Integer(kPrinterValue), Text(kPrinterText)};
constexpr RemoteArgument kPrinterValueArgs[] = {Integer(kPrinterValue)};
// The first two arguments of RANGE with the same limits, without the position.
constexpr RemoteArgument kCalDecArgs[] = {Real(kSpan), Real(kLevel)};
// Only the two indexes and the OFF or ON word are restricted; the reals between them have no
// range.
constexpr RemoteArgument kGridLineArgs[] = {Integer(kLegacyIndex), kAnyReal, kAnyReal, Integer(kLegacyIndex), kOffOn};
constexpr RemoteArgument kChannelSampPeriodArgs[] = {Integer(kMilliseconds)};
constexpr RemoteArgument kModuleArgs[] = {Integer(kSerialNumber), Integer(kSerialNumber)};
constexpr RemoteArgument kTextArgs[] = {Integer(kPrinterValue), Text(kLongText)};

// ---- Node builders ----

struct Path {
    // Levels left out stay at the null keyword, which ends the path: {kKwTRIG, kKwCOm} has two
    // levels and a null third. Path{} is null throughout and therefore belongs to no command.
    uint8_t level0 = kKwNull, level1 = kKwNull, level2 = kKwNull;
};

// Zero because the flags only restrict or modify: a node with neither the set-only nor the
// query-only bit accepts both forms.
constexpr uint32_t kBoth = 0;
constexpr uint32_t kSet = kRemoteSetOnly;
constexpr uint32_t kQuery = kRemoteQueryOnly;
// The query's answer comes from the nodes its handler names, not from the node's own arguments.
// CHannel, for example, takes a channel word when set, while its reply is text printed by the node
// after it. The flag does not restrict the direction.
constexpr uint32_t kList = kRemoteListReply;
constexpr uint32_t kQueryList = kRemoteQueryOnly | kRemoteListReply;

// For commands without arguments: the count is 0 and there is no descriptor array to look at.
constexpr RemoteCommandNode Node(Path path, uint32_t flags) {
    return {{path.level0, path.level1, path.level2}, 0, nullptr, flags};
}

// N is deduced from the array, so the argument count cannot disagree with the descriptors, and
// adding a descriptor to a shared array changes every node that uses it. The node keeps the
// array's address, which is why the arrays are constants of static storage.
template <int N>
constexpr RemoteCommandNode Node(Path path, const RemoteArgument (&arguments)[N], uint32_t flags) {
    return {{path.level0, path.level1, path.level2}, N, arguments, flags};
}

// A query-only list node whose query reads "?" as its one argument without a
// descriptor; its values are printed only by the nodes its list names.
constexpr RemoteCommandNode UncheckedListNode(Path path) {
    // The count is 1 although the descriptor pointer is null, so code that walks the arguments has
    // to test the pointer before using it. Node(path, flags) would give a count of 0 instead.
    return {{path.level0, path.level1, path.level2}, 1, nullptr, kQueryList};
}

// Printed only when a list reply names it; the empty path is never found.
template <int N>
constexpr RemoteCommandNode ReplyNode(const RemoteArgument (&arguments)[N]) {
    // kBoth only means that no flag is set; it does not make the node reachable, since no command
    // spells an empty path.
    return Node(Path{}, arguments, kBoth);
}

}  // namespace

// A row's position is its node index, and the numbers in the margin mark every tenth row.
// Inserting a row shifts all later indexes, which the handler bindings and reply lists depend on.
// Where a command and its reply differ in shape, the path stands twice: RECord takes action words
// at 105 and prints state words at 136. The first of such a pair is the one a search finds, so
// their order matters as well.
constexpr RemoteCommandNode gRemoteNodes[kRemoteNodeCount] = {
    // 0
    Node({kKwEmpty}, kSet),
    Node({kKwMODE}, kModeArgs, kBoth),
    Node({kKwFUNCtion}, kOffOnArgs, kBoth),
    Node({kKwVALid}, kValidArgs, kList),
    Node({kKwVALid}, kReplyText, kQuery),
    Node({kKwPAGe}, kPageArgs, kBoth),
    Node({kKwALArm}, kAlarmArgs, kList),
    Node({kKwALArm, kKwDEF}, kAlarmDefArgs, kSet),
    Node({kKwALArm, kKwDEF}, kReplyText, kQuery),
    Node({kKwDATe}, kDateArgs, kBoth),
    // 10
    Node({kKwHOUrs}, kTimeOfDayArgs, kBoth),
    Node({kKwRECAll}, kSetupFileArgs, kSet),
    Node({kKwSTORe}, kSetupFileArgs, kSet),
    Node({kKwSENDSETup}, kSet),
    UncheckedListNode({kKwREADSETup}),
    ReplyNode(kRawBlock),
    Node({kKwCHannel}, kChannelArgs, kList),
    ReplyNode(kReplyText),
    UncheckedListNode({kKwRDC}),
    ReplyNode(kReplyText),
    // 20
    Node({kKwNAMe}, kNameArgs, kBoth),
    Node({kKwRANGE}, kRangeArgs, kList),
    Node({kKwRANGE}, kReplyText, kQuery),
    Node({kKwOFFAUto}, kOffOnArgs, kBoth),
    Node({kKwFILter}, kZeroToTenArgs, kBoth),
    UncheckedListNode({kKwTYPe}),
    Node({kKwTYPe, kKwVOLtage}, kSet),
    Node({kKwTYPe, kKwSHUNT}, kZeroToTenArgs, kSet),
    Node({kKwTYPe, kKwFREQ}, kSet),
    Node({kKwTYPe, kKwPT100}, kPtArgs, kSet),
    // 30
    Node({kKwTYPe, kKwTHErmo}, kThermoArgs, kSet),
    Node({kKwTYPe, kKwGAUge}, kGaugeArgs, kSet),
    Node({kKwTYPe, kKwCOUnter}, kSet),
    Node({kKwTYPe, kKwPWM}, kSet),
    Node({kKwUNIT}, kUnitArgs, kBoth),
    Node({kKwTYPe, kKwPT1000}, kPtArgs, kSet),
    Node({kKwTYPe, kKwRESistance}, kSet),
    Node({kKwTHREshold}, kThresholdArgs, kList),
    Node({kKwTHREshold}, kReplyText, kQuery),
    Node({kKwFUNCMATH}, kFuncMathArgs, kBoth),
    // 40
    Node({kKwCOEFf}, kCoefArgs, kList),
    Node({kKwCOEFf}, kCoefPairArgs, kBoth),
    Node({kKwCOEFf}, kReplyText, kQuery),
    Node({kKwUNITFunction}, kUnitFunctionArgs, kBoth),
    Node({kKwFUNCXY}, kFuncXyArgs, kBoth),
    Node({kKwTRIG, kKwLOG}, kTrigLogArgs, kSet),
    Node({kKwTRIG, kKwCHannel}, kTrigChannelArgs, kSet),
    Node({kKwTRIG, kKwCOm}, kTrigComArgs, kSet),
    Node({kKwTRIG, kKwCOm, kKwDELta}, kPeriodArgs, kSet),
    Node({kKwTRIG, kKwCOm, kKwREset}, kSet),
    // 50
    Node({kKwTRIG, kKwCOm, kKwADD}, kTrigChannelArgs, kSet),
    Node({kKwTRIG}, kReplyText, kQuery),
    Node({kKwDIRECTPLOT}, kPlotKindArgs, kBoth),
    Node({kKwTRIG, kKwTYPe}, kTrigTypeArgs, kSet),
    Node({kKwSPEed, kKwEXT}, kSet),
    UncheckedListNode({kKwBASESPeed}),
    Node({kKwBASESPeed, kKwSPEed}, kBaseSpeedArgs, kSet),
    Node({kKwBASESPeed, kKwNONe}, kSet),
    Node({kKwTEXTSpeed}, kPeriodArgs, kList),
    Node({kKwTEXTSpeed, kKwEXT}, kSet),
    // 60
    Node({kKwSTART}, kReplyText, kQueryList),
    Node({kKwSTART, kKwMANual}, kSet),
    Node({kKwSTART, kKwTRIG}, kSet),
    Node({kKwSTART, kKwWAIt}, kTimeOfDayArgs, kSet),
    Node({kKwSTART, kKwDATe}, kDateAndTimeArgs, kSet),
    Node({kKwSTART, kKwAUTO}, kSet),
    Node({kKwSTOP}, kReplyText, kQueryList),
    Node({kKwSTOP, kKwMANual}, kSet),
    Node({kKwSTOP, kKwTRIG}, kSet),
    Node({kKwSTOP, kKwWAIt}, kTimeOfDayArgs, kSet),
    // 70
    Node({kKwSTOP, kKwDATe}, kDateAndTimeArgs, kSet),
    Node({kKwSTOP, kKwLENGth}, kStopCountArgs, kSet),
    Node({kKwSTOP, kKwAUTO}, kSet),
    Node({kKwSCREen}, kDisplayKindArgs, kBoth),
    Node({kKwSCREen, kKwFT}, kScreenFtArgs, kBoth),
    Node({kKwSCREen, kKwXY}, kChannelArgs, kSet),
    Node({kKwSCREen, kKwTIMEBase}, kPeriodArgs, kBoth),
    Node({kKwSCREen, kKwRUN}, kOffOnArgs, kBoth),
    Node({kKwGRID}, kGridArgs, kBoth),
    Node({kKwGRID, kKwLOG}, kGridLogArgs, kBoth),
    // 80
    Node({kKwGRID, kKwLENGth}, kGridLengthArgs, kList),
    Node({kKwGRID, kKwLENGth}, kReplyText, kQuery),
    Node({kKwGRID, kKwCHannel}, kGridChannelArgs, kBoth),
    Node({kKwCOLOR}, kColorArgs, kBoth),
    Node({kKwDEFLOG}, kDefLogArgs, kBoth),
    Node({kKwGRATicule}, kGraticuleArgs, kBoth),
    Node({kKwCHART, kKwTITle}, kLongTextArgs, kBoth),
    Node({kKwCHART, kKwDATe}, kChartDateArgs, kBoth),
    Node({kKwCHART, kKwBOUndary}, kWithoutWithArgs, kBoth),
    Node({kKwRDCBINary}, kList),
    // 90
    Node({kKwRDCBINary, kKwTYpe}, kAnnotationArgs, kBoth),
    Node({kKwGRID, kKwXY}, kXySizeArgs, kBoth),
    Node({kKwREARm}, kRearmArgs, kList),
    Node({kKwREARm, kKwSETup}, kRearmCountArgs, kSet),
    Node({kKwSAVE}, kSaveArgs, kBoth),
    Node({kKwSAVE, kKwMEM}, kSaveMemArgs, kBoth),
    Node({kKwMEMSpeed}, kPeriodArgs, kList),
    Node({kKwMEMSpeed, kKwEXT}, kSet),
    Node({kKwMEMBloc}, kMemBlocArgs, kList),
    Node({kKwMEMBloc}, kMemBlocReplyArgs, kList),
    // 100
    Node({kKwPOSTrig}, kPostTrigArgs, kBoth),
    Node({kKwMEM, kKwCONT}, kMemContArgs, kBoth),
    Node({kKwFILE, kKwNAMe}, kFileNameArgs, kBoth),
    Node({kKwFILE, kKwLENGth}, kFileLengthArgs, kBoth),
    Node({kKwFILE, kKwPRETrig}, kFilePreTrigArgs, kBoth),
    Node({kKwRECord}, kRecordArgs, kList),
    Node({kKwCAPtion}, kSet),
    Node({kKwWRIte}, kLongTextArgs, kSet),
    Node({kKwOUTBloc}, kOutBlocArgs, kBoth),
    Node({kKwOUTREC}, kOutRecArgs, kBoth),
    // 110
    Node({kKwPLOTRec}, kOffOnArgs, kList),
    Node({kKwPLOTRec}, kPlotRecReplyArgs, kList),
    Node({kKwKEYBlock}, kOffOnArgs, kSet),
    UncheckedListNode({kKwREADCUrren}),
    ReplyNode(kRawBlock),
    UncheckedListNode({kKwREADCyclique}),
    Node(Path{}, kBoth),  // a trace-ring dump that no list names
    UncheckedListNode({kKwREADPAcq}),
    ReplyNode(kRawBlock),
    Node({kKwDEFPAcq}, kPacketArgs, kSet),
    // 120
    Node({kKwADJust, kKwGAUge}, kAdjustChannelArgs, kSet),
    Node({kKwADJust, kKwGAIn}, kAdjustGainArgs, kSet),
    Node({kKwADJust, kKwPT100}, kAdjustProbeArgs, kSet),
    Node({kKwADJust, kKwPWM}, kAdjustChannelArgs, kSet),
    Node({kKwADJust, kKwVALid}, kAdjustChannelArgs, kSet),
    Node({kKwOUTSample}, kSet),
    Node({kKwADJust, kKwPT1000}, kAdjustProbeArgs, kSet),
    Node({kKwOUTMem}, kOutMemArgs, kBoth),
    UncheckedListNode({kKwREADMem}),
    UncheckedListNode({kKwSTAtus}),
    // 130
    ReplyNode(kReplyText),
    Node({kKwERRor}, kIntegerValue, kQuery),
    Node({kKwSRQENABLE}, kEventMaskArgs, kBoth),
    Node({kKwSRQTYPE}, kIntegerValue, kQuery),
    Node({kKwRDUnit}, kReadingUnitArgs, kBoth),
    ReplyNode(kRawBlock),
    Node({kKwRECord}, kRecordStateArgs, kQuery),
    Node({kKwSERIal}, kSerialArgs, kBoth),
    Node({kKwSPEed, kKwLOGEXT}, kExternalSpeedArgs, kSet),
    Node({kKwMATH}, kMathArgs, kList),
    // 140
    Node({kKwMATHDEF}, kMathDefArgs, kSet),
    ReplyNode(kReplyText),
    Node({kKwStarIDN}, kReplyText, kQuery),
    Node({kKwStarIDNQ}, kQueryList),
    Node({kKwStarOPT}, kReplyText, kQuery),
    Node({kKwStarOPTQ}, kQueryList),
    Node({kKwStarLOC}, kSet),
    Node({kKwStarRST}, kSet),
    Node({kKwStarSTB}, kIntegerValue, kQuery),
    Node({kKwStarSTBQ}, kQueryList),
    // 150
    Node({kKwStarSRE}, kStatusMaskArgs, kBoth),
    Node({kKwStarSREQ}, kQueryList),
    Node({kKwStarESR}, kIntegerValue, kQuery),
    Node({kKwStarESRQ}, kQueryList),
    Node({kKwStarESE}, kStatusMaskArgs, kBoth),
    Node({kKwStarESEQ}, kQueryList),
    Node({kKwStarPRE}, kParallelPollArgs, kBoth),
    Node({kKwStarPREQ}, kQueryList),
    Node({kKwStarIST}, kIntegerValue, kQuery),
    Node({kKwStarISTQ}, kQueryList),
    // 160
    Node({kKwStarTST}, kIntegerValue, kQuery),
    Node({kKwStarTSTQ}, kQueryList),
    Node({kKwStarOPC}, kIntegerValue, kBoth),  // its argument may be left off
    Node({kKwStarOPCQ}, kQueryList),
    Node({kKwStarCLS}, kSet),
    Node({kKwStarTRG}, kSet),
    Node({kKwStarWAI}, kSet),
    Node({kKwUPGrade}, kUpgradeArgs, kList),
    Node({kKwUPGrade}, kReplyText, kQuery),
    UncheckedListNode({kKwERSTAtus}),
    // 170
    ReplyNode(kReplyText),
    Node({kKwHARDcopy}, kOffOnArgs, kList),
    ReplyNode(kReplyText),
    Node({kKwTXTMarq}, kLongTextArgs, kSet),
    Node({kKwMARQ}, kMarkArgs, kSet),
    Node({kKwBANC}, kBenchArgs, kSet),
    Node({kKwFREEZe}, kOffOnArgs, kSet),
    Node({kKwPOSLOG}, kPosLogArgs, kSet),
    Node({kKwNOMLOG}, kNomLogArgs, kSet),
    Node({kKwENRP}, kOffOnArgs, kSet),
    // 180
    Node({kKwENRM}, kOffOnArgs, kSet),
    Node({kKwBLOCclav}, kOffOnArgs, kSet),
    Node({kKwNAMEFILE}, kFilePrefixArgs, kSet),
    Node({kKwPARM}, kOffOnValueArgs, kSet),
    Node({kKwPCOU}, kOffOnValueArgs, kSet),
    Node({kKwPTEX}, kPtexArgs, kSet),
    Node({kKwPLAR}, kPlarArgs, kSet),
    Node({kKwPTOR}, kPtorArgs, kSet),
    Node({kKwTX}, kTxArgs, kSet),
    Node({kKwCO}, kCoArgs, kSet),
    // 190
    Node({kKwWS}, kWsArgs, kSet),
    Node({kKwAR}, kSet),
    Node({kKwEPAI}, kPrinterValueArgs, kSet),
    Node({kKwINITCOUNT}, kSet),
    Node({kKwONOff}, kOffOnArgs, kBoth),
    Node({kKwPAPMode}, kPlotKindArgs, kBoth),
    Node({kKwCALDEC}, kCalDecArgs, kList),
    Node({kKwCALDEC}, kReplyText, kQuery),
    Node({kKwGRID, kKwLINe}, kGridLineArgs, kSet),
    UncheckedListNode({kKwREADCyclique}),
    // 200
    Node({kKwPRINTPict}, kSet),
    Node({kKwPRINTBMP}, kSet),
    Node({kKwENVSETUP}, kSet),
    Node({kKwRDCBINary, kKwBMP}, kWithoutWithArgs, kBoth),
    Node({kKwLINE}, kSet),
    Node({kKwTEXT}, kTextArgs, kSet),
    Node({kKwMODULE}, kModuleArgs, kSet),
    Node({kKwREPMODULE}, kReplyText, kQuery),
    Node({kKwCHANNELSAMPPERIOD}, kChannelSampPeriodArgs, kBoth),
    Node({kKwStarREM}, kSet),
    // 210
    Node({kKwTEXT}, kTextArgs, kSet),
    Node({kKwTEXT}, kTextArgs, kSet),
};
// A short initializer would leave the last nodes zero without a word.
static_assert(gRemoteNodes[kRemoteNodeCount - 1].path[0] == kKwTEXT);
