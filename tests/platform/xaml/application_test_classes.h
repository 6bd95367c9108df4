// User-control classes of a test program: their markup packed into a
// resource module of the test's own, their creation as the program's
// classes do it, and counts of what happened to them.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "platform/xaml/xaml_application.h"
#include "platform/xaml/xaml_resource.h"

namespace test_classes {

struct TestClass {
    XRGuid id;
    const char* name;
    uint16_t resourceId;
    HRESULT onLoadedResult = S_OK;
    int constructed = 0;
    int destroyed = 0;
    int loaded = 0;
    // What OnLoaded saw.
    bool loadedInsideAParent = false;
    bool foundItsElements = false;
};

// A text block that counts its destruction: put into a control's tree, it
// tells when the control's elements went. Collapsed, it takes no touch.
inline int gMarksAlive = 0;
class CountedMark : public IXRTextBlock {
public:
    CountedMark() {
        ++gMarksAlive;
        visibility = XRVisibility_Collapsed;
    }
    ~CountedMark() override { --gMarksAlive; }
};

class TestControl : public IXRCustomUserControl {
public:
    explicit TestControl(TestClass* type) : type_(type) { ++type_->constructed; }
    ~TestControl() override { ++type_->destroyed; }
    HRESULT QueryInterface(const XRGuid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!(iid == type_->id)) return E_FAIL;
        *out = static_cast<IXRCustomUserControl*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++refCount_; }
    uint32_t Release() override {
        uint32_t left = --refCount_;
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
    // Binds the root panel (any name starting "grd") and marks it.
    HRESULT OnLoaded() {
        ++type_->loaded;
        type_->loadedInsideAParent = controlBase->Parent() != nullptr;
        XRPtr<IXRPanel> panel;
        controlBase->FindName((std::string("grd") + type_->name).c_str(), &panel);
        type_->foundItsElements = static_cast<bool>(panel);
        if (panel) panel->Children().Add(XRPtr<CountedMark>(new CountedMark()).Get());
        return type_->onLoadedResult;
    }
    TestClass* Type() const { return type_; }
    XRPtr<IXRCustomUserControlBase> controlBase;

private:
    TestClass* type_;
    std::atomic<uint32_t> refCount_{0};
};

// The classes' creation, as the program's CreateForRuntime: markup from
// `module`, then OnLoaded; the object destroyed on any failure.
inline HRESULT CreateTestControl(TestClass* type, uintptr_t module, IXRCustomUserControlBase* runtimeControl,
                                 IXRCustomUserControl** created) {
    XRPtr<IXRApplication> application;
    HRESULT hr = XamlGetApplication(&application);
    if (FAILED(hr)) return hr;
    auto* object = new TestControl(type);
    object->AddRef();
    object->controlBase = runtimeControl;
    XRXamlSource source{kXRXamlSourceResource, module, u"SLWE_XAML", type->resourceId};
    hr = application->LoadXamlSourceIntoControl(&source, runtimeControl);
    if (SUCCEEDED(hr)) hr = object->OnLoaded();
    if (FAILED(hr)) {
        object->Release();
        return hr;
    }
    *created = object;
    return S_OK;
}

// A resource table of markup texts, packed as the build packs them.
class MarkupModule {
public:
    void Add(uint16_t id, const char* name, const std::string& markup) {
        names_.push_back(name);
        packed_.push_back(PackXamlResource(markup));
        ids_.push_back(id);
    }
    void Build() {
        table_.clear();
        for (size_t i = 0; i < packed_.size(); ++i)
            table_.push_back({kXamlMarkupType, ids_[i], names_[i].c_str(), packed_[i].data(), packed_[i].size()});
    }
    const XamlResourceEntry* Table() const { return table_.data(); }
    size_t Count() const { return table_.size(); }

private:
    std::vector<std::string> names_;
    std::vector<std::vector<uint8_t>> packed_;
    std::vector<uint16_t> ids_;
    std::vector<XamlResourceEntry> table_;
};

inline std::string UserControl(const std::string& content, const std::string& attributes = "") {
    return "<UserControl xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\"\n"
           "  xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" xmlns:QES=\"clr-namespace:QES\" " +
           attributes + ">\n" + content + "\n</UserControl>\n";
}

}  // namespace test_classes
