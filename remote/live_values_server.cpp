#include "remote/live_values_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "acquisition/value_blocks.h"
#include "remote/server_sockets.h"

SharedWord<int> gLiveListenSocket = -1;

namespace {

constexpr char kRequest[3] = {'G', 'E', 'T'};
constexpr int kBacklog = 1;
// A client that sends nothing keeps every other client waiting in the
// backlog; after this long without a byte its connection ends. The
// instrument's other waits are bounded by the same figure.
constexpr int kIdleClientMs = 5000;
// A client that stops reading would block a send for ever once its socket
// buffer is full.
constexpr int kSendLimitMs = 5000;
constexpr int kForever = 1 << 30;

SharedWord<uint8_t> gLiveRunFlag = 0;

// The whole block or nothing usable: a cut block would shift every later
// one in the client's stream, so a failed send ends the client.
bool SendBlock(int client) {
    LiveValuesSnapshot values;
    SnapshotLiveValues(values);
    return SendAllWithin(client, &values, sizeof values, kSendLimitMs) == 0;
}

}  // namespace

int OpenLiveValuesServer(int port) {
    gLiveListenSocket = OpenTcpListener(port, kBacklog, 0);
    return gLiveListenSocket < 0 ? -1 : 0;
}

void ServeLiveValuesConnection(int client) {
    // Each receive overwrites the start of the window only, so "GE" then "T"
    // is no request while "GET" then "G" is one.
    char window[3] = {};
    if (!SliceReceives(client)) return;
    for (;;) {
        const long received = ReceiveWithin(client, window, sizeof window, kIdleClientMs);
        if (received <= 0) return;
        if (memcmp(window, kRequest, sizeof kRequest) == 0 && !SendBlock(client)) return;
    }
}

void ServeLiveValuesClient() {
    const int listener = gLiveListenSocket;
    if (listener < 0 || !WaitSocketReady(listener, POLLIN, kForever)) return;
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) {
        PauseAfterFailedAccept();
        return;
    }
    ServeLiveValuesConnection(client);
    close(client);
}

uint32_t LiveValuesThread(void*) {
    gLiveRunFlag = 1;
    while (gLiveRunFlag != 0 && !QuitRequested()) ServeLiveValuesClient();
    return 0;
}
