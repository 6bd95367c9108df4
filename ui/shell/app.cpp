/*
 * Brings the program up in three calls made in order: AppCreate builds the App object, the XAML
 * application and the visual host, AppShow publishes and shows the host window, and AppRun enters
 * the processing loop. Each stage works on globals that the stage before has filled. Messages
 * posted before the window is published wait in a queue guarded by gWaitingLock, and ShowHost
 * hands them over when it publishes the window.
 */
#include "ui/shell/app.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/host_window_hook.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/user_control_classes.h"

App* gApp = nullptr;
XRPtr<IXRApplication> gXamlApplication;
XRPtr<IXRApplication> gXamlFactory;
XRPtr<IXRVisualHost> gVisualHost;
uintptr_t gAppInstance = 0;
// PublishMainWindow stores it under gWaitingLock, but OnUserInterfaceThread reads it without the
// lock, hence the atomic.
std::atomic<HostWindow*> gMainWindow = nullptr;
char16_t gWindowTitle[kWindowTitleLength] = {};

namespace {

XRWindowCreateParams gWindowParams;

constexpr uint32_t kTitleStringId = 1;

// The program's string table: the host window's title.
struct StringResource {
    uint32_t id;
    const char16_t* text;
};
const StringResource kStringResources[] = {
    {kTitleStringId, u"QES580"},
};

// Messages posted before the host window is shown, in posting order.
struct WaitingMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::mutex gWaitingLock;
std::vector<WaitingMessage> gWaitingMessages;
// A worker that posts long before the window exists cannot fill memory.
constexpr size_t kMaxWaitingMessages = 256;

// Stores the window and empties the queue under one lock, so a message from another thread either
// joins the queue before it is emptied or is posted after the waiting ones. A null window leaves
// the queue as it is.
void PublishMainWindow(HostWindow* window) {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    gMainWindow = window;
    if (!window) return;
    for (const WaitingMessage& waiting : gWaitingMessages)
        HostPostMessage(window, waiting.message, waiting.wParam, waiting.lParam);
    gWaitingMessages.clear();
}

}  // namespace

bool PostMainWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    if (HostWindow* window = gMainWindow) return HostPostMessage(window, message, wParam, lParam);
    // With 256 messages waiting the next one is refused; those already queued stay.
    if (gWaitingMessages.size() >= kMaxWaitingMessages) return false;
    gWaitingMessages.push_back({message, wParam, lParam});
    return true;
}

bool OnUserInterfaceThread() {
    HostWindow* window = gMainWindow;
    return !window || !HostLoopStarted(window) || HostIsLoopThread(window);
}

int LoadStringResource(uintptr_t, uint32_t id, char16_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated at once, so an unknown id leaves an empty string rather than old contents.
    buffer[0] = 0;
    for (const StringResource& resource : kStringResources) {
        if (resource.id != id) continue;
        int n = 0;
        // One place is kept for the terminator: with size 4 the title is cut to "QES" and 3 is
        // returned, with size 100 all 6 characters fit.
        for (; n < size - 1 && resource.text[n]; ++n) buffer[n] = resource.text[n];
        buffer[n] = 0;
        return n;
    }
    return 0;
}

void RedrawMainWindow() { XamlInvalidateVisual(); }

int32_t ReturnArgument(int32_t value) { return value; }

void MakeXamlSourceRecord(XRXamlSource* source, uintptr_t module, uint16_t resourceId) {
    if (!source) return;
    source->sourceKind = kXRXamlSourceResource;
    source->module = module;
    source->resourceType = u"SLWE_XAML";
    source->resourceId = resourceId;
}

uintptr_t GetAppInstance() { return gAppInstance; }

HRESULT GetVisualHost(IXRVisualHost** host) {
    if (!host) return E_INVALIDARG;
    *host = gVisualHost.Get();
    // Without a host the caller's pointer has already been set to null; otherwise the reference
    // added next is the caller's to release.
    if (!*host) return E_FAIL;
    (*host)->AddRef();
    return S_OK;
}

HRESULT GetXamlApplication(IXRApplication** application) {
    if (!application) return E_INVALIDARG;
    *application = gXamlApplication.Get();
    if (!*application) return E_FAIL;
    (*application)->AddRef();
    return S_OK;
}

HRESULT App::LoadApplicationXaml() {
    XRXamlSource source;
    MakeXamlSourceRecord(&source, gAppInstance, kAppXamlResourceId);
    return gXamlApplication->LoadResourceDictionary(&source);
}

HRESULT App::GetWindowParameters(XRWindowCreateParams* params) {
    if (!params) return E_INVALIDARG;
    params->style = kXRWindowStyleVisible;
    params->extendedStyle = kXRWindowExStyleTopmost;
    LoadStringResource(gAppInstance, kTitleStringId, gWindowTitle, kWindowTitleLength);
    // The parameters hold a pointer, so the title sits in a global buffer that outlasts this call.
    params->title = gWindowTitle;
    params->left = 0;
    params->top = 0;
    return S_OK;
}

HRESULT App::CreateHost(XRWindowCreateParams* params) {
    XRPtr<IXRCustomUserControl> cover;
    HRESULT hr = gXamlApplication->CreateObject(UserControlClassId("Page_Garde"), &cover);
    if (FAILED(hr)) return hr;
    return gXamlApplication->CreateHostFromElementTree(cover.Get(), params, &gVisualHost);
}

HRESULT App::AttachHost() {
    XRPtr<IXRUIElement> root;
    HRESULT hr = gVisualHost->GetRootElement(&root);
    // Cleared even when the root element could not be had; the root itself is fetched only for its
    // result.
    pageReady = 0;
    return hr;
}

HRESULT App::Initialize(uintptr_t instance) {
    HRESULT hr = E_FAIL;
    gWindowParams = XRWindowCreateParams{};
    gAppInstance = instance;
    if (!XamlInitialize()) return hr;
    hr = XamlGetApplication(&gXamlApplication);
    // From here each step runs only if the one before succeeded, and the first failure is what the
    // caller gets.
    if (SUCCEEDED(hr)) hr = gXamlApplication->AddResourceModule(gAppInstance);
    if (SUCCEEDED(hr)) hr = RegisterUserControls();
    if (SUCCEEDED(hr)) hr = LoadApplicationXaml();
    if (SUCCEEDED(hr)) hr = GetWindowParameters(&gWindowParams);
    if (SUCCEEDED(hr)) {
        gWindowParams.hook = MainWindowProc;
        gWindowParams.crossThreadAccess = true;
        hr = CreateHost(&gWindowParams);
    }
    if (SUCCEEDED(hr)) hr = AttachHost();
    return hr;
}

HRESULT App::ShowHost() {
    // Back to the queueing state first: messages posted while the handle is fetched wait, and
    // without a visual host gMainWindow stays null.
    PublishMainWindow(nullptr);
    if (!gVisualHost) return E_FAIL;
    HostWindow* window = nullptr;
    gVisualHost->GetContainerHwnd(&window);
    PublishMainWindow(window);
    ArmWaitingUiTimers();
    // The desktop window, when asked for, is the host window's face.
    if (ScreenRequestedMode() == ScreenMode::Window && ScreenCurrentMode() != ScreenMode::Window) {
        std::string error;
        // A screen that does not open is only reported; the host window is shown all the same.
        if (!ScreenOpen(ScreenMode::Window, &error)) std::fprintf(stderr, "qes580: screen: %s\n", error.c_str());
    }
    return gVisualHost->ShowWindow();
}

HRESULT App::PrepareRun() {
    if (!gXamlApplication) return E_FAIL;
    gXamlFactory = nullptr;
    GetXamlApplication(&gXamlFactory);
    CreateTraceShapes();
    CreateSharedBrushes();
    UpdateSharedBrushColours();
    return S_OK;
}

HRESULT App::Run() {
    HRESULT hr = PrepareRun();
    if (FAILED(hr)) return hr;
    int exitCode = 0;
    hr = gXamlApplication->StartProcessing(&exitCode);
    RedrawMainWindow();
    return hr;
}

HRESULT AppCreate(uintptr_t instance) {
    // A second call fails and leaves the first object alone. gApp is stored before Initialize
    // runs, so code called from there already finds it.
    if (gApp) return E_FAIL;
    gApp = new (std::nothrow) App;
    if (!gApp) return E_FAIL;
    return gApp->Initialize(instance);
}

HRESULT AppShow() { return gApp ? gApp->ShowHost() : E_FAIL; }

HRESULT AppRun() { return gApp ? gApp->Run() : E_FAIL; }
