// ROOT/board.sock: a Unix stream socket through which a person or a test
// works the simulated hardware. One command a line, one answer a line:
// "ok" with what was asked, or "error" and why. An answer that is a list
// (the element tree) is "ok N" followed by exactly N more lines: its handler
// writes the count, then each line after a line feed.
//
// Built-in commands: `help`, `pin N 0|1`, `key power`, `battery MV`, `soc cpu|sys C`,
// `status`. The rest of the program adds its own commands and status fields.
// `help` lists every command with its arguments, one a line, from the
// tables the dispatch walks.
#pragma once
#include <string>
#include <vector>

// A command handler gets the words of the line (the command word first) and
// writes the answer's text after "ok " or "error " into *reply; it returns
// true for ok. A refusal without text is answered "error usage: NAME
// ARGUMENTS".
using BoardCommandHandler = bool (*)(const std::vector<std::string>& words, std::string* reply);
// arguments: what follows the name, as `help` shows it ("CH", "" for none).
// A name registered again takes the new arguments and handler; the
// built-in names cannot be taken.
void BoardRegisterCommand(const char* name, const char* arguments, BoardCommandHandler handler);

// A status provider appends `key=value` pairs, separated by blanks.
using BoardStatusProvider = void (*)(std::string* out);
void BoardAddStatusProvider(BoardStatusProvider provider);

// Starts listening at hostPath (an old socket file is replaced) on a thread
// of its own; clients may come and go, several at once.
bool BoardStartControlSocket(const std::string& hostPath);
void BoardStopControlSocket();

// Runs one command line as the socket does (also used by tests).
std::string BoardRunCommand(const std::string& line);
