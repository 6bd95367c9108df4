/*
 * Ties each program-side control object to the runtime control that holds its element tree.
 * CreateUserControl makes the object, attaches the runtime control, loads the markup and then
 * calls OnLoaded; the forwarders pass their calls to that runtime control. Lifetime follows the
 * reference count, which starts at zero and deletes the object when a release brings it back
 * there.
 */
#include "ui/shell/custom_user_control.h"

#include <new>

#include "ui/shell/app.h"
#include "ui/shell/user_control_classes.h"

const XRGuid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const XRGuid kIidCustomUserControl = {0x5e4c1a2b, 0x8d31, 0x4f0e, {0xa6, 0x52, 0x17, 0x9c, 0x3b, 0x44, 0xe0, 0x01}};

HRESULT CustomUserControl::QueryInterface(const XRGuid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The class's own id comes from its type row, so two classes share this code yet answer to
    // different ids. For an id not accepted here the out pointer stays null.
    if (!(iid == kIidUnknown || iid == type_.classId || iid == kIidCustomUserControl)) return E_FAIL;
    *out = static_cast<IXRCustomUserControl*>(this);
    AddRef();
    return S_OK;
}

uint32_t CustomUserControl::AddRef() { return refCount_.fetch_add(1) + 1; }

uint32_t CustomUserControl::Release() {
    // fetch_sub gives the count before the subtraction, so a count of 1 yields 0 and deletes the
    // object; the result is kept in a local because the member is gone by then.
    uint32_t left = refCount_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT CustomUserControl::GetRuntimeControl(IXRCustomUserControlBase** control) {
    if (!control) return E_INVALIDARG;
    *control = controlBase.Get();
    if (!controlBase) return E_FAIL;
    controlBase->AddRef();
    return S_OK;
}

HRESULT CustomUserControl::AttachControlBase(IXRCustomUserControlBase* control) {
    if (!control) return E_INVALIDARG;
    // The control is attached once for the object's life; a second attachment is refused and the
    // first kept.
    if (controlBase) return E_FAIL;
    controlBase = control;
    return S_OK;
}

HRESULT CustomUserControl::OnLoaded(IXRDependencyObject*) { return S_OK; }

HRESULT CustomUserControl::GetIsEnabled(bool* value) const {
    return controlBase ? controlBase->GetIsEnabled(value) : E_FAIL;
}
HRESULT CustomUserControl::SetIsEnabled(bool value) { return controlBase ? controlBase->SetIsEnabled(value) : E_FAIL; }
HRESULT CustomUserControl::AddIsEnabledChangedEventHandler(XREvent<XRBoolChangedEventArgs>::Handler handler,
                                                           int* token) {
    return controlBase ? controlBase->AddIsEnabledChangedEventHandler(std::move(handler), token) : E_FAIL;
}
HRESULT CustomUserControl::RemoveIsEnabledChangedEventHandler(int token) {
    return controlBase ? controlBase->RemoveIsEnabledChangedEventHandler(token) : E_FAIL;
}
HRESULT CustomUserControl::GetOpacity(float* value) const {
    return controlBase ? controlBase->GetOpacity(value) : E_FAIL;
}
HRESULT CustomUserControl::SetOpacity(float value) { return controlBase ? controlBase->SetOpacity(value) : E_FAIL; }
HRESULT CustomUserControl::SetVisibility(XRVisibility value) {
    return controlBase ? controlBase->SetVisibility(value) : E_FAIL;
}
HRESULT CustomUserControl::SetHorizontalAlignment(XRHorizontalAlignment value) {
    return controlBase ? controlBase->SetHorizontalAlignment(value) : E_FAIL;
}
HRESULT CustomUserControl::SetVerticalAlignment(XRVerticalAlignment value) {
    return controlBase ? controlBase->SetVerticalAlignment(value) : E_FAIL;
}
HRESULT CustomUserControl::GetParent(IXRDependencyObject** parent) const {
    return controlBase ? controlBase->GetParent(parent) : E_FAIL;
}

HRESULT CreateUserControl(const UserControlClass& type, MakeUserControl make,
                          IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created) {
    if (!created) return E_POINTER;
    *created = nullptr;
    XRPtr<IXRApplication> application;
    HRESULT hr = GetXamlApplication(&application);
    if (FAILED(hr)) return hr;
    XRPtr<CustomUserControl> object;
    object.Attach(make(type));
    if (!object) return E_OUTOFMEMORY;
    // A new object counts 0 and Attach adds nothing, so this makes the count 1. Detach later
    // passes that one reference to the caller, while an early return releases it and destroys the
    // object.
    object->AddRef();
    XRXamlSource source;
    MakeXamlSourceRecord(&source, GetAppInstance(), type.resourceId);
    // The order matters: OnLoaded looks elements up through controlBase, so the control must be
    // attached and its markup loaded first.
    hr = object->AttachControlBase(runtimeControl);
    if (SUCCEEDED(hr)) hr = application->LoadXamlSourceIntoControl(&source, runtimeControl);
    if (SUCCEEDED(hr)) hr = object->OnLoaded(runtimeControl);
    if (FAILED(hr)) return hr;
    *created = object.Detach();
    return S_OK;
}
