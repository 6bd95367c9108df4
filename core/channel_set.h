// Channel sets: the selection of channels used wherever a
// setting names several channels.
#pragma once
#include <cstddef>
#include <cstdint>

// Channel numbering: 0..199 analog inputs (module = channel / 20), 200..203
// the special channels, 204..243 the function channels, 244 the logic word.
constexpr int kSpecialChannelFirst = 200;
constexpr int kFunctionChannelFirst = 204;
constexpr int kFunctionChannelCount = 40;
constexpr int kLogicWordChannel = 244;
constexpr int kChannelSetBits = 256;

#pragma pack(push, 1)

// 36 bytes, passed by value or by pointer; stored inside SetupRecord,
// ConditionRecord and recording headers.
struct ChannelSet {
    uint32_t Words[8];     // channel n is bit n % 32 of Words[n / 32]
    uint8_t FunctionFlag;  // admits the function channels 204..243 to ChannelSetHas
    uint8_t Pad[3];        // not used by the set (LogicEnabled and LogicChannelCount in RecordedChannels)
};

#pragma pack(pop)

static_assert(sizeof(ChannelSet) == 36);
static_assert(offsetof(ChannelSet, Words) == 0);
static_assert(offsetof(ChannelSet, FunctionFlag) == 32);
static_assert(offsetof(ChannelSet, Pad) == 33);

// 1 when bit n (0..255) is set; 0 for n outside 0..255.
int ChannelSetHasBit(ChannelSet set, int n);
// ChannelSetHasBit, but 0 for n 204 and above unless the function-channel flag is set.
int ChannelSetHas(ChannelSet set, int n);
// Number of bits set among channels 0..203.
uint8_t CountChannelsInSetBelow204(ChannelSet set);
// Number of bits set among channels 0..243.
uint8_t CountChannelsInSet(ChannelSet set);
// Number of channels n in 0..243 for which ChannelSetHas is 1.
int CountSelectedChannels(ChannelSet set);
// Sets / clears bit n (0..255; other n change nothing).
void ChannelSetAdd(ChannelSet* set, int n);
void ChannelSetRemove(ChannelSet* set, int n);
// ANDs / ORs the eight words with those of other (flag and pad untouched).
void ChannelSetIntersect(ChannelSet* set, ChannelSet other);
void ChannelSetUnite(ChannelSet* set, ChannelSet other);
// Clears the eight words (flag and pad untouched).
void ChannelSetClear(ChannelSet* set);
// Clears the words, then adds channels 0..203.
void ChannelSetSelectAllAnalog(ChannelSet* set);
// Unless the flag is 1, clears bits 204 to 244.
void ChannelSetDropFunctionChannels(ChannelSet* set);

// Module of a channel: channel / 20 below 204, else 12.
int ModuleOfChannel(int channel);
