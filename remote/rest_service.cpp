#include "remote/rest_service.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/clock_time.h"
#include "platform/os/os_time.h"
#include "remote/rest_endpoints.h"
#include "remote/server_sockets.h"

SharedWord<int> gRestListenSocket = -1;
SharedWord<int> gRestClientSocket = -1;

namespace {

// A receive that gets nothing for this long ends the request.
constexpr int kReceiveTimeoutMs = 500;
// The head, and then the announced body, must be in within this long.
constexpr int kRequestStageLimitMs = 1000;
// A client that stops reading would otherwise hold the service for ever.
constexpr int kSendLimitMs = 5000;
// After the answer the rest of what the client sent is read and dropped for
// at most this long, so that closing with unread bytes does not reset the
// connection before the client has read the answer.
constexpr int kDrainLimitMs = 500;
constexpr int kBacklog = 1;
constexpr char kEmptyLine[] = "\r\n\r\n";
constexpr size_t kEmptyLineLength = 4;

SharedWord<uint8_t> gRestRunFlag = 0;

struct StatusRow {
    int code;
    HttpStatus status;
};

const StatusRow kStatusRows[] = {
    {0, {"200", "OK"}},
    {1, {"201", "Created"}},
    {2, {"204", "No Content"}},
    {-1, {"400", "Bad Request"}},
    {-2, {"404", "Not Found"}},
    {-3, {"409", "Conflict"}},
    {-4, {"410", "Gone"}},
    {-5, {"412", "Precondition Failed"}},
    {-6, {"415", "Unsupported Media Type"}},
    {-7, {"417", "Expectation Failed"}},
    {-8, {"500", "Internal Server Error"}},
    {-9, {"501", "Not Implemented"}},
    {-10, {"503", "Service Unavailable"}},
    {-13, {"401", "Unauthorized"}},
};

struct RouteCodeRow {
    int status;
    int code;
};

const RouteCodeRow kRouteCodes[] = {
    {1, -1}, {2, -2}, {3, -5}, {4, -6}, {5, -7}, {7, 0}, {8, -13},
};

struct EndpointRow {
    const char* name;
    RestHandler handler;
};

// Searched in this order; "fileConfig" holds no "config" (capital C), so it
// reaches its own handler.
const EndpointRow kEndpoints[] = {
    {"filelist", RestGetFileList},
    {"values", RestGetValues},
    {"config", RestGetConfig},
    {"fileConfig", RestGetConfigFile},
};

// One receive into the free end of the buffer, waiting at most the receive
// time-out and what is left of the stage's limit; the count received, 0 when
// nothing came.
size_t ReceiveSome(int client, char* request, size_t received, size_t wanted, uint32_t start) {
    const int wait = std::min(kReceiveTimeoutMs, RemainingMs(start, kRequestStageLimitMs));
    if (!WaitSocketReady(client, POLLIN, wait)) return 0;
    const ssize_t n = recv(client, request + received, wanted - received, MSG_DONTWAIT);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

const char* FindEmptyLine(const char* request, size_t received) {
    return static_cast<const char*>(memmem(request, received, kEmptyLine, kEmptyLineLength));
}

// Receives until the head's empty line is in, the buffer is full or the
// head's limit passed. Returns the count received.
size_t ReceiveHead(int client, char* request) {
    const uint32_t start = OsGetTickCount();
    size_t received = 0;
    while (received < kRestRequestBufferSize) {
        const size_t n = ReceiveSome(client, request, received, kRestRequestBufferSize, start);
        if (n == 0) break;
        received += n;
        if (FindEmptyLine(request, received) != nullptr) break;
    }
    return received;
}

// Receives until `wanted` bytes are in; false when the body's limit passed
// or the client closed first.
bool ReceiveBody(int client, char* request, size_t* received, size_t wanted) {
    const uint32_t start = OsGetTickCount();
    while (*received < wanted) {
        const size_t n = ReceiveSome(client, request, *received, wanted, start);
        if (n == 0) return false;
        *received += n;
    }
    return true;
}

// The body length of the head: 0 without the header, -1 when the header
// cannot be used or the body cannot fit behind the head.
int64_t AnnouncedBodyLength(const char* head, size_t headLength) {
    const int64_t length = ParseHeaderNumber(head, "Content-Length: ");
    if (length == -1) return 0;
    if (length < 0) return -1;
    if (length > static_cast<int64_t>(kRestRequestBufferSize - headLength)) return -1;
    return length;
}

void CloseAfterAnswer(int client) {
    shutdown(client, SHUT_WR);
    const uint32_t start = OsGetTickCount();
    char sink[512];
    while (WaitSocketReady(client, POLLIN, RemainingMs(start, kDrainLimitMs))) {
        if (recv(client, sink, sizeof sink, MSG_DONTWAIT) <= 0) break;
    }
    close(client);
}

}  // namespace

HttpStatus HttpStatusText(int code) {
    for (const StatusRow& row : kStatusRows) {
        if (row.code == code) return row.status;
    }
    return {"", ""};
}

int RestCodeOfRoute(int status) {
    for (const RouteCodeRow& row : kRouteCodes) {
        if (row.status == status) return row.code;
    }
    return kRestNotImplemented;
}

RestRoute RouteRestRequest(const char* head) {
    if (strstr(head, "HTTP/1.1") == nullptr) return {nullptr, kRouteNotHttp11};
    // A browser's cross-origin preflight.
    if (strstr(head, "OPTIONS") != nullptr) return {nullptr, kRouteOptions};
    for (const EndpointRow& row : kEndpoints) {
        if (strstr(head, row.name) == nullptr) continue;
        if (strstr(head, "GET") == nullptr) return {nullptr, kRouteMethodNotAllowed};
        return {row.handler, kRouteRunHandler};
    }
    return {nullptr, kRouteNoEndpoint};
}

void FormatHttpDateOf(const ClockTime& time, char* text, size_t size) {
    const int milliseconds = time.milliseconds < 0 ? 0 : time.milliseconds;
    snprintf(text, size, "%d-%02d-%02d %02d:%02d:%02d.%03d", 1900 + time.years, time.month + 1, time.day,
             time.hours, time.minutes, time.seconds, milliseconds);
}

void FormatHttpDate(char* text, size_t size) {
    ClockTime now{};
    GetClockTime(&now);
    FormatHttpDateOf(now, text, size);
}

size_t BuildHttpResponseHead(int code, size_t bodyLength, char* buffer, size_t size, int kind,
                             const char* fileName) {
    const HttpStatus status = HttpStatusText(code);
    char date[64];
    FormatHttpDate(date, sizeof date);
    constexpr char kAllowHeaders[] = "Access-Control-Allow-Headers: access-control-allow-origin, origin, content-type, accept\r\n";
    int length = 0;
    if (bodyLength == 0) {
        length = snprintf(buffer, size,
                          "HTTP/1.1 %s %s\r\nDate: %s\r\nAccept-Language: en-US, fr-FR\r\n"
                          "Access-Control-Allow-Origin: * \r\nAccess-Control-Allow-Methods: POST, GET\r\n"
                          "%sConnection: close\r\n\r\n",
                          status.code, status.reason, date, kAllowHeaders);
    } else {
        const bool attachment = kind == kHttpAttachment && fileName != nullptr && fileName[0] != '\0';
        char disposition[300] = "";
        if (attachment) {
            snprintf(disposition, sizeof disposition, "Content-Disposition: attachement;filename = \"%s\"\r\n",
                     fileName);
        }
        length = snprintf(buffer, size,
                          "HTTP/1.1 %s %s\r\nDate: %s\r\nAccess-Control-Allow-Origin: * \r\n"
                          "Access-Control-Allow-Methods: POST, GET, OPTIONS\r\n%s"
                          "Accept-Language: en-US, fr-FR\r\nConnection: close\r\nContent-Type: %s\r\n"
                          "Content-Length: %zu\r\n%s\r\n",
                          status.code, status.reason, date, kAllowHeaders,
                          attachment ? "application/octet-stream" : "text/plain", bodyLength, disposition);
    }
    if (length < 0 || size == 0) return 0;
    return std::min(static_cast<size_t>(length), size - 1);
}

int SendHttpBytes(int socket, const void* bytes, size_t length) {
    return SendAllWithin(socket, bytes, length, kSendLimitMs);
}

int SendHttpText(int socket, const char* text) { return SendHttpBytes(socket, text, strlen(text)); }

int SendHttpStatus(int socket, int code) {
    char head[512];
    BuildHttpResponseHead(code, 0, head, sizeof head, kHttpTextBody, nullptr);
    return SendHttpText(socket, head);
}

int64_t ParseHeaderNumber(const char* text, const char* name) {
    const char* at = strstr(text, name);
    if (at == nullptr) return -1;
    at += strlen(name);
    while (*at == ' ' || *at == '\t') ++at;
    constexpr int kMaxDigits = 19;
    uint64_t value = 0;
    int digits = 0;
    for (; *at >= '0' && *at <= '9'; ++at, ++digits) {
        if (digits == kMaxDigits) return kHeaderNumberInvalid;
        value = value * 10 + static_cast<uint64_t>(*at - '0');
    }
    const bool ends = *at == '\0' || *at == '\r' || *at == '\n' || *at == ' ' || *at == '\t';
    if (digits == 0 || !ends || value > static_cast<uint64_t>(INT64_MAX)) return kHeaderNumberInvalid;
    return static_cast<int64_t>(value);
}

void ServeRestConnection(int client) {
    char request[kRestRequestBufferSize + 1] = {};
    size_t received = ReceiveHead(client, request);
    // Nothing within the receive time-out, or the client closed at once.
    if (received == 0) return;
    const char* emptyLine = FindEmptyLine(request, received);
    if (emptyLine == nullptr) {
        SendHttpStatus(client, kRestBadRequest);
        return;
    }
    const size_t headLength = static_cast<size_t>(emptyLine - request) + kEmptyLineLength;
    char head[kRestHeadTextSize] = {};
    memcpy(head, request, headLength);
    const int64_t bodyLength = AnnouncedBodyLength(head, headLength);
    if (bodyLength < 0 || !ReceiveBody(client, request, &received, headLength + static_cast<size_t>(bodyLength))) {
        SendHttpStatus(client, kRestBadRequest);
        return;
    }
    request[received] = '\0';
    const char* body = request + headLength;
    const RestRoute route = RouteRestRequest(head);
    if (route.status == kRouteRunHandler && route.handler != nullptr) {
        route.handler(client, head, body);
        return;
    }
    SendHttpStatus(client, RestCodeOfRoute(route.status));
}

void ServeRestRequest() {
    const int listener = gRestListenSocket;
    const int client = listener < 0 || !WaitSocketReady(listener, POLLIN, 1 << 30) ? -1 : accept(listener, nullptr, nullptr);
    if (client < 0) {
        PauseAfterFailedAccept();
        return;
    }
    gRestClientSocket = client;
    ServeRestConnection(client);
    gRestClientSocket = -1;
    CloseAfterAnswer(client);
}

uint32_t RestServerThread(void*) {
    gRestRunFlag = 1;
    while (gRestRunFlag != 0 && !QuitRequested()) ServeRestRequest();
    return 0;
}

int OpenRestListener(int port) {
    gRestListenSocket = OpenTcpListener(port, kBacklog, kReceiveTimeoutMs);
    return gRestListenSocket < 0 ? kRestUnavailable : 0;
}
