// The base of every user-control class of the program: the runtime control
// behind the object (controlBase), the reference count, the identifiers the
// object answers to, the named-element lookup and the forwarders of the
// runtime control's operations that the shell uses. A class adds its
// element references and its OnLoaded.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/xaml/xaml_application.h"

struct UserControlClass;

class CustomUserControl : public IXRCustomUserControl {
public:
    explicit CustomUserControl(const UserControlClass& type) : type_(type) {}

    // IUnknown, the class's own id and the runtime's user-control ids.
    HRESULT QueryInterface(const XRGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetRuntimeControl(IXRCustomUserControlBase** control) override;

    // E_INVALIDARG for a null control; E_FAIL when attached already.
    HRESULT AttachControlBase(IXRCustomUserControlBase* control);
    // The element named name in the control's tree as T (FindElement("x",
    // &reference)); E_FAIL without a control or when the element is missing
    // or of another kind.
    template <class T>
    HRESULT FindElement(const char* name, T** element) {
        *element = nullptr;
        if (!controlBase) return E_FAIL;
        HRESULT hr = controlBase->FindName(name, element);
        return FAILED(hr) || !*element ? E_FAIL : S_OK;
    }
    // Binds each (name, reference) pair; E_FAIL when one is missing, the
    // others bound all the same, so that the class hooks what it found.
    template <class T, class... Rest>
    HRESULT BindElements(const char* name, T** element, Rest... rest) {
        HRESULT hr = FindElement(name, element);
        if constexpr (sizeof...(Rest) > 0) {
            if (FAILED(BindElements(rest...))) hr = E_FAIL;
        }
        return hr;
    }
    // Binds element i of a table to names[i]; E_FAIL when one is missing,
    // the others bound all the same.
    HRESULT BindElementTable(const char* const* names, XRPtr<IXRDependencyObject>* elements, int count) {
        HRESULT result = S_OK;
        for (int e = 0; e < count; ++e) {
            elements[e] = nullptr;
            XRPtr<IXRDependencyObject> found;
            if (FAILED(FindElement(names[e], &found))) {
                result = E_FAIL;
                continue;
            }
            elements[e] = found;
        }
        return result;
    }
    // The class's own set-up, run inside its creation; the base does nothing.
    virtual HRESULT OnLoaded(IXRDependencyObject* root);

    // Forwarders of the runtime control: E_FAIL before the attachment.
    HRESULT GetIsEnabled(bool* value) const;
    HRESULT SetIsEnabled(bool value);
    HRESULT AddIsEnabledChangedEventHandler(XREvent<XRBoolChangedEventArgs>::Handler handler, int* token);
    HRESULT RemoveIsEnabledChangedEventHandler(int token);
    HRESULT GetOpacity(float* value) const;
    HRESULT SetOpacity(float value);
    HRESULT SetVisibility(XRVisibility value);
    HRESULT SetHorizontalAlignment(XRHorizontalAlignment value);
    HRESULT SetVerticalAlignment(XRVerticalAlignment value);
    HRESULT GetParent(IXRDependencyObject** parent) const;

    const UserControlClass& Type() const { return type_; }
    uint32_t RefCount() const { return refCount_.load(); }

protected:
    ~CustomUserControl() override = default;

    XRPtr<IXRCustomUserControlBase> controlBase;

private:
    const UserControlClass& type_;
    std::atomic<uint32_t> refCount_{0};
};

// Identifiers the runtime's user-control interfaces answer to.
extern const XRGuid kIidUnknown;
extern const XRGuid kIidCustomUserControl;

// The creation of an instance of class row for the runtime: the object is
// made by make(), given the runtime control, its markup and its OnLoaded;
// on any failure it is destroyed and nothing is handed out.
using MakeUserControl = CustomUserControl* (*)(const UserControlClass& type);
HRESULT CreateUserControl(const UserControlClass& type, MakeUserControl make,
                          IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created);
