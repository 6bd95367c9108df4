// The command language of the remote link, as constant data: the keyword
// vocabulary, the shared argument lists and the 212 command nodes in their
// fixed order. Handlers are bound to nodes by index elsewhere, so the table
// depends on nothing.
#pragma once
#include <cstddef>
#include <cstdint>

// The kind tells a reader which type to cast RemoteArgument::detail back to. The pointer is a
// const void*, so the compiler can't catch a kind paired with the wrong detail: an integer
// argument pointing at a RemoteRealRange would have its float bits read as int32_t.
enum RemoteArgumentKind : uint8_t { kRemoteArgInteger = 0, kRemoteArgReal = 1, kRemoteArgKeyword = 2, kRemoteArgString = 3, kRemoteArgRaw = 4 };
struct RemoteIntRange { int32_t minimum; int32_t maximum; };
struct RemoteRealRange { float minimum; float maximum; };
// The first word keeps maximumLength at byte offset 4. Dropping it would change the layout and the
// meaning of every brace initialiser that lists both values.
struct RemoteStringLimit { uint32_t unused; uint32_t maximumLength; };
// detail: null, or const RemoteIntRange* / const RemoteRealRange* / const char* const* (null-terminated keyword list) / const RemoteStringLimit*
struct RemoteArgument { RemoteArgumentKind kind; const void* detail; };
// The low two bits of flags hold the access rule and 0x80 lies outside them, so the two combine
// freely. Mask before comparing: a query-only node with a list reply has flags 0x82, which is not
// equal to kRemoteQueryOnly, but 0x82 & 3 gives 2, which is.
constexpr uint32_t kRemoteAccessMask = 3, kRemoteSetOnly = 1, kRemoteQueryOnly = 2, kRemoteListReply = 0x80;
// Path entries are indexes into gRemoteKeywords, stored in one byte each, so the vocabulary can't
// grow past 256 entries without widening them. The arguments array carries no terminator;
// argumentCount is its only bound.
struct RemoteCommandNode { uint8_t path[3]; uint8_t argumentCount; const RemoteArgument* arguments; uint32_t flags; };
// Stops the build if a member is moved or widened so that the three path bytes and the count no
// longer fill the first four bytes in that order.
static_assert(offsetof(RemoteCommandNode, path) == 0 && offsetof(RemoteCommandNode, argumentCount) == 3);

// Counts the two special entries at 0 and 1 as well, so the real words have indexes 2 to 173.
constexpr int kRemoteKeywordCount = 174;
// Full table size, one more than the number of nodes the search looks at. Use this one to bound
// access by index and kRemoteSearchedNodeCount to bound a search by path.
constexpr int kRemoteNodeCount = 212;
constexpr int kRemoteChannelKeywordCount = 246;
// The extern matters: a const array at namespace scope otherwise has internal linkage in C++, and
// the definition would not be visible to other source files. Code that walks the vocabulary from
// entry 0 has to allow for a null pointer there before comparing strings.
extern const char* const gRemoteKeywords[kRemoteKeywordCount];   // entry 0 null entry (nullptr or ""), entry 1 the empty keyword ""
// A node's position is its identity, since handlers and the kRemoteNode constants both refer to it
// by index. Inserting or removing a node in the middle shifts all later ones, so the constants and
// the handler bindings must change with it.
extern const RemoteCommandNode gRemoteNodes[kRemoteNodeCount];
// The extra element holds the terminator, so valid words are at 0 to 245 and index 246 is the null
// pointer. The terminator lets the array serve as the detail of a keyword argument.
extern const char* const gChannelKeywords[kRemoteChannelKeywordCount + 1];  // null-terminated
// Declared without a bound, so sizeof can't give its length here; walk it until the nullptr.
extern const char* const gRemoteTimeUnits[];   // "MICro","MILlisec","Sec","MIn","HOurs", nullptr
// The order carries meaning: a match at position 0 is OFF and at position 1 is ON.
extern const char* const gRemoteOffOn[];        // "OFF","ON", nullptr
// The reply-text list: one entry, the 10,000-character reply-text buffer; defined here.
constexpr int kRemoteReplyTextSize = 10000;
// Writable, unlike the tables around it, and a single buffer for the whole program, so new text
// replaces the previous reply. Text kept as a C string has room for 9,999 characters plus its
// terminating zero.
extern char gRemoteReplyText[kRemoteReplyTextSize];
// Holds the buffer's address, not a copy of its text, so the list stays constant while entry 0
// shows whatever was last written. This gives changing text the same form as a fixed keyword list.
extern const char* const gRemoteReplyTextList[];  // { gRemoteReplyText, nullptr }

// Keyword index of the empty keyword, the path of node 0.
constexpr int kRemoteKeywordEmpty = 1;
// The search looks at nodes 0 to 210 only; node 211 is never examined.
constexpr int kRemoteSearchedNodeCount = 211;

// Node indexes, in table order. A "Query" node is the query-only twin of the
// node before it that has the same path; a "Reply" node is printed only when
// a list reply names it (most have an empty path); a "Repeat" node has the
// path of an earlier node and is never chosen by the search.
constexpr int kRemoteNodeEmpty = 0;
constexpr int kRemoteNodeMode = 1;
constexpr int kRemoteNodeFunction = 2;
constexpr int kRemoteNodeValid = 3;
// Shares its path with node 3, so the path alone can't tell the two apart; the access bits in
// flags do.
constexpr int kRemoteNodeValidQuery = 4;
constexpr int kRemoteNodePage = 5;
constexpr int kRemoteNodeAlarm = 6;
constexpr int kRemoteNodeAlarmDef = 7;
constexpr int kRemoteNodeAlarmDefQuery = 8;
constexpr int kRemoteNodeDate = 9;
constexpr int kRemoteNodeHours = 10;
constexpr int kRemoteNodeRecall = 11;
constexpr int kRemoteNodeStore = 12;
constexpr int kRemoteNodeSendSetup = 13;
constexpr int kRemoteNodeReadSetup = 14;
constexpr int kRemoteNodeReadSetupReply = 15;
constexpr int kRemoteNodeChannel = 16;
constexpr int kRemoteNodeChannelReply = 17;
constexpr int kRemoteNodeRdc = 18;
constexpr int kRemoteNodeRdcReply = 19;
constexpr int kRemoteNodeName = 20;
constexpr int kRemoteNodeRange = 21;
constexpr int kRemoteNodeRangeQuery = 22;
constexpr int kRemoteNodeOffAuto = 23;
constexpr int kRemoteNodeFilter = 24;
constexpr int kRemoteNodeType = 25;
constexpr int kRemoteNodeTypeVoltage = 26;
constexpr int kRemoteNodeTypeShunt = 27;
constexpr int kRemoteNodeTypeFreq = 28;
constexpr int kRemoteNodeTypePt100 = 29;
constexpr int kRemoteNodeTypeThermo = 30;
constexpr int kRemoteNodeTypeGauge = 31;
constexpr int kRemoteNodeTypeCounter = 32;
constexpr int kRemoteNodeTypePwm = 33;
// Sits among the type nodes: a range test from 26 to 36 meant to catch those would also take in
// 34.
constexpr int kRemoteNodeUnit = 34;
constexpr int kRemoteNodeTypePt1000 = 35;
constexpr int kRemoteNodeTypeResistance = 36;
constexpr int kRemoteNodeThreshold = 37;
constexpr int kRemoteNodeThresholdQuery = 38;
constexpr int kRemoteNodeFuncMath = 39;
constexpr int kRemoteNodeCoef = 40;
constexpr int kRemoteNodeCoefRepeat = 41;
// The node just before this one is a repeat that the search never chooses, so subtracting one from
// a query index is no way to find its settable twin.
constexpr int kRemoteNodeCoefQuery = 42;
constexpr int kRemoteNodeUnitFunction = 43;
constexpr int kRemoteNodeFuncXy = 44;
constexpr int kRemoteNodeTrigLog = 45;
constexpr int kRemoteNodeTrigChannel = 46;
constexpr int kRemoteNodeTrigCom = 47;
constexpr int kRemoteNodeTrigComDelta = 48;
constexpr int kRemoteNodeTrigComReset = 49;
constexpr int kRemoteNodeTrigComAdd = 50;
constexpr int kRemoteNodeTrig = 51;
constexpr int kRemoteNodeDirectPlot = 52;
constexpr int kRemoteNodeTrigType = 53;
constexpr int kRemoteNodeSpeedExt = 54;
constexpr int kRemoteNodeBaseSpeed = 55;
constexpr int kRemoteNodeBaseSpeedSpeed = 56;
constexpr int kRemoteNodeBaseSpeedNone = 57;
constexpr int kRemoteNodeTextSpeed = 58;
constexpr int kRemoteNodeTextSpeedExt = 59;
constexpr int kRemoteNodeStart = 60;
constexpr int kRemoteNodeStartManual = 61;
constexpr int kRemoteNodeStartTrig = 62;
constexpr int kRemoteNodeStartWait = 63;
constexpr int kRemoteNodeStartDate = 64;
constexpr int kRemoteNodeStartAuto = 65;
constexpr int kRemoteNodeStop = 66;
constexpr int kRemoteNodeStopManual = 67;
constexpr int kRemoteNodeStopTrig = 68;
constexpr int kRemoteNodeStopWait = 69;
constexpr int kRemoteNodeStopDate = 70;
// Breaks the parallel with the start group. Up to the date nodes a stop index is the start index
// plus 6, as in 64 and 70, but the automatic pair is 65 and 72.
constexpr int kRemoteNodeStopLength = 71;
constexpr int kRemoteNodeStopAuto = 72;
constexpr int kRemoteNodeScreen = 73;
constexpr int kRemoteNodeScreenFt = 74;
constexpr int kRemoteNodeScreenXy = 75;
constexpr int kRemoteNodeScreenTimeBase = 76;
constexpr int kRemoteNodeScreenRun = 77;
constexpr int kRemoteNodeGrid = 78;
constexpr int kRemoteNodeGridLog = 79;
constexpr int kRemoteNodeGridLength = 80;
constexpr int kRemoteNodeGridLengthQuery = 81;
constexpr int kRemoteNodeGridChannel = 82;
constexpr int kRemoteNodeColor = 83;
constexpr int kRemoteNodeDefLog = 84;
constexpr int kRemoteNodeGraticule = 85;
constexpr int kRemoteNodeChartTitle = 86;
constexpr int kRemoteNodeChartDate = 87;
constexpr int kRemoteNodeChartBoundary = 88;
constexpr int kRemoteNodeRdcBinary = 89;
constexpr int kRemoteNodeRdcBinaryType = 90;
constexpr int kRemoteNodeGridXy = 91;
constexpr int kRemoteNodeRearm = 92;
constexpr int kRemoteNodeRearmSetup = 93;
constexpr int kRemoteNodeSave = 94;
constexpr int kRemoteNodeSaveMem = 95;
constexpr int kRemoteNodeMemSpeed = 96;
constexpr int kRemoteNodeMemSpeedExt = 97;
constexpr int kRemoteNodeMemBloc = 98;
constexpr int kRemoteNodeMemBlocReply = 99;
constexpr int kRemoteNodePostTrig = 100;
constexpr int kRemoteNodeMemCont = 101;
constexpr int kRemoteNodeFileName = 102;
constexpr int kRemoteNodeFileLength = 103;
constexpr int kRemoteNodeFilePreTrig = 104;
constexpr int kRemoteNodeRecord = 105;
constexpr int kRemoteNodeCaption = 106;
constexpr int kRemoteNodeWrite = 107;
constexpr int kRemoteNodeOutBloc = 108;
constexpr int kRemoteNodeOutRec = 109;
constexpr int kRemoteNodePlotRec = 110;
constexpr int kRemoteNodePlotRecReply = 111;
constexpr int kRemoteNodeKeyBlock = 112;
constexpr int kRemoteNodeReadCurrent = 113;
constexpr int kRemoteNodeReadCurrentReply = 114;
constexpr int kRemoteNodeReadCyclic = 115;
constexpr int kRemoteNodeTraceDump = 116;  // named by no list: never reached
constexpr int kRemoteNodeReadPacket = 117;
constexpr int kRemoteNodeReadPacketReply = 118;
constexpr int kRemoteNodeDefPacket = 119;
constexpr int kRemoteNodeAdjustGauge = 120;
constexpr int kRemoteNodeAdjustGain = 121;
constexpr int kRemoteNodeAdjustPt100 = 122;
constexpr int kRemoteNodeAdjustPwm = 123;
constexpr int kRemoteNodeAdjustValid = 124;
// Splits the adjust group, which runs from 120 to 124 and resumes at 126.
constexpr int kRemoteNodeOutSample = 125;
constexpr int kRemoteNodeAdjustPt1000 = 126;
constexpr int kRemoteNodeOutMem = 127;
constexpr int kRemoteNodeReadMem = 128;
constexpr int kRemoteNodeStatus = 129;
constexpr int kRemoteNodeStatusReply = 130;
constexpr int kRemoteNodeError = 131;
constexpr int kRemoteNodeSrqEnable = 132;
constexpr int kRemoteNodeSrqType = 133;
constexpr int kRemoteNodeReadingUnit = 134;
// Reply nodes don't always follow their command directly: this one is seven places after
// kRemoteNodeReadMem at 128. Use the named constant instead of adding one.
constexpr int kRemoteNodeReadMemReply = 135;
// The settable node with this path is far back, at 105, so twins need not be neighbours.
constexpr int kRemoteNodeRecordQuery = 136;
constexpr int kRemoteNodeSerial = 137;
constexpr int kRemoteNodeSpeedLogExt = 138;
constexpr int kRemoteNodeMath = 139;
constexpr int kRemoteNodeMathDef = 140;
constexpr int kRemoteNodeMathDefReply = 141;
constexpr int kRemoteNodeIdn = 142;
constexpr int kRemoteNodeIdnQuery = 143;
constexpr int kRemoteNodeOpt = 144;
constexpr int kRemoteNodeOptQuery = 145;
constexpr int kRemoteNodeLoc = 146;
constexpr int kRemoteNodeRst = 147;
// From here to 163 the nodes run in pairs, the plain form on the even index and its query on the
// next odd one. These names match the common commands of IEEE 488.2.
constexpr int kRemoteNodeStb = 148;
constexpr int kRemoteNodeStbQuery = 149;
constexpr int kRemoteNodeSre = 150;
constexpr int kRemoteNodeSreQuery = 151;
constexpr int kRemoteNodeEsr = 152;
constexpr int kRemoteNodeEsrQuery = 153;
constexpr int kRemoteNodeEse = 154;
constexpr int kRemoteNodeEseQuery = 155;
constexpr int kRemoteNodePre = 156;
constexpr int kRemoteNodePreQuery = 157;
constexpr int kRemoteNodeIst = 158;
constexpr int kRemoteNodeIstQuery = 159;
constexpr int kRemoteNodeTst = 160;
constexpr int kRemoteNodeTstQuery = 161;
constexpr int kRemoteNodeOpc = 162;
constexpr int kRemoteNodeOpcQuery = 163;
constexpr int kRemoteNodeCls = 164;
constexpr int kRemoteNodeTrg = 165;
constexpr int kRemoteNodeWai = 166;
constexpr int kRemoteNodeUpgrade = 167;
constexpr int kRemoteNodeUpgradeQuery = 168;
constexpr int kRemoteNodeErrorStatus = 169;
constexpr int kRemoteNodeErrorStatusReply = 170;
constexpr int kRemoteNodeHardcopy = 171;
constexpr int kRemoteNodeHardcopyReply = 172;
constexpr int kRemoteNodeTextMark = 173;
constexpr int kRemoteNodeMark = 174;
constexpr int kRemoteNodeBench = 175;
constexpr int kRemoteNodeFreeze = 176;
constexpr int kRemoteNodePosLog = 177;
constexpr int kRemoteNodeNomLog = 178;
constexpr int kRemoteNodePaperRecord = 179;
constexpr int kRemoteNodeMemoryRecord = 180;
constexpr int kRemoteNodeKeyLock = 181;
constexpr int kRemoteNodeNameFile = 182;
constexpr int kRemoteNodeParm = 183;
constexpr int kRemoteNodePcou = 184;
constexpr int kRemoteNodePtex = 185;
constexpr int kRemoteNodePlar = 186;
constexpr int kRemoteNodePtor = 187;
constexpr int kRemoteNodeTx = 188;
constexpr int kRemoteNodeCo = 189;
constexpr int kRemoteNodeWs = 190;
constexpr int kRemoteNodeAr = 191;
constexpr int kRemoteNodeEpai = 192;
constexpr int kRemoteNodeInitCount = 193;
constexpr int kRemoteNodeOnOff = 194;
constexpr int kRemoteNodePapMode = 195;
constexpr int kRemoteNodeCalDec = 196;
constexpr int kRemoteNodeCalDecQuery = 197;
constexpr int kRemoteNodeGridLine = 198;
// The search never chooses this node, because an earlier one has the same path. Behaviour meant
// for a received command belongs on that earlier node.
constexpr int kRemoteNodeReadCyclicRepeat = 199;
constexpr int kRemoteNodePrintPict = 200;
constexpr int kRemoteNodePrintBmp = 201;
constexpr int kRemoteNodeEnvSetup = 202;
constexpr int kRemoteNodeRdcBinaryBmp = 203;
constexpr int kRemoteNodeLine = 204;
constexpr int kRemoteNodeText = 205;
constexpr int kRemoteNodeModule = 206;
constexpr int kRemoteNodeRepModule = 207;
constexpr int kRemoteNodeChannelSampPeriod = 208;
constexpr int kRemoteNodeRem = 209;
// The last index inside the search bound, since 210 is below kRemoteSearchedNodeCount.
constexpr int kRemoteNodeTextRepeat = 210;
// Lies just outside the search bound but still counts towards kRemoteNodeCount, 211 + 1 = 212. A
// node appended after it would stay invisible to the search until kRemoteSearchedNodeCount was
// raised, which would bring this node into the search too.
constexpr int kRemoteNodeTextRepeatLast = 211;
