// What the program tells on standard error, a line each, every line
// beginning "qes580: ": each start-up condition that the instrument meets by
// falling back, each server whose port could not be bound, the start line
// once the instrument is ready and the shutdown line.
//
//   qes580: QES580 ready; root instrument/; board instrument/board.sock; link 23, modbus 502, http 8080, live 8181; vnc 5900
//   qes580: http port 8080: Address already in use; not served
//   qes580: settings saved; exit code 0
#pragma once
#include <string>

// The instrument's root as given on the command line; the board socket is
// board.sock in it.
void ConsoleSetRoot(const std::string& root);

// One line.
void ConsoleSay(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A server that binds its port on a thread of its own: the start line waits
// for it to bind or fail.
void ConsoleServerStarting(const char* name);
// The outcome of a server's first attempt to bind its instrument port (the
// lines name the host port, with the port offset); later outcomes are not
// said. A refusal is said at once, with the reason (an errno value) and what
// follows it ("not served", "retrying").
void ConsoleServerBound(const char* name, int instrumentPort);
void ConsoleServerRefused(const char* name, int instrumentPort, int error, const char* consequence);
// A server stopped before its first attempt to bind: nothing to say of it.
void ConsoleServerLeft(const char* name);
// No server is still starting: each one named has bound its port, been
// refused or been stopped. A client connecting then finds the port served.
bool ConsoleServersSettled();

// The start line, with the servers bound so far in the order of their
// ports (a server still starting is waited for a few seconds at most), then
// the remote screen's port.
void ConsoleReportReady(const char* model);
// failedSaves: FailedSettingsSaves() of the shutdown's save.
void ConsoleReportShutdown(const std::string& failedSaves, int exitCode);
