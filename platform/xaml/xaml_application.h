// The XAML application: the program's resource module, its user-control
// classes and their creation, the application's resources, the visual host
// (the host window showing an element tree on the screen) and the
// processing loop. Everything here runs on the user-interface thread.
//
// A user control of the program is a pair:
// - the program's object, implementing IXRCustomUserControl, which keeps
//   its runtime control in `controlBase`;
// - the runtime control (IXRCustomUserControlBase), the element that goes
//   into the tree, which keeps the program object alive while the element
//   is in use.
// Either may be held from outside (the tree holds the element; a page
// pointer or a pop-up stack holds the program object). The pair lives
// while anything outside holds either and goes with the last such hold:
// the element counts the program object's hold on it as its own, and holds
// the program object only while something else holds the element. When
// its count drops back to that one hold, it lets go of the program object
// (which, if nobody else holds it, is destroyed and releases the element
// with it); when a new holder comes, it takes the program object again.
// The program object must therefore hold its runtime control through
// controlBase only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/xaml/host_window.h"
#include "platform/xaml/xaml_elements.h"
#include "platform/xaml/xaml_resource.h"

struct XamlNode;
struct XamlCompiledMarkup;
class IXRCustomUserControlBase;
class IXRVisualHost;

// ---------------------------------------------------------- program classes

// What the program's user-control classes implement. QueryInterface hands
// out the object itself for the identifiers the class offers.
class IXRCustomUserControl {
public:
    virtual HRESULT QueryInterface(const XRGuid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // The runtime control behind the object, with a reference added.
    virtual HRESULT GetRuntimeControl(IXRCustomUserControlBase** control) = 0;

protected:
    virtual ~IXRCustomUserControl() = default;
};

// The runtime control of a program object: a user control whose type name
// is the class name, whose content is the class's markup.
class IXRCustomUserControlBase : public IXRUserControl {
public:
    explicit IXRCustomUserControlBase(std::string className);
    ~IXRCustomUserControlBase() override;
    const char* TypeName() const override { return className_.c_str(); }

    uint32_t AddRef() override;
    uint32_t Release() override;
    // The program object's identifiers: the class's own, its interfaces.
    HRESULT QueryInterface(const XRGuid& iid, void** out) override;
    // The program object, with a reference added; E_FAIL until its
    // creation has completed.
    HRESULT GetCustomUserControl(IXRCustomUserControl** control) const;
    IXRCustomUserControl* Program() const { return program_; }
    // The application ties the program object to its control once the
    // class's creation succeeded; E_FAIL when tied already.
    HRESULT AttachProgram(IXRCustomUserControl* program);

private:
    std::string className_;
    IXRCustomUserControl* program_ = nullptr;
    bool holdsProgram_ = false;
};

// The class's creation: make the program object, attach runtimeControl as
// its controlBase, load the class's markup into it
// (IXRApplication::LoadXamlSourceIntoControl), run its set-up, and hand the
// object out with its first reference. On a failure the object is
// destroyed and nothing is handed out.
using XRCreateUserControlCallback = HRESULT (*)(IXRCustomUserControlBase* runtimeControl,
                                                IXRCustomUserControl** created);

constexpr const char* kXamlProgramNamespace = "clr-namespace:QES";

// --------------------------------------------------------- records

// Where markup comes from: a resource of a module of the program.
constexpr int kXRXamlSourceResource = 2;
struct XRXamlSource {
    int sourceKind = 0;                      // kXRXamlSourceResource
    uintptr_t module = 0;                    // a module added to the application
    const char16_t* resourceType = nullptr;  // u"SLWE_XAML"
    uint16_t resourceId = 0;
};

constexpr uint32_t kXRWindowStyleVisible = 0x10000000;
constexpr uint32_t kXRWindowExStyleTopmost = 8;
struct XRWindowCreateParams {
    uint32_t style = 0;          // kXRWindowStyleVisible: shown from the start
    uint32_t extendedStyle = 0;  // kXRWindowExStyleTopmost; the screen has one window anyway
    const char16_t* title = nullptr;
    int left = 0;
    int top = 0;
    // The host's messages (close, touches, WM_USER commands) go to hook first.
    HostWindowHook hook = nullptr;
    void* hookContext = nullptr;
    // Kept for the program that sets it: the host window takes posts and
    // timers from any thread either way.
    bool crossThreadAccess = false;
};

// --------------------------------------------------------------- the host

// The host window with its root element. While it exists it is the user
// interface behind the screen: its loop lays out and paints the root,
// touches are routed into it, the board's `screen`, `tree` and `touch`
// commands reach it. The latest host created is the one the screen serves.
class IXRVisualHost : public IXRDependencyObject {
public:
    IXRVisualHost(IXRUIElement* root, const XRWindowCreateParams& params);
    ~IXRVisualHost() override;
    const char* TypeName() const override { return "VisualHost"; }
    HRESULT GetRootElement(IXRUIElement** root) const;
    HRESULT GetContainerHwnd(HostWindow** window) const;
    HRESULT ShowWindow();
    const std::u16string& Title() const { return title_; }
    bool IsShown() const { return shown_; }

    IXRUIElement* Root() const { return root_.Get(); }
    HostWindow* Window() const { return window_; }
    // Lays the root out on the screen when something changed.
    void UpdateLayout();
    // Brings the screen surface up to date with the root.
    void PaintScreen();
    // What the processing loop does at each frame. True when the next frame
    // is due whether or not anything is marked: a held repeat button's
    // clock, a desktop window's events, which only a frame reads.
    bool Frame();

private:
    XRPtr<IXRUIElement> root_;
    HostWindow* window_ = nullptr;
    HostWindowHook hook_ = nullptr;
    void* hookContext_ = nullptr;
    std::u16string title_;
    bool shown_ = false;
};

// The frame period of the processing loop: input clock, layout, painting.
constexpr uint32_t kXamlFramePeriodMs = 10;

// Run on the user-interface thread at the start of each paint of the screen
// (null for none): where the program held pixels back from the element tree
// while nothing painted it, it hands them over here.
void XamlSetBeforePaint(void (*beforePaint)());

// ----------------------------------------------------------- the application

class IXRApplication : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "Application"; }

    // A module whose resources (markup, images) the application loads: the
    // program's own, compiled into it (kXamlResourceTable), or one whose
    // resources are the given table.
    HRESULT AddResourceModule(uintptr_t module);
    HRESULT AddResourceModule(uintptr_t module, const XamlResourceEntry* table, size_t count);
    // Loads a ResourceDictionary markup as the application's resources,
    // which every later markup load searches.
    HRESULT LoadResourceDictionary(const XRXamlSource* source);
    // E_INVALIDARG for a null or malformed name, another namespace than
    // kXamlProgramNamespace, a null callback or value; E_FAIL when the id
    // or the name is registered already. *registrationValue gets a number
    // of the runtime's own.
    HRESULT RegisterControl(const XRGuid& classId, const char* className, const char* xmlNamespace,
                            XRCreateUserControlCallback create, uint32_t* registrationValue);
    // A new object of a registered class, created (markup loaded, set-up
    // run) before it is handed out; the class's failure otherwise.
    HRESULT CreateObject(const XRGuid& classId, IXRCustomUserControl** object);
    // A new object of a built-in type by its markup name ("SolidColorBrush");
    // E_INVALIDARG for a name the runtime does not know.
    HRESULT CreateObject(const char* typeName, IXRDependencyObject** object);
    template <class T>
    HRESULT CreateObject(T** object) {
        if (!object) return E_POINTER;
        *object = XRMake<T>().Detach();
        return S_OK;
    }
    // Loads a class's UserControl markup into its runtime control; markup
    // naming QES:Class creates that registered class.
    HRESULT LoadXamlSourceIntoControl(const XRXamlSource* source, IXRCustomUserControlBase* control);
    HRESULT CreateHostFromElementTree(IXRUIElement* root, const XRWindowCreateParams* params, IXRVisualHost** host);
    HRESULT CreateHostFromElementTree(IXRCustomUserControl* root, const XRWindowCreateParams* params,
                                      IXRVisualHost** host);
    // Runs the loop of the latest host until its window's loop is quit;
    // *exitCode gets the loop's code. E_FAIL without a host.
    HRESULT StartProcessing(int* exitCode);

    // The reason of the last failed markup load ("NAME.xaml:LINE: message").
    const std::string& LastError() const { return lastError_; }

private:
    struct Registration {
        XRGuid classId;
        std::string className;
        XRCreateUserControlCallback create;
    };
    const Registration* FindRegistration(const XRGuid& classId) const;
    const Registration* FindRegistration(const std::string& className) const;
    HRESULT Create(const Registration& registration, IXRCustomUserControl** object);
    HRESULT ReadMarkup(const XRXamlSource* source, std::shared_ptr<const XamlCompiledMarkup>* markup,
                       std::string* sourceName);
    HRESULT Fail(const std::string& error);

    struct Module {
        const XamlResourceEntry* table;
        size_t count;
    };
    std::map<uintptr_t, Module> modules_;
    std::vector<Registration> registrations_;
    std::string lastError_;
};

// Readies the runtime; true when it can be used.
bool XamlInitialize();
// The one application, with a reference added. E_INVALIDARG for a null
// pointer, E_FAIL before XamlInitialize.
HRESULT XamlGetApplication(IXRApplication** application);
