// The file window (pop-up 11): the folder tree of the SD card or the USB
// key beside the files of the chosen folder, the free space of the medium,
// and the buttons to switch medium, copy, open, name, save over, create a
// folder, delete, tick several files and leave. The opener sets gFileUse
// (SavedState byte 12) and the flags below, opens the window and hears of
// its end through its completion. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kFileWindow = 11;

// The window's state; it outlives the window.
extern uint8_t gFileManagerOpenMode;          // 1 open (load), 0 save (name)
extern uint8_t gFileManagerMedium;            // 0 SD card, 1 USB key
extern uint8_t gFileManagerFolderListActive;  // 1 the folder list acts, 0 the file list
extern uint8_t gFileManagerExitPressed;
extern uint8_t gFileManagerMultiSelect;
extern int32_t gFileManagerFolderIndex;
extern int32_t gFileManagerFileIndex;
extern uint8_t gFileManagerFolderListEnabled;
extern uint8_t gFileManagerFileListEnabled;
extern uint8_t gFileManagerUsbAllowed;
// The search pattern of the file use's folder, preselected in the tree.
extern std::string gFileManagerFolderPattern;
// What the window chose for the recording pages: the folder + name after a
// name entry, the folder on leave; emptied at each opening.
extern std::u16string gFileManagerPath;

// The shown window, null while none is shown.
extern CustomUserControl* gFileManagerWindow;

// The folder tree and the free-space line of the shown window again (what
// UiCommand 15 asks for); nothing while no window is shown.
void RefreshFileWindow();
// Back to the SD card, save mode, nothing selected, the USB key allowed.
void ResetFileWindowState();

CustomUserControl* MakeWndFichier(const UserControlClass& type);
