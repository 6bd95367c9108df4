/*
 * Turns an accepted query into text in a private build buffer, then appends it whole to a locked
 * store that the reply thread empties in one take. BuildQueryReply resets the build state, holds
 * the data mutex, and runs each named node's query handler, which leaves its values in the shared
 * parameter slots for printing. Binary blocks bypass the build buffer: a handler fills the block
 * buffer under the same reply lock. Each commit is stamped with the current client epoch, and the
 * reply thread is signalled after the lock is released.
 */
#include "remote/remote_replies.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"
#include "remote/command_handlers.h"
#include "remote/command_table.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_link.h"
#include "remote/remote_services.h"
#include "core/remote_status.h"

uint8_t gReplyIntWidth = 3;
uint8_t gReplyNodes[kRemoteReplyNodeLimit] = {};
uint8_t gReplyNodeCount = 0;
SharedWord<uint8_t> gReplyFullMark = 0;

namespace {

constexpr uint8_t kDefaultReplyFormat = 3;
constexpr uint8_t kFixedRealFormat = 0x80;
constexpr uint8_t kWidthMask = 0x7F;

// Shared with the reply thread, under the reply lock.
struct ReplyRing {
    // Filled from offset 0 and appended to until a take or a clear sets textLength back to 0; it
    // does not wrap.
    uint8_t text[kRemoteReplySize];
    uint32_t textLength;
    uint8_t block[kRemoteBlockSize];
    uint32_t blockLength;
    bool blockPending;
    uint32_t epoch;
};
ReplyRing gRing = {};

// The reply being built: it joins the ring whole or not at all.
char gBuilding[kRemoteReplyLimit];
// The build state has no lock: the reply thread's side works on gRing alone.
uint32_t gBuildingLength = 0;
bool gBuildingOverflow = false;
bool gBlockThisReply = false;

OsCriticalSection* ReplyLock() {
    static OsCriticalSection* const section = OsCreateCriticalSection();
    return section;
}

class ReplyHold {
public:
    ReplyHold() { OsEnterCriticalSection(ReplyLock()); }
    ~ReplyHold() { OsLeaveCriticalSection(ReplyLock()); }
    ReplyHold(const ReplyHold&) = delete;
    ReplyHold& operator=(const ReplyHold&) = delete;
};

// A full buffer drops the character and only notes it; building runs on, and CommitBuiltReply then
// refuses the whole reply.
void PutChar(char c) {
    if (gBuildingLength == sizeof gBuilding) {
        gBuildingOverflow = true;
        return;
    }
    gBuilding[gBuildingLength++] = c;
}

void PutFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PutFormatted(const char* format, ...) {
    // Field widths end at 127 (kWidthMask), so 160 bytes hold each number printed here.
    char text[160];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    PutReplyText(text, false);
}

int ListLength(const char* const* list) {
    int count = 0;
    while (list[count] != nullptr) ++count;
    return count;
}

// Prints the value the query handler left in the slot of the same position. With the default
// format 3, integer 7 gives "  7" and real 12.5 gives "+1.250E+01"; with 0x85, real 12.4 gives "
// 12". The width is a minimum, so longer numbers are not cut, while width 0 leaves an integer out
// but keeps its comma.
void PrintArgument(const RemoteArgument& argument, int position) {
    const uint8_t format = gReplyIntWidth;
    switch (argument.kind) {
        case kRemoteArgInteger:
            if ((format & kWidthMask) != 0) PutFormatted("%*d", format & kWidthMask, gRemoteIntParams[position]);
            break;
        case kRemoteArgReal: {
            const float value = position < kRemoteRealSlots ? gRemoteRealParams[position] : 0.0f;
            if ((format & kFixedRealFormat) != 0) {
                PutFormatted("%*.0f", format & kWidthMask, static_cast<double>(value));
            } else {
                PutFormatted("%+.3E", static_cast<double>(value));
            }
            break;
        }
        case kRemoteArgKeyword: {
            const auto* list = static_cast<const char* const*>(argument.detail);
            const int32_t index = gRemoteIntParams[position];
            // A slot a handler left outside its list prints nothing.
            if (list != nullptr && index >= 0 && index < ListLength(list)) {
                const char* entry = list[index];
                // The shared reply text is read no further than its own size, even if it has no
                // terminating zero.
                const size_t length = entry == gRemoteReplyText ? strnlen(entry, kRemoteReplyTextSize) : strlen(entry);
                for (size_t i = 0; i < length; ++i) PutChar(entry[i]);
            }
            break;
        }
        case kRemoteArgString:
            PutChar('\'');
            PutReplyText(gRemoteStringParam, false);
            PutChar('\'');
            break;
        case kRemoteArgRaw:
            break;
    }
}

// False when the node's query handler refused: the reply is then dropped.
bool FormatNodeReply(int node) {
    // Reset for each node, so that a format chosen by one handler does not carry over to the next
    // node of a list.
    gReplyIntWidth = kDefaultReplyFormat;
    const uint8_t before = gRemoteError;
    if (gRemoteNodeHandlers[node].query != nullptr) gRemoteNodeHandlers[node].query();
    // A refusal shows as a change of gRemoteError; an error that already stood before the handler
    // ran does not drop the reply.
    if (gRemoteError != before && gRemoteError != 0) return false;
    const RemoteCommandNode& record = gRemoteNodes[node];
    if (record.arguments == nullptr) return true;
    for (int k = 0; k < record.argumentCount; ++k) {
        if (k > 0) PutChar(',');
        PrintArgument(record.arguments[k], k);
    }
    return true;
}

// A path has at most three levels; index 0 ends a shorter one.
int PathLevels(const RemoteCommandNode& node) {
    int levels = 0;
    while (levels < 3 && node.path[levels] != 0) ++levels;
    return levels;
}

// Levels shared with the parent path of the node printed before are left
// out, so that a list reads «:TRIG:COM:DELTA ...;ADD ...».
void PrintHeader(const RemoteCommandNode& node, const RemoteCommandNode* previous) {
    const int levels = PathLevels(node);
    if (levels == 0) return;
    if (gRemoteKeywords[node.path[0]][0] == '*') {
        PutChar(' ');
        return;
    }
    const int previousLevels = previous != nullptr ? PathLevels(*previous) : 0;
    bool printed = false;
    for (int i = 0; i < levels; ++i) {
        // After TRIG:COM:DELTA, the node TRIG:COM:ADD skips levels 0 and 1 and prints "ADD"
        // without a colon. The previous node's last level is never skipped, and once one level is
        // printed all later ones follow, even if equal.
        if (!printed && i < previousLevels - 1 && previous->path[i] == node.path[i]) continue;
        if (i == 0 || printed) PutChar(':');
        PutReplyText(gRemoteKeywords[node.path[i]], true);
        printed = true;
    }
    PutChar(' ');
}

bool CommitBuiltReply() {
    ReplyHold hold;
    // With 19,990 characters waiting, a reply of 12 would make 20,002, past 19,999: it is refused
    // and the waiting text stays as it was.
    if (gBuildingOverflow || gRing.textLength + gBuildingLength > kRemoteReplyLimit) {
        gReplyFullMark = 1;
        return false;
    }
    memcpy(gRing.text + gRing.textLength, gBuilding, gBuildingLength);
    gRing.textLength += gBuildingLength;
    gRing.epoch = gRemoteReplyEpoch;
    return true;
}

bool PrepareBlock(uint32_t length) {
    gBlockThisReply = true;
    ReplyHold hold;
    // The lock is released between preparing, filling and publishing, so the flag is cleared
    // first: the reply thread then cannot take a half-written block. A block still waiting is
    // dropped.
    gRing.blockPending = false;
    gRing.blockLength = 0;
    if (length > kRemoteBlockSize) {
        SetRemoteError(kRemoteErrorSendBufferFull);
        return false;
    }
    return true;
}

void PublishBlock(uint32_t length) {
    {
        ReplyHold hold;
        gRing.blockLength = length;
        gRing.blockPending = true;
        gRing.epoch = gRemoteReplyEpoch;
    }
    SignalReplyReady();
}

}  // namespace

void PutReplyText(const char* text, bool capitals) {
    for (const char* c = text; *c != 0; ++c) {
        const bool lower = *c >= 'a' && *c <= 'z';
        PutChar(capitals && lower ? static_cast<char>(*c - 'a' + 'A') : *c);
    }
}

// The data mutex is held across all handlers, so the nodes of a list are read under one hold. An
// early return commits no text and marks no reply available.
void BuildQueryReply() {
    gBuildingLength = 0;
    gBuildingOverflow = false;
    gBlockThisReply = false;
    gReplyNodeCount = 0;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) {
        SetRemoteError(kRemoteErrorContext);
        return;
    }
    const int queried = gRemoteNodeIndex;
    // A list node's handler fills gReplyNodes and gReplyNodeCount itself, and the loop below then
    // queries each node it named. Another node is simply a list of one.
    if ((gRemoteNodes[queried].flags & kRemoteListReply) != 0) {
        gReplyIntWidth = kDefaultReplyFormat;
        const uint8_t before = gRemoteError;
        if (gRemoteNodeHandlers[queried].query != nullptr) gRemoteNodeHandlers[queried].query();
        if (gRemoteError != before && gRemoteError != 0) return;
    } else {
        gReplyNodes[0] = static_cast<uint8_t>(queried);
        gReplyNodeCount = 1;
    }
    if (gReplyNodeCount > kRemoteReplyNodeLimit) {
        SetRemoteError(kRemoteErrorSendBufferFull);
        return;
    }
    const RemoteCommandNode* previous = nullptr;
    for (int i = 0; i < gReplyNodeCount; ++i) {
        const int node = gReplyNodes[i];
        if (node >= kRemoteNodeCount) {
            SetRemoteError(kRemoteErrorSendBufferFull);
            return;
        }
        if (i > 0) PutChar(';');
        PrintHeader(gRemoteNodes[node], previous);
        if (!FormatNodeReply(node)) return;
        previous = &gRemoteNodes[node];
    }
    // A block reply is the block alone; every text reply ends with one LF.
    const bool text = !(gBlockThisReply && gReplyNodeCount == 0);
    // A list node that sent a block and named no nodes adds no text, not even the LF; without a
    // block, an empty list still answers with a lone LF.
    if (text) {
        PutChar('\n');
        if (!CommitBuiltReply()) {
            SetRemoteError(kRemoteErrorSendBufferFull);
            return;
        }
    }
    MarkReplyAvailable();
    SignalReplyReady();
}

// The sum wraps at 65,536: 300 bytes of 0xFF add up to 76,500 and give 10,964.
uint16_t RemoteByteSum(const uint8_t* data, uint32_t length) {
    uint16_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + data[i]);
    return sum;
}

// The head goes low byte first, and its length counts the head itself: the data 1, 2, 3 gives 09
// 00 00 00 06 00 before the three bytes. The largest payload is 49,994 bytes.
void SendBinaryBlock(const void* data, uint32_t length) {
    const uint32_t total = length + kRemoteBlockHeadSize;
    if (!PrepareBlock(total)) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint16_t sum = RemoteByteSum(bytes, length);
    {
        ReplyHold hold;
        const uint8_t head[kRemoteBlockHeadSize] = {
            static_cast<uint8_t>(total),       static_cast<uint8_t>(total >> 8),
            static_cast<uint8_t>(total >> 16), static_cast<uint8_t>(total >> 24),
            static_cast<uint8_t>(sum),         static_cast<uint8_t>(sum >> 8)};
        memcpy(gRing.block, head, sizeof head);
        memcpy(gRing.block + sizeof head, bytes, length);
    }
    PublishBlock(total);
}

void SendRawBlock(const void* data, uint32_t length) {
    if (!PrepareBlock(length)) return;
    {
        ReplyHold hold;
        memcpy(gRing.block, data, length);
    }
    PublishBlock(length);
}

// The epoch may stay, since the next commit or block writes it anew.
void ClearRemoteReplies() {
    ReplyHold hold;
    gRing.textLength = 0;
    gRing.blockLength = 0;
    gRing.blockPending = false;
    gReplyFullMark = 0;
}

// The caller's buffers must hold kRemoteReplyLimit and kRemoteBlockSize bytes. Everything is
// copied out under the lock, so sending needs no lock; when nothing waits, take is left unchanged.
bool TakeRemoteReply(uint8_t* text, uint8_t* block, RemoteReplyTake* take) {
    ReplyHold hold;
    if (gRing.textLength == 0 && !gRing.blockPending) return false;
    memcpy(text, gRing.text, gRing.textLength);
    take->textLength = gRing.textLength;
    take->blockLength = 0;
    if (gRing.blockPending) {
        memcpy(block, gRing.block, gRing.blockLength);
        take->blockLength = gRing.blockLength;
    }
    take->epoch = gRing.epoch;
    gRing.textLength = 0;
    gRing.blockPending = false;
    // The text store is empty again, so the reason for refusing queries is gone.
    gReplyFullMark = 0;
    return true;
}
