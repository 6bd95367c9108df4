// The value blocks for the servers: the latest channel values in physical
// units, in the byte layouts the Modbus server, the live-values server and
// the remote command link send as they are (little-endian, float32 slots).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kModbusValueSlots = 204;
constexpr int kLiveValueSlots = 216;
constexpr int kRemoteValueSlots = 256;

struct ModbusValueBlock {
    uint8_t LogicLow;    // bits 0..7 of the logic word
    uint8_t LogicHigh;   // bits 8..15
    uint8_t Unused[6];   // never written
    float Values[kModbusValueSlots];
};
static_assert(sizeof(ModbusValueBlock) == 824);
static_assert(offsetof(ModbusValueBlock, LogicLow) == 0);
static_assert(offsetof(ModbusValueBlock, LogicHigh) == 1);
static_assert(offsetof(ModbusValueBlock, Values) == 8);

// Slots 0..199 analog channels, 200..203 special channels, 204..215 logic
// inputs 1..12 as 0.0 or 1.0.
struct LiveValuesSnapshot {
    float Values[kLiveValueSlots];
};
static_assert(sizeof(LiveValuesSnapshot) == 864);

// Slots 0..199 analog channels, 200..203 special channels, 204..243 function
// channels; 244..255 are never written.
struct RemoteValueFrame {
    float Values[kRemoteValueSlots];
};
static_assert(sizeof(RemoteValueFrame) == 1024);

// Written by the tick thread only. Another thread never reads them directly:
// it takes a snapshot, which is always entirely one frame's block.
extern ModbusValueBlock gModbusValues;
extern LiveValuesSnapshot gLiveValues;
extern RemoteValueFrame gRemoteValueFrame;

// Rebuilt from gRawFrame and the special-input measurements, in this order.
void BuildModbusValues();
void BuildLiveValues();
void BuildRemoteValueFrame();
// The three, once at the end of an acquisition pass that brought frames:
// the servers copy the blocks at their own pace, far slower than a pass, so
// the last frame of a pass is all they could ever see of it.
void BuildValueBlocks();

// A consistent copy of a block: the tick never waits for a reader; a reader
// whose copy overlapped a rebuild copies again.
void SnapshotModbusValues(ModbusValueBlock& out);
void SnapshotLiveValues(LiveValuesSnapshot& out);
void SnapshotRemoteValueFrame(RemoteValueFrame& out);

// The bit pattern the Modbus block publishes for a value out of range.
constexpr uint32_t kInvalidValueBits = 0x7FFFFFFFu;
