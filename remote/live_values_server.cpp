#include "remote/live_values_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "acquisition/value_blocks.h"
#include "platform/os/os_ports.h"
#include "runtime/start_system.h"

volatile int gLiveListenSocket = -1;

namespace {

constexpr char kRequest[3] = {'G', 'E', 'T'};
// A client that sends nothing keeps every other client waiting in the
// backlog; after this long without a byte its connection ends. The
// instrument's other waits are bounded by the same figure.
constexpr int kIdleClientMs = 5000;
// A client that stops reading would block a send for ever once its socket
// buffer is full.
constexpr int kSendLimitMs = 5000;
// The quit flag is looked at this often while waiting.
constexpr int kPollSliceMs = 100;

volatile uint8_t gLiveRunFlag = 0;

// Waits until fd is readable; false on time-out, shutdown or an error.
bool WaitReadable(int fd, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += kPollSliceMs) {
        if (gQuitFlag != 0) return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, kPollSliceMs);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

// The whole block or nothing usable: a cut block would shift every later
// one in the client's stream, so a failed send ends the client.
bool SendBlock(int client) {
    LiveValuesSnapshot values;
    SnapshotLiveValues(values);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&values);
    size_t sent = 0;
    while (sent < sizeof values) {
        const ssize_t n = send(client, bytes + sent, sizeof values - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void LimitSends(int client) {
    timeval limit{kSendLimitMs / 1000, (kSendLimitMs % 1000) * 1000};
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace

int OpenLiveValuesServer(int port) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return -1;
    // A restart on the same root finds the port of the last run still in
    // TIME_WAIT; the instrument's own port is not shared otherwise.
    const int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(OsHostPort(port)));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
        close(listener);
        gLiveListenSocket = -1;
        return -1;
    }
    gLiveListenSocket = listener;
    return 0;
}

void ServeLiveValuesConnection(int client) {
    LimitSends(client);
    // Each receive overwrites the start of the window only, so "GE" then "T"
    // is no request while "GET" then "G" is one.
    char window[3] = {};
    while (WaitReadable(client, kIdleClientMs)) {
        const ssize_t received = recv(client, window, sizeof window, 0);
        if (received <= 0) return;
        if (memcmp(window, kRequest, sizeof kRequest) == 0 && !SendBlock(client)) return;
    }
}

void ServeLiveValuesClient() {
    const int listener = gLiveListenSocket;
    if (listener < 0 || !WaitReadable(listener, 1 << 30)) return;
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) {
        // Nothing to serve; the pause keeps a failing accept from spinning.
        poll(nullptr, 0, kPollSliceMs);
        return;
    }
    ServeLiveValuesConnection(client);
    close(client);
}

uint32_t LiveValuesThread(void*) {
    gLiveRunFlag = 1;
    while (gLiveRunFlag != 0 && gQuitFlag == 0) ServeLiveValuesClient();
    return 0;
}
