// The replies of the command link: the text ring that query replies are
// printed into, the block buffer of binary replies, and the reply builder
// that prints the nodes a query names.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr uint32_t kRemoteReplySize = 20001;
// A character stored at this position would reach the reply-full mark, so
// a reply fits while the ring holds at most this many characters.
constexpr uint32_t kRemoteReplyLimit = 19999;
constexpr uint32_t kRemoteBlockSize = 50000;
constexpr int kRemoteReplyNodeLimit = 16;
// The head of a framed block: 32-bit length (payload + 6), 16-bit sum.
constexpr uint32_t kRemoteBlockHeadSize = 6;

// Set to 3 before each query handler; the handler may change it: low seven
// bits the field width, bit 7 a fixed print of reals without decimals.
extern uint8_t gReplyIntWidth;
extern uint8_t gReplyNodes[kRemoteReplyNodeLimit];
extern uint8_t gReplyNodeCount;
// Set when a reply was refused for want of room; every query is then
// refused until the reply thread has emptied the ring.
extern SharedWord<uint8_t> gReplyFullMark;

// Appends to the reply being built.
void PutReplyText(const char* text, bool capitals);
// Prints the reply of the query just accepted (gRemoteNodeIndex).
void BuildQueryReply();
// For query handlers: a framed block (length, sum, data) or the data alone.
void SendBinaryBlock(const void* data, uint32_t length);
void SendRawBlock(const void* data, uint32_t length);
uint16_t RemoteByteSum(const uint8_t* data, uint32_t length);
// Drops every reply not yet sent and clears the mark.
void ClearRemoteReplies();

// The reply thread's side: takes what waits to be sent (text first, then a
// block), with the client epoch it was built for. False when nothing waits.
struct RemoteReplyTake {
    uint32_t textLength;
    uint32_t blockLength;
    uint32_t epoch;
};
bool TakeRemoteReply(uint8_t* text, uint8_t* block, RemoteReplyTake* take);
