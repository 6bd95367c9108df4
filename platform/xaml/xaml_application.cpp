// The XAML application: class registry and creation, markup from the
// program's resources, the visual host on the screen, the processing loop.
#include "platform/xaml/xaml_application.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/os/os_time.h"
#include "platform/screen/screen.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/window_messages.h"
#include "platform/xaml/xaml_input.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_loader.h"
#include "platform/xaml/xaml_markup.h"
#include "platform/xaml/xaml_render.h"
#include "platform/xaml/xaml_resource.h"

namespace {

bool gInitialized = false;
// The host the screen serves and the processing loop runs.
IXRVisualHost* gCurrentHost = nullptr;

XRPtr<IXRApplication>& TheApplication() {
    static XRPtr<IXRApplication> application;
    return application;
}

bool IsClassName(const char* name) {
    if (!name || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (const char* c = name; *c; ++c)
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_')) return false;
    return true;
}

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

constexpr XRRect kScreenRect{0, 0, static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)};

}  // namespace

// ------------------------------------------------------- the runtime control

IXRCustomUserControlBase::IXRCustomUserControlBase(std::string className) : className_(std::move(className)) {}

IXRCustomUserControlBase::~IXRCustomUserControlBase() {
    // Only when the program object let go of its control first.
    if (holdsProgram_) program_->Release();
}

uint32_t IXRCustomUserControlBase::AddRef() {
    uint32_t count = IXRUserControl::AddRef();
    // A holder besides the program object: the program object must live.
    if (count > 1 && program_ && !holdsProgram_) {
        holdsProgram_ = true;
        program_->AddRef();
    }
    return count;
}

uint32_t IXRCustomUserControlBase::Release() {
    uint32_t count = IXRUserControl::Release();
    if (count != 1 || !holdsProgram_) return count;
    // Only the program object holds this control now: let it go, and with
    // it this control unless someone still holds the program object. Nothing
    // of this object may be touched after that.
    holdsProgram_ = false;
    program_->Release();
    return count;
}

HRESULT IXRCustomUserControlBase::QueryInterface(const XRGuid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!program_) return E_NOINTERFACE;
    return program_->QueryInterface(iid, out);
}

HRESULT IXRCustomUserControlBase::GetCustomUserControl(IXRCustomUserControl** control) const {
    if (!control) return E_POINTER;
    *control = program_;
    if (!program_) return E_FAIL;
    program_->AddRef();
    return S_OK;
}

HRESULT IXRCustomUserControlBase::AttachProgram(IXRCustomUserControl* program) {
    if (!program) return E_INVALIDARG;
    if (program_) return E_FAIL;
    program_ = program;
    if (RefCount() > 1) {
        holdsProgram_ = true;
        program_->AddRef();
    }
    return S_OK;
}

// --------------------------------------------------------- collections

namespace {
XRPtr<IXRCustomUserControlBase> RuntimeControlOf(IXRCustomUserControl* control) {
    XRPtr<IXRCustomUserControlBase> element;
    if (control) control->GetRuntimeControl(&element);
    return element;
}
}  // namespace

HRESULT IXRUIElementCollection::Add(IXRCustomUserControl* control, int* index) {
    XRPtr<IXRCustomUserControlBase> element = RuntimeControlOf(control);
    return element ? Add(element.Get(), index) : E_INVALIDARG;
}

HRESULT IXRUIElementCollection::Remove(IXRCustomUserControl* control) {
    XRPtr<IXRCustomUserControlBase> element = RuntimeControlOf(control);
    return element ? Remove(static_cast<IXRUIElement*>(element.Get())) : E_INVALIDARG;
}

HRESULT IXRUIElementCollection::IndexOf(IXRCustomUserControl* control, int* index) const {
    XRPtr<IXRCustomUserControlBase> element = RuntimeControlOf(control);
    return IndexOf(static_cast<IXRDependencyObject*>(element.Get()), index);
}

// ------------------------------------------------------------- the host

namespace {

bool HostFrame(void* context) { return static_cast<IXRVisualHost*>(context)->Frame(); }

// Whether the tree took the last touch routed into it (user-interface
// thread only): the board's touch answers say so.
bool gLastTouchTaken = false;

XamlTouchKind ToXamlTouch(TouchKind kind) {
    switch (kind) {
    case TouchKind::Down: return XamlTouchKind::Down;
    case TouchKind::Move: return XamlTouchKind::Move;
    case TouchKind::Up: break;
    }
    return XamlTouchKind::Up;
}

// The host window's own processing of the mouse messages a touch panel's
// driver posts (x + 65536 y in lParam): the touch routed into the tree. A
// button message the screen posted itself only told the hook of a touch
// it routes directly.
intptr_t RouteMouseMessage(void* context, HostWindow*, uint32_t message, uintptr_t wParam, intptr_t lParam,
                           bool* handled) {
    auto* host = static_cast<IXRVisualHost*>(context);
    XamlTouchKind kind = XamlTouchKind::Move;
    if (message == kWmLButtonDown) kind = XamlTouchKind::Down;
    else if (message == kWmLButtonUp) kind = XamlTouchKind::Up;
    else if (message != kWmMouseMove) return 0;
    *handled = true;
    if (wParam == kHostTouchNotice) return 0;
    const XRPoint point{static_cast<float>(lParam & 0xFFFF), static_cast<float>((lParam >> 16) & 0xFFFF)};
    XRPtr<IXRVisualHost> keep(host);
    host->UpdateLayout();
    gLastTouchTaken = XamlRouteTouch(host->Root(), kind, point);
    return 0;
}

// The screen's client: the current host, on the user-interface thread.
void ScreenTouch(TouchKind kind, int x, int y) {
    IXRVisualHost* host = gCurrentHost;
    gLastTouchTaken = false;
    if (!host) return;
    XRPtr<IXRVisualHost> keep(host);
    host->UpdateLayout();
    // The host window's hook hears of the touch first, as of a mouse button
    // of the window (the instrument wakes its backlight on it).
    if (kind != TouchKind::Move) {
        HostPostMessage(host->Window(), kind == TouchKind::Down ? kWmLButtonDown : kWmLButtonUp, kHostTouchNotice,
                        static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
    }
    gLastTouchTaken =
        XamlRouteTouch(host->Root(), ToXamlTouch(kind), XRPoint{static_cast<float>(x), static_cast<float>(y)});
}

bool ScreenTouchTaken() { return gLastTouchTaken; }

void ScreenPaint() {
    if (IXRVisualHost* host = gCurrentHost) host->PaintScreen();
}

std::string ScreenTree() {
    IXRVisualHost* host = gCurrentHost;
    if (!host) return {};
    host->UpdateLayout();
    return DescribeElementTree(host->Root());
}

const ScreenClient kScreenClient = {ScreenTouch, ScreenPaint, ScreenTree, ScreenTouchTaken};

}  // namespace

IXRVisualHost::IXRVisualHost(IXRUIElement* root, const XRWindowCreateParams& params)
    : root_(root),
      hook_(params.hook),
      hookContext_(params.hookContext),
      title_(params.title ? params.title : u""),
      shown_((params.style & kXRWindowStyleVisible) != 0) {
    window_ = HostCreateWindow(hook_, hookContext_);
    HostSetDefaultHandler(window_, RouteMouseMessage, this);
    HostSetFrameCallback(window_, HostFrame, this, kXamlFramePeriodMs);
    gCurrentHost = this;
    ScreenSetClient(&kScreenClient, window_);
    XamlInvalidateLayout();
}

IXRVisualHost::~IXRVisualHost() {
    if (gCurrentHost == this) {
        ScreenSetClient(nullptr, nullptr);
        gCurrentHost = nullptr;
    }
    // The tree goes first: a control may still kill its window timers as
    // it is destroyed, and the window must then be there.
    root_.Reset();
    HostSetFrameCallback(window_, nullptr, nullptr, kXamlFramePeriodMs);
    HostDestroyWindow(window_);
}

HRESULT IXRVisualHost::GetRootElement(IXRUIElement** root) const {
    if (!root) return E_POINTER;
    *root = root_.Get();
    if (*root) (*root)->AddRef();
    return *root ? S_OK : E_FAIL;
}

HRESULT IXRVisualHost::GetContainerHwnd(HostWindow** window) const {
    if (!window) return E_POINTER;
    *window = window_;
    return S_OK;
}

HRESULT IXRVisualHost::ShowWindow() {
    shown_ = true;
    XamlInvalidateVisual();
    return S_OK;
}

void IXRVisualHost::UpdateLayout() {
    if (!XamlLayoutPending()) return;
    XamlUpdateLayoutTree(root_.Get(), kScreenRect);
}

namespace {
// Set at start-up, possibly from another thread than the painting one.
std::atomic<void (*)()> gBeforePaint{nullptr};
}  // namespace

void XamlSetBeforePaint(void (*beforePaint)()) { gBeforePaint = beforePaint; }

// Only what changed is painted again: the screen surface keeps the last paint.
void IXRVisualHost::PaintScreen() {
    if (void (*before)() = gBeforePaint.load()) before();
    UpdateLayout();
    // What layout and painting change again shows at the next frame.
    XamlClearPending();
    PaintCanvas canvas(ScreenCairoSurface());
    const XamlPaintResult result = XamlPaintChanges(root_.Get(), canvas, kScreenRect, 0xFF000000u);
    canvas.Flush();
    // Whole pixels around each rectangle painted.
    for (const XRRect& r : result.painted) {
        const int left = static_cast<int>(std::floor(r.x)), top = static_cast<int>(std::floor(r.y));
        ScreenMarkDirty(left, top, static_cast<int>(std::ceil(r.x + r.width)) - left,
                        static_cast<int>(std::ceil(r.y + r.height)) - top);
    }
}

// The screen in a window or served remotely is painted here when something
// changed; otherwise it is painted only when asked (captures), and the frame
// keeps the layout current, for the touches and the tree.
//
// The marks are looked at only after the ask for this frame is taken: a
// change marked meanwhile asks for the next frame.
bool IXRVisualHost::Frame() {
    XamlTakeFrameAsk();
    const bool repeating = XamlInputTick(OsUptimeMs());
    if (ScreenPaintsEachFrame() && shown_) {
        if (XamlVisualPending() || ScreenTakeWholePaint()) PaintScreen();
    } else if (XamlLayoutPending()) {
        UpdateLayout();
        XamlClearPending();
    }
    if (!ScreenPump()) HostPostMessage(window_, kWmClose, 0, 0);
    return repeating || ScreenCurrentMode() == ScreenMode::Window;
}

// ------------------------------------------------------------ the application

HRESULT IXRApplication::Fail(const std::string& error) {
    lastError_ = error;
    std::fprintf(stderr, "xaml: %s\n", error.c_str());
    return E_FAIL;
}

HRESULT IXRApplication::AddResourceModule(uintptr_t module) {
    return AddResourceModule(module, kXamlResourceTable, kXamlResourceTableCount);
}

HRESULT IXRApplication::AddResourceModule(uintptr_t module, const XamlResourceEntry* table, size_t count) {
    if (!table && count) return E_INVALIDARG;
    modules_[module] = Module{table, count};
    return S_OK;
}

namespace {

// The markup read lately, by its packed bytes: a page or window shown again
// is built without unpacking, parsing and compiling its markup again. The
// bytes are compared whole, since a resource table is the caller's memory.
struct ReadMarkupCopy {
    std::vector<uint8_t> packed;
    std::shared_ptr<const XamlCompiledMarkup> markup;
};
constexpr size_t kMarkupCopiesKept = 16;
std::mutex gMarkupCopiesLock;
std::vector<ReadMarkupCopy> gMarkupCopies;  // the latest first

std::shared_ptr<const XamlCompiledMarkup> KeptMarkup(const XamlResourceEntry& entry) {
    std::lock_guard<std::mutex> guard(gMarkupCopiesLock);
    for (size_t i = 0; i < gMarkupCopies.size(); ++i) {
        const std::vector<uint8_t>& packed = gMarkupCopies[i].packed;
        if (packed.size() != entry.size || !std::equal(packed.begin(), packed.end(), entry.data)) continue;
        std::rotate(gMarkupCopies.begin(), gMarkupCopies.begin() + i, gMarkupCopies.begin() + i + 1);
        return gMarkupCopies.front().markup;
    }
    return nullptr;
}

void KeepMarkup(const XamlResourceEntry& entry, std::shared_ptr<const XamlCompiledMarkup> markup) {
    std::lock_guard<std::mutex> guard(gMarkupCopiesLock);
    gMarkupCopies.insert(gMarkupCopies.begin(), {std::vector<uint8_t>(entry.data, entry.data + entry.size), markup});
    if (gMarkupCopies.size() > kMarkupCopiesKept) gMarkupCopies.pop_back();
}

}  // namespace

HRESULT IXRApplication::ReadMarkup(const XRXamlSource* source, std::shared_ptr<const XamlCompiledMarkup>* markup,
                                   std::string* sourceName) {
    if (!source || source->sourceKind != kXRXamlSourceResource || !source->resourceType) return E_INVALIDARG;
    std::string type = Narrow(source->resourceType);
    std::string where = type + " " + std::to_string(source->resourceId);
    auto module = modules_.find(source->module);
    if (module == modules_.end()) return Fail(where + ": not a resource module of the application");
    const XamlResourceEntry* entry = nullptr;
    for (size_t i = 0; i < module->second.count && !entry; ++i) {
        const XamlResourceEntry& candidate = module->second.table[i];
        if (candidate.type && candidate.id == source->resourceId && type == candidate.type) entry = &candidate;
    }
    if (!entry || type != kXamlMarkupType) return Fail(where + ": no such markup resource");
    *sourceName = std::string(entry->name) + ".xaml";
    if ((*markup = KeptMarkup(*entry))) return S_OK;
    std::string text, error;
    if (!UnpackXamlResource(entry->data, entry->size, &text, &error)) return Fail(where + ": " + error);
    auto parsed = std::make_shared<XamlNode>();
    if (!ParseXamlMarkup(text, *sourceName, parsed.get(), &error)) return Fail(error);
    *markup = CompileXamlMarkup(std::move(parsed));
    KeepMarkup(*entry, *markup);
    return S_OK;
}

HRESULT IXRApplication::LoadResourceDictionary(const XRXamlSource* source) {
    std::string name;
    std::shared_ptr<const XamlCompiledMarkup> markup;
    HRESULT hr = ReadMarkup(source, &markup, &name);
    if (FAILED(hr)) return hr;
    XamlLoadContext context;
    context.sourceName = name;
    XRPtr<IXRResourceDictionary> dictionary;
    if (FAILED(LoadXamlResourceDictionary(XamlCompiledTree(*markup), &context, &dictionary)))
        return Fail(context.error);
    XamlSetApplicationResources(dictionary.Get());
    return S_OK;
}

HRESULT IXRApplication::RegisterControl(const XRGuid& classId, const char* className, const char* xmlNamespace,
                                        XRCreateUserControlCallback create, uint32_t* registrationValue) {
    if (!IsClassName(className) || !xmlNamespace || std::string(xmlNamespace) != kXamlProgramNamespace || !create ||
        !registrationValue)
        return E_INVALIDARG;
    if (FindRegistration(classId) || FindRegistration(std::string(className))) return E_FAIL;
    registrations_.push_back({classId, className, create});
    *registrationValue = static_cast<uint32_t>(registrations_.size());
    return S_OK;
}

const IXRApplication::Registration* IXRApplication::FindRegistration(const XRGuid& classId) const {
    for (const Registration& r : registrations_)
        if (r.classId == classId) return &r;
    return nullptr;
}

const IXRApplication::Registration* IXRApplication::FindRegistration(const std::string& className) const {
    for (const Registration& r : registrations_)
        if (r.className == className) return &r;
    return nullptr;
}

HRESULT IXRApplication::Create(const Registration& registration, IXRCustomUserControl** object) {
    *object = nullptr;
    XRPtr<IXRCustomUserControlBase> control(new IXRCustomUserControlBase(registration.className));
    IXRCustomUserControl* created = nullptr;
    HRESULT hr = registration.create(control.Get(), &created);
    if (FAILED(hr)) return hr;
    if (!created) return E_FAIL;
    // The object must be the one behind this control, or the pair would
    // not hold together.
    XRPtr<IXRCustomUserControlBase> behind;
    if (FAILED(created->GetRuntimeControl(&behind)) || behind.Get() != control.Get()) {
        created->Release();
        return E_FAIL;
    }
    control->AttachProgram(created);
    *object = created;
    return S_OK;
}

HRESULT IXRApplication::CreateObject(const XRGuid& classId, IXRCustomUserControl** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const Registration* registration = FindRegistration(classId);
    if (!registration) return E_INVALIDARG;
    return Create(*registration, object);
}

HRESULT IXRApplication::CreateObject(const char* typeName, IXRDependencyObject** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!typeName) return E_INVALIDARG;
    XRPtr<IXRDependencyObject> made = CreateXamlObject(typeName);
    if (!made) return E_INVALIDARG;
    *object = made.Detach();
    return S_OK;
}

HRESULT IXRApplication::LoadXamlSourceIntoControl(const XRXamlSource* source, IXRCustomUserControlBase* control) {
    if (!control) return E_INVALIDARG;
    std::string name;
    std::shared_ptr<const XamlCompiledMarkup> markup;
    HRESULT hr = ReadMarkup(source, &markup, &name);
    if (FAILED(hr)) return hr;
    XamlLoadContext context;
    context.sourceName = name;
    context.createUserControl = [this](const std::string& className, IXRUIElement** element) -> HRESULT {
        const Registration* registration = FindRegistration(className);
        if (!registration) return E_INVALIDARG;
        XRPtr<IXRCustomUserControl> made;
        HRESULT created = Create(*registration, &made);
        if (FAILED(created)) return created;
        // The element's reference first: it keeps the program object.
        XRPtr<IXRCustomUserControlBase> runtimeControl = RuntimeControlOf(made.Get());
        *element = runtimeControl.Detach();
        return S_OK;
    };
    if (FAILED(LoadXamlIntoControl(*markup, control, &context))) return Fail(context.error);
    return S_OK;
}

HRESULT IXRApplication::CreateHostFromElementTree(IXRUIElement* root, const XRWindowCreateParams* params,
                                                  IXRVisualHost** host) {
    if (!host) return E_POINTER;
    *host = nullptr;
    if (!root || !params || root->Parent()) return E_INVALIDARG;
    *host = XRPtr<IXRVisualHost>(new IXRVisualHost(root, *params)).Detach();
    return S_OK;
}

HRESULT IXRApplication::CreateHostFromElementTree(IXRCustomUserControl* root, const XRWindowCreateParams* params,
                                                  IXRVisualHost** host) {
    XRPtr<IXRCustomUserControlBase> element = RuntimeControlOf(root);
    if (!element) {
        if (host) *host = nullptr;
        return host ? E_INVALIDARG : E_POINTER;
    }
    return CreateHostFromElementTree(static_cast<IXRUIElement*>(element.Get()), params, host);
}

HRESULT IXRApplication::StartProcessing(int* exitCode) {
    IXRVisualHost* host = gCurrentHost;
    if (!host) return E_FAIL;
    XRPtr<IXRVisualHost> keep(host);
    int code = HostRunMessageLoop(host->Window());
    if (exitCode) *exitCode = code;
    return S_OK;
}

// ------------------------------------------------------------- entry points

bool XamlInitialize() {
    if (!TheApplication()) TheApplication() = XRMake<IXRApplication>();
    gInitialized = true;
    return true;
}

HRESULT XamlGetApplication(IXRApplication** application) {
    if (!application) return E_INVALIDARG;
    *application = nullptr;
    if (!gInitialized) return E_FAIL;
    *application = TheApplication().Get();
    (*application)->AddRef();
    return S_OK;
}
