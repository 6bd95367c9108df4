// The HTTP service on TCP 8080: one request per connection, served in turn
// on one thread, every answer with permissive cross-origin headers and
// "Connection: close", the connection closed after each answer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct ClockTime;

// The listening socket and the socket of the request being served (-1
// when none).
extern SharedWord<int> gRestListenSocket;
extern SharedWord<int> gRestClientSocket;

// The request buffer holds the head and the announced body together.
constexpr size_t kRestRequestBufferSize = 437;
constexpr size_t kRestHeadTextSize = 2048;

// ParseHeaderNumber when the header's value is not a number of 1 to 19
// digits.
constexpr int64_t kHeaderNumberInvalid = -2;

// Internal status codes of the answers.
enum RestCode : int {
    kRestOk = 0,
    kRestBadRequest = -1,
    kRestNotFound = -2,
    kRestPreconditionFailed = -5,
    kRestInternalError = -8,
    kRestNotImplemented = -9,
    kRestUnavailable = -10,
};

// Route statuses of RouteRestRequest.
enum RestRouteStatus : int {
    kRouteRunHandler = 0,
    kRouteNoEndpoint = 2,
    kRouteNotHttp11 = 3,
    kRouteMethodNotAllowed = 6,
    kRouteOptions = 7,
};

enum HttpBodyKind : int {
    kHttpTextBody = 0,
    kHttpAttachment = 1,
};

// An endpoint handler sends a complete answer of its own; 0 when it went
// out whole, -1 otherwise.
using RestHandler = int (*)(int socket, const char* head, const char* body);

struct RestRoute {
    RestHandler handler;  // set only with kRouteRunHandler
    int status;
};

struct HttpStatus {
    const char* code;    // "200"; empty for an unknown internal code
    const char* reason;  // "OK"
};

// Binds the instrument port (plus the port offset) on every address with a
// 500 ms receive time-out and listens with a backlog of 1. Returns 0, or -10
// with nothing left open, gRestListenSocket -1 and errno telling why.
int OpenRestListener(int port);
uint32_t RestServerThread(void* arg);
// Accepts one connection, serves it and closes it.
void ServeRestRequest();
// Serves the one request of an accepted connection; the caller closes it.
void ServeRestConnection(int client);

RestRoute RouteRestRequest(const char* head);
// The internal code with which a route status is answered.
int RestCodeOfRoute(int status);
HttpStatus HttpStatusText(int code);

// Writes the head of an answer into buffer (size bytes with the
// terminator) and returns its length. A body length of 0 gives the head of
// an answer without body, whatever the kind.
size_t BuildHttpResponseHead(int code, size_t bodyLength, char* buffer, size_t size, int kind,
                             const char* fileName);
// "year-mm-dd hh:mm:ss.mmm" of the instrument's clock, or of the given time.
void FormatHttpDate(char* text, size_t size);
void FormatHttpDateOf(const ClockTime& time, char* text, size_t size);

// Sends the whole text / the bytes, each send bounded; 0, or -1 when not
// everything went out.
int SendHttpText(int socket, const char* text);
int SendHttpBytes(int socket, const void* bytes, size_t length);
// The answer without body of the internal code.
int SendHttpStatus(int socket, int code);

// The decimal number after the first occurrence of name in text: -1 when
// the name does not occur, kHeaderNumberInvalid when no number of 1 to 19
// digits ending the value follows it.
int64_t ParseHeaderNumber(const char* text, const char* name);
