#include "core/console_report.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/instrument_locks.h"
#include "platform/os/os_ports.h"
#include "platform/screen/remote_screen.h"

namespace {

// A server binding on its own thread takes its port in far less; one that
// has not done so by then is left out of the start line.
constexpr auto kServerWait = std::chrono::milliseconds(kDataMutexWaitMs);

enum class ServerState { Starting, Bound, Refused };

struct Server {
    std::string name;
    int hostPort;
    ServerState state;
};

std::mutex gLock;
std::condition_variable gServerSettled;
std::vector<Server> gServers;
std::string gRoot = "instrument";

// Under gLock.
Server& EntryOf(const char* name) {
    for (Server& server : gServers) {
        if (server.name == name) return server;
    }
    gServers.push_back(Server{name, 0, ServerState::Starting});
    return gServers.back();
}

bool AnyStarting() {
    for (const Server& server : gServers) {
        if (server.state == ServerState::Starting) return true;
    }
    return false;
}

// True for the first outcome of the server, which is then kept.
bool Settle(const char* name, int instrumentPort, ServerState state) {
    std::lock_guard<std::mutex> hold(gLock);
    Server& server = EntryOf(name);
    if (server.state != ServerState::Starting) return false;
    server.hostPort = OsHostPort(instrumentPort);
    server.state = state;
    gServerSettled.notify_all();
    return true;
}

// In the order of their ports, whichever thread bound first.
std::string ServedPorts() {
    std::vector<Server> bound;
    for (const Server& server : gServers) {
        if (server.state == ServerState::Bound) bound.push_back(server);
    }
    std::sort(bound.begin(), bound.end(), [](const Server& a, const Server& b) { return a.hostPort < b.hostPort; });
    std::string ports;
    for (const Server& server : bound) ports += (ports.empty() ? "" : ", ") + server.name + " " + std::to_string(server.hostPort);
    return ports.empty() ? "no server" : ports;
}

}  // namespace

void ConsoleSetRoot(const std::string& root) {
    std::lock_guard<std::mutex> hold(gLock);
    gRoot = root;
}

void ConsoleSay(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // One write, so that lines of two threads never mix.
    const std::string line = std::string("qes580: ") + text + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
}

void ConsoleServerStarting(const char* name) {
    std::lock_guard<std::mutex> hold(gLock);
    EntryOf(name);
}

void ConsoleServerBound(const char* name, int instrumentPort) { Settle(name, instrumentPort, ServerState::Bound); }

void ConsoleServerRefused(const char* name, int instrumentPort, int error, const char* consequence) {
    if (!Settle(name, instrumentPort, ServerState::Refused)) return;
    ConsoleSay("%s port %d: %s; %s", name, OsHostPort(instrumentPort), strerror(error), consequence);
}

void ConsoleServerLeft(const char* name) { Settle(name, 0, ServerState::Refused); }

bool ConsoleServersSettled() {
    std::lock_guard<std::mutex> hold(gLock);
    return !AnyStarting();
}

void ConsoleReportReady(const char* model) {
    std::unique_lock<std::mutex> hold(gLock);
    gServerSettled.wait_for(hold, kServerWait, [] { return !AnyStarting(); });
    const std::string root = gRoot.empty() || gRoot.back() == '/' ? gRoot : gRoot + "/";
    // The remote screen starts after the line (at once with --screen vnc,
    // else when the status bar's watchdog asks for it): its port is named
    // apart from the servers already bound.
    ConsoleSay("%s ready; root %s; board %sboard.sock; %s; vnc %d", model, root.c_str(), root.c_str(),
               ServedPorts().c_str(), OsHostPort(kRemoteScreenPort));
}

void ConsoleReportShutdown(const std::string& failedSaves, int exitCode) {
    if (failedSaves.empty()) {
        ConsoleSay("settings saved; exit code %d", exitCode);
    } else {
        ConsoleSay("saving %s failed; exit code %d", failedSaves.c_str(), exitCode);
    }
}
