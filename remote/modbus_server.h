// The Modbus TCP server: the logic inputs as discrete inputs and every
// analog and special channel as a big-endian float32 in a pair of input
// registers, read-only, one client at a time.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct _modbus;
struct _modbus_mapping_t;

// The listening socket, open from one client to the next (0 when none).
extern SharedWord<int> gModbusListenSocket;

// Answers one received request (query of length bytes, headerLength the
// offset of the function code) from the map, filled from the value block
// just before the reply. Returns the reply's length, or -1 when the request
// is too short to answer or the reply could not be sent.
int AnswerModbusRequest(_modbus* context, _modbus_mapping_t* map, const uint8_t* query, int length,
                        int headerLength);

// The server on its own thread, which binds the setup's port; and its stop,
// which closes the listener.
void StartModbusThread();
void StopModbusServer();
