// The status bar's screen capture with its message window, and the board
// socket's `capture` that runs it: the capture itself is the display's
// (display/screen_capture.h), the windows that tell of it the shell's.
#pragma once

// The status bar's capture: the capture, then the information window with
// "La copie d'écran se trouve dans le fichier" and the path, or the error
// window with "Erreur disque" and the medium's name. User-interface thread.
void CaptureScreenToFile();

// The board socket's `capture`: the status bar's capture run on the
// user-interface thread; "ok PATH" or "error" and the error window's text
// (its line break written "\n").
void RegisterCaptureBoardCommand();
