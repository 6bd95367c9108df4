/*
 * Tests, counts and edits membership bits, with channel n held as bit n & 31 of word n >> 5.
 * Queries take the set by value and edits take a pointer, so a query cannot alter its caller's
 * set. Single-bit calls check the range first, while counts and whole-set edits stay within the
 * eight words by their fixed limits.
 */
#include "core/channel_set.h"

#include <bit>

namespace {

// Does no range check: n must already be within 0..255 or the read leaves the eight words.
bool BitOf(const ChannelSet& set, int n) { return (set.Words[n >> 5] >> (n & 31)) & 1u; }

// Word by word: the tick counts a run's channels for every sample it stores.
int CountBitsBelow(const ChannelSet& set, int limit) {
    int count = 0;
    for (int word = 0; word * 32 < limit; ++word) {
        const int bits = limit - word * 32;
        // A shift by 32 is undefined, so a full word gets its own mask. With limit 204, word 6 has
        // 12 bits left and the mask is 0xFFF.
        const uint32_t mask = bits >= 32 ? ~0u : (1u << bits) - 1u;
        count += std::popcount(set.Words[word] & mask);
    }
    return count;
}

}  // namespace

int ChannelSetHasBit(ChannelSet set, int n) {
    if (n < 0 || n >= kChannelSetBits) return 0;
    return BitOf(set, n) ? 1 : 0;
}

int ChannelSetHas(ChannelSet set, int n) {
    // With the flag at 0 this refuses the logic word 244 too; a negative n falls through to the
    // range test.
    if (n >= kFunctionChannelFirst && set.FunctionFlag == 0) return 0;
    return ChannelSetHasBit(set, n);
}

uint8_t CountChannelsInSetBelow204(ChannelSet set) {
    return static_cast<uint8_t>(CountBitsBelow(set, kFunctionChannelFirst));
}

uint8_t CountChannelsInSet(ChannelSet set) {
    return static_cast<uint8_t>(CountBitsBelow(set, kLogicWordChannel));
}

int CountSelectedChannels(ChannelSet set) {
    int count = 0;
    for (int n = 0; n < kLogicWordChannel; ++n) count += ChannelSetHas(set, n);
    return count;
}

void ChannelSetAdd(ChannelSet* set, int n) {
    if (n < 0 || n >= kChannelSetBits) return;
    set->Words[n >> 5] |= 1u << (n & 31);
}

void ChannelSetRemove(ChannelSet* set, int n) {
    if (n < 0 || n >= kChannelSetBits) return;
    set->Words[n >> 5] &= ~(1u << (n & 31));
}

void ChannelSetIntersect(ChannelSet* set, ChannelSet other) {
    for (int i = 0; i < 8; ++i) set->Words[i] &= other.Words[i];
}

void ChannelSetUnite(ChannelSet* set, ChannelSet other) {
    for (int i = 0; i < 8; ++i) set->Words[i] |= other.Words[i];
}

void ChannelSetClear(ChannelSet* set) {
    for (int i = 0; i < 8; ++i) set->Words[i] = 0;
}

void ChannelSetSelectAllAnalog(ChannelSet* set) {
    ChannelSetClear(set);
    for (int n = 0; n < kFunctionChannelFirst; ++n) ChannelSetAdd(set, n);
}

void ChannelSetDropFunctionChannels(ChannelSet* set) {
    if (set->FunctionFlag == 1) return;
    for (int n = kFunctionChannelFirst; n <= kLogicWordChannel; ++n) ChannelSetRemove(set, n);
}

// Channel 199 gives 9 and 200 to 203 give 10, so no channel maps to 11.
int ModuleOfChannel(int channel) { return channel < kFunctionChannelFirst ? channel / 20 : 12; }
