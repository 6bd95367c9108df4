// The remote-screen server: the painted screen served to VNC viewers on TCP
// 5900 (moved by the port offset), in this process, on a thread of its own.
// It is the program that the shell's execute of "\flashdisk\WINVNC.exe"
// starts; while it runs the process list shows "WINVNC.exe".
//
// At each start it reads the stored password block (vnc_password_block.h).
// With a password, it listens on every address and takes VNC authentication
// only; with none (or an empty one) it listens on the loopback addresses
// only, without authentication, and says so once on stderr. The password is
// held as its stored block and decrypted only to check an answer.
//
// A viewer's button 1 down, moves while it is held, and up reach the user
// interface as touches do; other input is ignored. Only what changed since
// the last frame is sent again.
#pragma once
#include <string>

constexpr int kRemoteScreenPort = 5900;
constexpr char kRemoteScreenProgramPath[] = "\\flashdisk\\WINVNC.exe";
constexpr char kRemoteScreenProcessName[] = "WINVNC.exe";

// True once it serves (at once when it served already); false, with the
// reason in *error when given, when its port cannot be had.
bool RemoteScreenStart(std::string* error = nullptr);
// Ends the server: every viewer is disconnected and the port is closed when
// it returns. Nothing when it does not run.
void RemoteScreenStop();
bool RemoteScreenRunning();
// True while it runs with at least one viewer connected: only then is the
// surface painted and handed over for it.
bool RemoteScreenViewed();
// "off", "loopback" (no password: loopback only, no authentication) or
// "password" (every address, VNC authentication).
const char* RemoteScreenState();

// The server as a program of the shell (OsRegisterShellProgram), and the
// board status's `vnc=`.
void RemoteScreenRegister();

// User-interface thread, every frame: the viewers' touches are delivered,
// and the squares of the surface painted since are handed to the server.
void RemoteScreenPump();
// A rectangle of the surface was painted (any thread).
void RemoteScreenNoteDirty(int x, int y, int width, int height);
// True once after each start and each new viewer: the surface is to be
// painted whole, as a viewer sees it from its first frame.
bool RemoteScreenTakePaintRequest();
