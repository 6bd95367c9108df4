#include "remote/remote_interpreter.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/ui_command.h"
#include "menus/calibration_actions.h"
#include "platform/os/os_sync.h"
#include "remote/command_handlers.h"
#include "remote/command_table.h"
#include "remote/keyboard_lock.h"
#include "remote/remote_link.h"
#include "remote/remote_replies.h"
#include "remote/remote_services.h"
#include "core/remote_status.h"
#include "remote/setup_transfer.h"

int32_t gRemoteIntParams[kRemoteIntSlots] = {};
float gRemoteRealParams[kRemoteRealSlots] = {};
char gRemoteStringParam[kRemoteStringSize] = {};
uint8_t gRemoteError = 0;
uint8_t gRemoteLastError = 0;
char gRemoteEcho[kRemoteEchoSize] = {};
SharedWord<uint8_t> gRemoteMode = 0;
int gRemoteNodeIndex = 0;
uint8_t gRemoteBusy = 0;

namespace {

constexpr int kWordSize = 100;
// A word holds at most 98 characters; the 99th is error 7.
constexpr int kWordLimit = 98;
constexpr int kEchoLimit = kRemoteEchoSize - 1;

enum WordResult { kStopFirst = 0, kStopSecond = 1, kStopEnd = 2, kStopOther = 3 };

// The reader over the input ring. `end`: the command has no more
// characters; `finished`: nothing more may be consumed for it.
struct Reader {
    uint8_t current;
    bool separator;
    bool end;
    bool lineFeed;
    bool passedSeparator;
    bool finished;
    int echoCount;
};

Reader gReader = {};
// A command whose medium work waits for the data lock to be given back: its
// node, and the work and settle its handler named.
struct DeferredWork {
    void (*work)() = nullptr;
    void (*settle)() = nullptr;
    int node = 0;
};
DeferredWork gDeferred;
char gWord[kWordSize] = {};
char gArgument[kWordSize] = {};
int gKeptDepth = 0;
uint8_t gKeptPath[3] = {};
int gHeaderStop = 0;
bool gEmptyCommand = false;
// The rest of a command longer than the ring is skipped as it arrives.
bool gSkipping = false;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void StoreRead(uint32_t position) { gRemoteInputRead.store(position, std::memory_order_release); }

// A CR directly before LF belongs to the line end, whichever receive
// brought the LF: it never reaches a word. A lone CR is an ordinary byte.
void Latch() {
    uint32_t read = gRemoteInputRead.load(std::memory_order_relaxed);
    const uint32_t write = gRemoteInputWrite.load(std::memory_order_acquire);
    if (read == write) {
        gReader.current = 0;
        gReader.separator = false;
        return;
    }
    uint8_t byte = gRemoteInput[read];
    if (byte == '\r') {
        const uint32_t next = RemoteInputNext(read);
        if (next != write && gRemoteInput[next] == '\n') {
            read = next;
            StoreRead(read);
            byte = '\n';
        }
    }
    if (gReader.echoCount < kEchoLimit) gRemoteEcho[gReader.echoCount++] = static_cast<char>(byte);
    if (byte == '\n') {
        gReader.current = 0;
        gReader.lineFeed = true;
        gReader.separator = true;
    } else if (byte == ';') {
        gReader.current = 0;
        gReader.separator = true;
    } else {
        gReader.current = byte;
    }
}

// Never moves past the write position, nor past the command's separator.
void Step() {
    if (gReader.finished) return;
    if (gReader.current == 0 && !gReader.separator) {
        gReader.end = true;
        return;
    }
    StoreRead(RemoteInputNext(gRemoteInputRead.load(std::memory_order_relaxed)));
    if (gReader.current == 0) {
        gReader.passedSeparator = true;
        gReader.finished = true;
        gReader.end = true;
        return;
    }
    Latch();
    if (gReader.current == 0) gReader.end = true;
}

bool IsBlank(uint8_t c) { return c == ' ' || c > 127; }

void SkipBlanks() {
    while (!gReader.finished && IsBlank(gReader.current)) Step();
}

// Skips to and past the command's separator, however far it is. A rest
// not received yet is skipped as it arrives.
void SkipRest() {
    while (!gReader.finished) {
        if (gReader.current == 0 && !gReader.separator) {
            gSkipping = true;
            gReader.end = true;
            return;
        }
        Step();
    }
}

int ReadWord(char stop1, char stop2, char* buffer, bool quoted) {
    if (!quoted) {
        SkipBlanks();
        if (gReader.current == 0 && gReader.separator) Step();
    }
    int length = 0;
    buffer[0] = 0;
    if (!gReader.end) {
        while (gReader.current != 0 && gReader.current != static_cast<uint8_t>(stop1) &&
               gReader.current != static_cast<uint8_t>(stop2)) {
            if (length == kWordLimit) {
                buffer[length] = 0;
                gRemoteError = kRemoteErrorTooLongWord;
                SkipRest();
                return kStopOther;
            }
            buffer[length++] = static_cast<char>(gReader.current);
            Step();
        }
        buffer[length] = 0;
    }
    if (stop1 != ' ' && stop2 == ' ') SkipBlanks();
    const uint8_t c = gReader.current;
    const int result = c == 0 ? kStopEnd : c == static_cast<uint8_t>(stop1) ? kStopFirst
                                          : c == static_cast<uint8_t>(stop2) ? kStopSecond
                                                                              : kStopOther;
    if (c != 0 || gReader.separator) Step();
    return result;
}

int PathLevels(const RemoteCommandNode& node) {
    int levels = 0;
    while (levels < 3 && node.path[levels] != 0) ++levels;
    return levels;
}

// The word must be consumed whole: the characters compared, the final stop
// included, number one more than its length.
bool NodeMatches(const RemoteCommandNode& node, int wordLength, uint8_t* path) {
    int position = 0;
    for (int level = 0; level < 3; ++level) {
        const uint8_t keyword = node.path[level];
        if (level < gKeptDepth) {
            if (keyword != gKeptPath[level]) return false;
            path[level] = keyword;
            continue;
        }
        if (keyword == 0) break;
        // A word that ended at a level cannot feed the next one.
        if (position > wordLength) return false;
        int compared = 0;
        if (MatchKeyword(gRemoteKeywords[keyword], gWord + position, &compared, ':') != 0) return false;
        position += compared;
        path[level] = keyword;
    }
    return position == wordLength + 1;
}

int FindNode() {
    SkipBlanks();
    if (gReader.current == ':') {
        Step();
        gKeptDepth = 0;
    }
    if (gReader.current == 0 && gReader.separator) Step();
    if (!gReader.end) {
        gHeaderStop = ReadWord(' ', ' ', gWord, false);
    } else {
        gEmptyCommand = true;
        gWord[0] = 0;
        gHeaderStop = kStopEnd;
        if (gReader.lineFeed) gKeptDepth = 0;
    }
    if (gRemoteError != 0) return -1;
    const int length = static_cast<int>(strlen(gWord));
    for (int node = 0; node < kRemoteSearchedNodeCount; ++node) {
        uint8_t path[3] = {};
        if (!NodeMatches(gRemoteNodes[node], length, path)) continue;
        const int levels = PathLevels(gRemoteNodes[node]);
        gKeptDepth = levels > 0 ? levels - 1 : 0;
        memcpy(gKeptPath, path, sizeof path);
        return node;
    }
    return -1;
}

// Decimal, sign allowed, up to the first character that is not a digit;
// no digits give 0. A value beyond 32 bits is out of range.
bool ParseInteger(const char* text, int32_t* value) {
    const char* c = text;
    bool negative = false;
    if (*c == '+' || *c == '-') negative = *c++ == '-';
    int64_t magnitude = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        magnitude = magnitude * 10 + (*c - '0');
        if (magnitude > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) return false;
    *value = static_cast<int32_t>(signedValue);
    return true;
}

// "." is the decimal point whatever the locale; overflow, NaN and the
// infinities are out of range.
bool ParseReal(const char* text, float* value) {
    const char* c = text;
    if (c[0] == '+' && c[1] != '-') ++c;
    double parsed = 0.0;
    const auto [stop, failure] = std::from_chars(c, c + strlen(c), parsed);
    (void)stop;
    if (failure == std::errc::result_out_of_range) return false;
    if (failure != std::errc()) parsed = 0.0;
    if (!std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) return false;
    *value = static_cast<float>(parsed);
    return true;
}

RemoteArgumentKind ArgumentKind(const RemoteCommandNode& node, int position) {
    return node.arguments != nullptr ? node.arguments[position].kind : kRemoteArgRaw;
}

void ReadStringArgument(int position, bool last) {
    SkipBlanks();
    gArgument[0] = 0;
    if (position == 0 && gReader.current == '?') {
        ReadWord(' ', ' ', gArgument, false);
        return;
    }
    int result = ReadWord('"', '\'', gRemoteStringParam, true);
    if (result != kStopEnd && result != kStopOther && gRemoteStringParam[0] == 0) {
        result = ReadWord('"', '\'', gRemoteStringParam, true);
    }
    if (result == kStopOther) return;  // error 7
    if (result == kStopEnd) {
        SetRemoteError(kRemoteErrorStringFormat);
        return;
    }
    SkipBlanks();
    if (last) {
        if (gReader.current != 0) SetRemoteError(kRemoteErrorMessageSeparator);
    } else if (gReader.current == ',') {
        Step();
    } else {
        SetRemoteError(kRemoteErrorArgumentSeparator);
    }
}

void ReadArgument(const RemoteCommandNode& node, int position) {
    const bool last = position == node.argumentCount - 1;
    if (ArgumentKind(node, position) == kRemoteArgString) {
        ReadStringArgument(position, last);
        return;
    }
    if (last) {
        if (ReadWord(' ', ' ', gArgument, false) == kStopOther) return;
        SkipBlanks();
        if (gReader.current != 0) SetRemoteError(kRemoteErrorMessageSeparator);
    } else if (ReadWord(',', ' ', gArgument, false) != kStopFirst) {
        SetRemoteError(kRemoteErrorArgumentSeparator);
    }
}

void CheckKeyword(const char* const* list, int position) {
    int index = 0;
    for (; list != nullptr && list[index] != nullptr; ++index) {
        int compared = 0;
        if (MatchKeyword(list[index], gArgument, &compared, 0) == 0) {
            gRemoteIntParams[position] = index;
            return;
        }
    }
    gRemoteIntParams[position] = index;
    SetRemoteError(kRemoteErrorUnknownArgument);
}

void CheckArgument(const RemoteCommandNode& node, int position) {
    if (node.arguments == nullptr) return;
    const RemoteArgument& argument = node.arguments[position];
    const bool worded = argument.kind != kRemoteArgString && argument.kind != kRemoteArgRaw;
    if (worded && gArgument[0] == 0) {
        SetRemoteError(kRemoteErrorMissingArgument);
        return;
    }
    switch (argument.kind) {
        case kRemoteArgKeyword:
            CheckKeyword(static_cast<const char* const*>(argument.detail), position);
            break;
        case kRemoteArgInteger: {
            int32_t value = 0;
            const auto* range = static_cast<const RemoteIntRange*>(argument.detail);
            if (!ParseInteger(gArgument, &value)) {
                SetRemoteError(kRemoteErrorNumberOutOfRange);
                return;
            }
            gRemoteIntParams[position] = value;
            if (range != nullptr && (value < range->minimum || value > range->maximum)) {
                SetRemoteError(kRemoteErrorNumberOutOfRange);
            }
            break;
        }
        case kRemoteArgReal: {
            float value = 0.0f;
            const auto* range = static_cast<const RemoteRealRange*>(argument.detail);
            if (!ParseReal(gArgument, &value)) {
                SetRemoteError(kRemoteErrorNumberOutOfRange);
                return;
            }
            if (position < kRemoteRealSlots) gRemoteRealParams[position] = value;
            if (range != nullptr && (value < range->minimum || value > range->maximum)) {
                SetRemoteError(kRemoteErrorNumberOutOfRange);
            }
            break;
        }
        case kRemoteArgString: {
            const auto* limit = static_cast<const RemoteStringLimit*>(argument.detail);
            if (limit != nullptr && strlen(gRemoteStringParam) > limit->maximumLength) {
                SetRemoteError(kRemoteErrorTextOutOfRange);
            }
            break;
        }
        case kRemoteArgRaw:
            break;
    }
}

// Set handlers write the settings the user interface edits.
void RunSetHandler(int node) {
    void (*handler)() = gRemoteNodeHandlers[node].set;
    if (handler == nullptr) return;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) {
        SetRemoteError(kRemoteErrorContext);
        return;
    }
    handler();
}

void RunQuery(uint32_t access) {
    gRemoteError = 0;
    if (access == kRemoteSetOnly) {
        SetRemoteError(kRemoteErrorInterrogationProhibited);
    } else if (gReplyFullMark != 0) {
        SetRemoteError(kRemoteErrorSendBufferFull);
    } else {
        BuildQueryReply();
    }
}

void RunWithoutArguments(int node, uint32_t access) {
    const size_t length = strlen(gWord);
    if (length > 0 && gWord[length - 1] == '?') {
        RunQuery(access);
    } else if (access == kRemoteQueryOnly) {
        SetRemoteError(kRemoteErrorMandatoryInterrogation);
    } else {
        RunSetHandler(node);
    }
}

void RunWithArguments(int node, uint32_t access) {
    const RemoteCommandNode& record = gRemoteNodes[node];
    const bool common = gWord[0] == '*';
    gArgument[0] = 0;
    if (gHeaderStop < kStopEnd) ReadArgument(record, 0);
    // In local mode only the common commands take arguments.
    if (gRemoteMode != 1 && !common) return;
    if (strcmp(gArgument, "?") == 0) {
        RunQuery(access);
        return;
    }
    if (access == kRemoteQueryOnly) {
        SetRemoteError(kRemoteErrorMandatoryInterrogation);
        return;
    }
    // A header that ends the command leaves its string unread: the slot still
    // holds an earlier command's text, which must not be acted on.
    if (gHeaderStop >= kStopEnd && ArgumentKind(record, 0) == kRemoteArgString) {
        SetRemoteError(kRemoteErrorStringFormat);
    }
    if (gRemoteError != 0) return;
    CheckArgument(record, 0);
    for (int position = 1; position < record.argumentCount && gRemoteError == 0; ++position) {
        ReadArgument(record, position);
        if (gRemoteError == 0) CheckArgument(record, position);
    }
    if (gRemoteError == 0) RunSetHandler(node);
}

bool IsOptionalArgumentCommand(int node) { return node == kRemoteNodeOpc; }

void ReportError(int node) {
    if (gRemoteMode != 1 || gRemoteError == 0) return;
    if (IsOptionalArgumentCommand(node) && gRemoteError == kRemoteErrorMissingArgument) {
        gRemoteError = 0;
        return;
    }
    gKeptDepth = 0;
    gRemoteEcho[gReader.echoCount] = 0;
    RaiseStandardEvent(gRemoteError == kRemoteErrorSendBufferFull ? kStandardEventQueryError
                                                                  : kStandardEventCommandError);
    PostUiCommand(kUiCommandRemoteError, nullptr);
}

// The rest of a command that outgrew the ring: up to its separator.
void SkipArrivingRest() {
    uint32_t position = gRemoteInputRead.load(std::memory_order_relaxed);
    const uint32_t write = gRemoteInputWrite.load(std::memory_order_acquire);
    while (position != write) {
        const uint8_t byte = gRemoteInput[position];
        position = RemoteInputNext(position);
        if (IsRemoteCommandEnd(byte)) {
            gSkipping = false;
            gKeptDepth = 0;
            break;
        }
    }
    DiscardRemoteInputTo(position);
}

// A new client: nothing an earlier one left runs for it or reaches it.
void ServeInputBoundary() {
    uint32_t sequence = 0;
    uint32_t position = 0;
    if (!TakeRemoteInputBoundary(&sequence, &position)) return;
    DiscardRemoteInputTo(position);
    ClearRemoteReplies();
    gRemoteReplyEpoch = sequence;
    CancelSetupUpload();
    gSkipping = false;
    gKeptDepth = 0;
}

// Without an end the interpreter would wait for ever on a ring that the
// receive thread no longer reads.
bool RingFullWithoutEnd() { return RemoteInputWaiting() == kRemoteInputCapacity; }

}  // namespace

void SetRemoteError(uint8_t code) {
    if (gRemoteError == 0) gRemoteError = code;
}

int MatchKeyword(const char* keyword, const char* text, int* counter, char stop) {
    for (int i = 0;; ++i) {
        ++*counter;
        const char t = text[i];
        const char k = keyword[i];
        if (t == 0 || (stop != 0 && t == stop)) return k == 0 || (k >= 'a' && k <= 'z') ? 0 : 1;
        if (k == 0 || Upper(k) != Upper(t)) return 1;
    }
}

void EndCurrentCommandHere() {
    gReader.current = 0;
    gReader.end = true;
    gReader.finished = true;
}

void ExecuteRemoteCommand() {
    gReader = {};
    gRemoteNodeIndex = 0;
    Latch();
    if (gReader.current == 0) gReader.end = true;
    const int node = FindNode();
    if (node < 0) {
        SetRemoteError(kRemoteErrorUnknownKeyword);
    } else {
        gRemoteNodeIndex = node;
        const uint32_t access = gRemoteNodes[node].flags & kRemoteAccessMask;
        if (gRemoteNodes[node].argumentCount == 0) {
            RunWithoutArguments(node, access);
        } else {
            RunWithArguments(node, access);
        }
    }
    if (gDeferred.work != nullptr) {
        gDeferred.node = node;
        return;
    }
    EndRemoteCommand(node);
}

void EndRemoteCommand(int node) {
    SkipRest();
    ReportError(node);
    // Released after the reply is in the ring: the link closes a client whose
    // commands have all run only once their replies are taken.
    if (gReader.passedSeparator) gRemotePendingCount.fetch_sub(1, std::memory_order_release);
    if (gReader.lineFeed) gKeptDepth = 0;
}

void DeferRemoteMediumWork(void (*work)(), void (*settle)()) {
    gDeferred.work = work;
    gDeferred.settle = settle;
}

bool TakeRemoteMediumWork() { return gDeferred.work != nullptr; }

void RunRemoteMediumWork() { gDeferred.work(); }

void SettleRemoteMediumWork() {
    const DeferredWork done = gDeferred;
    gDeferred = {};
    done.settle();
    EndRemoteCommand(done.node);
}

void ProcessRemoteCommands() {
    // A connection's remote mode comes before its first command: taken in
    // the main loop's next pass instead, it came after a «*LOC» that
    // arrived with the connection, and a client that asked for local mode
    // at once found the screen taken from the user.
    EnterRemoteModeOnConnect();
    // Work a caller left undone, not giving the data lock back, is done
    // before the next command.
    if (TakeRemoteMediumWork()) {
        RunRemoteMediumWork();
        SettleRemoteMediumWork();
    }
    // The count is read before the boundary: an end counted for a new
    // client is seen only with the boundary that precedes its bytes.
    (void)gRemotePendingCount.load(std::memory_order_acquire);
    ServeInputBoundary();
    PollSetupUpload();
    if (gSkipping) {
        SkipArrivingRest();
        return;
    }
    const bool counted = gRemotePendingCount.load(std::memory_order_acquire) > 0;
    const bool uncounted = gRemoteBusy == 0 && (RingFullWithoutEnd() || SetupCommandWaiting(gKeptDepth));
    if (!counted && !uncounted) return;
    if (!gEmptyCommand) gRemoteLastError = gRemoteError;
    gRemoteError = 0;
    gEmptyCommand = false;
    if (gRemoteBusy != 0) return;
    ExecuteRemoteCommand();
}

void ApplyPendingRemoteState() {
    EnterRemoteModeOnConnect();
    const uint32_t ended = gRemoteEndedGeneration.exchange(0);
    if (ended != 0 && ended == gRemoteAcceptedGeneration) ReturnToLocal();
    if (gServiceScreenPending == 1) {
        gServiceScreenPending = 0;
        EnterServiceScreenAfterAdjust();
    }
}

void EnterRemoteModeOnConnect() {
    if (gRemoteConnectRequest.exchange(0) != 0) EnterRemoteMode();
}

void EnterRemoteMode() {
    if (gRemoteMode != 0) return;
    gRemoteMode = 1;
    PostUiCommand(kUiCommandRemoteMode, nullptr);
}

void ReturnToLocal() {
    ClearRemoteReplies();
    gRemoteMode = 0;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held()) gSavedState.RemoteLockState = 0;
    }
    if (gRecorderLocked != 0) {
        gRecorderLocked = 0;
        PostUiCommand(kUiCommandCloseLockWindow, nullptr);
    }
    PostUiCommand(kUiCommandLocalMode, nullptr);
}

// Runs as a set handler, under the data lock the saved state is written under.
// The lock window itself is opened and closed on the user-interface thread.
void SetRemoteLock(uint8_t on) {
    const bool locked = gLockWindowFlag != 0 || gRecorderLocked != 0 || gSavedState.RemoteLockState != 0;
    if (on != 0) {
        if (locked) return;
        gLockWindowFlag = 1;
        gRecorderLocked = 1;
        gSavedState.RemoteLockState = 1;
        PostUiCommand(kUiCommandOpenLockWindow, nullptr);
    } else if (locked) {
        gLockWindowFlag = 0;
        gRecorderLocked = 0;
        gSavedState.RemoteLockState = 0;
        PostUiCommand(kUiCommandCloseLockWindow, nullptr);
    }
}

void ResetRemoteInterpreter() {
    gDeferred = {};
    ResetRemoteInput();
    ClearRemoteReplies();
    CancelSetupUpload();
    gReader = {};
    gRemoteError = 0;
    gRemoteLastError = 0;
    gRemoteMode = 0;
    gLockWindowFlag = 0;
    gRemoteReplyEpoch = 0;
    gKeptDepth = 0;
    gEmptyCommand = false;
    gSkipping = false;
    gRemoteBusy = 0;
}
