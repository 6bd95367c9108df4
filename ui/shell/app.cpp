#include "ui/shell/app.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <string>

#include "platform/screen/screen.h"
#include "platform/xaml/host_window.h"
#include "runtime/host_window_hook.h"
#include "runtime/program_entry.h"

App* gApp = nullptr;
XRPtr<IXRApplication> gXamlApplication;
XRPtr<IXRApplication> gXamlFactory;
XRPtr<IXRVisualHost> gVisualHost;
uintptr_t gAppInstance = 0;
std::atomic<HostWindow*> gMainWindow = nullptr;
char16_t gWindowTitle[kWindowTitleLength] = {};

namespace {

XRWindowCreateParams gWindowParams;

// ------------------------------------------------------------------------
// PLACEHOLDER cover page. The real Page_Garde (its start-up timer, the
// version texts, the first page switch) comes with the user-interface
// shell; until then the host's first content is this stand-in over the
// same resource id and root grid name: a dark screen with the model's name
// and one check box that shows that touches reach the page.

constexpr XRGuid kPageGardeClassId = {0x6b1f0c2a, 0x3d54, 0x4e1b, {0x9a, 0x70, 0x51, 0x13, 0x0e, 0x2c, 0x81, 0x13}};
constexpr uint16_t kPageGardeResourceId = 113;

class Page_Garde : public IXRCustomUserControl {
public:
    static HRESULT CreateForRuntime(IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created);
    static HRESULT RegisterWithRuntime();

    HRESULT QueryInterface(const XRGuid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!(iid == kPageGardeClassId)) return E_FAIL;
        *out = static_cast<IXRCustomUserControl*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++refCount; }
    uint32_t Release() override {
        uint32_t left = --refCount;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetRuntimeControl(IXRCustomUserControlBase** control) override {
        if (!control) return E_INVALIDARG;
        *control = controlBase.Get();
        if (!controlBase) return E_FAIL;
        controlBase->AddRef();
        return S_OK;
    }

private:
    HRESULT OnLoaded();

    XRPtr<IXRCustomUserControlBase> controlBase;
    XRPtr<IXRGrid> grdPgGarde;
    XRPtr<IXRTextBlock> txtPlaceholderTitle;
    XRPtr<IXRCheckBox> chkPlaceholder;
    std::atomic<uint32_t> refCount{0};
};

uint32_t gPageGardeRegistration = 0;

HRESULT Page_Garde::RegisterWithRuntime() {
    XRPtr<IXRApplication> application;
    HRESULT hr = GetXamlApplication(&application);
    if (FAILED(hr)) return hr;
    return application->RegisterControl(kPageGardeClassId, "Page_Garde", kXamlProgramNamespace, CreateForRuntime,
                                        &gPageGardeRegistration);
}

HRESULT Page_Garde::CreateForRuntime(IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created) {
    if (!created) return E_INVALIDARG;
    *created = nullptr;
    XRPtr<IXRApplication> application;
    HRESULT hr = GetXamlApplication(&application);
    if (FAILED(hr)) return hr;
    if (!runtimeControl) return E_INVALIDARG;
    Page_Garde* page = new (std::nothrow) Page_Garde;
    if (!page) return E_OUTOFMEMORY;
    page->AddRef();
    XRXamlSource source;
    MakeXamlSourceRecord(&source, gAppInstance, kPageGardeResourceId);
    page->controlBase = runtimeControl;
    hr = application->LoadXamlSourceIntoControl(&source, runtimeControl);
    if (SUCCEEDED(hr)) hr = page->OnLoaded();
    if (FAILED(hr)) {
        page->Release();
        return hr;
    }
    *created = page;
    return S_OK;
}

HRESULT Page_Garde::OnLoaded() {
    controlBase->FindName("grdPgGarde", &grdPgGarde);
    controlBase->FindName("txtPlaceholderTitle", &txtPlaceholderTitle);
    controlBase->FindName("chkPlaceholder", &chkPlaceholder);
    if (!grdPgGarde || !txtPlaceholderTitle || !chkPlaceholder) return E_FAIL;
    return txtPlaceholderTitle->SetText(gTenChannelVariant == 1 ? u"QES560" : u"QES580");
}

// ------------------------------------------------------------------------

using Registrar = HRESULT (*)();
const Registrar kRegistrars[] = {
    Page_Garde::RegisterWithRuntime,
};

}  // namespace

HRESULT RegisterUserControls() {
    HRESULT hr = S_OK;
    for (Registrar registrar : kRegistrars) {
        hr = registrar();
        if (FAILED(hr)) {
            std::fprintf(stderr, "RegisterUserControls failed.\n");
            return hr;
        }
    }
    return hr;
}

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
    // PLACEHOLDER: the program has no string resources yet; the title is
    // the one string resource 1 will hold.
    static const char16_t kTitle[] = u"QES580";
    for (int i = 0; i < kWindowTitleLength - 1 && kTitle[i]; ++i) gWindowTitle[i] = kTitle[i];
    params->title = gWindowTitle;
    params->left = 0;
    params->top = 0;
    return S_OK;
}

HRESULT App::CreateHost(XRWindowCreateParams* params) {
    XRPtr<IXRCustomUserControl> cover;
    HRESULT hr = gXamlApplication->CreateObject(kPageGardeClassId, &cover);
    if (FAILED(hr)) return hr;
    return gXamlApplication->CreateHostFromElementTree(cover.Get(), params, &gVisualHost);
}

HRESULT App::AttachHost() {
    XRPtr<IXRUIElement> root;
    HRESULT hr = gVisualHost->GetRootElement(&root);
    pageReady = 0;
    return hr;
}

HRESULT App::Initialize(uintptr_t instance) {
    HRESULT hr = E_FAIL;
    gWindowParams = XRWindowCreateParams{};
    gAppInstance = instance;
    if (!XamlInitialize()) return hr;
    hr = XamlGetApplication(&gXamlApplication);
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
    gMainWindow = nullptr;
    if (!gVisualHost) return E_FAIL;
    HostWindow* window = nullptr;
    gVisualHost->GetContainerHwnd(&window);
    gMainWindow = window;
    // The desktop window, when asked for, is the host window's face.
    if (ScreenRequestedMode() == ScreenMode::Window && ScreenCurrentMode() != ScreenMode::Window) {
        std::string error;
        if (!ScreenOpen(ScreenMode::Window, &error)) std::fprintf(stderr, "qes580: screen: %s\n", error.c_str());
    }
    return gVisualHost->ShowWindow();
}

HRESULT App::Run() {
    if (!gXamlApplication) return E_FAIL;
    GetXamlApplication(&gXamlFactory);
    int exitCode = 0;
    return gXamlApplication->StartProcessing(&exitCode);
}

HRESULT AppCreate(uintptr_t instance) {
    if (gApp) return E_FAIL;
    gApp = new (std::nothrow) App;
    if (!gApp) return E_FAIL;
    return gApp->Initialize(instance);
}

HRESULT AppShow() { return gApp ? gApp->ShowHost() : E_FAIL; }

HRESULT AppRun() { return gApp ? gApp->Run() : E_FAIL; }
