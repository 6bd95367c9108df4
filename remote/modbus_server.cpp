#include "remote/modbus_server.h"

#include <modbus/modbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "acquisition/value_blocks.h"
#include "core/console_report.h"
#include "core/instrument_locks.h"
#include "core/instrument_threads.h"
#include "core/setup_record.h"
#include "platform/os/os_ports.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "remote/remote_services.h"
#include "remote/server_sockets.h"

SharedWord<int> gModbusListenSocket = 0;

namespace {

constexpr int kCoils = 56;
constexpr int kDiscreteInputs = 20;
constexpr int kHoldingRegisters = 110;
constexpr int kInputRegisters = 417;
constexpr int kFirstDataAddress = 8;
constexpr int kLogicInputs = 12;
// Registers 8..415 hold the 204 values; nothing stands behind 416, so a read
// reaching it is refused as an illegal address.
constexpr int kValueRegistersEnd = kFirstDataAddress + 2 * kModbusValueSlots;
constexpr int kReadDiscreteInputs = 2;
constexpr int kReadInputRegisters = 4;
// Set in the function code of an exception reply.
constexpr int kExceptionFlag = 0x80;

// A client that sends nothing keeps every other client out; after this long
// without a request its connection ends. The instrument's other waits are
// bounded by the same figure.
constexpr int kIdleClientMs = 5000;
// The stop flags are looked at this often during the retry pause.
constexpr int kPollSliceMs = 100;
// A port that cannot be bound is tried again after this pause instead of in
// a tight loop.
constexpr int kRetryPauseMs = 1000;
constexpr int kModbusPriority = 253;

// Every stop starts a new generation: a thread that outlives its stop (a
// restart clears the stop flag at once) still sees that it must end.
std::atomic<uint32_t> gModbusGeneration{0};
thread_local uint32_t tServedGeneration = 0;
OsThread* gModbusThread = nullptr;

// Held while the listening socket or a client's is opened, shut down or
// closed, so that a stop never reaches a socket number already handed to
// another opener.
std::mutex gListenerLock;
// The client being served, -1 when none; under gListenerLock. A stop shuts
// its connection down, which ends a receive waiting for its next request at
// once: no wait for readiness is needed before each receive.
int gModbusClientSocket = -1;

bool Stopping() {
    return gModbusStopFlag != 0 || gQuitFlag != 0 || gModbusGeneration.load() != tServedGeneration;
}

int SetupPort() {
    // A wait that times out reads the field all the same: one aligned word.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    return static_cast<int>(gSetup.ModbusPort);
}

uint16_t ReadAddress(const uint8_t* query, int headerLength, int at) {
    return static_cast<uint16_t>((query[headerLength + at] << 8) | query[headerLength + at + 1]);
}

void FillDiscreteInputs(modbus_mapping_t* map, const ModbusValueBlock& values) {
    const uint8_t logic[2] = {values.LogicLow, values.LogicHigh};
    modbus_set_bits_from_bytes(map->tab_input_bits, kFirstDataAddress, kLogicInputs, logic);
}

// The first register of a pair holds the high half of the IEEE-754 pattern,
// so the value goes out big-endian. Written by hand: libmodbus's float
// helpers changed their word orders between releases.
void StoreFloatHighFirst(float value, uint16_t* registers) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    registers[0] = static_cast<uint16_t>(bits >> 16);
    registers[1] = static_cast<uint16_t>(bits & 0xFFFF);
}

// The exception a read of count items from address earns, or 0. The
// quantity is judged first, as libmodbus's reply and the protocol do: a
// quantity no single read may carry is an illegal value wherever it starts;
// only a valid one that leaves the served table is an illegal address.
int RefusalOf(int address, int count, int maxCount, int tableEnd) {
    if (count < 1 || count > maxCount) return MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
    if (address < kFirstDataAddress || address + count > tableEnd) return MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
    return 0;
}

int AnswerInputRegisters(modbus_t* context, modbus_mapping_t* map, const uint8_t* query, int length,
                         int headerLength) {
    const int address = ReadAddress(query, headerLength, 1);
    const int count = ReadAddress(query, headerLength, 3);
    if (const int refusal = RefusalOf(address, count, MODBUS_MAX_READ_REGISTERS, kValueRegistersEnd)) {
        return modbus_reply_exception(context, query, refusal);
    }
    ModbusValueBlock values;
    SnapshotModbusValues(values);
    // An odd start stores the pair of value i / 2 from the requested register
    // on, so that a read at 9 answers as one at 8 does.
    const int first = address - kFirstDataAddress;
    for (int i = first; i < first + count; i += 2) {
        StoreFloatHighFirst(values.Values[i / 2], &map->tab_input_registers[i + kFirstDataAddress]);
    }
    return modbus_reply(context, query, length, map);
}

int AnswerDiscreteInputs(modbus_t* context, modbus_mapping_t* map, const uint8_t* query, int length,
                         int headerLength) {
    const int address = ReadAddress(query, headerLength, 1);
    const int count = ReadAddress(query, headerLength, 3);
    if (const int refusal = RefusalOf(address, count, MODBUS_MAX_READ_BITS, kDiscreteInputs)) {
        return modbus_reply_exception(context, query, refusal);
    }
    ModbusValueBlock values;
    SnapshotModbusValues(values);
    FillDiscreteInputs(map, values);
    return modbus_reply(context, query, length, map);
}

// libmodbus adds 0x80 to the function code in a byte, so a code that has
// the high bit already would come back as another function's normal reply.
// The header is the request's (transaction, protocol, unit), with the length
// of the unit, the function and the exception code.
int ReplyIllegalHighFunction(modbus_t* context, const uint8_t* query, int headerLength) {
    uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
    memcpy(reply, query, static_cast<size_t>(headerLength));
    reply[headerLength - 3] = 0;
    reply[headerLength - 2] = 3;
    reply[headerLength] = query[headerLength];
    reply[headerLength + 1] = MODBUS_EXCEPTION_ILLEGAL_FUNCTION;
    const int length = headerLength + 2;
    if (SendAllWithin(modbus_get_socket(context), reply, static_cast<size_t>(length), kIdleClientMs) != 0) return -1;
    return length;
}

bool WaitReadable(int fd, int timeoutMs) { return WaitSocketReady(fd, POLLIN, timeoutMs, Stopping); }

// False when no client came. A stop that came before the client was known
// found nothing to shut down: its connection is shut down here.
bool AcceptClient(modbus_t* context, int* listener) {
    if (modbus_tcp_accept(context, listener) < 0) return false;
    std::lock_guard<std::mutex> hold(gListenerLock);
    gModbusClientSocket = modbus_get_socket(context);
    if (Stopping()) shutdown(gModbusClientSocket, SHUT_RDWR);
    return true;
}

void CloseClient(modbus_t* context) {
    std::lock_guard<std::mutex> hold(gListenerLock);
    gModbusClientSocket = -1;
    modbus_close(context);  // the free call does not close the client
}

// The listener, or -1 with *error the errno of a failed bind (0 when the
// server is stopping).
int ListenOn(modbus_t* context, int* error) {
    std::lock_guard<std::mutex> hold(gListenerLock);
    *error = 0;
    if (Stopping()) return -1;
    int listener = modbus_tcp_listen(context, 1);
    if (listener < 0) {
        *error = errno;
        return -1;
    }
    gModbusListenSocket = listener;
    return listener;
}

void ReportListening(int setupPort, int listener, int error) {
    if (listener >= 0) {
        ConsoleServerBound("modbus", setupPort);
    } else if (error != 0) {
        ConsoleServerRefused("modbus", setupPort, error, "retrying");
    }
}

void CloseListener(int listener) {
    std::lock_guard<std::mutex> hold(gListenerLock);
    gModbusListenSocket = 0;
    if (listener >= 0) close(listener);
}

void PauseBeforeRetry() {
    for (int waited = 0; waited < kRetryPauseMs && !Stopping(); waited += kPollSliceMs) OsSleep(kPollSliceMs);
}

void ServeClient(modbus_t* context, modbus_mapping_t* map, int headerLength) {
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    // The receive waits at most the indication time-out, the idle limit.
    while (!Stopping()) {
        const int length = modbus_receive(context, query);
        if (length == 0) continue;  // a request for another unit: ignored
        if (length < 0 || Stopping()) return;
        if (AnswerModbusRequest(context, map, query, length, headerLength) < 0) return;
    }
}

// Clients on one listener, one after another: the listener stays open
// between them, so a client that connects while another is served waits in
// its queue and is served next instead of being refused or reset. It is
// rebuilt when the port of the setup changed. False when the thread must end.
bool ServeOneListener() {
    const int setupPort = SetupPort();
    const int port = OsHostPort(setupPort);
    // No address: libmodbus then listens on every address, as the HTTP and
    // live-values servers do; any address text it would bind as given.
    modbus_t* context = modbus_new_tcp(nullptr, port);
    if (context == nullptr) {
        PauseBeforeRetry();
        return true;
    }
    const int headerLength = modbus_get_header_length(context);
    modbus_set_debug(context, FALSE);
    modbus_set_indication_timeout(context, kIdleClientMs / 1000, (kIdleClientMs % 1000) * 1000);
    modbus_mapping_t* map = modbus_mapping_new(kCoils, kDiscreteInputs, kHoldingRegisters, kInputRegisters);
    if (map == nullptr) {
        fprintf(stderr, "Failed to allocate the mapping: %s\n", modbus_strerror(errno));
        modbus_free(context);
        return false;
    }
    ModbusValueBlock values;
    SnapshotModbusValues(values);
    FillDiscreteInputs(map, values);

    int error = 0;
    int listener = ListenOn(context, &error);
    ReportListening(setupPort, listener, error);
    if (listener < 0) PauseBeforeRetry();
    while (listener >= 0 && SetupPort() == setupPort && WaitReadable(listener, 1 << 30)) {
        if (!AcceptClient(context, &listener)) {
            PauseAfterFailedAccept();
            continue;
        }
        ServeClient(context, map, headerLength);
        CloseClient(context);
    }
    CloseListener(listener);
    modbus_mapping_free(map);
    modbus_free(context);
    return true;
}

}  // namespace

int AnswerModbusRequest(modbus_t* context, modbus_mapping_t* map, const uint8_t* query, int length,
                        int headerLength) {
    if (length <= headerLength) return -1;
    const int function = query[headerLength];
    if (function >= kExceptionFlag) return ReplyIllegalHighFunction(context, query, headerLength);
    if (function != kReadDiscreteInputs && function != kReadInputRegisters) {
        return modbus_reply_exception(context, query, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    }
    // Function code, start address and quantity.
    if (length < headerLength + 5) return -1;
    if (function == kReadInputRegisters) return AnswerInputRegisters(context, map, query, length, headerLength);
    return AnswerDiscreteInputs(context, map, query, length, headerLength);
}

uint32_t ModbusServerThread(void*) {
    tServedGeneration = gModbusGeneration.load();
    while (!Stopping()) {
        if (!ServeOneListener()) break;
    }
    // Stopped before it could bind: the instrument's readiness waits for it no more.
    ConsoleServerLeft("modbus");
    return 0;
}

// The thread owns the sockets and closes them; shutting them down here ends
// a pending accept or a receive at once without handing their numbers to
// another opener.
void CloseModbusListener() {
    std::lock_guard<std::mutex> hold(gListenerLock);
    gModbusGeneration.fetch_add(1);
    const int listener = gModbusListenSocket;
    gModbusListenSocket = 0;
    if (listener > 0) shutdown(listener, SHUT_RDWR);
    if (gModbusClientSocket >= 0) shutdown(gModbusClientSocket, SHUT_RDWR);
}

void StartModbusThread() {
    // It binds the setup's port on its own thread.
    ConsoleServerStarting("modbus");
    gModbusStopFlag = 0;
    gModbusThread = StartInstrumentThread("ModbusServer", ModbusServerThread, kModbusPriority);
}

void StopModbusServer() {
    gModbusStopFlag = 1;
    CloseModbusListener();
}
