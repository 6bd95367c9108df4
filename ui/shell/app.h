// The application object: brings up the XAML runtime, registers the
// user-control classes, loads the application markup, creates the host
// window with the cover page as its first content, shows it and runs the
// processing loop on the user-interface thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/xaml/xaml_application.h"

struct HostWindow;

struct App {
    // Cleared when the host is attached, set by every page switch.
    uint8_t pageReady = 0;

    HRESULT Initialize(uintptr_t instance);
    HRESULT ShowHost();
    HRESULT Run();
    // What Run does before its loop: the factory reference, the shared
    // shapes and brushes, coloured from the setup.
    HRESULT PrepareRun();
    HRESULT ShowPage(int32_t id);
    HRESULT OpenWindow(int32_t id);
    HRESULT OpenMessageWindow(int32_t id);
    HRESULT LoadApplicationXaml();
    HRESULT GetWindowParameters(XRWindowCreateParams* params);
    HRESULT CreateHost(XRWindowCreateParams* params);
    HRESULT AttachHost();
};

// The one application object; null until AppCreate succeeds.
extern App* gApp;
extern XRPtr<IXRApplication> gXamlApplication;
// A second reference to the application, for creations by class id.
extern XRPtr<IXRApplication> gXamlFactory;
extern XRPtr<IXRVisualHost> gVisualHost;
// The module the markup and the window title come from.
extern uintptr_t gAppInstance;
// The host window, target of every UiCommand message and window timer;
// null until AppShow.
extern std::atomic<HostWindow*> gMainWindow;
constexpr int kWindowTitleLength = 100;
extern char16_t gWindowTitle[kWindowTitleLength];

// The application markup's resource id; the classes' ids follow it.
constexpr uint16_t kAppXamlResourceId = 100;

HRESULT AppCreate(uintptr_t instance);
HRESULT AppShow();
// Runs the processing loop until the application ends.
HRESULT AppRun();

HRESULT GetVisualHost(IXRVisualHost** host);
HRESULT GetXamlApplication(IXRApplication** application);
uintptr_t GetAppInstance();
// A markup resource of the program: kind 2, module, "SLWE_XAML", id.
void MakeXamlSourceRecord(XRXamlSource* source, uintptr_t module, uint16_t resourceId);
void RedrawMainWindow();
int32_t ReturnArgument(int32_t value);

// Posts to gMainWindow from any thread. Before the host window is shown the
// message waits and is posted when it is; false once the window is gone.
bool PostMainWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// True on the thread that runs the host window's loop, and on any thread
// before that loop has started (the application's own start).
bool OnUserInterfaceThread();

// String resources of the program's module: the text of id into buffer
// (at most size - 1 characters and a terminator); the characters copied,
// 0 for an id the table does not hold.
int LoadStringResource(uintptr_t module, uint32_t id, char16_t* buffer, int size);
