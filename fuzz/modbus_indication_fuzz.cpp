// Any bytes as one received Modbus TCP request: the answer must stay within
// the value block and the register map, and the reply must go out whole.
#include <fcntl.h>
#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "acquisition/value_blocks.h"
#include "remote/modbus_server.h"

namespace {

struct Server {
    int ends[2] = {-1, -1};
    modbus_t* context = nullptr;
    modbus_mapping_t* map = nullptr;
    Server() {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) abort();
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        context = modbus_new_tcp("127.0.0.1", 502);
        modbus_set_socket(context, ends[0]);
        // libmodbus pauses for the response time-out before some exceptions.
        modbus_set_response_timeout(context, 0, 1);
        map = modbus_mapping_new(56, 20, 110, 417);
        for (int k = 0; k < kModbusValueSlots; ++k) gModbusValues.Values[k] = static_cast<float>(k);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server server;
    if (size > MODBUS_TCP_MAX_ADU_LENGTH) return 0;
    // The receiver hands over a buffer of the largest frame; the request
    // fills its start.
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH] = {};
    std::memcpy(query, data, size);
    const int headerLength = modbus_get_header_length(server.context);
    const int sent = AnswerModbusRequest(server.context, server.map, query, static_cast<int>(size), headerLength);
    uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH + 1];
    const ssize_t got = read(server.ends[1], reply, sizeof reply);
    if (sent > 0 && got != sent) abort();
    if (sent > MODBUS_TCP_MAX_ADU_LENGTH) abort();
    return 0;
}
